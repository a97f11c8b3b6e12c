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
// before calendar transfers begin), delay:0 with none.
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
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <libical/ical.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

std::string g_DataFolder;
std::string g_Program = TOSKAVELIN_PROGRAM;

const char* const c_SettingsFolder = ".config/.furmxrccyz1";
const char* const c_LogName = "furmxrccyz1.log";

double NowSeconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// libical's parse of the whole text, as a plain libical program reads a calendar file.
struct ParseResult
{
    double seconds = 0;
    size_t uids = 0;
};

ParseResult ParseWithLibical(const std::string& path)
{
    ParseResult result;
    const double start = NowSeconds();
    const std::string text = ReadFile(path);
    icalcomponent* root = icalparser_parse_string(text.c_str());
    result.seconds = NowSeconds() - start;
    std::set<std::string> uids;
    if (root)
    {
        for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        {
            const icalcomponent_kind kind = icalcomponent_isa(child);
            if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
                if (const char* uid = icalcomponent_get_uid(child))
                    uids.insert(uid);
        }
        icalcomponent_free(root);
    }
    result.uids = uids.size();
    return result;
}

double MedianParse(const std::string& path, size_t& uids)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
    {
        const ParseResult result = ParseWithLibical(path);
        times.push_back(result.seconds);
        uids = result.uids;
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// A home folder of the program's own, removed with the object.
class CHome
{
public:
    CHome()
    {
        char pattern[] = "/tmp/bench-start-XXXXXX";
        if (mkdtemp(pattern))
            m_Path = pattern;
        fs::create_directories(SettingsFolder());
        fs::create_directories(RuntimeFolder());
        ::chmod(RuntimeFolder().c_str(), 0700);
    }
    ~CHome()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            fs::remove_all(m_Path, ignored);
    }
    bool IsOk() const { return !m_Path.empty(); }
    const std::string& Path() const { return m_Path; }
    std::string SettingsFolder() const { return m_Path + "/" + c_SettingsFolder; }
    std::string RuntimeFolder() const { return m_Path + "/run"; }
    std::string LogFile() const { return SettingsFolder() + "/" + c_LogName; }

private:
    std::string m_Path;
};

// One line of the program's log: its time since the program's start and its text.
struct LogLine
{
    double time = 0;
    std::string text;
};

// Lines look like "06:45:49: [0:00:00.100] DEBUG: text".
std::vector<LogLine> ReadLog(const std::string& path)
{
    std::vector<LogLine> lines;
    std::ifstream input(path);
    std::string line;
    while (std::getline(input, line))
    {
        const size_t open = line.find('[');
        const size_t close = line.find("] ", open == std::string::npos ? 0 : open);
        if (open == std::string::npos || close == std::string::npos)
            continue;
        int hours = 0, minutes = 0, seconds = 0, millis = 0;
        if (std::sscanf(line.c_str() + open + 1, "%d:%d:%d.%d", &hours, &minutes, &seconds, &millis) != 4)
            continue;
        lines.push_back({hours * 3600.0 + minutes * 60.0 + seconds + millis / 1000.0, line.substr(close + 2)});
    }
    return lines;
}

const LogLine* Find(const std::vector<LogLine>& lines, const std::function<bool(const std::string&)>& match)
{
    for (const LogLine& line : lines)
        if (match(line.text))
            return &line;
    return nullptr;
}

