// The start of the real program, measured from outside: exec to the first window drawn, and to
// the items of a 10,000-item local calendar being in the store, beside libical's own parse of
// the same file in the same run.
//
//   bench_start --data=DIR [--program=PATH] [benchmark options]
//
// DIR holds calendar-10000.ics (scripts/bench.sh writes it). The program runs under the display
// this process is given ($DISPLAY), in a home folder of its own whose settings folder holds the
// calendar as the default local calendar "Default.ics"; a first start (not measured) writes the
// settings, then every repetition starts the program with --verbose, reads the timed lines of
// its log and quits it with SIGTERM. The log's times count from the program's own start; its
// "Wall clock" line ties them to this process's clock, so exec is the moment before the spawn.
//
// Start/10000/delay:-1 runs with the settings' default start-up delay (StartupDelaySecs, 5 s
// before calendar transfers begin), delay:0 with none; Start/100000/delay:0 the same on the
// 100,000-item calendar when DIR holds calendar-100000.ics.
// Reported (seconds unless named otherwise; the median of the repetitions is the number to read):
//   first_window  exec to the first window drawn (the manual time of the benchmark)
//   to_program    exec to the application object's construction (loading and linking the
//                 libraries, the toolkit's own start), where the log's clock starts
//   startup       exec to the end of start-up (the event loop runs from then on)
//   items         exec to the flush that put the calendar's items into the store
//   read_start    exec to the source thread beginning to read the file
//   read          the source thread's read: file, parse, staging of every item
//   flush_wait    from the last staged item to the flush that takes them (the tick's rule)
//   flush         the flush itself
//   parse         libical's parse of the same file, timed in this process just before the start
//   work_vs_parse (read + flush) / parse
//   waits         startup to read_start plus flush_wait: the time the program waits by rule
//   load1         the machine's one-minute load average when the repetition started
//   drawn         exec to the end of the redraw that followed that flush: the items on screen
//   drawn_vs_parse  drawn / parse
//   cpu           the program's processor time (user and system, all threads) from exec to
//                 the moment this process saw the items drawn (it reads the log every 10 ms)
// Resident/N: the program on the N-item calendar: rss_mib its resident size 3 s after the flush
// that loaded the items, ref_peak_mib the peak resident size of a plain libical program that
// reads the same file (this program run again with --libical-peak: the file's text read and
// parsed into one tree, as `parse` does), rss_vs_ref their ratio; anon_mib and file_mib split
// rss_mib into the program's own memory (heap, thread arenas, the store's pool, stacks) and the
// pages of the files it maps (its code and libraries, fonts), which no item changes.
// Idle/10000: cpu_pct, the program's processor time (user and system, all threads) over 30 s
// of idle after the same 3 s, in per cent of one core.
// StartEmpty: the program without any calendar items; rss_mib is its resident size once its
// windows are drawn and it has run for two seconds.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include "ProgramRun.h"

