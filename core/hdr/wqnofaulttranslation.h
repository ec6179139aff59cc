// Regions where a fault must not be turned into an exception: inside the allocator and the leak
// report, a fault handler that throws would leave free lists or the report half written. While a
// thread is inside such a region, the fault handler takes the signal's default action instead.
#pragma once

// Depth of such regions on the calling thread. Plain thread-local storage: readable from a signal
// handler.
inline thread_local int gblNoFaultTranslationDepth = 0;

// Marks the scope of its lifetime as a region without fault translation.
class WQNoFaultTranslation
{
public:
    WQNoFaultTranslation() { ++gblNoFaultTranslationDepth; }
    ~WQNoFaultTranslation() { --gblNoFaultTranslationDepth; }
    WQNoFaultTranslation(const WQNoFaultTranslation&) = delete;
    WQNoFaultTranslation& operator=(const WQNoFaultTranslation&) = delete;

    // Whether the calling thread is inside such a region.
    static bool Active() { return gblNoFaultTranslationDepth > 0; }
};
