// Indexes: their catalogue rows, the SQLite indexes that stand for the enabled ones, and the statements
// that create, drop, enable and disable them.
#include "standinschema.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace wqstandin
{

namespace
{

// SQL Server's filter of a filtered index, as the product takes it: comparisons of a column of the table
// with a constant (=, <>, !=, >, >=, <, <=, !>, !<), IS [NOT] NULL and IN (constants), joined by AND;
// OR only between equalities of one column, the form the product keeps IN in. Anything else fails as the
// product fails it. Read into the text the product keeps in filter_definition ("([qty]>(10))") and the
// expression of SQLite's partial index.
class FilterReader
{
public:
    // Both renderings are built side by side from one pass over the tokens, so the text kept for
    // the catalogue and the condition SQLite runs come from the same reading. The two remaining
    // fields tell the caller how the part may be combined further.
    struct Part
    {
        std::string product, sqlite;
        // Holds the column's name as long as the part is one equality, and is empty for every
        // other form. Disjunct tests it to decide whether OR may follow.
        std::string equalityColumn; // a single "column = constant" (an OR may join it with more)
        // True when the product text holds an OR at its top level, which Grouped must bracket
        // before an AND is put next to it.
        bool orChain = false;
    };

    // Reads the half-open token range from prmBegin up to but not including prmEnd. The tokens and
    // the column list are held by reference, so both must outlive the reader.
    FilterReader(const Tokens& prmTokens, size_t prmBegin, size_t prmEnd,
                 const std::vector<std::string>& prmColumns, std::function<Error()> prmRefusal)
        : t_(prmTokens), i_(prmBegin), end_(prmEnd), columns_(prmColumns), refusal_(std::move(prmRefusal))
    {
    }

    // Descends through Predicate, Disjunct, Term and Comparison, in that order of precedence. For
    // example, qty > 10 AND city IS NOT NULL gives the product text ([qty]>(10) AND [city] IS NOT
    // NULL).
    Part Read()
    {
        Part whole = Predicate();
        // The whole range must be used up. A stray closing parenthesis or a second condition
        // without AND stops the descent early and is refused here.
        if (i_ != end_)
        {
            throw refusal_();
        }
        whole.product = "(" + whole.product + ")";
        return whole;
    }

private:
    // Answers false at the end of the range, so callers can probe for a word without testing the
    // bound first.
    bool Is(const char* prmWord) const { return i_ < end_ && t_[i_].Is(prmWord); }

    // A lone disjunct goes back unchanged, with its equalityColumn and orChain intact. That is
    // what lets (a = 1) OR a = 2 be read as an OR of two equalities although the first one stands
    // in parentheses.
    Part Predicate()
    {
        Part first = Disjunct();
        if (!Is("AND"))
        {
            return first;
        }
        // Starts from an empty part, so an AND of terms carries no equalityColumn. A bracketed AND
        // such as (a = 1 AND b = 2) therefore cannot take part in an OR.
        Part all;
        all.product = Grouped(first);
        // Each operand gets its own parentheses for SQLite, so its operator precedence cannot
        // regroup an OR inside a term.
        all.sqlite = "(" + first.sqlite + ")";
        while (Is("AND"))
        {
            ++i_;
            const Part next = Disjunct();
            all.product += " AND " + Grouped(next);
            all.sqlite += " AND (" + next.sqlite + ")";
        }
        return all;
    }

    // An OR chain among other terms keeps its parentheses.
    static std::string Grouped(const Part& prmPart)
    {
        // For example, a IN (1, 2) AND b = 3 becomes ([a]=(1) OR [a]=(2)) AND [b]=(3). Without the
        // parentheses the AND would bind to the second equality alone.
        return prmPart.orChain ? "(" + prmPart.product + ")" : prmPart.product;
    }

    // Each side of an OR must be a single equality, and all must name the same column: a = 1 OR a
    // = 2 passes, while a = 1 OR b = 2 and a > 1 OR a = 0 are refused.
    Part Disjunct()
    {
        Part first = Term();
        if (!Is("OR"))
        {
            return first;
        }
        if (first.equalityColumn.empty())
        {
            throw refusal_();
        }
        Part chain = first;
        chain.sqlite = "(" + first.sqlite + ")";
        // The chain is no longer one equality. With the name cleared, a bracketed chain cannot be
        // extended by another OR outside its parentheses.
        chain.equalityColumn.clear();
        chain.orChain = true;
        while (Is("OR"))
        {
            ++i_;
            const Part next = Term();
            if (next.equalityColumn.empty() || ToUpper(next.equalityColumn) != ToUpper(first.equalityColumn))
            {
                throw refusal_();
            }
            chain.product += " OR " + next.product;
            chain.sqlite += " OR (" + next.sqlite + ")";
        }
        return chain;
    }

    // Parentheses written in the statement are read and dropped; Grouped and Read put back those
    // the kept text needs. Thus ((a = 1)) ends as ([a]=(1)), the same as a = 1 without any.
    Part Term()
    {
        if (Is("("))
        {
            ++i_;
            Part inner = Predicate();
            if (!Is(")"))
            {
                throw refusal_();
            }
            ++i_;
            return inner;
        }
        return Comparison();
    }

    // Finds the column without regard to case and returns the table's own spelling, so both texts
    // use that one whatever the statement wrote. An unknown name has an error of its own, apart
    // from the refusal for a malformed filter.
    std::string Column()
    {
        if (i_ >= end_ || (t_[i_].kind != TokenKind::Word && t_[i_].kind != TokenKind::Quoted))
        {
            throw refusal_();
        }
        // The token is passed before the check below, which looks at what follows the name.
        const std::string written = t_[i_++].text;
        if (Is("(") || Is("."))
        {
            throw refusal_(); // a function or a qualified name: no column of the table
        }
        for (const std::string& column : columns_)
        {
            if (ToUpper(column) == ToUpper(written))
            {
                return column;
            }
        }
        throw Error(207, "42S22", "Invalid column name '" + written + "'.");
    }

    // A constant, perhaps in parentheses and behind a sign: as the product writes it and as SQLite does.
    std::pair<std::string, std::string> Constant()
    {
        // Nested parentheses come down to one pair in the product text and none in SQLite's.
        // ((10)) gives (10) and 10: the inner call already returns (10), which starts with a
        // parenthesis and gets no second pair.
        if (Is("("))
        {
            ++i_;
            auto inner = Constant();
            if (!Is(")"))
            {
                throw refusal_();
            }
            ++i_;
            if (inner.first.front() != '(')
            {
                inner.first = "(" + inner.first + ")";
            }
            return inner;
        }
        std::string sign;
        if (Is("-") || Is("+"))
        {
            // A plus sign is dropped and a minus kept, so +5 is kept as (5) and -5 as (-5). A sign
            // must stand directly before a number; before a string or a parenthesis it is refused.
            sign = t_[i_++].text == "-" ? "-" : "";
            if (i_ >= end_ || t_[i_].kind != TokenKind::Number)
            {
                throw refusal_();
            }
        }
        if (i_ < end_ && t_[i_].kind == TokenKind::Number)
        {
            // The product text puts a number in parentheses even where the statement did not,
            // while a string below stays bare unless it was written in parentheses.
            const std::string number = sign + t_[i_++].text;
            return {"(" + number + ")", number};
        }
        if (i_ < end_ && t_[i_].kind == TokenKind::String)
        {
            const std::string literal = QuoteLiteral(t_[i_++].text);
            return {literal, literal};
        }
        // NULL, another column or a function call ends here, since none of them is a number or a
        // string.
        throw refusal_();
    }

    // Handles IS [NOT] NULL, IN and the comparison operators in turn. The column must stand on the
    // left, because Column is read first and accepts neither a number nor a string.
    Part Comparison()
    {
        const std::string column = Column();
        const std::string productColumn = "[" + column + "]";
        const std::string sqliteColumn = QuoteIdent(column);
        Part part;
        if (Is("IS"))
        {
            ++i_;
            const bool negated = Is("NOT");
            // Steps over NOT when it is there, so that both forms meet at the test for NULL.
            i_ += negated ? 1 : 0;
            if (!Is("NULL"))
            {
                throw refusal_();
            }
            ++i_;
            const std::string test = negated ? " IS NOT NULL" : " IS NULL";
            part.product = productColumn + test;
            part.sqlite = sqliteColumn + test;
            return part;
        }
        // The product text spells the list out as equalities while SQLite keeps its IN: qty IN (1,
        // 2) gives [qty]=(1) OR [qty]=(2) on one side and an IN with 1, 2 on the other.
        if (Is("IN"))
        {
            ++i_;
            if (!Is("("))
            {
                throw refusal_();
            }
            ++i_;
            std::vector<std::string> product, sqlite;
            while (true)
            {
                // A constant is read before the closing parenthesis is looked for, so an empty
                // list is refused, and so is a comma with nothing after it.
                const auto value = Constant();
                product.push_back(productColumn + "=" + value.first);
                sqlite.push_back(value.second);
                if (Is(","))
                {
                    ++i_;
                    continue;
                }
                if (!Is(")"))
                {
                    throw refusal_();
                }
                ++i_;
                break;
            }
            part.product = Join(product, " OR ");
            part.sqlite = sqliteColumn + " IN (" + Join(sqlite, ", ") + ")";
            // With one constant the list is an ordinary equality: it needs no grouping and may
            // join an OR. With more it is already a chain, and it names no equalityColumn.
            part.orChain = product.size() > 1;
            part.equalityColumn = product.size() == 1 ? column : std::string();
            return part;
        }
        // Anything but punctuation leaves op empty, which matches none of the operators below and
        // is refused. This also covers a filter that ends after the column.
        std::string op = i_ < end_ && t_[i_].kind == TokenKind::Punct ? t_[i_].text : std::string();
        std::string sqliteOp = op;
        // The operators !> and !< are read as two tokens, and SQLite has neither. qty !> 5 keeps
        // [qty]!>(5) as its product text and is given to SQLite as <= 5.
        if (op == "!" && i_ + 1 < end_ && (t_[i_ + 1].Is(">") || t_[i_ + 1].Is("<")))
        {
            // Moves onto the second token of the operator; the shared increment after this chain
            // of branches then steps past it, as it does for operators of one token.
            ++i_;
            op += t_[i_].text;
            sqliteOp = op == "!>" ? "<=" : ">=";
        }
        else if (op == "!=")
        {
            // Both texts get <>, so the two spellings of the operator leave the same definition.
            op = "<>";
            sqliteOp = "<>";
        }
        else if (op != "=" && op != "<>" && op != ">" && op != ">=" && op != "<" && op != "<=")
        {
            throw refusal_();
        }
        ++i_;
        const auto value = Constant();
        part.product = productColumn + op + value.first;
        part.sqlite = sqliteColumn + " " + sqliteOp + " " + value.second;
        // Equality alone may join an OR, so each other operator leaves the name empty.
        part.equalityColumn = op == "=" ? column : std::string();
        return part;
    }

    const Tokens& t_;
    size_t i_;
    size_t end_;
    const std::vector<std::string>& columns_;
    // Makes the error at the moment it is thrown. The caller supplies the index and table names
    // through it, and the reader needs to know neither.
    std::function<Error()> refusal_;
};

} // namespace

// ---- indexes -----------------------------------------------------------------------------------
long Schema::RecordIndex(const std::string& prmName, const std::string& prmTable,
                         const std::vector<std::string>& prmColumns, const std::vector<bool>& prmDescending,
                         bool prmUnique, bool prmClustered, const std::string& prmConstraint,
                         const std::string& prmTablespace, const std::string& prmPct)
{
    // Stays 0 for products without clustered indexes, and the INSERT below turns that 0 into NULL.
    long indid = 0;
    if (Rules(product_).clusteredIndexes)
    {
        if (prmClustered)
        {
            if (!Query(db_, "SELECT 1 FROM _wq_indexes WHERE table_name = ?1 AND indid = 1", {prmTable})
                     .empty())
            {
                throw SecondClusteredIndex(prmTable);
            }
            // Number 1 belongs to the clustered index, and a table has at most one, which the
            // query above makes sure of.
            indid = 1;
        }
        else
        {
            // Other indexes are numbered from 2, one above the highest in use: a table without
            // indexes or with just the clustered one gives 2, and numbers 1, 2 and 5 give 6. The
            // aggregate returns a row even for a table with no indexes, so rows[0] exists.
            const auto rows =
                Query(db_, "SELECT max(2, ifnull(max(indid) + 1, 2)) FROM _wq_indexes WHERE table_name = ?1",
                      {prmTable});
            indid = std::atol(rows[0][0].c_str());
        }
    }
    // The record starts as enabled, with an empty constraint name or percentage kept as NULL. No
    // SQLite index is made here: the caller does that with BuildIndex once the record is complete.
    Query(db_,
          "INSERT INTO _wq_indexes(name, table_name, is_unique, clustered, constraint_name, enabled, "
          "indid, "
          "tablespace, pct_increase, filegroup) VALUES(?1, ?2, ?3, ?4, NULLIF(?5, ''), 1, NULLIF(?6, "
          "'0'), ?7, "
          "CAST(NULLIF(?8, '') AS INTEGER), 'PRIMARY')",
          {prmName, prmTable, prmUnique ? "1" : "0", prmClustered ? "1" : "0", prmConstraint,
           std::to_string(indid), prmTablespace.empty() ? "USERS" : ToUpper(prmTablespace),
           prmPct.empty() ? Rules(product_).defaultPctIncrease : prmPct});
    // Must be read before the column rows go in, as each of those inserts replaces the last rowid.
    const long id = static_cast<long>(sqlite3_last_insert_rowid(db_));
    // Positions count from 1. prmDescending may be shorter than the column list or empty, and
    // columns beyond its end are ascending.
    for (size_t k = 0; k < prmColumns.size(); ++k)
    {
        Query(
            db_,
            "INSERT INTO _wq_index_columns(idxid, position, column_name, descending) VALUES(?1, ?2, ?3, ?4)",
            {std::to_string(id), std::to_string(k + 1), prmColumns[k],
             k < prmDescending.size() && prmDescending[k] ? "1" : "0"});
    }
    return id;
}

// Creates the SQLite index of an index record when the record (and its constraint) is enabled.
void Schema::BuildIndex(long prmIdxId)
{
    // The index is unique if its own record says so or if it belongs to a constraint of type P or
    // U; an index without a constraint counts as having an enabled one. Any index_type stops the
    // build, BITMAP as well as the two columnstore types, so it must be stored before this runs.
    const auto rows = Query(db_,
                            "SELECT i.table_name, i.is_unique OR ifnull(c.type IN ('P', 'U'), 0), i.enabled, "
                            "ifnull(c.enabled, 1), i.name, ifnull(i.sqlite_filter, ''), "
                            "i.index_type IS NOT NULL FROM _wq_indexes i "
                            "LEFT JOIN _wq_constraints c ON c.name = i.constraint_name WHERE i.idxid = ?1",
                            {std::to_string(prmIdxId)});
    // A columnstore index holds no key that SQLite could keep.
    if (rows.empty() || rows[0][2] != "1" || rows[0][3] != "1" || rows[0][6] == "1")
    {
        return;
    }
    // Included columns are left out: they are no part of the key, and in a unique index they would
    // change which rows count as duplicates.
    std::vector<std::string> cols;
    for (const auto& r : Query(db_,
                               "SELECT column_name, descending FROM _wq_index_columns WHERE idxid = ?1 AND "
                               "included = 0 ORDER BY position",
                               {std::to_string(prmIdxId)}))
    {
        cols.push_back(QuoteIdent(r[0]) + (r[1] == "1" ? " DESC" : ""));
    }
    // The index goes in the file of its table.
    const std::string schema = TableSchema(db_, rows[0][0]);
    // The name is made from the id alone, such as _wq_ix7 for record 7, and the statements that
    // drop the index form it the same way. SQLite takes the schema before the index name and not
    // before the table. An index that already exists is left as it is, so a rebuild has to drop it
    // first.
    const std::string sql = std::string("CREATE ") + (rows[0][1] == "1" ? "UNIQUE " : "") +
                            "INDEX IF NOT EXISTS " + (schema.empty() ? "" : QuoteIdent(schema) + ".") +
                            QuoteIdent("_wq_ix" + std::to_string(prmIdxId)) + " ON " +
                            QuoteIdent(rows[0][0]) + "(" + Join(cols) + ")" +
                            (rows[0][5].empty() ? "" : " WHERE " + rows[0][5]);
    try
    {
        Exec(db_, sql);
    }
    catch (const Error& e)
    {
        // Rows already in the table can break a new unique index. SQLite's message is the sign of
        // that case, which becomes the product's duplicate key error with the table and index
        // names; other failures go through the general mapping.
        if (std::string(e.what()).find("UNIQUE constraint failed") == std::string::npos)
        {
            throw MapSqliteError(product_, e.native, e.what());
        }
        throw DuplicateKeysForIndex(product_, rows[0][0], rows[0][4]);
    }
}

// Words of the storage clauses that cannot stand for a tablespace name.
bool Schema::IsStorageWord(size_t i) const
{
    static const char* const words[] = {"STORAGE",   "PCTFREE",    "INITRANS", "MAXTRANS", "LOGGING",
                                        "NOLOGGING", "COMPUTE",    "ONLINE",   "PARALLEL", "NOPARALLEL",
                                        "COMPRESS",  "NOCOMPRESS", "REVERSE"};
    for (const char* w : words)
    {
        if (Is(i, w))
        {
            return true;
        }
    }
    return false;
}

// One option of an index's WITH list, from prmAt to prmEnd, into prmOut.
void Schema::SqlServerIndexOption(size_t prmAt, size_t prmEnd, const std::string& prmIndex,
                                  const std::string& prmTable, IndexClauses& prmOut) const
{
    // Name and value are taken apart first, and each branch then tests both. A known option with
    // an unsuitable value, such as PAD_INDEX = 5, matches no branch and is refused like an unknown
    // one.
    const size_t k = prmAt;
    const std::string name = k < prmEnd ? T()[k].Upper() : std::string();
    // An option with a value is exactly three tokens, as in FILLFACTOR = 80. With fewer or more,
    // value stays null and the option falls through to the refusal at the end.
    const bool valued = prmEnd == k + 3 && T()[k + 1].Is("=");
    const Token* value = valued ? &T()[k + 2] : nullptr;
    const bool onOff = value && (value->Is("ON") || value->Is("OFF"));
    if (name == "FILLFACTOR" && value && value->kind == TokenKind::Number)
    {
        prmOut.fillFactor = std::atoi(value->text.c_str());
        if (prmOut.fillFactor < 1 || prmOut.fillFactor > 100)
        {
            throw Error(1985, "HY000",
                        "Cannot create index '" + prmIndex + "' on table '" + SqlServerObjectName(prmTable) +
                            "'. Invalid fill factor " + value->text +
                            " specified. The fill factor must be between 1 and 100.");
        }
    }
    else if (name == "PAD_INDEX" && onOff)
    {
        prmOut.padded = value->Is("ON");
    }
    else if (name == "ALLOW_ROW_LOCKS" && onOff)
    {
        prmOut.rowLocks = value->Is("ON");
    }
    else if (name == "ALLOW_PAGE_LOCKS" && onOff)
    {
        prmOut.pageLocks = value->Is("ON");
    }
    else if (name == "STATISTICS_NORECOMPUTE" && onOff)
    {
        prmOut.noRecompute = value->Is("ON");
    }
    else if (name == "DATA_COMPRESSION" && value &&
             (value->Is("NONE") || value->Is("ROW") || value->Is("PAGE")))
    {
        // Kept as a number: 0 for NONE, 1 for ROW and 2 for PAGE.
        prmOut.compression = value->Is("PAGE") ? 2 : value->Is("ROW") ? 1 : 0;
    }
    else if ((name == "SORT_IN_TEMPDB" || name == "ONLINE") && onOff)
    {
        // How the index is built, not what it is: nothing to keep.
    }
    else if (name == "MAXDOP" && value && value->kind == TokenKind::Number)
    {
        // The same: how many threads build it.
    }
    else
    {
        // The options the stand-in does not keep are refused, not taken without effect.
        throw Error(155, "42000",
                    "'" + (name.empty() ? std::string("(") : T()[k].text) +
                        "' is not a recognized CREATE INDEX option.");
    }
}

Schema::IndexClauses Schema::SqlServerIndexClauses(size_t i, const std::string& prmIndex,
                                                   const std::string& prmTable) const
{
    // The clauses are optional but have a fixed order: INCLUDE, WHERE, WITH, ON. Each block moves
    // i past its own clause, so one that comes out of turn is still unread at the end and raises
    // the syntax error there.
    IndexClauses clauses;
    if (Is(i, "INCLUDE"))
    {
        ++i;
        clauses.included = ColumnList(i);
        RequireColumns(prmTable, clauses.included);
    }
    if (Is(i, "WHERE"))
    {
        // The filter has no end mark of its own; it runs to the next WITH or ON, or to the end of
        // the statement.
        size_t end = i + 1;
        while (end < T().size() && !T()[end].Is("WITH") && !T()[end].Is("ON"))
        {
            ++end;
        }
        IndexFilter(i + 1, end, prmIndex, prmTable, clauses);
        i = end;
    }
    if (Is(i, "WITH") && Is(i + 1, "("))
    {
        const size_t close = CloseParen(i + 1);
        for (const auto& option : Elements(i + 1, close))
        {
            SqlServerIndexOption(option.first, option.second, prmIndex, prmTable, clauses);
        }
        i = close + 1;
    }
    if (Is(i, "ON") && IsName(i + 1))
    {
        // PRIMARY is a reserved word: the default filegroup is named between brackets.
        if (T()[i + 1].kind == TokenKind::Word && T()[i + 1].Is("PRIMARY"))
        {
            throw SyntaxError(product_, T()[i + 1].text);
        }
        // The default filegroup is the one accepted, in any case of letters. A parenthesis after
        // the name would make it a partition scheme with its column, which is refused as well.
        if (ToUpper(T()[i + 1].text) != "PRIMARY" || Is(i + 2, "("))
        {
            throw InvalidFilegroup(T()[i + 1].text);
        }
        i += 2;
    }
    if (i < T().size())
    {
        throw SyntaxError(product_, T()[i].text);
    }
    return clauses;
}

void Schema::IndexFilter(size_t i, size_t prmEnd, const std::string& prmIndex, const std::string& prmTable,
                         IndexClauses& prmOut) const
{
    // Kept in a local variable because the reader holds a reference to it until Read returns.
    const std::vector<std::string> columns = TableColumns(prmTable);
    FilterReader reader(T(), i, prmEnd, columns,
                        [&]
                        {
                            return Error(10735, "42000",
                                         "Incorrect WHERE clause for filtered index '" + prmIndex +
                                             "' on table '" + SqlServerObjectName(prmTable) + "'.");
                        });
    const FilterReader::Part filter = reader.Read();
    // The first text is for the catalogue to show, and the second is what BuildIndex puts after
    // WHERE.
    prmOut.filter = filter.product;
    prmOut.sqliteFilter = filter.sqlite;
}

Schema::IndexKind Schema::IndexKindAt(size_t& i) const
{
    // Moves i past the words before INDEX and gathers them as flags. They may come in any order,
    // and DISTINCT means the same as UNIQUE.
    IndexKind kind;
    kind.bitmap = product_ == Product::Oracle && Is(i, "BITMAP");
    i += kind.bitmap ? 1 : 0;
    // COLUMNSTORE is taken where the product has clustered indexes. Elsewhere it stays unread, and
    // CreateIndex fails on it when it expects INDEX.
    while (Is(i, "UNIQUE") || Is(i, "CLUSTERED") || Is(i, "NONCLUSTERED") || Is(i, "DISTINCT") ||
           (Is(i, "COLUMNSTORE") && Rules(product_).clusteredIndexes))
    {
        kind.unique = kind.unique || Is(i, "UNIQUE") || Is(i, "DISTINCT");
        kind.clustered = kind.clustered || Is(i, "CLUSTERED");
        kind.nonclustered = kind.nonclustered || Is(i, "NONCLUSTERED");
        kind.columnstore = kind.columnstore || Is(i, "COLUMNSTORE");
        ++i;
    }
    // A columnstore index must say CLUSTERED or NONCLUSTERED and cannot be unique. Each of these
    // conflicts needs at least one word to have been read, so the token at i - 1, which the error
    // names, is one of them.
    if ((kind.clustered && kind.nonclustered) || (kind.columnstore && kind.unique) ||
        (kind.columnstore && !kind.clustered && !kind.nonclustered))
    {
        throw SyntaxError(product_, T()[i - 1].text);
    }
    return kind;
}

// SQL Server: the clauses after the column list, checked against the index's kind and columns.
Schema::IndexClauses Schema::SqlServerIndexChecked(size_t i, const std::string& prmIndex,
                                                   const std::string& prmTable, const IndexKind& prmKind,
                                                   const std::vector<std::string>& prmColumns) const
{
    IndexClauses clauses = SqlServerIndexClauses(i, prmIndex, prmTable);
    // A filter that reads well is still wrong on a clustered or columnstore index, and gives the
    // same error as one that cannot be read.
    if (!clauses.filter.empty() && (prmKind.clustered || prmKind.columnstore))
    {
        throw Error(10735, "42000",
                    "Incorrect WHERE clause for filtered index '" + prmIndex + "' on table '" +
                        SqlServerObjectName(prmTable) + "'.");
    }
    // Key and included columns are checked as one list without regard to case, so (a, b) INCLUDE
    // (A) fails and names A, the later of the two.
    std::vector<std::string> all = prmColumns;
    all.insert(all.end(), clauses.included.begin(), clauses.included.end());
    for (size_t k = 0; k < all.size(); ++k)
    {
        for (size_t m = 0; m < k; ++m)
        {
            if (ToUpper(all[k]) == ToUpper(all[m]))
            {
                throw Error(1909, "42000",
                            "Cannot use duplicate column names in index. Column name '" + all[k] +
                                "' listed more than once.");
            }
        }
    }
    return clauses;
}

// Informix and Oracle: the storage clauses after the column list; only the tablespace and Oracle's
// PCTINCREASE are kept.
void Schema::IndexStorage(size_t i, std::string& prmTablespace, std::string& prmPct) const
{
    // Each branch moves i forward, so the loop ends. Words it does not know are stepped over, and
    // a repeated TABLESPACE leaves the last name in force.
    while (i < T().size())
    {
        if (Is(i, "TABLESPACE"))
        {
            // An index definition read from a catalogue without a tablespace lacks the name.
            if (!IsName(i + 1) || IsStorageWord(i + 1))
            {
                throw TablespaceNameExpected();
            }
            prmTablespace = T()[i + 1].text;
            i += 2;
        }
        else if (Is(i, "STORAGE") && Is(i + 1, "("))
        {
            // The search stays inside the parentheses. As k is below the closing one, the token at
            // k + 1 exists. STORAGE (INITIAL 10 PCTINCREASE 50) gives 50.
            const size_t end = CloseParen(i + 1);
            for (size_t k = i + 2; k < end; ++k)
            {
                if (T()[k].Is("PCTINCREASE"))
                {
                    if (T()[k + 1].kind != TokenKind::Number)
                    {
                        throw IntegerValueRequired();
                    }
                    prmPct = T()[k + 1].text;
                }
            }
            i = end + 1;
        }
        else
        {
            ++i; // other storage options play no part here
        }
    }
}

void Schema::RequireNewIndexName(const std::string& prmIndex, const std::string& prmTable) const
{
    // Where names are per table, two tables may each have an index of the same name. Otherwise the
    // name must be new among all indexes and may not be that of a table either.
    const bool perTable = Rules(product_).indexNamesPerTable;
    const auto existing =
        Query(db_,
              std::string("SELECT table_name FROM _wq_indexes WHERE name = ?1") +
                  (perTable ? " AND table_name = ?2" : ""),
              perTable ? std::vector<std::string>{prmIndex, prmTable} : std::vector<std::string>{prmIndex});
    if (!existing.empty() || (!perTable && !TableName(prmIndex).empty()))
    {
        throw IndexExists(product_, prmIndex, prmTable);
    }
}

// SQL Server: what an index record keeps beyond its key columns.
void Schema::RecordSqlServerIndex(long prmIdxId, const IndexKind& prmKind,
                                  const std::vector<std::string>& prmColumns, const IndexClauses& prmClauses)
{
    // All columns of a columnstore index are stored as included ones, numbered from 1. For other
    // indexes the included columns follow the key: with two key columns the first included one
    // gets position 3.
    const std::vector<std::string>& included = prmKind.columnstore ? prmColumns : prmClauses.included;
    for (size_t k = 0; k < included.size(); ++k)
    {
        Query(db_,
              "INSERT INTO _wq_index_columns(idxid, position, column_name, descending, included) "
              "VALUES(?1, ?2, ?3, 0, 1)",
              {std::to_string(prmIdxId),
               std::to_string((prmKind.columnstore ? 0 : prmColumns.size()) + k + 1), included[k]});
    }
    // Completes the row that RecordIndex inserted, and must come before BuildIndex, which reads
    // index_type and sqlite_filter from it. The type is 5 for a clustered columnstore index, 6 for
    // a nonclustered one and NULL for the rest, which BuildIndex takes as an ordinary index.
    Query(db_,
          "UPDATE _wq_indexes SET index_type = NULLIF(?2, ''), filter_definition = NULLIF(?3, ''), "
          "sqlite_filter = NULLIF(?4, ''), fill_factor = ?5, is_padded = ?6, allow_row_locks = ?7, "
          "allow_page_locks = ?8, data_compression = ?9, no_recompute = ?10 WHERE idxid = ?1",
          {std::to_string(prmIdxId), prmKind.columnstore ? (prmKind.clustered ? "5" : "6") : "",
           prmClauses.filter, prmClauses.sqliteFilter, std::to_string(prmClauses.fillFactor),
           prmClauses.padded ? "1" : "0", prmClauses.rowLocks ? "1" : "0", prmClauses.pageLocks ? "1" : "0",
           std::to_string(prmClauses.compression), prmClauses.noRecompute ? "1" : "0"});
}

void Schema::CreateIndex()
{
    // Token 0 is CREATE. The statement is read and checked to its end before the first catalogue
    // row is written, so a mistake in a late clause leaves no half-recorded index.
    size_t i = 1;
    const IndexKind kind = IndexKindAt(i);
    Expect(i, "INDEX");
    const std::string name = NameAt(i);
    Expect(i, "ON");
    const std::string table = RequireTable(TableNameAt(i).key);
    Touch(table);
    std::vector<bool> desc;
    // A clustered columnstore index holds every column and names none.
    const std::vector<std::string> cols =
        kind.columnstore && kind.clustered && !Is(i, "(") ? std::vector<std::string>() : ColumnList(i, &desc);
    RequireColumns(table, cols);
    std::string tablespace, pct;
    IndexClauses clauses;
    if (Rules(product_).clusteredIndexes)
    {
        clauses = SqlServerIndexChecked(i, name, table, kind, cols);
    }
    else
    {
        IndexStorage(i, tablespace, pct);
    }
    RequireNewIndexName(name, table);
    // A columnstore index has no key: its columns are kept as the included ones.
    const long id = RecordIndex(name, table, kind.columnstore ? std::vector<std::string>() : cols, desc,
                                kind.unique, kind.clustered, "", tablespace, pct);
    if (kind.bitmap)
    {
        Query(db_, "UPDATE _wq_indexes SET index_type = 'BITMAP' WHERE idxid = ?1", {std::to_string(id)});
    }
    if (Rules(product_).clusteredIndexes)
    {
        RecordSqlServerIndex(id, kind, cols, clauses);
    }
    // Comes last because it works from the stored record alone: columns, type and filter must all
    // be there.
    BuildIndex(id);
}

std::vector<Schema::IndexRow> Schema::Indexes(const std::string& prmName, const std::string& prmTable) const
{
    // An empty prmTable searches all tables, so more than one row can come back where names are
    // per table. The list of values must match the placeholders in the text, hence the same test
    // in both places.
    std::vector<IndexRow> out;
    const std::string sql =
        "SELECT idxid, name, table_name, ifnull(constraint_name, ''), enabled FROM _wq_indexes "
        "WHERE name = ?1" +
        std::string(prmTable.empty() ? "" : " AND table_name = ?2");
    for (const auto& r : Query(db_, sql,
                               prmTable.empty() ? std::vector<std::string>{prmName}
                                                : std::vector<std::string>{prmName, prmTable}))
    {
        out.push_back({std::atol(r[0].c_str()), r[1], r[2], r[3], r[4] == "1"});
    }
    return out;
}

void Schema::DropIndex()
{
    size_t i = 2;
    std::string name, table;
    if (Rules(product_).indexNamesPerTable)
    {
        // "drop index [schema.]T.X" or "drop index X on [schema.]T".
        std::vector<std::string> parts;
        // Takes up to three names, and each after the first must follow a dot. In X ON T the word
        // ON has no dot before it, so the loop stops with X alone.
        while (IsName(i) && (parts.empty() || Is(i - 1, ".")) && parts.size() < 3)
        {
            parts.push_back(StoredName(product_, T()[i++]));
            if (Is(i, ".") && IsName(i + 1))
            {
                ++i;
            }
        }
        if (parts.empty())
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        // The last part is the index and those before it name the table: dbo.T.X gives index X on
        // the table of dbo and T.
        name = parts.back();
        parts.pop_back();
        table = TableKeyOfParts(parts);
        // The ON form applies when the dotted name held no table.
        if (parts.empty() && Is(i, "ON"))
        {
            ++i;
            table = TableNameAt(i).key;
        }
    }
    else
    {
        name = NameAt(i);
    }
    const auto found = Indexes(name, table);
    if (found.empty())
    {
        throw NoSuchIndex(product_, name, table);
    }
    const IndexRow& ix = found[0];
    Touch(ix.table);
    // An index that belongs to a constraint cannot be dropped on its own; the check comes before
    // anything is removed.
    if (!ix.constraint.empty())
    {
        throw IndexEnforcesKey(product_, ix.table, ix.name);
    }
    Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(ix.id)));
    Query(db_, "DELETE FROM _wq_index_columns WHERE idxid = ?1", {std::to_string(ix.id)});
    Query(db_, "DELETE FROM _wq_indexes WHERE idxid = ?1", {std::to_string(ix.id)});
}

