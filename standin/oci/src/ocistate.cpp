// Registry of logon and cursor states, error texts, host strings and the 7-byte date.
#include "ocistate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wqoci
{

namespace
{

// A return code with its complete text, number prefix included.
struct StandardMessage
{
    int code;
    const char* text;
};

// Texts of the numbers this library reports itself; the engine words the statement errors.
const StandardMessage gblMessages[] = {
    {0, "ORA-00000: normal, successful completion"},
    {kInternalError, "ORA-00600: internal error code, arguments: []"},
    {kInconsistentTypes, "ORA-00932: inconsistent datatypes"},
    {kInvalidCursor, "ORA-01001: invalid cursor"},
    {kFetchOutOfSequence, "ORA-01002: fetch out of sequence"},
    {kNoStatementParsed, "ORA-01003: no statement parsed"},
    {kNullPassword, "ORA-01005: null password given; logon denied"},
    {kNotInSelectList, "ORA-01007: variable not in select list"},
    {kNotAllBound, "ORA-01008: not all variables bound"},
    {kNotLoggedOn, "ORA-01012: not logged on"},
    {kLogonDenied, "ORA-01017: invalid username/password; logon denied"},
    {kIllegalVariable, "ORA-01036: illegal variable name/number"},
    {kNoDataFound, "ORA-01403: no data found"},
    {kFetchedNull, "ORA-01405: fetched column value is NULL"},
    {kTruncated, "ORA-01406: fetched column value was truncated"},
    {kIntegerOverflow, "ORA-01455: converting column overflows integer datatype"},
    {kInvalidNumber, "ORA-01722: invalid number"},
    {kNotValidMonth, "ORA-01843: not a valid month"},
    {kDayOfMonth, "ORA-01847: day of month must be between 1 and last day of month"},
    {kHourRange, "ORA-01850: hour must be between 0 and 23"},
    {kMinuteRange, "ORA-01851: minutes must be between 0 and 59"},
    {kSecondRange, "ORA-01852: seconds must be between 0 and 59"},
    {kDateLiteral, "ORA-01861: literal does not match format string"},
    {kUnsupportedType, "ORA-03115: unsupported network datatype or representation"},
    {kNextPieceToInsert, "ORA-03129: the next piece to be inserted is required"},
    {kNextPieceToFetch, "ORA-03130: the buffer for the next piece to be fetched is required"},
    {kUnresolvedHost, "ORA-12154: TNS:could not resolve the connect identifier specified"},
    {kUserCancel, "ORA-01013: user requested cancel of current operation"},
    {kConnectionClosed, "ORA-12537: TNS:connection closed"},
    {kNoListener, "ORA-12541: TNS:no listener"},
    {kIterationCount, "ORA-24333: zero iteration count"},
};

// Reads a field of a data area by byte offset; the areas are plain memory of the program's.
template <typename T> T Get(const void* prmArea, size_t prmOffset)
{
    // Copied bytewise because the area is not known to be aligned for T or to be an object of that
    // type.
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(prmArea) + prmOffset, sizeof value);
    return value;
}

template <typename T> void Put(void* prmArea, size_t prmOffset, T prmValue)
{
    std::memcpy(static_cast<unsigned char*>(prmArea) + prmOffset, &prmValue, sizeof prmValue);
}

// The month must be 1 to 12, as it indexes the table; DateFromOracle checks it first.
int DaysInMonth(int prmYear, int prmMonth)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (prmYear % 4 == 0 && prmYear % 100 != 0) || prmYear % 400 == 0;
    return prmMonth == 2 && leap ? 29 : days[prmMonth - 1];
}

} // namespace

// Looks the code up in the table and words a substitute for unknown ones, so there is a text for
// any number: 942 gives "ORA-00942: message 942 not found" and the rest of the pattern.
std::string StandardText(int prmCode)
{
    for (const StandardMessage& m : gblMessages)
    {
        if (m.code == prmCode)
        {
            return m.text;
        }
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "ORA-%05d: message %d not found;  product=RDBMS; facility=ORA", prmCode,
                  prmCode);
    return buf;
}

