// The memory pool against the C library's allocator, in the same program.
//
//   wqpool_bench run WORKLOAD SIDE   runs one case once inside wq_pool_measured, for callgrind, and
//                                    prints its number of pairs. SIDE pool: the operators; libc:
//                                    malloc and free; none: calls that do nothing (the loop's own cost)
//   wqpool_bench time WORKLOAD       runs both implementations in turns and prints the median
//                                    wall-clock milliseconds of each: "pool MS libc MS"
//   wqpool_bench smoke               every case once, briefly
//
// Workloads: pair-N (a release right after each allocation of N bytes), batch-N (1000 blocks of N
// bytes allocated, then released), threads-4 (four threads allocating and releasing blocks of mixed
// sizes, each holding a window of recent blocks).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Pool
{
    static void* Allocate(std::size_t prmSize) { return operator new(prmSize); }
    static void Release(void* prmBlockP) { operator delete(prmBlockP); }
};

struct CLibrary
{
    static void* Allocate(std::size_t prmSize) { return std::malloc(prmSize); }
    static void Release(void* prmBlockP) { std::free(prmBlockP); }
};

// Calls that do nothing: what the loops around the allocations cost by themselves.
struct Nothing
{
    alignas(16) static inline char block[16384];
    __attribute__((noinline)) static void* Allocate(std::size_t) { return block; }
    __attribute__((noinline)) static void Release(void* prmBlockP)
    {
        asm volatile("" : : "g"(prmBlockP) : "memory");
    }
};

// Keeps the compiler from dropping an allocation whose block is never read.
inline void Escape(void* prmBlockP)
{
    asm volatile("" : : "g"(prmBlockP) : "memory");
}

struct Workload
{
    std::string kind; // pair, batch, threads
    std::size_t size = 0;
    long operations = 0; // allocation and release pairs of one run
};

bool ParseWorkload(const std::string& prmName, Workload& prmWorkload)
{
    const std::size_t dash = prmName.find('-');
    if (dash == std::string::npos)
        return false;
    prmWorkload.kind = prmName.substr(0, dash);
    prmWorkload.size = std::strtoul(prmName.c_str() + dash + 1, nullptr, 10);
    if (prmWorkload.size == 0)
        return false;
    if (prmWorkload.kind == "pair")
        prmWorkload.operations = 200000;
    else if (prmWorkload.kind == "batch")
        prmWorkload.operations = 200 * 1000;
    else if (prmWorkload.kind == "threads")
        prmWorkload.operations = 4 * 400000;
    else
        return false;
    return true;
}

template <typename Allocator> void Pairs(std::size_t prmSize, long prmCount)
{
    for (long i = 0; i < prmCount; ++i)
    {
        void* blockP = Allocator::Allocate(prmSize);
        Escape(blockP);
        Allocator::Release(blockP);
    }
}

template <typename Allocator> void Batches(std::size_t prmSize, long prmCount)
{
    void* blocks[1000];
    for (long round = 0; round < prmCount / 1000; ++round)
    {
        for (void*& blockP : blocks)
        {
            blockP = Allocator::Allocate(prmSize);
            Escape(blockP);
        }
        for (void* blockP : blocks)
            Allocator::Release(blockP);
    }
}

