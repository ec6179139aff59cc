// The memory pool: the process-wide allocation operators, the size classes, the per-thread caches
// in front of the factories, set-up at the first allocation, shut-down after the exit hook, and the
// record of outstanding blocks for the leak report.
//
// The file is long (about 1,300 lines) on purpose: the operators' fast paths inline the cache
// operations and read the pool's state directly, so the caches, the state and the operators stay in
// one translation unit, where that state is internal (an anonymous namespace, thread-local data with
// the cheapest access). Split across files, every allocation would pay a call.
#include "wqcorememorypool.h"

#include "wqcorefactory.h"
#include "wqcoreleakreport.h"
#include "wqnofaulttranslation.h"
#include "wqplatform.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <mutex>
#include <new>

#include <pthread.h>

namespace
{
constexpr std::uint32_t numberOfFactorys_ = WQPOOL_CLASSES;
constexpr std::size_t MinChunkSize = 8;
constexpr std::size_t SecondLimit = 8192;
// The largest request a factory serves: its class size less the 4 bytes the header took.
constexpr std::size_t LAST_POOLED_SIZE = SecondLimit - 4;
// Larger requests are refused at once: their header would not fit in a size.
constexpr std::size_t LARGEST_REQUEST = std::size_t(std::numeric_limits<std::ptrdiff_t>::max()) - 4096;
// Each factory asks for chunks of this many bytes' worth of elements (it keeps them to 65536).
constexpr std::size_t REQUESTED_CHUNK_BYTES = 131072;
// A thread keeps at most this many bytes' worth of free elements per class (2 to 64 elements).
constexpr std::size_t CACHE_BYTES = 32768;

// The first word links a free element into its free list; the class index stays in place from the
// moment an element first reaches a thread, so that handing it out writes nothing.
struct BlockHeader
{
    void* linkP;
    std::uint32_t factoryId;
    std::uint32_t check; // on a C heap block, factoryId ^ HEADER_MARK: it is handed back only then
};
static_assert(sizeof(BlockHeader) == WQPOOL_HEADER, "the header keeps the caller's bytes aligned");
static_assert(WQPOOL_HEADER % alignof(std::max_align_t) == 0, "the header keeps the caller's bytes aligned");
constexpr std::uint32_t HEADER_MARK = 0x57510000u;

struct FreeElement
{
    FreeElement* nextP;
};

inline BlockHeader* HeaderOf(void* prmBlockP)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(prmBlockP) - WQPOOL_HEADER);
}

inline void* MarkBlock(void* prmElementP, std::uint32_t prmClass)
{
    static_cast<BlockHeader*>(prmElementP)->factoryId = prmClass;
    return static_cast<char*>(prmElementP) + WQPOOL_HEADER;
}

inline void* BlockOf(void* prmElementP)
{
    return static_cast<char*>(prmElementP) + WQPOOL_HEADER;
}

inline void* MarkHeapBlock(void* prmBlockP)
{
    static_cast<BlockHeader*>(prmBlockP)->check = WQPOOL_CLASSES ^ HEADER_MARK;
    return MarkBlock(prmBlockP, WQPOOL_CLASSES);
}

// The class arithmetic on the request size: 1 to 124 bytes in steps of 4 (classes 0 to 30), 125 to
// 8188 bytes in steps of 64 (classes 31 to 156).
constexpr std::size_t SmallClassOf(std::size_t prmSize)
{
    return ((prmSize + 7) >> 2) - 2;
}
constexpr std::size_t LargeClassOf(std::size_t prmSize)
{
    return ((prmSize + 67) >> 6) + 28;
}
inline std::uint32_t ClassOf(std::size_t prmSize)
{
    if (__builtin_expect(prmSize <= 124, 1))
    {
        return static_cast<std::uint32_t>(SmallClassOf(prmSize));
    }
    if (prmSize <= LAST_POOLED_SIZE)
    {
        return static_cast<std::uint32_t>(LargeClassOf(prmSize));
    }
    return numberOfFactorys_;
}

// The class size as the size table gives it (8, 12, ..., 128, 192, ..., 8192), a 4-byte header
// included, and the element size of our layout with its 16-byte header, rounded up to 16.
constexpr std::size_t ClassSize(std::uint32_t prmClass)
{
    return prmClass <= 30 ? 8 + 4 * std::size_t(prmClass) : 192 + 64 * std::size_t(prmClass - 31);
}
constexpr std::size_t ElementSize(std::uint32_t prmClass)
{
    return (ClassSize(prmClass) - 4 + WQPOOL_HEADER + 15) & ~std::size_t(15);
}
static_assert(ElementSize(0) == 32 && ElementSize(30) == 144 && ElementSize(156) == 8208, "element sizes");

constexpr std::int32_t CacheLimit(std::uint32_t prmClass)
{
    return static_cast<std::int32_t>(std::clamp<std::size_t>(CACHE_BYTES / ElementSize(prmClass), 4, 256));
}

