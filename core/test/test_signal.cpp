// Faults translated into WQSignalException: the names of the codes and each kind of fault.
#include "wqcoredebug.h"
#include "wqcoredebuglog.h"
#include "wqnofaulttranslation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cfenv>
#include <atomic>
#include <vector>
#include <string>
#include <thread>

#include <pthread.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xmmintrin.h>

// The sanitizers install their own fault handlers and read the faults themselves.
#if defined(__SANITIZE_ADDRESS__)
#define WQTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// The nested condition keeps a compiler without __has_feature from having to parse a call of it,
// which would be an error even behind a false operand.
#define WQTEST_SANITIZED 1
#endif
#endif

namespace
{
TEST(WQSignalException, NamesItsCode)
{
    // The last two codes have no name of their own and share the fallback text.
    const struct
    {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0xC0000094u, "INTEGER DIVIDE BY ZERO"},
        {0x00000000u, "WQ_STATUS WAIT 0"},
        {0x80000003u, "BREAKPOINT"},
        {0xC0000025u, "NONCONTINUABLE EXCEPTION"},
        {0xC000013Au, "CONTROL C EXIT"},
        {0xC0000001u, "Continue"},
        {0xFFFFFFFFu, "Continue"},
    };
    for (const auto& c : cases)
    {
        const WQSignalException exception(c.code);
        EXPECT_STREQ(exception.what(), c.name) << std::hex << c.code;
        EXPECT_EQ(exception.GetCode(), c.code);
    }

    // A copy keeps the code; the base message object holds the class name.
    const WQSignalException original(0xC00000FDu);
    const WQSignalException copy(original);
    EXPECT_STREQ(copy.what(), "STACK OVERFLOW");
    const WQException& base = copy;
    EXPECT_STREQ(base.what(), "STACK OVERFLOW");
    // The original and its copy share one message object, hence two references.
    EXPECT_EQ(copy.MessageRefCount(), 2);
}

TEST(WQSignalException, NamesShareOneBuffer)
{
    const WQSignalException first(0xC0000005u);
    const WQSignalException second(0xC0000091u);
    const char* firstNameP = first.SignalName();
    EXPECT_STREQ(firstNameP, "ACCESS VIOLATION");
    const char* secondNameP = second.SignalName();
    EXPECT_EQ(firstNameP, secondNameP);
    // The pointer obtained first now shows the second name. Whoever needs a name beyond the next
    // call of SignalName has to copy it.
    EXPECT_STREQ(firstNameP, "FLOAT OVERFLOW");
}

// ---------------------------------------------------------------------------------------------
// Faults translated after InitErrorLog, in a child process each: arming is process-wide.

volatile int gblIntZero = 0;
int* volatile gblNullP = nullptr;
volatile double gblZero = 0.0;
volatile double gblOne = 1.0;
volatile double gblHuge = 1e308;
volatile double gblTiny = 1e-300;
volatile double gblDenormal = 4.9e-324;
volatile double gblDoubleSink = 0.0;
volatile long double gblLongDenormal = __LDBL_DENORM_MIN__;
volatile long double gblLongSink = 0.0L;
volatile int gblIntSink = 0;
// Recursion depths start at 0 and go up, so they do not meet this value before the stack ends;
// being volatile, it keeps the compiler from knowing that.
volatile int gblNever = -1;
const char* gblMappedPathP = nullptr;

void DivideIntegerByZero()
{
    gblIntSink = 7 / gblIntZero;
}
void WriteThroughNull()
{
    *gblNullP = 1;
}
void DivideFloatByZero()
{
    gblDoubleSink = gblOne / gblZero;
}
void OverflowFloat()
{
    gblDoubleSink = gblHuge * 10.0;
}
void UnderflowFloat()
{
    gblDoubleSink = gblTiny * gblTiny;
}
void InvalidOperation()
{
    gblDoubleSink = gblZero / gblZero;
}
void DenormalOperand()
{
    gblDoubleSink = gblDenormal * 2.0;
}
// long double arithmetic runs on the x87 unit, which has masks of its own.
void LongDoubleDenormalOperand()
{
    gblLongSink = gblLongDenormal * 2.0L;
}
int Recurse(int prmDepth)
{
    volatile char frame[64 * 1024];
    frame[0] = static_cast<char>(prmDepth);
    if (prmDepth == gblNever)
    {
        return 0;
    }
    return Recurse(prmDepth + 1) + frame[0];
}
void OverflowStack()
{
    gblIntSink = Recurse(0);
}
// Reading a mapped page beyond the end of its file.
void ReadBeyondMappedFile()
{
    const int fd = ::open(gblMappedPathP, O_RDWR | O_CREAT | O_TRUNC, 0644);
    void* pageP = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    (void)::close(fd);
    gblIntSink = *static_cast<volatile char*>(pageP);
}

