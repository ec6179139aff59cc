// A small program for the tests of what the pool and the leak report do at process end.
//   wqpoolprobe leak   leaves one block of 4 bytes ("abcd") unreleased
//   wqpoolprobe clean  releases everything it allocated
//   wqpoolprobe late   a static object releases the last pooled block after the exit hook ran
#include "wqcorememorypool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* StateName()
{
    switch (WQPoolGetState())
    {
    case WQPoolState::NotInitialised:
        return "not initialised";
    case WQPoolState::Active:
        return "active";
    case WQPoolState::SwitchedOff:
        return "switched off";
    default:
        return "heap-only";
    }
}

// Constructed before the first allocation, so that its destructor runs after the pool's exit hook.
struct LateHolder
{
    LateHolder() { std::printf("at start: %s\n", StateName()); }
    ~LateHolder()
    {
        if (blockP == nullptr)
        {
            return;
        }
        std::printf("before the release: %s\n", StateName());
        delete[] blockP;
        std::printf("after the release: %s\n", StateName());
        // Blocks still come and go after the shut-down.
        char* afterP = new char[100];
        std::memcpy(afterP, "after", 6);
        std::printf("a block after the shut-down: %s\n", afterP);
        delete[] afterP;
        PoolStatistics();
        std::fflush(stdout);
    }
    char* blockP = nullptr;
};
LateHolder gblLateHolder;

// Reachable to the end: sanitizers' leak checks see it, the pool's record does not.
char* volatile gblLeakedP = nullptr;
} // namespace

int main(int prmArgc, char** prmArgv)
{
    const std::string scenario = prmArgc > 1 ? prmArgv[1] : "";
    std::vector<std::string> texts{"one", "two", std::string(300, 'x')};
    if (scenario == "leak")
    {
        gblLeakedP = new char[4];
        std::memcpy(gblLeakedP, "abcd", 4);
    }
    else if (scenario == "late")
    {
        gblLateHolder.blockP = new char[40];
    }
    else if (scenario != "clean")
    {
        std::fprintf(stderr, "usage: wqpoolprobe leak|clean|late\n");
        return 2;
    }
    return 0;
}
