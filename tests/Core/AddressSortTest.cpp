#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Core/AddressSort.h"

namespace
{
struct Block
{
    char bytes[48];
};

// The sort gives the addresses in ascending order, each as often as it came, whatever their
// number, spread and alignment.
TEST(AddressSortTest, SortsAddressesOfEveryCountAndSpread)
{
    // blocks: how many the region holds (a wide one needs more than one digit); count: how
    // many pointers; repeats: picked from the first 50 blocks, so most come more than once.
    struct Case
    {
        size_t blocks;
        size_t count;
        bool repeats;
    };
    const Case cases[] = {
        {10, 0, false},          // none
        {10, 7, true},           // a few, with repeats (below the radix threshold)
        {100, 100, false},       // every block of a small region
        {200000, 5000, false},   // a wide region: more than one digit
        {200000, 5000, true},    // the same with repeats
        {1, 100, true},          // all the same
    };
    std::mt19937 random(7);
    std::vector<Block*> scratch;
    for (const Case& test : cases)
    {
        std::vector<Block> region(test.blocks);
        std::vector<Block*> pointers;
        for (size_t i = 0; i < test.count; ++i)
        {
            const size_t index = test.repeats ? random() % std::min<size_t>(test.blocks, 50)
                                              : (test.count == test.blocks ? i : random() % test.blocks);
            pointers.push_back(&region[index]);
        }
        std::shuffle(pointers.begin(), pointers.end(), random);
        std::vector<Block*> expected = pointers;
        std::sort(expected.begin(), expected.end());
        SortByAddress(pointers, scratch);
        EXPECT_EQ(pointers, expected) << test.blocks << " blocks, " << test.count << " pointers";
    }
}

// Addresses that differ only in their low bits (bytes of one block) are still told apart.
TEST(AddressSortTest, SortsUnalignedAddresses)
{
    std::vector<char> bytes(5000);
    std::vector<char*> pointers;
    for (size_t i = 0; i < bytes.size(); i += 3)
        pointers.push_back(&bytes[i]);
    std::vector<char*> expected = pointers;
    std::reverse(pointers.begin(), pointers.end());
    std::vector<char*> scratch;
    SortByAddress(pointers, scratch);
    EXPECT_EQ(pointers, expected);
}
}   // namespace
