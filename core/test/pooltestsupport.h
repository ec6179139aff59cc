// Test helpers for the pool and the factories: the allocator's reports caught without allocating,
// and the pool's statistics read back from its report.
#pragma once

#include "wqcorefactory.h"
#include "wqcorememorypool.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

// Catches the allocator's reports for one scope: the texts are kept in a fixed buffer, since the
// hook runs inside the allocator.
class AllocatorReports
{
public:
    AllocatorReports() : previousP_(WQSetAllocatorReportHook(Hook))
    {
        gblCount = 0;
        gblTexts[0] = '\0';
    }
    ~AllocatorReports() { (void)WQSetAllocatorReportHook(previousP_); }
    int Count() const { return gblCount; }
    // Every text reported, one a line.
    std::string Texts() const { return gblTexts; }

private:
    static void Hook(const char* prmTextP, const char*, int)
    {
        ++gblCount;
        std::strncat(gblTexts, prmTextP, sizeof(gblTexts) - std::strlen(gblTexts) - 2);
        std::strncat(gblTexts, "\n", sizeof(gblTexts) - std::strlen(gblTexts) - 1);
    }
    static inline int gblCount = 0;
    static inline char gblTexts[2048] = {};
    WQAllocatorReportHook previousP_;
};

struct PoolRow
{
    std::size_t size = 0;
    std::int64_t total = 0;
    std::int64_t available = 0;
    std::int64_t maxUsed = 0;
    std::int64_t loss = 0;
};

struct PoolFigures
{
    bool present = false;
    std::array<PoolRow, WQPOOL_CLASSES> rows{};
    std::int64_t totalLoss = 0;
    std::int64_t factoryCount = 0;
    std::int64_t heapCount = 0;
};

// Reads the figures back from the statistics report (present false when it printed nothing).
inline PoolFigures ReadPoolFigures()
{
    PoolFigures figures;
    std::string report;
    {
        std::ostringstream out;
        PoolStatistics(out);
        report = out.str();
    }
    if (report.empty())
    {
        return figures;
    }
    figures.present = true;
    std::size_t position = 0;
    for (PoolRow& row : figures.rows)
    {
        const std::size_t end = report.find('\n', position);
        const std::string line = report.substr(position, end - position);
        (void)std::sscanf(
            line.c_str(),
            "Factory : %zu Bytes: Total Alloc/Available/maxUsed : %ld / %ld / %ld Loss : %ld Bytes",
            &row.size, &row.total, &row.available, &row.maxUsed, &row.loss);
        position = end + 1;
    }
    (void)std::sscanf(report.c_str() + position, "Total loss : %ld Bytes\nUsed factory/Non-used: %ld / %ld",
                      &figures.totalLoss, &figures.factoryCount, &figures.heapCount);
    return figures;
}

inline bool PoolActive()
{
    return WQPoolGetState() == WQPoolState::Active;
}
