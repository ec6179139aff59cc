// Queries: SELECT with its select list, FROM items (tables behind their owners, sub-selects, joins,
// SQL Server's table hints, ODBC's outer-join escape), WHERE, GROUP BY, HAVING, the set operators,
// ORDER BY, the products' row limits and the locking clause; Oracle's (+) outer joins made LEFT JOINs;
// and their SQLite text.
#include "standindialect.h"

#include <algorithm>
#include <cstring>

namespace wqstandin
{
namespace dialect
{

namespace
{

// The operands of a condition's AND chain, nested ones too, in their order.
void Conjuncts(ExprP prmExpr, std::vector<ExprP>& prmOut)
{
    if (prmExpr->kind == ExprKind::Binary && prmExpr->text == "AND")
    {
        for (ExprP& a : prmExpr->args)
        {
            Conjuncts(std::move(a), prmOut);
        }
        return;
    }
    prmOut.push_back(std::move(prmExpr));
}

// The marked columns of a condition (not those of its sub-selects), their marks taken off.
void TakeMarks(Expr& prmExpr, std::vector<const Expr*>& prmMarked)
{
    if (prmExpr.kind == ExprKind::Column && prmExpr.outerMark)
    {
        prmExpr.outerMark = false;
        prmMarked.push_back(&prmExpr);
    }
    for (ExprP& a : prmExpr.args)
    {
        if (a)
        {
            TakeMarks(*a, prmMarked);
        }
    }
}

} // namespace

// ---- reading ---------------------------------------------------------------------------------------

void StatementReader::Select()
{
    kind = Kind::Select;
    result.isQuery = true;
    query = QueryExpression();
    OrderBy(*query);
    if (At("FOR"))
    {
        LockingClause();
    }
}

void StatementReader::OrderBy(Query& prmQuery)
{
    if (!Accept("ORDER"))
    {
        return;
    }
    Expect("BY");
    do
    {
        OrderItem item;
        item.expr = Expression();
        if (Accept("ASC"))
        {
            item.direction = "ASC";
        }
        else if (Accept("DESC"))
        {
            item.direction = "DESC";
        }
        prmQuery.orderBy.push_back(std::move(item));
    } while (Accept(","));
}

// The ORDER BY of a sub-select: SQL Server takes one only to choose the rows of a TOP, Oracle none
// in an expression (a derived table may have one).
void StatementReader::SubSelectOrderBy(Query& prmQuery, bool prmDerivedTable)
{
    if (!At("ORDER"))
    {
        return;
    }
    if (product_ == Product::Oracle && !prmDerivedTable)
    {
        Fail(SyntaxFault::MissingParenthesis);
    }
    OrderBy(prmQuery);
    if (product_ == Product::SqlServer && prmQuery.limit.empty())
    {
        throw Error(1033, "42000",
                    "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                    "and common table expressions, unless TOP, OFFSET or FOR XML is also specified.");
    }
}

// FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED], FOR READ ONLY: the locking clause.
void StatementReader::LockingClause()
{
    if (product_ == Product::SqlServer)
    {
        Fail(); // only cursors have it there
    }
    Expect("FOR");
    if (product_ == Product::Informix && Accept("READ"))
    {
        Expect("ONLY");
        return;
    }
    Expect("UPDATE");
    if (Accept("OF"))
    {
        do
        {
            (void)Name();
            if (Accept("."))
            {
                (void)Name();
            }
        } while (Accept(","));
    }
    if (product_ == Product::Oracle)
    {
        if (Accept("NOWAIT"))
        {
            result.waitMs = 0;
        }
        else if (Accept("WAIT"))
        {
            result.waitMs = std::atoi(NumberText().c_str()) * 1000;
        }
        else if (Accept("SKIP"))
        {
            Expect("LOCKED");
        }
    }
    for (const FromItem& item : query->from)
    {
        if (!item.table.empty())
        {
            result.locks.push_back({item.table, LockMode::Exclusive});
        }
    }
}

QueryP StatementReader::QueryExpression()
{
    const Nest nest(*this);
    QueryP head = QueryTerm();
    Query* last = head.get();
    for (;;)
    {
        std::string op;
        if (Accept("UNION"))
        {
            op = Accept("ALL") ? "UNION ALL" : "UNION";
        }
        else if (Accept("INTERSECT"))
        {
            op = "INTERSECT";
        }
        else if ((product_ == Product::SqlServer && Accept("EXCEPT")) ||
                 (product_ != Product::SqlServer && Accept("MINUS")))
        {
            op = "EXCEPT";
        }
        else
        {
            break;
        }
        last->setOperator = op;
        Deeper();
        last->next = QueryTerm();
        last = last->next.get();
    }
    return head;
}

QueryP StatementReader::QueryTerm()
{
    Expect("SELECT");
    QueryP q(new Query);
    QueryTermHead(*q);
    do
    {
        q->items.push_back(SelectItemAt());
    } while (Accept(","));
    if (Accept("FROM"))
    {
        FromList(*q);
    }
    else if (product_ != Product::SqlServer)
    {
        Fail(SyntaxFault::MissingFrom);
    }
    if (Accept("WHERE"))
    {
        q->where = Expression();
    }
    if (Accept("GROUP"))
    {
        Expect("BY");
        do
        {
            q->groupBy.push_back(Expression());
        } while (Accept(","));
    }
    if (Accept("HAVING"))
    {
        q->having = Expression();
    }
    if (product_ == Product::Oracle)
    {
        OracleOuterJoins(*q);
    }
    return q;
}

// What may stand between SELECT and the select list: Informix's SKIP n and FIRST n, DISTINCT (UNIQUE
// but on SQL Server) or ALL, and SQL Server's TOP n.
void StatementReader::QueryTermHead(Query& prmQuery)
{
    if (product_ == Product::Informix)
    {
        if (Accept("SKIP"))
        {
            prmQuery.offset = NumberText();
        }
        if (Accept("FIRST"))
        {
            prmQuery.limit = NumberText();
        }
    }
    if (Accept("DISTINCT") || (product_ != Product::SqlServer && Accept("UNIQUE")))
    {
        prmQuery.distinct = true;
    }
    else
    {
        (void)Accept("ALL");
    }
    if (product_ == Product::SqlServer && Accept("TOP"))
    {
        if (Accept("("))
        {
            prmQuery.limit = NumberText();
            Expect(")");
        }
        else
        {
            prmQuery.limit = NumberText();
        }
    }
}

SelectItem StatementReader::SelectItemAt()
{
    SelectItem item;
    if (At("*"))
    {
        ++i_;
        item.expr = MakeExpr(ExprKind::Star);
        return item;
    }
    if (AtName() && At(".", 1) && At("*", 2))
    {
        item.expr = MakeExpr(ExprKind::Star);
        item.expr->qualifier = Name();
        i_ += 2;
        return item;
    }
    item.expr = Expression();
    if (Accept("AS"))
    {
        item.hasAlias = true;
        item.alias = Name();
    }
    else if (AtName())
    {
        item.hasAlias = true;
        item.alias = Name();
    }
    return item;
}

void StatementReader::FromList(Query& prmQuery)
{
    TableReference(prmQuery.from, ",");
    for (;;)
    {
        if (Accept(","))
        {
            TableReference(prmQuery.from, ",");
        }
        else if (!Joins(prmQuery.from))
        {
            break;
        }
    }
}

// [INNER | LEFT [OUTER] | RIGHT [OUTER] | FULL [OUTER] | CROSS] JOIN item [ON condition]
bool StatementReader::Joins(std::vector<FromItem>& prmItems)
{
    std::string join;
    if (Accept("JOIN"))
    {
        join = "JOIN";
    }
    else if (Accept("INNER") || Accept("CROSS"))
    {
        join = t_[i_ - 1].Is("CROSS") ? "CROSS JOIN" : "JOIN";
        Expect("JOIN");
    }
    else if (At("LEFT") || At("RIGHT") || At("FULL"))
    {
        join = ToUpper(t_[i_++].text) + " JOIN";
        (void)Accept("OUTER");
        Expect("JOIN");
    }
    else
    {
        return false;
    }
    TableReference(prmItems, join);
    if (join != "CROSS JOIN")
    {
        Expect("ON");
        prmItems.back().on = Expression();
    }
    return true;
}

void StatementReader::TableReference(std::vector<FromItem>& prmItems, const std::string& prmJoin)
{
    if (At("{") && At("oj", 1))
    {
        // {oj a LEFT OUTER JOIN b ON ...}: the escape's joins, as the driver passes them on.
        i_ += 2;
        TableReference(prmItems, prmJoin);
        while (Joins(prmItems))
        {
        }
        Expect("}");
        return;
    }
    FromItem item;
    item.join = prmJoin;
    if (Accept("("))
    {
        item.subquery = QueryExpression();
        SubSelectOrderBy(*item.subquery, true);
        Expect(")", SyntaxFault::MissingParenthesis);
    }
    else
    {
        item.table = TableName(item.written);
        Hints(item);
    }
    if (product_ != Product::Oracle && Accept("AS"))
    {
        item.alias = Name();
    }
    else if (AtName())
    {
        item.alias = Name();
    }
    if (item.subquery && item.alias.text.empty() && product_ == Product::SqlServer)
    {
        Fail();
    }
    if (!item.table.empty())
    {
        Hints(item);
    }
    prmItems.push_back(std::move(item));
}

// A table's name, possibly behind an owner (and database): its stored name, looked up when the
// schema is known.
std::string StatementReader::TableName(Token& prmWritten)
{
    std::vector<Token> parts{Name()};
    while (parts.size() < 3 && At(".") && AtName(1))
    {
        ++i_;
        parts.push_back(Name());
    }
    prmWritten = parts.back();
    std::string name =
        product_ == Product::SqlServer ? SqlServerTableName(parts) : StoredName(product_, prmWritten);
    if (!schema_)
    {
        return name;
    }
    const std::string found = schema_->FindTable(name);
    if (found.empty())
    {
        std::string written;
        for (const Token& part : parts)
        {
            written += (written.empty() ? "" : ".") + part.text;
        }
        throw NoSuchTable(product_, written);
    }
    return found;
}

// SQL Server: the catalogue views behind their schema's name, a table behind its schema (and
// database).
std::string StatementReader::SqlServerTableName(const std::vector<Token>& prmParts) const
{
    const Token& last = prmParts.back();
    if (prmParts.size() == 2 && prmParts[0].kind == TokenKind::Word)
    {
        if (prmParts[0].Is("INFORMATION_SCHEMA"))
        {
            return "INFORMATION_SCHEMA_" + last.text;
        }
        if (prmParts[0].Is("sys"))
        {
            return "sys_" + last.text;
        }
    }
    std::vector<std::string> names;
    for (const Token& part : prmParts)
    {
        names.push_back(StoredName(product_, part));
    }
    return TableKeyOfParts(names);
}

// SQL Server's table hints: "t (UPDLOCK)" and "t WITH (UPDLOCK, NOWAIT)".
void StatementReader::Hints(const FromItem& prmItem)
{
    if (product_ != Product::SqlServer)
    {
        return;
    }
    if (At("WITH") && At("(", 1))
    {
        ++i_;
    }
    else if (!(At("(") && IsTableHint(Peek(1))))
    {
        return;
    }
    Expect("(");
    do
    {
        const Token* hint = Peek();
        if (!IsTableHint(hint))
        {
            Fail();
        }
        ++i_;
        if (hint->Is("UPDLOCK") || hint->Is("XLOCK") || hint->Is("HOLDLOCK") || hint->Is("TABLOCKX"))
        {
            result.locks.push_back({prmItem.table, LockMode::Exclusive});
        }
        if (hint->Is("NOWAIT"))
        {
            result.waitMs = 0;
        }
    } while (Accept(","));
    Expect(")");
}

// ---- Oracle's outer joins -------------------------------------------------------------------------

// "FROM a, b WHERE a.x = b.y(+)" reads "FROM a LEFT JOIN b ON a.x = b.y": the conditions that mark
// a table's columns with (+) become that table's join condition.
void StatementReader::OracleOuterJoins(Query& prmQuery)
{
    if (!prmQuery.where)
    {
        return;
    }
    std::vector<ExprP> conditions;
    Conjuncts(std::move(prmQuery.where), conditions);
    std::vector<ExprP> rest;
    for (ExprP& c : conditions)
    {
        std::vector<const Expr*> marked;
        TakeMarks(*c, marked);
        if (marked.empty())
        {
            rest.push_back(std::move(c));
            continue;
        }
        FromItem* optional = nullptr;
        for (const Expr* m : marked)
        {
            FromItem* item = ItemOf(prmQuery, *m);
            if (!item || (optional && optional != item) || item->join != ",")
            {
                throw UnboundColumn(product_, m->qualifier.text, m->name.text);
            }
            optional = item;
        }
        optional->outerConditions.push_back(std::move(c));
    }
    if (std::all_of(prmQuery.from.begin(), prmQuery.from.end(),
                    [](const FromItem& f) { return !f.outerConditions.empty(); }))
    {
        throw Error(1416, "HY000", "ORA-01416: two tables cannot be outer-joined to each other");
    }
    if (rest.size() == 1)
    {
        prmQuery.where = std::move(rest[0]);
    }
    else if (!rest.empty())
    {
        prmQuery.where = MakeExpr(ExprKind::Binary, "AND");
        prmQuery.where->args = std::move(rest);
    }
}

FromItem* StatementReader::ItemOf(Query& prmQuery, const Expr& prmColumn) const
{
    for (FromItem& item : prmQuery.from)
    {
        if (prmColumn.qualifier.text.empty())
        {
            if (schema_ && !item.table.empty())
            {
                for (const auto& c : schema_->Columns(item.table))
                {
                    if (strcasecmp(c.first.c_str(), StoredName(product_, prmColumn.name).c_str()) == 0)
                    {
                        return &item;
                    }
                }
            }
            continue;
        }
        if ((!item.alias.text.empty() && SameName(item.alias, prmColumn.qualifier, product_)) ||
            (item.alias.text.empty() && SameName(item.written, prmColumn.qualifier, product_)))
        {
            return &item;
        }
    }
    return nullptr;
}

// ---- writing ---------------------------------------------------------------------------------------

std::string StatementWriter::QueryText(const Query& prmQuery)
{
    const bool compound = prmQuery.next != nullptr;
    std::string out;
    for (const Query* part = &prmQuery; part; part = part->next.get())
    {
        std::string select = Select(*part);
        // A query's own TOP or FIRST: within a compound, SQLite takes a limit only for the whole.
        if (compound && !part->limit.empty())
        {
            select = "SELECT * FROM (" + select + Limit(*part) + ")";
        }
        out += select;
        if (part->next)
        {
            out += " " + part->setOperator + " ";
        }
    }
    if (!prmQuery.orderBy.empty())
    {
        Scope scope(*this, prmQuery.from);
        out += " ORDER BY ";
        for (size_t k = 0; k < prmQuery.orderBy.size(); ++k)
        {
            out += (k ? ", " : "") + ExprText(*prmQuery.orderBy[k].expr) +
                   (prmQuery.orderBy[k].direction.empty() ? "" : " " + prmQuery.orderBy[k].direction);
        }
    }
    if (!compound)
    {
        out += Limit(prmQuery);
    }
    return out;
}

std::string StatementWriter::Limit(const Query& prmQuery)
{
    if (prmQuery.limit.empty() && prmQuery.offset.empty())
    {
        return std::string();
    }
    return " LIMIT " + (prmQuery.limit.empty() ? std::string("-1") : prmQuery.limit) +
           (prmQuery.offset.empty() ? "" : " OFFSET " + prmQuery.offset);
}

std::string StatementWriter::Select(const Query& prmQuery)
{
    Scope scope(*this, prmQuery.from);
    std::string out = prmQuery.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (size_t k = 0; k < prmQuery.items.size(); ++k)
    {
        const SelectItem& item = prmQuery.items[k];
        out += (k ? ", " : "") + ExprText(*item.expr) + (item.hasAlias ? " AS " + Ident(item.alias) : "");
    }
    if (!prmQuery.from.empty())
    {
        out += " FROM " + FromText(prmQuery.from);
    }
    if (prmQuery.where)
    {
        out += " WHERE " + ExprText(*prmQuery.where);
    }
    for (size_t k = 0; k < prmQuery.groupBy.size(); ++k)
    {
        out += (k ? ", " : " GROUP BY ") + ExprText(*prmQuery.groupBy[k]);
    }
    if (prmQuery.having)
    {
        out += " HAVING " + ExprText(*prmQuery.having);
    }
    return out;
}

std::string StatementWriter::FromText(const std::vector<FromItem>& prmItems)
{
    std::string out;
    bool first = true;
    for (const FromItem& item : prmItems)
    {
        if (!item.outerConditions.empty())
        {
            continue;
        }
        if (!first)
        {
            out += item.join == "," ? ", " : " " + item.join + " ";
        }
        out += ItemText(item);
        if (item.on)
        {
            out += " ON " + ExprText(*item.on);
        }
        first = false;
    }
    for (const FromItem& item : prmItems)
    {
        if (item.outerConditions.empty())
        {
            continue;
        }
        out += " LEFT JOIN " + ItemText(item) + " ON ";
        for (size_t k = 0; k < item.outerConditions.size(); ++k)
        {
            out += (k ? " AND " : "") + Operand(*item.outerConditions[k]);
        }
    }
    return out;
}

std::string StatementWriter::ItemText(const FromItem& prmItem)
{
    const std::string alias = prmItem.alias.text.empty() ? std::string() : " " + Ident(prmItem.alias);
    if (prmItem.subquery)
    {
        return "(" + QueryText(*prmItem.subquery) + ")" + alias;
    }
    // A catalogue view written behind its schema's name is still called by the name written.
    if (alias.empty() &&
        strcasecmp(prmItem.table.c_str(), StoredName(product_, prmItem.written).c_str()) != 0)
    {
        return QuoteIdent(prmItem.table) + " " + Ident(prmItem.written);
    }
    return QuoteIdent(prmItem.table) + alias;
}

} // namespace dialect
} // namespace wqstandin
