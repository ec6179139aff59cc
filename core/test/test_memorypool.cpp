// The memory pool: size classes, alignment, zero-byte and failed requests, damaged headers, the
// statistics, and threads that release each other's blocks.
#include "pooltestsupport.h"
#include "wqcorememorypool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Requests the C heap cannot meet must come back as null, not end the process.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
// Before fork the pool takes every factory's lock (157 of them), more than the thread sanitizer's
// deadlock detector can follow in one thread (64).
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:detect_deadlocks=0";
}

#if defined(__has_feature)
#define WQ_HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define WQ_HAS_ADDRESS_SANITIZER 0
#endif

// CTest runs these tests in three modes, named by WQTEST_POOL_MODE (Pool, NoMemPool, NoFactory). The
// pool reads its variables at the first allocation, so the mode's variables are set before it.
__attribute__((constructor(101))) static void SetPoolMode()
{
    // Priority 101 is the first one open to programs, as lower numbers are reserved, so this runs
    // ahead of static objects of ordinary priority, which might allocate. For the same reason it
    // works on plain C strings: a std::string could itself be the first allocation.
    const char* modeP = std::getenv("WQTEST_POOL_MODE");
    if (modeP == nullptr)
    {
        // Started by hand, the program keeps whatever the caller's environment says.
        return;
    }
    // Both are cleared first, so Pool means that neither is set, whatever was inherited, and the
    // other modes set exactly one.
    unsetenv("WQ_NO_MEMPOOL");
    unsetenv("WQ_NO_FACTORY");
    if (std::strcmp(modeP, "NoMemPool") == 0)
    {
        setenv("WQ_NO_MEMPOOL", "1", 1);
    }
    else if (std::strcmp(modeP, "NoFactory") == 0)
    {
        setenv("WQ_NO_FACTORY", "1", 1);
    }
}

namespace
{
TEST(WQMemoryPool, RunsInTheModeItWasStartedIn)
{
    const char* modeP = std::getenv("WQTEST_POOL_MODE");
    if (modeP == nullptr)
    {
        GTEST_SKIP() << "started without WQTEST_POOL_MODE";
    }
    delete new int(1);
    const std::string mode = modeP;
    // Both other modes switch the pool off, and only the factory check on the next line tells them
    // apart: NoMemPool still has factories, NoFactory has none.
    EXPECT_EQ(WQPoolGetState(), mode == "Pool" ? WQPoolState::Active : WQPoolState::SwitchedOff) << mode;
    EXPECT_EQ(WQPoolFactoriesEnabled(), mode != "NoFactory") << mode;
}

// Keeps the compiler from dropping an allocation whose block is never read.
void* Escape(void* prmBlockP)
{
    // C++ lets a compiler remove a new together with its delete. Handing the pointer to an empty
    // asm statement that claims to touch memory rules that out, so the expected throws and counts
    // really come from the operators.
    asm volatile("" : : "g"(prmBlockP) : "memory");
    return prmBlockP;
}

TEST(WQMemoryPool, SizeClassesOfTheEdgeSizes)
{
    // The sizes sit on both sides of class edges: 4 is the last size of class 0 and 5 the first of
    // class 1; 124 and 125 part classes 30 and 31, and 188 and 189 part 31 and 32.
    const struct
    {
        std::size_t size;
        std::uint32_t factoryClass;
    } cases[] = {{1, 0},    {4, 0},    {5, 1},      {124, 30},  {125, 31},
                 {188, 31}, {189, 32}, {8188, 156}, {8189, 157}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(WQPoolClassOf(c.size), c.factoryClass) << c.size;
        // WQPOOL_CLASSES is the number given to blocks that belong to no class, so there is no
        // element size to ask for.
        if (c.factoryClass < WQPOOL_CLASSES)
        {
            EXPECT_GE(WQPoolElementSize(c.factoryClass), c.size + WQPOOL_HEADER) << c.size;
            EXPECT_EQ(WQPoolElementSize(c.factoryClass) % 16, 0u) << c.size;
        }
        char* blockP = static_cast<char*>(Escape(new char[c.size]));
        if (PoolActive())
        {
            EXPECT_EQ(WQPoolBlockClass(blockP), c.factoryClass) << c.size;
        }
        delete[] blockP;
    }
    // Every request size lands in the smallest class that holds it.
    for (std::size_t size = 1; size <= 8188; ++size)
    {
        const std::uint32_t factoryClass = WQPoolClassOf(size);
        ASSERT_GE(WQPoolElementSize(factoryClass), size + WQPOOL_HEADER) << size;
        if (factoryClass > 0)
        {
            // The class below must be too small. Elements are multiples of 16 bytes while a class
            // limit such as 4 or 124 is only a multiple of 4, so an element may have up to 12
            // spare bytes. They are subtracted with the header, as otherwise a size just above the
            // limit would seem to fit the lower class.
            ASSERT_LT(WQPoolElementSize(factoryClass - 1) - WQPOOL_HEADER - 12, size) << size;
        }
    }
}

TEST(WQMemoryPool, EveryFormAlignsEverySizeTo16Bytes)
{
    // Going on to 9000 passes 8188, the last size with a class, so blocks straight from the C heap
    // are checked as well.
    for (std::size_t size = 1; size <= 9000; ++size)
    {
        void* blocks[] = {operator new(size), operator new[](size), operator new(size, std::nothrow),
                                                                    operator new[](size, std::nothrow)};
        for (void* blockP : blocks)
        {
            ASSERT_NE(blockP, nullptr) << size;
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blockP) % alignof(std::max_align_t), 0u) << size;
            // Every requested byte is written while all four blocks are alive, so an element that
            // is too small would be overrun before the deletes below look at the blocks.
            std::memset(blockP, 0x33, size);
        }
#if defined(__cpp_sized_deallocation)
        operator delete(blocks[0], size);
        operator delete[](blocks[1], size);
#else
        operator delete(blocks[0]);
        operator delete[](blocks[1]);
#endif
        // The language calls the nothrow deletes by itself only when a constructor throws, so they
        // are called by hand here.
        operator delete(blocks[2], std::nothrow);
        operator delete[](blocks[3], std::nothrow);
    }
}

