// Reading table and constraint definitions: column lists, column and table constraints with the names
// and options each product writes around them.
#include "standindialect.h"
#include "standinschema.h"
#include "standinscripts.h"

#include <cstdlib>

namespace wqstandin
{

std::string Schema::NameAt(size_t& i) const
{
    // SQL Server and Oracle take a reserved word as a name only between quotes; Informix reads many of
    // its keywords as names, so the stand-in takes them there.
    const bool reserved = IsName(i) && T()[i].kind == TokenKind::Word && product_ != Product::Informix &&
                          dialect::IsReserved(T()[i], product_);
    if (!IsName(i) || reserved)
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    std::string name = StoredName(product_, T()[i++]);
    // owner.name: the stand-in has one schema, the owner is dropped.
    if (Is(i, ".") && IsName(i + 1))
    {
        i += 1;
        name = StoredName(product_, T()[i++]);
    }
    return name;
}

// Consumes a word the grammar requires. On a mismatch i stays where it was and the statement fails
// with the product's syntax error.
void Schema::Expect(size_t& i, const char* w) const
{
    if (!Is(i, w))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    ++i;
}

// prmOpen must stand on the opening parenthesis. Depth goes up and down with nesting, so in "(a,
// (b), c)" it reads 1, 2, 1, 0 and the last parenthesis is returned, not the one after b. Running
// out of tokens is a syntax error, so callers can use the result unchecked.
size_t Schema::CloseParen(size_t prmOpen) const
{
    int depth = 0;
    for (size_t i = prmOpen; i < T().size(); ++i)
    {
        if (T()[i].Is("("))
        {
            ++depth;
        }
        else if (T()[i].Is(")") && --depth == 0)
        {
            return i;
        }
    }
    throw SyntaxError(product_, "(");
}

// (a, b DESC, c): names, with the DESC flag where the list takes one (else ASC and DESC are refused).
std::vector<std::string> Schema::ColumnList(size_t& i, std::vector<bool>* prmDescending) const
{
    Expect(i, "(");
    std::vector<std::string> cols;
    while (!Is(i, ")"))
    {
        cols.push_back(NameAt(i));
        bool desc = false;
        if ((Is(i, "ASC") || Is(i, "DESC")) && !prmDescending)
        {
            throw UnexpectedWord(i, T().size());
        }
        if (Is(i, "ASC"))
        {
            ++i;
        }
        else if (Is(i, "DESC"))
        {
            desc = true;
            ++i;
        }
        if (prmDescending)
        {
            prmDescending->push_back(desc);
        }
        if (Is(i, ","))
        {
            ++i;
        }
        else if (!Is(i, ")"))
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
    }
    ++i;
    return cols;
}

// ---- tables ------------------------------------------------------------------------------------
bool Schema::IsConstraintStart(size_t i) const
{
    return Is(i, "CONSTRAINT") || Is(i, "PRIMARY") || Is(i, "UNIQUE") || IsDistinct(i) || Is(i, "CHECK") ||
           Is(i, "FOREIGN");
}

// Informix: DISTINCT stands for UNIQUE.
bool Schema::IsDistinct(size_t i) const
{
    return product_ == Product::Informix && Is(i, "DISTINCT");
}

// A word that the definition does not take where it stands: the product's syntax error. Oracle reads
// such a word in a parenthesised list as the list left open, and after ALTER TABLE ... ADD without
// parentheses as an invalid option.
Error Schema::UnexpectedWord(size_t i, size_t prmEnd) const
{
    if (product_ == Product::Oracle)
    {
        if (Is(0, "ALTER") && prmEnd == T().size())
        {
            return Error(1735, "42000", "ORA-01735: invalid ALTER TABLE option");
        }
        return SyntaxError(product_, "", SyntaxFault::MissingParenthesis);
    }
    return SyntaxError(product_, i < prmEnd ? T()[i].text : ")");
}

// The words of a constraint's state at i: Oracle ENABLE | DISABLE, VALIDATE | NOVALIDATE and the
// defaults NOT DEFERRABLE, INITIALLY IMMEDIATE, NORELY; Informix ENABLED | DISABLED. Read into c,
// answering whether there was one. DEFERRABLE, RELY and FILTERING change how the product checks the
// constraint, which the stand-in does not play: they are not taken.
bool Schema::ConstraintState(size_t& i, Constraint& c) const
{
    if (product_ == Product::Oracle)
    {
        if (Is(i, "ENABLE") || Is(i, "DISABLE"))
        {
            c.enabled = Is(i, "ENABLE");
            c.validate = c.enabled;
        }
        else if (Is(i, "VALIDATE") || Is(i, "NOVALIDATE"))
        {
            c.validate = Is(i, "VALIDATE");
        }
        else if ((Is(i, "NOT") && Is(i + 1, "DEFERRABLE")) || (Is(i, "INITIALLY") && Is(i + 1, "IMMEDIATE")))
        {
            ++i;
        }
        else if (!Is(i, "NORELY"))
        {
            return false;
        }
        ++i;
        return true;
    }
    if (product_ == Product::Informix && (Is(i, "ENABLED") || Is(i, "DISABLED")))
    {
        c.enabled = Is(i++, "ENABLED");
        return true;
    }
    return false;
}

// A foreign key's ON DELETE / ON UPDATE at i, as each product has it: SQL Server both, with NO ACTION,
// CASCADE, SET NULL or SET DEFAULT; Informix ON DELETE CASCADE; Oracle ON DELETE CASCADE | SET NULL.
// Answers where it ends.
size_t Schema::ReferentialAction(size_t i, size_t prmEnd) const
{
    const bool onDelete = Is(i + 1, "DELETE");
    const size_t action = i + 2;
    size_t next = action;
    if (Is(action, "CASCADE"))
    {
        next = action + 1;
    }
    else if (Is(action, "SET") && Is(action + 1, "NULL") && product_ != Product::Informix)
    {
        next = action + 2;
    }
    else if (product_ == Product::SqlServer && ((Is(action, "NO") && Is(action + 1, "ACTION")) ||
                                                (Is(action, "SET") && Is(action + 1, "DEFAULT"))))
    {
        next = action + 2;
    }
    const bool taken = product_ == Product::SqlServer || onDelete;
    if (next == action || !taken)
    {
        throw UnexpectedWord(taken ? action : i + 1, prmEnd);
    }
    return next;
}

// What may follow a constraint: Informix's CONSTRAINT name, the state words, a foreign key's actions
// and NOT FOR REPLICATION, a key's filegroup (SQL Server) or USING INDEX (Oracle). Stops at the first
// other word, which the caller refuses unless its own clause goes on there.
void Schema::ConstraintTail(size_t& i, size_t prmEnd, Constraint& c) const
{
    const bool key = c.type == 'P' || c.type == 'U';
    while (i < prmEnd)
    {
        if (Is(i, "CONSTRAINT") && Rules(product_).namesFollowConstraints && c.name.empty() && IsName(i + 1))
        {
            ++i;
            c.name = NameAt(i);
        }
        else if (ConstraintState(i, c))
        {
        }
        else if (Is(i, "ON") && c.type == 'R' && (Is(i + 1, "DELETE") || Is(i + 1, "UPDATE")))
        {
            i = ReferentialAction(i, prmEnd);
        }
        else if (Is(i, "ON") && key && product_ == Product::SqlServer && !c.columns.empty())
        {
            i = Filegroup(i + 1);
        }
        else if (Is(i, "USING") && Is(i + 1, "INDEX") && key)
        {
            i = UsingIndex(i + 2, prmEnd, c);
        }
        else if (Is(i, "NOT") && Is(i + 1, "FOR") && c.type != 'R')
        {
            // Only a foreign key takes it here (a check takes it before its condition).
            throw SyntaxError(product_, T()[i].text);
        }
        else if (NotForReplication(i))
        {
            c.notForReplication = true;
        }
        else
        {
            return;
        }
    }
}

// SQL Server: CLUSTERED | NONCLUSTERED after PRIMARY KEY or UNIQUE.
void Schema::KeyKind(size_t& i, Constraint& c) const
{
    if (product_ == Product::SqlServer && (Is(i, "CLUSTERED") || Is(i, "NONCLUSTERED")))
    {
        (Is(i, "CLUSTERED") ? c.clustered : c.nonclustered) = true;
        ++i;
    }
}

// NOT FOR REPLICATION at i, where a foreign key's clauses end or after CHECK: skipped, answering
// whether it was there. A product without it reads the words as a syntax error.
bool Schema::NotForReplication(size_t& i) const
{
    if (!(Is(i, "NOT") && Is(i + 1, "FOR") && Is(i + 2, "REPLICATION")))
    {
        return false;
    }
    if (!Rules(product_).notForReplication)
    {
        throw SyntaxError(product_, T()[i + 1].text);
    }
    i += 3;
    return true;
}

std::string Schema::ExpressionText(size_t prmOpen, size_t& prmNext) const
{
    if (!Is(prmOpen, "("))
    {
        throw SyntaxError(product_, prmOpen < T().size() ? T()[prmOpen].text : "");
    }
    const size_t close = CloseParen(prmOpen);
    prmNext = close + 1;
    return Untokenize(T(), prmOpen + 1, close);
}

// A table constraint from i to prmEnd (after an optional CONSTRAINT name): the whole of it is read.
Constraint Schema::TableConstraint(size_t& i, size_t prmEnd, const std::string& prmTable) const
{
    Constraint c;
    c.table = prmTable;
    if (Is(i, "CONSTRAINT"))
    {
        ++i;
        c.name = NameAt(i);
    }
    if (Is(i, "PRIMARY") || Is(i, "UNIQUE") || IsDistinct(i))
    {
        c.type = Is(i, "PRIMARY") ? 'P' : 'U';
        ++i;
        if (c.type == 'P')
        {
            Expect(i, "KEY");
        }
        KeyKind(i, c);
        // SQL Server orders a key's index by its columns' directions.
        c.columns = ColumnList(i, product_ == Product::SqlServer ? &c.descending : nullptr);
    }
    else if (Is(i, "CHECK"))
    {
        ++i;
        c.type = 'C';
        c.notForReplication = NotForReplication(i);
        c.checkExpr = ExpressionText(i, i);
    }
    else if (Is(i, "FOREIGN"))
    {
        ++i;
        Expect(i, "KEY");
        c.type = 'R';
        c.columns = ColumnList(i);
        References(i, c);
    }
    else
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    ConstraintTail(i, prmEnd, c);
    if (i < prmEnd)
    {
        throw UnexpectedWord(i, prmEnd);
    }
    return c;
}

// REFERENCES table [(columns)] at i.
void Schema::References(size_t& i, Constraint& c) const
{
    Expect(i, "REFERENCES");
    c.refTable = TableNameAt(i).key;
    if (Is(i, "("))
    {
        c.refColumns = ColumnList(i);
    }
}

// Words that end a column's type or default expression.
bool Schema::IsColumnKeyword(size_t k) const
{
    static const char* const words[] = {"CONSTRAINT", "PRIMARY",    "NOT",     "NULL",     "UNIQUE",
                                        "CHECK",      "REFERENCES", "DEFAULT", "IDENTITY", "COLLATE",
                                        "GENERATED",  "ENABLE",     "DISABLE", "DISTINCT"};
    for (const char* w : words)
    {
        if (Is(k, w))
        {
            return true;
        }
    }
    return false;
}

// A column's own constraint clause at i (PRIMARY KEY, UNIQUE, CHECK, REFERENCES, or NOT NULL where the
// product keeps it as a constraint): read into prmOut, answering whether there was one.
bool Schema::ColumnConstraint(size_t& i, Constraint& prmOut) const
{
    if (Is(i, "NOT") && Is(i + 1, "NULL") && Rules(product_).notNullIsConstraint)
    {
        i += 2;
        prmOut.type = 'N';
    }
    else if (Is(i, "PRIMARY") || Is(i, "UNIQUE") || IsDistinct(i))
    {
        prmOut.type = Is(i, "PRIMARY") ? 'P' : 'U';
        ++i;
        if (prmOut.type == 'P')
        {
            Expect(i, "KEY");
        }
        KeyKind(i, prmOut);
    }
    else if (Is(i, "CHECK"))
    {
        ++i;
        prmOut.type = 'C';
        prmOut.notForReplication = NotForReplication(i);
        prmOut.checkExpr = ExpressionText(i, i);
    }
    else if (Is(i, "REFERENCES"))
    {
        prmOut.type = 'R';
        References(i, prmOut);
    }
    else
    {
        return false;
    }
    return true;
}

namespace
{

// Words that go on a data type after its first word: DOUBLE PRECISION, CHARACTER VARYING, LONG RAW,
// TIMESTAMP WITH LOCAL TIME ZONE, DATETIME YEAR TO FRACTION, INTERVAL DAY TO SECOND ...
bool IsTypeWord(const Token& prmToken)
{
    static const char* const words[] = {"PRECISION", "VARYING", "CHARACTER", "CHAR",  "VARCHAR",
                                        "RAW",       "WITH",    "WITHOUT",   "LOCAL", "TIME",
                                        "ZONE",      "YEAR",    "MONTH",     "DAY",   "HOUR",
                                        "MINUTE",    "SECOND",  "FRACTION",  "TO"};
    for (const char* w : words)
    {
        if (prmToken.Is(w))
        {
            return true;
        }
    }
    return false;
}

} // namespace

// A column's data type from i on, up to its first clause: one name (SQL Server: behind its schema),
// the words that go on a type, and their lengths in parentheses. A computed column (AS expression)
// is not played, and is refused.
size_t Schema::ColumnType(size_t i, size_t prmEnd) const
{
    if (i >= prmEnd || !IsName(i) || IsColumnKeyword(i) || Is(i, "AS"))
    {
        throw UnexpectedWord(i, prmEnd);
    }
    ++i;
    if (product_ == Product::SqlServer && Is(i, ".") && IsName(i + 1))
    {
        i += 2;
    }
    while (i < prmEnd && !IsColumnKeyword(i))
    {
        if (Is(i, "("))
        {
            i = CloseParen(i) + 1;
        }
        else if (T()[i].kind == TokenKind::Word && IsTypeWord(T()[i]))
        {
            ++i;
        }
        else
        {
            throw UnexpectedWord(i, prmEnd);
        }
    }
    return i;
}

// DEFAULT expression at i, up to the next clause: the column's SQLite default.
size_t Schema::ColumnDefault(size_t i, size_t prmEnd, ColumnDef& prmDef) const
{
    const size_t start = ++i;
    while (i < prmEnd && !IsColumnKeyword(i))
    {
        i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
    }
    if (i == start)
    {
        throw UnexpectedWord(i, prmEnd);
    }
    const Tokens expr(T().begin() + static_cast<long>(start), T().begin() + static_cast<long>(i));
    try
    {
        prmDef.sqlite += " DEFAULT (" + TranslateExpression(expr, product_) + ")";
    }
    catch (const Error& e)
    {
        // Oracle reads text after the default's expression as the column list left open.
        if (product_ == Product::Oracle && e.native == 933)
        {
            throw UnexpectedWord(i, prmEnd);
        }
        throw;
    }
    return i;
}

// One clause of a column that is no constraint of its own at i: NOT NULL where the product keeps it
// in the column, NULL, DEFAULT, IDENTITY (SQL Server, with NOT FOR REPLICATION) and COLLATE name,
// which the stand-in takes without playing (its texts compare as SQLite's do). Answers where the
// clause ends; any other word is refused.
size_t Schema::ColumnClause(size_t i, size_t prmEnd, ColumnDef& prmDef) const
{
    if (Is(i, "NOT") && Is(i + 1, "NULL"))
    {
        prmDef.sqlite += " NOT NULL";
        return i + 2;
    }
    if (Is(i, "NULL"))
    {
        return i + 1;
    }
    if (Is(i, "DEFAULT"))
    {
        return ColumnDefault(i, prmEnd, prmDef);
    }
    if (Is(i, "IDENTITY") && product_ == Product::SqlServer && !prmDef.generated)
    {
        i = GeneratedClause(i, prmDef);
        (void)NotForReplication(i);
        return i;
    }
    if (Is(i, "COLLATE") && product_ != Product::Informix && IsName(i + 1) && !IsColumnKeyword(i + 1))
    {
        return i + 2;
    }
    throw UnexpectedWord(i, prmEnd);
}

Schema::ColumnDef Schema::Column(size_t i, size_t prmEnd, const std::string& prmTable) const
{
    ColumnDef def;
    const std::string name = NameAt(i);
    const size_t typeStart = i;
    i = ColumnType(i, prmEnd);
    const std::string type = Untokenize(T(), typeStart, i);
    def.sqlite = QuoteIdent(name) + " " + QuoteIdent(type);
    def.name = name;
    if (Is(typeStart, "SERIAL") || Is(typeStart, "SERIAL8") || Is(typeStart, "BIGSERIAL"))
    {
        (void)GeneratedClause(typeStart, def);
    }
    std::string pendingName;
    while (i < prmEnd)
    {
        Constraint c;
        if (Is(i, "CONSTRAINT"))
        {
            ++i;
            pendingName = NameAt(i);
        }
        else if (ColumnConstraint(i, c))
        {
            c.table = prmTable;
            c.name = pendingName;
            pendingName.clear();
            if (c.columns.empty())
            {
                c.columns = {name};
            }
            ConstraintTail(i, prmEnd, c);
            def.constraints.push_back(c);
        }
        else
        {
            // A name before NOT NULL or DEFAULT names no constraint kept here (SQL Server keeps a
            // named default as an object of its own, which the stand-in does not).
            i = ColumnClause(i, prmEnd, def);
            pendingName.clear();
        }
    }
    if (!pendingName.empty())
    {
        throw UnexpectedWord(i, prmEnd);
    }
    return def;
}

size_t Schema::GeneratedClause(size_t i, ColumnDef& prmDef) const
{
    const bool identity = Is(i, "IDENTITY");
    prmDef.generated = true;
    ++i;
    if (!Is(i, "("))
    {
        return i;
    }
    ++i;
    std::vector<std::int64_t> numbers;
    while (!Is(i, ")"))
    {
        const bool negative = Is(i, "-");
        i += negative ? 1 : 0;
        if (i >= T().size() || T()[i].kind != TokenKind::Number)
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
        numbers.push_back((negative ? -1 : 1) * std::atoll(T()[i++].text.c_str()));
        if (Is(i, ",") && !Is(i + 1, ")"))
        {
            ++i;
        }
        else if (!Is(i, ")"))
        {
            throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
        }
    }
    if (numbers.size() > (identity ? 2u : 1u) || (identity && numbers.size() == 1))
    {
        throw SyntaxError(product_, ")");
    }
    prmDef.start = numbers.empty() ? 1 : numbers[0];
    prmDef.increment = numbers.size() > 1 ? numbers[1] : 1;
    if (prmDef.increment == 0)
    {
        throw Error(2580, "42000", "Cannot define an identity column with an increment of zero.");
    }
    return i + 1;
}

void Schema::RecordGeneratedColumn(const std::string& prmTable,
                                   const std::vector<ColumnDef>& prmGenerated) const
{
    if (prmGenerated.size() > 1)
    {
        if (product_ == Product::SqlServer)
        {
            throw Error(2744, "42000",
                        "Multiple identity columns specified for table '" + prmTable +
                            "'. Only one identity column per table is allowed.");
        }
        // The product takes a SERIAL beside a SERIAL8; the stand-in keeps one counter per table.
        throw SyntaxError(product_, prmGenerated[1].name);
    }
    if (!prmGenerated.empty())
    {
        const ColumnDef& def = prmGenerated[0];
        RecordGenerated(db_, prmTable, def.name, def.start, def.increment);
    }
}

// Splits "( a, b, c )" at top-level commas: pairs of [begin, end).
std::vector<std::pair<size_t, size_t>> Schema::Elements(size_t prmOpen, size_t prmClose) const
{
    // For "(a INT, b DECIMAL(10,2))" the comma between 10 and 2 is met at depth 1 and does not
    // split, so two ranges come back. An empty pair of parentheses gives no range.
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t start = prmOpen + 1;
    for (size_t i = prmOpen + 1; i < prmClose; ++i)
    {
        if (T()[i].Is("("))
        {
            ++depth;
        }
        else if (T()[i].Is(")"))
        {
            --depth;
        }
        else if (T()[i].Is(",") && depth == 0)
        {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < prmClose)
    {
        parts.push_back({start, prmClose});
    }
    return parts;
}

} // namespace wqstandin
