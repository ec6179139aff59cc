// SQLException: the text of a database failure, its hook, its message box and the trace file.
#include "sqlexception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "messagelib.h"
#include "sqlcataloguenumbers.h"
#include "sqlstatement.h"
#include "wqplatform.h"

SQLExceptionHookFunction SQLExceptionHook = nullptr;

namespace
{
// Process-wide trace state: read from the environment once, the file opened at most once.
struct TraceState
{
    bool initialised = false;
    bool wanted = false;
    bool openPending = true;
    WQString directory;
    WQString path;
    int fd = -1;          // the trace file, open from the first need to the end of the process
    bool written = false; // a line went in whole
    WQString failure;     // why the wanted trace could not be opened or written; "" while it could
};

TraceState& Trace()
{
    static TraceState gblTrace;
    return gblTrace;
}

// Opens the trace file for writing, emptied, with permission bits 0644. A symbolic link at its name
// is never followed (it would let the trace overwrite the link's target), and only a regular file is
// written: a pipe or device there is left alone. Answers -1, with the reason, when the file cannot be
// used.
int OpenTraceFile(const char* prmPathP, WQString& prmReason)
{
    const int fd = ::open(prmPathP, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        const int error = errno;
        struct stat link = {};
        if (::lstat(prmPathP, &link) == 0 && S_ISLNK(link.st_mode))
        {
            prmReason = "it is a symbolic link, which is never followed";
        }
        else if (::lstat(prmPathP, &link) == 0 && !S_ISREG(link.st_mode))
        {
            prmReason = "it is not a regular file";
        }
        else
        {
            prmReason = std::strerror(error);
        }
        return -1;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        prmReason = "it is not a regular file";
        (void)::close(fd);
        return -1;
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0)
    {
        prmReason = std::strerror(errno);
        (void)::close(fd);
        return -1;
    }
    return fd;
}

// The debugger channel takes a text in pieces of at most this many characters.
constexpr std::size_t DEBUG_OUTPUT_PIECE = 255;
// Room for the local time of a trace line in the "%c" form.
constexpr std::size_t TRACE_TIME_BYTES = 30;

void WriteDebugOutput(const WQString& prmText)
{
    for (std::size_t pos = 0; pos < prmText.size(); pos += DEBUG_OUTPUT_PIECE)
    {
        WQDebugOutput(prmText.substr(pos, DEBUG_OUTPUT_PIECE).c_str());
    }
}
} // namespace

void SQLRaiseMissingOperation(const char* prmClassP, std::size_t prmOperation, std::int32_t prmBackendIndex)
{
    WQString message;
    if (prmBackendIndex == SQL_BACKEND_ORACLE)
    {
        message = "operation not available on the Oracle call interface backend";
    }
    else if (prmBackendIndex == SQL_BACKEND_ODBC)
    {
        message = "operation not available on the ODBC backend";
    }
    else
    {
        message = "invalid backend index " + std::to_string(prmBackendIndex);
    }
    message += " (";
    message += prmClassP;
    message += " operation " + std::to_string(prmOperation) + ")";
    throw SQLException(message.c_str(), nullptr, 0, WQString());
}

SQLException::SQLException(const char* prmMessageP, SQLStatement* prmStatementP, int prmNativeCode,
                           const WQString& prmStatementText)
    : nativeCode_(prmNativeCode), message_(prmMessageP != nullptr ? prmMessageP : "")
{
    if (prmStatementP != nullptr)
    {
        prmStatementP->Describe(statementText_, false);
    }
    WQString debugText = BuildText();
    debugText += "\n";
    WriteDebugOutput(debugText);
    statementText_ = "";
    if (prmStatementP != nullptr)
    {
        prmStatementP->Describe(statementText_, true);
        if (TraceEnabled())
        {
            WQString description;
            prmStatementP->Describe(description, false);
            TraceWrite(WQString("SQLException: "), description);
        }
    }
    else
    {
        statementText_ = prmStatementText;
    }
    if (SQLExceptionHook != nullptr)
    {
        extraText_ = SQLExceptionHook(*this);
    }
}

