#pragma once
// Runs the real program from outside for the benchmarks that start it (bench_start,
// bench_monthchange): a home folder of its own, the program spawned under this process's
// display with that home, its log read line by line with the times it gives, and libical's own
// parse of the calendar file as the reference. Header-only, used by one benchmark each.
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

namespace benchrun
{
namespace fs = std::filesystem;

inline std::string g_DataFolder;
inline std::string g_Program = TOSKAVELIN_PROGRAM;

inline const char* const c_SettingsFolder = ".config/.furmxrccyz1";
inline const char* const c_LogName = "furmxrccyz1.log";

inline double NowSeconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}

inline std::string ReadFile(const std::string& path)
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

inline ParseResult ParseWithLibical(const std::string& path)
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

inline double MedianParse(const std::string& path, size_t& uids)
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
inline std::vector<LogLine> ReadLog(const std::string& path)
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

inline const LogLine* Find(const std::vector<LogLine>& lines, const std::function<bool(const std::string&)>& match)
{
    for (const LogLine& line : lines)
        if (match(line.text))
            return &line;
    return nullptr;
}

inline const LogLine* FindText(const std::vector<LogLine>& lines, const std::string& text)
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
inline std::optional<std::vector<LogLine>> WaitForLog(CProgram& program, const std::string& log, double timeout,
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

// The verbose line that ends a redraw of the windows: "Drew N windows in M ms".
inline bool IsRedrawLine(const std::string& text)
{
    const size_t at = text.find("Drew ");
    return at != std::string::npos && text.find(" windows in ", at) != std::string::npos;
}

// The first redraw line after the given one: the redraw that put what it flushed on screen.
inline const LogLine* RedrawAfter(const std::vector<LogLine>& lines, const LogLine& after)
{
    bool past = false;
    for (const LogLine& line : lines)
    {
        if (&line == &after)
            past = true;
        else if (past && IsRedrawLine(line.text))
            return &line;
    }
    return nullptr;
}

inline int StoreCount(const std::string& text)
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
inline double ExecOnLogClock(const CProgram& program, const LogLine& clock)
{
    const double wall = std::atof(clock.text.c_str() + std::strlen("Wall clock: ")) / 1000.0;
    return program.Exec() - (wall - clock.time);
}

inline bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

inline double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

inline std::string CalendarPath(int items = 10000)
{
    return g_DataFolder + "/calendar-" + std::to_string(items) + ".ics";
}

// The settings written by a first start with the calendar in place, so that every measured start
// is an ordinary one.
inline bool FirstStart(const CHome& home, const std::string& calendar, size_t uids, std::string& error)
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

// The program on the N-item calendar, from exec until 3 s after the flush that loaded it; the
// lines of its log then, or nothing (the error is set).
inline std::optional<std::vector<LogLine>> StartLoaded(CProgram& program, const CHome& home, size_t uids,
                                                std::string& error)
{
    const auto lines = WaitForLog(program, home.LogFile(), 120, [&](const std::vector<LogLine>& log) {
        const LogLine* flushed =
            Find(log, [&](const std::string& text) { return StoreCount(text) >= static_cast<int>(uids); });
        return FindText(log, "First window drawn") && flushed && RedrawAfter(log, *flushed);
    });
    if (!lines)
    {
        error = "the program showed no window or did not read the calendar (see " + home.LogFile() + ")";
        return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (program.HasEnded())
    {
        error = "the program ended after loading the calendar";
        return std::nullopt;
    }
    return lines;
}

// Runs a command (no shell sees its words) and returns its standard output; empty when it
// failed.
inline std::string Output(const std::vector<std::string>& command)
{
    std::string line;
    for (const std::string& word : command)
    {
        std::string quoted = "'";
        for (char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += quoted + "' ";
    }
    std::string text;
    if (FILE* pipe = ::popen(line.c_str(), "r"))
    {
        char buffer[256];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        if (::pclose(pipe) != 0)
            text.clear();
    }
    return text;
}

// A home whose settings the first start on the N-item calendar wrote, for a benchmark that
// starts the program; false (the benchmark skipped with the reason) when there is no display,
// the calendar cannot be parsed or the first start failed. uids: the calendar's items; parse:
// libical's parse of the file, in seconds.
inline bool PrepareHome(benchmark::State& state, CHome& home, int items, size_t& uids, double* parse = nullptr)
{
    if (!HasDisplay())
    {
        state.SkipWithError("no display: run under X (scripts/bench.sh starts Xvfb)");
        return false;
    }
    const double seconds = MedianParse(CalendarPath(items), uids);
    if (parse)
        *parse = seconds;
    std::string error;
    if (!home.IsOk() || uids == 0 || !FirstStart(home, CalendarPath(items), uids, error))
    {
        state.SkipWithError(uids == 0 ? "the calendar could not be parsed" : error.c_str());
        return false;
    }
    return true;
}

// Reads --data=DIR and --program=PATH (after Google Benchmark took its own); false, with the
// usage written, when no data folder is given.
inline bool ReadArguments(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind("--data=", 0) == 0)
            g_DataFolder = argument.substr(7);
        else if (argument.rfind("--program=", 0) == 0)
            g_Program = argument.substr(10);
    }
    if (g_DataFolder.empty())
        std::fprintf(stderr, "usage: %s --data=DIR [--program=PATH] [benchmark options]\n", name);
    return !g_DataFolder.empty();
}
}   // namespace benchrun