void NoCoreDumps()
{
    // Some children are meant to die from a signal and should not leave core files behind.
    const rlimit none = {0, 0};
    (void)setrlimit(RLIMIT_CORE, &none);
}

// Runs every fault twice and exits with the number of mismatches, each described on stderr.
void TranslateFaults()
{
    NoCoreDumps();
    const std::string mappedPath = ::testing::TempDir() + "wqfault-mapped-" + std::to_string(getpid());
    gblMappedPathP = mappedPath.c_str();
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");

    const struct
    {
        const char* what;
        void (*fault)();
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {"integer division by zero", DivideIntegerByZero, 0xC0000094u, "INTEGER DIVIDE BY ZERO"},
        {"write through null", WriteThroughNull, 0xC0000005u, "ACCESS VIOLATION"},
        {"float division by zero", DivideFloatByZero, 0xC000008Eu, "FLOAT DIVIDE BY ZERO"},
        {"float overflow", OverflowFloat, 0xC0000091u, "FLOAT OVERFLOW"},
        {"float underflow", UnderflowFloat, 0xC0000093u, "FLOAT UNDERFLOW"},
        {"invalid operation", InvalidOperation, 0xC0000090u, "FLOAT INVALID OPERATION"},
        {"denormal operand", DenormalOperand, 0xC000008Du, "FLOAT DENORMAL OPERAND"},
        {"long double denormal operand", LongDoubleDenormalOperand, 0xC000008Du, "FLOAT DENORMAL OPERAND"},
        {"stack overflow", OverflowStack, 0xC00000FDu, "STACK OVERFLOW"},
        {"mapped page beyond the file", ReadBeyondMappedFile, 0xC0000006u, "IN PAGE ERROR"},
    };
    int failures = 0;
    for (const auto& c : cases)
    {
        for (int round = 1; round <= 2; ++round)
        {
            try
            {
                c.fault();
                std::fprintf(stderr, "%s, round %d: no exception\n", c.what, round);
                ++failures;
            }
            catch (const WQSignalException& e)
            {
                if (e.GetCode() != c.code || std::strcmp(e.what(), c.name) != 0)
                {
                    std::fprintf(stderr, "%s, round %d: %08X %s\n", c.what, round, e.GetCode(), e.what());
                    ++failures;
                }
            }
        }
    }
    try
    {
        gblDoubleSink = gblOne / 3.0;
    }
    catch (const WQSignalException& e)
    {
        std::fprintf(stderr, "1.0 / 3 raised %s\n", e.what());
        ++failures;
    }
    (void)unlink(gblMappedPathP);
    std::fflush(stderr);
    _exit(failures);
}

class FaultTranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef WQTEST_SANITIZED
        GTEST_SKIP() << "the sanitizers own the fault signals in this build";
#endif
    }
};

TEST_F(FaultTranslationTest, FaultsBecomeSignalExceptionsEveryTime)
{
    // The empty pattern accepts any text on stderr; the exit code alone decides.
    EXPECT_EXIT(TranslateFaults(), ::testing::ExitedWithCode(0), "");
}

// Arms the translation unless told not to, and makes the fault; exits 0 when something was caught.
void FaultUncaught(bool prmArm, void (*prmFault)())
{
    NoCoreDumps();
    if (prmArm)
    {
        InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    }
    // Everything is caught, so a fault that was translated by mistake ends in exit code 0, which
    // the callers' expected signal does not match.
    try
    {
        prmFault();
    }
    catch (...)
    {
    }
    _exit(0);
}

