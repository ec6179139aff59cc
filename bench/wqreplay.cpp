// The journal's lines, the select list of a query's text, and the replay through the version 7 call
// interface, written as a client of that library writes it: linked against it, calling its entry
// points directly on data areas of its own.
#include "wqreplay.h"

#include "ociapi.h"
#include "wqcorestring.h"

#include <cctype>
#include <vector>

namespace wqreplay
{

bool ParseJournalLine(const std::string& prmLine, JournalRecord& prmRecord)
{
    const std::size_t first = prmLine.find('\t');
    const std::size_t second = first == std::string::npos ? first : prmLine.find('\t', first + 1);
    if (second == std::string::npos)
    {
        return false;
    }
    prmRecord.session = prmLine.substr(0, first);
    prmRecord.kind = prmLine.substr(first + 1, second - first - 1);
    prmRecord.text = WQUnescapeField(prmLine.substr(second + 1));
    return true;
}

namespace
{

bool IsWordChar(char prmChar)
{
    return std::isalnum(static_cast<unsigned char>(prmChar)) != 0 || prmChar == '_' || prmChar == '$' ||
           prmChar == '#';
}

std::string Upper(std::string prmWord)
{
    for (char& c : prmWord)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return prmWord;
}

// Index just past what starts at prmAt when that is a quoted text or name or a comment, else prmAt.
std::size_t SkipQuotedOrComment(const std::string& prmText, std::size_t prmAt)
{
    const char c = prmText[prmAt];
    const char next = prmAt + 1 < prmText.size() ? prmText[prmAt + 1] : '\0';
    std::size_t end = std::string::npos;
    if (c == '\'' || c == '"')
    {
        end = prmText.find(c, prmAt + 1); // a doubled quote reads as two texts side by side
        return end == std::string::npos ? prmText.size() : end + 1;
    }
    if (c == '-' && next == '-')
    {
        end = prmText.find('\n', prmAt);
        return end == std::string::npos ? prmText.size() : end + 1;
    }
    if (c == '/' && next == '*')
    {
        end = prmText.find("*/", prmAt + 2);
        return end == std::string::npos ? prmText.size() : end + 2;
    }
    return prmAt;
}

} // namespace

int SelectListLength(const std::string& prmText)
{
    int depth = 0;
    int level = -1; // the depth of the query's first word
    bool inList = false;
    int items = 0;
    for (std::size_t i = 0; i < prmText.size();)
    {
        const std::size_t skipped = SkipQuotedOrComment(prmText, i);
        if (skipped != i)
        {
            i = skipped;
            continue;
        }
        const char c = prmText[i];
        if (!IsWordChar(c))
        {
            if (c == '(')
            {
                ++depth;
            }
            else if (c == ')')
            {
                --depth;
            }
            else if (c == ',' && inList && depth == level)
            {
                ++items;
            }
            if (inList && depth < level)
            {
                break; // the end of a query in parentheses
            }
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < prmText.size() && IsWordChar(prmText[i]))
        {
            ++i;
        }
        const std::string word = Upper(prmText.substr(start, i - start));
        if (level < 0)
        {
            if (word != "SELECT" && word != "WITH")
            {
                return 0;
            }
            level = depth;
        }
        if (depth != level)
        {
            continue;
        }
        if (!inList && word == "SELECT")
        {
            inList = true;
            items = 1;
        }
        else if (inList && (word == "FROM" || word == "UNION" || word == "INTERSECT" || word == "MINUS"))
        {
            break;
        }
    }
    return inList ? items : 0;
}

namespace
{

using namespace wqoci;

// The logon data area and the host data area after it, zero-filled, as the library expects them.
struct LogonRecord
{
    DataArea lda;
    ub1 hda[kHostDataAreaSize];
};
static_assert(sizeof(LogonRecord) == kLogonRecordSize, "the logon record is 1088 bytes");

// Each column is read as a zero-terminated string of up to this many bytes, as the ODBC replay reads
// its columns as text.
constexpr sword kValueSize = 256;

text* Text(const std::string& prmText)
{
    return reinterpret_cast<text*>(const_cast<char*>(prmText.c_str()));
}

std::string Message(LogonRecord& prmLogon, sword prmCode)
{
    text buffer[512] = {};
    (void)oerhms(&prmLogon.lda, static_cast<sb2>(prmCode), buffer, sizeof(buffer));
    return reinterpret_cast<const char*>(buffer);
}

class OciSession
{
public:
    OciSession(const std::string& prmHost, const std::string& prmUser)
    {
        const std::string password = "p";
        const sword rc =
            olog(&logon_.lda, logon_.hda, Text(prmUser), -1, Text(password), -1, Text(prmHost), -1, 0);
        if (rc != 0)
        {
            throw std::runtime_error("log-on to " + prmHost + " failed: " + Message(logon_, rc));
        }
    }
    ~OciSession()
    {
        // The log-off commits; work the recorded session left uncommitted is undone first.
        if (!logOffCommits_)
        {
            (void)orol(&logon_.lda);
        }
        (void)ologof(&logon_.lda);
    }
    OciSession(const OciSession&) = delete;
    OciSession& operator=(const OciSession&) = delete;

