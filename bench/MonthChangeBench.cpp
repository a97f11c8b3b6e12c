// A month change in the real program, measured from outside: the click on the month calendar's
// "Next month" (or "Previous month") button to the end of the redraw it causes, with 10,000 and
// 100,000 items in the default local calendar.
//
//   bench_monthchange --data=DIR [--program=PATH] [benchmark options]
//
// DIR holds calendar-N.ics (scripts/bench.sh writes them). The program runs as bench_start runs
// it (a home of its own, the calendar as "Default.ics", a first start that writes the settings),
// under this process's display, and is left to load the calendar. Then xdotool finds the window
// "Calendar" and raises it, the pointer is moved onto its button (its place in the default
// skins: 30 and 28 of the window's 260 pixels from its top right corner, at any scale) and the
// XTest extension presses and releases the button; the time runs from the moment before the
// press, on the log's clock, to the "Drew N windows in M ms" line that follows it. 20 clicks, a
// quiet 300 ms apart, in two ways: "alternating" goes to the next month and back again, so only
// two months are ever shown; "forward" goes on to the next month at each click, so every month
// shown is new (a view that kept what it found for the months it showed before gains nothing
// there that a user paging through the year would not gain).
//
// Reported per calendar (milliseconds): min and median of click_to_drawn (the benchmark's
// time), redraw (the program's own time of the redraw, from that line), the median of
// redraw_cpu (the processor time the redraw used, which on a busy machine varies much less
// than the clock) and windows (how many windows the redraw drew).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>

#include "ProgramRun.h"

namespace
{
using namespace benchrun;

constexpr int c_Clicks = 20;

// The month calendar window's place and size on screen, from xdotool, raised above the other
// windows so that the click reaches it; false when not found.
bool CalendarWindow(int& x, int& y, int& width)
{
    const std::string found = Output({"xdotool", "search", "--onlyvisible", "--name", "^Calendar \\.:\\. "});
    const long window = std::atol(found.c_str());
    if (window == 0)
        return false;
    (void)Output({"xdotool", "windowraise", std::to_string(window)});
    const std::string geometry = Output({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    int height = 0;
    x = y = width = -1;
    std::istringstream lines(geometry);
    std::string entry;
    while (std::getline(lines, entry))
    {
        if (entry.rfind("X=", 0) == 0)
            x = std::atoi(entry.c_str() + 2);
        else if (entry.rfind("Y=", 0) == 0)
            y = std::atoi(entry.c_str() + 2);
        else if (entry.rfind("WIDTH=", 0) == 0)
            width = std::atoi(entry.c_str() + 6);
        else if (entry.rfind("HEIGHT=", 0) == 0)
            height = std::atoi(entry.c_str() + 7);
    }
    return x >= 0 && y >= 0 && width > 0 && height > 0;
}

// The display's pointer, moved and clicked as a user's hand would.
class CPointer
{
public:
    CPointer() : m_Display(XOpenDisplay(nullptr)) {}
    ~CPointer()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
    }
    CPointer(const CPointer&) = delete;
    CPointer& operator=(const CPointer&) = delete;
    bool IsOk() const { return m_Display != nullptr; }
    void Move(int x, int y)
    {
        XTestFakeMotionEvent(m_Display, -1, x, y, CurrentTime);
        XSync(m_Display, False);
    }
    void Click()
    {
        XTestFakeButtonEvent(m_Display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_Display, 1, False, CurrentTime);
        XSync(m_Display, False);
    }

private:
    Display* m_Display;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// range(0): the calendar's items; range(1): 1 to step forward, 0 to alternate.
void BM_MonthChange(benchmark::State& state)
{
    const bool forward = state.range(1) != 0;
    CHome home;
    size_t uids = 0;
    double parse = 0;
    if (!PrepareHome(state, home, static_cast<int>(state.range(0)), uids, &parse))
        return;
    std::string error;
    CProgram program(home, {"--verbose"});
    const auto loaded = StartLoaded(program, home, uids, error);
    int x = 0, y = 0, width = 0;
    if (!loaded || !CalendarWindow(x, y, width))
    {
        state.SkipWithError(loaded ? "no window \"Calendar\" on screen" : error.c_str());
        return;
    }
    const LogLine* clock = FindText(*loaded, "Wall clock: ");
    if (!clock)
    {
        state.SkipWithError("the log has no wall clock line");
        return;
    }
    // The log's clock is this process's clock minus this offset.
    const double offset = std::atof(clock->text.c_str() + std::strlen("Wall clock: ")) / 1000.0 - clock->time;
    const int nextX = x + width - 30 * width / 260;
    const int previousX = x + width - 74 * width / 260;
    const int buttonY = y + 28 * width / 260;

    CPointer pointer;
    if (!pointer.IsOk())
    {
        state.SkipWithError("the display cannot be opened");
        return;
    }
    std::vector<double> clickToDrawn, redraws, processorTimes, windows;
    for (auto _ : state)
    {
        clickToDrawn.clear();
        redraws.clear();
        processorTimes.clear();
        windows.clear();
        for (int i = 0; i < c_Clicks; ++i)
        {
            const size_t before = ReadLog(home.LogFile()).size();
            const int buttonX = forward || i % 2 == 0 ? nextX : previousX;
            pointer.Move(buttonX, buttonY);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const double click = NowSeconds() - offset;
            pointer.Click();
            const auto lines = WaitForLog(program, home.LogFile(), 30, [&](const std::vector<LogLine>& log) {
                for (size_t n = before; n < log.size(); ++n)
                    if (log[n].time >= click && IsRedrawLine(log[n].text))
                        return true;
                return false;
            });
            if (!lines)
            {
                state.SkipWithError("no redraw followed the click (see the program's log)");
                return;
            }
            for (size_t n = before; n < lines->size(); ++n)
            {
                const LogLine& line = (*lines)[n];
                if (line.time < click || !IsRedrawLine(line.text))
                    continue;
                clickToDrawn.push_back(1000 * (line.time - click));
                windows.push_back(std::atof(line.text.c_str() + line.text.find("Drew ") + 5));
                redraws.push_back(std::atof(line.text.c_str() + line.text.find(" windows in ") + 12));
                const size_t processor = line.text.find(" ms (");
                if (processor != std::string::npos)
                    processorTimes.push_back(std::atof(line.text.c_str() + processor + 5));
                break;
            }
        }
        state.SetIterationTime(Median(clickToDrawn) / 1000);
    }
    program.Quit();
    state.counters["click_to_drawn_min"] = *std::min_element(clickToDrawn.begin(), clickToDrawn.end());
    state.counters["click_to_drawn_median"] = Median(clickToDrawn);
    state.counters["redraw_min"] = *std::min_element(redraws.begin(), redraws.end());
    state.counters["redraw_median"] = Median(redraws);
    state.counters["redraw_cpu_median"] = Median(processorTimes);
    state.counters["windows"] = Median(windows);
    state.counters["parse_ms"] = 1000 * parse;
}
}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!ReadArguments(argc, argv, "bench_monthchange"))
        return 2;
    for (int items : {10000, 100000})
        if (fs::exists(CalendarPath(items)))
            for (int forward : {0, 1})
                benchmark::RegisterBenchmark(forward ? "MonthChange/forward" : "MonthChange/alternating",
                                             BM_MonthChange)
                    ->Args({items, forward})
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