TEST(WQMemoryPool, NewOfZeroBytesGivesUniqueBlocksAndDeleteOfNullDoesNothing)
{
    // The standard asks for a non-null pointer even for zero bytes, and for different ones as long
    // as the blocks live. That is why all three are held until the comparisons are done.
    void* firstP = Escape(operator new(0));
    void* secondP = Escape(operator new[](0));
    void* thirdP = Escape(operator new(0, std::nothrow));
    ASSERT_NE(firstP, nullptr);
    ASSERT_NE(secondP, nullptr);
    ASSERT_NE(thirdP, nullptr);
    EXPECT_NE(firstP, secondP);
    EXPECT_NE(secondP, thirdP);
    operator delete(firstP);
    operator delete[](secondP);
    // A block from the nothrow new goes to the plain delete, as it does in ordinary code, so both
    // forms must lay out their blocks alike.
    operator delete(thirdP);

    // Created after the real releases, so that the count covers the null pointers alone.
    AllocatorReports reports;
    operator delete(nullptr);
    operator delete[](nullptr);
    operator delete(nullptr, std::nothrow);
#if defined(__cpp_sized_deallocation)
    operator delete(nullptr, std::size_t(8));
#endif
    EXPECT_EQ(reports.Count(), 0);
}

int gblHandlerCalls = 0;
void GiveUpOnTheThirdCall()
{
    // The operator tries again after each call of the handler and throws only once none is
    // installed. Removing the handler is therefore what ends the loop; without it the test would
    // never return.
    if (++gblHandlerCalls == 3)
    {
        std::set_new_handler(nullptr);
    }
}

TEST(WQMemoryPool, OutOfMemoryCallsTheHandlerUntilItGivesUpThenThrows)
{
    // 2 to the power of 46 is 64 TiB, more than the C heap will hand out, yet far from the range
    // where adding a header overflows.
    const std::size_t tooMuch = std::size_t(1) << 46;
    gblHandlerCalls = 0;
    std::set_new_handler(GiveUpOnTheThirdCall);
    EXPECT_THROW(Escape(operator new(tooMuch)), std::bad_alloc);
    // Three failed attempts call the handler, the third call removes it, and the fourth failure
    // finds none and throws. The nothrow requests that follow thus run without a handler and
    // return at once.
    EXPECT_EQ(gblHandlerCalls, 3);

    // The nothrow forms answer null; a size whose header cannot be added throws at once.
    EXPECT_EQ(operator new(tooMuch, std::nothrow), nullptr);
    EXPECT_EQ(operator new[](tooMuch, std::nothrow), nullptr);
    // Counter and handler are set up afresh, so the zero expected below shows that a size that
    // overflows never reaches the handler: releasing memory could not help it.
    gblHandlerCalls = 0;
    std::set_new_handler(GiveUpOnTheThirdCall);
    // Being volatile, the value is unknown to the compiler, which could otherwise judge the
    // impossible size while compiling. If the header were simply added, the sum would wrap round
    // to a small number and a tiny block would be returned.
    volatile std::size_t largest = std::numeric_limits<std::size_t>::max();
    EXPECT_THROW(Escape(operator new[](largest)), std::bad_alloc);
    EXPECT_THROW(Escape(operator new(largest - 8)), std::bad_alloc);
    EXPECT_EQ(gblHandlerCalls, 0);
    // The handler is still installed, as it was never called, and must not stay for the tests that
    // follow.
    std::set_new_handler(nullptr);
}

