// The translation of the products' statements into SQLite: each statement is read into a tree by a
// small recursive-descent parser that knows each product's grammar, then written out as SQLite text
// from that tree. This file holds the entry points, the choice of statement, and the products' words
// (what each reserves, its functions and SQL Server's table hints); the statements themselves are read
// and written in standinqueries.cpp, standindatachanges.cpp and standindefinitions.cpp, over the
// expressions of standinexpressions.cpp (see standindialect.h).
#include "standindialect.h"

#include <cstring>

namespace wqstandin
{
namespace dialect
{

unsigned Bit(Product prmProduct)
{
    switch (prmProduct)
    {
    case Product::SqlServer:
        return kSqlServer;
    case Product::Informix:
        return kInformix;
    case Product::Oracle:
        break;
    }
    return kOracle;
}

bool IsReserved(const Token& prmToken, Product prmProduct)
{
    struct Word
    {
        const char* text;
        unsigned products;
    };
    static const Word words[] = {{"SELECT", kAll},
                                 {"FROM", kAll},
                                 {"WHERE", kAll},
                                 {"GROUP", kAll},
                                 {"ORDER", kAll},
                                 {"BY", kAll},
                                 {"HAVING", kAll},
                                 {"UNION", kAll},
                                 {"INTERSECT", kAll},
                                 {"FOR", kAll},
                                 {"ON", kAll},
                                 {"JOIN", kAll},
                                 {"INNER", kAll},
                                 {"LEFT", kAll},
                                 {"RIGHT", kAll},
                                 {"FULL", kAll},
                                 {"OUTER", kAll},
                                 {"CROSS", kAll},
                                 {"SET", kAll},
                                 {"VALUES", kAll},
                                 {"INTO", kAll},
                                 {"AND", kAll},
                                 {"OR", kAll},
                                 {"NOT", kAll},
                                 {"AS", kAll},
                                 {"IS", kAll},
                                 {"IN", kAll},
                                 {"LIKE", kAll},
                                 {"BETWEEN", kAll},
                                 {"NULL", kAll},
                                 {"CASE", kAll},
                                 {"WHEN", kAll},
                                 {"THEN", kAll},
                                 {"ELSE", kAll},
                                 {"END", kAll},
                                 {"EXISTS", kAll},
                                 {"DISTINCT", kAll},
                                 {"ALL", kAll},
                                 {"WITH", kAll},
                                 {"TOP", kSqlServer},
                                 {"EXCEPT", kSqlServer},
                                 {"MINUS", kInformix | kOracle},
                                 {"UNIQUE", kInformix | kOracle},
                                 {"ESCAPE", kAll}};
    if (prmToken.kind != TokenKind::Word)
    {
        return false;
    }
    for (const Word& w : words)
    {
        if ((w.products & Bit(prmProduct)) && prmToken.Is(w.text))
        {
            return true;
        }
    }
    return false;
}

const FunctionRule* FindFunction(const std::string& prmName)
{
    static const FunctionRule rules[] = {
        {"COUNT", kAll, "count", Special::None},
        {"SUM", kAll, "sum", Special::None},
        {"AVG", kAll, "avg", Special::None},
        {"MIN", kAll, "min", Special::None},
        {"MAX", kAll, "max", Special::None},
        {"UPPER", kAll, "upper", Special::None},
        {"LOWER", kAll, "lower", Special::None},
        {"UCASE", kEscape, "upper", Special::None},
        {"LCASE", kEscape, "lower", Special::None},
        {"LTRIM", kAll | kEscape, "ltrim", Special::None},
        {"RTRIM", kAll | kEscape, "rtrim", Special::None},
        {"TRIM", kAll, "trim", Special::None},
        {"ABS", kAll | kEscape, "abs", Special::None},
        {"ROUND", kAll | kEscape, "round", Special::None},
        {"COALESCE", kAll, "coalesce", Special::None},
        {"NULLIF", kAll, "nullif", Special::None},
        {"REPLACE", kAll | kEscape, "replace", Special::None},
        {"LENGTH", kInformix | kOracle | kEscape, "length", Special::None},
        {"CHAR_LENGTH", kInformix | kEscape, "length", Special::None},
        {"LEN", kSqlServer, "length", Special::None},
        {"DATALENGTH", kSqlServer, "length", Special::None},
        {"SUBSTR", kInformix | kOracle, "substr", Special::None},
        {"SUBSTRING", kSqlServer | kEscape, "substr", Special::None},
        {"NVL", kInformix | kOracle, "ifnull", Special::None},
        {"ISNULL", kSqlServer, "ifnull", Special::None},
        {"IFNULL", kEscape, "ifnull", Special::None},
        {"DECODE", kInformix | kOracle, "wq_decode", Special::None},
        {"TO_DATE", kInformix | kOracle, "wq_to_date", Special::None},
        {"TO_CHAR", kInformix | kOracle, "wq_to_char", Special::None},
        {"CONCAT", kSqlServer | kOracle | kEscape, "wq_concat", Special::None},
        {"INSTR", kOracle, "instr", Special::None},
        {"INDEX_COL", kSqlServer, "index_col", Special::None},
        {"OBJECT_NAME", kSqlServer, "object_name", Special::None},
        {"OBJECT_ID", kSqlServer, "object_id", Special::None},
        {"OBJECTPROPERTY", kSqlServer, "wq_objectproperty", Special::None},
        {"OBJECT_SCHEMA_NAME", kSqlServer, "object_schema_name", Special::None},
        {"SCHEMA_NAME", kSqlServer, "schema_name", Special::None},
        {"SCHEMA_ID", kSqlServer, "schema_id", Special::None},
        {"GETDATE", kSqlServer, "", Special::Now},
        {"SYSDATETIME", kSqlServer, "", Special::Now},
        {"NOW", kEscape, "", Special::Now},
        {"CURDATE", kEscape, "", Special::Today},
    };
    for (const FunctionRule& r : rules)
    {
        if (strcasecmp(r.name, prmName.c_str()) == 0)
        {
            return &r;
        }
    }
    return nullptr;
}

bool IsTableHint(const Token* prmToken)
{
    static const char* const hints[] = {"NOLOCK",   "UPDLOCK",       "HOLDLOCK",        "ROWLOCK",
                                        "PAGLOCK",  "TABLOCK",       "TABLOCKX",        "XLOCK",
                                        "READPAST", "READCOMMITTED", "READUNCOMMITTED", "SERIALIZABLE",
                                        "NOWAIT",   "REPEATABLEREAD"};
    if (!prmToken || prmToken->kind != TokenKind::Word)
    {
        return false;
    }
    for (const char* h : hints)
    {
        if (prmToken->Is(h))
        {
            return true;
        }
    }
    return false;
}

// The whole text as one statement; the tree lands in the members below.
void StatementReader::Statement()
{
    if (At("SELECT"))
    {
        Select();
    }
    else if (At("INSERT"))
    {
        Insert();
    }
    else if (At("UPDATE"))
    {
        Update();
    }
    else if (At("DELETE"))
    {
        Delete();
    }
    else if (At("CREATE") && (At("VIEW", 1) || (At("OR", 1) && At("VIEW", 3))))
    {
        CreateView();
    }
    else
    {
        Fail(SyntaxFault::UnknownStatement);
    }
    if (product_ != Product::Oracle)
    {
        (void)Accept(";");
    }
    if (i_ < t_.size())
    {
        Fail(SyntaxFault::NotEnded);
    }
    result.parameterCount = maxParameter_;
}

std::string StatementWriter::Statement(StatementReader& prmParsed)
{
    switch (prmParsed.kind)
    {
    case StatementReader::Kind::Select:
        return QueryText(*prmParsed.query);
    case StatementReader::Kind::Insert:
        return Insert(prmParsed);
    case StatementReader::Kind::Update:
        return Update(prmParsed);
    case StatementReader::Kind::CreateView:
        return CreateView(prmParsed);
    case StatementReader::Kind::Delete:
        break;
    }
    return Delete(prmParsed);
}

} // namespace dialect

Translation TranslateStatement(const std::vector<Token>& prmTokens, Product prmProduct,
                               const SchemaLookup* prmSchema)
{
    dialect::StatementReader reader(prmTokens, prmProduct, prmSchema);
    reader.Statement();
    dialect::StatementWriter writer(prmProduct, prmSchema);
    reader.result.sql = writer.Statement(reader);
    return reader.result;
}

Translation TranslateStatement(const std::string& prmText, Product prmProduct, const SchemaLookup* prmSchema)
{
    return TranslateStatement(Tokenize(prmText, prmProduct), prmProduct, prmSchema);
}

std::string TranslateExpression(const std::vector<Token>& prmTokens, Product prmProduct)
{
    dialect::StatementReader reader(prmTokens, prmProduct, nullptr);
    dialect::ExprP e = reader.WholeExpression();
    dialect::StatementWriter writer(prmProduct, nullptr);
    return writer.ExprText(*e);
}

} // namespace wqstandin
