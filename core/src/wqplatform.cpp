// The platform layer for Linux: message boxes on standard error with answers from a terminal,
// a settable console title, debugger output on standard error, SIGTRAP, dlopen, sleep_for, open(2)
// with permission bits, whole writes, and fault signals translated through sigaction.
#include "wqplatform.h"

#include "wqnofaulttranslation.h"

#include <cerrno>
#include <cfenv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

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
        {
            return choices[0].answer;
        }
        const char* p = line;
        while (*p == ' ' || *p == '\t')
        {
            ++p;
        }
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        for (int i = 0; i < count; ++i)
        {
            if (choices[i].key == key)
            {
                return choices[i].answer;
            }
        }
    }
}

bool WQGetConsoleTitle(std::string& prmTitle)
{
    if (!gblHasConsoleTitle)
    {
        return false;
    }
    prmTitle = ConsoleTitle();
    return true;
}

void WQSetConsoleTitle(const char* prmTitleP)
{
    gblHasConsoleTitle = prmTitleP != nullptr;
    ConsoleTitle() = prmTitleP != nullptr ? prmTitleP : "";
}

namespace
{
WQDebugOutputSink gblDebugOutputSinkP = nullptr;
} // namespace

void WQSetDebugOutputSink(WQDebugOutputSink prmSinkP)
{
    gblDebugOutputSinkP = prmSinkP;
}

void WQDebugOutput(const char* prmText)
{
    if (prmText == nullptr)
    {
        return;
    }
    if (gblDebugOutputSinkP != nullptr)
    {
        gblDebugOutputSinkP(prmText);
        return;
    }
    if (std::getenv("WQDEBUGOUTPUT") == nullptr)
    {
        return;
    }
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
    {
        return nullptr;
    }
    return dlopen(prmNameP, RTLD_NOW | RTLD_LOCAL);
}

void* WQGetProcAddress(void* prmLibraryP, const char* prmEntryP)
{
    if (prmLibraryP == nullptr || prmEntryP == nullptr)
    {
        return nullptr;
    }
    return dlsym(prmLibraryP, prmEntryP);
}

void WQFreeLibrary(void* prmLibraryP)
{
    if (prmLibraryP != nullptr)
    {
        (void)dlclose(prmLibraryP);
    }
}

void WQSleep(unsigned prmMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(prmMilliseconds));
}

bool WQCreateFile(const char* prmPathP, unsigned prmPermissions)
{
    if (prmPathP == nullptr)
    {
        return false;
    }
    const int fd = ::open(prmPathP, O_WRONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(prmPermissions));
    if (fd < 0)
    {
        return false;
    }
    (void)::close(fd);
    return true;
}

void WQWriteAll(int prmFd, const char* prmTextP, std::size_t prmLength)
{
    while (prmLength > 0)
    {
        const ssize_t written = ::write(prmFd, prmTextP, prmLength);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return;
        }
        prmTextP += written;
        prmLength -= static_cast<std::size_t>(written);
    }
}

// ---------------------------------------------------------------------------------------------
// Fault signals

namespace
{
// The structured-exception codes the fault signals stand for.
constexpr std::uint32_t CODE_DATATYPE_MISALIGNMENT = 0x80000002u;
constexpr std::uint32_t CODE_ACCESS_VIOLATION = 0xC0000005u;
constexpr std::uint32_t CODE_IN_PAGE_ERROR = 0xC0000006u;
constexpr std::uint32_t CODE_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr std::uint32_t CODE_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
constexpr std::uint32_t CODE_FLOAT_DENORMAL_OPERAND = 0xC000008Du;
constexpr std::uint32_t CODE_FLOAT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr std::uint32_t CODE_FLOAT_INEXACT_RESULT = 0xC000008Fu;
constexpr std::uint32_t CODE_FLOAT_INVALID_OPERATION = 0xC0000090u;
constexpr std::uint32_t CODE_FLOAT_OVERFLOW = 0xC0000091u;
constexpr std::uint32_t CODE_FLOAT_UNDERFLOW = 0xC0000093u;
constexpr std::uint32_t CODE_INTEGER_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr std::uint32_t CODE_INTEGER_OVERFLOW = 0xC0000095u;
constexpr std::uint32_t CODE_PRIVILEGED_INSTRUCTION = 0xC0000096u;
constexpr std::uint32_t CODE_STACK_OVERFLOW = 0xC00000FDu;

constexpr int FAULT_SIGNALS[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};

// The handler builds an exception with its error record on this stack, so it is roomy.
constexpr std::size_t ALTERNATE_STACK_SIZE = 256 * 1024;
// A fault this far below the lowest address of the stack, or in its lowest page, is an overflow:
// the kernel keeps a guard gap of this size below a growing stack.
constexpr std::uintptr_t STACK_GUARD_REACH = 1024 * 1024;

// MXCSR: exception flags in bits 0 to 5, their masks in bits 7 to 12.
constexpr unsigned MXCSR_FLAGS = 0x3Fu;
constexpr unsigned MXCSR_DENORMAL_FLAG = 0x02u;
constexpr unsigned MXCSR_UNDERFLOW_FLAG = 0x10u;
constexpr unsigned MXCSR_DENORMAL_MASK = 0x100u;
constexpr unsigned MXCSR_UNDERFLOW_MASK = 0x800u;

WQFaultTranslator gblFaultTranslatorP = nullptr;
bool gblFloatingPointUnmasked = false;
std::uintptr_t gblStackLow = 0; // lowest address of the stack of the thread that installed

void ArmFloatingPoint()
{
    (void)std::feclearexcept(FE_ALL_EXCEPT);
    (void)feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW);
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() & ~(MXCSR_DENORMAL_MASK | MXCSR_FLAGS));
#endif
}

