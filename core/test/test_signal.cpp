// Faults translated into WQSignalException: the names of the codes and each kind of fault.
#include "wqcoredebug.h"
#include "wqcoredebuglog.h"
#include "wqnofaulttranslation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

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
// The pointer itself is volatile, like the numbers below, so the compiler cannot work out the
// faulty operation beforehand and must leave it to the processor.
int* volatile gblNullP = nullptr;
volatile double gblZero = 0.0;
volatile double gblOne = 1.0;
volatile double gblHuge = 1e308;
volatile double gblTiny = 1e-300;
volatile double gblDenormal = 4.9e-324;
volatile double gblDoubleSink = 0.0;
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
    // 1e309 lies above the largest double, about 1.8e308.
    gblDoubleSink = gblHuge * 10.0;
}
void UnderflowFloat()
{
    // The product, 1e-600, is far below the smallest double.
    gblDoubleSink = gblTiny * gblTiny;
}
void InvalidOperation()
{
    // Zero by zero counts as an invalid operation in IEEE arithmetic, not as a division by zero.
    gblDoubleSink = gblZero / gblZero;
}
void DenormalOperand()
{
    gblDoubleSink = gblDenormal * 2.0;
}
int Recurse(int prmDepth)
{
    // Frames of 64 KiB use up a stack of 8 MiB after some 128 calls.
    volatile char frame[64 * 1024];
    frame[0] = static_cast<char>(prmDepth);
    if (prmDepth == gblNever)
    {
        return 0;
    }
    // Adding after the call keeps it from being a tail call, which could be turned into a loop
    // that needs no stack.
    return Recurse(prmDepth + 1) + frame[0];
}
void OverflowStack()
{
    gblIntSink = Recurse(0);
}
// Reading a mapped page beyond the end of its file.
void ReadBeyondMappedFile()
{
    // Truncation leaves the file with no bytes, so the page can be mapped but has nothing behind
    // it, and reading it raises SIGBUS. The mapping outlives the closed descriptor.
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
    // The process number keeps parallel runs apart. The string lives until _exit, so the global
    // pointer into it stays valid.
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
        {"stack overflow", OverflowStack, 0xC00000FDu, "STACK OVERFLOW"},
        {"mapped page beyond the file", ReadBeyondMappedFile, 0xC0000006u, "IN PAGE ERROR"},
    };
    int failures = 0;
    for (const auto& c : cases)
    {
        // The second round shows that the first fault left the translation working.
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
        // A third cannot be stored exactly. Such rounding is part of normal arithmetic and must
        // not raise anything.
        gblDoubleSink = gblOne / 3.0;
    }
    catch (const WQSignalException& e)
    {
        std::fprintf(stderr, "1.0 / 3 raised %s\n", e.what());
        ++failures;
    }
    (void)unlink(gblMappedPathP);
    // _exit does not flush the C streams, so the descriptions are written out first.
    std::fflush(stderr);
    // At most 9 faults * 2 rounds + 1 = 19, which fits into the 8 bits of an exit code.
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
} // namespace
