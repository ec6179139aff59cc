// The products' queries and data statements: read into a tree by a small recursive-descent parser that
// knows each product's grammar, then written out as SQLite text from that tree.
//
// One file of about 2,000 lines on purpose: the productions of the grammar call one another throughout,
// and each product's difference stands beside the production it changes; split, one grammar would be
// read across several files.
#include "standinparser.h"
#include "standinscripts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

namespace wqstandin
{

namespace
{

// ---- the tree ------------------------------------------------------------------------------------

struct Query;
struct Expr;
using ExprP = std::unique_ptr<Expr>;
using QueryP = std::unique_ptr<Query>;

enum class ExprKind
{
    Text,
    Number,
    Parameter,
    Null,
    Column,
    Star,
    Call,
    Unary,
    Binary,
    Between,
    In,
    Like,
    IsNull,
    Exists,
    Subquery,
    Case,
    Cast,
    Now,
    Today,
    Timestamp, // an ODBC date or time escape: a typed value, not a text
    Sequence   // Oracle's sequence.NEXTVAL (sequence.CURRVAL: negated), text the sequence's name
};

struct Expr
{
    explicit Expr(ExprKind prmKind) : kind(prmKind) {}
    ExprKind kind;
    std::string text;                     // literal, number, ?N, operator, SQLite function name, cast type
    Token qualifier{TokenKind::Word, ""}; // Column, Star: the table or alias before the dot
    Token name{TokenKind::Word, ""};      // Column
    bool negated = false;                 // NOT IN, NOT BETWEEN, NOT LIKE, IS NOT NULL
    bool outerMark = false;               // Oracle's (+) after a column
    bool distinct = false;                // COUNT(DISTINCT x)
    bool hasOperand = false;              // CASE x WHEN ...
    bool hasElse = false;
    std::vector<ExprP> args; // operands, arguments, IN list, CASE parts
    QueryP query;            // Subquery, Exists, IN (SELECT ...)
};

struct FromItem
{
    Token written{TokenKind::Word, ""}; // the table's name as written (its last part)
    std::string table;                  // the stored name of the table; empty for a sub-select
    QueryP subquery;
    Token alias{TokenKind::Word, ""};
    std::string join = ","; // how the item joins the ones before it: "," or "JOIN", "LEFT JOIN", ...
    ExprP on;
    std::vector<ExprP> outerConditions; // Oracle: the item is optional, joined on these
};

struct SelectItem
{
    ExprP expr;
    bool hasAlias = false;
    Token alias{TokenKind::Word, ""};
};

struct OrderItem
{
    ExprP expr;
    std::string direction;
};

struct Query
{
    bool distinct = false;
    std::string limit;  // TOP n, FIRST n: rows of this query
    std::string offset; // SKIP n
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    std::string setOperator; // UNION, UNION ALL, INTERSECT, EXCEPT: how `next` follows this query
    QueryP next;
    std::vector<OrderItem> orderBy; // of the whole compound, kept on its first query
};

ExprP MakeExpr(ExprKind prmKind, std::string prmText = std::string())
{
    ExprP e(new Expr(prmKind));
    e->text = std::move(prmText);
    return e;
}

ExprP Binary(const std::string& prmOperator, ExprP prmLeft, ExprP prmRight)
{
    ExprP e = MakeExpr(ExprKind::Binary, prmOperator);
    e->args.push_back(std::move(prmLeft));
    e->args.push_back(std::move(prmRight));
    return e;
}

// ---- the products' words and functions ----------------------------------------------------------

constexpr unsigned kSqlServer = 1, kInformix = 2, kOracle = 4, kEscape = 8;
constexpr unsigned kAll = kSqlServer | kInformix | kOracle;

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

// Words that end an expression or a list and so are never taken as names or aliases.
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

enum class Special
{
    None,
    Now,
    Today
};

struct FunctionRule
{
    const char* name;
    unsigned products; // kEscape: callable inside {fn ...}
    const char* sqlite;
    Special special;
};

// The functions each product has, and what they are in SQLite.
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

// DD/MM/YYYY [HH24:MI:SS], the session date format the library sets on Oracle, as YYYY-MM-DD HH:MM:SS.
bool SessionDateToIso(const std::string& prmText, std::string& prmIso)
{
    static const char pattern[] = "99/99/9999 99:99:99";
    if (prmText.size() != 10 && prmText.size() != sizeof(pattern) - 1)
    {
        return false;
    }
    for (size_t i = 0; i < prmText.size(); ++i)
    {
        const bool digit = std::isdigit(static_cast<unsigned char>(prmText[i])) != 0;
        if ((pattern[i] == '9') != digit || (!digit && pattern[i] != prmText[i]))
        {
            return false;
        }
    }
    prmIso = prmText.substr(6, 4) + "-" + prmText.substr(3, 2) + "-" + prmText.substr(0, 2) +
             (prmText.size() == 10 ? std::string(" 00:00:00") : prmText.substr(10));
    return true;
}

bool SameName(const Token& prmA, const Token& prmB, Product prmProduct)
{
    return SameStoredName(prmProduct, StoredName(prmProduct, prmA), StoredName(prmProduct, prmB));
}

// A name for SQLite: as written when SQLite reads it so, else quoted (the products' names may hold
// $, # and @, or be words that SQLite keeps for itself).
std::string Ident(const Token& prmToken)
{
    const std::string& t = prmToken.text;
    const bool plain = prmToken.kind == TokenKind::Word && !t.empty() &&
                       !std::isdigit(static_cast<unsigned char>(t[0])) &&
                       std::all_of(t.begin(), t.end(),
                                   [](char c)
                                   {
                                       const unsigned char u = static_cast<unsigned char>(c);
                                       return std::isalnum(u) || u == '_' || u >= 0x80;
                                   }) &&
                       !sqlite3_keyword_check(t.c_str(), static_cast<int>(t.size()));
    return plain ? t : QuoteIdent(t);
}

// ---- reading -------------------------------------------------------------------------------------

class Parser
{
public:
    Parser(const std::vector<Token>& prmTokens, Product prmProduct, const SchemaLookup* prmSchema)
        : t_(prmTokens), product_(prmProduct), schema_(prmSchema)
    {
    }