// Relaxed counters that only their own thread writes and any thread may read: a plain increment.
// A counter that only its own thread changes and any thread may read (the statistics). The owner
// uses plain loads and stores; another thread reads it through a volatile access, one aligned
// move, as READ_ONCE does. The thread sanitizer's build uses relaxed atomics throughout, which it
// can see. The locked forms serve the dead cache, which all ended threads share.
template <typename T> struct OwnCounter
{
    T value;
#if defined(__SANITIZE_THREAD__)
    T load(std::memory_order = std::memory_order_relaxed) const
    {
        return __atomic_load_n(&value, __ATOMIC_RELAXED);
    }
    void store(T prmValue, std::memory_order = std::memory_order_relaxed)
    {
        __atomic_store_n(&value, prmValue, __ATOMIC_RELAXED);
    }
    T Read() const
    {
        return load();
    }
#else
    T load(std::memory_order = std::memory_order_relaxed) const
    {
        return value;
    }
    void store(T prmValue, std::memory_order = std::memory_order_relaxed)
    {
        value = prmValue;
    }
    T Read() const
    {
        return *static_cast<const volatile T*>(&value);
    }
#endif
    T fetch_add(T prmDelta)
    {
        return __atomic_fetch_add(&value, prmDelta, __ATOMIC_RELAXED);
    }
    T fetch_sub(T prmDelta)
    {
        return __atomic_fetch_sub(&value, prmDelta, __ATOMIC_RELAXED);
    }
    bool compare_exchange_weak(T& prmExpected, T prmValue)
    {
        return __atomic_compare_exchange_n(&value, &prmExpected, prmValue, true, __ATOMIC_RELAXED,
                                           __ATOMIC_RELAXED);
    }
};

template <typename T> inline void Add(OwnCounter<T>& prmCounter, T prmDelta)
{
    prmCounter.store(prmCounter.load() + prmDelta);
}

// ---------------------------------------------------------------------------------------------
// Per-thread caches

// The blocks in use of a class, as one thread counts them, are net - count: the elements it took
// from the factory less those it gave back, less those it holds. Between two meetings with the
// factory net stays as it is, so the lowest count since the last one gives their peak.
struct CacheBin
{
    void* headP;                    // the caller's address of the first free element
    OwnCounter<std::int32_t> count; // elements on headP
    std::int32_t limit;
    OwnCounter<std::int32_t> low; // lowest count since the last meeting with the factory
    OwnCounter<std::int32_t> net;
    OwnCounter<std::int32_t> peak;   // highest number in use at the last meetings
    OwnCounter<std::uint32_t> taken; // blocks handed out from this bin
};
static_assert(sizeof(CacheBin) == 32, "bins are found by a shift");

// The peak of blocks in use as far as a bin knows it now.
inline std::int32_t PeakOf(const CacheBin& prmBin)
{
    return std::max(prmBin.peak.Read(), prmBin.net.Read() - prmBin.low.Read());
}

// A bin meets its factory (a refill, or a list given back): the peak since the last meeting is kept.
inline void FoldPeak(CacheBin& prmBin)
{
    prmBin.peak.store(PeakOf(prmBin), std::memory_order_relaxed);
}

struct ThreadCache
{
    CacheBin bins[numberOfFactorys_];
    ThreadCache* nextP;
    ThreadCache* prevP;
};

// A thread's cache: gblNoCache until the thread first needs one, gblDeadCache once it ended its
// cache (or had no memory for one). Both have bins that are empty and full at once (no element, a
// limit of 0), so that every operation on them takes the slow path. The pool lives in programs
// only, so its thread-local data can take the cheapest access.
ThreadCache gblNoCache;
ThreadCache gblDeadCache;
__attribute__((tls_model("local-exec"))) thread_local ThreadCache* tlsCacheP = &gblNoCache;

// Per-class figures of the caches of ended threads.
struct RetiredClass
{
    std::int64_t used;
    std::int64_t peak;
};

using NewFunction = void* (*)(std::size_t);
using DeleteFunction = void (*)(void*);

void* LazyInitialiser(std::size_t prmSize);
void PoolRelease(void* prmElementP);

// The current allocation and release functions; while blocks are recorded for the leak report the
// operators call the recording pair, which calls these.
std::atomic<NewFunction> newFunctionP{LazyInitialiser};
std::atomic<DeleteFunction> deleteFunctionP{PoolRelease};
std::atomic<NewFunction> gblOperatorNewP{LazyInitialiser};
std::atomic<DeleteFunction> gblOperatorDeleteP{PoolRelease};

// While the pool serves without a record of blocks and before the exit hook, the operators run its
// fast paths themselves: requests of 1 to gblFastLimit bytes, and releases of
// addresses above gblFastFloor (not null) whose header names a class below gblFastClasses. Closed,
// the limits admit nothing and every call goes through the function pointers.
std::atomic<std::size_t> gblFastLimit{0};
std::atomic<std::uintptr_t> gblFastFloor{UINTPTR_MAX};
std::atomic<std::uint32_t> gblFastClasses{0};

std::atomic<bool> initialized_{false};
std::atomic<bool> WQUseMemoryPool_{true};
std::atomic<bool> WQUseFactory_{true};
std::atomic<bool> gblVariablesRead{false};
std::atomic<bool> gblTracking{false};
std::atomic<bool> gblShutDown{false};

// Guards set-up, shut-down, the list of caches and the retired figures. Taken before any factory's
// own lock, never after.
std::mutex gblPoolLock;
// Guards the record of outstanding blocks; taken before the pool's lock where both are taken.
std::recursive_mutex gblTrackLock;
WQFactory* factoryP_ = nullptr;
ThreadCache* gblCachesP = nullptr;
RetiredClass gblRetired[numberOfFactorys_];
std::uint32_t gblRetiredFactoryCount = 0;
std::atomic<std::uint32_t> heapCount{0};
pthread_key_t gblCacheKey;

// After the exit hook: pooled blocks still out; the release of the last one shuts the pool down.
std::atomic<std::int64_t> gblOutstanding{0};

void SetFunctions(NewFunction prmNewP, DeleteFunction prmDeleteP);

// ---------------------------------------------------------------------------------------------
// The C heap with and without the header