const LogLine* FindText(const std::vector<LogLine>& lines, const std::string& text)
{
    return Find(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The program, started under this process's display in the given home.
class CProgram
{
public:
    CProgram(const CHome& home, const std::vector<std::string>& arguments)
    {
        // The last start's log would otherwise be read as this one's until the program opens it.
        std::error_code ignored;
        fs::remove(home.LogFile(), ignored);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
        {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0)
                continue;
            environment.push_back(text);
        }
        environment.push_back("HOME=" + home.Path());
        environment.push_back("XDG_RUNTIME_DIR=" + home.RuntimeFolder());
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        std::vector<std::string> args = {g_Program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : args)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = home.Path() + "/output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        m_Exec = NowSeconds();
        if (posix_spawn(&m_Pid, g_Program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CProgram() { Quit(); }

    bool IsRunning() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }
    double Exec() const { return m_Exec; }

    // Ends the program through its own shutdown; a program that does not end in time is killed.
    void Quit()
    {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGTERM);
        for (int i = 0; i < 300; ++i)
        {
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_Pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }

    bool HasEnded()
    {
        int status = 0;
        if (m_Pid > 0 && ::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            m_Pid = -1;
        return m_Pid <= 0;
    }

private:
    pid_t m_Pid = -1;
    double m_Exec = 0;
};

// Polls the log until `done` holds for its lines, the program ends or the time runs out.
std::optional<std::vector<LogLine>> WaitForLog(CProgram& program, const std::string& log, double timeout,
                                                const std::function<bool(const std::vector<LogLine>&)>& done)
{
    const double end = NowSeconds() + timeout;
    while (NowSeconds() < end)
    {
        std::vector<LogLine> lines = ReadLog(log);
        if (done(lines))
            return lines;
        if (program.HasEnded())
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

int StoreCount(const std::string& text)
{
    const char* const marker = "ms: ";
    const size_t at = text.find("Flushed the staged items in ");
    if (at == std::string::npos)
        return -1;
    const size_t count = text.find(marker, at);
    return count == std::string::npos ? -1 : std::atoi(text.c_str() + count + std::strlen(marker));
}

// The moment of exec on the log's clock: the "Wall clock" line ties the log's times to this
// process's clock.
double ExecOnLogClock(const CProgram& program, const LogLine& clock)
{
    const double wall = std::atof(clock.text.c_str() + std::strlen("Wall clock: ")) / 1000.0;
    return program.Exec() - (wall - clock.time);
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::string CalendarPath()
{
    return g_DataFolder + "/calendar-10000.ics";
}

// The settings written by a first start with the calendar in place, so that every measured start
// is an ordinary one.
bool FirstStart(const CHome& home, const std::string& calendar, size_t uids, std::string& error)
{
    if (!calendar.empty())
        fs::copy_file(calendar, home.SettingsFolder() + "/Default.ics", fs::copy_options::overwrite_existing);
    CProgram program(home, {"--verbose"});
    if (!program.IsRunning())
    {
        error = "the program did not start: " + g_Program;
        return false;
    }
    const auto lines = WaitForLog(program, home.LogFile(), 60, [&](const std::vector<LogLine>& log) {
        if (!FindText(log, "First window drawn"))
            return false;
        if (uids == 0)
            return true;
        return Find(log, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); }) !=
               nullptr;
    });
    program.Quit();
    if (!lines)
        error = "the first start showed no window or did not read the calendar (see " + home.LogFile() + ")";
    return lines.has_value();
}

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

// range(0): the start-up delay in seconds written into the settings, or -1 for the default.
void BM_Start(benchmark::State& state)
{
    if (!HasDisplay())
    {
        state.SkipWithError("no display: run under X (scripts/bench.sh starts Xvfb)");
        return;
    }
    CHome home;
    size_t uids = 0;
    (void)MedianParse(CalendarPath(), uids);
    std::string error;
    if (!home.IsOk() || uids == 0 || !FirstStart(home, CalendarPath(), uids, error))
    {
        state.SkipWithError(uids == 0 ? "the calendar could not be parsed" : error.c_str());
        return;
    }
    if (state.range(0) >= 0 && !SetStartupDelay(home, static_cast<int>(state.range(0))))
    {
        state.SkipWithError("the settings file names no StartupDelaySecs");
        return;
    }
    for (auto _ : state)
    {
        const double load = LoadAverage();
        const double parse = MedianParse(CalendarPath(), uids);
        CProgram program(home, {"--verbose"});
        const auto lines = WaitForLog(program, home.LogFile(), 60, [&](const std::vector<LogLine>& log) {
            return FindText(log, "First window drawn") &&
                   Find(log, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); });
        });
        program.Quit();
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
        if (!clock || !drawn || !started || !readStart || !readEnd || !flushed)
        {
            state.SkipWithError("a timed line is missing from the log");
            return;
        }
        const double exec = ExecOnLogClock(program, *clock);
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
        state.counters["waits"] = (readStart->time - started->time) + (flushStart - readEnd->time);
        state.counters["load1"] = load;
    }
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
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
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind("--data=", 0) == 0)
            g_DataFolder = argument.substr(7);
        else if (argument.rfind("--program=", 0) == 0)
            g_Program = argument.substr(10);
    }
    if (g_DataFolder.empty())
    {
        std::fprintf(stderr, "usage: bench_start --data=DIR [--program=PATH] [benchmark options]\n");
        return 2;
    }
    if (!fs::exists(CalendarPath()))
    {
        std::fprintf(stderr, "missing %s\n", CalendarPath().c_str());
        return 2;
    }
    // Each repetition is one start; the median over them is the figure to read.
    benchmark::RegisterBenchmark("Start/10000", BM_Start)
        ->ArgName("delay")
        ->Arg(-1)
        ->Arg(0)
        ->Iterations(1)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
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