TEST_F(FaultTranslationTest, FaultWhereTranslationIsOffTakesTheDefaultAction)
{
    EXPECT_EXIT(FaultUncaught(true,
                              []
                              {
                                  // Translation is armed, but off for as long as this object
                                  // lives, so the write ends the process.
                                  WQNoFaultTranslation inAllocator;
                                  WriteThroughNull();
                              }),
                ::testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(FaultTranslationTest, SentSignalTakesTheDefaultAction)
{
    // The signal is sent and does not come from a faulting instruction, so it must not become an
    // exception even though translation is armed.
    EXPECT_EXIT(FaultUncaught(true, [] { (void)std::raise(SIGFPE); }), ::testing::KilledBySignal(SIGFPE), "");
}

TEST_F(FaultTranslationTest, NothingIsTranslatedWithoutInitErrorLog)
{
    EXPECT_EXIT(FaultUncaught(false, WriteThroughNull), ::testing::KilledBySignal(SIGSEGV), "");
}

// Runs prmWork on a thread of its own whose guard region below the stack is as wide as the main
// thread's, so that the 64 KiB frames of Recurse cannot step over it.
void RunOnThread(void (*prmWork)())
{
    pthread_attr_t attributes;
    (void)pthread_attr_init(&attributes);
    (void)pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    (void)pthread_attr_setguardsize(&attributes, 1024 * 1024);
    pthread_t thread;
    if (pthread_create(
            &thread, &attributes,
            [](void* prmWorkP) -> void*
            {
                reinterpret_cast<void (*)()>(prmWorkP)();
                return nullptr;
            },
            reinterpret_cast<void*>(prmWork)) == 0)
    {
        (void)pthread_join(thread, nullptr);
    }
    (void)pthread_attr_destroy(&attributes);
}

// Whether a stack overflow on the calling thread is caught as STACK OVERFLOW. The fault is made
// through a pointer, as the compiler sees that writes to a frame of its own cannot fault.
void (*volatile gblOverflowStackP)() = OverflowStack;

bool StackOverflowCaught()
{
    try
    {
        gblOverflowStackP();
    }
    catch (const WQSignalException& e)
    {
        return e.GetCode() == 0xC00000FDu;
    }
    return false;
}

// Threads that armed the translation fault at the same moment, over and over: each handler runs on
// its thread's own alternate stack. Exits with the number of faults not caught as they should be.
void FaultOnManyThreadsAtOnce()
{
    NoCoreDumps();
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    constexpr int THREADS = 6;
    constexpr int FAULTS = 3000;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back(
            [&]
            {
                InstallExceptionTranslation();
                ++ready;
                while (ready < THREADS)
                {
                }
                // Through a volatile pointer, as the cases above are called: a compiler may take a
                // direct call of a function without calls for one that cannot throw.
                void (*volatile faultP)() = WriteThroughNull;
                for (int i = 0; i < FAULTS; ++i)
                {
                    try
                    {
                        faultP();
                        ++wrong;
                    }
                    catch (const WQSignalException& e)
                    {
                        if (e.GetCode() != 0xC0000005u)
                        {
                            ++wrong;
                        }
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    _exit(wrong.load() > 125 ? 125 : wrong.load());
}

TEST_F(FaultTranslationTest, ThreadsFaultingAtOnceEachHaveTheirOwnAlternateStack)
{
    EXPECT_EXIT(FaultOnManyThreadsAtOnce(), ::testing::ExitedWithCode(0), "");
}

int CountMappings()
{
    FILE* mapsP = std::fopen("/proc/self/maps", "r");
    int lines = 0;
    for (int c = 0; mapsP != nullptr && (c = std::fgetc(mapsP)) != EOF;)
    {
        lines += c == '\n';
    }
    if (mapsP != nullptr)
    {
        std::fclose(mapsP);
    }
    return lines;
}

// A thread's alternate stack goes when the thread ends.
void ArmManyThreadsOneAfterAnother()
{
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    std::thread([] { InstallExceptionTranslation(); }).join();
    const int before = CountMappings();
    for (int t = 0; t < 100; ++t)
    {
        std::thread([] { InstallExceptionTranslation(); }).join();
    }
    const int grown = CountMappings() - before;
    std::fprintf(stderr, "mappings grew by %d\n", grown);
    _exit(grown < 20 ? 0 : 1);
}

TEST_F(FaultTranslationTest, AThreadsAlternateStackIsReleasedWhenItEnds)
{
    EXPECT_EXIT(ArmManyThreadsOneAfterAnother(), ::testing::ExitedWithCode(0), "");
}

// A stack overflow is translated on every thread that armed the translation, each with its own
// stack bounds: a thread that armed after the main thread, then the main thread.
bool gblThreadCaught = false;

void OverflowOnArmedThreads()
{
    NoCoreDumps();
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    RunOnThread(
        []
        {
            InstallExceptionTranslation();
            gblThreadCaught = StackOverflowCaught();
        });
    const bool mainCaught = StackOverflowCaught();
    _exit((gblThreadCaught ? 0 : 1) + (mainCaught ? 0 : 2));
}

TEST_F(FaultTranslationTest, StackOverflowIsTranslatedOnEveryThreadThatArmed)
{
    EXPECT_EXIT(OverflowOnArmedThreads(), ::testing::ExitedWithCode(0), "");
}

// On a thread that did not arm the translation a stack overflow ends the process as an untranslated
// fault does.
void OverflowOnAThreadThatDidNotArm()
{
    NoCoreDumps();
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    RunOnThread([] { (void)StackOverflowCaught(); });
    _exit(0);
}

TEST_F(FaultTranslationTest, StackOverflowOnAThreadThatDidNotArmEndsTheProcess)
{
    EXPECT_EXIT(OverflowOnAThreadThatDidNotArm(), ::testing::KilledBySignal(SIGSEGV), "");
}

#if defined(__x86_64__)
// The floating-point control state of both units, the exception flags left out.
struct FloatingPointControl
{
    unsigned mxcsr;
    std::uint16_t x87;
};

FloatingPointControl ReadFloatingPointControl()
{
    FloatingPointControl control = {_mm_getcsr() & ~0x3Fu, 0};
    asm volatile("fnstcw %0" : "=m"(control.x87));
    return control;
}

// A translated fault leaves the program's floating-point settings as they were: rounding toward
// zero, flush-to-zero and denormals-are-zero stay, and so do the masks. Exits with a bit for each
// difference.
void SettingsSurviveAFault()
{
    NoCoreDumps();
    InitErrorLog(::testing::TempDir().c_str(), "faults.log");
    (void)std::fesetround(FE_TOWARDZERO);
    _mm_setcsr(_mm_getcsr() | 0x8000u | 0x0040u); // flush-to-zero, denormals-are-zero
    const FloatingPointControl before = ReadFloatingPointControl();
    int differences = 0;
    for (void (*volatile fault)() : {WriteThroughNull, DivideIntegerByZero, DivideFloatByZero})
    {
        try
        {
            fault();
            differences |= 8;
        }
        catch (const WQSignalException&)
        {
        }
        const FloatingPointControl after = ReadFloatingPointControl();
        differences |= (after.mxcsr != before.mxcsr ? 1 : 0) | (after.x87 != before.x87 ? 2 : 0) |
                       (std::fegetround() != FE_TOWARDZERO ? 4 : 0);
    }
    _exit(differences);
}

TEST_F(FaultTranslationTest, FloatingPointSettingsSurviveATranslatedFault)
{
    EXPECT_EXIT(SettingsSurviveAFault(), ::testing::ExitedWithCode(0), "");
}
#endif

#if defined(__GLIBC__)
// Makes the C library's malloc fault while it holds its arena's lock: a chunk on a fast list is
// given a successor at an unmapped address (the list's links are stored masked by their own
// address), and malloc faults following it. With a second thread alive the C library locks the
// arena. Exits 3 if malloc did not fault.
void FaultInsideMalloc()
{
    std::thread idle([] {});
    idle.join();
    // Called through volatile pointers, so that no compiler drops a pair of allocation and release.
    void* (*volatile allocateP)(std::size_t) = std::malloc;
    void (*volatile releaseP)(void*) = std::free;
    constexpr std::size_t SIZE = 24;
    void* blocksP[16];
    for (void*& blockP : blocksP)
    {
        blockP = allocateP(SIZE);
    }
    // Seven fill the thread's cache of the size; the eighth goes to the fast list.
    for (int i = 0; i < 8; ++i)
    {
        releaseP(blocksP[i]);
    }
    auto* linkP = static_cast<std::uintptr_t*>(blocksP[7]);
    *linkP = (reinterpret_cast<std::uintptr_t>(linkP) >> 12) ^ std::uintptr_t(0x10);
    for (int i = 0; i < 7; ++i)
    {
        blocksP[i] = allocateP(SIZE);
    }
    gblIntSink = allocateP(SIZE) != nullptr;
    _exit(3);
}

// A fault inside the C library, which may hold its own locks there, is not translated: raising the
// exception would need those locks. The process ends as an untranslated fault ends it, and does not
// hang (the alarm ends a process that would).
TEST_F(FaultTranslationTest, FaultInsideTheCLibraryAllocatorTakesTheDefaultAction)
{
    EXPECT_EXIT(FaultUncaught(true,
                              []
                              {
                                  (void)alarm(10);
                                  FaultInsideMalloc();
                              }),
                ::testing::KilledBySignal(SIGSEGV), "");
}
#endif
} // namespace