TEST(WQMemoryPool, ABlockWhoseHeaderNamesNoClassIsReportedAndLeaked)
{
    if (!PoolActive())
    {
        GTEST_SKIP() << "the pool is switched off: blocks carry no header";
    }
    // An imitation of a pool block: the pointer given to delete lies one header behind the start,
    // so the bytes read as its header are all 0xab and name no class.
    alignas(16) unsigned char bytes[64];
    std::memset(bytes, 0xab, sizeof(bytes));
    AllocatorReports reports;
    // The volatile pointer hides from the compiler that memory on the stack is being deleted.
    void* volatile foreignP = bytes + WQPOOL_HEADER;
    operator delete(foreignP);
    EXPECT_EQ(reports.Texts(), "Assertion failed: \"valid && size_t(factoryId) == numberOfFactorys_\"\n");
    EXPECT_EQ(bytes[0], 0xab);
}

TEST(WQMemoryPool, StatisticsReportOneLinePerClassAndTheTotals)
{
    std::ostringstream out;
    PoolStatistics(out);
    if (!PoolActive())
    {
        EXPECT_EQ(out.str(), "");
        return;
    }
    // Each line read back and written again with the report's widths gives the same line.
    std::istringstream lines(out.str());
    std::string line;
    char expected[200];
    for (std::uint32_t i = 0; i < WQPOOL_CLASSES; ++i)
    {
        ASSERT_TRUE(std::getline(lines, line));
        unsigned long size = 0, total = 0, available = 0, maxUsed = 0, loss = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(),
                        "Factory : %lu Bytes: Total Alloc/Available/maxUsed : %lu / %lu / %lu Loss : %lu",
                        &size, &total, &available, &maxUsed, &loss),
            5)
            << line;
        // sscanf skips blanks, so reading alone would accept any padding, and it does not check
        // the closing word either. Writing the numbers again covers both: a size of 32 must appear
        // with two blanks in front of it.
        std::snprintf(
            expected, sizeof(expected),
            "Factory : %4lu Bytes: Total Alloc/Available/maxUsed : %8lu / %8lu / %8lu Loss : %8lu Bytes",
            size, total, available, maxUsed, loss);
        EXPECT_EQ(line, expected);
    }
    ASSERT_TRUE(std::getline(lines, line));
    unsigned long totalLoss = 0, factoryCount = 0, heapCount = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Total loss : %lu", &totalLoss), 1) << line;
    std::snprintf(expected, sizeof(expected), "Total loss : %8lu Bytes", totalLoss);
    EXPECT_EQ(line, expected);
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(std::sscanf(line.c_str(), "Used factory/Non-used: %lu / %lu", &factoryCount, &heapCount), 2)
        << line;
    std::snprintf(expected, sizeof(expected), "Used factory/Non-used: %10lu / %10lu", factoryCount,
                  heapCount);
    EXPECT_EQ(line, expected);
    // Nothing may follow the two lines of totals.
    EXPECT_FALSE(std::getline(lines, line));

    const PoolFigures figures = ReadPoolFigures();
    EXPECT_EQ(figures.rows[0].size, 32u);
    EXPECT_EQ(figures.rows[156].size, 8208u);
    std::int64_t loss = 0;
    for (const PoolRow& row : figures.rows)
    {
        // The loss is what lies idle in free elements: three available elements of 32 bytes count
        // as 96.
        EXPECT_EQ(row.loss, row.available * std::int64_t(row.size));
        EXPECT_LE(row.available, row.total);
        loss += row.loss;
    }
    EXPECT_EQ(figures.totalLoss, loss);

    // The same report goes to standard output.
    ::testing::internal::CaptureStdout();
    // Comparing the first ten characters is enough here, as the layout was checked above and the
    // numbers may have moved on.
    PoolStatistics();
    EXPECT_EQ(::testing::internal::GetCapturedStdout().substr(0, 10), "Factory : ");
}