namespace
{
using namespace benchrun;

// Sets the delay before calendar transfers begin in the settings the first start wrote.
bool SetStartupDelay(const CHome& home, int seconds)
{
    const std::string path = home.SettingsFolder() + "/furmxrccyz1.ini";
    std::istringstream input(ReadFile(path));
    std::string text, line;
    bool found = false;
    while (std::getline(input, line))
    {
        if (line.rfind("StartupDelaySecs=", 0) == 0)
        {
            line = "StartupDelaySecs=" + std::to_string(seconds);
            found = true;
        }
        text += line + "\n";
    }
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output << text;
    return found && output.good();
}

// The processor time of a process so far, user and system of all its threads, in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream input("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields after it start past its closing parenthesis.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields 3 to 13 (state ... cmajflt), then utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::atoll(field.c_str());
        else if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// range(0): the start-up delay in seconds written into the settings, or -1 for the default;
// items: the calendar's items.
void BM_Start(benchmark::State& state, int items)
{
    CHome home;
    size_t uids = 0;
    if (!PrepareHome(state, home, items, uids))
        return;
    if (state.range(0) >= 0 && !SetStartupDelay(home, static_cast<int>(state.range(0))))
    {
        state.SkipWithError("the settings file names no StartupDelaySecs");
        return;
    }
    for (auto _ : state)
    {
        const double load = LoadAverage();
        const double parse = MedianParse(CalendarPath(items), uids);
        // A start that shows nothing in time is made again, twice at most: a repetition skipped
        // would cost the run (Google Benchmark 1.7 crashes summing up repetitions whose first
        // was skipped).
        std::unique_ptr<CProgram> program;
        std::optional<std::vector<LogLine>> lines;
        double processor = 0;
        for (int attempt = 0; attempt < 3 && !lines; ++attempt)
        {
            program = std::make_unique<CProgram>(home, std::vector<std::string>{"--verbose"});
            // Every timed line: the source thread's lines reach the file when the toolkit
            // flushes its log, which may be after the flush that took the items.
            lines = WaitForLog(*program, home.LogFile(), 60, [&](const std::vector<LogLine>& log) {
                const LogLine* flushed =
                    Find(log, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); });
                return FindText(log, "First window drawn") && flushed && RedrawAfter(log, *flushed) &&
                       FindText(log, "Wall clock: ") && FindText(log, "Start-up completed") &&
                       FindText(log, "Reading the file \"") && FindText(log, "VEVENTs and ");
            });
            processor = ProcessorSeconds(program->Pid());
            program->Quit();
        }
        if (!lines)
        {
            state.SkipWithError("the program showed no window or did not read the calendar");
            return;
        }
        const LogLine* clock = FindText(*lines, "Wall clock: ");
        const LogLine* drawn = FindText(*lines, "First window drawn");
        const LogLine* started = FindText(*lines, "Start-up completed");
        const LogLine* readStart = FindText(*lines, "Reading the file \"");
        const LogLine* readEnd = FindText(*lines, "VEVENTs and ");
        const LogLine* flushed =
            Find(*lines, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); });
        const LogLine* onScreen = flushed ? RedrawAfter(*lines, *flushed) : nullptr;
        if (!clock || !drawn || !started || !readStart || !readEnd || !flushed || !onScreen)
        {
            state.SkipWithError("a timed line is missing from the log");
            return;
        }
        const double exec = ExecOnLogClock(*program, *clock);
        const double flushMs = std::atof(flushed->text.c_str() + std::strlen("Flushed the staged items in "));
        const double flushStart = flushed->time - flushMs / 1000.0;

        state.SetIterationTime(drawn->time - exec);
        state.counters["first_window"] = drawn->time - exec;
        state.counters["to_program"] = -exec;
        state.counters["startup"] = started->time - exec;
        state.counters["items"] = flushed->time - exec;
        state.counters["read_start"] = readStart->time - exec;
        state.counters["read"] = readEnd->time - readStart->time;
        state.counters["flush_wait"] = flushStart - readEnd->time;
        state.counters["flush"] = flushMs / 1000.0;
        state.counters["parse"] = parse;
        state.counters["work_vs_parse"] = (readEnd->time - readStart->time + flushMs / 1000.0) / parse;
        state.counters["waits"] = std::max(0.0, readStart->time - started->time) + (flushStart - readEnd->time);
        state.counters["drawn"] = onScreen->time - exec;
        state.counters["drawn_vs_parse"] = (onScreen->time - exec) / parse;
        state.counters["load1"] = load;
        state.counters["cpu"] = processor;
    }
}

// A field of /proc/<pid>/status in KiB ("VmRSS:", "VmHWM:"), -1 when it cannot be read.
long StatusKiB(const std::string& pid, const char* field)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

long ResidentKiB(pid_t pid)
{
    return StatusKiB(std::to_string(pid), "VmRSS:");
}

// The peak resident size of a plain libical program reading the file: this program again, with
// --libical-peak=FILE, which does nothing else (see LibicalPeakMain).
long LibicalPeakKiB(const std::string& path)
{
    const std::string peak = Output({fs::read_symlink("/proc/self/exe").string(), "--libical-peak=" + path});
    return peak.empty() ? -1 : std::atol(peak.c_str());
}

int LibicalPeakMain(const std::string& path)
{
    const std::string text = ReadFile(path);
    icalcomponent* root = icalparser_parse_string(text.c_str());
    if (!root)
        return 1;
    std::printf("%ld\n", StatusKiB("self", "VmHWM:"));
    icalcomponent_free(root);
    return 0;
}


