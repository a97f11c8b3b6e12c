#pragma once
// Sorting blocks of the heap by their addresses, in time linear in their number: a pass over
// them in that order then walks the memory forwards. The addresses are sorted as numbers
// relative to the lowest one (SortByKey), which for the thousands of blocks of one kind a
// program holds takes two or three passes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Application/Core/RadixSort.h"

// Sorts pointers into ascending order of address; scratch is room for the sort (its contents
// are lost, its room kept).
template <typename T> void SortByAddress(std::vector<T*>& pointers, std::vector<T*>& scratch)
{
    const size_t count = pointers.size();
    if (count < 64)
    {
        std::sort(pointers.begin(), pointers.end(), [](T* a, T* b) { return std::less<T*>()(a, b); });
        return;
    }
    uintptr_t lowest = UINTPTR_MAX;
    uintptr_t highest = 0;
    for (T* pointer : pointers)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        lowest = std::min(lowest, address);
        highest = std::max(highest, address);
    }
    // The low bits every offset shares (the blocks' alignment) are no digits.
    uintptr_t anyBits = 0;
    for (T* pointer : pointers)
        anyBits |= reinterpret_cast<uintptr_t>(pointer) - lowest;
    if (anyBits == 0)
        return;   // all the same
    const int shift = __builtin_ctzll(anyBits);
    SortByKey(pointers, scratch, (highest - lowest) >> shift, [lowest, shift](T* pointer) {
        return (reinterpret_cast<uintptr_t>(pointer) - lowest) >> shift;
    });
}
