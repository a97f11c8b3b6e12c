#pragma once
// Sorting blocks of the heap by their addresses, in time linear in their number: a pass over
// them in that order then walks the memory forwards. The addresses are sorted as numbers
// relative to the lowest one, a few bits at a time (a least-significant-digit radix sort),
// which for the thousands of blocks of one kind a program holds takes two or three passes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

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
    const uintptr_t range = (highest - lowest) >> shift;
    const int bits = 64 - __builtin_clzll(range);
    const int c_DigitBits = 11;
    const size_t c_Buckets = size_t(1) << c_DigitBits;
    scratch.resize(count);
    std::vector<T*>* from = &pointers;
    std::vector<T*>* to = &scratch;
    size_t starts[c_Buckets];
    for (int digit = 0; digit < bits; digit += c_DigitBits)
    {
        const auto digitOf = [lowest, shift, digit](T* pointer) {
            return ((reinterpret_cast<uintptr_t>(pointer) - lowest) >> (shift + digit)) & (c_Buckets - 1);
        };
        std::fill(std::begin(starts), std::end(starts), 0);
        for (T* pointer : *from)
            ++starts[digitOf(pointer)];
        size_t start = 0;
        for (size_t& bucket : starts)
        {
            const size_t size = bucket;
            bucket = start;
            start += size;
        }
        for (T* pointer : *from)
            (*to)[starts[digitOf(pointer)]++] = pointer;
        std::swap(from, to);
    }
    if (from != &pointers)
        pointers.swap(*from);
}