// range(0): the calendar's items.
void BM_Resident(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    CHome home;
    size_t uids = 0;
    if (!PrepareHome(state, home, items, uids))
        return;
    std::string error;
    const long reference = LibicalPeakKiB(CalendarPath(items));
    for (auto _ : state)
    {
        CProgram program(home, {"--verbose"});
        const auto lines = StartLoaded(program, home, uids, error);
        if (!lines)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        const long rss = ResidentKiB(program.Pid());
        const long anon = StatusKiB(std::to_string(program.Pid()), "RssAnon:");
        const long file = StatusKiB(std::to_string(program.Pid()), "RssFile:");
        program.Quit();
        // The time is the load's: exec to the flush of the items.
        const LogLine* clock = FindText(*lines, "Wall clock: ");
        const LogLine* flushed =
            Find(*lines, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); });
        state.SetIterationTime(clock && flushed ? flushed->time - ExecOnLogClock(program, *clock) : 0);
        state.counters["rss_mib"] = rss / 1024.0;
        state.counters["ref_peak_mib"] = reference / 1024.0;
        state.counters["rss_vs_ref"] = reference > 0 ? static_cast<double>(rss) / reference : 0;
        state.counters["anon_mib"] = anon / 1024.0;
        state.counters["file_mib"] = file / 1024.0;
    }
}

void BM_Idle(benchmark::State& state)
{
    CHome home;
    size_t uids = 0;
    if (!PrepareHome(state, home, 10000, uids))
        return;
    std::string error;
    for (auto _ : state)
    {
        CProgram program(home, {"--verbose"});
        if (!StartLoaded(program, home, uids, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        const double before = ProcessorSeconds(program.Pid());
        const double start = NowSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const double used = ProcessorSeconds(program.Pid()) - before;
        const double span = NowSeconds() - start;
        program.Quit();
        state.SetIterationTime(used);
        state.counters["cpu_pct"] = 100.0 * used / span;
    }
}

void BM_StartEmpty(benchmark::State& state)
{
    if (!HasDisplay())
    {
        state.SkipWithError("no display: run under X (scripts/bench.sh starts Xvfb)");
        return;
    }
    CHome home;
    std::string error;
    if (!home.IsOk() || !FirstStart(home, std::string(), 0, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
    {
        CProgram program(home, {"--verbose"});
        const auto lines = WaitForLog(program, home.LogFile(), 60, [](const std::vector<LogLine>& log) {
            return FindText(log, "First window drawn") != nullptr;
        });
        if (!lines)
        {
            state.SkipWithError("the program showed no window");
            return;
        }
        const LogLine* clock = FindText(*lines, "Wall clock: ");
        const LogLine* drawn = FindText(*lines, "First window drawn");
        if (!clock || !drawn)
        {
            program.Quit();
            state.SkipWithError("a timed line is missing from the log");
            return;
        }
        const double exec = ExecOnLogClock(program, *clock);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long rss = ResidentKiB(program.Pid());
        program.Quit();
        state.SetIterationTime(drawn->time - exec);
        state.counters["first_window"] = drawn->time - exec;
        state.counters["rss_mib"] = rss / 1024.0;
    }
}
}   // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--libical-peak=", 15) == 0)
        return LibicalPeakMain(argv[1] + 15);
    benchmark::Initialize(&argc, argv);
    if (!ReadArguments(argc, argv, "bench_start"))
        return 2;
    if (!fs::exists(CalendarPath()))
    {
        std::fprintf(stderr, "missing %s\n", CalendarPath().c_str());
        return 2;
    }
    // Each repetition is one start; the median over them is the figure to read.
    // The default delay only at 10,000 items; the 100,000-item calendar when it is there.
    for (int items : {10000, 100000})
    {
        if (items != 10000 && !fs::exists(CalendarPath(items)))
            continue;
        auto* start = benchmark::RegisterBenchmark(("Start/" + std::to_string(items)).c_str(), BM_Start, items);
        start->ArgName("delay");
        if (items == 10000)
            start->Arg(-1);
        start->Arg(0)
            ->Iterations(1)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (int items : {10000, 100000})
        if (fs::exists(CalendarPath(items)))
            benchmark::RegisterBenchmark("Resident", BM_Resident)
                ->Arg(items)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Idle/10000", BM_Idle)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartEmpty", BM_StartEmpty)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