// Blocks of 5000 bytes (class 107) are used by nothing else in this program.
TEST(WQMemoryPool, StatisticsCountBlocksInUseAndTheirPeak)
{
    if (!PoolActive())
    {
        GTEST_SKIP() << "the pool is switched off";
    }
    constexpr std::uint32_t factoryClass = 107;
    // Counting on from the edges tested above: sizes over 124 go up in steps of 64, 5000 - 124 =
    // 4876 needs 77 steps, and 30 + 77 = 107. If the classes change, this stops the test before it
    // watches the wrong row.
    ASSERT_EQ(WQPoolClassOf(5000), factoryClass);
    const PoolFigures before = ReadPoolFigures();
    // Blocks in use are those made less those free. The test compares differences from the first
    // reading, so elements that were there before do not matter.
    const auto inUse = [](const PoolFigures& prmFigures)
    { return prmFigures.rows[factoryClass].total - prmFigures.rows[factoryClass].available; };
    std::vector<void*> blocks;
    // Room for more than the largest round of 30, so the vector does not allocate while blocks are
    // being counted.
    blocks.reserve(40);
    const auto allocate = [&](int prmCount)
    {
        for (int i = 0; i < prmCount; ++i)
        {
            blocks.push_back(operator new(5000));
        }
    };
    const auto releaseAll = [&]
    {
        for (void* blockP : blocks)
        {
            operator delete(blockP);
        }
        blocks.clear();
    };

    allocate(30);
    releaseAll();
    allocate(10);
    PoolFigures figures = ReadPoolFigures();
    EXPECT_EQ(inUse(figures) - inUse(before), 10);
    // The peak remains at the 30 of the first round although only 10 blocks are out now.
    EXPECT_EQ(figures.rows[factoryClass].maxUsed,
              std::max<std::int64_t>(before.rows[factoryClass].maxUsed, 30));
    // 30 and 10 requests make 40; reading the report may add requests of its own, hence at least.
    EXPECT_GE(figures.factoryCount - before.factoryCount, 40);
    releaseAll();

    // A thread of its own that uses the class after this one: its peak is not added to the first.
    std::thread(
        [&]
        {
            allocate(20);
            releaseAll();
        })
        .join();
    figures = ReadPoolFigures();
    EXPECT_EQ(inUse(figures), inUse(before));
    // Adding the peaks of both threads would give 50 instead of 30.
    EXPECT_EQ(figures.rows[factoryClass].maxUsed,
              std::max<std::int64_t>(before.rows[factoryClass].maxUsed, 30));

    // Reading the report costs the same C heap blocks each time; one large block adds one.
    const PoolFigures first = ReadPoolFigures();
    const PoolFigures second = ReadPoolFigures();
    void* largeP = Escape(operator new(20000));
    EXPECT_EQ(WQPoolBlockClass(largeP), WQPOOL_CLASSES);
    const PoolFigures third = ReadPoolFigures();
    // The step from first to second is the cost of one reading, the step from second to third is
    // that cost plus the large block. If a reading costs 2, this is 3 - 2 = 1.
    EXPECT_EQ((third.heapCount - second.heapCount) - (second.heapCount - first.heapCount), 1);
    operator delete(largeP);
}

