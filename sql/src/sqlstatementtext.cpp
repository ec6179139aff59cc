// The text helpers of the statements: splitting value, column and ORDER BY lists, numbers written
// as SQL literals, and the rewriting of ORDER BY names into result column positions. They only
// compose or take apart text and never reach a database.
#include "sqlstatementtext.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "databaseconnection.h"
#include "sqlstatement.h"
#include "wqcoredebug.h"

namespace SQLText
{
WQString Decimal(long prmValue)
{
    return WQString(std::to_string(prmValue));
}

// Splits at ",", dropping nothing (empty items stay).
std::vector<WQString> SplitAtCommas(const WQString& prmList)
{
    std::vector<WQString> items;
    if (prmList.empty())
    {
        return items;
    }
    std::size_t start = 0;
    while (true)
    {
        std::size_t comma = prmList.find(',', start);
        if (comma == std::string::npos)
        {
            items.emplace_back(prmList.substr(start));
            break;
        }
        items.emplace_back(prmList.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// Splits a list of SQL values at ",", except inside a quoted text literal (a doubled "'" inside
// one closes and reopens it, which keeps the count right) or inside parentheses, where a function's
// arguments stay with their function (the date function's text and format).
std::vector<WQString> SplitValuesAtCommas(const WQString& prmList)
{
    std::vector<WQString> items;
    if (prmList.empty())
    {
        return items;
    }
    bool quoted = false;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < prmList.size(); ++i)
    {
        if (prmList[i] == '\'')
        {
            quoted = !quoted;
        }
        else if (!quoted && prmList[i] == '(')
        {
            ++depth;
        }
        else if (!quoted && prmList[i] == ')')
        {
            --depth;
        }
        else if (prmList[i] == ',' && !quoted && depth <= 0)
        {
            items.emplace_back(prmList.substr(start, i - start));
            start = i + 1;
        }
    }
    items.emplace_back(prmList.substr(start));
    return items;
}

// The items of a column list or an ORDER BY list: split as a value list is, blanks trimmed, empty
// items dropped. An unclosed text or parenthesis at the end is an item too, so no text is lost.
std::vector<WQString> SplitOutsideParentheses(const WQString& prmList)
{
    std::vector<WQString> items;
    for (WQString item : SplitValuesAtCommas(prmList))
    {
        item.TrimLeft(" ");
        item.TrimRight(" ");
        if (!item.empty())
        {
            items.push_back(item);
        }
    }
    return items;
}

// The names a result column answers to in an ORDER BY: its expression, and its alias when the
// expression ends in "AS alias" or in a plain name after an operand ("SUM(x) total", not "a + b").
std::vector<WQString> ColumnItemNames(const WQString& prmItem)
{
    std::vector<WQString> names{prmItem};
    std::size_t blank = prmItem.find_last_of(' ');
    if (blank == std::string::npos || prmItem.find(')', blank) != std::string::npos)
    {
        return names;
    }
    WQString alias(prmItem.substr(blank + 1));
    WQString before(prmItem.substr(0, blank));
    before.TrimRight(" ");
    auto isNameChar = [](char prmChar)
    { return std::isalnum(static_cast<unsigned char>(prmChar)) != 0 || prmChar == '_' || prmChar == '"'; };
    if (alias.empty() || before.empty() || !std::all_of(alias.begin(), alias.end(), isNameChar))
    {
        return names;
    }
    char last = before[before.size() - 1];
    if (isNameChar(last) || last == ')' || last == '\'')
    {
        names.push_back(alias);
    }
    return names;
}

bool HoldsPlaceholder(const WQString& prmValue)
{
    if (!prmValue.empty() && prmValue[0] == ':')
    {
        return true;
    }
    // A "?" inside a text literal is part of the text.
    bool quoted = false;
    for (char c : prmValue)
    {
        if (c == '\'')
        {
            quoted = !quoted;
        }
        else if (c == '?' && !quoted)
        {
            return true;
        }
    }
    return false;
}
} // namespace SQLText

using SQLText::ColumnItemNames;
using SQLText::SplitAtCommas;
using SQLText::SplitOutsideParentheses;
using SQLText::SplitValuesAtCommas;

void SQLStatement::FormatNumber(double prmValue, char* prmBufP)
{
    WQASSERT(DatabaseConnection::DefaultConnection() != 0);
    WQASSERT(prmBufP != 0);
    if (prmBufP == nullptr)
    {
        return;
    }
    std::snprintf(prmBufP, SQLText::NUMBER_TEXT_SIZE, "%.15g", prmValue);
    const struct lconv* curLcl = std::localeconv();
    WQASSERT(strlen(curLcl->decimal_point) == 1);
    // The C locale has no thousands separator at all; only a one-character one can be mapped.
    if (*curLcl->thousands_sep != '\0')
    {
        WQASSERT(strlen(curLcl->thousands_sep) == 1);
    }
    char decimalPoint = curLcl->decimal_point[0];
    char thousandsSep = strlen(curLcl->thousands_sep) == 1 ? curLcl->thousands_sep[0] : '\0';
    if (decimalPoint == '.' && (thousandsSep == ',' || thousandsSep == '\0'))
    {
        return;
    }
    for (char* p = prmBufP; *p != '\0'; ++p)
    {
        if (*p == decimalPoint)
        {
            *p = '.';
        }
        else if (thousandsSep != '\0' && *p == thousandsSep)
        {
            *p = ',';
        }
    }
}

namespace
{
// Where the statement's own ORDER BY starts in its upper-case text: the last one outside parentheses
// (a sub-select's stays with it) and outside text literals; WQNPOS when there is none.
std::size_t FindOwnOrderBy(const WQString& prmUpperText)
{
    std::size_t orderPos = WQNPOS;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < prmUpperText.size(); ++i)
    {
        const char c = prmUpperText[i];
        if (c == '\'')
        {
            quoted = !quoted;
        }
        else if (!quoted)
        {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (depth == 0 && prmUpperText.compare(i, 8, "ORDER BY") == 0)
            {
                orderPos = i;
            }
        }
    }
    return orderPos;
}
} // namespace

void SQLSelect::OrderByPositions(WQString& prmText, const WQString& prmColumnList)
{
    WQString text(prmText);
    text.ToUpper();
    WQString columns(prmColumnList);
    columns.ToUpper();

    // Each result column answers to its whole expression and to its alias, if it has one.
    std::vector<std::vector<WQString>> namesV;
    for (const WQString& item : SplitOutsideParentheses(columns))
    {
        namesV.push_back(ColumnItemNames(item));
    }

    std::size_t orderPos = FindOwnOrderBy(text);
    if (orderPos == WQNPOS)
    {
        return;
    }
    std::size_t partPos = orderPos + 9;
    if (partPos > text.size())
    {
        return;
    }
    // The items as written, beside their upper-case forms: an item that names no result column, and
    // what follows a direction ("NULLS LAST", a locking clause), stay as they were written.
    const std::vector<WQString> writtenV = SplitOutsideParentheses(prmText.SubString(partPos));
    const std::vector<WQString> itemsV = SplitOutsideParentheses(text.SubString(partPos));
    WQString result;
    bool anyPosition = false;
    for (std::size_t k = 0; k < itemsV.size() && k < writtenV.size(); ++k)
    {
        WQString item = itemsV[k];
        WQString direction(" ASC");
        std::size_t cut = item.Find(" DESC");
        std::size_t keywordLength = 5;
        if (cut == WQNPOS)
        {
            cut = item.Find(" ASC");
            keywordLength = 4;
        }
        if (cut != WQNPOS)
        {
            direction = keywordLength == 5 ? " DESC" : " ASC";
            direction += writtenV[k].SubString(cut + keywordLength);
            item.erase(cut);
        }
        item.TrimLeft(" ");
        item.TrimRight(" ");
        bool named = false;
        for (std::size_t i = 0; i < namesV.size(); ++i)
        {
            if (std::find(namesV[i].begin(), namesV[i].end(), item) != namesV[i].end())
            {
                result += result.empty() ? "" : ", ";
                result += std::to_string(i + 1);
                result += direction;
                named = true;
            }
        }
        if (!named)
        {
            result += result.empty() ? "" : ", ";
            result += writtenV[k];
        }
        anyPosition = anyPosition || named;
    }
    if (anyPosition)
    {
        prmText.erase(partPos);
        prmText += result;
    }
}

int SQLSelect::ColumnPosition(const WQString& prmColumnName, const WQString& prmColumnList)
{
    // The name must be a whole item of the list, not a part of another item's name.
    std::vector<WQString> itemsV = SplitAtCommas(prmColumnList);
    for (std::size_t i = 0; i < itemsV.size(); ++i)
    {
        itemsV[i].TrimLeft(" ");
        itemsV[i].TrimRight(" ");
        if (itemsV[i] == prmColumnName)
        {
            return static_cast<int>(i) + 1;
        }
    }
    WQASSERT(("Default assertion failed", 0));
    return 0;
}

bool SQLSelect::FirstListItem(WQString& prmList, WQString& prmOutput)
{
    std::size_t start = prmList.find_first_not_of(" ,");
    if (start == std::string::npos)
    {
        prmList.clear();
    }
    else if (start > 0)
    {
        prmList.erase(0, start);
    }
    std::size_t comma = prmList.find(',');
    prmOutput = comma == std::string::npos ? prmList : WQString(prmList.substr(0, comma));
    return !prmOutput.empty();
}

std::vector<WQString> SQLInsertUpdate::SplitAssignmentList(const WQString& prmList)
{
    return SplitValuesAtCommas(prmList);
}
