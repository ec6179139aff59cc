// Data changes: INSERT (VALUES rows or a query, generated columns placed), UPDATE (assigned columns
// qualified only by the updated table) and DELETE, and their SQLite text.
#include "standindialect.h"
#include "standinscripts.h"

namespace wqstandin
{
namespace dialect
{

// ---- reading ---------------------------------------------------------------------------------------

void StatementReader::Insert()
{
    kind = Kind::Insert;
    result.isInsert = true;
    Expect("INSERT");
    // Only SQL Server may leave out INTO; for the other products its absence is a syntax failure.
    if (!Accept("INTO") && product_ != Product::SqlServer)
    {
        Fail();
    }
    target.table = TableName(target.written);
    result.targetTable = target.table;
    // A parenthesis here opens either a column list or a bracketed query, so the token after it
    // decides. In INSERT INTO t (SELECT ...) this branch is skipped and columns stays empty, which
    // the writer takes to mean that no list was given.
    if (At("(") && !At("SELECT", 1))
    {
        ++i_;
        do
        {
            columns.push_back(Name());
        } while (Accept(","));
        Expect(")", SyntaxFault::MissingParenthesis);
    }
    if (Accept("VALUES"))
    {
        // Only SQL Server goes round again after a comma. For the other products the loop ends
        // after one row and a following comma is left unread.
        do
        {
            Expect("(");
            std::vector<ExprP> row;
            do
            {
                row.push_back(Expression());
            } while (Accept(","));
            Expect(")", SyntaxFault::MissingParenthesis);
            rows.push_back(std::move(row));
        } while (product_ == Product::SqlServer && Accept(","));
    }
    else if (At("SELECT"))
    {
        // A bare query may carry a trailing ORDER BY, which is read into the same query object.
        // The bracketed form below makes no such call after its closing parenthesis.
        query = QueryExpression();
        OrderBy(*query);
    }
    else if (At("(") && At("SELECT", 1))
    {
        ++i_;
        query = QueryExpression();
        Expect(")", SyntaxFault::MissingParenthesis);
    }
    else
    {
        Fail(SyntaxFault::MissingExpression);
    }
}

void StatementReader::Update()
{
    kind = Kind::Update;
    result.isSearchedWrite = true;
    Expect("UPDATE");
    target.table = TableName(target.written);
    result.targetTable = target.table;
    // The explicit test for SET keeps the keyword from being taken as the table's alias.
    if (AtName() && !At("SET"))
    {
        target.alias = Name();
    }
    Expect("SET");
    // An update keeps its values in a single row, so rows[0][k] is the value assigned to
    // columns[k]. Both must grow together in the loop below, as the writer indexes them in step.
    rows.emplace_back();
    do
    {
        // Whether this name is the column or its qualifier is known only once the next token has
        // been looked at.
        Token column = Name();
        if (Accept("."))
        {
            // The products accept an assigned column qualified by the updated table's name.
            const Token qualifier = column;
            column = Name();
            // The qualifier may be the table name as written or the alias, if there is one. With
            // UPDATE t x, both t.c and x.c pass, while y.c is reported as an unbound column. The
            // qualifier is then dropped and only the column token is kept.
            if (!SameName(qualifier, target.written, product_) &&
                !(!target.alias.text.empty() && SameName(qualifier, target.alias, product_)))
            {
                throw UnboundColumn(product_, qualifier.text, column.text);
            }
        }
        Expect("=");
        columns.push_back(column);
        rows[0].push_back(Expression());
    } while (Accept(","));
    if (Accept("WHERE"))
    {
        where = Expression();
    }
    result.locks.push_back({target.table, LockMode::Exclusive});
}

void StatementReader::Delete()
{
    kind = Kind::Delete;
    result.isSearchedWrite = true;
    Expect("DELETE");
    (void)Accept("FROM"); // optional on all three products
    target.table = TableName(target.written);
    result.targetTable = target.table;
    if (AtName())
    {
        target.alias = Name();
    }
    if (Accept("WHERE"))
    {
        where = Expression();
    }
    result.locks.push_back({target.table, LockMode::Exclusive});
}

// ---- writing ---------------------------------------------------------------------------------------

std::string StatementWriter::Insert(StatementReader& prmParsed)
{
    const FromItem& target = prmParsed.target;
    // A copy, because the schema's columns may be added below while the parsed statement keeps
    // what was written.
    std::vector<Token> columns = prmParsed.columns;
    CheckAssignedColumns(target, columns);
    // Must be taken before the fill below, after which columns no longer tells whether the
    // statement had its own list.
    const bool listed = !columns.empty();
    if (!listed && schema_)
    {
        for (const auto& c : TableColumns(target.table))
        {
            columns.push_back({TokenKind::Quoted, c.first});
        }
    }
    const GeneratedColumn found = schema_ ? schema_->Generated(target.table) : GeneratedColumn();
    const GeneratedPlacement generated = PlaceGenerated(product_, target.table, found, listed, columns);
    std::string out = "INSERT INTO " + QuoteIdent(target.table);
    // With no generated column, a list is written only if the statement had one; names filled in
    // from the schema serve just for counting and typing the values.
    out += generated.column.empty() ? ColumnList(listed ? columns : std::vector<Token>())
                                    : ColumnList(generated.written);
    if (prmParsed.query)
    {
        return out + " " + GeneratedRowsSql(generated, columns.size(), QueryText(*prmParsed.query));
    }
    out += " VALUES ";
    for (size_t r = 0; r < prmParsed.rows.size(); ++r)
    {
        const std::vector<ExprP>& row = prmParsed.rows[r];
        // With neither a list nor schema columns there is nothing to count against, so the row
        // passes unchecked. Three columns and two values give the too-few error.
        if (!columns.empty() && row.size() != columns.size())
        {
            throw ValueCountError(row.size() < columns.size());
        }
        out += r ? ", (" : "(";
        for (size_t k = 0; k < row.size(); ++k)
        {
            // The index test comes first because columns can be empty here, and columns[k] would
            // then read past the end.
            const std::string value =
                ExprText(*row[k], k < columns.size() && IsDateColumn(target, columns[k]));
            out += (k ? ", " : "") + (k == generated.at ? GeneratedValueSql(generated, value) : value);
        }
        // An appended generated column has no value in the source row, so each row gets one more
        // at its end, built from an empty text: (1, 2) gains a third entry.
        out += generated.appended ? ", " + GeneratedValueSql(generated, "") + ")" : ")";
    }
    return out;
}

std::string StatementWriter::Update(StatementReader& prmParsed)
{
    const FromItem& target = prmParsed.target;
    CheckAssignedColumns(target, prmParsed.columns);
    if (schema_)
    {
        CheckGeneratedNotAssigned(product_, schema_->Generated(target.table), prmParsed.columns);
    }
    // Has to outlive the building of the text, so that the assigned values and the WHERE condition
    // are written with the target table in scope.
    Scope scope(*this, target);
    std::string out = "UPDATE " + QuoteIdent(target.table) + TargetAlias(target) + " SET ";
    for (size_t k = 0; k < prmParsed.columns.size(); ++k)
    {
        out += (k ? ", " : "") + Ident(prmParsed.columns[k]) + " = " +
               ExprText(*prmParsed.rows[0][k], IsDateColumn(target, prmParsed.columns[k]));
    }
    if (prmParsed.where)
    {
        out += " WHERE " + ExprText(*prmParsed.where);
    }
    return out;
}

std::string StatementWriter::Delete(StatementReader& prmParsed)
{
    Scope scope(*this, prmParsed.target);
    return "DELETE FROM " + QuoteIdent(prmParsed.target.table) + TargetAlias(prmParsed.target) +
           (prmParsed.where ? " WHERE " + ExprText(*prmParsed.where) : std::string());
}

std::string StatementWriter::TargetAlias(const FromItem& prmTarget)
{
    // AS is written even if the statement gave the alias without it.
    return prmTarget.alias.text.empty() ? std::string() : " AS " + Ident(prmTarget.alias);
}

std::string StatementWriter::ColumnList(const std::vector<Token>& prmColumns)
{
    std::string out;
    for (size_t k = 0; k < prmColumns.size(); ++k)
    {
        // The opening parenthesis comes with the first name, so an empty list yields an empty
        // string and INSERT goes straight on to its values or query.
        out += (k ? ", " : " (") + Ident(prmColumns[k]);
    }
    return prmColumns.empty() ? out : out + ")";
}

// Wraps each name in an unqualified column expression so that assigned columns go through the same
// case check as columns in expressions, with the target in scope.
void StatementWriter::CheckAssignedColumns(const FromItem& prmTarget, const std::vector<Token>& prmColumns)
{
    Scope scope(*this, prmTarget);
    for (const Token& c : prmColumns)
    {
        Expr column(ExprKind::Column);
        column.name = c;
        CheckColumnCase(column);
    }
}

bool StatementWriter::IsDateColumn(const FromItem& prmTarget, const Token& prmColumn)
{
    // Oracle only; the schema pointer is tested before the type lookup, so without a schema no
    // column counts as a date.
    return product_ == Product::Oracle && schema_ && IsDateType(TypeIn(prmTarget.table, prmColumn));
}

// Builds the error and leaves the throwing to the caller. The flag means fewer values than
// columns, which SQL Server words the other way round, as more columns than values.
Error StatementWriter::ValueCountError(bool prmTooFew) const
{
    switch (product_)
    {
    case Product::SqlServer:
        return prmTooFew ? Error(109, "21S01",
                                 "There are more columns in the INSERT statement than values specified in "
                                 "the VALUES clause. The number of values in the VALUES clause must match "
                                 "the number of columns specified in the INSERT statement.")
                         : Error(110, "21S01",
                                 "There are fewer columns in the INSERT statement than values specified in "
                                 "the VALUES clause. The number of values in the VALUES clause must match "
                                 "the number of columns specified in the INSERT statement.");
    case Product::Informix:
        // Informix uses one error for both directions, so the flag is ignored.
        return Error(-236, "21S01", "Number of columns in INSERT does not match number of VALUES.");
    case Product::Oracle:
        // Oracle leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return prmTooFew ? Error(947, "21S01", "ORA-00947: not enough values")
                     : Error(913, "21S01", "ORA-00913: too many values");
}

} // namespace dialect
} // namespace wqstandin
