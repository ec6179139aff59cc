// Tokenizing the products' SQL and translating their dialects into SQLite.
#include "standininternal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace wqstandin
{

std::string ToUpper(std::string prmText)
{
    for (char& c : prmText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return prmText;
}

std::string ToLower(std::string prmText)
{
    for (char& c : prmText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return prmText;
}

bool ContainsNoCase(const std::string& prmText, const std::string& prmPattern)
{
    return ToUpper(prmText).find(ToUpper(prmPattern)) != std::string::npos;
}

bool Token::Is(const char* prmWord) const
{
    if (kind != TokenKind::Word && kind != TokenKind::Punct)
        return false;
    return strcasecmp(text.c_str(), prmWord) == 0;
}

std::string Token::Upper() const
{
    return ToUpper(text);
}

std::string StoredName(Product prmProduct, const Token& prmToken)
{
    if (prmToken.kind == TokenKind::Quoted)
        return prmToken.text;
    switch (prmProduct)
    {
    case Product::Oracle:
        return ToUpper(prmToken.text);
    case Product::Informix:
        return ToLower(prmToken.text);
    case Product::SqlServer:
        break;
    }
    return prmToken.text;
}

const char* NameCollation(Product prmProduct)
{
    return prmProduct == Product::Oracle ? "BINARY" : "NOCASE";
}

namespace
{

// Bytes of 0x80 and above are letters: the products take the letters of their national character
// sets (here UTF-8) in ordinary names.
bool IsNationalLetter(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || IsNationalLetter(c) || c == '_' || c == '@' ||
           c == '#';
}
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || IsNationalLetter(c) || c == '_' || c == '$' ||
           c == '#' || c == '@';
}

} // namespace

std::vector<Token> Tokenize(const std::string& prmText, Product prmProduct)
{
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = prmText.size();
    while (i < n)
    {
        const char c = prmText[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && prmText[i + 1] == '-')
        {
            while (i < n && prmText[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && prmText[i + 1] == '*')
        {
            const size_t end = prmText.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (c == '\'' || c == '"' || (c == '[' && prmProduct == Product::SqlServer))
        {
            const char close = c == '[' ? ']' : c;
            std::string text;
            size_t j = i + 1;
            bool closed = false;
            while (j < n)
            {
                if (prmText[j] == close)
                {
                    // A doubled closing quote stands for one ("it''s", "a""b", [a]]b]).
                    if (j + 1 < n && prmText[j + 1] == close)
                    {
                        text += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += prmText[j++];
            }
            if (!closed)
                throw SyntaxError(prmProduct, prmText.substr(i, 20));
            out.push_back({c == '\'' ? TokenKind::String : TokenKind::Quoted, text});
            i = j + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(prmText[i + 1]))))
        {
            size_t j = i;
            while (j < n && (std::isdigit(static_cast<unsigned char>(prmText[j])) || prmText[j] == '.'))
                ++j;
            if (j < n && (prmText[j] == 'e' || prmText[j] == 'E') && j + 1 < n &&
                (std::isdigit(static_cast<unsigned char>(prmText[j + 1])) ||
                 ((prmText[j + 1] == '-' || prmText[j + 1] == '+') && j + 2 < n &&
                  std::isdigit(static_cast<unsigned char>(prmText[j + 2])))))
            {
                j += 2;
                while (j < n && std::isdigit(static_cast<unsigned char>(prmText[j])))
                    ++j;
            }
            out.push_back({TokenKind::Number, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == '?')
        {
            size_t j = i + 1;
            while (j < n && std::isdigit(static_cast<unsigned char>(prmText[j])))
                ++j;
            out.push_back({TokenKind::Parameter, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == ':' && prmProduct == Product::Oracle && i + 1 < n && IsWordChar(prmText[i + 1]))
        {
            size_t j = i + 1;
            while (j < n && IsWordChar(prmText[j]))
                ++j;
            out.push_back({TokenKind::Parameter, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (IsWordStart(c))
        {
            size_t j = i;
            while (j < n && IsWordChar(prmText[j]))
                ++j;
            out.push_back({TokenKind::Word, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
        bool matched = false;
        for (const char* op : twoChar)
            if (i + 1 < n && prmText[i] == op[0] && prmText[i + 1] == op[1])
            {
                out.push_back({TokenKind::Punct, op});
                i += 2;
                matched = true;
                break;
            }
        if (!matched)
        {
            out.push_back({TokenKind::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

std::string QuoteIdent(const std::string& prmName)
{
    std::string out = "\"";
    for (char c : prmName)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string QuoteLiteral(const std::string& prmText)
{
    std::string out = "'";
    for (char c : prmText)
    {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

std::string Untokenize(const std::vector<Token>& prmTokens, size_t prmBegin, size_t prmEnd)
{
    std::string out;
    prmEnd = std::min(prmEnd, prmTokens.size());
    bool glue = true;
    for (size_t i = prmBegin; i < prmEnd; ++i)
    {
        const Token& t = prmTokens[i];
        const bool tight =
            (t.kind == TokenKind::Punct && (t.text == "," || t.text == ")" || t.text == ".")) ||
            (t.Is("(") && i > prmBegin && prmTokens[i - 1].kind == TokenKind::Word);
        if (!glue && !tight)
            out += ' ';
        switch (t.kind)
        {
        case TokenKind::String:
            out += QuoteLiteral(t.text);
            break;
        case TokenKind::Quoted:
            out += QuoteIdent(t.text);
            break;
        default:
            out += t.text;
        }
        glue = t.kind == TokenKind::Punct && (t.text == "(" || t.text == ".");
    }
    return out;
}

namespace
{

bool IsOracleSessionDate(const std::string& prmText)
{
    // DD/MM/YYYY HH24:MI:SS, the session date format the library sets on Oracle.
    static const char pattern[] = "99/99/9999 99:99:99";
    if (prmText.size() != sizeof(pattern) - 1)
        return false;
    for (size_t i = 0; i < prmText.size(); ++i)
    {
        const bool digit = std::isdigit(static_cast<unsigned char>(prmText[i])) != 0;
        if ((pattern[i] == '9') != digit || (!digit && pattern[i] != prmText[i]))
            return false;
    }
    return true;
}

const std::vector<Token>& NowTokens(bool prmDateOnly)
{
    static const std::vector<Token> now = {{TokenKind::Word, "datetime"},    {TokenKind::Punct, "("},
                                           {TokenKind::String, "now"},       {TokenKind::Punct, ","},
                                           {TokenKind::String, "localtime"}, {TokenKind::Punct, ")"}};
    static const std::vector<Token> today = {{TokenKind::Word, "date"},        {TokenKind::Punct, "("},
                                             {TokenKind::String, "now"},       {TokenKind::Punct, ","},
                                             {TokenKind::String, "localtime"}, {TokenKind::Punct, ")"}};
    return prmDateOnly ? today : now;
}

bool IsTableHint(const Token& prmToken)
{
    static const char* const hints[] = {"NOLOCK",   "UPDLOCK",       "HOLDLOCK",        "ROWLOCK",
                                        "PAGLOCK",  "TABLOCK",       "TABLOCKX",        "XLOCK",
                                        "READPAST", "READCOMMITTED", "READUNCOMMITTED", "SERIALIZABLE",
                                        "NOWAIT",   "REPEATABLEREAD"};
    if (prmToken.kind != TokenKind::Word)
        return false;
    for (const char* h : hints)
        if (prmToken.Is(h))
            return true;
    return false;
}

bool IsClauseKeyword(const Token& prmToken)
{
    static const char* const words[] = {"WHERE",     "GROUP", "ORDER",  "HAVING", "UNION",  "FOR",  "LIMIT",
                                        "INTERSECT", "MINUS", "EXCEPT", "ON",     "JOIN",   "LEFT", "RIGHT",
                                        "INNER",     "OUTER", "CROSS",  "SET",    "VALUES", "INTO"};
    if (prmToken.kind != TokenKind::Word)
        return false;
    for (const char* w : words)
        if (prmToken.Is(w))
            return true;
    return false;
}

struct Translator
{
    const std::vector<Token>& in;
    Product product;
    Translation result;
    std::vector<Token> out;
    std::map<std::string, int> namedParams;
    int maxParam = 0;
    bool inFromList = false;  // between FROM and the next clause keyword
    bool inSetList = false;   // between UPDATE's SET and its WHERE or FROM
    bool expectTable = false; // next word names a table
    std::string lastTable;
    std::vector<std::string> fromTables;
    std::string limit;

    Translator(const std::vector<Token>& prmIn, Product prmProduct) : in(prmIn), product(prmProduct) {}

    bool At(size_t i, const char* prmWord) const { return i < in.size() && in[i].Is(prmWord); }

    // Index just past the parenthesis that closes the one at prmOpen.
    size_t SkipParens(size_t prmOpen) const
    {
        int depth = 0;
        for (size_t i = prmOpen; i < in.size(); ++i)
        {
            if (in[i].Is("("))
                ++depth;
            else if (in[i].Is(")") && --depth == 0)
                return i + 1;
        }
        return in.size();
    }

    bool IsName(size_t i) const
    {
        return i < in.size() && (in[i].kind == TokenKind::Word || in[i].kind == TokenKind::Quoted);
    }

    // "table . column =" right after SET or a comma of the list, the table being the one updated.
    bool QualifiedAssignment(size_t i) const
    {
        return !out.empty() && (out.back().Is("SET") || out.back().Is(",")) && IsName(i) && At(i + 1, ".") &&
               IsName(i + 2) && At(i + 3, "=") && !result.targetTable.empty() &&
               ToUpper(in[i].text) == ToUpper(result.targetTable);
    }

    void LockFromTables(LockMode prmMode)
    {
        for (const std::string& t : fromTables)
            result.locks.push_back({t, prmMode});
    }

    void Run()
    {
        std::vector<bool> escapeStack;
        int depth = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const Token& t = in[i];
            // ODBC escapes.
            if (t.Is("{") && i + 1 < in.size())
            {
                const Token& k = in[i + 1];
                if ((k.Is("ts") || k.Is("d") || k.Is("t")) && i + 3 < in.size() &&
                    in[i + 2].kind == TokenKind::String && in[i + 3].Is("}"))
                {
                    out.push_back(in[i + 2]);
                    i += 3;
                    continue;
                }
                if (k.Is("fn") || k.Is("oj"))
                {
                    escapeStack.push_back(true);
                    ++i;
                    continue;
                }
                if (k.Is("escape"))
                {
                    escapeStack.push_back(true);
                    out.push_back({TokenKind::Word, "ESCAPE"});
                    ++i;
                    continue;
                }
            }
            if (t.Is("}") && !escapeStack.empty())
            {
                escapeStack.pop_back();
                continue;
            }
            if (depth == 0 && t.kind == TokenKind::Word && At(0, "UPDATE"))
            {
                if (t.Is("SET"))
                    inSetList = true;
                else if (t.Is("WHERE") || t.Is("FROM"))
                    inSetList = false;
            }
            // UPDATE t SET t.c = ...: the products accept an assigned column qualified by the updated
            // table's name; SQLite wants it bare.
            if (inSetList && depth == 0 && QualifiedAssignment(i))
            {
                ++i; // the qualifier, then its dot
                continue;
            }
            if (t.Is("("))
                ++depth;
            if (t.Is(")"))
                --depth;

            if (t.kind == TokenKind::Parameter)
            {
                EmitParameter(t);
                continue;
            }
            if (t.kind == TokenKind::String)
            {
                Token s = t;
                if (product == Product::Oracle && IsOracleSessionDate(s.text))
                    s.text = s.text.substr(6, 4) + "-" + s.text.substr(3, 2) + "-" + s.text.substr(0, 2) +
                             s.text.substr(10);
                out.push_back(s);
                continue;
            }
            if (t.kind == TokenKind::Punct)
            {
                if (t.text == "+" && product == Product::SqlServer &&
                    ((!out.empty() && out.back().kind == TokenKind::String) ||
                     (i + 1 < in.size() && in[i + 1].kind == TokenKind::String)))
                {
                    out.push_back({TokenKind::Punct, "||"});
                    continue;
                }
                if (t.text == "," && inFromList && depth == 0)
                    expectTable = true;
                if (t.text == "(" && !IsTableHint(i + 1 < in.size() ? in[i + 1] : t))
                    expectTable = false;
                // Table hints: "t (UPDLOCK)".
                if (t.text == "(" && i + 1 < in.size() && IsTableHint(in[i + 1]))
                {
                    --depth;
                    i = Hints(i) - 1;
                    continue;
                }
                out.push_back(t);
                continue;
            }
            if (t.kind == TokenKind::Quoted)
            {
                NoteTable(t);
                out.push_back(t);
                continue;
            }
            if (t.kind != TokenKind::Word)
            {
                out.push_back(t);
                continue;
            }
            // Words.
            if (t.Is("WITH") && At(i + 1, "(") && i + 2 < in.size() && IsTableHint(in[i + 2]))
            {
                i = Hints(i + 1) - 1;
                continue;
            }
            if (depth == 0 && t.Is("FOR") &&
                (At(i + 1, "UPDATE") || (At(i + 1, "READ") && At(i + 2, "ONLY"))))
            {
                if (At(i + 1, "UPDATE"))
                {
                    LockFromTables(LockMode::Exclusive);
                    size_t j = i + 2;
                    if (At(j, "OF"))
                    {
                        ++j;
                        while (j < in.size() &&
                               (in[j].kind == TokenKind::Word || in[j].kind == TokenKind::Quoted ||
                                in[j].Is(",") || in[j].Is(".")) &&
                               !in[j].Is("NOWAIT") && !in[j].Is("WAIT") && !in[j].Is("SKIP"))
                            ++j;
                    }
                    if (At(j, "NOWAIT"))
                        result.waitMs = 0;
                    else if (At(j, "WAIT") && j + 1 < in.size() && in[j + 1].kind == TokenKind::Number)
                        result.waitMs = std::atoi(in[j + 1].text.c_str()) * 1000;
                }
                break; // the locking clause ends the statement
            }
            if ((t.Is("TOP") && product == Product::SqlServer) ||
                (t.Is("FIRST") && product == Product::Informix))
            {
                if (!out.empty() && (out.back().Is("SELECT") || out.back().Is("DISTINCT")) &&
                    i + 1 < in.size() && in[i + 1].kind == TokenKind::Number)
                {
                    limit = in[i + 1].text;
                    ++i;
                    continue;
                }
            }
            if (expectTable && !At(i + 1, "."))
            {
                NoteTable(t);
                out.push_back(t);
                continue;
            }
            if (Keyword(t, i))
                continue;
            const bool hinted = i + 2 < in.size() && in[i + 1].Is("(") && IsTableHint(in[i + 2]);
            if (i + 1 < in.size() && in[i + 1].Is("(") && !hinted)
            {
                Function(t, i);
                continue;
            }
            // Qualified catalogue names.
            if (i + 2 < in.size() && in[i + 1].Is("."))
            {
                if (t.Is("INFORMATION_SCHEMA") || (product == Product::SqlServer && t.Is("sys")))
                {
                    const std::string name = ToUpper(t.text) == "SYS" ? "sys_" : "INFORMATION_SCHEMA_";
                    Token merged{TokenKind::Word, name + in[i + 2].text};
                    NoteTable(merged);
                    out.push_back(merged);
                    i += 2;
                    continue;
                }
                if ((product == Product::SqlServer && t.Is("dbo")) ||
                    (product == Product::Informix && t.Is("informix")))
                {
                    ++i;
                    continue;
                }
            }
            if (t.Is("MINUS") && product == Product::Oracle)
            {
                out.push_back({TokenKind::Word, "EXCEPT"});
                continue;
            }
            if (t.Is("FROM") || t.Is("JOIN") || t.Is("UPDATE") || t.Is("INTO") || t.Is("TABLE"))
            {
                inFromList = t.Is("FROM") && depth == 0;
                expectTable = true;
                out.push_back(t);
                continue;
            }
            if (IsClauseKeyword(t) && depth == 0)
                inFromList = false;
            NoteTable(t);
            out.push_back(t);
        }
        if (!limit.empty())
        {
            out.push_back({TokenKind::Word, "LIMIT"});
            out.push_back({TokenKind::Number, limit});
        }
        result.sql = Untokenize(out);
        result.parameterCount = maxParam;
    }

    void NoteTable(const Token& prmToken)
    {
        if (!expectTable)
            return;
        const std::string prmName = StoredName(product, prmToken);
        expectTable = false;
        lastTable = prmName;
        if (inFromList)
            fromTables.push_back(prmName);
        if (result.targetTable.empty() && (result.isInsert || result.isSearchedWrite))
            result.targetTable = prmName;
    }

    size_t Hints(size_t prmOpen)
    {
        const size_t end = SkipParens(prmOpen);
        for (size_t j = prmOpen + 1; j + 1 < end; ++j)
        {
            if (in[j].Is("UPDLOCK") || in[j].Is("XLOCK") || in[j].Is("HOLDLOCK") || in[j].Is("TABLOCKX"))
                if (!lastTable.empty())
                    result.locks.push_back({lastTable, LockMode::Exclusive});
            if (in[j].Is("NOWAIT"))
                result.waitMs = 0;
        }
        return end;
    }

    void EmitParameter(const Token& prmToken)
    {
        if (prmToken.text == "?")
        {
            ++maxParam;
            out.push_back({TokenKind::Parameter, "?" + std::to_string(maxParam)});
            return;
        }
        int number = 0;
        const std::string name = prmToken.text.substr(1);
        if (!name.empty() && std::all_of(name.begin(), name.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            number = std::atoi(name.c_str());
        else
        {
            auto it = namedParams.find(ToUpper(name));
            if (it == namedParams.end())
                it = namedParams.emplace(ToUpper(name), maxParam + 1).first;
            number = it->second;
        }
        if (number < 1)
            throw SyntaxError(product, prmToken.text);
        maxParam = std::max(maxParam, number);
        out.push_back({TokenKind::Parameter, "?" + std::to_string(number)});
    }

    // Keywords that stand for values. Returns true when the token was consumed.
    bool Keyword(const Token& prmToken, size_t& prmIndex)
    {
        if ((product == Product::Oracle && prmToken.Is("SYSDATE")) || prmToken.Is("CURRENT_TIMESTAMP"))
        {
            Append(NowTokens(false));
            return true;
        }
        if (product == Product::Informix && prmToken.Is("TODAY"))
        {
            Append(NowTokens(true));
            return true;
        }
        if (product == Product::Informix && prmToken.Is("CURRENT") && !At(prmIndex + 1, "OF"))
        {
            // CURRENT [YEAR TO SECOND] and similar qualifiers.
            static const char* const units[] = {"YEAR",   "MONTH",  "DAY",     "HOUR",
                                                "MINUTE", "SECOND", "FRACTION"};
            size_t j = prmIndex + 1;
            auto isUnit = [&](size_t k)
            {
                for (const char* u : units)
                    if (At(k, u))
                        return true;
                return false;
            };
            if (isUnit(j))
            {
                ++j;
                if (At(j, "TO") && isUnit(j + 1))
                    j += 2;
                if (At(j, "("))
                    j = SkipParens(j);
                prmIndex = j - 1;
            }
            Append(NowTokens(false));
            return true;
        }
        return false;
    }

    void Append(const std::vector<Token>& prmTokens)
    {
        out.insert(out.end(), prmTokens.begin(), prmTokens.end());
    }

    void Function(const Token& prmToken, size_t& prmIndex)
    {
        const std::string name = prmToken.Upper();
        const bool emptyArgs = At(prmIndex + 2, ")");
        if ((name == "NOW" || name == "GETDATE" || name == "SYSDATETIME") && emptyArgs)
        {
            Append(NowTokens(false));
            prmIndex += 2;
            return;
        }
        if (name == "CURDATE" && emptyArgs)
        {
            Append(NowTokens(true));
            prmIndex += 2;
            return;
        }
        static const std::map<std::string, std::string> renames = {
            {"UCASE", "upper"},      {"LCASE", "lower"},        {"CONCAT", "wq_concat"},
            {"SUBSTRING", "substr"}, {"LEN", "length"},         {"CHAR_LENGTH", "length"},
            {"NVL", "ifnull"},       {"TO_DATE", "wq_to_date"}, {"TO_CHAR", "wq_to_char"},
            {"DECODE", "wq_decode"}, {"DATALENGTH", "length"},  {"ISNULL", "ifnull"}};
        const auto it = renames.find(name);
        out.push_back(it == renames.end() ? prmToken : Token{TokenKind::Word, it->second});
    }
};

bool IsOuterMark(const std::vector<Token>& prmTokens, size_t i)
{
    return i + 2 < prmTokens.size() && prmTokens[i].Is("(") && prmTokens[i + 1].Is("+") &&
           prmTokens[i + 2].Is(")");
}

// Oracle's outer join "FROM a, b WHERE a.x = b.y(+)" as SQLite's "FROM a LEFT JOIN b ON a.x = b.y": the
// conditions of the outermost query's where clause that mark a table with (+) become the ON condition of
// that table, which moves behind the others. Text that does not fit this form is left as it is.
std::vector<Token> OracleOuterJoins(const std::vector<Token>& prmTokens)
{
    using Range = std::pair<size_t, size_t>;
    const std::vector<Token>& t = prmTokens;
    bool marked = false;
    for (size_t i = 0; i < t.size() && !marked; ++i)
        marked = IsOuterMark(t, i);
    if (!marked || t.empty() || !t[0].Is("SELECT"))
        return prmTokens;
    // The outermost FROM list, WHERE clause and what follows.
    size_t from = SIZE_MAX, where = SIZE_MAX, tail = t.size();
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        if (t[i].Is("("))
            ++depth;
        else if (t[i].Is(")"))
            --depth;
        else if (depth == 0 && t[i].kind == TokenKind::Word)
        {
            if (t[i].Is("FROM") && from == SIZE_MAX)
                from = i;
            else if (t[i].Is("WHERE") && from != SIZE_MAX && where == SIZE_MAX)
                where = i;
            else if (where != SIZE_MAX &&
                     (t[i].Is("GROUP") || t[i].Is("ORDER") || t[i].Is("HAVING") || t[i].Is("UNION") ||
                      t[i].Is("MINUS") || t[i].Is("INTERSECT") || t[i].Is("FOR")))
            {
                tail = i;
                break;
            }
        }
    }
    if (from == SIZE_MAX || where == SIZE_MAX)
        return prmTokens;
    // Top-level pieces of [begin, end) split at prmSeparator (the AND of a BETWEEN stays inside).
    auto split = [&](size_t prmBegin, size_t prmEnd, const char* prmSeparator)
    {
        std::vector<Range> parts;
        int level = 0;
        bool between = false;
        size_t start = prmBegin;
        for (size_t i = prmBegin; i < prmEnd; ++i)
        {
            if (t[i].Is("("))
                ++level;
            else if (t[i].Is(")"))
                --level;
            else if (level == 0 && t[i].Is("BETWEEN"))
                between = true;
            else if (level == 0 && t[i].Is(prmSeparator))
            {
                if (between)
                {
                    between = false;
                    continue;
                }
                parts.push_back({start, i});
                start = i + 1;
            }
        }
        parts.push_back({start, prmEnd});
        return parts;
    };
    const std::vector<Range> tables = split(from + 1, where, ",");
    const std::vector<Range> conditions = split(where + 1, tail, "AND");
    // The table each condition marks: the qualifier of the column before its (+).
    std::vector<size_t> joinedBy(conditions.size(), SIZE_MAX);
    std::vector<bool> outer(tables.size(), false);
    for (size_t c = 0; c < conditions.size(); ++c)
        for (size_t i = conditions[c].first; i < conditions[c].second; ++i)
        {
            if (!IsOuterMark(t, i))
                continue;
            if (i < 3 || !t[i - 2].Is(".") || joinedBy[c] != SIZE_MAX)
                return prmTokens;
            const std::string qualifier = ToUpper(t[i - 3].text);
            for (size_t k = 0; k < tables.size(); ++k)
            {
                // "name" or "name alias"
                const Range& r = tables[k];
                const size_t n = r.second - r.first;
                if ((n == 1 || n == 2) && ToUpper(t[r.second - 1].text) == qualifier)
                    joinedBy[c] = k;
            }
            if (joinedBy[c] == SIZE_MAX)
                return prmTokens;
            outer[joinedBy[c]] = true;
        }
    std::vector<Token> out(t.begin(), t.begin() + static_cast<long>(from) + 1);
    auto append = [&](const Range& prmRange, bool prmDropMarks)
    {
        for (size_t i = prmRange.first; i < prmRange.second; ++i)
        {
            if (prmDropMarks && IsOuterMark(t, i))
            {
                i += 2;
                continue;
            }
            out.push_back(t[i]);
        }
    };
    bool first = true;
    for (size_t k = 0; k < tables.size(); ++k)
        if (!outer[k])
        {
            if (!first)
                out.push_back({TokenKind::Punct, ","});
            append(tables[k], false);
            first = false;
        }
    if (first)
        return prmTokens; // every table optional: no form to give it
    for (size_t k = 0; k < tables.size(); ++k)
    {
        if (!outer[k])
            continue;
        out.push_back({TokenKind::Word, "LEFT"});
        out.push_back({TokenKind::Word, "JOIN"});
        append(tables[k], false);
        out.push_back({TokenKind::Word, "ON"});
        bool firstCondition = true;
        for (size_t c = 0; c < conditions.size(); ++c)
            if (joinedBy[c] == k)
            {
                if (!firstCondition)
                    out.push_back({TokenKind::Word, "AND"});
                append(conditions[c], true);
                firstCondition = false;
            }
    }
    bool firstCondition = true;
    for (size_t c = 0; c < conditions.size(); ++c)
        if (joinedBy[c] == SIZE_MAX)
        {
            out.push_back({TokenKind::Word, firstCondition ? "WHERE" : "AND"});
            append(conditions[c], false);
            firstCondition = false;
        }
    out.insert(out.end(), t.begin() + static_cast<long>(tail), t.end());
    return out;
}

} // namespace

Translation TranslateDml(const std::vector<Token>& prmOriginal, Product prmProduct)
{
    const std::vector<Token> rewritten =
        prmProduct == Product::Oracle ? OracleOuterJoins(prmOriginal) : std::vector<Token>();
    const std::vector<Token>& prmTokens = prmProduct == Product::Oracle ? rewritten : prmOriginal;
    Translator tr(prmTokens, prmProduct);
    if (!prmTokens.empty())
    {
        const Token& first = prmTokens[0];
        tr.result.isQuery =
            first.Is("SELECT") || first.Is("WITH") || first.Is("VALUES") || first.Is("PRAGMA");
        tr.result.isInsert = first.Is("INSERT");
        tr.result.isSearchedWrite = first.Is("UPDATE") || first.Is("DELETE");
        if (first.Is("DELETE") && prmTokens.size() > 1 && !prmTokens[1].Is("FROM"))
        {
            // DELETE t WHERE ...: the FROM is optional on all three products.
            std::vector<Token> withFrom = prmTokens;
            withFrom.insert(withFrom.begin() + 1, Token{TokenKind::Word, "FROM"});
            Translator again(withFrom, prmProduct);
            again.result.isSearchedWrite = true;
            again.Run();
            again.result.locks.push_back({again.result.targetTable, LockMode::Exclusive});
            return again.result;
        }
    }
    tr.Run();
    if (tr.result.isSearchedWrite && !tr.result.targetTable.empty())
        tr.result.locks.push_back({tr.result.targetTable, LockMode::Exclusive});
    return tr.result;
}

std::string TranslateExpression(const std::vector<Token>& prmTokens, Product prmProduct)
{
    Translator tr(prmTokens, prmProduct);
    tr.Run();
    return tr.result.sql;
}

} // namespace wqstandin
