// The error log and the debug output: the targets WQOUTPUT selects, the log file opened on first
// use, the debugger output in pieces, and the registration of modules at static initialisation.
#include "wqcoredebuglog.h"

#include "wqcoredebug.h"
#include "wqnofaulttranslation.h"
#include "wqplatform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace
{
constexpr std::int32_t DEBUGGER_BUFFER_SIZE = 256;
constexpr std::int32_t DEBUGGER_BUFFER_MIN = 16;
constexpr std::int32_t DEBUGGER_BUFFER_MAX = 4096;

// The default targets: log file and debugger for an unattended run, with the console otherwise.
constexpr std::int32_t DEFAULT_MODE_DAEMON = WQOUTPUT_LOG_FILE | WQOUTPUT_DEBUGGER;
constexpr std::int32_t DEFAULT_MODE = WQOUTPUT_LOG_FILE | WQOUTPUT_CONSOLE | WQOUTPUT_DEBUGGER;

// A wrong WQOUTPUT in production ends the process at start-up with this status.
constexpr int EXIT_START_UP_FAILED = 2;
// A log file that cannot be opened ends the process with this status.
constexpr int EXIT_LOG_NOT_OPENED = 1;

// The log lives in static storage from the first registration to the last deregistration, so that
// neither its creation nor its end depends on the order of other modules or on the allocator.
std::int32_t gblRegistrationCount = 0;
alignas(WQErrorLog) unsigned char gblErrorLogStorage[sizeof(WQErrorLog)];
WQErrorLog* gblErrorLogP = nullptr;

// Process-wide: the first failure of the log file is reported, later ones are not.
bool gblFileFailureSeen = false;
// The slot of SaveMode.
std::int32_t gblSavedMode = 0;

// Counts a write in progress for its scope.
class WritingScope
{
public:
    explicit WritingScope(std::int32_t& prmCount) : count_(prmCount) { ++count_; }
    ~WritingScope() { --count_; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    std::int32_t& count_;
};

std::int32_t ReadOutputEnvironment()
{
    std::int32_t mode = 0;
    const char* valueP = std::getenv("WQOUTPUT");
    if (valueP == nullptr)
    {
        return mode;
    }
    for (const char* p = valueP; *p != '\0'; ++p)
    {
        switch (*p)
        {
        case 'L':
        case 'l':
            mode |= WQOUTPUT_LOG_FILE;
            break;
        case 'C':
        case 'c':
            mode |= WQOUTPUT_CONSOLE;
            break;
        case 'D':
        case 'd':
            mode |= WQOUTPUT_DEBUGGER;
            break;
        default:
            WQASSERT(("Invalid value", 0));
        }
    }
    return mode;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// WQDebuggerBuf

WQDebuggerBuf::WQDebuggerBuf(std::int32_t prmSize)
    : size_(prmSize < DEBUGGER_BUFFER_MIN   ? DEBUGGER_BUFFER_MIN
            : prmSize > DEBUGGER_BUFFER_MAX ? DEBUGGER_BUFFER_MAX
                                            : prmSize)
{
    buffer_.resize(static_cast<std::size_t>(size_));
}

WQDebuggerBuf::~WQDebuggerBuf()
{
    HandOn();
}

WQDebuggerBuf::int_type WQDebuggerBuf::overflow(int_type prmChar)
{
    if (traits_type::eq_int_type(prmChar, traits_type::eof()))
    {
        HandOn();
        return traits_type::not_eof(prmChar);
    }
    const char c = traits_type::to_char_type(prmChar);
    buffer_[static_cast<std::size_t>(count_++)] = c;
    if (count_ >= size_ - 1 || c == '\n')
    {
        HandOn();
    }
    return prmChar;
}

void WQDebuggerBuf::HandOn()
{
    if (count_ == 0)
    {
        return;
    }
    buffer_[static_cast<std::size_t>(count_)] = '\0';
    count_ = 0;
    WQDebugOutput(buffer_.data());
}

// ---------------------------------------------------------------------------------------------
// WQDebugBuf

WQDebugBuf::WQDebugBuf() : debuggerBuf_(DEBUGGER_BUFFER_SIZE), debuggerStream(&debuggerBuf_)
{
    mode = ReadOutputEnvironment();
    environmentMode_ = mode;
}

WQDebugBuf::~WQDebugBuf() = default;

void WQDebugBuf::SetOutput(std::int32_t prmNewMode, std::ios::openmode prmOpenFlags, const char* prmNameP)
{
    if (!IsErrorLogEnabled())
    {
        return;
    }
    // The shortcut holds only for an output that is open: a mode taken from WQOUTPUT at start-up
    // still has to be opened.
    if (active && prmNewMode == mode)
    {
        return;
    }
    if (prmNewMode == WQOUTPUT_REOPEN && !active)
    {
        return;
    }
    outputChosen_ = true;

    const WQString directory = GetErrorLogPath();
    if (fileStream.is_open())
    {
        if (prmNewMode != 0)
        {
            fileStream << "GOING TO " << directory + "/" + prmNameP << std::endl;
        }
        fileStream.close();
    }
    if (prmNewMode != WQOUTPUT_REOPEN)
    {
        mode = prmNewMode;
    }

    if ((mode & WQOUTPUT_LOG_FILE) != 0)
    {
        WQASSERT(prmNameP != 0);
        const WQString path = directory + "/" + prmNameP;
        if (WQCreateFile(path.c_str(), 0644))
        {
            fileStream.open(path.c_str(), std::ios::out | prmOpenFlags);
        }
        if (!fileStream.is_open())
        {
            (void)WQMessageBox(("The file: " + path + " cannot be opened!").c_str(), "Error");
            std::exit(EXIT_LOG_NOT_OPENED);
        }
        WQASSERT(fileStream.good());
        fileName_ = prmNameP;
    }
    active = mode != 0;
}

void WQDebugBuf::NewLine(std::ostream& prmStream)
{
    prmStream << std::endl;
}

void WQDebugBuf::Put(std::ostream& prmStream, char prmChar)
{
    prmStream.put(prmChar);
    prmStream.flush();
}

void WQDebugBuf::SaveMode(bool prmSave)
{
    if (prmSave)
    {
        gblSavedMode = mode;
    }
    else
    {
        SetOutput(gblSavedMode, std::ios::app, fileName_.c_str());
    }
}

void WQDebugBuf::Send(std::ostream& prmStream, char prmChar)
{
    if (prmChar == '\n')
    {
        NewLine(prmStream);
    }
    else
    {
        Put(prmStream, prmChar);
    }
}

WQDebugBuf::int_type WQDebugBuf::overflow(int_type prmChar)
{
    if (traits_type::eq_int_type(prmChar, traits_type::eof()) || !active)
    {
        return traits_type::not_eof(prmChar);
    }
    WritingScope writing(writing_);
    const char c = traits_type::to_char_type(prmChar);
    if ((mode & WQOUTPUT_LOG_FILE) != 0)
    {
        // The flag goes first: the report of the failure is itself logged through this buffer.
        if (!gblFileFailureSeen && !fileStream.good())
        {
            gblFileFailureSeen = true;
            WQASSERT(fileStream.good());
        }
        Send(fileStream, c);
    }
    if ((mode & WQOUTPUT_CONSOLE) != 0)
    {
        Send(std::cout, c);
    }
    if ((mode & WQOUTPUT_DEBUGGER) != 0)
    {
        Send(debuggerStream, c);
    }
    return prmChar;
}

// ---------------------------------------------------------------------------------------------
// WQErrorLogBuf

void WQErrorLogBuf::OpenDefaultOutput(const char* prmReasonP)
{
    (void)prmReasonP;
    // Once: a later call would undo the targets a SetOutput chose.
    if (OutputChosen() || !IsErrorLogEnabled())
    {
        return;
    }
    static const bool daemon = std::getenv("WQDAEMON") != nullptr;
    std::int32_t newMode = daemon ? DEFAULT_MODE_DAEMON : DEFAULT_MODE;
    if (EnvironmentMode() != 0)
    {
        newMode = EnvironmentMode();
    }
    SetOutput(newMode, std::ios::app, GetErrorLogFileName().c_str());
}

WQErrorLogBuf::int_type WQErrorLogBuf::overflow(int_type prmChar)
{
    OpenDefaultOutput("first output");
    return WQDebugBuf::overflow(prmChar);
}

// ---------------------------------------------------------------------------------------------
// WQErrorLog

WQErrorLog::WQErrorLog() : errorStream_(&logBuf_) {}

void WQErrorLog::Init(const char* prmPathP, const char* prmFileNameP)
{
    if (prmPathP != nullptr)
    {
        path_ = prmPathP;
    }
    if (prmFileNameP != nullptr)
    {
        errorFileName_ = prmFileNameP;
    }
    WQASSERT(path_.Length() != 0);
    WQASSERT(errorFileName_.Length() != 0);
    // Without a directory and a name the log could only be opened at the root of the file system.
    if (path_.Length() == 0 || errorFileName_.Length() == 0)
    {
        return;
    }
    enabled = true;
    InstallExceptionTranslation();
}

void WQErrorLog::LogReport(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth)
{
    // A report about the log's own output is not logged again.
    if (!enabled || logging_ || logBuf_.IsWriting())
    {
        return;
    }
    WQNoFaultTranslation noTranslation;
    logging_ = true;
    try
    {
        logBuf_.OpenDefaultOutput("error report");
        // A failure reported during an earlier record leaves the stream failed: start afresh.
        errorStream_.clear();
        WriteErrorRecord(errorStream_, prmFileNameP, prmLine, prmTextP, prmDepth, false);
    }
    catch (const WQException&)
    {
        // Absorbed: a failure of the log was reported on its own; the report being logged goes on.
    }
    logging_ = false;
}

void InitErrorLog(const char* prmPathP, const char* prmFileNameP)
{
    if (gblErrorLogP != nullptr)
    {
        gblErrorLogP->Init(prmPathP, prmFileNameP);
    }
}

bool IsErrorLogEnabled()
{
    return gblErrorLogP != nullptr && gblErrorLogP->IsEnabled();
}

WQString GetErrorLogPath()
{
    return gblErrorLogP != nullptr ? gblErrorLogP->GetPath() : WQString();
}

WQString GetErrorLogFileName()
{
    return gblErrorLogP != nullptr ? gblErrorLogP->GetFileName() : WQString();
}

std::ostream& GetErrorStream()
{
    return gblErrorLogP->GetErrorStream();
}

WQErrorLogBuf& GetErrorLogBuf()
{
    return gblErrorLogP->GetLogBuf();
}

void WQLogErrorReport(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth)
{
    if (gblErrorLogP != nullptr)
    {
        gblErrorLogP->LogReport(prmFileNameP, prmLine, prmTextP, prmDepth);
    }
}

// ---------------------------------------------------------------------------------------------
// Registration

WQErrorLogRegistration::WQErrorLogRegistration()
{
    if (gblRegistrationCount++ != 0)
    {
        return;
    }
    try
    {
        gblErrorLogP = new (gblErrorLogStorage) WQErrorLog;
    }
    catch (const WQException& e)
    {
        // A wrong WQOUTPUT in production: no handler exists yet, so the process ends here, in order.
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(EXIT_START_UP_FAILED);
    }
}

WQErrorLogRegistration::~WQErrorLogRegistration()
{
    if (--gblRegistrationCount != 0 || gblErrorLogP == nullptr)
    {
        return;
    }
    // Reports made after this point, from later static destructors, find no log.
    WQErrorLog* logP = gblErrorLogP;
    gblErrorLogP = nullptr;
    logP->~WQErrorLog();
}
