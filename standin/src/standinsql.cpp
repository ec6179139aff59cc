// Tokenizing the products' SQL, the products' rules for names, and the schema the translation reads.
#include "standinparser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wqstandin
{

std::string ToUpper(std::string prmText)
{
    for (char& c : prmText)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return prmText;
}

std::string ToLower(std::string prmText)
{
    for (char& c : prmText)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return prmText;
}

bool ContainsNoCase(const std::string& prmText, const std::string& prmPattern)
{
    return ToUpper(prmText).find(ToUpper(prmPattern)) != std::string::npos;
}

bool Token::Is(const char* prmWord) const
{
    if (kind != TokenKind::Word && kind != TokenKind::Punct)
    {
        return false;
    }
    return strcasecmp(text.c_str(), prmWord) == 0;
}

std::string Token::Upper() const
{
    return ToUpper(text);
}

const ProductRules& Rules(Product prmProduct)
{
    static const ProductRules rules[] = {
        {Product::SqlServer, NameCase::AsWritten, false, ConstraintNaming::Hashed, -1, false, false, false,
         false, false, true, true, false, ""},
        {Product::Informix, NameCase::Lower, false, ConstraintNaming::TableAndId, 0, false, true, true, true,
         false, false, false, true, ""},
        {Product::Oracle, NameCase::Upper, true, ConstraintNaming::SystemNumbered, -1, true, true, false,
         false, true, false, false, false, "50"},
    };
    for (const ProductRules& r : rules)
    {
        if (r.product == prmProduct)
        {
            return r;
        }
    }
    return rules[0];
}

std::string StoredName(Product prmProduct, const Token& prmToken)
{
    if (prmToken.kind == TokenKind::Quoted)
    {
        return prmToken.text;
    }
    switch (Rules(prmProduct).unquotedNames)
    {
    case NameCase::Upper:
        return ToUpper(prmToken.text);
    case NameCase::Lower:
        return ToLower(prmToken.text);
    case NameCase::AsWritten:
        break;
    }
    return prmToken.text;
}

const char* NameCollation(Product prmProduct)
{
    return Rules(prmProduct).namesKeepCase ? "BINARY" : "NOCASE";
}

bool SameStoredName(Product prmProduct, const std::string& prmA, const std::string& prmB)
{
    return Rules(prmProduct).namesKeepCase ? prmA == prmB : strcasecmp(prmA.c_str(), prmB.c_str()) == 0;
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
            {
                ++i;
            }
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
            {
                throw SyntaxError(prmProduct, prmText.substr(i, 20));
            }
            out.push_back({c == '\'' ? TokenKind::String : TokenKind::Quoted, text});
            i = j + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(prmText[i + 1]))))
        {
            size_t j = i;
            while (j < n && (std::isdigit(static_cast<unsigned char>(prmText[j])) || prmText[j] == '.'))
            {
                ++j;
            }
            if (j < n && (prmText[j] == 'e' || prmText[j] == 'E') && j + 1 < n &&
                (std::isdigit(static_cast<unsigned char>(prmText[j + 1])) ||
                 ((prmText[j + 1] == '-' || prmText[j + 1] == '+') && j + 2 < n &&
                  std::isdigit(static_cast<unsigned char>(prmText[j + 2])))))
            {
                j += 2;
                while (j < n && std::isdigit(static_cast<unsigned char>(prmText[j])))
                {
                    ++j;
                }
            }
            out.push_back({TokenKind::Number, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == '?')
        {
            size_t j = i + 1;
            while (j < n && std::isdigit(static_cast<unsigned char>(prmText[j])))
            {
                ++j;
            }
            out.push_back({TokenKind::Parameter, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == ':' && prmProduct == Product::Oracle && i + 1 < n && IsWordChar(prmText[i + 1]))
        {
            size_t j = i + 1;
            while (j < n && IsWordChar(prmText[j]))
            {
                ++j;
            }
            out.push_back({TokenKind::Parameter, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        if (IsWordStart(c))
        {
            size_t j = i;
            while (j < n && IsWordChar(prmText[j]))
            {
                ++j;
            }
            out.push_back({TokenKind::Word, prmText.substr(i, j - i)});
            i = j;
            continue;
        }
        static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
        bool matched = false;
        for (const char* op : twoChar)
        {
            if (i + 1 < n && prmText[i] == op[0] && prmText[i + 1] == op[1])
            {
                out.push_back({TokenKind::Punct, op});
                i += 2;
                matched = true;
                break;
            }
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
        {
            out += '"';
        }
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
        {
            out += '\'';
        }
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
        {
            out += ' ';
        }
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

DatabaseSchema::DatabaseSchema(sqlite3* prmDb) : db_(prmDb) {}

std::string DatabaseSchema::FindTable(const std::string& prmName) const
{
    // The user's tables by the product's rule for names, the engine's catalogue views without regard to
    // case, then the user's views. Each is a lookup by name, whatever the number of tables.
    for (const char* sql :
         {"SELECT name FROM _wq_tables WHERE name = ?1", "SELECT name FROM _wq_catalog WHERE name = ?1"})
    {
        const auto rows = Query(db_, sql, {prmName});
        if (!rows.empty())
        {
            return rows[0][0];
        }
    }
    // A view: SQLite knows the name (without regard to case), and it is no table of another case.
    const bool engine = prmName.rfind("_wq", 0) == 0 || ToLower(prmName).rfind("sqlite_", 0) == 0;
    if (engine || Query(db_, "SELECT 1 FROM pragma_table_info(?1) LIMIT 1", {prmName}).empty() ||
        !Query(db_, "SELECT 1 FROM _wq_tables WHERE name = ?1 COLLATE NOCASE", {prmName}).empty())
    {
        return std::string();
    }
    return prmName;
}

bool DatabaseSchema::IsCatalogue(const std::string& prmTable) const
{
    return !Query(db_, "SELECT 1 FROM _wq_catalog WHERE name = ?1", {prmTable}).empty();
}

std::vector<std::pair<std::string, std::string>> DatabaseSchema::Columns(const std::string& prmTable) const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : Query(db_, "SELECT name, type FROM pragma_table_info(?1)", {prmTable}))
    {
        out.emplace_back(r[0], r[1]);
    }
    return out;
}

} // namespace wqstandin
