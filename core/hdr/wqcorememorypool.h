// The memory pool: the process-wide allocation and release operators (every form: single and
// array, nothrow, sized release) served from 157 size classes, each a fixed-size element factory,
// and from the C heap for large blocks.
//
// Block layout: every block starts with a 16-byte header (the class index 0 to 156, or 157 for a
// block from the C heap, and a check word); the caller receives the address after it, so every
// address handed out is aligned to 16 bytes. A class serves the request sizes of the classes of
// 8, 12, ..., 128 and 192, 256, ..., 8192 bytes less 4 (requests of 1 to 4 bytes take class 0,
// 8188 bytes class 156, larger requests the C heap); its element holds the header and that many
// bytes, rounded up to 16.
//
// Threads: each thread keeps a small cache of free elements per class in front of the factories,
// so that allocation and release take no lock; the caches give and take whole lists of elements.
//
// Environment, read at the first allocation: WQ_NO_MEMPOOL or WQ_NO_FACTORY set: every block comes
// straight from the C heap, without a header. WQDUMPLEAKS set, or WQDEVENV set without WQDAEMON:
// the pool keeps a record of every outstanding block, and at the very end of the process lists the
// blocks never released through the leak report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

// Writes one line per class and two summary lines: nothing before the pool is set up, when it was
// switched off, or after it shut down.
void PoolStatistics(std::ostream& prmStream);
// The same report on standard output.
void PoolStatistics();

// Number of size classes; also the class index of a block from the C heap.
constexpr std::uint32_t WQPOOL_CLASSES = 157;
// Bytes of the header in front of every block the pool hands out.
constexpr std::size_t WQPOOL_HEADER = 16;

// The class of a request of prmSize bytes (WQPOOL_CLASSES: the C heap).
std::uint32_t WQPoolClassOf(std::size_t prmSize);
// The element size of a class, header included.
std::size_t WQPoolElementSize(std::uint32_t prmClass);
// The class index written in the header of a block the pool handed out.
std::uint32_t WQPoolBlockClass(const void* prmBlockP);

enum class WQPoolState
{
    NotInitialised, // no allocation yet
    Active,         // blocks come from the factories and the C heap, with headers
    SwitchedOff,    // WQ_NO_MEMPOOL or WQ_NO_FACTORY: the plain C heap
    HeapOnly        // shut down at process end: the C heap, with headers
};
WQPoolState WQPoolGetState();
// Whether the factories are in use (WQ_NO_FACTORY not set).
bool WQPoolFactoriesEnabled();
// Whether outstanding blocks are recorded for the leak report.
bool WQPoolTracksBlocks();

// The leak listing's messages: "Detected memory leaks!", "Dumping objects ->", for each block a
// line "{n} normal block at ADDRESS, SIZE bytes long." and a data line " Data: <...> XX XX ...",
// then "Object dump complete.". The hook answers true when it handled a message; otherwise the
// message goes to the debugger output.
constexpr int WQ_REPORT_WARN = 0;
constexpr int WQ_REPORT_ERROR = 1;
constexpr int WQ_REPORT_ASSERT = 2;
using WQLeakReportHookFunction = bool (*)(int prmReportType, const char* prmMessageP, int* prmReturnValueP);
// Installs a hook (null: none) and answers the previous one.
WQLeakReportHookFunction WQSetLeakReportHook(WQLeakReportHookFunction prmHookP);

// Called for every recorded allocation (before it is made, with the number it will get) and release,
// with the block's number and size: a place where a debugger can stop at a given block. Answering
// false to an allocation refuses it, as if memory had run out (a throwing form then calls the
// new-handler or throws std::bad_alloc); the answer to a release changes nothing.
using WQAllocationHookFunction = bool (*)(bool prmRelease, std::uint32_t prmNumber, std::size_t prmSize);
WQAllocationHookFunction WQSetAllocationHook(WQAllocationHookFunction prmHookP);
