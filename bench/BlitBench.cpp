// The full-window blit: a 400 x 300 window bitmap composed from a half-transparent picture of
// the same size, and from a smaller one scaled up, beside a plain copy of the same bytes, which
// is the memory's own limit. Each reports megapixels per second; the summary after the run
// gives each blit's time as a multiple of the copy's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/init.h>
#include <wx/rawbmp.h>

#include "Application/Skins/ImageTools.h"

namespace
{
constexpr int c_Width = 400;
constexpr int c_Height = 300;
constexpr double c_MegaPixels = c_Width * c_Height / 1e6;

// A premultiplied picture of w x h whose alpha runs through every value but the two ends, so
// that every pixel blends.
wxBitmap Translucent(int w, int h)
{
    wxBitmap bitmap = CImageTools::CreateBitmap(w, h, 255);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p)
        {
            p.Alpha() = 1 + (x + y) % 254;
            p.Red() = (250 * p.Alpha()) >> 8;
            p.Green() = (x * p.Alpha()) >> 8 & 0xFF;
            p.Blue() = (y * p.Alpha()) >> 9;
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

wxBitmap Window()
{
    wxBitmap bitmap = CImageTools::CreateBitmap(c_Width, c_Height, 255);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < c_Height; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < c_Width; ++x, ++p)
            p.Red() = p.Green() = p.Blue() = 100;
        row.OffsetY(data, 1);
    }
    return bitmap;
}

void Rate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(c_MegaPixels, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * c_Width * c_Height * 4);
}

void BM_Copy(benchmark::State& state)
{
    std::vector<unsigned char> from(c_Width * c_Height * 4, 7), to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Rate(state);
}

void BM_BlitSameSize(benchmark::State& state)
{
    const wxBitmap src = Translucent(c_Width, c_Height);
    wxBitmap dest = Window();
    const wxRect rect(0, 0, c_Width, c_Height);
    for (auto _ : state)
    {
        CImageTools::AlphaBlitFixed(src, rect, dest, rect, 0);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

// quality 4: smooth, else nearest; a 320 x 240 picture over the whole window.
void BM_BlitScaled(benchmark::State& state)
{
    const wxBitmap src = Translucent(320, 240);
    wxBitmap dest = Window();
    for (auto _ : state)
    {
        CImageTools::AlphaBlitScaled(src, wxRect(0, 0, 320, 240), dest, wxRect(0, 0, c_Width, c_Height), 0,
                                     int(state.range(0)));
        benchmark::ClobberMemory();
    }
    Rate(state);
}

// The console's report, keeping each run's time per iteration for the summary.
class CSummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the fastest run stands for the benchmark (the one least disturbed
        // by other work on the machine), else its one run.
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
            {
                m_Times[name] = run.GetAdjustedRealTime();
                m_Fastest.insert(name);
            }
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_Fastest.count(name))
                m_Times[name] = run.GetAdjustedRealTime();
        }
    }

    void PrintSummary() const
    {
        const auto copy = m_Times.find("Copy");
        if (copy == m_Times.end() || copy->second <= 0)
            return;
        std::printf("\nTime of each blit as a multiple of the copy's (%.1f us):\n", copy->second);
        for (const auto& [name, time] : m_Times)
            if (name != "Copy")
                std::printf("  %-20s %6.2fx\n", name.c_str(), time / copy->second);
    }

private:
    std::map<std::string, double> m_Times;
    std::set<std::string> m_Fastest;   // benchmarks whose fastest repetition was reported
};
}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (benchmark::internal::Benchmark* b :
         {benchmark::RegisterBenchmark("Copy", BM_Copy), benchmark::RegisterBenchmark("BlitSameSize", BM_BlitSameSize),
          benchmark::RegisterBenchmark("BlitSmooth", BM_BlitScaled)->Arg(4),
          benchmark::RegisterBenchmark("BlitNearest", BM_BlitScaled)->Arg(0)})
        b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
