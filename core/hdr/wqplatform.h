// The platform layer: the only place that talks to the operating system for message boxes, the
// console title, debugger output, breaking into the debugger, dynamic loading, pauses, files made
// with chosen permission bits, and processor and floating-point faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Buttons a message box offers, and the answer it gives.
enum class WQBoxButtons
{
    Ok,
    OkCancel,
    YesNo,
    AbortRetryIgnore
};

enum class WQBoxAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
    Abort,
    Retry,
    Ignore
};

// Shows a message box: text and caption go to standard error. When the box asks a question and
// standard input is a terminal, the answer is read from it; otherwise the first button is taken.
WQBoxAnswer WQMessageBox(const char* prmText, const char* prmCaption,
                         WQBoxButtons prmButtons = WQBoxButtons::Ok);

// The console window title. Linux terminals have no readable title, so this answers false ("no
// title") unless a test has set one through WQSetConsoleTitle.
bool WQGetConsoleTitle(std::string& prmTitle);
void WQSetConsoleTitle(const char* prmTitleP); // null clears it

// Debugger output: standard error, only when WQDEBUGOUTPUT is set; never standard output.
void WQDebugOutput(const char* prmText);
// For tests: while a sink is set, debugger output goes to it (whatever WQDEBUGOUTPUT says), one
// call per piece handed on. Null restores the ordinary channel.
using WQDebugOutputSink = void (*)(const char* prmText);
void WQSetDebugOutputSink(WQDebugOutputSink prmSinkP);
void WQDebugBreak(); // raise(SIGTRAP)

// Dynamic loading (dlopen / dlsym / dlclose). Null on failure.
void* WQLoadLibrary(const char* prmNameP);
// Why the last WQLoadLibrary of this thread failed, as the loader says it (dlerror); "" when it
// says nothing.
const char* WQLoadLibraryError();
void* WQGetProcAddress(void* prmLibraryP, const char* prmEntryP);
void WQFreeLibrary(void* prmLibraryP);

// Pauses the calling thread.
void WQSleep(unsigned prmMilliseconds);

// Makes sure a file exists before a stream opens it for writing, creating it with the given
// permission bits (the stream library cannot choose them). Answers whether the file can be opened.
bool WQCreateFile(const char* prmPathP, unsigned prmPermissions = 0644);

// Writes all prmLength bytes to the descriptor, going on after short and interrupted writes; a
// failing write ends it (what could not be written is dropped). Answers whether every byte went in;
// when not, errno says why.
bool WQWriteAll(int prmFd, const char* prmTextP, std::size_t prmLength);

// Processor and floating-point faults. The fault signals (SIGFPE, SIGSEGV, SIGBUS, SIGILL) are mapped
// onto the structured-exception codes and handed to the translator, which is expected to raise an
// exception: the faulting code must be built with -fnon-call-exceptions for it to be caught there.
// The handler runs on the faulting thread's alternate signal stack (set up for the thread that
// installs, so that a stack overflow there can be reported), leaves nothing blocked and puts back the
// floating-point control state the fault interrupted before it calls the translator. Signals sent by
// a process rather than raised by a fault, faults inside a WQNoFaultTranslation region and faults at
// an instruction of the C library or the dynamic loader take the signal's default action. SIGTRAP is
// left alone. The handlers are process-wide and have no way back; installing again from another
// thread gives that thread its stack.
using WQFaultTranslator = void (*)(std::uint32_t prmCode);
void WQSetFaultTranslator(WQFaultTranslator prmTranslatorP);
// Lets division by zero, invalid operation, overflow, underflow and a denormal operand fault instead
// of producing special values, in SSE and x87 arithmetic, on the calling thread; the inexact result
// stays masked.
void WQUnmaskFloatingPointFaults();
