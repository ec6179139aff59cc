// Error reports and assertions: the error record, the developer's dialog or the exception of
// production, and the assertions the developer chose to ignore.
#include "wqcoredebug.h"

#include "wqcoredate.h"
#include "wqcoredebuglog.h"
#include "wqcoreheapallocator.h"
#include "wqnofaulttranslation.h"
#include "wqplatform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

namespace
{
// A place in the sources whose assertion the developer chose to ignore from now on.
struct IgnoredAssertion
{
    WQCHeapString fileName;
    std::int32_t line;
};

// Process-wide report state. Made at first use and never destroyed, so that reports made during
// the static initialisation or destruction of other modules find it in place. It lives in static
// storage and on the C heap, outside the leak report's record of blocks.
struct ReportState
{
    bool environmentRead = false;
    bool daemon = false;
    // Decides between the two ways of reporting: set, the developer is asked; clear, WQReportError
    // throws.
    bool developerEnvironment = false;
    bool aborting = false;
    // Number of reports in progress; above 1 means that a report was raised while another was
    // being made.
    std::int32_t depth = 0;
    std::int32_t assertionCount = 0;
    std::vector<IgnoredAssertion, WQCHeapAllocator<IgnoredAssertion>> ignoreList;
    WQAssertBoxFunction assertBoxP = nullptr;
    // Handle of the library assertBoxP was loaded from, kept so that it can be released; null when
    // the function was set directly without a library.
    void* dialogLibraryP = nullptr;
};

ReportState& State()
{
    alignas(ReportState) static unsigned char storage[sizeof(ReportState)];
    static ReportState* const stateP = new (storage) ReportState;
    return *stateP;
}

// Dialogs and records show at most this many bytes: a 4096-byte zero-filled buffer.
constexpr std::size_t RECORD_LIMIT = 4095;

// Answer codes of the system message boxes.
constexpr int ANSWER_ABORT = 3;
constexpr int ANSWER_RETRY = 4;
constexpr int ANSWER_IGNORE = 5;
constexpr int ANSWER_YES = 6;
constexpr int ANSWER_NO = 7;

int AnswerCode(WQBoxAnswer prmAnswer)
{
    switch (prmAnswer)
    {
    case WQBoxAnswer::Retry:
        return ANSWER_RETRY;
    case WQBoxAnswer::Ignore:
        return ANSWER_IGNORE;
    case WQBoxAnswer::Yes:
        return ANSWER_YES;
    case WQBoxAnswer::No:
        return ANSWER_NO;
    // Any other answer counts as abort.
    default:
        return ANSWER_ABORT;
    }
}

void ReadEnvironment(ReportState& prmState)
{
    if (prmState.environmentRead)
    {
        return;
    }
    // Only the presence of a variable matters, so WQDAEMON=0 also selects the daemon. The result
    // is kept until WQResetReportEnvironment asks for a new reading.
    prmState.daemon = std::getenv("WQDAEMON") != nullptr;
    prmState.developerEnvironment = std::getenv("WQDEVENV") != nullptr;
    prmState.environmentRead = true;
}

WQString RecordText(const char* prmFileNameP, int prmLine, const char* prmTextP, std::int32_t prmDepth,
                    bool prmDebugMark)
{
    WQStringStream stream;
    WriteErrorRecord(stream, prmFileNameP, prmLine, prmTextP, prmDepth, prmDebugMark);
    WQString record(stream.str().c_str());
    if (record.size() > RECORD_LIMIT)
    {
        record.resize(RECORD_LIMIT);
    }
    return record;
}

// Shows the dialog for one report and answers with a message-box answer code.
int AskDeveloper(const WQString& prmRecord)
{
    // -1 stands for no answer: both a missing dialog function and one that returns -1 lead to the
    // system message boxes.
    int answer = -1;
    if (State().assertBoxP != nullptr)
    {
        answer = State().assertBoxP(prmRecord.c_str(), "Abort, Debug, Ignore, Always ignore this assertion");
    }
    if (answer == -1)
    {
        const WQBoxAnswer first =
            WQMessageBox(prmRecord.c_str(), "Abort = abort pgm, Retry = debug pgm, Ignore = continue pgm",
                         WQBoxButtons::AbortRetryIgnore);
        answer = AnswerCode(first);
        // Ignore needs a second question, whose answer replaces the first: Yes ignores the
        // assertion from now on, No ignores it this once.
        if (first == WQBoxAnswer::Ignore)
        {
            answer = AnswerCode(WQMessageBox(prmRecord.c_str(), "Ignore always ?", WQBoxButtons::YesNo));
        }
    }
    return answer;
}

// Looks for the optional dialog library once at start-up and releases it at process end.
struct AssertDialogLoader
{
    // A library that cannot be loaded is no error here; the message boxes serve instead.
    AssertDialogLoader() { (void)WQLoadAssertDialog(WQASSERT_DIALOG_LIBRARY); }
    ~AssertDialogLoader()
    {
        ReportState& state = State();
        // The function is forgotten before its library is unloaded, so that a report from a later
        // static destructor does not call into code that is gone.
        state.assertBoxP = nullptr;
        if (state.dialogLibraryP != nullptr)
        {
            WQFreeLibrary(state.dialogLibraryP);
        }
        state.dialogLibraryP = nullptr;
    }
};

AssertDialogLoader gblAssertDialogLoader;
} // namespace

