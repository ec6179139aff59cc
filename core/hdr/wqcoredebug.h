// The path for broken invariants and fatal internal errors: the assertion handler, the central
// error report, the error record, and the core exception WQException with its shared message.
//
// Environment: WQDEVENV set means a developer environment (reports show a dialog), otherwise
// production (a report raises WQException). WQDAEMON set means an unattended run: no dialog, no
// waiting. Both are read at the first report and kept. LOGNAME, when set, names the user in the
// error record. Once InitErrorLog (wqcoredebuglog.h) has enabled the error log, every report is
// logged there too.
#pragma once

#include "wqcoreassert.h"
#include "wqcorerefcount.h"
#include "wqcorestring.h"

#include <cstdint>
#include <ostream>

// Number of failed assertions that were not on the ignore list.
std::int32_t WQGetAssertionCount();

// Central report. fatal false: answers true when the caller should ignore this assertion from now
// on. fatal true: never returns normally. In production it raises WQException with the first 63
// characters of the text.
bool WQReportError(const char* prmFileNameP, int prmLine, const char* prmTextP, bool prmFatal);

// Writes the error record: an optional "(n)" nesting prefix, "USER : name, " when LOGNAME is set,
// "DATE: " with the local date and time, an optional "DBG" mark, "ERROR: text (File: f: line)",
// "Stack: NO STACK!" and an empty line. File name and text may be null.
void WriteErrorRecord(std::ostream& prmStream, const char* prmFileNameP, int prmLine, const char* prmTextP,
                      std::int32_t prmDepth, bool prmDebugMark);

// The record without file, text or mark, at the current nesting depth (WQException's context).
WQString WQErrorRecordText();

// Nesting depth of error reports in progress.
std::int32_t WQGetReportDepth();

// The optional assertion dialog: an entry taking (record text, caption) and answering 3 (abort),
// 4 (debug), 5 (continue), 6 (continue and always ignore), 7 (continue) or -1 (showed nothing).
// At start-up the process looks for WQASSERT_DIALOG_LIBRARY and its entry "WQAssertBox".
using WQAssertBoxFunction = int (*)(const char* prmRecordP, const char* prmCaptionP);
constexpr const char* WQASSERT_DIALOG_LIBRARY = "libWQAssert.so";

// Loads a dialog library and takes its "WQAssertBox" entry, replacing any loaded before. Answers
// whether the entry was found; a failure is not reported.
bool WQLoadAssertDialog(const char* prmLibraryNameP);
// Installs a dialog entry directly (null: none, the platform message boxes serve).
void WQSetAssertBox(WQAssertBoxFunction prmFunctionP);

// For tests: forget the environment values read at the first report and the aborting flag, so
// that the next report reads WQDEVENV and WQDAEMON again.
void WQResetReportEnvironment();

// Message object base: what() gives a null text.
class WQExceptionMessage
{
public:
    virtual ~WQExceptionMessage() = default;
    virtual const char* what() const { return nullptr; }
};

// The message of a WQException.
class WQExceptionText : public WQExceptionMessage
{
public:
    explicit WQExceptionText(const char* prmTextP) : text_(prmTextP) {}
    explicit WQExceptionText(const WQString& prmText) : text_(prmText) {}
    const char* what() const override { return text_.c_str(); }

private:
    WQString text_;
};

// The core library's base exception. Copies share the message object; context holds the error
// record written at construction.
class WQException
{
public:
    // Takes ownership of a newly created message object.
    explicit WQException(WQExceptionText* prmTextObjectP);
    WQException(const WQException&) = default;
    WQException& operator=(const WQException&) = default;
    virtual ~WQException() = default;

    virtual const char* what() const;

    const WQString& GetContext() const { return context; }
    std::int32_t MessageRefCount() const { return message_.RefCount(); }

private:
    WQRefHandle<WQExceptionMessage> message_;

public:
    WQString context;
};

// A processor or floating-point fault turned into an exception: the structured-exception code of the
// fault, named by what(). Faults are translated only after InstallExceptionTranslation.
class WQSignalException : public WQException
{
public:
    explicit WQSignalException(std::uint32_t prmCode);
    WQSignalException(const WQSignalException&) = default;
    WQSignalException& operator=(const WQSignalException&) = default;

    // The name of the code ("INTEGER DIVIDE BY ZERO", "Continue" for a code without a name), copied
    // into one process-wide buffer that the next call overwrites.
    const char* SignalName() const;
    const char* what() const override { return SignalName(); }

    std::uint32_t GetCode() const { return code_; }

private:
    std::uint32_t code_;
};

// Arms the translation of faults into WQSignalException: the fault signals raise the exception in
// the whole process, and on the calling thread the floating-point faults except the inexact result
// are unmasked and an alternate signal stack is set up, so that a stack overflow there is translated
// too. Another thread that runs translated code calls it as well (core/README.md says which faults
// are never translated). Code in which a fault is to be caught must be built with
// -fnon-call-exceptions. InitErrorLog calls it.
void InstallExceptionTranslation();
