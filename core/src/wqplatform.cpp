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
#include <atomic>
#include <cctype>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <link.h>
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

const char* WQLoadLibraryError()
{
    const char* reasonP = dlerror();
    return reasonP != nullptr ? reasonP : "";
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

bool WQWriteAll(int prmFd, const char* prmTextP, std::size_t prmLength)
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
            return false;
        }
        prmTextP += written;
        prmLength -= static_cast<std::size_t>(written);
    }
    return true;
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
// x87: the control word's masks and the status word's flags share bits 0 to 5.
constexpr unsigned X87_DENORMAL = 0x02u;
constexpr unsigned X87_UNDERFLOW = 0x10u;

WQFaultTranslator gblFaultTranslatorP = nullptr;
bool gblFloatingPointUnmasked = false;

// Lowest address of the calling thread's stack, once the thread has armed the translation.
thread_local std::uintptr_t tlsStackLow = 0;

// The alternate signal stack of a thread that armed the translation, with a guard page below it;
// given back when the thread ends.
class AlternateStack
{
public:
    AlternateStack() = default;
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;
    ~AlternateStack()
    {
        if (mappingP_ == nullptr)
        {
            return;
        }
        stack_t current = {};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == StackP())
        {
            stack_t off = {};
            off.ss_flags = SS_DISABLE;
            (void)sigaltstack(&off, nullptr);
        }
        (void)munmap(mappingP_, mappingSize_);
    }

    void Install()
    {
        if (mappingP_ != nullptr)
        {
            return;
        }
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mappingP = mmap(nullptr, ALTERNATE_STACK_SIZE + page, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mappingP == MAP_FAILED)
        {
            return;
        }
        (void)mprotect(mappingP, page, PROT_NONE);
        mappingP_ = mappingP;
        mappingSize_ = ALTERNATE_STACK_SIZE + page;
        stack_t stack = {};
        stack.ss_sp = StackP();
        stack.ss_size = ALTERNATE_STACK_SIZE;
        (void)sigaltstack(&stack, nullptr);
    }

private:
    void* StackP() const { return static_cast<char*>(mappingP_) + (mappingSize_ - ALTERNATE_STACK_SIZE); }

    void* mappingP_ = nullptr;
    std::size_t mappingSize_ = 0;
};

thread_local AlternateStack tlsAlternateStack;

// The executable code of the C library and of the dynamic loader, found once when the translation
// is armed, so that the handler can tell a fault there without calling anything.
struct CodeRange
{
    std::uintptr_t low;
    std::uintptr_t high;
};
constexpr int MAX_LIBRARY_RANGES = 16;
CodeRange gblLibraryCode[MAX_LIBRARY_RANGES];
std::atomic<int> gblLibraryCodeCount{0};
std::atomic<bool> gblLibraryCodeFound{false};

bool IsCLibrary(const char* prmPathP)
{
    if (prmPathP == nullptr)
    {
        return false;
    }
    const char* nameP = std::strrchr(prmPathP, '/');
    nameP = nameP != nullptr ? nameP + 1 : prmPathP;
    return std::strncmp(nameP, "libc.so", 7) == 0 || std::strncmp(nameP, "libc-", 5) == 0 ||
           std::strncmp(nameP, "ld-linux", 8) == 0;
}

int AddLibraryCode(dl_phdr_info* prmInfoP, std::size_t, void*)
{
    if (!IsCLibrary(prmInfoP->dlpi_name))
    {
        return 0;
    }
    for (int i = 0; i < prmInfoP->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = prmInfoP->dlpi_phdr[i];
        const int count = gblLibraryCodeCount.load();
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0 || count == MAX_LIBRARY_RANGES)
        {
            continue;
        }
        const std::uintptr_t low = prmInfoP->dlpi_addr + header.p_vaddr;
        gblLibraryCode[count] = {low, low + header.p_memsz};
        gblLibraryCodeCount.store(count + 1);
    }
    return 0;
}

void FindLibraryCode()
{
    if (!gblLibraryCodeFound.exchange(true))
    {
        (void)dl_iterate_phdr(AddLibraryCode, nullptr);
    }
}

// Whether the fault happened in the C library or the dynamic loader, which may hold their own locks
// there (malloc's arena, a stream's), locks that raising an exception needs again.
bool FaultInCLibrary(const ucontext_t* prmContextP)
{
#if defined(__x86_64__)
    if (prmContextP == nullptr)
    {
        return false;
    }
    const auto address = static_cast<std::uintptr_t>(prmContextP->uc_mcontext.gregs[REG_RIP]);
    const int count = gblLibraryCodeCount.load();
    for (int i = 0; i < count; ++i)
    {
        if (address >= gblLibraryCode[i].low && address < gblLibraryCode[i].high)
        {
            return true;
        }
    }
#else
    (void)prmContextP;
#endif
    return false;
}

