/*
 * Calls malloc_trim and counts the calls in a relaxed atomic, which orders no other memory.
 */
#include "HeapTrim.h"

#include <atomic>

#include <malloc.h>

namespace
{
std::atomic<unsigned> g_GivenBack{0};
}

void CHeapTrim::GiveBack()
{
    malloc_trim(0);
    g_GivenBack.fetch_add(1, std::memory_order_relaxed);
}

unsigned CHeapTrim::GivenBack()
{
    return g_GivenBack.load(std::memory_order_relaxed);
}