void* HeapAllocate(std::size_t prmSize)
{
    void* blockP = std::malloc(prmSize + WQPOOL_HEADER);
    if (blockP == nullptr)
    {
        return nullptr;
    }
    heapCount.fetch_add(1, std::memory_order_relaxed);
    return MarkHeapBlock(blockP);
}

// The header-keeping heap allocation, while the pool builds itself and after it shut down.
void* HeapKeepAllocate(std::size_t prmSize)
{
    WQALLOCASSERT(prmSize > 0);
    return HeapAllocate(prmSize);
}

// The header-checking heap release, after shut-down. A header that names no heap block is
// reported and the block is leaked.
void HeapCheckRelease(void* prmElementP)
{
    WQALLOCASSERT(!WQUseMemoryPool_);
    WQALLOCASSERT(prmElementP != 0);
    if (prmElementP == nullptr)
    {
        return;
    }
    BlockHeader* headerP = HeaderOf(prmElementP);
    const std::uint32_t factoryId = headerP->factoryId;
    WQALLOCASSERT(size_t(factoryId) == numberOfFactorys_);
    if (factoryId == numberOfFactorys_ && headerP->check == (factoryId ^ HEADER_MARK))
    {
        std::free(headerP);
    }
}

void* PlainAllocate(std::size_t prmSize)
{
    return std::malloc(prmSize);
}

void PlainRelease(void* prmElementP)
{
    std::free(prmElementP);
}

// ---------------------------------------------------------------------------------------------
// Caches

ThreadCache* CreateThreadCache()
{
    auto* cacheP = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
    if (cacheP == nullptr)
    {
        tlsCacheP = &gblDeadCache;
        return tlsCacheP;
    }
    for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
    {
        cacheP->bins[i].limit = CacheLimit(i);
    }
    {
        std::lock_guard<std::mutex> guard(gblPoolLock);
        if (gblShutDown.load())
        {
            std::free(cacheP);
            tlsCacheP = &gblDeadCache;
            return tlsCacheP;
        }
        cacheP->nextP = gblCachesP;
        cacheP->prevP = nullptr;
        if (gblCachesP != nullptr)
        {
            gblCachesP->prevP = cacheP;
        }
        gblCachesP = cacheP;
    }
    // The thread's end gives the cache back (the main thread keeps its own to the end).
    (void)pthread_setspecific(gblCacheKey, cacheP);
    tlsCacheP = cacheP;
    return cacheP;
}

// A thread's cache holds its free elements by the address their callers get: each links to the
// next one through its header's first word, so that the fast paths add and take off no offset.
// The factories link elements by their own addresses; the lists are turned over as they pass.
inline void*& LinkOf(void* prmBlockP)
{
    return HeaderOf(prmBlockP)->linkP;
}

// Turns the first prmCount blocks of a cache's list into a factory's list (its tail ends it) and
// answers the rest of the cache's list.
void* ToFactoryList(void* prmHeadP, std::int32_t prmCount, void*& prmTailP)
{
    void* blockP = prmHeadP;
    for (std::int32_t i = 1; i <= prmCount; ++i)
    {
        void* nextP = LinkOf(blockP);
        prmTailP = HeaderOf(blockP);
        LinkOf(blockP) = (i < prmCount && nextP != nullptr) ? HeaderOf(nextP) : nullptr;
        blockP = nextP;
        if (blockP == nullptr)
        {
            break;
        }
    }
    return blockP;
}

// Turns a factory's list into a cache's, marking every element with its class.
void* FromFactoryList(void* prmHeadP, std::uint32_t prmClass)
{
    auto* elementP = static_cast<FreeElement*>(prmHeadP);
    while (elementP != nullptr)
    {
        FreeElement* nextP = elementP->nextP;
        (void)MarkBlock(elementP, prmClass);
        elementP->nextP = nextP != nullptr ? static_cast<FreeElement*>(BlockOf(nextP)) : nullptr;
        elementP = nextP;
    }
    return prmHeadP != nullptr ? BlockOf(prmHeadP) : nullptr;
}

// Gives every element of a cache back to the factories. Called with gblPoolLock held.
void DrainCache(ThreadCache& prmCache)
{
    for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
    {
        CacheBin& bin = prmCache.bins[i];
        const std::int32_t count = bin.count.load(std::memory_order_relaxed);
        if (bin.headP != nullptr && factoryP_ != nullptr)
        {
            void* tailP = nullptr;
            void* factoryHeadP = HeaderOf(bin.headP);
            (void)ToFactoryList(bin.headP, count, tailP);
            factoryP_[i].FreeList(factoryHeadP, tailP, static_cast<std::uint32_t>(count));
        }
        FoldPeak(bin);
        bin.headP = nullptr;
        Add(bin.net, -count);
        bin.count.store(0, std::memory_order_relaxed);
        bin.low.store(0, std::memory_order_relaxed);
    }
}

// A thread's end: its elements go back, its figures join those of the ended threads.
void EndThreadCache(void* prmCacheP)
{
    auto* cacheP = static_cast<ThreadCache*>(prmCacheP);
    WQNoFaultTranslation region;
    {
        std::lock_guard<std::mutex> guard(gblPoolLock);
        if (!gblShutDown.load())
        {
            DrainCache(*cacheP);
        }
        for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
        {
            const CacheBin& bin = cacheP->bins[i];
            RetiredClass& retired = gblRetired[i];
            retired.peak = std::max<std::int64_t>(retired.peak, retired.used + PeakOf(bin));
            retired.used +=
                bin.net.load(std::memory_order_relaxed) - bin.count.load(std::memory_order_relaxed);
        }
        for (const CacheBin& bin : cacheP->bins)
        {
            gblRetiredFactoryCount += bin.taken.load();
        }
        if (cacheP->prevP != nullptr)
        {
            cacheP->prevP->nextP = cacheP->nextP;
        }
        else
        {
            gblCachesP = cacheP->nextP;
        }
        if (cacheP->nextP != nullptr)
        {
            cacheP->nextP->prevP = cacheP->prevP;
        }
    }
    std::free(cacheP);
    tlsCacheP = &gblDeadCache;
}

