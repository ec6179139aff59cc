// Tokenizing the products' SQL, the products' rules for names, and the schema the translation reads.
#include "standinparser.h"
#include "standinscripts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wqstandin
{

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which bytes of 0x80 and above can be as plain char. In the default C locale
// those bytes stay as they are, so UTF-8 letters are not damaged.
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

// Finds the pattern anywhere, also inside a longer word, and an empty pattern is found in any
// text.
bool ContainsNoCase(const std::string& prmText, const std::string& prmPattern)
{
    return ToUpper(prmText).find(ToUpper(prmPattern)) != std::string::npos;
}

// Strings, quoted names, numbers and parameters never match, so 'SET' or "IN" in quotes cannot
// pass for a keyword. Punctuation does match, which lets callers write Is("=") or Is(".").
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

// The rows are filled by position, so a field added to ProductRules needs its value at the same
// place in all three rows. The table is static, so the returned reference stays valid after the
// call.
const ProductRules& Rules(Product prmProduct)
{
    static const ProductRules rules[] = {
        {Product::SqlServer, NameCase::AsWritten, false, ConstraintNaming::Hashed, -1, false, false, false,
         false, false, true, true, false, "", true, false, true, true},
        {Product::Informix, NameCase::Lower, false, ConstraintNaming::TableAndId, 0, false, true, true, true,
         true, false, false, true, "", false, true, false, false},
        {Product::Oracle, NameCase::Upper, true, ConstraintNaming::SystemNumbered, -1, true, true, false,
         false, true, false, false, false, "50", false, false, true, false},
    };
    for (const ProductRules& r : rules)
    {
        if (r.product == prmProduct)
        {
            return r;
        }
    }
    // A product without a row of its own gets the SQL Server rules.
    return rules[0];
}

// Gives the form under which a name is looked up. A quoted name keeps its case; an unquoted Orders
// becomes ORDERS on Oracle and orders on Informix, and stays Orders on SQL Server.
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

// Must agree with SameStoredName: both follow namesKeepCase, one for comparisons inside SQLite and
// the other for comparisons in C++. If they differed, a name could match in a query and fail in
// the code around it.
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
// Digits and $ may continue a word but not start one. @ and # may do both, so SQL Server's
// @variable and #table are each read as a single word.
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

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Where the blank or comment at prmStart ends; prmStart itself when none starts there.
size_t SkipBlank(const std::string& prmText, size_t prmStart)
{
    const size_t n = prmText.size();
    size_t i = prmStart;
    // Takes one blank per call; Tokenize calls again until nothing is skipped. prmStart must lie
    // inside the text, which the loop condition there ensures.
    if (std::isspace(static_cast<unsigned char>(prmText[i])))
    {
        return i + 1;
    }
    // Stops at the line break without taking it; the next call skips it as a blank.
    if (prmText[i] == '-' && i + 1 < n && prmText[i + 1] == '-')
    {
        while (i < n && prmText[i] != '\n')
        {
            ++i;
        }
        return i;
    }
    if (prmText[i] == '/' && i + 1 < n && prmText[i + 1] == '*')
    {
        const size_t end = prmText.find("*/", i + 2);
        return end == std::string::npos ? n : end + 2;
    }
    return i;
}

// A string literal or a quoted name from its opening quote; answers the position after its close.
size_t ReadQuoted(const std::string& prmText, size_t prmStart, Product prmProduct, Token& prmToken)
{
    const size_t n = prmText.size();
    const char open = prmText[prmStart];
    const char close = open == '[' ? ']' : open;
    std::string text;
    size_t j = prmStart + 1;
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
    // The text ended before the closing quote. The error shows at most 20 characters, counted from
    // the opening quote.
    if (!closed)
    {
        throw SyntaxError(prmProduct, prmText.substr(prmStart, 20));
    }
    // Just the single quote makes a string; double quotes and brackets make a quoted name. The
    // stored text has no outer quotes and its doubled quotes are reduced to one, so Untokenize has
    // to put both back.
    prmToken = {open == '\'' ? TokenKind::String : TokenKind::Quoted, text};
    return j + 1;
}

// The end of a number: digits with at most one point, then an exponent when digits follow its sign.
// A second point starts the next token, as it does for the products.
size_t NumberEnd(const std::string& prmText, size_t prmStart)
{
    const size_t n = prmText.size();
    size_t j = prmStart;
    bool point = false;
    // For 1.2.3 the loop stops at the second point: the token is 1.2, and .3 is read next as a
    // number of its own.
    while (j < n && (IsDigit(prmText[j]) || (prmText[j] == '.' && !point)))
    {
        point = point || prmText[j] == '.';
        ++j;
    }
    // The exponent is taken only if a digit really follows: 1e5 and 1e-5 are whole numbers, while
    // 1e ends after the 1 and leaves the e to start a word.
    if (j < n && (prmText[j] == 'e' || prmText[j] == 'E') && j + 1 < n &&
        (IsDigit(prmText[j + 1]) ||
         ((prmText[j + 1] == '-' || prmText[j + 1] == '+') && j + 2 < n && IsDigit(prmText[j + 2]))))
    {
        // Steps over the e and the character after it, which is either the sign or the first
        // digit; both were checked above.
        j += 2;
        while (j < n && IsDigit(prmText[j]))
        {
            ++j;
        }
    }
    return j;
}

// May answer prmStart itself, which is how a bare ? without a number becomes a parameter of one
// character.
size_t DigitsEnd(const std::string& prmText, size_t prmStart)
{
    size_t j = prmStart;
    while (j < prmText.size() && IsDigit(prmText[j]))
    {
        ++j;
    }
    return j;
}

// Does not check how the word starts; the caller has done so. Oracle's :1 relies on this, as its
// name begins with a digit.
size_t WordEnd(const std::string& prmText, size_t prmStart)
{
    size_t j = prmStart;
    while (j < prmText.size() && IsWordChar(prmText[j]))
    {
        ++j;
    }
    return j;
}

// An operator of two characters or any other single character.
size_t PunctEnd(const std::string& prmText, size_t prmStart)
{
    // The pairs are tried before the single character; otherwise <= would be split into < and =.
    static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
    for (const char* op : twoChar)
    {
        if (prmStart + 1 < prmText.size() && prmText[prmStart] == op[0] && prmText[prmStart + 1] == op[1])
        {
            return prmStart + 2;
        }
    }
    return prmStart + 1;
}

// The token that starts at prmStart (not a blank); answers the position after it.
size_t ReadToken(const std::string& prmText, size_t prmStart, Product prmProduct, Token& prmToken)
{
    const size_t n = prmText.size();
    const size_t i = prmStart;
    const char c = prmText[i];
    // A bracket opens a name on SQL Server alone; for the other products it is ordinary
    // punctuation.
    if (c == '\'' || c == '"' || (c == '[' && prmProduct == Product::SqlServer))
    {
        return ReadQuoted(prmText, i, prmProduct, prmToken);
    }
    // N'text': a literal of the national character set, the same text here.
    if ((c == 'N' || c == 'n') && i + 1 < n && prmText[i + 1] == '\'' && Rules(prmProduct).nationalLiterals)
    {
        // Reading starts at the quote, so the N is dropped and the token is a plain string. This
        // test has to come before the one for words, which would take the N as a name.
        return ReadQuoted(prmText, i + 1, prmProduct, prmToken);
    }
    TokenKind kind = TokenKind::Punct;
    size_t end = 0;
    // A point followed by a digit starts a number, as in .5; any other point is punctuation.
    if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(prmText[i + 1])))
    {
        kind = TokenKind::Number;
        end = NumberEnd(prmText, i);
    }
    else if (c == '?')
    {
        kind = TokenKind::Parameter;
        end = DigitsEnd(prmText, i + 1);
    }
    else if (c == ':' && prmProduct == Product::Oracle && i + 1 < n && IsWordChar(prmText[i + 1]))
    {
        kind = TokenKind::Parameter;
        end = WordEnd(prmText, i + 1);
    }
    else if (IsWordStart(c))
    {
        kind = TokenKind::Word;
        end = WordEnd(prmText, i);
    }
    else
    {
        end = PunctEnd(prmText, i);
    }
    // Each branch ends at least one character after i, and Tokenize depends on that to come to an
    // end.
    prmToken = {kind, prmText.substr(i, end - i)};
    return end;
}

} // namespace

