// The library's own state behind the data areas: logons, cursors with their binds, defines and
// long data in pieces, and the error texts that oerhms gives back.
#ifndef OCISTATE_H
#define OCISTATE_H

#include "ociapi.h"

#include "wqstandin.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wqoci
{

// A failure of one call: the Oracle error number and its message text.
struct CallError
{
    int code;
    std::string message;
};

// The standard text of an error number ("ORA-01403: no data found").
std::string StandardText(int prmCode);
// A call error with the standard text of its number.
CallError Failure(int prmCode);
// An engine error as the call interface reports it: its native number and "ORA-nnnnn: " text.
CallError FromEngine(const wqstandin::Error& prmError, int prmDefaultCode = kInternalError);

// The database file a host string names: a host containing "/" is the file's path, any other is
// "<WQ_ORACLE_DIR>/<host>.db" (the current directory when WQ_ORACLE_DIR is unset or empty); an empty
// host names "oracle".
std::string DatabasePathForHost(const std::string& prmHost);

// Conversions between the 7-byte date and the engine's date text.
bool DateFromOracle(const ub1* prmBytes, wqstandin::DateTime& prmOut, int& prmErrorCode);
void DateToOracle(const wqstandin::DateTime& prmValue, ub1* prmBytes);

struct CursorState;

struct LogonState
{
    void* area = nullptr;
    ub4 serial = 0;
    std::unique_ptr<wqstandin::Session> session;
    // The latest message of each error number seen on this logon, for oerhms.
    std::map<int, std::string> texts;
};

// One program variable bound to a placeholder.
struct Bind
{
    ub1* value = nullptr;
    sb4 length = 0;
    sword type = 0;
    sb2* indicator = nullptr;
    sb4 valueStride = 0;     // bytes between array elements; 0 means contiguous (the length)
    sb4 indicatorStride = 0; // 0 means contiguous indicators
    bool piecewise = false;  // long data sent in pieces through ogetpi / osetpi
    void* pieceContext = nullptr;
};

// One output buffer defined for a select-list column.
struct Define
{
    ub1* buffer = nullptr;
    sword length = 0;
    sword type = 0;
    sb2* indicator = nullptr;
    ub2* returnLength = nullptr;
    ub2* returnCode = nullptr;
};

struct CursorState
{
    void* area = nullptr;
    ub4 serial = 0;
    LogonState* logon = nullptr;

    std::string text;
    bool parsed = false;
    std::unique_ptr<wqstandin::Statement> statement;
    // Placeholders of the text: upper-case name without ":" -> the engine's parameter position.
    std::map<std::string, int> placeholders;
    std::map<int, Bind> binds;
    std::map<int, Define> defines;

    // Query state after an execution.
    bool queryOpen = false;
    bool endOfData = false;
    ub4 rowsFetched = 0;

    // Long data in pieces: the binds still to collect, in position order, and what came so far.
    bool collecting = false;
    std::vector<int> pieceBinds;
    size_t pieceIndex = 0;
    ub1 expectedPiece = kFirstPiece;
    bool pieceGiven = false;
    ub1 givenPieceType = kOnePiece;
    std::string givenPiece;
    std::map<int, std::string> pieceData;
};

// Process-wide registry of the states, keyed by the data areas' addresses. Every entry point holds
// Lock() for its whole call.
class Registry
{
public:
    static Registry& Instance();
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    LogonState* FindLogon(void* prmArea);
    CursorState* FindCursor(void* prmArea);
    LogonState& AddLogon(void* prmArea);
    CursorState& AddCursor(void* prmArea, LogonState& prmLogon);
    void RemoveLogon(void* prmArea); // with all of its cursors
    void RemoveCursor(void* prmArea);
    // The logon an area belongs to: itself when it is a logon, its cursor's logon, else null.
    LogonState* LogonOf(void* prmArea);

    // Records a failure in the area (return code) and its text for oerhms; answers the return code.
    sword Fail(void* prmArea, LogonState* prmLogon, const CallError& prmError);
    // Clears the return code; the rows-processed count is left alone.
    void Succeed(void* prmArea);
    // The text last recorded for an error number: on the logon when given, else process-wide.
    std::string TextFor(LogonState* prmLogon, int prmCode) const;

    // The break call's side, which runs on another thread while an entry point holds Lock(): the
    // session of each logged-on area, kept under a lock of its own.
    void SetBreakTarget(void* prmArea, wqstandin::Session* prmSessionP);
    // Cancels what the logon's session runs, or the log-on in progress on the area; false when the
    // area is neither logged on nor logging on.
    bool Break(void* prmArea);
    // While a log-on waits for a listener: the flag the break call raises (null: the wait is over).
    void SetLoggingOn(void* prmArea, std::atomic<bool>* prmBrokenP);

private:
    Registry() = default;
    std::mutex mutex_;
    ub4 nextSerial_ = 0;
    std::map<void*, std::unique_ptr<LogonState>> logons_;
    std::map<void*, std::unique_ptr<CursorState>> cursors_;
    std::map<int, std::string> texts_;
    std::mutex breakMutex_;
    std::map<void*, wqstandin::Session*> breakTargets_;
    std::map<void*, std::atomic<bool>*> loggingOn_;
};

// Field access to data areas without assuming their alignment.
ub2 ReturnCode(const void* prmArea);
ub4 RowsProcessed(const void* prmArea);
void SetRowsProcessed(void* prmArea, ub4 prmCount);

} // namespace wqoci

#endif
