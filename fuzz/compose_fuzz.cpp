// Statement composition: IN lists, literal and identifier appends, names for DDL, ORDER BY positions
// and the texts of SQLException, each checked against what it must mean where that is cheap.
//
// The first input byte chooses the check; the rest is its material.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sqlddlname.h"
#include "sqlexception.h"
#include "sqlstatement.h"
#include "sqlutilities.h"
#include "sqlwhere.h"

namespace
{
void Require(bool prmCondition)
{
    if (!prmCondition)
    {
        __builtin_trap();
    }
}

// The IN list as it must read: chunks of at most 254 values, the first opened by " IN (" (or " ("
// without IN), the others by " OR col IN (" (without IN the caller's own " IN " and the chunk's " ("
// leave two blanks).
void CheckInList(const std::string& prmData)
{
    std::vector<std::int32_t> valuesV;
    for (std::size_t i = 1; i + 4 <= prmData.size(); i += 4)
    {
        std::int32_t v;
        std::memcpy(&v, prmData.data() + i, 4);
        valuesV.push_back(v);
    }
    const bool withIn = !prmData.empty() && (prmData[0] & 1) != 0;
    std::string expected = withIn ? " IN (" : " (";
    for (std::size_t i = 0; i < valuesV.size(); ++i)
    {
        if (i > 0)
        {
            expected += i % SQL_IN_LIST_CHUNK != 0 ? "," : withIn ? ") OR col IN (" : ") OR col IN  (";
        }
        expected += std::to_string(valuesV[i]);
    }
    expected += ")";

    WQString text("col");
    AppendInList(text, valuesV, withIn, WQString("col"));
    Require(std::string("col") + expected == text.c_str());

    std::vector<SQLId> idsV(valuesV.begin(), valuesV.end());
    WQString idText("col");
    AppendInList(idText, idsV, withIn, WQString("col"));
    Require(text == idText);
}

// A character literal reads back as the text it quotes.
void CheckLiteral(const std::string& prmText)
{
    const std::string literal = SQLQuoteLiteral(prmText.c_str()).c_str();
    Require(literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'');
    std::string read;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i)
    {
        if (literal[i] == '\'')
        {
            Require(literal[i + 1] == '\'' && i + 2 < literal.size());
            ++i;
        }
        read += literal[i];
    }
    Require(read == prmText);
}

// The identifier one quoted name stands for, when the text is exactly one such name.
bool Unquote(const std::string& prmText, char prmOpen, char prmClose, std::string& prmName)
{
    if (prmText.size() < 2 || prmText.front() != prmOpen || prmText.back() != prmClose)
    {
        return false;
    }
    prmName.clear();
    for (std::size_t i = 1; i + 1 < prmText.size(); ++i)
    {
        if (prmText[i] == prmClose)
        {
            if (i + 2 >= prmText.size() || prmText[i + 1] != prmClose)
            {
                return false;
            }
            ++i;
        }
        prmName += prmText[i];
    }
    return true;
}

// Nothing in an unquoted name can end it or start another part of the statement.
bool IsHarmlessUnquoted(const std::string& prmText)
{
    for (unsigned char c : prmText)
    {
        if (!(std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c == '.' || c >= 0x80))
        {
            return false;
        }
    }
    return !prmText.empty();
}

void CheckDDLName(const std::string& prmName, SQLDDLDialect prmDialect)
{
    std::string written;
    try
    {
        written = SQLDDLName(WQString(prmName.c_str()), prmDialect).c_str();
    }
    catch (const SQLException& e)
    {
        Require(!e.GetMessage().empty()); // refused, and says so
        return;
    }
    if (IsHarmlessUnquoted(written))
    {
        Require(written == prmName);
        return;
    }
    const char open = prmDialect == SQLDDLDialect::SqlServer ? '[' : '"';
    const char close = prmDialect == SQLDDLDialect::SqlServer ? ']' : '"';
    std::string name;
    bool quoted = Unquote(written, open, close, name);
    if (!quoted && prmDialect == SQLDDLDialect::SqlServer)
    {
        quoted = Unquote(written, '"', '"', name);
    }
    Require(quoted);
    // Either the name was quoted here, or the caller's own well-formed quoted name went through.
    Require(name == prmName || written == prmName);
}

void CheckExceptionText(const std::string& prmData)
{
    const std::size_t cut = prmData.find('\n');
    const std::string message = prmData.substr(0, cut);
    const std::string statement = cut == std::string::npos ? std::string() : prmData.substr(cut + 1);
    const SQLException error(message.c_str(), nullptr, 1, WQString(statement.c_str()));
    std::string expected = message.c_str();
    const std::string kept = statement.c_str();
    if (!kept.empty())
    {
        expected += "\nSQLStatement: ";
        for (char c : kept)
        {
            expected += c;
            if (c == ',')
            {
                expected += ' ';
            }
        }
    }
    Require(expected == error.GetText());
    const SQLException copy(error);
    Require(expected == copy.GetText());
}

void CheckOrderBy(const std::string& prmData)
{
    const std::size_t cut = prmData.find('\n');
    WQString text((std::string("SELECT a FROM t ORDER BY ") + prmData.substr(0, cut)).c_str());
    const WQString columns(cut == std::string::npos ? "" : prmData.substr(cut + 1).c_str());
    try
    {
        SQLSelect::OrderByPositions(text, columns);
    }
    catch (const SQLException&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* prmDataP, std::size_t prmSize)
{
    if (prmSize < 1)
    {
        return 0;
    }
    const std::string data(reinterpret_cast<const char*>(prmDataP + 1), prmSize - 1);
    // Texts handed on as zero-terminated strings end at their first zero byte.
    const std::string text = data.c_str();
    switch (prmDataP[0] % 6)
    {
    case 0:
        CheckInList(data);
        break;
    case 1:
        CheckLiteral(text);
        break;
    case 2:
        CheckDDLName(text, SQLDDLDialect::SqlServer);
        CheckDDLName(text, SQLDDLDialect::Informix);
        CheckDDLName(text, SQLDDLDialect::Oracle);
        CheckDDLName(text, SQLDDLDialect::PostgreSql);
        break;
    case 3:
        CheckExceptionText(data);
        break;
    case 4:
        CheckOrderBy(data);
        break;
    default:
    {
        // Identifier and integer appends read back as their values; the NULL identifier as NULL.
        std::int32_t v = 0;
        std::memcpy(&v, data.data(), data.size() < 4 ? data.size() : 4);
        WQString appended;
        appended << static_cast<int>(v);
        Require(std::to_string(v) == appended.c_str());
        WQString idText;
        idText << SQLId(v);
        Require(std::string(v == SQLId::INV_ID ? " NULL" : std::to_string(v)) == idText.c_str());
        break;
    }
    }
    return 0;
}