// An assertion on the ignore list returns at once, without being counted or logged. Any other is
// counted and reported, and joins the list if the developer answers so. Whenever the function
// returns, the value is 0.
int WQAssertionFailed(const char* prmExpressionP, const char* prmFileNameP, int prmLine)
{
    ReportState& state = State();
    // A null file name is matched and stored as an empty one.
    const char* fileNameP = prmFileNameP != nullptr ? prmFileNameP : "";
    for (const auto& entry : state.ignoreList)
    {
        if (entry.line == prmLine && entry.fileName == fileNameP)
        {
            return 0;
        }
    }
    ++state.assertionCount;

    char message[304];
    // The precision cuts the expression to 256 characters, so the closing quote always fits in the
    // buffer.
    std::snprintf(message, sizeof(message), "Assertion failed: \"%.256s\"",
                  prmExpressionP != nullptr ? prmExpressionP : "");
    // In production this call throws, so the assertion has been counted but is not added to the
    // list.
    if (WQReportError(prmFileNameP, prmLine, message, false))
    {
        state.ignoreList.push_back(IgnoredAssertion{WQCHeapString(fileNameP), prmLine});
    }
    return 0;
}

std::int32_t WQGetAssertionCount()
{
    return State().assertionCount;
}

std::int32_t WQGetReportDepth()
{
    return State().depth;
}

// Logs the report, then throws in production or asks the developer. It returns true only for a
// non-fatal report answered with "ignore always"; a fatal report that is not thrown ends the
// process.
bool WQReportError(const char* prmFileNameP, int prmLine, const char* prmTextP, bool prmFatal)
{
    // A fault inside the report cannot become an exception safely.
    WQNoFaultTranslation noTranslation;
    ReportState& state = State();
    ReadEnvironment(state);
    ++state.depth;

    // Logging comes before the environment is considered, so a report that ends in an exception or
    // an abort has already been passed to the log.
    WQLogErrorReport(prmFileNameP, prmLine, prmTextP, state.depth);

    if (!state.developerEnvironment)
    {
        // The depth is lowered by hand before the throw, since nothing else would restore it. The
        // exception's own record, made in its constructor, therefore no longer counts this report.
        --state.depth;
        const WQString text(prmTextP);
        throw WQException(new WQExceptionText(text.SubString(0, 63)));
    }

    bool result = false;
    // A daemon has nobody to ask, and once an abort has begun no further dialog may open.
    if (!state.daemon && !state.aborting)
    {
        const WQString record = RecordText(prmFileNameP, prmLine, prmTextP, state.depth, !prmFatal);
        switch (AskDeveloper(record))
        {
        case ANSWER_RETRY:
            WQDebugBreak();
            break;
        case ANSWER_IGNORE:
        case ANSWER_NO:
            break;
        case ANSWER_YES:
            result = true;
            break;
        default:
            // Set before the abort, so that a report raised while the process is going down does
            // not ask again.
            state.aborting = true;
            std::abort();
        }
    }

    // Only a non-fatal report lowers the depth here; a fatal one stays open until the process
    // exits.
    if (!prmFatal)
    {
        --state.depth;
        return result;
    }
    if (!state.daemon)
    {
        std::cerr << std::endl << "Press return" << std::endl;
        (void)std::cin.get();
    }
    std::exit(1);
}

