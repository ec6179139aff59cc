// The parser's own pieces: the tree that the products' statements are read into, the readers that
// build it and the writers that make SQLite text of it.
//
// One reader of tokens and expressions (standinexpressions.cpp) is shared by every statement; the
// statements' own productions are split by kind: queries (standinqueries.cpp), data changes
// (standindatachanges.cpp) and definitions (standindefinitions.cpp). The products' words and the
// entry points are in standinparser.cpp.
#ifndef STANDINDIALECT_H
#define STANDINDIALECT_H

#include "standinparser.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wqstandin
{
namespace dialect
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

ExprP MakeExpr(ExprKind prmKind, std::string prmText = std::string());
ExprP Binary(const std::string& prmOperator, ExprP prmLeft, ExprP prmRight);

// ---- the products' words and functions (standinparser.cpp) -----------------------------------------

constexpr unsigned kSqlServer = 1, kInformix = 2, kOracle = 4, kEscape = 8;
constexpr unsigned kAll = kSqlServer | kInformix | kOracle;

unsigned Bit(Product prmProduct);
// Words that end an expression or a list and so are never taken as names or aliases.
bool IsReserved(const Token& prmToken, Product prmProduct);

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
const FunctionRule* FindFunction(const std::string& prmName);
// SQL Server's table hints (UPDLOCK, NOLOCK ...).
bool IsTableHint(const Token* prmToken);
// DD/MM/YYYY [HH24:MI:SS], the session date format the library sets on Oracle, as YYYY-MM-DD HH:MM:SS.
bool SessionDateToIso(const std::string& prmText, std::string& prmIso);
bool SameName(const Token& prmA, const Token& prmB, Product prmProduct);
// A name for SQLite: as written when SQLite reads it so, else quoted (the products' names may hold
// $, # and @, or be words that SQLite keeps for itself).
std::string Ident(const Token& prmToken);

// ---- reading -------------------------------------------------------------------------------------

// The reading shared by every statement: a cursor over the tokens, the product's syntax errors, the
// parameters, the bound on nesting, and the grammar of expressions (standinexpressions.cpp). A query
// inside an expression is read by the statement reader.
class ExpressionReader
{
public:
    ExpressionReader(const std::vector<Token>& prmTokens, Product prmProduct, const SchemaLookup* prmSchema)
        : t_(prmTokens), product_(prmProduct), schema_(prmSchema)
    {
    }
    virtual ~ExpressionReader() = default;
    ExpressionReader(const ExpressionReader&) = delete;
    ExpressionReader& operator=(const ExpressionReader&) = delete;

    // The whole text as one expression (a check constraint, a default value).
    ExprP WholeExpression();

protected:
    // A query where an expression may hold one, and the ORDER BY that a sub-select may have
    // (standinqueries.cpp).
    virtual QueryP QueryExpression() = 0;
    virtual void SubSelectOrderBy(Query& prmQuery, bool prmDerivedTable) = 0;

    // One level deeper for the rest of the calling function.
    struct Nest
    {
        explicit Nest(ExpressionReader& prmReader) : reader(prmReader), saved(prmReader.depth_)
        {
            reader.Deeper();
        }
        ~Nest() { reader.depth_ = saved; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        ExpressionReader& reader;
        int saved;
    };
    void Deeper();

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
    bool Accept(const char* prmWord);
    void Expect(const char* prmWord, SyntaxFault prmFault = SyntaxFault::Unexpected);
    [[noreturn]] void Fail(SyntaxFault prmFault = SyntaxFault::Unexpected) const;
    bool AtName(size_t prmAhead = 0) const;
    Token Name();
    std::string NumberText();

    // ---- expressions -----------------------------------------------------------------------------
    ExprP Expression();
    ExprP Conjunction();
    ExprP Chain(const char* prmOperator, ExprP (ExpressionReader::*prmOperand)());
    ExprP Negation();
    ExprP Predicate();
    ExprP ExistsPredicate();
    ExprP InPredicate(ExprP prmLeft);
    ExprP BetweenPredicate(ExprP prmLeft);
    ExprP LikePredicate(ExprP prmLeft);
    ExprP IsNullPredicate(ExprP prmLeft);
    ExprP Comparison(ExprP prmLeft);
    ExprP Additive();
    ExprP Multiplicative();
    ExprP Unary();
    ExprP Primary();
    ExprP InformixCurrent();
    bool TimeUnit();
    ExprP Punctuation();
    ExprP Case();
    ExprP Cast();
    ExprP ColumnOrCall();
    ExprP Column(const std::vector<Token>& prmParts);
    ExprP Call(const Token& prmName);
    std::string Parameter(const Token& prmToken);

    const std::vector<Token>& t_;
    size_t i_ = 0;
    Product product_;
    const SchemaLookup* schema_;
    int maxParameter_ = 0;

private:
    std::map<std::string, int> named_;
    int escapes_ = 0; // depth of {fn ...}
    int depth_ = 0;   // of the tree being read, bounded so that no text can exhaust the stack
};

// Reads one statement: a query, a data change or a view's definition. The tree lands in the public
// members.
class StatementReader : public ExpressionReader
{
public:
    using ExpressionReader::ExpressionReader;

    // The whole text as one statement (standinparser.cpp).
    void Statement();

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

protected:
    // ---- queries (standinqueries.cpp) ------------------------------------------------------------
    QueryP QueryExpression() override;
    void SubSelectOrderBy(Query& prmQuery, bool prmDerivedTable) override;

private:
    void Select();
    void OrderBy(Query& prmQuery);
    void LockingClause();
    QueryP QueryTerm();
    void QueryTermHead(Query& prmQuery);
    SelectItem SelectItemAt();
    void FromList(Query& prmQuery);
    bool Joins(std::vector<FromItem>& prmItems);
    void TableReference(std::vector<FromItem>& prmItems, const std::string& prmJoin);
    std::string TableName(Token& prmWritten);
    std::string SqlServerTableName(const std::vector<Token>& prmParts) const;
    void Hints(const FromItem& prmItem);
    void OracleOuterJoins(Query& prmQuery);
    FromItem* ItemOf(Query& prmQuery, const Expr& prmColumn) const;

    // ---- data changes (standindatachanges.cpp) ---------------------------------------------------
    void Insert();
    void Update();
    void Delete();

    // ---- definitions (standindefinitions.cpp) ----------------------------------------------------
    void CreateView();
    void ViewOptions();
};

// ---- writing -------------------------------------------------------------------------------------

// The SQLite text of expressions, with the names in reach of a statement's FROM items and the checks
// that need the tables' columns (standinexpressions.cpp). A query inside an expression is written by
// the statement writer.
class ExpressionWriter
{
public:
    ExpressionWriter(Product prmProduct, const SchemaLookup* prmSchema)
        : product_(prmProduct), schema_(prmSchema)
    {
    }
    virtual ~ExpressionWriter() = default;
    ExpressionWriter(const ExpressionWriter&) = delete;
    ExpressionWriter& operator=(const ExpressionWriter&) = delete;

    std::string ExprText(const Expr& prmExpr, bool prmDate = false);

protected:
    // A query's text (standinqueries.cpp).
    virtual std::string QueryText(const Query& prmQuery) = 0;

    // Puts a statement's FROM items in reach of its column names while it is written.
    struct Scope
    {
        Scope(ExpressionWriter& prmWriter, const std::vector<FromItem>& prmItems) : writer(prmWriter)
        {
            writer.scopes_.push_back(&prmItems);
        }
        Scope(ExpressionWriter& prmWriter, const FromItem& prmTarget) : writer(prmWriter)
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
        ExpressionWriter& writer;
        std::vector<FromItem> single;
    };

    // ---- column types, for Oracle's date texts and name cases -------------------------------------
    const std::vector<std::pair<std::string, std::string>>& TableColumns(const std::string& prmTable);
    bool IsCatalogue(const std::string& prmTable);
    std::string TypeIn(const std::string& prmTable, const Token& prmColumn);
    void CheckColumnCase(const Expr& prmColumn);
    static bool IsDateType(const std::string& prmType);
    bool IsDate(const Expr& prmExpr);
    std::string DateText(const std::string& prmText);

    // ---- expressions -----------------------------------------------------------------------------
    std::string Operand(const Expr& prmExpr, bool prmDate = false);
    std::string BinaryText(const Expr& prmExpr);
    std::string ChainText(const Expr& prmExpr, size_t prmBegin, size_t prmEnd);
    std::string BetweenText(const Expr& prmExpr);
    std::string InText(const Expr& prmExpr);
    std::string Call(const Expr& prmExpr);
    std::string CaseText(const Expr& prmExpr);

    Product product_;
    const SchemaLookup* schema_;

private:
    std::vector<const std::vector<FromItem>*> scopes_; // the FROM items in reach, innermost last
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
    std::map<std::string, bool> catalogue_;
};

// Writes one statement that the statement reader has read.
class StatementWriter : public ExpressionWriter
{
public:
    using ExpressionWriter::ExpressionWriter;

    // The statement's SQLite text (standinparser.cpp).
    std::string Statement(StatementReader& prmParsed);

protected:
    // ---- queries (standinqueries.cpp) ------------------------------------------------------------
    std::string QueryText(const Query& prmQuery) override;

private:
    static std::string Limit(const Query& prmQuery);
    std::string Select(const Query& prmQuery);
    std::string FromText(const std::vector<FromItem>& prmItems);
    std::string ItemText(const FromItem& prmItem);

    // ---- data changes (standindatachanges.cpp) ---------------------------------------------------
    std::string Insert(StatementReader& prmParsed);
    std::string Update(StatementReader& prmParsed);
    std::string Delete(StatementReader& prmParsed);
    static std::string TargetAlias(const FromItem& prmTarget);
    static std::string ColumnList(const std::vector<Token>& prmColumns);
    void CheckAssignedColumns(const FromItem& prmTarget, const std::vector<Token>& prmColumns);
    bool IsDateColumn(const FromItem& prmTarget, const Token& prmColumn);
    Error ValueCountError(bool prmTooFew) const;

    // ---- definitions (standindefinitions.cpp) ----------------------------------------------------
    std::string CreateView(StatementReader& prmParsed);
};

} // namespace dialect
} // namespace wqstandin

#endif
