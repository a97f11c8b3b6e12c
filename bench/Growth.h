#pragma once
// How one piece of work grows from a small input to a big one, measured so that the machine's
// other load weighs the same on both: the two are timed in turns within one benchmark, ten runs
// of the small to one of the big, and the fastest run of each stands for it. Warm, each run
// follows the former at once; cold, each follows LeaveCaches, so that both read their memory
// from the memory (what a run after a while of the program's and the desktop's other work
// does), where warm the small one's memory is still in the caches and a big one's mostly is not.
//
// Counters: ms_<small>, ms_<big> and growth (the big's time / the small's).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace growth
{
// The size of the cache the cores share (the last level), as the system gives it; 32 MiB when
// it gives none.
inline size_t SharedCacheBytes()
{
    std::ifstream file("/sys/devices/system/cpu/cpu0/cache/index3/size");
    size_t kib = 0;
    return file >> kib && kib > 0 ? kib << 10 : size_t(32) << 20;
}

// Reads a block twice the size of the shared cache, which pushes the work's memory out of the
// caches. Only reads: the lines it leaves behind are clean, and the run after it pays for no
// write of them.
inline void LeaveCaches()
{
    static const std::vector<unsigned char> block(2 * SharedCacheBytes(), 1);
    unsigned sum = 0;
    for (size_t i = 0; i < block.size(); i += 64)
        sum += block[i];
    benchmark::DoNotOptimize(sum);
}

// Runs small and big in turns for the benchmark's iterations and sets the counters; the names
// are the sizes as the counters show them ("1k", "10k").
template <class Small, class Big>
void TimeInTurns(benchmark::State& state, bool bCold, const std::string& smallName, Small&& small,
                 const std::string& bigName, Big&& big)
{
    double fastestSmall = 1e300;
    double fastestBig = 1e300;
    auto timed = [bCold](auto& work, double& fastest) {
        if (bCold)
            LeaveCaches();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(end - start).count());
    };
    for (auto _ : state)
    {
        for (int i = 0; i < 10; ++i)
            timed(small, fastestSmall);
        timed(big, fastestBig);
    }
    state.counters["ms_" + smallName] = fastestSmall;
    state.counters["ms_" + bigName] = fastestBig;
    state.counters["growth"] = fastestBig / fastestSmall;
}
}   // namespace growth