CallError Failure(int prmCode)
{
    return CallError{prmCode, StandardText(prmCode)};
}

// Turns an engine error into a return code and text. The sign is dropped, so -942 and 942 both
// become 942.
CallError FromEngine(const wqstandin::Error& prmError, int prmDefaultCode)
{
    int code = prmError.native < 0 ? -prmError.native : prmError.native;
    std::string message = prmError.what();
    // Return codes are unsigned 16-bit numbers, so 0 would read as success and anything above
    // 65535 would lose its upper bits.
    if (code == 0 || code > 65535)
    {
        // Engine failures without an Oracle number (a missing file, an SQLite fault).
        code = prmDefaultCode;
        const std::string standard = StandardText(code);
        // The engine's wording is added in brackets, so the actual cause is not lost behind the
        // general text.
        return CallError{code, message.empty() ? standard : standard + " (" + message + ")"};
    }
    // Texts that already carry a prefix stay as they are; a second one would be wrong for programs
    // that read the number from the text.
    if (message.compare(0, 4, "ORA-") != 0)
    {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
        message = prefix + message;
    }
    return CallError{code, message};
}

// With WQ_ORACLE_DIR set to "/data", host "sales" gives "/data/sales.db". An empty host stands for
// "oracle", and without the variable the current directory is used, which gives "./oracle.db".
std::string DatabasePathForHost(const std::string& prmHost)
{
    // A host with a slash is a path already and is returned unchanged, without an added extension.
    if (prmHost.find('/') != std::string::npos)
    {
        return prmHost;
    }
    const char* dir = std::getenv("WQ_ORACLE_DIR");
    std::string path = dir && *dir ? dir : ".";
    if (path.back() != '/')
    {
        path += '/';
    }
    path += prmHost.empty() ? std::string("oracle") : prmHost;
    // The length test comes first because size() - 3 would wrap around for a shorter path.
    // "sales.db" does not get a second extension.
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".db") != 0)
    {
        path += ".db";
    }
    return path;
}

// Decodes the 7 bytes: century and year are stored plus 100, hour, minute and second plus 1. The
// bytes 120, 124, 2, 29, 14, 31, 1 give 2024-02-29 13:30:00. prmOut is written only on success and
// prmErrorCode only on failure.
bool DateFromOracle(const ub1* prmBytes, wqstandin::DateTime& prmOut, int& prmErrorCode)
{
    OracleDate d;
    std::memcpy(&d, prmBytes, sizeof d);
    wqstandin::DateTime out;
    out.year = (d.century - 100) * 100 + (d.year - 100);
    out.month = d.month;
    out.day = d.day;
    out.hour = d.hour - 1;
    out.minute = d.minute - 1;
    out.second = d.second - 1;
    // The first wrong field decides the code. The order matters for the month, which must be valid
    // before DaysInMonth is called. Years before 1 are refused here.
    if (d.century < 100 || d.year < 100 || d.year > 199 || out.year < 1)
    {
        prmErrorCode = kDateLiteral;
    }
    else if (out.month < 1 || out.month > 12)
    {
        prmErrorCode = kNotValidMonth;
    }
    else if (out.day < 1 || out.day > DaysInMonth(out.year, out.month))
    {
        prmErrorCode = kDayOfMonth;
    }
    else if (out.hour < 0 || out.hour > 23)
    {
        prmErrorCode = kHourRange;
    }
    else if (out.minute < 0 || out.minute > 59)
    {
        prmErrorCode = kMinuteRange;
    }
    else if (out.second < 0 || out.second > 59)
    {
        prmErrorCode = kSecondRange;
    }
    else
    {
        prmOut = out;
        return true;
    }
    return false;
}

