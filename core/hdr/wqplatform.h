// The platform layer: the only place that talks to the operating system for message boxes, the
// console title, debugger output, breaking into the debugger, dynamic loading and pauses.
#pragma once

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
void WQDebugBreak(); // raise(SIGTRAP)

// Dynamic loading (dlopen / dlsym / dlclose). Null on failure.
void* WQLoadLibrary(const char* prmNameP);
void* WQGetProcAddress(void* prmLibraryP, const char* prmEntryP);
void WQFreeLibrary(void* prmLibraryP);

// Pauses the calling thread.
void WQSleep(unsigned prmMilliseconds);
