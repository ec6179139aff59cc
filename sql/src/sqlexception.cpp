// SQLException: the text of a database failure, its hook, its message box and the trace file.
#include "sqlexception.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "messagelib.h"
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
    std::ofstream file;
};

TraceState& Trace()
{
    static TraceState gblTrace;
    return gblTrace;
}

void WriteDebugOutput(const WQString& prmText)
{
    // The debugger channel takes the text in pieces of at most 255 characters.
    for (std::size_t pos = 0; pos < prmText.size(); pos += 255)
    {
        WQDebugOutput(prmText.substr(pos, 255).c_str());
    }
}
} // namespace

void SQLRaiseMissingOperation(const char* prmClassP, std::size_t prmOperation, std::int32_t prmBackendIndex)
{
    WQString message;
    if (prmBackendIndex == SQL_BACKEND_ORACLE)
    {
        message = "Oracle call interface backend is not available in this build";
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
      extraText_(prmOther.extraText_)
{
}

SQLException& SQLException::operator=(const SQLException& prmOther)
{
    nativeCode_ = prmOther.nativeCode_;
    message_ = prmOther.message_;
    statementText_ = prmOther.statementText_;
    extraText_ = prmOther.extraText_;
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
    WQString caption = CatalogueText(226010);
    if (WQMessageBox(text.c_str(), caption.c_str(), WQBoxButtons::OkCancel) == WQBoxAnswer::Cancel)
    {
        std::printf("\n--%s--\n", CatalogueText(226010).c_str());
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
    if (trace.openPending && !trace.file.is_open() && trace.wanted)
    {
        // Without a directory the file goes to the current directory.
        trace.path = trace.directory.empty() ? WQString("QuillDBG.txt") : trace.directory + "/QuillDBG.txt";
        int fd = ::open(trace.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            ::close(fd);
            trace.file.open(trace.path.c_str(), std::ios::out | std::ios::trunc);
        }
        trace.openPending = false;
    }
    return trace.file.is_open();
}

void SQLException::TraceWrite(const WQString& prmPrefix, const WQString& prmText)
{
    if (!TraceEnabled())
    {
        return;
    }
    char timeText[30] = {};
    std::time_t now = std::time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    std::strftime(timeText, sizeof(timeText), "%c", &local);
    std::ofstream& file = Trace().file;
    file << timeText << " " << prmPrefix << prmText << std::endl;
}

void SQLException::TraceWrite(const char* prmPrefixP, const char* prmTextP)
{
    TraceWrite(WQString(prmPrefixP), WQString(prmTextP));
}

const WQString& SQLException::TracePath()
{
    return Trace().path;
}
