// The platform layer for Linux: message boxes on standard error with answers from a terminal,
// a settable console title, debugger output on standard error, SIGTRAP, dlopen and sleep_for.
#include "wqplatform.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace
{
struct ButtonChoice
{
    char key;
    WQBoxAnswer answer;
};

// The buttons of a box in their order: the first is the default.
int Buttons(WQBoxButtons prmButtons, ButtonChoice prmChoicesV[3], const char*& prmPromptP)
{
    switch (prmButtons)
    {
    case WQBoxButtons::OkCancel:
        prmChoicesV[0] = {'O', WQBoxAnswer::Ok};
        prmChoicesV[1] = {'C', WQBoxAnswer::Cancel};
        prmPromptP = "[O]k, [C]ancel ? ";
        return 2;
    case WQBoxButtons::YesNo:
        prmChoicesV[0] = {'Y', WQBoxAnswer::Yes};
        prmChoicesV[1] = {'N', WQBoxAnswer::No};
        prmPromptP = "[Y]es, [N]o ? ";
        return 2;
    case WQBoxButtons::AbortRetryIgnore:
        prmChoicesV[0] = {'A', WQBoxAnswer::Abort};
        prmChoicesV[1] = {'R', WQBoxAnswer::Retry};
        prmChoicesV[2] = {'I', WQBoxAnswer::Ignore};
        prmPromptP = "[A]bort, [R]etry, [I]gnore ? ";
        return 3;
    case WQBoxButtons::Ok:
    default:
        prmChoicesV[0] = {'O', WQBoxAnswer::Ok};
        prmPromptP = nullptr;
        return 1;
    }
}

bool gblHasConsoleTitle = false;
std::string& ConsoleTitle()
{
    static std::string title;
    return title;
}
} // namespace

WQBoxAnswer WQMessageBox(const char* prmText, const char* prmCaption, WQBoxButtons prmButtons)
{
    std::fprintf(stderr, "%s\n%s\n", prmCaption != nullptr ? prmCaption : "",
                 prmText != nullptr ? prmText : "");
    ButtonChoice choices[3];
    const char* promptP = nullptr;
    const int count = Buttons(prmButtons, choices, promptP);
    if (count == 1 || !isatty(STDIN_FILENO))
    {
        std::fflush(stderr);
        return choices[0].answer;
    }
    // Ask until a button's letter is typed; the end of input takes the first button.
    for (;;)
    {
        std::fputs(promptP, stderr);
        std::fflush(stderr);
        char line[256];
        if (std::fgets(line, sizeof(line), stdin) == nullptr)
            return choices[0].answer;
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        for (int i = 0; i < count; ++i)
        {
            if (choices[i].key == key)
                return choices[i].answer;
        }
    }
}

bool WQGetConsoleTitle(std::string& prmTitle)
{
    if (!gblHasConsoleTitle)
        return false;
    prmTitle = ConsoleTitle();
    return true;
}

void WQSetConsoleTitle(const char* prmTitleP)
{
    gblHasConsoleTitle = prmTitleP != nullptr;
    ConsoleTitle() = prmTitleP != nullptr ? prmTitleP : "";
}

void WQDebugOutput(const char* prmText)
{
    if (prmText == nullptr || std::getenv("WQDEBUGOUTPUT") == nullptr)
        return;
    std::fputs(prmText, stderr);
    std::fflush(stderr);
}

void WQDebugBreak()
{
    std::raise(SIGTRAP);
}

void* WQLoadLibrary(const char* prmNameP)
{
    if (prmNameP == nullptr || *prmNameP == '\0')
        return nullptr;
    return dlopen(prmNameP, RTLD_NOW | RTLD_LOCAL);
}

void* WQGetProcAddress(void* prmLibraryP, const char* prmEntryP)
{
    if (prmLibraryP == nullptr || prmEntryP == nullptr)
        return nullptr;
    return dlsym(prmLibraryP, prmEntryP);
}

void WQFreeLibrary(void* prmLibraryP)
{
    if (prmLibraryP != nullptr)
        (void)dlclose(prmLibraryP);
}

void WQSleep(unsigned prmMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(prmMilliseconds));
}