// fork() keeps only the calling thread: no lock that another thread may hold inside the allocator
// may stay taken in the child. Every such lock is taken before fork, in the order the allocation
// paths take them (the record of blocks, the pool, the factories), and given back in the parent; in
// the child, whose thread is a new one, they are made anew (a recursive lock would not even let the
// child unlock it).
void BeforeFork()
{
    gblTrackLock.lock();
    gblPoolLock.lock();
    WQFactory::LockAllForFork();
}

void AfterForkInParent()
{
    WQFactory::UnlockAllAfterFork(false);
    gblPoolLock.unlock();
    gblTrackLock.unlock();
}

void AfterForkInChild()
{
    WQFactory::UnlockAllAfterFork(true);
    new (&gblPoolLock) std::mutex;
    new (&gblTrackLock) std::recursive_mutex;
}

// ---------------------------------------------------------------------------------------------
// Pool allocation and release

// Without a cache of its own (an ended thread): straight from the factory, under its lock.
void* DeadAllocate(std::uint32_t prmClass)
{
    void* elementP = factoryP_[prmClass].Allocate(ElementSize(prmClass));
    if (elementP == nullptr)
    {
        return nullptr;
    }
    CacheBin& bin = gblDeadCache.bins[prmClass];
    const std::int32_t used = bin.net.fetch_add(1) + 1;
    std::int32_t peak = bin.peak.Read();
    while (used > peak && !bin.peak.compare_exchange_weak(peak, used))
    {
    }
    bin.taken.fetch_add(1);
    return MarkBlock(elementP, prmClass);
}

// The fast path: the thread's cache has an element of the class.
inline void* TakeCached(std::size_t prmClass)
{
    ThreadCache* cacheP = tlsCacheP;
    CacheBin& bin = cacheP->bins[prmClass];
    void* blockP = bin.headP;
    if (__builtin_expect(blockP == nullptr, 0))
    {
        return nullptr;
    }
    bin.headP = LinkOf(blockP);
    Add(bin.taken, 1u);
    const std::int32_t count = bin.count.load(std::memory_order_relaxed) - 1;
    bin.count.store(count, std::memory_order_relaxed);
    if (count < bin.low.load(std::memory_order_relaxed))
    {
        bin.low.store(count, std::memory_order_relaxed);
    }
    return blockP;
}

