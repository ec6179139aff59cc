// SQL Server defaults added to an existing column (ALTER TABLE t ADD [CONSTRAINT df] DEFAULT expr FOR c):
// kept as constraints of their own (type D) beside the column's SQLite default, which is written into
// the table's definition in place.
#include "standinschema.h"
#include "standinscripts.h"

#include <cstdio>

namespace wqstandin
{

namespace
{

// The product's form of a default's definition: the expression in parentheses, a number in two.
std::string DefaultDefinition(const Tokens& prmTokens, size_t prmBegin, size_t prmEnd)
{
    // Parentheses around the whole expression are the product's own, and are written anew.
    while (prmEnd - prmBegin >= 2 && prmTokens[prmBegin].Is("(") && prmTokens[prmEnd - 1].Is(")"))
    {
        int depth = 0;
        bool whole = true;
        for (size_t k = prmBegin; k + 1 < prmEnd; ++k)
        {
            depth += prmTokens[k].Is("(") ? 1 : prmTokens[k].Is(")") ? -1 : 0;
            if (depth == 0)
            {
                whole = false;
                break;
            }
        }
        if (!whole)
        {
            break;
        }
        ++prmBegin;
        --prmEnd;
    }
    const std::string text = Untokenize(prmTokens, prmBegin, prmEnd);
    if (prmEnd - prmBegin == 1 && prmTokens[prmBegin].kind == TokenKind::Number)
    {
        return "((" + text + "))";
    }
    return "(" + text + ")";
}

} // namespace

bool Schema::IsAddedDefault(size_t i) const
{
    return product_ == Product::SqlServer &&
           (Is(i, "DEFAULT") || (Is(i, "CONSTRAINT") && IsName(i + 1) && Is(i + 2, "DEFAULT")));
}

// [CONSTRAINT name] DEFAULT expression FOR column, from i to the end of the statement.
void Schema::AddDefault(const std::string& prmTable, size_t i)
{
    std::string name;
    if (Is(i, "CONSTRAINT"))
    {
        ++i;
        name = NameAt(i);
    }
    Expect(i, "DEFAULT");
    const size_t end = StatementEnd();
    const size_t start = i;
    while (i < end && !Is(i, "FOR"))
    {
        i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
    }
    if (i == start || i >= end)
    {
        throw UnexpectedWord(i, T().size());
    }
    const size_t forAt = i++;
    const std::string written = NameAt(i);
    if (i < end)
    {
        throw UnexpectedWord(i, T().size());
    }
    const Tokens expr(T().begin() + static_cast<long>(start), T().begin() + static_cast<long>(forAt));
    const std::string sqliteExpr = TranslateExpression(expr, product_);
    std::string column;
    bool hasDefault = false;
    for (const auto& row : Query(db_, "SELECT name, dflt_value IS NOT NULL FROM pragma_table_info(?1, ?2)",
                                 {prmTable, PragmaSchema(db_, prmTable)}))
    {
        if (SameStoredName(product_, row[0], written))
        {
            column = row[0];
            hasDefault = row[1] == "1";
        }
    }
    if (column.empty())
    {
        throw Error(1752, "42000",
                    "Column '" + written + "' in table '" + prmTable +
                        "' is invalid for creating a default constraint.");
    }
    if (hasDefault ||
        !Constraints("WHERE type = 'D' AND table_name = ?1 AND columns = ?2", {prmTable, column}).empty())
    {
        throw Error(1781, "42000", "Column already has a DEFAULT bound to it.");
    }
    Constraint existing;
    if (!name.empty() && FindConstraint(name, existing))
    {
        throw ConstraintNameInUse(product_, name);
    }
    SetColumnDefault(prmTable, column, "", sqliteExpr);
    Query(db_,
          "INSERT INTO _wq_constraints(name, table_name, type, columns, check_expr, enabled, trusted, "
          "not_for_replication) VALUES(NULLIF(?1, ''), ?2, 'D', ?3, ?4, 1, 1, 0)",
          {name, prmTable, column, DefaultDefinition(T(), start, forAt)});
    if (name.empty())
    {
        // The product's form of a generated name: DF__table__column__ and a number in hex.
        const long id = static_cast<long>(sqlite3_last_insert_rowid(db_));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(id));
        Query(db_, "UPDATE _wq_constraints SET name = ?1 WHERE constrid = ?2",
              {"DF__" + prmTable + "__" + column + "__" + hex, std::to_string(id)});
    }
}