void Schema::SetIndexes()
{
    // All targets are collected and the closing ENABLED or DISABLED is read before anything
    // changes, so an unknown name or a missing mode leaves every index as it was.
    size_t i = 2;
    std::vector<IndexRow> targets;
    if (Is(i, "FOR"))
    {
        ++i;
        const std::string table = RequireTable(NameAt(i));
        for (const auto& r : Query(db_, "SELECT name FROM _wq_indexes WHERE table_name = ?1", {table}))
        {
            for (const IndexRow& x : Indexes(r[0], table))
            {
                targets.push_back(x);
            }
        }
    }
    else
    {
        // ENABLED and DISABLED end the list, as they would otherwise pass for index names.
        while (IsName(i) && !Is(i, "ENABLED") && !Is(i, "DISABLED"))
        {
            const std::string name = NameAt(i);
            const auto found = Indexes(name, "");
            if (found.empty())
            {
                throw NoSuchIndex(Product::Informix, name, ""); // the statement and its error are Informix's
            }
            targets.push_back(found[0]);
            if (Is(i, ","))
            {
                ++i;
            }
        }
    }
    const bool enable = Is(i, "ENABLED");
    if (!enable && !Is(i, "DISABLED"))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    for (const IndexRow& x : targets)
    {
        Touch(x.table);
        // An index already in the wanted state is left alone, so enabling it again does not build
        // it twice.
        if (x.enabled == enable)
        {
            continue;
        }
        // The record must change first, because BuildIndex returns without doing anything while
        // the row still says disabled.
        Query(db_, "UPDATE _wq_indexes SET enabled = ?1 WHERE idxid = ?2",
              {enable ? "1" : "0", std::to_string(x.id)});
        if (enable)
        {
            BuildIndex(x.id);
        }
        else
        {
            Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(x.id)));
        }
    }
}

