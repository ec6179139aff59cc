// The error log and the debug output. One process-wide WQErrorLog holds the directory and name of
// the log file and an error stream whose buffer copies every character to the targets that
// WQOUTPUT selects: L the log file, C the console (standard output), D the debugger output. Once an
// application calls InitErrorLog, every error report writes its record there; before that nothing is
// written anywhere. InitErrorLog also arms the translation of faults into WQSignalException, so a
// program that calls it must build its own code with -fnon-call-exceptions.
//
// Every module that includes this header registers with the log at static initialisation; the
// first registration creates the log (and reads WQOUTPUT), the last one at process end destroys it.
#pragma once

#include "wqcorestring.h"

#include <cstdint>
#include <fstream>
#include <ios>
#include <ostream>
#include <streambuf>
#include <vector>

// Targets of the debug output, as a set of bits.
constexpr std::int32_t WQOUTPUT_LOG_FILE = 1;
constexpr std::int32_t WQOUTPUT_CONSOLE = 2;
constexpr std::int32_t WQOUTPUT_DEBUGGER = 4;
// SetOutput's "open again with the current targets".
constexpr std::int32_t WQOUTPUT_REOPEN = -1;

// Collects characters and hands them to the debugger output of the platform in pieces: when the
// buffer holds its size minus one characters, at a newline (which goes with its piece), and when the
// stream is flushed with end-of-file. The size is clamped to 16 ... 4096 bytes.
class WQDebuggerBuf : public std::streambuf
{
public:
    explicit WQDebuggerBuf(std::int32_t prmSize);
    ~WQDebuggerBuf() override;
    std::int32_t GetSize() const { return size_; }

protected:
    int_type overflow(int_type prmChar) override;

private:
    void HandOn();

    std::vector<char> buffer_;
    std::int32_t count_ = 0;
    std::int32_t size_;
};

// The debug output: copies each character written to it to the selected targets.
class WQDebugBuf : public std::streambuf
{
public:
    WQDebugBuf();
    ~WQDebugBuf() override;
    WQDebugBuf(const WQDebugBuf&) = delete;
    WQDebugBuf& operator=(const WQDebugBuf&) = delete;

    // Selects the targets (WQOUTPUT_REOPEN: the current ones) and, with the log file among them,
    // opens the file prmNameP in the log directory with prmOpenFlags added. An open file is told
    // "GOING TO " and the new path before it is closed. Does nothing before InitErrorLog, nor when
    // the output is active with these targets already. A file that cannot be opened ends the process
    // with status 1.
    virtual void SetOutput(std::int32_t prmNewMode, std::ios::openmode prmOpenFlags, const char* prmNameP);
    virtual void OpenDefaultOutput(const char* prmReasonP) = 0;
    // Ends a line with a flush, and writes one character with a flush, on one target.
    virtual void NewLine(std::ostream& prmStream);
    virtual void Put(std::ostream& prmStream, char prmChar);
    // true: keeps the current targets in a process-wide slot; false: selects the kept ones again,
    // with the log file opened last.
    virtual void SaveMode(bool prmSave);

    bool IsActive() const { return active; }
    std::int32_t GetMode() const { return mode; }
    // Whether a character is being written to the targets just now.
    bool IsWriting() const { return writing_ > 0; }

protected:
    int_type overflow(int_type prmChar) override;
    // Whether a SetOutput has chosen the targets since the log was enabled.
    bool OutputChosen() const { return outputChosen_; }
    // The targets WQOUTPUT named at construction (0: none).
    std::int32_t EnvironmentMode() const { return environmentMode_; }

private:
    void Send(std::ostream& prmStream, char prmChar);

    bool active = false;
    std::int32_t mode = 0;
    std::ofstream fileStream;
    WQDebuggerBuf debuggerBuf_;
    std::ostream debuggerStream;
    std::int32_t environmentMode_ = 0;
    bool outputChosen_ = false;
    WQString fileName_; // of the log file opened last
    std::int32_t writing_ = 0;
};

// The error log's buffer: it opens the default output when it is first used.
class WQErrorLogBuf : public WQDebugBuf
{
public:
    // Once per process, unless a SetOutput chose the targets before: the targets WQOUTPUT named, or
    // else log file and debugger when WQDAEMON is set and log file, console and debugger otherwise,
    // on the log file of InitErrorLog, appending.
    void OpenDefaultOutput(const char* prmReasonP) override;

protected:
    int_type overflow(int_type prmChar) override;
};

class WQErrorLog
{
public:
    WQErrorLog();
    WQErrorLog(const WQErrorLog&) = delete;
    WQErrorLog& operator=(const WQErrorLog&) = delete;

    void Init(const char* prmPathP, const char* prmFileNameP);
    // Writes the record of an error report to the error stream.
    void LogReport(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth);

    bool IsEnabled() const { return enabled; }
    const WQString& GetPath() const { return path_; }
    const WQString& GetFileName() const { return errorFileName_; }
    WQErrorLogBuf& GetLogBuf() { return logBuf_; }
    std::ostream& GetErrorStream() { return errorStream_; }

private:
    WQString path_;
    WQString errorFileName_;
    bool enabled = false;
    WQErrorLogBuf logBuf_;
    std::ostream errorStream_;
    bool logging_ = false;
};

// Enables the log with its directory and file name (null keeps the one set before) and arms the
// translation of faults into exceptions. Both must be given: without either the log stays disabled.
void InitErrorLog(const char* prmPathP, const char* prmFileNameP);

// Accessors. They may be used between the first registration and the last deregistration, that is
// from the static initialisation of a module that includes this header to the end of its static
// destruction.
bool IsErrorLogEnabled();
WQString GetErrorLogPath();
WQString GetErrorLogFileName();
std::ostream& GetErrorStream();
WQErrorLogBuf& GetErrorLogBuf();

// Logs the record of an error report when the log is enabled; called by the central error report.
// Once the log is gone at process end, or while the log itself is writing, it does nothing.
void WQLogErrorReport(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth);

// Registration with the log at static initialisation, one per module that includes this header.
class WQErrorLogRegistration
{
public:
    WQErrorLogRegistration();
    ~WQErrorLogRegistration();
    WQErrorLogRegistration(const WQErrorLogRegistration&) = delete;
    WQErrorLogRegistration& operator=(const WQErrorLogRegistration&) = delete;
};

static WQErrorLogRegistration gblErrorLogRegistration;