void Schema::DropDefault(const Constraint& c)
{
    const auto rows =
        Query(db_, "SELECT name, dflt_value FROM pragma_table_info(?1, ?2) WHERE dflt_value IS NOT NULL",
              {c.table, PragmaSchema(db_, c.table)});
    for (const auto& row : rows)
    {
        if (row[0] == c.columns.at(0))
        {
            SetColumnDefault(c.table, row[0], row[1], "");
        }
    }
    Query(db_, "DELETE FROM _wq_constraints WHERE constrid = ?1", {std::to_string(c.id)});
}

// Writes the column's SQLite default (" DEFAULT (new)" for " DEFAULT (old)", either of them empty)
// into the table's definition in place; SQLite takes such a change without rebuilding the table. The
// undo step writes the old one back the same way.
void Schema::SetColumnDefault(const std::string& prmTable, const std::string& prmColumn,
                              const std::string& prmOld, const std::string& prmNew)
{
    const std::string schema = PragmaSchema(db_, prmTable);
    const std::string master = QuoteIdent(schema) + ".sqlite_master";
    const auto found =
        Query(db_, "SELECT sql FROM " + master + " WHERE type = 'table' AND name = ?1", {prmTable});
    if (found.empty())
    {
        throw NoSuchTable(product_, prmTable);
    }
    const std::string& sql = found[0][0];
    // The column's definition starts with its quoted name and quoted type, after "(" or ", ".
    const std::string quoted = QuoteIdent(prmColumn) + " \"";
    size_t at = sql.find("(" + quoted);
    if (at == std::string::npos)
    {
        at = sql.find(", " + quoted);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos)
    {
        throw Error(0, "HY000", "stand-in: the definition of column " + prmColumn + " is not found");
    }
    at += 1 + quoted.size();
    while (at < sql.size() && !(sql[at] == '"' && (at + 1 >= sql.size() || sql[at + 1] != '"')))
    {
        at += sql[at] == '"' ? 2 : 1;
    }
    const std::string head = sql.substr(0, at + 1);
    std::string from = head;
    std::string to = head;
    if (prmOld.empty())
    {
        to += " DEFAULT (" + prmNew + ")";
    }
    else
    {
        const std::string fragment = " DEFAULT (" + prmOld + ")";
        const size_t old = sql.find(fragment, head.size());
        if (old == std::string::npos)
        {
            throw Error(0, "HY000", "stand-in: the default of column " + prmColumn + " is not found");
        }
        from = sql.substr(0, old + fragment.size());
        to = sql.substr(0, old);
    }
    // Whole prefixes of the definition are replaced, so that nothing else in it can match.
    auto rewrite = [&](const std::string& prmFrom, const std::string& prmTo)
    {
        // Lengths in bytes: the definition is read as a blob.
        return "PRAGMA writable_schema = ON; UPDATE " + master + " SET sql = " + QuoteLiteral(prmTo) +
               " || CAST(substr(CAST(sql AS BLOB), " + std::to_string(prmFrom.size() + 1) +
               ") AS TEXT) WHERE type = 'table' AND name = " + QuoteLiteral(prmTable) +
               " AND substr(CAST(sql AS BLOB), 1, " + std::to_string(prmFrom.size()) + ") = CAST(" +
               QuoteLiteral(prmFrom) + " AS BLOB); PRAGMA writable_schema = RESET; CREATE TABLE " +
               QuoteIdent(schema) + "._wq_schema_change(x); DROP TABLE " + QuoteIdent(schema) +
               "._wq_schema_change";
    };
    Touch(prmTable);
    Exec(db_, rewrite(from, to));
    if (ctx_.log)
    {
        ctx_.log('u', rewrite(to, from));
    }
}

} // namespace wqstandin
