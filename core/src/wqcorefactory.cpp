// WQFactory: fixed-size elements carved from chunks of the C heap, a free list under the factory's
// own lock, chunks that grow up to a limit and go back once every element has returned, and the
// allocator's reports, which write straight to standard error because they may not allocate.
#include "wqcorefactory.h"

#include "wqcorememorypool.h"
#include "wqnofaulttranslation.h"
#include "wqplatform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace
{
// Chunks hold at least this many bytes' worth of elements, and at most CHUNK_LIMIT bytes.
constexpr std::size_t CHUNK_FLOOR = 1024;
constexpr std::size_t CHUNK_LIMIT = 65536;
// The report of a chunk the C heap could not give.
constexpr const char* CHUNK_FAILURE = "\"allocatedP->allocatedP_!= 0\"";

std::atomic<WQAllocatorReportHook> gblAllocatorReportHookP{nullptr};

// The process-wide list of factories, for the check that none is registered twice.
std::mutex gblFactoryListLock;
WQFactory* gblFactoryListP = nullptr;
// Chunk lists of factories destroyed with elements still out, kept for those elements' holders.
void* gblKeptChunksP = nullptr;

std::size_t LimitOfChunk(std::size_t prmSize)
{
    const std::size_t limit = CHUNK_LIMIT / prmSize;
    return limit > 0 ? limit : 1;
}
} // namespace

WQAllocatorReportHook WQSetAllocatorReportHook(WQAllocatorReportHook prmHookP)
{
    return gblAllocatorReportHookP.exchange(prmHookP);
}

void WQAllocatorReport(const char* prmTextP, const char* prmFileNameP, int prmLine)
{
    WQNoFaultTranslation region;
    if (WQAllocatorReportHook hookP = gblAllocatorReportHookP.load())
    {
        hookP(prmTextP, prmFileNameP, prmLine);
        return;
    }
    char line[640];
    const int length = std::snprintf(line, sizeof(line), "ERROR: %.320s (File: %.200s: %d)\n",
                                     prmTextP != nullptr ? prmTextP : "",
                                     prmFileNameP != nullptr ? prmFileNameP : "", prmLine);
    if (length > 0)
    {
        WQWriteAll(STDERR_FILENO, line, std::strlen(line));
    }
}

void WQAllocatorCheckFailed(const char* prmExpressionP, const char* prmFileNameP, int prmLine)
{
    char text[320];
    std::snprintf(text, sizeof(text), "Assertion failed: \"%.256s\"",
                  prmExpressionP != nullptr ? prmExpressionP : "");
    WQAllocatorReport(text, prmFileNameP, prmLine);
}

WQFactory::WQFactory(std::size_t prmSize, std::size_t prmChunk, bool prmGrowing)
    : size_(prmSize), chunk_(prmChunk), growing_(prmGrowing)
{
    WQALLOCASSERT(prmSize >= sizeof(void*));
    WQALLOCASSERT(prmChunk > 0);

    // The size: a multiple of 4 that holds the free list's link.
    WQALLOCASSERT(prmSize >= sizeof(void*));
    WQALLOCASSERT(totalAllocated_ == 0);
    if (prmSize < sizeof(void*))
    {
        prmSize = sizeof(void*);
    }
    size_ = (prmSize + 3) & ~std::size_t(3);

    // The chunk: at least 1024 bytes' worth, at most 65536 bytes, and never less than one element.
    std::size_t chunk = prmChunk;
    if (chunk < CHUNK_FLOOR / size_)
    {
        chunk = CHUNK_FLOOR / size_;
    }
    if (chunk > LimitOfChunk(size_))
    {
        chunk = LimitOfChunk(size_);
    }
    chunk_ = chunk;
    growing_ = prmGrowing;

    std::lock_guard<std::mutex> guard(gblFactoryListLock);
    for (WQFactory* scanP = gblFactoryListP; scanP != nullptr; scanP = scanP->nextP_)
    {
        WQALLOCASSERT(scanP != this);
        if (scanP == this)
        {
            return;
        }
    }
    nextP_ = gblFactoryListP;
    gblFactoryListP = this;
}

WQFactory::~WQFactory()
{
    std::lock_guard<std::mutex> listGuard(gblFactoryListLock);
    {
        std::lock_guard<std::mutex> guard(lock_);
        WQALLOCASSERT(totalAllocated_ == available_);
        if (totalAllocated_ == available_)
        {
            ReleaseChunks();
        }
        else if (chunksP_ != nullptr)
        {
            // Elements still out keep their chunks: their holders may still write into them.
            ChunkRecord* lastP = chunksP_;
            while (lastP->nextP != nullptr)
            {
                lastP = lastP->nextP;
            }
            lastP->nextP = static_cast<ChunkRecord*>(gblKeptChunksP);
            gblKeptChunksP = chunksP_;
            chunksP_ = nullptr;
        }
    }
    for (WQFactory** linkP = &gblFactoryListP; *linkP != nullptr; linkP = &(*linkP)->nextP_)
    {
        if (*linkP == this)
        {
            *linkP = nextP_;
            break;
        }
    }
}

std::size_t WQFactory::GetChunk() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return chunk_;
}