    // Results are not examined, as the recorded run may have seen them fail.
    void Commit() { (void)ocom(&logon_.lda); }
    void Rollback() { (void)orol(&logon_.lda); }
    void CommitAtLogOff() { logOffCommits_ = true; }

    bool Run(const std::string& prmText, ReplayCounts& prmCounts)
    {
        DataArea cursor{};
        if (oopen(&cursor, &logon_.lda, nullptr, -1, -1, nullptr, -1) != 0)
        {
            throw std::runtime_error("oopen failed: " + Message(logon_, cursor.returnCode));
        }
        bool ran = oparse(&cursor, Text(prmText), static_cast<sb4>(prmText.size()), 1, 2) == 0 &&
                   oexec(&cursor) == 0;
        const int columns = ran ? SelectListLength(prmText) : 0;
        if (columns > 0)
        {
            ran = FetchAll(cursor, columns, prmText, prmCounts);
        }
        (void)oclose(&cursor);
        return ran;
    }

private:
    // Defines every column of the select list as text and fetches row by row to the end.
    bool FetchAll(DataArea& prmCursor, int prmColumns, const std::string& prmText, ReplayCounts& prmCounts)
    {
        const std::size_t columns = static_cast<std::size_t>(prmColumns);
        values_.resize(columns * kValueSize);
        indicators_.resize(columns);
        lengths_.resize(columns);
        for (std::size_t column = 0; column < columns; ++column)
        {
            if (odefin(&prmCursor, static_cast<sword>(column + 1), &values_[column * kValueSize], kValueSize,
                       kTypeString, -1, &indicators_[column], nullptr, -1, -1, &lengths_[column],
                       nullptr) != 0)
            {
                return false;
            }
        }
        for (;;)
        {
            const sword rc = ofen(&prmCursor, 1);
            if (rc == kNoDataFound)
            {
                return true;
            }
            if (rc == kNotInSelectList)
            {
                throw std::runtime_error("the replay read more columns than the query selects: " + prmText);
            }
            if (rc != 0 && rc != kFetchedNull && rc != kTruncated)
            {
                return false;
            }
            ++prmCounts.rows;
            prmCounts.values += prmColumns;
        }
    }

    LogonRecord logon_{};
    bool logOffCommits_ = false;
    std::vector<ub1> values_;
    std::vector<sb2> indicators_;
    std::vector<ub2> lengths_;
};

} // namespace

ReplayCounts ReplayOci(const std::string& prmHost, const std::string& prmFile)
{
    return ReplayJournal<OciSession>(
        prmFile, [&prmHost](const std::string& prmUser)
        { return std::make_unique<OciSession>(prmHost, prmUser.empty() ? "u" : prmUser); });
}

} // namespace wqreplay