    // The whole text as one statement; the tree lands in the members below.
    void Statement()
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

    ExprP WholeExpression()
    {
        ExprP e = Expression();
        if (i_ < t_.size())
        {
            Fail(SyntaxFault::NotEnded);
        }
        return e;
    }

    enum class Kind
    {
        Select,
        Insert,
        Update,
        Delete,
        CreateView
    };
    Kind kind = Kind::Select;
    Translation result;
    QueryP query;                         // Select; Insert from a sub-select
    FromItem target;                      // Insert, Update, Delete
    std::vector<Token> columns;           // Insert: the named columns; Update: the assigned ones
    std::vector<std::vector<ExprP>> rows; // Insert: VALUES rows; Update: one row of assigned values
    ExprP where;                          // Update, Delete

private:
    const std::vector<Token>& t_;
    size_t i_ = 0;
    Product product_;
    const SchemaLookup* schema_;
    int maxParameter_ = 0;
    std::map<std::string, int> named_;
    int escapes_ = 0; // depth of {fn ...}
    int depth_ = 0;   // of the tree being read, bounded so that no text can exhaust the stack

    // One level deeper for the rest of the calling function.
    struct Nest
    {
        explicit Nest(Parser& prmParser) : parser(prmParser), saved(prmParser.depth_) { parser.Deeper(); }
        ~Nest() { parser.depth_ = saved; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        Parser& parser;
        int saved;
    };

    void Deeper()
    {
        static const int kMaxDepth = 256;
        if (++depth_ <= kMaxDepth)
        {
            return;
        }
        if (product_ == Product::SqlServer)
        {
            throw Error(191, "42000",
                        "Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
                        "up into smaller queries.");
        }
        Fail();
    }

    // ---- tokens ----------------------------------------------------------------------------------

    const Token* Peek(size_t prmAhead = 0) const
    {
        return i_ + prmAhead < t_.size() ? &t_[i_ + prmAhead] : nullptr;
    }
    bool At(const char* prmWord, size_t prmAhead = 0) const
    {
        const Token* t = Peek(prmAhead);
        return t && t->Is(prmWord);
    }
    bool Accept(const char* prmWord)
    {
        if (!At(prmWord))
        {
            return false;
        }
        ++i_;
        return true;
    }
    void Expect(const char* prmWord, SyntaxFault prmFault = SyntaxFault::Unexpected)
    {
        if (!Accept(prmWord))
        {
            Fail(prmFault);
        }
    }
    [[noreturn]] void Fail(SyntaxFault prmFault = SyntaxFault::Unexpected) const
    {
        std::string near = i_ < t_.size() ? t_[i_].text : (t_.empty() ? std::string() : t_.back().text);
        if (near == "||")
        {
            near = "|"; // what SQL Server reports of the operator it does not have
        }
        throw SyntaxError(product_, near, prmFault);
    }
    bool AtName(size_t prmAhead = 0) const
    {
        const Token* t = Peek(prmAhead);
        return t &&
               (t->kind == TokenKind::Quoted || (t->kind == TokenKind::Word && !IsReserved(*t, product_)));
    }
    Token Name()
    {
        if (!AtName())
        {
            Fail();
        }
        return t_[i_++];
    }
    std::string NumberText()
    {
        const Token* t = Peek();
        if (!t || t->kind != TokenKind::Number)
        {
            Fail(SyntaxFault::MissingExpression);
        }
        ++i_;
        return t->text;
    }

    // ---- statements ------------------------------------------------------------------------------

    void Select()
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

    void OrderBy(Query& prmQuery)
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
    void SubSelectOrderBy(Query& prmQuery, bool prmDerivedTable)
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
            throw Error(
                1033, "42000",
                "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                "and common table expressions, unless TOP, OFFSET or FOR XML is also specified.");
        }
    }

    // FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED], FOR READ ONLY: the locking clause.
    void LockingClause()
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

    QueryP QueryExpression()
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