WQFactory::Counts WQFactory::GetCounts() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return Counts{totalAllocated_, available_, maxUsed_};
}

bool WQFactory::AddChunk()
{
    auto* recordP = static_cast<ChunkRecord*>(std::malloc(sizeof(ChunkRecord)));
    if (recordP == nullptr)
    {
        WQAllocatorReport(CHUNK_FAILURE, __FILE__, __LINE__);
        return false;
    }
    recordP->bytes = chunk_ * size_;
    recordP->allocatedP_ = std::malloc(recordP->bytes);
    if (recordP->allocatedP_ == nullptr)
    {
        // Out of memory: the caller answers null, and the allocation operator decides what follows.
        WQAllocatorReport(CHUNK_FAILURE, __FILE__, __LINE__);
        std::free(recordP);
        return false;
    }
    recordP->nextP = chunksP_;
    chunksP_ = recordP;
    totalAllocated_ += static_cast<std::uint32_t>(chunk_);
    available_ += static_cast<std::uint32_t>(chunk_);

    // Pushed in address order: the element with the highest address is handed out first.
    char* elementP = static_cast<char*>(recordP->allocatedP_);
    for (std::size_t i = 0; i < chunk_; ++i, elementP += size_)
    {
        auto* newP = reinterpret_cast<FreeElement*>(elementP);
        WQALLOCASSERT(newP != 0);
        newP->nextP = freeP_;
        freeP_ = newP;
    }

    if (growing_)
    {
        chunk_ *= 2;
        if (LimitOfChunk(size_) < chunk_)
        {
            chunk_ = LimitOfChunk(size_);
            growing_ = false;
        }
    }
    return true;
}

void WQFactory::ReleaseChunks()
{
    while (chunksP_ != nullptr)
    {
        ChunkRecord* recordP = chunksP_;
        chunksP_ = recordP->nextP;
        std::free(recordP->allocatedP_);
        std::free(recordP);
    }
    totalAllocated_ = 0;
    available_ = 0;
    freeP_ = nullptr;
}

// After a peak of more than one chunk, a factory whose every element is back returns its chunks.
void WQFactory::AfterFree()
{
    if (available_ == totalAllocated_ && chunk_ < maxUsed_)
    {
        ReleaseChunks();
    }
}

void* WQFactory::Allocate(std::size_t prmSize)
{
    WQALLOCASSERT(prmSize <= size_);
    if (!WQPoolFactoriesEnabled())
    {
        return std::malloc(prmSize > 0 ? prmSize : 1);
    }
    void* elementP = nullptr;
    if (AllocateList(1, elementP) == 0)
    {
        return nullptr;
    }
    WQALLOCASSERT(elementP != 0);
    return elementP;
}

void WQFactory::Free(void* prmElementP)
{
    if (!WQPoolFactoriesEnabled())
    {
        std::free(prmElementP);
        return;
    }
    if (prmElementP == nullptr)
    {
        return;
    }
    static_cast<FreeElement*>(prmElementP)->nextP = nullptr;
    FreeList(prmElementP, prmElementP, 1);
}

std::uint32_t WQFactory::AllocateList(std::uint32_t prmCount, void*& prmHeadP)
{
    std::lock_guard<std::mutex> guard(lock_);
    FreeElement* headP = nullptr;
    FreeElement** tailP = &headP;
    std::uint32_t taken = 0;
    while (taken < prmCount)
    {
        if (freeP_ == nullptr && !AddChunk())
        {
            break;
        }
        // Whole runs of the free list at a time.
        FreeElement* elementP = freeP_;
        *tailP = elementP;
        ++taken;
        while (taken < prmCount && elementP->nextP != nullptr)
        {
            elementP = elementP->nextP;
            ++taken;
        }
        freeP_ = elementP->nextP;
        elementP->nextP = nullptr;
        tailP = &elementP->nextP;
    }
    available_ -= taken;
    if (totalAllocated_ - available_ > maxUsed_)
    {
        maxUsed_ = totalAllocated_ - available_;
    }
    prmHeadP = headP;
    return taken;
}

void WQFactory::FreeList(void* prmHeadP, void* prmTailP, std::uint32_t prmCount)
{
    if (prmHeadP == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    WQALLOCASSERT(available_ + prmCount <= totalAllocated_);
    static_cast<FreeElement*>(prmTailP)->nextP = freeP_;
    freeP_ = static_cast<FreeElement*>(prmHeadP);
    available_ += prmCount;
    AfterFree();
}

void WQFactory::LockAllForFork()
{
    gblFactoryListLock.lock();
    for (WQFactory* factoryP = gblFactoryListP; factoryP != nullptr; factoryP = factoryP->nextP_)
    {
        factoryP->lock_.lock();
    }
}

void WQFactory::UnlockAllAfterFork(bool prmInChild)
{
    for (WQFactory* factoryP = gblFactoryListP; factoryP != nullptr; factoryP = factoryP->nextP_)
    {
        if (prmInChild)
        {
            new (&factoryP->lock_) std::mutex;
        }
        else
        {
            factoryP->lock_.unlock();
        }
    }
    if (prmInChild)
    {
        new (&gblFactoryListLock) std::mutex;
    }
    else
    {
        gblFactoryListLock.unlock();
    }
}