void Schema::AlterIndex()
{
    size_t i = 2;
    const std::string name = NameAt(i);
    Expect(i, "ON");
    const TableRef table = TableNameAt(i);
    const bool disable = Is(i, "DISABLE");
    // Exactly one word may follow the table, so a REBUILD with options or a partition is a syntax
    // error.
    if ((!disable && !Is(i, "REBUILD")) || i + 1 != T().size())
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    const auto found = Indexes(name, RequireTable(table.key));
    if (found.empty())
    {
        throw Error(1088, "HY000",
                    "Cannot find the object \"" + table.written +
                        "\" because it does not exist or you do not have permissions.");
    }
    const IndexRow& ix = found[0];
    Touch(ix.table);
    // A disabled clustered index makes its table unreadable, which the stand-in does not play.
    if (disable &&
        !Query(db_, "SELECT 1 FROM _wq_indexes WHERE idxid = ?1 AND clustered = 1", {std::to_string(ix.id)})
             .empty())
    {
        throw SyntaxError(product_, "DISABLE");
    }
    // REBUILD also enables an index that was disabled. The flag has to be set before BuildIndex
    // reads it.
    Query(db_, "UPDATE _wq_indexes SET enabled = ?1 WHERE idxid = ?2",
          {disable ? "0" : "1", std::to_string(ix.id)});
    // The SQLite index stands for the index while it is enabled; a rebuild makes it anew.
    Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + std::to_string(ix.id)));
    if (!disable)
    {
        BuildIndex(ix.id);
    }
}