// Several threads allocate blocks of every size, hand half of them to the next thread and release
// the blocks they were handed; the bytes of every block stay as their writer left them.
TEST(WQMemoryPool, ThreadsAllocateAndReleaseAcrossEachOther)
{
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    struct Mailbox
    {
        std::mutex lock;
        std::deque<std::pair<unsigned char*, std::size_t>> blocks;
    };
    std::atomic<int> damaged{0};
    const PoolFigures before = ReadPoolFigures();
    {
        std::vector<Mailbox> mailboxes(THREADS);

        const auto check = [&](unsigned char* prmBlockP, std::size_t prmSize)
        {
            for (std::size_t i = 0; i < prmSize; i += 61)
            {
                if (prmBlockP[i] != static_cast<unsigned char>(prmSize + i))
                {
                    ++damaged;
                }
            }
            delete[] prmBlockP;
        };
        const auto work = [&](int prmIndex)
        {
            std::mt19937 random(static_cast<unsigned>(prmIndex));
            std::vector<std::pair<unsigned char*, std::size_t>> own;
            for (int round = 0; round < ROUNDS; ++round)
            {
                const std::size_t size = 1 + random() % (round % 50 == 0 ? 12000 : 600);
                auto* blockP = new unsigned char[size];
                for (std::size_t i = 0; i < size; i += 61)
                {
                    blockP[i] = static_cast<unsigned char>(size + i);
                }
                if (round % 2 == 0)
                {
                    std::lock_guard<std::mutex> guard(mailboxes[(prmIndex + 1) % THREADS].lock);
                    mailboxes[(prmIndex + 1) % THREADS].blocks.emplace_back(blockP, size);
                }
                else
                {
                    own.emplace_back(blockP, size);
                }
                if (own.size() > 64)
                {
                    check(own.front().first, own.front().second);
                    own.erase(own.begin());
                }
                std::deque<std::pair<unsigned char*, std::size_t>> handed;
                {
                    std::lock_guard<std::mutex> guard(mailboxes[prmIndex].lock);
                    handed.swap(mailboxes[prmIndex].blocks);
                }
                for (const auto& block : handed)
                {
                    check(block.first, block.second);
                }
            }
            for (const auto& block : own)
            {
                check(block.first, block.second);
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < THREADS; ++i)
        {
            threads.emplace_back(work, i);
        }
        // The statistics may be read while the threads run.
        std::atomic<bool> working{true};
        std::thread reader(
            [&]
            {
                while (working)
                {
                    std::ostringstream report;
                    PoolStatistics(report);
                }
            });
        for (std::thread& thread : threads)
        {
            thread.join();
        }
        working = false;
        reader.join();
        for (Mailbox& mailbox : mailboxes)
        {
            for (const auto& block : mailbox.blocks)
            {
                check(block.first, block.second);
            }
            mailbox.blocks.clear();
        }
    }
    EXPECT_EQ(damaged.load(), 0);

    // Every block is back: the classes hold as many blocks in use as before.
    const PoolFigures after = ReadPoolFigures();
    ASSERT_EQ(after.present, before.present);
    for (std::uint32_t i = 0; i < WQPOOL_CLASSES && after.present; ++i)
    {
        EXPECT_EQ(after.rows[i].total - after.rows[i].available,
                  before.rows[i].total - before.rows[i].available)
            << "class " << i;
    }
}

// fork() keeps only the thread that called it: a lock another thread held inside the allocator at
// that moment must not stay taken in the child. Threads allocate and release batches large enough to
// reach the factories while the main thread forks children that allocate in every class; every
// child must come to its end.
TEST(WQMemoryPool, ChildrenForkedWhileThreadsAllocateDoNotHang)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || WQ_HAS_ADDRESS_SANITIZER
    // Their allocators take the C heap's place and are not safe across fork: a child of a process
    // whose threads allocate through them hangs with the pool switched off as well.
    GTEST_SKIP() << "the sanitizer's own allocator hangs children forked while threads allocate";
#endif
    constexpr int THREADS = 4;
    constexpr int CHILDREN = 100;
    std::atomic<bool> working{true};
    const auto churn = [&](int prmIndex)
    {
        std::mt19937 random(static_cast<unsigned>(prmIndex));
        std::vector<void*> blocks;
        while (working)
        {
            const std::size_t size = 1 + random() % 8188;
            for (int i = 0; i < 300; ++i)
            {
                blocks.push_back(Escape(operator new(size)));
            }
            for (void* blockP : blocks)
            {
                operator delete(blockP);
            }
            blocks.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
    {
        threads.emplace_back(churn, i);
    }
    int hung = 0;
    int failed = 0;
    for (int n = 0; n < CHILDREN; ++n)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Every class, more blocks than a thread's cache holds.
            for (std::size_t size = 1; size <= 8188; size += 61)
            {
                void* blocksP[80];
                for (void*& blockP : blocksP)
                {
                    blockP = Escape(operator new(size));
                }
                for (void* blockP : blocksP)
                {
                    operator delete(blockP);
                }
            }
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        pid_t reaped = 0;
        // A generous bound: a child that has not ended by then never will.
        for (int wait = 0; wait < 500 && reaped == 0; ++wait)
        {
            reaped = ::waitpid(child, &status, WNOHANG);
            if (reaped == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (reaped == 0)
        {
            ++hung;
            (void)::kill(child, SIGKILL);
            (void)::waitpid(child, &status, 0);
            break; // one is enough to show it
        }
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            ++failed;
        }
    }
    working = false;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(hung, 0) << "a child hung";
    EXPECT_EQ(failed, 0) << "of " << CHILDREN << " children";
}
} // namespace
