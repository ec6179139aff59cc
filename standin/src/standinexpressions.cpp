// The expression reader and writer that every statement shares: a cursor over the tokens with the
// product's syntax errors, the grammar of expressions (operators, predicates, calls, CASE, CAST,
// parameters, ODBC escapes), and their SQLite text, where Oracle's date texts and the case of its
// quoted column names are checked against the tables in reach.
#include "standindialect.h"
#include "standinscripts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wqstandin
{
namespace dialect
{

ExprP MakeExpr(ExprKind prmKind, std::string prmText)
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

// ---- reading: tokens ------------------------------------------------------------------------------

ExprP ExpressionReader::WholeExpression()
{
    ExprP e = Expression();
    if (i_ < t_.size())
    {
        Fail(SyntaxFault::NotEnded);
    }
    return e;
}

void ExpressionReader::Deeper()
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

bool ExpressionReader::Accept(const char* prmWord)
{
    if (!At(prmWord))
    {
        return false;
    }
    ++i_;
    return true;
}

void ExpressionReader::Expect(const char* prmWord, SyntaxFault prmFault)
{
    if (!Accept(prmWord))
    {
        Fail(prmFault);
    }
}

[[noreturn]] void ExpressionReader::Fail(SyntaxFault prmFault) const
{
    std::string near = i_ < t_.size() ? t_[i_].text : (t_.empty() ? std::string() : t_.back().text);
    if (near == "||")
    {
        near = "|"; // what SQL Server reports of the operator it does not have
    }
    throw SyntaxError(product_, near, prmFault);
}

bool ExpressionReader::AtName(size_t prmAhead) const
{
    const Token* t = Peek(prmAhead);
    return t && (t->kind == TokenKind::Quoted || (t->kind == TokenKind::Word && !IsReserved(*t, product_)));
}

Token ExpressionReader::Name()
{
    if (!AtName())
    {
        Fail();
    }
    return t_[i_++];
}

std::string ExpressionReader::NumberText()
{
    const Token* t = Peek();
    if (!t || t->kind != TokenKind::Number)
    {
        Fail(SyntaxFault::MissingExpression);
    }
    ++i_;
    return t->text;
}

// ---- reading: expressions -------------------------------------------------------------------------

ExprP ExpressionReader::Expression()
{
    const Nest nest(*this);
    return Chain("OR", &ExpressionReader::Conjunction);
}

ExprP ExpressionReader::Conjunction()
{
    const Nest nest(*this);
    return Chain("AND", &ExpressionReader::Negation);
}

// a OR b OR c as one node with its operands side by side, however long the chain.
ExprP ExpressionReader::Chain(const char* prmOperator, ExprP (ExpressionReader::*prmOperand)())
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

ExprP ExpressionReader::Negation()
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

ExprP ExpressionReader::Predicate()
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
ExprP ExpressionReader::ExistsPredicate()
{
    Expect("(");
    ExprP e = MakeExpr(ExprKind::Exists);
    e->query = QueryExpression();
    Expect(")", SyntaxFault::MissingParenthesis);
    return e;
}

// x IN (subquery) or x IN (a, b, ...), after IN.
ExprP ExpressionReader::InPredicate(ExprP prmLeft)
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

ExprP ExpressionReader::BetweenPredicate(ExprP prmLeft)
{
    ExprP e = MakeExpr(ExprKind::Between);
    e->args.push_back(std::move(prmLeft));
    e->args.push_back(Additive());
    Expect("AND");
    e->args.push_back(Additive());
    return e;
}

// x LIKE pattern, with an ESCAPE character written plainly or as the {escape 'c'} sequence.
ExprP ExpressionReader::LikePredicate(ExprP prmLeft)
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

ExprP ExpressionReader::IsNullPredicate(ExprP prmLeft)
{
    ExprP e = MakeExpr(ExprKind::IsNull);
    e->negated = Accept("NOT");
    Expect("NULL");
    e->args.push_back(std::move(prmLeft));
    return e;
}

// x = y and the other comparisons; x alone when no comparison follows.
ExprP ExpressionReader::Comparison(ExprP prmLeft)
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

ExprP ExpressionReader::Additive()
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

ExprP ExpressionReader::Multiplicative()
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

ExprP ExpressionReader::Unary()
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

ExprP ExpressionReader::Primary()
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
        return InformixCurrent();
    }
    if (IsReserved(*t, product_))
    {
        Fail(SyntaxFault::MissingExpression);
    }
    return ColumnOrCall();
}