    QueryP QueryTerm()
    {
        Expect("SELECT");
        QueryP q(new Query);
        if (product_ == Product::Informix)
        {
            if (Accept("SKIP"))
            {
                q->offset = NumberText();
            }
            if (Accept("FIRST"))
            {
                q->limit = NumberText();
            }
        }
        if (Accept("DISTINCT") || (product_ != Product::SqlServer && Accept("UNIQUE")))
        {
            q->distinct = true;
        }
        else
        {
            (void)Accept("ALL");
        }
        if (product_ == Product::SqlServer && Accept("TOP"))
        {
            if (Accept("("))
            {
                q->limit = NumberText();
                Expect(")");
            }
            else
            {
                q->limit = NumberText();
            }
        }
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

    SelectItem SelectItemAt()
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

    void FromList(Query& prmQuery)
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
    bool Joins(std::vector<FromItem>& prmItems)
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

    void TableReference(std::vector<FromItem>& prmItems, const std::string& prmJoin)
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
    std::string TableName(Token& prmWritten)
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
    std::string SqlServerTableName(const std::vector<Token>& prmParts) const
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
    void Hints(const FromItem& prmItem)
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

    void Insert()
    {
        kind = Kind::Insert;
        result.isInsert = true;
        Expect("INSERT");
        if (!Accept("INTO") && product_ != Product::SqlServer)
        {
            Fail();
        }
        target.table = TableName(target.written);
        result.targetTable = target.table;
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

    void Update()
    {
        kind = Kind::Update;
        result.isSearchedWrite = true;
        Expect("UPDATE");
        target.table = TableName(target.written);
        result.targetTable = target.table;
        if (AtName() && !At("SET"))
        {
            target.alias = Name();
        }
        Expect("SET");
        rows.emplace_back();
        do
        {
            Token column = Name();
            if (Accept("."))
            {
                // The products accept an assigned column qualified by the updated table's name.
                const Token qualifier = column;
                column = Name();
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

    void Delete()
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

    // CREATE [OR REPLACE] VIEW name [(columns)] AS query [WITH READ ONLY | WITH CHECK OPTION]
    void CreateView()
    {
        kind = Kind::CreateView;
        result.isDdl = true;
        ++i_;
        result.replace = product_ == Product::Oracle && Accept("OR") && (Expect("REPLACE"), true);
        Expect("VIEW");
        target.written = Name();
        if (Accept("."))
        {
            target.written = Name(); // the owner's schema: the only one
        }
        target.table = StoredName(product_, target.written);
        result.view = target.table;
        const bool exists = schema_ && !schema_->FindTable(target.table).empty();
        if (exists && !(result.replace && schema_->IsView(target.table)))
        {
            throw NameInUse(product_, target.written.text);
        }
        if (Accept("("))
        {
            do
            {
                columns.push_back(Name());
            } while (Accept(","));
            Expect(")", SyntaxFault::MissingParenthesis);
        }
        Expect("AS");
        query = QueryExpression();
        ViewOptions();
    }

    // WITH CHECK OPTION (and Oracle's WITH READ ONLY, each with a constraint's name): views take no
    // writes here, so both hold.
    void ViewOptions()
    {
        if (!Accept("WITH"))
        {
            return;
        }
        if (!(product_ == Product::Oracle && Accept("READ") && (Expect("ONLY"), true)))
        {
            Expect("CHECK");
            Expect("OPTION");
        }
        if (product_ == Product::Oracle && Accept("CONSTRAINT"))
        {
            (void)Name();
        }
    }

    // ---- expressions -----------------------------------------------------------------------------

    ExprP Expression()
    {
        const Nest nest(*this);
        return Chain("OR", &Parser::Conjunction);
    }

    ExprP Conjunction()
    {
        const Nest nest(*this);
        return Chain("AND", &Parser::Negation);
    }

    // a OR b OR c as one node with its operands side by side, however long the chain.
    ExprP Chain(const char* prmOperator, ExprP (Parser::*prmOperand)())
    {
        ExprP first = (this->*prmOperand)();
        if (!At(prmOperator))
        {
            return first;
        }
        ExprP e = MakeExpr(ExprKind::Binary, prmOperator);
        e->args.push_back(std::move(first));
        while (Accept(prmOperator))
        {
            e->args.push_back((this->*prmOperand)());
        }
        return e;
    }

    ExprP Negation()
    {
        const Nest nest(*this);
        if (!Accept("NOT"))
        {
            return Predicate();
        }
        ExprP e = MakeExpr(ExprKind::Unary, "NOT");
        e->args.push_back(Negation());
        return e;
    }

    ExprP Predicate()
    {
        if (Accept("EXISTS"))
        {
            return ExistsPredicate();
        }
        ExprP left = Additive();
        const bool negated = Accept("NOT");
        ExprP e;
        if (Accept("IN"))
        {
            e = InPredicate(std::move(left));
        }
        else if (Accept("BETWEEN"))
        {
            e = BetweenPredicate(std::move(left));
        }
        else if (Accept("LIKE"))
        {
            e = LikePredicate(std::move(left));
        }
        else if (negated)
        {
            Fail();
        }
        else if (Accept("IS"))
        {
            return IsNullPredicate(std::move(left));
        }
        else
        {
            return Comparison(std::move(left));
        }
        e->negated = negated;
        return e;
    }

    // EXISTS (subquery), after EXISTS.
    ExprP ExistsPredicate()
    {
        Expect("(");
        ExprP e = MakeExpr(ExprKind::Exists);
        e->query = QueryExpression();
        Expect(")", SyntaxFault::MissingParenthesis);
        return e;
    }

    // x IN (subquery) or x IN (a, b, ...), after IN.
    ExprP InPredicate(ExprP prmLeft)
    {
        ExprP e = MakeExpr(ExprKind::In);
        e->args.push_back(std::move(prmLeft));
        Expect("(");
        if (At("SELECT"))
        {
            e->query = QueryExpression();
            SubSelectOrderBy(*e->query, false);
        }
        else
        {
            do
            {
                e->args.push_back(Expression());
            } while (Accept(","));
        }
        Expect(")", SyntaxFault::MissingParenthesis);
        return e;
    }

    ExprP BetweenPredicate(ExprP prmLeft)
    {
        ExprP e = MakeExpr(ExprKind::Between);
        e->args.push_back(std::move(prmLeft));
        e->args.push_back(Additive());
        Expect("AND");
        e->args.push_back(Additive());
        return e;
    }

    // x LIKE pattern, with an ESCAPE character written plainly or as the {escape 'c'} sequence.
    ExprP LikePredicate(ExprP prmLeft)
    {
        ExprP e = MakeExpr(ExprKind::Like);
        e->args.push_back(std::move(prmLeft));
        e->args.push_back(Additive());
        if (Accept("ESCAPE"))
        {
            e->args.push_back(Primary());
        }
        else if (At("{") && At("escape", 1))
        {
            i_ += 2;
            e->args.push_back(Primary());
            Expect("}");
        }
        return e;
    }

    ExprP IsNullPredicate(ExprP prmLeft)
    {
        ExprP e = MakeExpr(ExprKind::IsNull);
        e->negated = Accept("NOT");
        Expect("NULL");
        e->args.push_back(std::move(prmLeft));
        return e;
    }

    // x = y and the other comparisons; x alone when no comparison follows.
    ExprP Comparison(ExprP prmLeft)
    {
        static const char* const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (const char* op : comparisons)
        {
            if (Accept(op))
            {
                return Binary(op, std::move(prmLeft), Additive());
            }
        }
        return prmLeft;
    }

    ExprP Additive()
    {
        const Nest nest(*this);
        ExprP left = Multiplicative();
        for (;;)
        {
            const Token* t = Peek();
            if (!t || t->kind != TokenKind::Punct)
            {
                return left;
            }
            const std::string& op = t->text;
            const bool known = op == "+" || op == "-" || (op == "||" && product_ != Product::SqlServer) ||
                               ((op == "&" || op == "|") && product_ == Product::SqlServer);
            if (!known)
            {
                return left;
            }
            ++i_;
            Deeper();
            left = Binary(op, std::move(left), Multiplicative());
        }
    }

    ExprP Multiplicative()
    {
        const Nest nest(*this);
        ExprP left = Unary();
        for (;;)
        {
            const Token* t = Peek();
            if (!t || t->kind != TokenKind::Punct ||
                !(t->text == "*" || t->text == "/" || (t->text == "%" && product_ == Product::SqlServer)))
            {
                return left;
            }
            ++i_;
            Deeper();
            left = Binary(t->text, std::move(left), Unary());
        }
    }

    ExprP Unary()
    {
        const Nest nest(*this);
        if (At("-") || At("+") || (product_ == Product::SqlServer && At("~")))
        {
            ExprP e = MakeExpr(ExprKind::Unary, t_[i_++].text);
            e->args.push_back(Unary());
            return e;
        }
        return Primary();
    }

    ExprP Primary()
    {
        const Token* t = Peek();
        if (!t)
        {
            Fail(SyntaxFault::MissingExpression);
        }
        switch (t->kind)
        {
        case TokenKind::String:
            ++i_;
            return MakeExpr(ExprKind::Text, t->text);
        case TokenKind::Number:
            ++i_;
            return MakeExpr(ExprKind::Number, t->text);
        case TokenKind::Parameter:
            ++i_;
            return MakeExpr(ExprKind::Parameter, Parameter(*t));
        case TokenKind::Quoted:
            return ColumnOrCall();
        case TokenKind::Punct:
            return Punctuation();
        case TokenKind::Word:
            break;
        }
        if (Accept("NULL"))
        {
            return MakeExpr(ExprKind::Null);
        }
        if (At("CASE"))
        {
            return Case();
        }
        if (At("CAST") && At("(", 1))
        {
            return Cast();
        }
        if ((product_ == Product::Oracle && Accept("SYSDATE")) || Accept("CURRENT_TIMESTAMP"))
        {
            return MakeExpr(ExprKind::Now);
        }
        if (product_ == Product::Informix && Accept("TODAY"))
        {
            return MakeExpr(ExprKind::Today);
        }
        if (product_ == Product::Informix && Accept("CURRENT"))
        {
            // CURRENT [YEAR TO SECOND] and the other qualifiers.
            if (TimeUnit())
            {
                if (Accept("TO") && !TimeUnit())
                {
                    Fail();
                }
                if (Accept("("))
                {
                    (void)NumberText();
                    Expect(")");
                }
            }
            return MakeExpr(ExprKind::Now);
        }
        if (IsReserved(*t, product_))
        {
            Fail(SyntaxFault::MissingExpression);
        }
        return ColumnOrCall();
    }

    bool TimeUnit()
    {
        static const char* const units[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "FRACTION"};
        for (const char* u : units)
        {
            if (Accept(u))
            {
                return true;
            }
        }
        return false;
    }

    ExprP Punctuation()
    {
        if (Accept("("))
        {
            if (At("SELECT"))
            {
                ExprP e = MakeExpr(ExprKind::Subquery);
                e->query = QueryExpression();
                SubSelectOrderBy(*e->query, false);
                Expect(")", SyntaxFault::MissingParenthesis);
                return e;
            }
            ExprP e = Expression();
            Expect(")", SyntaxFault::MissingParenthesis);
            return e;
        }
        if (At("{"))
        {
            // ODBC escapes: {ts '...'}, {d '...'}, {t '...'} and {fn f(...)}.
            const Token* k = Peek(1);
            if ((At("ts", 1) || At("d", 1) || At("t", 1)) && Peek(2) && Peek(2)->kind == TokenKind::String &&
                At("}", 3))
            {
                ExprP e = MakeExpr(ExprKind::Timestamp, Peek(2)->text);
                i_ += 4;
                return e;
            }
            if (k && k->Is("fn"))
            {
                i_ += 2;
                ++escapes_;
                if (!AtName() || !At("(", 1))
                {
                    Fail();
                }
                ExprP e = ColumnOrCall();
                --escapes_;
                Expect("}");
                return e;
            }
        }
        Fail(SyntaxFault::MissingExpression);
    }

    ExprP Case()
    {
        Expect("CASE");
        ExprP e = MakeExpr(ExprKind::Case);
        if (!At("WHEN"))
        {
            e->hasOperand = true;
            e->args.push_back(Expression());
        }
        if (!At("WHEN"))
        {
            Fail();
        }
        while (Accept("WHEN"))
        {
            e->args.push_back(Expression());
            Expect("THEN");
            e->args.push_back(Expression());
        }
        if (Accept("ELSE"))
        {
            e->hasElse = true;
            e->args.push_back(Expression());
        }
        Expect("END");
        return e;
    }

    ExprP Cast()
    {
        i_ += 2;
        ExprP e = MakeExpr(ExprKind::Cast);
        e->args.push_back(Expression());
        Expect("AS");
        if (!AtName())
        {
            Fail();
        }
        const std::string type = ToUpper(Name().text);
        if (Accept("("))
        {
            do
            {
                (void)NumberText();
            } while (Accept(","));
            Expect(")", SyntaxFault::MissingParenthesis);
        }
        Expect(")", SyntaxFault::MissingParenthesis);
        if (type.find("CHAR") != std::string::npos || type.find("TEXT") != std::string::npos ||
            type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos ||
            type.find("CLOB") != std::string::npos)
        {
            e->text = "TEXT";
        }
        else if (type.find("INT") != std::string::npos || type == "BIT")
        {
            e->text = "INTEGER";
        }
        else
        {
            e->text = "NUMERIC";
        }
        return e;
    }

    // A column (owner.table.column, table.column, column), Oracle's marked column c(+), or a call.
    ExprP ColumnOrCall()
    {
        std::vector<Token> parts{Name()};
        while (parts.size() < 3 && At(".") && AtName(1))
        {
            ++i_;
            parts.push_back(Name());
        }
        if (At("("))
        {
            if (product_ == Product::Oracle && At("+", 1) && At(")", 2))
            {
                i_ += 3;
                ExprP e = Column(parts);
                e->outerMark = true;
                return e;
            }
            if (parts.size() > 1)
            {
                Fail();
            }
            return Call(parts[0]);
        }
        return Column(parts);
    }

    ExprP Column(const std::vector<Token>& prmParts)
    {
        // Oracle's sequence.NEXTVAL and sequence.CURRVAL.
        const Token& last = prmParts.back();
        if (product_ == Product::Oracle && prmParts.size() > 1 && last.kind == TokenKind::Word &&
            (last.Is("NEXTVAL") || last.Is("CURRVAL")))
        {
            ExprP e = MakeExpr(ExprKind::Sequence, StoredName(product_, prmParts[prmParts.size() - 2]));
            e->negated = last.Is("CURRVAL");
            return e;
        }
        ExprP e = MakeExpr(ExprKind::Column);
        e->name = prmParts.back();
        if (prmParts.size() > 1)
        {
            e->qualifier = prmParts[prmParts.size() - 2];
        }
        return e;
    }

    ExprP Call(const Token& prmName)
    {
        const FunctionRule* rule = prmName.kind == TokenKind::Word ? FindFunction(prmName.text) : nullptr;
        const unsigned needed = escapes_ > 0 ? kEscape : Bit(product_);
        if (!rule || !(rule->products & needed))
        {
            throw UnknownFunction(product_, prmName.text);
        }
        Expect("(");
        ExprP e = MakeExpr(ExprKind::Call);
        // A function written as its SQLite namesake keeps the case it was written in.
        e->text = strcasecmp(rule->sqlite, prmName.text.c_str()) == 0 ? prmName.text : rule->sqlite;
        if (rule->special != Special::None)
        {
            Expect(")");
            return MakeExpr(rule->special == Special::Now ? ExprKind::Now : ExprKind::Today);
        }
        if (strcmp(rule->sqlite, "count") == 0 && Accept("*"))
        {
            e->args.push_back(MakeExpr(ExprKind::Star));
            Expect(")", SyntaxFault::MissingParenthesis);
            return e;
        }
        e->distinct = Accept("DISTINCT");
        if (!At(")"))
        {
            do
            {
                e->args.push_back(Expression());
            } while (Accept(","));
        }
        Expect(")", SyntaxFault::MissingParenthesis);
        return e;
    }

    // ? in order of appearance, Oracle's :n by number and :name by first appearance: SQLite's ?N.
    std::string Parameter(const Token& prmToken)
    {
        int number = 0;
        if (prmToken.text == "?")
        {
            number = ++maxParameter_;
        }
        else
        {
            const std::string name = prmToken.text.substr(1);
            if (!name.empty() &&
                std::all_of(name.begin(), name.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            {
                number = std::atoi(name.c_str());
            }
            else
            {
                auto it = named_.find(ToUpper(name));
                if (it == named_.end())
                {
                    it = named_.emplace(ToUpper(name), maxParameter_ + 1).first;
                }
                number = it->second;
            }
            if (number < 1)
            {
                Fail();
            }
            maxParameter_ = std::max(maxParameter_, number);
        }
        return "?" + std::to_string(number);
    }

    // ---- Oracle's outer joins ----------------------------------------------------------------------

    static void Conjuncts(ExprP prmExpr, std::vector<ExprP>& prmOut)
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
    static void TakeMarks(Expr& prmExpr, std::vector<const Expr*>& prmMarked)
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

    // "FROM a, b WHERE a.x = b.y(+)" reads "FROM a LEFT JOIN b ON a.x = b.y": the conditions that mark
    // a table's columns with (+) become that table's join condition.
    void OracleOuterJoins(Query& prmQuery)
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

    FromItem* ItemOf(Query& prmQuery, const Expr& prmColumn) const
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
};

// ---- writing -------------------------------------------------------------------------------------

class Writer
{
public:
    Writer(Product prmProduct, const SchemaLookup* prmSchema) : product_(prmProduct), schema_(prmSchema) {}

    std::string Statement(Parser& prmParsed)
    {
        switch (prmParsed.kind)
        {
        case Parser::Kind::Select:
            return QueryText(*prmParsed.query);
        case Parser::Kind::Insert:
            return Insert(prmParsed);
        case Parser::Kind::Update:
            return Update(prmParsed);
        case Parser::Kind::CreateView:
            return "CREATE VIEW " + QuoteIdent(prmParsed.target.table) + ColumnList(prmParsed.columns) +
                   " AS " + QueryText(*prmParsed.query);
        case Parser::Kind::Delete:
            break;
        }
        Scope scope(*this, prmParsed.target);
        return "DELETE FROM " + QuoteIdent(prmParsed.target.table) + TargetAlias(prmParsed.target) +
               (prmParsed.where ? " WHERE " + ExprText(*prmParsed.where) : std::string());
    }

    std::string ExprText(const Expr& prmExpr, bool prmDate = false)
    {
        switch (prmExpr.kind)
        {
        case ExprKind::Text:
            return prmDate ? DateText(prmExpr.text) : QuoteLiteral(prmExpr.text);
        case ExprKind::Number:
        case ExprKind::Parameter:
            return prmExpr.text;
        case ExprKind::Null:
            return "NULL";
        case ExprKind::Column:
            if (prmExpr.outerMark)
            {
                throw Error(30563, "42000", "ORA-30563: outer join operator (+) is not allowed here");
            }
            CheckColumnCase(prmExpr);
            return (prmExpr.qualifier.text.empty() ? std::string() : Ident(prmExpr.qualifier) + ".") +
                   Ident(prmExpr.name);
        case ExprKind::Star:
            return prmExpr.qualifier.text.empty() ? "*" : Ident(prmExpr.qualifier) + ".*";
        case ExprKind::Call:
            return Call(prmExpr);
        case ExprKind::Unary:
            return prmExpr.text == "NOT" ? "NOT " + Operand(*prmExpr.args[0])
                                         : prmExpr.text + Operand(*prmExpr.args[0]);
        case ExprKind::Binary:
            return BinaryText(prmExpr);
        case ExprKind::Between:
        {
            const bool date = IsDate(*prmExpr.args[0]);
            return Operand(*prmExpr.args[0]) + (prmExpr.negated ? " NOT" : "") + " BETWEEN " +
                   Operand(*prmExpr.args[1], date) + " AND " + Operand(*prmExpr.args[2], date);
        }
        case ExprKind::In:
        {
            std::string out = Operand(*prmExpr.args[0]) + (prmExpr.negated ? " NOT IN (" : " IN (");
            if (prmExpr.query)
            {
                return out + QueryText(*prmExpr.query) + ")";
            }
            const bool date = IsDate(*prmExpr.args[0]);
            for (size_t k = 1; k < prmExpr.args.size(); ++k)
            {
                out += (k > 1 ? ", " : "") + ExprText(*prmExpr.args[k], date);
            }
            return out + ")";
        }
        case ExprKind::Like:
            return Operand(*prmExpr.args[0]) + (prmExpr.negated ? " NOT LIKE " : " LIKE ") +
                   Operand(*prmExpr.args[1]) +
                   (prmExpr.args.size() > 2 ? " ESCAPE " + Operand(*prmExpr.args[2]) : std::string());
        case ExprKind::IsNull:
            return Operand(*prmExpr.args[0]) + (prmExpr.negated ? " IS NOT NULL" : " IS NULL");
        case ExprKind::Exists:
            return "EXISTS (" + QueryText(*prmExpr.query) + ")";
        case ExprKind::Subquery:
            return "(" + QueryText(*prmExpr.query) + ")";
        case ExprKind::Case:
            return CaseText(prmExpr);
        case ExprKind::Cast:
            return "CAST(" + ExprText(*prmExpr.args[0]) + " AS " + prmExpr.text + ")";
        case ExprKind::Now:
            return "datetime('now', 'localtime')";
        case ExprKind::Today:
            return "date('now', 'localtime')";
        case ExprKind::Timestamp:
            return QuoteLiteral(prmExpr.text);
        case ExprKind::Sequence:
            return SequenceValueSql(prmExpr.text, !prmExpr.negated);
        }
        return std::string();
    }

private:
    Product product_;
    const SchemaLookup* schema_;
    std::vector<const std::vector<FromItem>*> scopes_; // the FROM items in reach, innermost last
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
    std::map<std::string, bool> catalogue_;

    // Puts a statement's FROM items in reach of its column names while it is written.
    struct Scope
    {
        Scope(Writer& prmWriter, const std::vector<FromItem>& prmItems) : writer(prmWriter)
        {
            writer.scopes_.push_back(&prmItems);
        }
        Scope(Writer& prmWriter, const FromItem& prmTarget) : writer(prmWriter)
        {
            single.resize(1);
            single[0].table = prmTarget.table;
            single[0].written = prmTarget.written;
            single[0].alias = prmTarget.alias;
            writer.scopes_.push_back(&single);
        }
        ~Scope() { writer.scopes_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Writer& writer;
        std::vector<FromItem> single;
    };

    // ---- column types, for Oracle's date texts ----------------------------------------------------

    const std::vector<std::pair<std::string, std::string>>& TableColumns(const std::string& prmTable)
    {
        auto it = columns_.find(prmTable);
        if (it == columns_.end())
        {
            it = columns_.emplace(prmTable, schema_->Columns(prmTable)).first;
        }
        return it->second;
    }

    bool IsCatalogue(const std::string& prmTable)
    {
        auto it = catalogue_.find(prmTable);
        if (it == catalogue_.end())
        {
            it = catalogue_.emplace(prmTable, schema_->IsCatalogue(prmTable)).first;
        }
        return it->second;
    }

    std::string TypeIn(const std::string& prmTable, const Token& prmColumn)
    {
        const std::string name = StoredName(product_, prmColumn);
        for (const auto& c : TableColumns(prmTable))
        {
            if (strcasecmp(c.first.c_str(), name.c_str()) == 0)
            {
                return ToUpper(c.second);
            }
        }
        return std::string();
    }

    // Oracle keeps the case of a quoted column name: a column that exists in reach only in another
    // case is not there (SQLite would find it all the same).
    void CheckColumnCase(const Expr& prmColumn)
    {
        if (product_ != Product::Oracle || !schema_)
        {
            return;
        }
        const std::string wanted = StoredName(product_, prmColumn.name);
        bool otherCase = false;
        for (const auto* scope : scopes_)
        {
            for (const FromItem& item : *scope)
            {
                if (item.table.empty() || IsCatalogue(item.table) ||
                    (!prmColumn.qualifier.text.empty() &&
                     !SameName(item.alias.text.empty() ? item.written : item.alias, prmColumn.qualifier,
                               product_)))
                {
                    continue;
                }
                for (const auto& c : TableColumns(item.table))
                {
                    if (c.first == wanted)
                    {
                        return;
                    }
                    otherCase = otherCase || strcasecmp(c.first.c_str(), wanted.c_str()) == 0;
                }
            }
        }
        if (otherCase)
        {
            throw Error(904, "42S22", "ORA-00904: \"" + wanted + "\": invalid identifier");
        }
    }

    void CheckAssignedColumns(const FromItem& prmTarget, const std::vector<Token>& prmColumns)
    {
        Scope scope(*this, prmTarget);
        for (const Token& c : prmColumns)
        {
            Expr column(ExprKind::Column);
            column.name = c;
            CheckColumnCase(column);
        }
    }

    static bool IsDateType(const std::string& prmType)
    {
        return prmType.rfind("DATE", 0) == 0 || prmType.rfind("TIMESTAMP", 0) == 0;
    }

    // Whether an operand is a DATE column of a table in reach (Oracle only: the others take dates in
    // the forms they are stored in).
    bool IsDate(const Expr& prmExpr)
    {
        if (product_ != Product::Oracle || !schema_ || prmExpr.kind != ExprKind::Column)
        {
            return false;
        }
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
        {
            for (const FromItem& item : **scope)
            {
                if (item.table.empty())
                {
                    continue;
                }
                if (!prmExpr.qualifier.text.empty() &&
                    !SameName(item.alias.text.empty() ? item.written : item.alias, prmExpr.qualifier,
                              product_))
                {
                    continue;
                }
                const std::string type = TypeIn(item.table, prmExpr.name);
                if (!type.empty())
                {
                    return IsDateType(type);
                }
            }
        }
        return false;
    }

    std::string DateText(const std::string& prmText)
    {
        std::string iso;
        if (!SessionDateToIso(prmText, iso))
        {
            throw DateTextMismatch(product_);
        }
        return QuoteLiteral(iso);
    }

    // ---- expressions ------------------------------------------------------------------------------

    // An operand inside a larger expression: compound ones in parentheses, so that SQLite's own
    // precedence (|| above *, & and | below +) cannot regroup them.
    std::string Operand(const Expr& prmExpr, bool prmDate = false)
    {
        switch (prmExpr.kind)
        {
        case ExprKind::Unary:
        case ExprKind::Binary:
        case ExprKind::Between:
        case ExprKind::In:
        case ExprKind::Like:
        case ExprKind::IsNull:
            return "(" + ExprText(prmExpr, prmDate) + ")";
        default:
            return ExprText(prmExpr, prmDate);
        }
    }

    std::string BinaryText(const Expr& prmExpr)
    {
        const std::string& op = prmExpr.text;
        if (op == "AND" || op == "OR")
        {
            return ChainText(prmExpr, 0, prmExpr.args.size());
        }
        const Expr& a = *prmExpr.args[0];
        const Expr& b = *prmExpr.args[1];
        // SQL Server's + is typed by its operands when the row is read: texts concatenate, numbers add.
        if (op == "+" && product_ == Product::SqlServer)
        {
            return "wq_add(" + ExprText(a) + ", " + ExprText(b) + ")";
        }
        // Oracle's || takes NULL as an empty text.
        if (op == "||" && product_ == Product::Oracle)
        {
            return "wq_concat(" + ExprText(a) + ", " + ExprText(b) + ")";
        }
        const bool comparison =
            op == "=" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
        const bool date = comparison && (IsDate(a) || IsDate(b));
        return Operand(a, date) + " " + op + " " + Operand(b, date);
    }

    // Operands [prmBegin, prmEnd) of a long AND or OR chain, grouped in halves so that SQLite's tree
    // stays shallow however many there are.
    std::string ChainText(const Expr& prmExpr, size_t prmBegin, size_t prmEnd)
    {
        const std::string op = " " + prmExpr.text + " ";
        if (prmEnd - prmBegin > 8)
        {
            const size_t middle = prmBegin + (prmEnd - prmBegin) / 2;
            return "(" + ChainText(prmExpr, prmBegin, middle) + ")" + op + "(" +
                   ChainText(prmExpr, middle, prmEnd) + ")";
        }
        std::string out;
        for (size_t k = prmBegin; k < prmEnd; ++k)
        {
            out += (k > prmBegin ? op : std::string()) + Operand(*prmExpr.args[k]);
        }
        return out;
    }

    std::string Call(const Expr& prmExpr)
    {
        // To_Date without a format reads the session's date format.
        const bool sessionDate = prmExpr.text == "wq_to_date" && prmExpr.args.size() == 1;
        std::string out = prmExpr.text + "(" + (prmExpr.distinct ? "DISTINCT " : "");
        for (size_t k = 0; k < prmExpr.args.size(); ++k)
        {
            out += (k ? ", " : "") + ExprText(*prmExpr.args[k], sessionDate && product_ == Product::Oracle);
        }
        return out + ")";
    }

    std::string CaseText(const Expr& prmExpr)
    {
        std::string out = "CASE";
        size_t k = 0;
        if (prmExpr.hasOperand)
        {
            out += " " + ExprText(*prmExpr.args[k++]);
        }
        const size_t end = prmExpr.args.size() - (prmExpr.hasElse ? 1 : 0);
        for (; k + 1 < end; k += 2)
        {
            out += " WHEN " + ExprText(*prmExpr.args[k]) + " THEN " + ExprText(*prmExpr.args[k + 1]);
        }
        if (prmExpr.hasElse)
        {
            out += " ELSE " + ExprText(*prmExpr.args.back());
        }
        return out + " END";
    }

    // ---- queries ----------------------------------------------------------------------------------

    std::string QueryText(const Query& prmQuery)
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

    static std::string Limit(const Query& prmQuery)
    {
        if (prmQuery.limit.empty() && prmQuery.offset.empty())
        {
            return std::string();
        }
        return " LIMIT " + (prmQuery.limit.empty() ? std::string("-1") : prmQuery.limit) +
               (prmQuery.offset.empty() ? "" : " OFFSET " + prmQuery.offset);
    }

    std::string Select(const Query& prmQuery)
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

    std::string FromText(const std::vector<FromItem>& prmItems)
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

    std::string ItemText(const FromItem& prmItem)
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

    static std::string TargetAlias(const FromItem& prmTarget)
    {
        return prmTarget.alias.text.empty() ? std::string() : " AS " + Ident(prmTarget.alias);
    }

    // ---- data statements --------------------------------------------------------------------------

    std::string Insert(Parser& prmParsed)
    {
        const FromItem& target = prmParsed.target;
        std::vector<Token> columns = prmParsed.columns;
        CheckAssignedColumns(target, columns);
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
            if (!columns.empty() && row.size() != columns.size())
            {
                throw ValueCountError(row.size() < columns.size());
            }
            out += r ? ", (" : "(";
            for (size_t k = 0; k < row.size(); ++k)
            {
                const std::string value =
                    ExprText(*row[k], k < columns.size() && IsDateColumn(target, columns[k]));
                out += (k ? ", " : "") + (k == generated.at ? GeneratedValueSql(generated, value) : value);
            }
            out += generated.appended ? ", " + GeneratedValueSql(generated, "") + ")" : ")";
        }
        return out;
    }

    std::string Update(Parser& prmParsed)
    {
        const FromItem& target = prmParsed.target;
        CheckAssignedColumns(target, prmParsed.columns);
        if (schema_)
        {
            CheckGeneratedNotAssigned(product_, schema_->Generated(target.table), prmParsed.columns);
        }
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

    static std::string ColumnList(const std::vector<Token>& prmColumns)
    {
        std::string out;
        for (size_t k = 0; k < prmColumns.size(); ++k)
        {
            out += (k ? ", " : " (") + Ident(prmColumns[k]);
        }
        return prmColumns.empty() ? out : out + ")";
    }

    bool IsDateColumn(const FromItem& prmTarget, const Token& prmColumn)
    {
        return product_ == Product::Oracle && schema_ && IsDateType(TypeIn(prmTarget.table, prmColumn));
    }

    Error ValueCountError(bool prmTooFew) const
    {
        switch (product_)
        {
        case Product::SqlServer:
            return prmTooFew
                       ? Error(109, "21S01",
                               "There are more columns in the INSERT statement than values specified in "
                               "the VALUES clause. The number of values in the VALUES clause must match "
                               "the number of columns specified in the INSERT statement.")
                       : Error(110, "21S01",
                               "There are fewer columns in the INSERT statement than values specified in "
                               "the VALUES clause. The number of values in the VALUES clause must match "
                               "the number of columns specified in the INSERT statement.");
        case Product::Informix:
            return Error(-236, "21S01", "Number of columns in INSERT does not match number of VALUES.");
        case Product::Oracle:
            break;
        }
        return prmTooFew ? Error(947, "21S01", "ORA-00947: not enough values")
                         : Error(913, "21S01", "ORA-00913: too many values");
    }
};

} // namespace

Translation TranslateStatement(const std::vector<Token>& prmTokens, Product prmProduct,
                               const SchemaLookup* prmSchema)
{
    Parser parser(prmTokens, prmProduct, prmSchema);
    parser.Statement();
    Writer writer(prmProduct, prmSchema);
    parser.result.sql = writer.Statement(parser);
    return parser.result;
}

Translation TranslateStatement(const std::string& prmText, Product prmProduct, const SchemaLookup* prmSchema)
{
    return TranslateStatement(Tokenize(prmText, prmProduct), prmProduct, prmSchema);
}

std::string TranslateExpression(const std::vector<Token>& prmTokens, Product prmProduct)
{
    Parser parser(prmTokens, prmProduct, nullptr);
    ExprP e = parser.WholeExpression();
    Writer writer(prmProduct, nullptr);
    return writer.ExprText(*e);
}

} // namespace wqstandin