// The reverse of DateFromOracle: 1999 is stored as 119 and 199, midnight as 1, 1, 1. Nothing is
// checked, so the caller must pass a valid date, and prmBytes must have room for 7 bytes.
void DateToOracle(const wqstandin::DateTime& prmValue, ub1* prmBytes)
{
    OracleDate d;
    d.century = static_cast<ub1>(prmValue.year / 100 + 100);
    d.year = static_cast<ub1>(prmValue.year % 100 + 100);
    d.month = static_cast<ub1>(prmValue.month);
    d.day = static_cast<ub1>(prmValue.day);
    d.hour = static_cast<ub1>(prmValue.hour + 1);
    d.minute = static_cast<ub1>(prmValue.minute + 1);
    d.second = static_cast<ub1>(prmValue.second + 1);
    std::memcpy(prmBytes, &d, sizeof d);
}

// ---- registry ------------------------------------------------------------------------------------

Registry& Registry::Instance()
{
    // One registry for the whole process, created at the first call.
    static Registry registry;
    return registry;
}

// An area counts as logged on only if its address is registered and it still holds the serial
// number written by AddLogon. A copy at another address is not found, nor is other data that has
// since taken the same memory. An unregistered address is not read.
LogonState* Registry::FindLogon(void* prmArea)
{
    if (!prmArea)
    {
        return nullptr;
    }
    auto it = logons_.find(prmArea);
    if (it == logons_.end() || Get<ub4>(prmArea, offsetof(DataArea, serial)) != it->second->serial)
    {
        return nullptr;
    }
    return it->second.get();
}

// Same test as FindLogon. The logon of a cursor found here still exists, because RemoveLogon takes
// its cursors with it.
CursorState* Registry::FindCursor(void* prmArea)
{
    if (!prmArea)
    {
        return nullptr;
    }
    auto it = cursors_.find(prmArea);
    if (it == cursors_.end() || Get<ub4>(prmArea, offsetof(DataArea, serial)) != it->second->serial)
    {
        return nullptr;
    }
    return it->second.get();
}

LogonState& Registry::AddLogon(void* prmArea)
{
    RemoveLogon(prmArea);
    std::unique_ptr<LogonState> state(new LogonState);
    state->area = prmArea;
    // Logons and cursors draw from one counter, so an area used again gets a number that differs
    // from its earlier one.
    state->serial = ++nextSerial_;
    Put<ub4>(prmArea, offsetof(DataArea, serial), state->serial);
    // Taken before the move: the map receives the pointer, the object itself stays where it is,
    // and the reference remains good until the entry is removed.
    LogonState& result = *state;
    logons_[prmArea] = std::move(state);
    return result;
}

CursorState& Registry::AddCursor(void* prmArea, LogonState& prmLogon)
{
    RemoveCursor(prmArea);
    std::unique_ptr<CursorState> state(new CursorState);
    state->area = prmArea;
    state->serial = ++nextSerial_;
    // A plain pointer that does not keep the logon alive; RemoveLogon sees to it that no cursor
    // outlives it.
    state->logon = &prmLogon;
    Put<ub4>(prmArea, offsetof(DataArea, serial), state->serial);
    CursorState& result = *state;
    cursors_[prmArea] = std::move(state);
    return result;
}

void Registry::SetBreakTarget(void* prmArea, wqstandin::Session* prmSessionP)
{
    std::lock_guard<std::mutex> lock(breakMutex_);
    if (prmSessionP == nullptr)
    {
        breakTargets_.erase(prmArea);
    }
    else
    {
        breakTargets_[prmArea] = prmSessionP;
    }
}

bool Registry::Break(void* prmArea)
{
    std::lock_guard<std::mutex> lock(breakMutex_);
    auto logon = loggingOn_.find(prmArea);
    if (logon != loggingOn_.end())
    {
        logon->second->store(true);
        return true;
    }
    auto found = breakTargets_.find(prmArea);
    if (found == breakTargets_.end())
    {
        return false;
    }
    found->second->Cancel();
    return true;
}