__attribute__((noinline)) void* PoolAllocateSlow(std::uint32_t prmClass)
{
    WQNoFaultTranslation region;
    WQALLOCASSERT(initialized_);
    WQALLOCASSERT(WQUseMemoryPool_ && WQUseFactory_);
    ThreadCache* cacheP = tlsCacheP != &gblNoCache ? tlsCacheP : CreateThreadCache();
    if (factoryP_ == nullptr)
    {
        return nullptr;
    }
    if (cacheP == &gblDeadCache)
    {
        return DeadAllocate(prmClass);
    }
    CacheBin& bin = cacheP->bins[prmClass];
    if (bin.headP == nullptr)
    {
        void* headP = nullptr;
        const std::uint32_t taken =
            factoryP_[prmClass].AllocateList(static_cast<std::uint32_t>(bin.limit + 1) / 2, headP);
        if (taken == 0)
        {
            return nullptr;
        }
        FoldPeak(bin);
        bin.headP = FromFactoryList(headP, prmClass);
        Add(bin.count, static_cast<std::int32_t>(taken));
        Add(bin.net, static_cast<std::int32_t>(taken));
        bin.low.store(bin.count.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return TakeCached(prmClass);
}

// The pool allocation: a factory's element for requests up to 8188 bytes, else the C heap.
inline void* PoolAllocateInline(std::size_t prmSize)
{
    if (prmSize > LAST_POOLED_SIZE)
    {
        return HeapAllocate(prmSize);
    }
    const std::uint32_t factoryClass = ClassOf(prmSize);
    if (void* blockP = TakeCached(factoryClass))
    {
        return blockP;
    }
    return PoolAllocateSlow(factoryClass);
}

void* PoolAllocate(std::size_t prmSize)
{
    return PoolAllocateInline(prmSize);
}

void DeadRelease(FreeElement* prmElementP, std::uint32_t prmClass)
{
    factoryP_[prmClass].Free(prmElementP);
    gblDeadCache.bins[prmClass].net.fetch_sub(1);
}

__attribute__((noinline)) void PoolReleaseSlow(void* prmBlockP, std::uint32_t prmClass)
{
    WQNoFaultTranslation region;
    WQALLOCASSERT(WQUseMemoryPool_ && WQUseFactory_);
    WQALLOCASSERT(initialized_);
    if (!initialized_.load())
    {
        return;
    }
    ThreadCache* cacheP = tlsCacheP != &gblNoCache ? tlsCacheP : CreateThreadCache();
    if (cacheP == &gblDeadCache)
    {
        DeadRelease(static_cast<FreeElement*>(static_cast<void*>(HeaderOf(prmBlockP))), prmClass);
        return;
    }
    CacheBin& bin = cacheP->bins[prmClass];
    LinkOf(prmBlockP) = bin.headP;
    bin.headP = prmBlockP;
    Add(bin.count, 1);
    const std::int32_t count = bin.count.load(std::memory_order_relaxed);
    if (count > bin.limit)
    {
        // Half of the cache goes back to the factory in one list.
        FoldPeak(bin);
        const std::int32_t giveBack = (bin.limit + 1) / 2;
        void* headP = HeaderOf(bin.headP);
        void* tailP = nullptr;
        bin.headP = ToFactoryList(bin.headP, giveBack, tailP);
        Add(bin.count, -giveBack);
        Add(bin.net, -giveBack);
        bin.low.store(bin.count.load(std::memory_order_relaxed), std::memory_order_relaxed);
        factoryP_[prmClass].FreeList(headP, tailP, static_cast<std::uint32_t>(giveBack));
    }
}

// A block whose header names no factory: the C heap's own, or bytes that are no block of ours,
// which are reported and leaked.
__attribute__((noinline)) bool ReleaseOther(BlockHeader* prmHeaderP)
{
    WQNoFaultTranslation region;
    WQALLOCASSERT(WQUseMemoryPool_ && WQUseFactory_);
    const std::uint32_t factoryId = prmHeaderP->factoryId;
    const bool valid = factoryId == numberOfFactorys_ && prmHeaderP->check == (factoryId ^ HEADER_MARK);
    WQALLOCASSERT(valid && size_t(factoryId) == numberOfFactorys_);
    if (valid)
    {
        std::free(prmHeaderP);
    }
    return false;
}

// The fast path: the thread's cache has room for an element of the class.
inline bool PutCached(void* prmBlockP, std::uint32_t prmClass)
{
    CacheBin& bin = tlsCacheP->bins[prmClass];
    const std::int32_t count = bin.count.load(std::memory_order_relaxed) + 1;
    if (__builtin_expect(count > bin.limit, 0))
    {
        return false;
    }
    LinkOf(prmBlockP) = bin.headP;
    bin.headP = prmBlockP;
    bin.count.store(count, std::memory_order_relaxed);
    return true;
}

// Gives a block (not null) back; answers whether it was a factory's element.
inline bool ReleaseBlock(void* prmElementP)
{
    BlockHeader* headerP = HeaderOf(prmElementP);
    const std::uint32_t factoryId = headerP->factoryId;
    if (__builtin_expect(factoryId >= numberOfFactorys_, 0))
    {
        return ReleaseOther(headerP);
    }
    if (!PutCached(prmElementP, factoryId))
    {
        PoolReleaseSlow(prmElementP, factoryId);
    }
    return true;
}

// The pool release. The operators filter out null; its other checks run on the slow paths.
void PoolRelease(void* prmElementP)
{
    WQALLOCASSERT(prmElementP != 0);
    if (prmElementP != nullptr)
    {
        (void)ReleaseBlock(prmElementP);
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up, exit hook and shut-down

void InitialisePool();
void ExitHook();

// The first allocation: reads the variables and sets the pool up, or switches it off.
void* LazyInitialiser(std::size_t prmSize)
{
    {
        WQNoFaultTranslation region;
        std::lock_guard<std::mutex> guard(gblPoolLock);
        // Another thread may have set the pool up while this one waited.
        if (gblOperatorNewP.load() == LazyInitialiser)
        {
            WQALLOCASSERT(!initialized_);
            WQALLOCASSERT(prmSize > 0);
            if (!gblVariablesRead)
            {
                WQUseMemoryPool_ = std::getenv("WQ_NO_MEMPOOL") == nullptr;
                WQUseFactory_ = std::getenv("WQ_NO_FACTORY") == nullptr;
                // The record of outstanding blocks costs only when a leak listing is wanted.
                gblTracking = std::getenv("WQDUMPLEAKS") != nullptr ||
                              (std::getenv("WQDEVENV") != nullptr && std::getenv("WQDAEMON") == nullptr);
                gblVariablesRead = true;
            }
            if (gblTracking)
            {
                InstallLeakReport();
            }
            if (gblTracking || (WQUseMemoryPool_ && WQUseFactory_))
            {
                (void)pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
            }
            if (WQUseMemoryPool_ && WQUseFactory_)
            {
                SetFunctions(HeapKeepAllocate, PoolRelease);
                InitialisePool();
                SetFunctions(initialized_ ? PoolAllocate : HeapKeepAllocate, PoolRelease);
            }
            else
            {
                SetFunctions(PlainAllocate, PlainRelease);
            }
        }
    }
    return gblOperatorNewP.load()(prmSize);
}

// Called with gblPoolLock held.
void InitialisePool()
{
    WQALLOCASSERT(!initialized_);
    if (std::atexit(ExitHook) != 0 || pthread_key_create(&gblCacheKey, EndThreadCache) != 0)
    {
        return;
    }
    factoryP_ = static_cast<WQFactory*>(std::malloc(numberOfFactorys_ * sizeof(WQFactory)));
    if (factoryP_ == nullptr)
    {
        return;
    }
    for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
    {
        const std::size_t size = ClassSize(i);
        WQALLOCASSERT(size >= MinChunkSize && size <= SecondLimit);
        new (&factoryP_[i]) WQFactory(ElementSize(i), REQUESTED_CHUNK_BYTES / ElementSize(i), true);
    }
    initialized_ = true;
}

void* PoolAllocateCounted(std::size_t prmSize)
{
    void* blockP = PoolAllocate(prmSize);
    if (blockP != nullptr && prmSize <= LAST_POOLED_SIZE)
    {
        gblOutstanding.fetch_add(1);
    }
    return blockP;
}

void ShutDown();

// The release after the exit hook: the release of the last pooled block shuts the pool down.
void PoolReleaseAndTryShutdown(void* prmElementP)
{
    WQALLOCASSERT(prmElementP != 0);
    if (prmElementP != nullptr && ReleaseBlock(prmElementP) && gblOutstanding.fetch_sub(1) == 1)
    {
        ShutDown();
    }
}

// Elements the factories handed out that no cache holds. Called with gblPoolLock held.
std::int64_t ElementsInUse()
{
    std::int64_t inUse = 0;
    for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
    {
        const WQFactory::Counts counts = factoryP_[i].GetCounts();
        inUse += std::int64_t(counts.totalAllocated) - counts.available;
        for (ThreadCache* cacheP = gblCachesP; cacheP != nullptr; cacheP = cacheP->nextP)
        {
            inUse -= cacheP->bins[i].count.Read();
        }
    }
    return inUse;
}

void ExitHook()
{
    WQNoFaultTranslation region;
    std::lock_guard<std::mutex> guard(gblPoolLock);
    WQALLOCASSERT(initialized_);
    if (!initialized_ || gblShutDown)
    {
        return;
    }
    gblOutstanding = ElementsInUse();
    SetFunctions(PoolAllocateCounted, PoolReleaseAndTryShutdown);
}

void ShutDown()
{
    WQNoFaultTranslation region;
    std::lock_guard<std::mutex> guard(gblPoolLock);
    WQALLOCASSERT(initialized_);
    WQALLOCASSERT(WQUseMemoryPool_ && WQUseFactory_);
    if (gblShutDown || ElementsInUse() != 0)
    {
        return;
    }
    WQUseMemoryPool_ = false;
    gblShutDown = true;
    for (ThreadCache* cacheP = gblCachesP; cacheP != nullptr; cacheP = cacheP->nextP)
    {
        DrainCache(*cacheP);
    }
    SetFunctions(HeapKeepAllocate, HeapCheckRelease);
    for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
    {
        factoryP_[i].~WQFactory();
    }
    std::free(factoryP_);
    factoryP_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The record of outstanding blocks, for the leak report

struct TrackRecord
{
    TrackRecord* prevP;
    TrackRecord* nextP;
    std::size_t size;
    std::uint32_t number;
    std::uint32_t mark;
};
static_assert(sizeof(TrackRecord) % alignof(std::max_align_t) == 0,
              "the record keeps the caller's bytes aligned");
constexpr std::uint32_t TRACK_MARK = 0x4c45414bu;

TrackRecord gblTrackList = {&gblTrackList, &gblTrackList, 0, 0, 0};
std::uint32_t gblTrackNumber = 0;
bool gblListing = false;
std::atomic<NewFunction> gblRecordedNewP{nullptr};
std::atomic<DeleteFunction> gblRecordedDeleteP{nullptr};
std::atomic<WQLeakReportHookFunction> gblLeakReportHookP{nullptr};
std::atomic<WQAllocationHookFunction> gblAllocationHookP{nullptr};

void* RecordedAllocate(std::size_t prmSize)
{
    // A hook that answers false refuses the allocation, as if memory had run out.
    if (WQAllocationHookFunction hookP = gblAllocationHookP.load())
    {
        std::uint32_t number = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(gblTrackLock);
            number = gblTrackNumber + 1;
        }
        if (!hookP(false, number, prmSize))
        {
            return nullptr;
        }
    }
    void* blockP = gblRecordedNewP.load()(prmSize + sizeof(TrackRecord));
    if (blockP == nullptr)
    {
        return nullptr;
    }
    auto* recordP = static_cast<TrackRecord*>(blockP);
    recordP->size = prmSize;
    recordP->mark = TRACK_MARK;
    {
        std::lock_guard<std::recursive_mutex> guard(gblTrackLock);
        recordP->number = ++gblTrackNumber;
        if (gblListing)
        {
            // Blocks made while the listing runs are not listed.
            recordP->prevP = recordP->nextP = recordP;
        }
        else
        {
            recordP->prevP = gblTrackList.prevP;
            recordP->nextP = &gblTrackList;
            gblTrackList.prevP->nextP = recordP;
            gblTrackList.prevP = recordP;
        }
    }
    return recordP + 1;
}

void RecordedRelease(void* prmElementP)
{
    if (prmElementP == nullptr)
    {
        return;
    }
    TrackRecord* recordP = static_cast<TrackRecord*>(prmElementP) - 1;
    WQALLOCASSERT(recordP->mark == TRACK_MARK);
    if (recordP->mark != TRACK_MARK)
    {
        return;
    }
    if (WQAllocationHookFunction hookP = gblAllocationHookP.load())
    {
        (void)hookP(true, recordP->number, recordP->size);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(gblTrackLock);
        recordP->prevP->nextP = recordP->nextP;
        recordP->nextP->prevP = recordP->prevP;
        recordP->mark = 0;
    }
    gblRecordedDeleteP.load()(recordP);
}

void SetFunctions(NewFunction prmNewP, DeleteFunction prmDeleteP)
{
    newFunctionP = prmNewP;
    deleteFunctionP = prmDeleteP;
    if (gblTracking)
    {
        gblRecordedNewP = prmNewP;
        gblRecordedDeleteP = prmDeleteP;
        gblOperatorNewP = RecordedAllocate;
        gblOperatorDeleteP = RecordedRelease;
    }
    else
    {
        gblOperatorNewP = prmNewP;
        gblOperatorDeleteP = prmDeleteP;
    }
    const bool fastAllocate = gblOperatorNewP.load() == PoolAllocate;
    gblFastLimit = fastAllocate ? LAST_POOLED_SIZE : 0;
    const bool fastRelease = gblOperatorDeleteP.load() == PoolRelease;
    gblFastFloor = fastRelease ? 0 : UINTPTR_MAX;
    gblFastClasses = fastRelease ? numberOfFactorys_ : 0;
}

void Report(const char* prmMessageP)
{
    int returnValue = 0;
    WQLeakReportHookFunction hookP = gblLeakReportHookP.load();
    if (hookP == nullptr || !hookP(WQ_REPORT_WARN, prmMessageP, &returnValue))
    {
        WQDebugOutput(prmMessageP);
    }
}

// Runs after every static destructor: the blocks still recorded were never released.
__attribute__((destructor(101))) void ListLeakedBlocks()
{
    if (!gblTracking)
    {
        return;
    }
    WQNoFaultTranslation region;
    std::lock_guard<std::recursive_mutex> guard(gblTrackLock);
    if (gblTrackList.nextP == &gblTrackList)
    {
        return;
    }
    gblListing = true;
    Report("Detected memory leaks!\n");
    Report("Dumping objects ->\n");
    for (TrackRecord* recordP = gblTrackList.nextP; recordP != &gblTrackList; recordP = recordP->nextP)
    {
        char line[160];
        std::snprintf(line, sizeof(line), "{%u} normal block at %p, %zu bytes long.\n", recordP->number,
                      static_cast<void*>(recordP + 1), recordP->size);
        Report(line);
        // The first 16 bytes: as characters where printable, and in hexadecimal.
        const auto* bytesP = reinterpret_cast<const unsigned char*>(recordP + 1);
        const std::size_t shown = std::min<std::size_t>(recordP->size, 16);
        char printable[17];
        char hex[16 * 3 + 1];
        for (std::size_t i = 0; i < shown; ++i)
        {
            printable[i] = (bytesP[i] >= 0x20 && bytesP[i] < 0x7f) ? static_cast<char>(bytesP[i]) : ' ';
            std::snprintf(hex + 3 * i, 4, "%.2X ", bytesP[i]);
        }
        printable[shown] = '\0';
        hex[3 * shown] = '\0';
        std::snprintf(line, sizeof(line), " Data: <%s> %s\n", printable, hex);
        Report(line);
    }
    Report("Object dump complete.\n");
    gblListing = false;
}

// ---------------------------------------------------------------------------------------------
// The operators

[[noreturn]] void ThrowBadAlloc()
{
    throw std::bad_alloc();
}

inline void* CallNewFunction(std::size_t prmSize)
{
    NewFunction functionP = gblOperatorNewP.load(std::memory_order_acquire);
    if (functionP == nullptr)
    {
        WQALLOCASSERT(newFunctionP != 0);
        return nullptr;
    }
    return functionP(prmSize);
}

// Out of memory, the request having failed once: the installed handler is called and the request
// made again until it succeeds; without a handler, or when the request cannot be met at all,
// std::bad_alloc.
__attribute__((noinline)) void* AllocateAfterFailure(std::size_t prmSize)
{
    if (prmSize > LARGEST_REQUEST)
    {
        ThrowBadAlloc();
    }
    for (;;)
    {
        std::new_handler handlerP = std::get_new_handler();
        if (handlerP == nullptr)
        {
            ThrowBadAlloc();
        }
        handlerP();
        if (void* blockP = CallNewFunction(prmSize))
        {
            return blockP;
        }
    }
}

__attribute__((noinline)) void* AllocateGeneral(std::size_t prmSize)
{
    // A request of 0 bytes still yields a block of its own.
    if (prmSize == 0)
    {
        prmSize = 1;
    }
    if (prmSize <= LARGEST_REQUEST)
    {
        if (void* blockP = CallNewFunction(prmSize))
        {
            return blockP;
        }
    }
    return AllocateAfterFailure(prmSize);
}

// While the pool serves without a record of blocks, its fast path runs inside the operator.
inline void* AllocateOrThrow(std::size_t prmSize)
{
    // Sizes 1 to 124, then 125 to 8188; 0 and larger sizes take the general path.
    if (__builtin_expect(prmSize - 1 >= gblFastLimit.load(std::memory_order_relaxed), 0))
    {
        return AllocateGeneral(prmSize);
    }
    const std::size_t factoryClass =
        __builtin_expect(prmSize <= 124, 1) ? SmallClassOf(prmSize) : LargeClassOf(prmSize);
    if (void* blockP = TakeCached(factoryClass))
    {
        return blockP;
    }
    return AllocateGeneral(prmSize);
}

inline void* AllocateOrNull(std::size_t prmSize) noexcept
{
    try
    {
        return AllocateOrThrow(prmSize);
    }
    catch (...)
    {
        return nullptr;
    }
}

__attribute__((noinline)) void ReleaseGeneral(void* prmElementP) noexcept
{
    if (prmElementP == nullptr)
    {
        return;
    }
    DeleteFunction functionP = gblOperatorDeleteP.load(std::memory_order_acquire);
    if (functionP == nullptr)
    {
        WQALLOCASSERT(deleteFunctionP != 0);
        return;
    }
    functionP(prmElementP);
}

inline void ReleaseOrIgnore(void* prmElementP) noexcept
{
    if (__builtin_expect(
            reinterpret_cast<std::uintptr_t>(prmElementP) > gblFastFloor.load(std::memory_order_relaxed), 1))
    {
        BlockHeader* headerP = HeaderOf(prmElementP);
        const std::uint32_t factoryId = headerP->factoryId;
        if (__builtin_expect(factoryId < gblFastClasses.load(std::memory_order_relaxed), 1))
        {
            if (!PutCached(prmElementP, factoryId))
            {
                return PoolReleaseSlow(prmElementP, factoryId);
            }
            return;
        }
    }
    return ReleaseGeneral(prmElementP);
}
} // namespace

void* operator new(std::size_t prmSize)
{
    return AllocateOrThrow(prmSize);
}

void* operator new[](std::size_t prmSize)
{
    return AllocateOrThrow(prmSize);
}

void* operator new(std::size_t prmSize, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(prmSize);
}

void* operator new[](std::size_t prmSize, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(prmSize);
}

void operator delete(void* prmElementP) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

void operator delete[](void* prmElementP) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

void operator delete(void* prmElementP, const std::nothrow_t&) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

void operator delete[](void* prmElementP, const std::nothrow_t&) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

void operator delete(void* prmElementP, std::size_t) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

void operator delete[](void* prmElementP, std::size_t) noexcept
{
    ReleaseOrIgnore(prmElementP);
}

// ---------------------------------------------------------------------------------------------
// Statistics and inspection

void PoolStatistics(std::ostream& prmStream)
{
    struct Row
    {
        std::size_t size;
        std::uint32_t total;
        std::uint32_t available;
        std::uint32_t maxUsed;
    };
    Row rows[numberOfFactorys_];
    std::uint32_t factoryCount = 0;
    {
        std::lock_guard<std::mutex> guard(gblPoolLock);
        if (!initialized_ || !WQUseMemoryPool_ || factoryP_ == nullptr)
        {
            return;
        }
        factoryCount = gblRetiredFactoryCount;
        for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
        {
            factoryCount += gblDeadCache.bins[i].taken.Read();
            for (ThreadCache* cacheP = gblCachesP; cacheP != nullptr; cacheP = cacheP->nextP)
            {
                factoryCount += cacheP->bins[i].taken.Read();
            }
        }
        for (std::uint32_t i = 0; i < numberOfFactorys_; ++i)
        {
            const WQFactory::Counts counts = factoryP_[i].GetCounts();
            std::int64_t available = counts.available;
            // Exact while one thread at a time uses a class; otherwise the sum of the peaks of the
            // threads using it, an upper bound.
            std::int64_t peaks = gblRetired[i].used + gblDeadCache.bins[i].peak.Read();
            for (ThreadCache* cacheP = gblCachesP; cacheP != nullptr; cacheP = cacheP->nextP)
            {
                available += cacheP->bins[i].count.Read();
                peaks += PeakOf(cacheP->bins[i]);
            }
            const std::int64_t maxUsed = std::max(gblRetired[i].peak, peaks);
            rows[i] = {ElementSize(i), counts.totalAllocated, static_cast<std::uint32_t>(available),
                       static_cast<std::uint32_t>(std::max<std::int64_t>(maxUsed, 0))};
        }
    }
    std::uint64_t totalLoss = 0;
    for (const Row& row : rows)
    {
        const std::uint64_t loss = std::uint64_t(row.available) * row.size;
        totalLoss += loss;
        prmStream << "Factory : " << std::setw(4) << row.size << " Bytes: "
                  << "Total Alloc/Available/maxUsed : " << std::setw(8) << row.total << " / " << std::setw(8)
                  << row.available << " / " << std::setw(8) << row.maxUsed << " Loss : " << std::setw(8)
                  << loss << " Bytes" << std::endl;
    }
    prmStream << "Total loss : " << std::setw(8) << totalLoss << " Bytes" << std::endl;
    prmStream << "Used factory/Non-used: " << std::setw(10) << factoryCount << " / " << std::setw(10)
              << heapCount.load() << std::endl;
}

void PoolStatistics()
{
    PoolStatistics(std::cout);
}

std::uint32_t WQPoolClassOf(std::size_t prmSize)
{
    return ClassOf(prmSize > 0 ? prmSize : 1);
}

std::size_t WQPoolElementSize(std::uint32_t prmClass)
{
    return prmClass < numberOfFactorys_ ? ElementSize(prmClass) : 0;
}

std::uint32_t WQPoolBlockClass(const void* prmBlockP)
{
    const auto* bytesP = static_cast<const char*>(prmBlockP);
    if (gblTracking)
    {
        bytesP -= sizeof(TrackRecord);
    }
    return reinterpret_cast<const BlockHeader*>(bytesP - WQPOOL_HEADER)->factoryId;
}

WQPoolState WQPoolGetState()
{
    if (gblShutDown)
    {
        return WQPoolState::HeapOnly;
    }
    if (initialized_)
    {
        return WQPoolState::Active;
    }
    if (gblVariablesRead)
    {
        return WQPoolState::SwitchedOff;
    }
    return WQPoolState::NotInitialised;
}

bool WQPoolFactoriesEnabled()
{
    return WQUseFactory_.load(std::memory_order_relaxed);
}

bool WQPoolTracksBlocks()
{
    return gblTracking;
}

WQLeakReportHookFunction WQSetLeakReportHook(WQLeakReportHookFunction prmHookP)
{
    return gblLeakReportHookP.exchange(prmHookP);
}

WQAllocationHookFunction WQSetAllocationHook(WQAllocationHookFunction prmHookP)
{
    return gblAllocationHookP.exchange(prmHookP);
}
