// Reading table and constraint definitions: column lists, column and table constraints with the names
// and options each product writes around them.
#include "standinschema.h"
#include "standinscripts.h"

#include <cstdlib>

namespace wqstandin
{

std::string Schema::NameAt(size_t& i) const
{
    if (!IsName(i))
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

void Schema::Expect(size_t& i, const char* w) const
{
    if (!Is(i, w))
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    ++i;
}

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

// (a, b DESC, c): names, with the DESC flag when asked for.
std::vector<std::string> Schema::ColumnList(size_t& i, std::vector<bool>* prmDescending) const
{
    Expect(i, "(");
    std::vector<std::string> cols;
    while (!Is(i, ")"))
    {
        cols.push_back(NameAt(i));
        bool desc = false;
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
    return Is(i, "CONSTRAINT") || Is(i, "PRIMARY") || Is(i, "UNIQUE") || Is(i, "CHECK") || Is(i, "FOREIGN");
}

// Trailing "CONSTRAINT name" (Informix names a constraint after it) and ENABLE/DISABLE words.
void Schema::ConstraintTail(size_t& i, size_t prmEnd, Constraint& c) const
{
    while (i < prmEnd)
    {
        if (Is(i, "CONSTRAINT") && Rules(product_).namesFollowConstraints && c.name.empty() && IsName(i + 1))
        {
            ++i;
            c.name = NameAt(i);
        }
        else if (Is(i, "DISABLE") || Is(i, "DISABLED"))
        {
            c.enabled = false;
            ++i;
        }
        else if (Is(i, "ENABLE") || Is(i, "ENABLED") || Is(i, "VALIDATE") || Is(i, "NOVALIDATE") ||
                 Is(i, "CLUSTERED") || Is(i, "NONCLUSTERED"))
        {
            if (Is(i, "CLUSTERED"))
            {
                c.clustered = true;
            }
            if (Is(i, "NONCLUSTERED"))
            {
                c.nonclustered = true;
            }
            ++i;
        }
        else if (Is(i, "ON") && (Is(i + 1, "DELETE") || Is(i + 1, "UPDATE")))
        {
            i += 2;
            while (i < prmEnd && (Is(i, "CASCADE") || Is(i, "NO") || Is(i, "ACTION") || Is(i, "SET") ||
                                  Is(i, "NULL") || Is(i, "RESTRICT")))
            {
                ++i;
            }
        }
        else if (Is(i, "USING") && Is(i + 1, "INDEX"))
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
    const size_t close = CloseParen(prmOpen);
    prmNext = close + 1;
    return Untokenize(T(), prmOpen + 1, close);
}

// A table constraint starting at i (after an optional CONSTRAINT name).
Constraint Schema::TableConstraint(size_t& i, size_t prmEnd, const std::string& prmTable) const
{
    Constraint c;
    c.table = prmTable;
    if (Is(i, "CONSTRAINT"))
    {
        ++i;
        c.name = NameAt(i);
    }
    if (Is(i, "PRIMARY"))
    {
        i += 2;
        ConstraintTail(i, prmEnd, c);
        c.type = 'P';
        c.columns = ColumnList(i);
    }
    else if (Is(i, "UNIQUE") || Is(i, "DISTINCT"))
    {
        ++i;
        ConstraintTail(i, prmEnd, c);
        c.type = 'U';
        c.columns = ColumnList(i);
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
        i += 2;
        c.type = 'R';
        c.columns = ColumnList(i);
        Expect(i, "REFERENCES");
        c.refTable = TableNameAt(i).key;
        if (Is(i, "("))
        {
            c.refColumns = ColumnList(i);
        }
    }
    else
    {
        throw SyntaxError(product_, i < T().size() ? T()[i].text : "");
    }
    ConstraintTail(i, prmEnd, c);
    return c;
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
    else if (Is(i, "PRIMARY"))
    {
        i += 2;
        prmOut.type = 'P';
    }
    else if (Is(i, "UNIQUE") || Is(i, "DISTINCT"))
    {
        ++i;
        prmOut.type = 'U';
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
        ++i;
        prmOut.type = 'R';
        prmOut.refTable = TableNameAt(i).key;
        if (Is(i, "("))
        {
            prmOut.refColumns = ColumnList(i);
        }
    }
    else
    {
        return false;
    }
    return true;
}

Schema::ColumnDef Schema::Column(size_t i, size_t prmEnd, const std::string& prmTable) const
{
    ColumnDef def;
    const std::string name = NameAt(i);
    const size_t typeStart = i;
    while (i < prmEnd && !IsColumnKeyword(i))
    {
        i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
    }
    const std::string type = Untokenize(T(), typeStart, i);
    def.sqlite = QuoteIdent(name) + (type.empty() ? "" : " " + QuoteIdent(type));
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
        else if (Is(i, "NOT") && Is(i + 1, "NULL"))
        {
            i += 2; // part of the column, no constraint of its own
            def.sqlite += " NOT NULL";
            pendingName.clear();
        }
        else if (Is(i, "NULL"))
        {
            ++i;
        }
        else if (Is(i, "DEFAULT"))
        {
            ++i;
            const size_t start = i;
            while (i < prmEnd && !IsColumnKeyword(i))
            {
                i = Is(i, "(") ? CloseParen(i) + 1 : i + 1;
            }
            const Tokens expr(T().begin() + static_cast<long>(start), T().begin() + static_cast<long>(i));
            def.sqlite += " DEFAULT (" + TranslateExpression(expr, product_) + ")";
        }
        else if (Is(i, "IDENTITY"))
        {
            i = GeneratedClause(i, def);
        }
        else
        {
            ++i; // COLLATE and options without effect here
        }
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
        if (Is(i, ","))
        {
            ++i;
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