// Blanks and comments leave no token, so a text made of nothing else gives an empty vector, which
// Classify takes as an empty statement. An unclosed quote throws; the StatementImpl constructor
// keeps that error until the statement is executed.
std::vector<Token> Tokenize(const std::string& prmText, Product prmProduct)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < prmText.size())
    {
        const size_t skipped = SkipBlank(prmText, i);
        if (skipped != i)
        {
            i = skipped;
            continue;
        }
        Token token{TokenKind::Punct, std::string()};
        i = ReadToken(prmText, i, prmProduct, token);
        out.push_back(std::move(token));
    }
    return out;
}

// Doubles each inner double quote so that the name cannot end early: a"b becomes "a""b".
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

// The same for string literals with the single quote: it's becomes 'it''s'.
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

// Writes the tokens from prmBegin up to, but not including, prmEnd as text that can be tokenized
// again. The original spacing and comments are lost.
std::string Untokenize(const std::vector<Token>& prmTokens, size_t prmBegin, size_t prmEnd)
{
    std::string out;
    // An end beyond the last token is allowed and means the rest of the statement.
    prmEnd = std::min(prmEnd, prmTokens.size());
    bool glue = true;
    for (size_t i = prmBegin; i < prmEnd; ++i)
    {
        const Token& t = prmTokens[i];
        // No blank goes before a comma, a closing parenthesis or a point, nor between a word and
        // its opening parenthesis. The tokens of SELECT COUNT ( * ) FROM t thus become SELECT
        // COUNT(*) FROM t.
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
        // A name written in brackets comes back in double quotes: [a b] becomes "a b".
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
            // The name as recorded is returned, not the one asked for, as the two may differ in
            // case.
            return rows[0][0];
        }
    }
    // A view: SQLite knows the name (without regard to case), and it is no table of another case.
    const bool engine = prmName.rfind("_wq", 0) == 0 || ToLower(prmName).rfind("sqlite_", 0) == 0;
    // The last query matters when names keep their case. If the table is ORDERS and orders is
    // asked for, the first lookup finds nothing but SQLite still knows the name; without this
    // check the table would be taken for a view.
    if (engine || ObjectSchema(db_, prmName).empty() ||
        !Query(db_, "SELECT 1 FROM _wq_tables WHERE name = ?1 COLLATE NOCASE", {prmName}).empty())
    {
        return std::string();
    }
    return prmName;
}

GeneratedColumn DatabaseSchema::Generated(const std::string& prmTable) const
{
    return FindGenerated(db_, prmTable);
}

bool DatabaseSchema::IsView(const std::string& prmName) const
{
    return !Query(db_, "SELECT 1 FROM _wq_views WHERE name = ?1", {prmName}).empty();
}

bool DatabaseSchema::IsCatalogue(const std::string& prmTable) const
{
    return !Query(db_, "SELECT 1 FROM _wq_catalog WHERE name = ?1", {prmTable}).empty();
}

std::vector<std::pair<std::string, std::string>> DatabaseSchema::Columns(const std::string& prmTable) const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : Query(db_, "SELECT name, type FROM pragma_table_info(?1, ?2)",
                               {prmTable, PragmaSchema(db_, prmTable)}))
    {
        out.emplace_back(r[0], r[1]);
    }
    return out;
}

} // namespace wqstandin