// The kernel reports an unmasked denormal operand as underflow; the saved MXCSR tells them apart.
bool DenormalOperand(const ucontext_t* prmContextP)
{
#if defined(__x86_64__)
    if (prmContextP == nullptr || prmContextP->uc_mcontext.fpregs == nullptr)
    {
        return false;
    }
    const unsigned mxcsr = prmContextP->uc_mcontext.fpregs->mxcsr;
    const bool underflow = (mxcsr & MXCSR_UNDERFLOW_FLAG) != 0 && (mxcsr & MXCSR_UNDERFLOW_MASK) == 0;
    return !underflow && (mxcsr & MXCSR_DENORMAL_FLAG) != 0 && (mxcsr & MXCSR_DENORMAL_MASK) == 0;
#else
    (void)prmContextP;
    return false;
#endif
}

bool InStackGuard(std::uintptr_t prmAddress)
{
    if (gblStackLow == 0)
    {
        return false;
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return prmAddress < gblStackLow + page && prmAddress + STACK_GUARD_REACH >= gblStackLow;
}

std::uint32_t FaultCode(int prmSignal, const siginfo_t* prmInfoP, const ucontext_t* prmContextP)
{
    switch (prmSignal)
    {
    case SIGFPE:
        switch (prmInfoP->si_code)
        {
        case FPE_INTDIV:
            return CODE_INTEGER_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return CODE_INTEGER_OVERFLOW;
        case FPE_FLTDIV:
            return CODE_FLOAT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return CODE_FLOAT_OVERFLOW;
        case FPE_FLTUND:
            return DenormalOperand(prmContextP) ? CODE_FLOAT_DENORMAL_OPERAND : CODE_FLOAT_UNDERFLOW;
        case FPE_FLTRES:
            return CODE_FLOAT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return CODE_ARRAY_BOUNDS_EXCEEDED;
        case FPE_FLTINV:
        default:
            return CODE_FLOAT_INVALID_OPERATION;
        }
    case SIGSEGV:
        return InStackGuard(reinterpret_cast<std::uintptr_t>(prmInfoP->si_addr)) ? CODE_STACK_OVERFLOW
                                                                                 : CODE_ACCESS_VIOLATION;
    case SIGBUS:
        return prmInfoP->si_code == BUS_ADRALN ? CODE_DATATYPE_MISALIGNMENT : CODE_IN_PAGE_ERROR;
    case SIGILL:
    default:
        return prmInfoP->si_code == ILL_PRVOPC || prmInfoP->si_code == ILL_PRVREG
                   ? CODE_PRIVILEGED_INSTRUCTION
                   : CODE_ILLEGAL_INSTRUCTION;
    }
}

// A fault returns to the faulting instruction, which faults again, now with the default action; a
// sent signal is sent again.
void TakeDefaultAction(int prmSignal, const siginfo_t* prmInfoP)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    (void)sigaction(prmSignal, &action, nullptr);
    if (prmInfoP->si_code <= 0)
    {
        (void)raise(prmSignal);
    }
}

void FaultHandler(int prmSignal, siginfo_t* prmInfoP, void* prmContextP)
{
    // si_code <= 0: sent by kill, raise or sigqueue, not raised by the code that was running.
    if (gblFaultTranslatorP == nullptr || prmInfoP->si_code <= 0 || WQNoFaultTranslation::Active())
    {
        TakeDefaultAction(prmSignal, prmInfoP);
        return;
    }
    const std::uint32_t code = FaultCode(prmSignal, prmInfoP, static_cast<const ucontext_t*>(prmContextP));
    // The handler leaves by the exception, never through sigreturn: the floating-point state the
    // kernel gave it (all masked) would stay, so the faults are armed again here.
    if (gblFloatingPointUnmasked)
    {
        ArmFloatingPoint();
    }
    // A fault while the exception is being made cannot be translated.
    WQNoFaultTranslation guard;
    gblFaultTranslatorP(code);
}

void InstallAlternateStack()
{
    static void* stackP = nullptr;
    if (stackP == nullptr)
    {
        stackP =
            mmap(nullptr, ALTERNATE_STACK_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stackP == MAP_FAILED)
        {
            stackP = nullptr;
            return;
        }
    }
    stack_t stack = {};
    stack.ss_sp = stackP;
    stack.ss_size = ALTERNATE_STACK_SIZE;
    (void)sigaltstack(&stack, nullptr);
}

void ReadStackLow()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
    {
        return;
    }
    void* lowP = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &lowP, &size) == 0)
    {
        gblStackLow = reinterpret_cast<std::uintptr_t>(lowP);
    }
    (void)pthread_attr_destroy(&attributes);
}
} // namespace

void WQSetFaultTranslator(WQFaultTranslator prmTranslatorP)
{
    gblFaultTranslatorP = prmTranslatorP;
    InstallAlternateStack();
    ReadStackLow();
    struct sigaction action = {};
    action.sa_sigaction = FaultHandler;
    // SA_NODEFER: the handler is left by an exception, so the signal must not stay blocked.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : FAULT_SIGNALS)
    {
        (void)sigaction(signalNumber, &action, nullptr);
    }
}

void WQUnmaskFloatingPointFaults()
{
    gblFloatingPointUnmasked = true;
    ArmFloatingPoint();
}
