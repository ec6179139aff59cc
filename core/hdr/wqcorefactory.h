// The fixed-size element factory: elements of one size handed out from chunks taken from the C heap
// and taken back onto a free list. The memory pool owns one factory per size class.
//
// A factory is safe for threads: every operation takes the factory's own lock. The pool's threads
// take and give back whole lists of elements at a time (AllocateList, FreeList), so that the lock is
// taken once per batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Failed checks inside the allocator are reported without allocating and without throwing: the
// text goes to the report hook when one is set, else to standard error. Processing goes on.
using WQAllocatorReportHook = void (*)(const char* prmTextP, const char* prmFileNameP, int prmLine);
// Installs a hook (null: standard error) and answers the previous one.
WQAllocatorReportHook WQSetAllocatorReportHook(WQAllocatorReportHook prmHookP);
// Reports a text with its place.
void WQAllocatorReport(const char* prmTextP, const char* prmFileNameP, int prmLine);
// Reports "Assertion failed: "expression"" with its place.
void WQAllocatorCheckFailed(const char* prmExpressionP, const char* prmFileNameP, int prmLine);

#define WQALLOCASSERT(prmCondition)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(prmCondition))                                                                                 \
            WQAllocatorCheckFailed(#prmCondition, __FILE__, __LINE__);                                       \
    } while (0)

class WQFactory
{
public:
    // Elements of prmSize bytes (rounded up to a multiple of 4, at least a pointer), chunks of
    // prmChunk elements held between 1024 / size and 65536 / size (at least one element); a growing
    // factory doubles its chunk after each new chunk up to that limit.
    WQFactory(std::size_t prmSize, std::size_t prmChunk, bool prmGrowing);
    // Releases every chunk. With elements still out it reports, and keeps the chunks for them.
    virtual ~WQFactory();
    WQFactory(const WQFactory&) = delete;
    WQFactory& operator=(const WQFactory&) = delete;

    // One element for prmSize bytes (at most the element size); null when the C heap has no memory
    // for a new chunk.
    void* Allocate(std::size_t prmSize);
    void Free(void* prmElementP);

    // Takes up to prmCount elements, linked through their first word (the last one links to null),
    // into prmHeadP; answers how many. Fewer than asked only when the C heap is out of memory.
    std::uint32_t AllocateList(std::uint32_t prmCount, void*& prmHeadP);
    // Gives back prmCount elements linked from prmHeadP to prmTailP through their first word.
    void FreeList(void* prmHeadP, void* prmTailP, std::uint32_t prmCount);

    std::size_t GetSize() const { return size_; }
    std::size_t GetChunk() const;
    struct Counts
    {
        std::uint32_t totalAllocated; // elements in all chunks
        std::uint32_t available;      // elements on the free list
        std::uint32_t maxUsed;        // highest number of elements out at once
    };
    Counts GetCounts() const;

    // fork() keeps only the calling thread, so no factory lock may be held by another thread at that
    // moment. Before fork: takes the list's lock and every factory's; after it, in the parent: gives
    // them back; in the child: makes them anew (the thread that held them is gone there). The memory
    // pool calls these from its fork handlers, after taking its own lock.
    static void LockAllForFork();
    static void UnlockAllAfterFork(bool prmInChild);

private:
    struct ChunkRecord
    {
        ChunkRecord* nextP;
        void* allocatedP_;
        std::size_t bytes;
    };
    struct FreeElement
    {
        FreeElement* nextP;
    };

    bool AddChunk();
    void ReleaseChunks();
    void AfterFree();

    std::size_t size_;
    std::size_t chunk_;
    bool growing_;
    std::uint32_t totalAllocated_ = 0;
    std::uint32_t available_ = 0;
    std::uint32_t maxUsed_ = 0;
    ChunkRecord* chunksP_ = nullptr;
    FreeElement* freeP_ = nullptr;
    WQFactory* nextP_ = nullptr;
    mutable std::mutex lock_;
};
