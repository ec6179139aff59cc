// An allocator on the C heap, for state the process keeps to its end on purpose (the error report
// state): such blocks lie outside the memory pool and its record of outstanding blocks, so the
// leak report never lists them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

template <typename T> struct WQCHeapAllocator
{
    using value_type = T;
    WQCHeapAllocator() = default;
    template <typename U> WQCHeapAllocator(const WQCHeapAllocator<U>&) noexcept {}

    T* allocate(std::size_t prmCount)
    {
        if (prmCount > std::size_t(-1) / sizeof(T))
        {
            throw std::bad_alloc();
        }
        void* blockP = std::malloc(prmCount * sizeof(T) > 0 ? prmCount * sizeof(T) : 1);
        if (blockP == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(blockP);
    }
    void deallocate(T* prmBlockP, std::size_t) noexcept { std::free(prmBlockP); }

    template <typename U> bool operator==(const WQCHeapAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const WQCHeapAllocator<U>&) const noexcept { return false; }
};

using WQCHeapString = std::basic_string<char, std::char_traits<char>, WQCHeapAllocator<char>>;