// CURRENT [YEAR TO SECOND] and the other qualifiers, after CURRENT.
ExprP ExpressionReader::InformixCurrent()
{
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

bool ExpressionReader::TimeUnit()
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

ExprP ExpressionReader::Punctuation()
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

ExprP ExpressionReader::Case()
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

ExprP ExpressionReader::Cast()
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
ExprP ExpressionReader::ColumnOrCall()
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

ExprP ExpressionReader::Column(const std::vector<Token>& prmParts)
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

ExprP ExpressionReader::Call(const Token& prmName)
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
std::string ExpressionReader::Parameter(const Token& prmToken)
{
    int number = 0;
    if (prmToken.text == "?")
    {
        number = ++maxParameter_;
    }
    else
    {
        const std::string name = prmToken.text.substr(1);
        if (!name.empty() && std::all_of(name.begin(), name.end(),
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

// ---- writing: column types, for Oracle's date texts and name cases -------------------------------

const std::vector<std::pair<std::string, std::string>>&
ExpressionWriter::TableColumns(const std::string& prmTable)
{
    auto it = columns_.find(prmTable);
    if (it == columns_.end())
    {
        it = columns_.emplace(prmTable, schema_->Columns(prmTable)).first;
    }
    return it->second;
}

bool ExpressionWriter::IsCatalogue(const std::string& prmTable)
{
    auto it = catalogue_.find(prmTable);
    if (it == catalogue_.end())
    {
        it = catalogue_.emplace(prmTable, schema_->IsCatalogue(prmTable)).first;
    }
    return it->second;
}

std::string ExpressionWriter::TypeIn(const std::string& prmTable, const Token& prmColumn)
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
void ExpressionWriter::CheckColumnCase(const Expr& prmColumn)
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

bool ExpressionWriter::IsDateType(const std::string& prmType)
{
    return prmType.rfind("DATE", 0) == 0 || prmType.rfind("TIMESTAMP", 0) == 0;
}

// Whether an operand is a DATE column of a table in reach (Oracle only: the others take dates in
// the forms they are stored in).
bool ExpressionWriter::IsDate(const Expr& prmExpr)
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
                !SameName(item.alias.text.empty() ? item.written : item.alias, prmExpr.qualifier, product_))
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

std::string ExpressionWriter::DateText(const std::string& prmText)
{
    std::string iso;
    if (!SessionDateToIso(prmText, iso))
    {
        throw DateTextMismatch(product_);
    }
    return QuoteLiteral(iso);
}

// ---- writing: expressions -------------------------------------------------------------------------

std::string ExpressionWriter::ExprText(const Expr& prmExpr, bool prmDate)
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
        return BetweenText(prmExpr);
    case ExprKind::In:
        return InText(prmExpr);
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

// An operand inside a larger expression: compound ones in parentheses, so that SQLite's own
// precedence (|| above *, & and | below +) cannot regroup them.
std::string ExpressionWriter::Operand(const Expr& prmExpr, bool prmDate)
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

std::string ExpressionWriter::BinaryText(const Expr& prmExpr)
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
std::string ExpressionWriter::ChainText(const Expr& prmExpr, size_t prmBegin, size_t prmEnd)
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

std::string ExpressionWriter::BetweenText(const Expr& prmExpr)
{
    const bool date = IsDate(*prmExpr.args[0]);
    return Operand(*prmExpr.args[0]) + (prmExpr.negated ? " NOT" : "") + " BETWEEN " +
           Operand(*prmExpr.args[1], date) + " AND " + Operand(*prmExpr.args[2], date);
}

std::string ExpressionWriter::InText(const Expr& prmExpr)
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

std::string ExpressionWriter::Call(const Expr& prmExpr)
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

std::string ExpressionWriter::CaseText(const Expr& prmExpr)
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

} // namespace dialect
} // namespace wqstandin