void Registry::SetLoggingOn(void* prmArea, std::atomic<bool>* prmBrokenP)
{
    std::lock_guard<std::mutex> lock(breakMutex_);
    if (prmBrokenP == nullptr)
    {
        loggingOn_.erase(prmArea);
    }
    else
    {
        loggingOn_[prmArea] = prmBrokenP;
    }
}

void Registry::RemoveLogon(void* prmArea)
{
    // The session goes with the logon: the break call must not reach it any more.
    SetBreakTarget(prmArea, nullptr);
    auto it = logons_.find(prmArea);
    if (it == logons_.end())
    {
        return;
    }
    for (auto c = cursors_.begin(); c != cursors_.end();)
    {
        if (c->second->logon == it->second.get())
        {
            c = cursors_.erase(c);
        }
        else
        {
            ++c;
        }
    }
    logons_.erase(it);
}

// An address that is not registered is ignored, which lets AddCursor call this every time.
void Registry::RemoveCursor(void* prmArea)
{
    cursors_.erase(prmArea);
}

// Accepts either kind of area: a logon answers itself, a cursor the logon it was opened on,
// anything else null.
LogonState* Registry::LogonOf(void* prmArea)
{
    if (LogonState* logon = FindLogon(prmArea))
    {
        return logon;
    }
    CursorState* cursor = FindCursor(prmArea);
    return cursor ? cursor->logon : nullptr;
}

// Records a failure in the area and keeps its text for oerhms, which passes nothing but the code.
// Texts are therefore stored by code, and a later failure with the same code replaces the earlier
// text.
sword Registry::Fail(void* prmArea, LogonState* prmLogon, const CallError& prmError)
{
    const ub2 code = static_cast<ub2>(prmError.code);
    if (prmArea)
    {
        Put<ub2>(prmArea, offsetof(DataArea, returnCode), code);
        // The second field is signed and holds the negated code: 1403 becomes -1403, while codes
        // above 32767 do not fit and become -32767.
        Put<sb2>(prmArea, offsetof(DataArea, v2ReturnCode),
                 static_cast<sb2>(prmError.code > 32767 ? -32767 : -prmError.code));
    }
    if (prmLogon)
    {
        prmLogon->texts[prmError.code] = prmError.message;
    }
    // Also kept for the whole registry, for failures without a logon, such as a refused olog.
    texts_[prmError.code] = prmError.message;
    return code;
}

// Clears both return code fields and leaves the row count alone, so callers set that themselves. A
// null area is accepted.
void Registry::Succeed(void* prmArea)
{
    if (!prmArea)
    {
        return;
    }
    Put<ub2>(prmArea, offsetof(DataArea, returnCode), 0);
    Put<sb2>(prmArea, offsetof(DataArea, v2ReturnCode), 0);
}

// Searches from the specific to the general: the last text of this logon, then the last one of any
// call, then the standard text.
std::string Registry::TextFor(LogonState* prmLogon, int prmCode) const
{
    if (prmLogon)
    {
        auto it = prmLogon->texts.find(prmCode);
        if (it != prmLogon->texts.end())
        {
            return it->second;
        }
    }
    auto it = texts_.find(prmCode);
    return it != texts_.end() ? it->second : StandardText(prmCode);
}

ub2 ReturnCode(const void* prmArea)
{
    return Get<ub2>(prmArea, offsetof(DataArea, returnCode));
}

ub4 RowsProcessed(const void* prmArea)
{
    return Get<ub4>(prmArea, offsetof(DataArea, rowsProcessed));
}

// Writes straight into the program's area, so unlike Succeed it must not be given a null pointer.
void SetRowsProcessed(void* prmArea, ub4 prmCount)
{
    Put<ub4>(prmArea, offsetof(DataArea, rowsProcessed), prmCount);
}

} // namespace wqoci