SQLException::SQLException(const SQLException& prmOther)
    : nativeCode_(prmOther.nativeCode_), message_(prmOther.message_), statementText_(prmOther.statementText_),
      extraText_(prmOther.extraText_), sqlState_(prmOther.sqlState_),
      connectionLost_(prmOther.connectionLost_), notSent_(prmOther.notSent_)
{
}

SQLException& SQLException::operator=(const SQLException& prmOther)
{
    nativeCode_ = prmOther.nativeCode_;
    message_ = prmOther.message_;
    statementText_ = prmOther.statementText_;
    extraText_ = prmOther.extraText_;
    sqlState_ = prmOther.sqlState_;
    connectionLost_ = prmOther.connectionLost_;
    notSent_ = prmOther.notSent_;
    fullText_.clear();
    return *this;
}

SQLException::~SQLException() = default;

const char* SQLException::GetText() const
{
    fullText_ = BuildText();
    return fullText_.c_str();
}

WQString SQLException::BuildText() const
{
    WQString text(message_);
    if (!statementText_.empty())
    {
        WQString statement;
        statement.reserve(statementText_.size() + 16);
        for (char c : statementText_)
        {
            statement += c;
            if (c == ',')
            {
                statement += ' ';
            }
        }
        text += "\n";
        text += "SQLStatement: ";
        text += statement;
    }
    return text;
}

void SQLException::Show() const
{
    WQString text = BuildText();
    WQString caption = CatalogueText(SQL_MSG_DATABASE_ERROR);
    if (WQMessageBox(text.c_str(), caption.c_str(), WQBoxButtons::OkCancel) == WQBoxAnswer::Cancel)
    {
        std::printf("\n--%s--\n", CatalogueText(SQL_MSG_DATABASE_ERROR).c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message_.c_str());
    }
}

bool SQLException::TraceEnabled()
{
    TraceState& trace = Trace();
    if (!trace.initialised)
    {
        trace.initialised = true;
        const char* directoryP = std::getenv("SCHEDULERLOGFILES");
        trace.directory = directoryP != nullptr ? directoryP : "";
        trace.path = "";
        trace.wanted = std::getenv("QUILLDBG") != nullptr;
    }
    if (trace.openPending && trace.fd < 0 && trace.wanted)
    {
        // Without a directory the file goes to the current directory.
        trace.path = trace.directory.empty() ? WQString("QuillDBG.txt") : trace.directory + "/QuillDBG.txt";
        WQString reason;
        trace.fd = OpenTraceFile(trace.path.c_str(), reason);
        trace.openPending = false;
        if (trace.fd < 0)
        {
            trace.failure = trace.path + " could not be opened: " + reason;
        }
    }
    return trace.fd >= 0;
}

void SQLException::TraceWrite(const WQString& prmPrefix, const WQString& prmText)
{
    if (!TraceEnabled())
    {
        return;
    }
    char timeText[TRACE_TIME_BYTES] = {};
    std::time_t now = std::time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    std::strftime(timeText, sizeof(timeText), "%c", &local);
    std::string line(timeText);
    line.append(" ").append(prmPrefix).append(prmText).append("\n");
    TraceState& trace = Trace();
    if (WQWriteAll(trace.fd, line.data(), line.size()))
    {
        trace.written = true;
        return;
    }
    // A trace that lost a line is incomplete: it is not written to again, and the failure is kept
    // for the program to report.
    trace.failure = trace.path + " could not be written: " + std::strerror(errno);
    (void)::close(trace.fd);
    trace.fd = -1;
}

bool SQLException::TraceWritten()
{
    return Trace().written && Trace().failure.empty();
}

const WQString& SQLException::TraceFailure()
{
    return Trace().failure;
}

void SQLException::TraceWrite(const char* prmPrefixP, const char* prmTextP)
{
    TraceWrite(WQString(prmPrefixP), WQString(prmTextP));
}

const WQString& SQLException::TracePath()
{
    return Trace().path;
}
