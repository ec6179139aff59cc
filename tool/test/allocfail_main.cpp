// The tool with an allocation failing on cue, for the allocation sweep. WQ_TEST_FAIL_ALLOCATION=N
// refuses the Nth allocation of the run (counted from the start of main) once, as if memory had
// run out; WQ_TEST_ALLOCATIONS=FILE receives how many allocations the run made and whether the
// refused one was reached. The memory pool must record blocks (WQDUMPLEAKS set), so that every
// allocation passes its allocation hook.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "programrun.h"
#include "wqcorememorypool.h"

namespace
{
std::atomic<std::uint64_t> gblAllocations{0};
std::uint64_t gblRefused = 0; // 0: none
std::atomic<bool> gblReached{false};

bool RefuseOnCue(bool prmRelease, std::uint32_t, std::size_t)
{
    if (prmRelease)
    {
        return true;
    }
    if (++gblAllocations != gblRefused)
    {
        return true;
    }
    gblReached = true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (!WQPoolTracksBlocks())
    {
        std::fputs("enableconstraints_allocfail: the memory pool records no blocks (set WQDUMPLEAKS)\n",
                   stderr);
        return 125;
    }
    if (const char* refusedP = std::getenv("WQ_TEST_FAIL_ALLOCATION"))
    {
        gblRefused = std::strtoull(refusedP, nullptr, 10);
    }
    const WQAllocationHookFunction previousP = WQSetAllocationHook(RefuseOnCue);
    const int status = RunEnableConstraints(argc, argv);
    (void)WQSetAllocationHook(previousP);
    if (const char* countP = std::getenv("WQ_TEST_ALLOCATIONS"))
    {
        if (FILE* fileP = std::fopen(countP, "w"))
        {
            std::fprintf(fileP, "%llu %d\n", static_cast<unsigned long long>(gblAllocations.load()),
                         gblReached ? 1 : 0);
            std::fclose(fileP);
        }
    }
    return status;
}