// Oracle: ALTER INDEX name UNUSABLE | REBUILD. An unusable index keeps its definition but no entries
// (user_indexes shows STATUS UNUSABLE); a rebuild makes it valid again.
void Schema::OracleAlterIndex()
{
    size_t i = 2;
    const std::string name = NameAt(i);
    const bool unusable = Is(i, "UNUSABLE");
    // UNUSABLE or REBUILD must be the last word of the statement; further options give the same
    // error as an unknown action.
    if ((!unusable && !Is(i, "REBUILD")) || i + 1 != T().size())
    {
        throw Error(940, "42000", "ORA-00940: invalid ALTER command");
    }
    const auto rows = Query(db_, "SELECT idxid, table_name FROM _wq_indexes WHERE name = ?1", {name});
    if (rows.empty())
    {
        throw Error(1418, "42000", "ORA-01418: specified index does not exist");
    }
    Touch(rows[0][1]);
    // The enabled flag carries the unusable state, and a rebuild sets it back before BuildIndex
    // looks at it.
    Query(db_, "UPDATE _wq_indexes SET enabled = ?1 WHERE idxid = ?2", {unusable ? "0" : "1", rows[0][0]});
    // Dropped in both cases: an unusable index must stop enforcing and serving anything, and a
    // rebuild needs the name free. IF EXISTS lets this pass for an index without an SQLite one,
    // such as a bitmap index.
    Exec(db_, "DROP INDEX IF EXISTS " + QuoteIdent("_wq_ix" + rows[0][0]));
    if (!unusable)
    {
        BuildIndex(std::stol(rows[0][0]));
    }
}

} // namespace wqstandin
