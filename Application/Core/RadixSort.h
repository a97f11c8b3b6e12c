#pragma once
// A stable sort by unsigned number keys in time linear in the number of items: the keys are
// sorted a digit of 11 bits at a time, the lowest first (a least-significant-digit radix
// sort). Keys below 2^22, as thousands of items have, take two passes; a digit every key
// shares takes none.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// Sorts items by keyOf(item), at most highestKey, keeping the order of items with equal keys;
// scratch is room for the sort (its contents are lost, its room kept; the two vectors may
// trade their rooms).
template <typename T, typename KeyOf>
void SortByKey(std::vector<T>& items, std::vector<T>& scratch, unsigned long long highestKey, KeyOf keyOf)
{
    const int c_DigitBits = 11;
    const size_t c_Buckets = size_t(1) << c_DigitBits;
    const int bits = highestKey == 0 ? 0 : 64 - __builtin_clzll(highestKey);
    if (items.size() < 2 || bits == 0)
        return;
    scratch.resize(items.size());
    std::vector<T>* from = &items;
    std::vector<T>* to = &scratch;
    size_t starts[c_Buckets];
    for (int digit = 0; digit < bits; digit += c_DigitBits)
    {
        const auto digitOf = [&keyOf, digit](const T& item) {
            return static_cast<size_t>((static_cast<unsigned long long>(keyOf(item)) >> digit) & (c_Buckets - 1));
        };
        std::fill(std::begin(starts), std::end(starts), 0);
        for (const T& item : *from)
            ++starts[digitOf(item)];
        if (starts[digitOf(from->front())] == from->size())
            continue;
        size_t start = 0;
        for (size_t& bucket : starts)
        {
            const size_t size = bucket;
            bucket = start;
            start += size;
        }
        for (const T& item : *from)
            (*to)[starts[digitOf(item)]++] = item;
        std::swap(from, to);
    }
    if (from != &items)
        items.swap(*from);
}