void ArmFloatingPoint()
{
    (void)std::feclearexcept(FE_ALL_EXCEPT);
    (void)feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW);
#if defined(__x86_64__) || defined(__i386__)
    // The denormal operand has no flag of its own in feenableexcept: unmasked in both units here.
    _mm_setcsr(_mm_getcsr() & ~(MXCSR_DENORMAL_MASK | MXCSR_FLAGS));
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>(control & ~X87_DENORMAL);
    asm volatile("fldcw %0" : : "m"(control));
#endif
}

// The handler runs on a fresh floating-point state (everything masked, rounding to nearest) and is
// left by an exception, not by sigreturn: the control state the fault interrupted (rounding,
// flush-to-zero, denormals-are-zero, the masks of both units) is put back from the signal's
// context, with no exception flag pending.
void RestoreFloatingPoint(const ucontext_t* prmContextP)
{
#if defined(__x86_64__)
    if (prmContextP != nullptr && prmContextP->uc_mcontext.fpregs != nullptr)
    {
        const std::uint16_t control = prmContextP->uc_mcontext.fpregs->cwd;
        asm volatile("fnclex\n\tfldcw %0" : : "m"(control));
        _mm_setcsr(prmContextP->uc_mcontext.fpregs->mxcsr & ~MXCSR_FLAGS);
        return;
    }
#else
    (void)prmContextP;
#endif
    if (gblFloatingPointUnmasked)
    {
        ArmFloatingPoint();
    }
}

// The kernel reports an unmasked denormal operand as underflow; the saved MXCSR and x87 words tell
// them apart.
bool DenormalOperand(const ucontext_t* prmContextP)
{
#if defined(__x86_64__)
    if (prmContextP == nullptr || prmContextP->uc_mcontext.fpregs == nullptr)
    {
        return false;
    }
    const unsigned mxcsr = prmContextP->uc_mcontext.fpregs->mxcsr;
    const unsigned x87Control = prmContextP->uc_mcontext.fpregs->cwd;
    const unsigned x87Status = prmContextP->uc_mcontext.fpregs->swd;
    const bool underflow = ((mxcsr & MXCSR_UNDERFLOW_FLAG) != 0 && (mxcsr & MXCSR_UNDERFLOW_MASK) == 0) ||
                           ((x87Status & X87_UNDERFLOW) != 0 && (x87Control & X87_UNDERFLOW) == 0);
    const bool denormal = ((mxcsr & MXCSR_DENORMAL_FLAG) != 0 && (mxcsr & MXCSR_DENORMAL_MASK) == 0) ||
                          ((x87Status & X87_DENORMAL) != 0 && (x87Control & X87_DENORMAL) == 0);
    return !underflow && denormal;
#else
    (void)prmContextP;
    return false;
#endif
}

bool InStackGuard(std::uintptr_t prmAddress)
{
    const std::uintptr_t stackLow = tlsStackLow;
    if (stackLow == 0)
    {
        return false;
    }
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return prmAddress < stackLow + page && prmAddress + STACK_GUARD_REACH >= stackLow;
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
    const auto* contextP = static_cast<const ucontext_t*>(prmContextP);
    // si_code <= 0: sent by kill, raise or sigqueue, not raised by the code that was running. A fault
    // inside the allocator or the C library is not translated: the exception could not be made
    // without the locks that the faulting code may hold.
    if (gblFaultTranslatorP == nullptr || prmInfoP->si_code <= 0 || WQNoFaultTranslation::Active() ||
        FaultInCLibrary(contextP))
    {
        TakeDefaultAction(prmSignal, prmInfoP);
        return;
    }
    const std::uint32_t code = FaultCode(prmSignal, prmInfoP, contextP);
    RestoreFloatingPoint(contextP);
    // A fault while the exception is being made cannot be translated.
    WQNoFaultTranslation guard;
    gblFaultTranslatorP(code);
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
        tlsStackLow = reinterpret_cast<std::uintptr_t>(lowP);
    }
    (void)pthread_attr_destroy(&attributes);
}
} // namespace

void WQSetFaultTranslator(WQFaultTranslator prmTranslatorP)
{
    FindLibraryCode();
    tlsAlternateStack.Install();
    ReadStackLow();
    gblFaultTranslatorP = prmTranslatorP;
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