// Each thread keeps its 256 latest blocks of 16 to 1024 bytes (one in 64 of 4000 bytes), writing
// one byte of each.
template <typename Allocator> void Threads(std::size_t prmThreads, long prmCount)
{
    const auto work = [prmCount, prmThreads](unsigned prmSeed)
    {
        void* window[256] = {};
        unsigned random = prmSeed;
        for (long i = 0; i < prmCount / long(prmThreads); ++i)
        {
            random = random * 1103515245u + 12345u;
            const std::size_t size = (random >> 8) % 64 == 0 ? 4000 : 16 + (random >> 12) % 1009;
            void*& slotP = window[(random >> 20) % 256];
            if (slotP != nullptr)
                Allocator::Release(slotP);
            slotP = Allocator::Allocate(size);
            static_cast<char*>(slotP)[0] = 1;
        }
        for (void* blockP : window)
        {
            if (blockP != nullptr)
                Allocator::Release(blockP);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < prmThreads; ++i)
        threads.emplace_back(work, unsigned(i + 1));
    for (std::thread& thread : threads)
        thread.join();
}

template <typename Allocator> void RunWorkload(const Workload& prmWorkload)
{
    if (prmWorkload.kind == "pair")
        Pairs<Allocator>(prmWorkload.size, prmWorkload.operations);
    else if (prmWorkload.kind == "batch")
        Batches<Allocator>(prmWorkload.size, prmWorkload.operations);
    else
        Threads<Allocator>(prmWorkload.size, prmWorkload.operations);
}

enum class Side
{
    Pool,
    CLibrary,
    Nothing
};

struct Case
{
    Workload workload;
    Side side = Side::Pool;
};

void RunCase(const Case& prmCase)
{
    if (prmCase.side == Side::Pool)
        RunWorkload<Pool>(prmCase.workload);
    else if (prmCase.side == Side::CLibrary)
        RunWorkload<CLibrary>(prmCase.workload);
    else
        RunWorkload<Nothing>(prmCase.workload);
}
} // namespace

// Runs the measured work, so that callgrind can count it alone.
extern "C" __attribute__((noinline)) void wq_pool_measured(const Case* prmCaseP)
{
    RunCase(*prmCaseP);
}

namespace
{
double Milliseconds(const Case& prmCase)
{
    const auto start = std::chrono::steady_clock::now();
    wq_pool_measured(&prmCase);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> prmValues)
{
    std::sort(prmValues.begin(), prmValues.end());
    return prmValues[prmValues.size() / 2];
}

int Usage()
{
    std::fprintf(stderr, "usage: wqpool_bench run WORKLOAD pool|libc|none | time WORKLOAD | smoke\n");
    return 2;
}
} // namespace

int main(int prmArgc, char** prmArgv)
{
    const std::string command = prmArgc > 1 ? prmArgv[1] : "";
    // The pool sets itself up at the first allocation, outside the measured work; so does each
    // side's first use of every size.
    Case warmUp{{"threads", 4, 4000}, Side::Pool};
    RunCase(warmUp);
    warmUp.side = Side::CLibrary;
    RunCase(warmUp);

    if (command == "smoke")
    {
        for (const char* name : {"pair-16", "pair-8000", "batch-64", "threads-4"})
        {
            Case measured;
            if (!ParseWorkload(name, measured.workload))
                return 1;
            measured.workload.operations /= 100;
            for (Side side : {Side::Pool, Side::CLibrary, Side::Nothing})
            {
                measured.side = side;
                RunCase(measured);
            }
        }
        std::printf("smoke ok\n");
        return 0;
    }
    Case measured;
    if (prmArgc < 3 || !ParseWorkload(prmArgv[2], measured.workload))
        return Usage();
    if (command == "run" && prmArgc == 4)
    {
        const std::string side = prmArgv[3];
        measured.side = side == "pool" ? Side::Pool : side == "libc" ? Side::CLibrary : Side::Nothing;
        Case first = measured; // one untimed round: chunks and caches exist before counting
        first.workload.operations = std::min(first.workload.operations, 4000L);
        RunCase(first);
        wq_pool_measured(&measured);
        std::printf("%ld\n", measured.workload.operations);
        return 0;
    }
    if (command == "time")
    {
        std::vector<double> pool, library;
        for (int i = 0; i < 11; ++i)
        {
            measured.side = Side::Pool;
            pool.push_back(Milliseconds(measured));
            measured.side = Side::CLibrary;
            library.push_back(Milliseconds(measured));
        }
        std::printf("pool %.3f libc %.3f\n", Median(pool), Median(library));
        return 0;
    }
    return Usage();
}