void WriteErrorRecord(std::ostream& prmStream, const char* prmFileNameP, int prmLine, const char* prmTextP,
                      std::int32_t prmDepth, bool prmDebugMark)
{
    // The prefix counts the enclosing reports: depth 2 gives "(1)", and an outermost report has
    // none.
    if (prmDepth > 1)
    {
        prmStream << "(" << prmDepth - 1 << ")";
    }
    if (const char* userP = std::getenv("LOGNAME"))
    {
        prmStream << "USER : " << userP << ", ";
    }
    prmStream << "DATE: " << WQDateTime::Current().Format("%Y/%m/%d %H:%M:%S") << std::endl;
    if (prmDebugMark)
    {
        prmStream << "DBG";
    }
    // Without a text the record has no error line and no file position, which is the form
    // WQErrorRecordText uses for the context of an exception.
    if (prmTextP != nullptr)
    {
        prmStream << "ERROR: " << prmTextP;
        if (prmFileNameP != nullptr)
        {
            prmStream << " (File: " << prmFileNameP << ": " << prmLine << ")";
        }
        prmStream << std::endl;
    }
    prmStream << "Stack: NO STACK!" << std::endl;
    prmStream << std::endl;
}

WQString WQErrorRecordText()
{
    WQNoFaultTranslation noTranslation;
    return RecordText(nullptr, 0, nullptr, State().depth, false);
}

// Puts a new dialog in place only when both the library and its entry point are found; on failure
// the previous dialog stays in use.
bool WQLoadAssertDialog(const char* prmLibraryNameP)
{
    ReportState& state = State();
    void* libraryP = WQLoadLibrary(prmLibraryNameP);
    if (libraryP == nullptr)
    {
        return false;
    }
    void* entryP = WQGetProcAddress(libraryP, "WQAssertBox");
    if (entryP == nullptr)
    {
        WQFreeLibrary(libraryP);
        return false;
    }
    // The previous library is released only now that its replacement is known to be usable.
    if (state.dialogLibraryP != nullptr)
    {
        WQFreeLibrary(state.dialogLibraryP);
    }
    state.dialogLibraryP = libraryP;
    state.assertBoxP = reinterpret_cast<WQAssertBoxFunction>(entryP);
    return true;
}

// Replaces the function alone and leaves a loaded library in place; null brings back the message
// boxes.
void WQSetAssertBox(WQAssertBoxFunction prmFunctionP)
{
    State().assertBoxP = prmFunctionP;
}

// Makes the next report read the environment again and lets dialogs open again; the ignore list
// and the assertion count are kept.
void WQResetReportEnvironment()
{
    ReportState& state = State();
    state.environmentRead = false;
    state.aborting = false;
}

// ---------------------------------------------------------------------------------------------
// WQException

WQException::WQException(WQExceptionText* prmTextObjectP)
    : message_(prmTextObjectP != nullptr ? prmTextObjectP : new WQExceptionText("")),
      context(WQErrorRecordText())
{
}

// Gives the message only; the record taken when the exception was made is held separately in
// context_ form by the context member.
const char* WQException::what() const
{
    return message_->what();
}
