// The component store on large calendars: staging and flushing every item of a calendar, the
// 42 day queries of the month view of each month of 2027 through a filter, and the flush of a
// new copy of one stored item.
//
// libical's own parse and iterator run beside them on the same files, and the month views'
// entries are compared with the iterator's (Agreement).
//
// Load times the staging as one thread does it, from libical's parse of the whole file;
// FileLoad times the load as the program makes it: the local calendar source reads the file,
// its helper threads parse the items one by one and make each ready for the store while the
// reading thread hands them over in file order, then the flush. FileLoad gives the wall time
// and the processor time of all threads, each beside a plain parse in the same iteration.
//
//   bench_store --data=DIR [benchmark options]
//
// DIR holds calendar-N.ics for N = 1000, 10000 and 100000 (scripts/bench.sh writes them). The
// files are read as a local calendar source reads them: parsed by libical, the zones
// registered, their number announced (ExpectComponents) and each event handed to the store by
// AddComponent; "now" is 2026-12-21 12:00 UTC and the local zone is the one the script sets
// (Europe/Helsinki).
#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Core/RecordPool.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Growth.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "Plugins/iCalendarPlugin/iCalendarThread.h"
#include "tests/support/IcalExpansion.h"

namespace
{
const int64_t c_Now = 1797854400000LL;   // 2026-12-21 12:00:00 UTC
const char* const c_CalendarName = "Bench";

std::string g_DataFolder;

CCalendarHandler* MakeHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

// The parsed file: its events in file order, its zones registered.
struct Calendar
{
    std::vector<icalcomponent*> events;
    icalcomponent* root = nullptr;
    ~Calendar()
    {
        if (root)
            icalcomponent_free(root);
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// Registers the VTIMEZONEs of a parsed file and lists its items, as a local calendar source does.
std::unique_ptr<Calendar> Walk(icalcomponent* root)
{
    auto calendar = std::make_unique<Calendar>();
    calendar->root = root;
    if (!calendar->root)
        return calendar;
    for (icalcomponent* child = icalcomponent_get_first_component(calendar->root, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(calendar->root, ICAL_ANY_COMPONENT))
    {
        const icalcomponent_kind kind = icalcomponent_isa(child);
        if (kind == ICAL_VTIMEZONE_COMPONENT)
            (void)CTimeConverter::RegisterTimeZone(child);
        else if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
            calendar->events.push_back(child);
    }
    return calendar;
}

// Parses a calendar file and walks it (Walk).
std::unique_ptr<Calendar> Parse(const std::string& text)
{
    return Walk(icalparser_parse_string(text.c_str()));
}

// Frees a parsed file's tree and lets the C library merge the many small blocks it leaves,
// which it does when the next block of some size is asked for: that work belongs to the tree's
// freeing, not to whatever happens to ask first.
void Settle()
{
    void* settle = std::malloc(4096);
    benchmark::DoNotOptimize(settle);
    std::free(settle);
}

void FreeAndSettle(std::unique_ptr<Calendar>& calendar)
{
    calendar.reset();
    Settle();
}

std::string FilePath(int items)
{
    return g_DataFolder + "/calendar-" + std::to_string(items) + ".ics";
}

const Calendar& LoadedCalendar(int items)
{
    static std::map<int, std::unique_ptr<Calendar>> calendars;
    auto& calendar = calendars[items];
    if (!calendar)
        calendar = Parse(ReadFile(FilePath(items)));
    return *calendar;
}

// A store with one calendar of the source type that local files have.
struct Store
{
    CPluginManager table;
    std::unique_ptr<CCalendarManager> store;
    CCalendarHandler* handler = nullptr;
    Store()
    {
        table.RescanPlugins();
        table.RegisterHandlerConstructor("iCalendar Format", MakeHandler);
        store = std::make_unique<CCalendarManager>(&table);
        handler = store->CreateHandler(c_CalendarName, "iCalendar Format");
    }
    // The copies of the items a source hands the store (it parses each item on its own and
    // hands that over, so the copies are not part of a load). iCalendarBytes: the heap they take.
    static std::vector<icalcomponent*> MakeCopies(const Calendar& calendar, size_t* iCalendarBytes = nullptr)
    {
        std::vector<icalcomponent*> copies;
        copies.reserve(calendar.events.size());
        const size_t before = mallinfo2().uordblks;
        for (icalcomponent* event : calendar.events)
            copies.push_back(icalcomponent_new_clone(event));
        if (iCalendarBytes)
            *iCalendarBytes = mallinfo2().uordblks - before;
        return copies;
    }
    // What a source does with what it read (it says how many items follow, then hands each
    // over), then the GUI thread's flush.
    void StageAndFlush(const std::vector<icalcomponent*>& copies)
    {
        const CHandlerArray handlers{handler};
        store->ExpectComponents(copies.size());
        for (icalcomponent* copy : copies)
            (void)store->AddComponent(copy, handlers, 0);
        bool success = false;
        (void)store->FlushComponents(success);
    }
    void StageAndFlush(const Calendar& calendar) { StageAndFlush(MakeCopies(calendar)); }
};

// The heap's and the record pool's.
size_t AllocatedBytes()
{
    return mallinfo2().uordblks + CRecordPool::BytesInUse();
}

// A plain libical parse of the file's text into one tree; the tree is freed outside the time.
void BM_Parse(benchmark::State& state)
{
    const std::string text = ReadFile(FilePath(static_cast<int>(state.range(0))));
    size_t events = 0;
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        auto calendar = Walk(root);
        events = calendar->events.size();
        FreeAndSettle(calendar);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * events));
}

void BM_StageAndFlush(benchmark::State& state)
{
    const Calendar& calendar = LoadedCalendar(static_cast<int>(state.range(0)));
    double bytesPerItem = 0;
    double iCalendarPerItem = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto store = std::make_unique<Store>();
        const size_t before = AllocatedBytes();
        size_t iCalendarBytes = 0;
        const std::vector<icalcomponent*> copies = Store::MakeCopies(calendar, &iCalendarBytes);
        state.ResumeTiming();

        store->StageAndFlush(copies);

        state.PauseTiming();
        bytesPerItem = static_cast<double>(AllocatedBytes() - before) / calendar.events.size();
        iCalendarPerItem = static_cast<double>(iCalendarBytes) / calendar.events.size();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calendar.events.size()));
    state.counters["stored"] = static_cast<double>(calendar.events.size());
    state.counters["bytes_per_item"] = bytesPerItem;
    // Beyond libical's own tree of each item: the store's records, indexes and occurrence data.
    state.counters["store_bytes_per_item"] = bytesPerItem - iCalendarPerItem;
}

// A whole load as a local calendar source and the flush make it: libical's parse of the file,
// then the zones registered, every item staged and one flush (the copies the source hands over
// are made between the two, untimed). Each iteration times the parse and the rest apart, so
// `vs_parse`, (parse + staging + flush) / parse, compares them under the same load. The parse
// is timed as Parse/N times it: a plain libical parse, the tree freed outside the time.
void BM_Load(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    const std::string text = ReadFile(FilePath(static_cast<int>(state.range(0))));
    double parseSeconds = 0;
    double storeSeconds = 0;
    size_t events = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        icalcomponent* root = icalparser_parse_string(text.c_str());
        const double parse = seconds(Clock::now() - start);
        start = Clock::now();
        auto calendar = Walk(root);
        double stored = seconds(Clock::now() - start);
        events = calendar->events.size();
        auto store = std::make_unique<Store>();
        const std::vector<icalcomponent*> copies = Store::MakeCopies(*calendar);
        FreeAndSettle(calendar);
        start = Clock::now();
        store->StageAndFlush(copies);
        stored += seconds(Clock::now() - start);
        state.SetIterationTime(parse + stored);
        parseSeconds += parse;
        storeSeconds += stored;
        store.reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * events));
    state.counters["parse_ms"] = 1000 * parseSeconds / static_cast<double>(state.iterations());
    state.counters["store_ms"] = 1000 * storeSeconds / static_cast<double>(state.iterations());
    state.counters["vs_parse"] = parseSeconds > 0 ? (parseSeconds + storeSeconds) / parseSeconds : 0;
}

// What the functions for calendar sources take from the application: the bench's store.
class CBenchContext : public CAppContext
{
public:
    explicit CBenchContext(CCalendarManager& store) : m_Store(store) { CAppContext::Install(this); }
    ~CBenchContext() override { CAppContext::Install(nullptr); }
    bool HasApplication() override { return true; }
    CCalendarManager* GetCalendarManager() override { return &m_Store; }

private:
    CCalendarManager& m_Store;
};

// The processor time of every thread of the process, in seconds.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The load as the program makes it (see the top of the file), beside a plain libical parse of
// the same file in each iteration (its tree freed outside the time). wall_vs_parse and
// cpu_vs_parse compare the load's wall time and processor time (all threads) with the
// parse's. The zones the calendar names are registered in the first iteration and kept, as
// a program keeps them after its first load.
void BM_FileLoad(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
    // The source reads a relative name below the settings folder.
    char* absolute = realpath(FilePath(static_cast<int>(state.range(0))).c_str(), nullptr);
    const std::string path = absolute ? absolute : "";
    std::free(absolute);
    const std::string text = ReadFile(path);
    double parseWall = 0, parseCpu = 0, loadWall = 0, loadCpu = 0;
    size_t stored = 0;
    for (auto _ : state)
    {
        double cpu = ProcessSeconds();
        Clock::time_point start = Clock::now();
        icalcomponent* root = icalparser_parse_string(text.c_str());
        const double parse = seconds(Clock::now() - start);
        parseCpu += ProcessSeconds() - cpu;
        icalcomponent_free(root);
        Settle();

        CPluginManager table;
        table.RescanPlugins();
        table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
        auto store = std::make_unique<CCalendarManager>(&table);
        CBenchContext context(*store);
        auto* handler = dynamic_cast<CiCalendarHandler*>(store->CreateHandler(c_CalendarName, "iCalendar Format"));
        if (!handler)
        {
            state.SkipWithError("no local calendar source");
            return;
        }
        auto* settings = new iCalendarSettings;
        settings->filename = wxString::FromUTF8(path.c_str());
        auto reader = std::make_unique<CiCalendarThread>(handler, settings);
        cpu = ProcessSeconds();
        start = Clock::now();
        const uint32_t read = reader->ReadItems(nullptr, icaltime_null_time(), false);
        bool success = false;
        (void)store->FlushComponents(success);
        const double load = seconds(Clock::now() - start);
        if (read != SOURCE_RESULT_OK)
        {
            state.SkipWithError("the calendar file could not be read");
            return;
        }
        loadCpu += ProcessSeconds() - cpu;
        state.SetIterationTime(load);
        parseWall += parse;
        loadWall += load;
        stored = store->GetAllComponents().size();
        reader.reset();
        store.reset();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stored));
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["parse_ms"] = 1000 * parseWall / n;
    state.counters["load_ms"] = 1000 * loadWall / n;
    state.counters["load_cpu_ms"] = 1000 * loadCpu / n;
    state.counters["wall_vs_parse"] = parseWall > 0 ? loadWall / parseWall : 0;
    state.counters["cpu_vs_parse"] = parseCpu > 0 ? loadCpu / parseCpu : 0;
}

// The store of a calendar, staged and flushed once and kept for the queries.
Store& FlushedStore(int items)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& store = stores[items];
    if (!store)
    {
        store = std::make_unique<Store>();
        store->StageAndFlush(LoadedCalendar(items));
    }
    return *store;
}

// The 42 days of the month view of a month of 2027, from the Monday on or before its first day.
std::vector<wxDateTime> MonthViewDays(int month)
{
    wxDateTime day(1, static_cast<wxDateTime::Month>(month - 1), 2027);
    while (day.GetWeekDay() != wxDateTime::Mon)
        day -= wxDateSpan::Day();
    std::vector<wxDateTime> days;
    for (int i = 0; i < 42; ++i, day += wxDateSpan::Day())
        days.push_back(day);
    return days;
}

// What the calendar window asks for a month: the 42 day queries of the month view, through a
// filter of one calendar and one excluded category. Run returns how many items they showed.
struct MonthViewQueries
{
    std::vector<wxDateTime> days;
    ComponentFilter filter;
    CComponentArray found;

    explicit MonthViewQueries(int month)
        : days(MonthViewDays(month))
    {
        filter.includedCalendars.Add(c_CalendarName);
        filter.excludedCategories.Add("Hobby");
    }
    size_t Run(CCalendarManager& store)
    {
        size_t shown = 0;
        for (const wxDateTime& d : days)
        {
            found.clear();
            (void)store.GetComponent(found, d, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, &filter);
            shown += found.size();
        }
        benchmark::DoNotOptimize(found.data());
        return shown;
    }
};

void BM_MonthView(benchmark::State& state)
{
    Store& store = FlushedStore(static_cast<int>(state.range(0)));
    MonthViewQueries view(static_cast<int>(state.range(1)));
    size_t shown = 0;
    size_t candidates = 0;
    const CComponentMultiArray& buckets = store.store->GetSortedEvents();
    for (const wxDateTime& d : view.days)
    {
        const auto& bucket = buckets[d.GetDayOfYear() - 1];
        candidates += bucket ? bucket->size() : 0;
    }
    for (auto _ : state)
        shown = view.Run(*store.store);
    state.counters["shown"] = static_cast<double>(shown);
    state.counters["candidates"] = static_cast<double>(candidates);
}

// The growth of a month view from 10,000 items to 100,000 (see Growth.h).
void BM_MonthGrowth(benchmark::State& state, int month, bool bCold)
{
    Store& small = FlushedStore(10000);
    Store& big = FlushedStore(100000);
    MonthViewQueries view(month);
    growth::TimeInTurns(
        state, bCold, "10k", [&] { view.Run(*small.store); }, "100k", [&] { view.Run(*big.store); });
}

// A calendar handing the store a new copy of one stored item, then the flush: the item leaves
// its place in the day index and is filed again. Alternately a series (filed once for every
// day) and an item of one day.
void BM_EditOne(benchmark::State& state)
{
    Store& store = FlushedStore(static_cast<int>(state.range(0)));
    icalcomponent* series = nullptr;
    icalcomponent* single = nullptr;
    for (const auto& [uid, record] : store.store->GetAllComponents())
    {
        const bool recurring = CCalendarManager::IsRecurring(record->component);
        if (!series && recurring && icalcomponent_isa(record->component) == ICAL_VEVENT_COMPONENT)
            series = record->component;
        else if (!single && !recurring && icalcomponent_isa(record->component) == ICAL_VEVENT_COMPONENT)
            single = record->component;
    }
    if (!series || !single)
    {
        state.SkipWithError("no series or single event stored");
        return;
    }
    const std::vector<icalcomponent*> items{icalcomponent_new_clone(series), icalcomponent_new_clone(single)};
    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        icalcomponent* copy = icalcomponent_new_clone(items[next++ % items.size()]);
        state.ResumeTiming();
        store.StageAndFlush(std::vector<icalcomponent*>{copy});
    }
    for (icalcomponent* item : items)
        icalcomponent_free(item);
}

// libical's own iterator over the six weeks of the same month view: every occurrence of every
// event (exceptions, added dates and moved occurrences applied), sorted onto its days.
void BM_IteratorMonthView(benchmark::State& state)
{
    const Calendar& calendar = LoadedCalendar(static_cast<int>(state.range(0)));
    const std::vector<wxDateTime> days = MonthViewDays(static_cast<int>(state.range(1)));
    const long long from = days.front().GetValue().GetValue();
    const long long to = (days.back() + wxDateSpan::Day()).GetValue().GetValue();
    size_t shown = 0;
    for (auto _ : state)
    {
        const std::vector<ExpectedOccurrence> occurrences = CIcalExpansion::Expand(calendar.root, from, to);
        std::vector<std::vector<const ExpectedOccurrence*>> perDay(days.size());
        shown = 0;
        for (const ExpectedOccurrence& occurrence : occurrences)
        {
            for (size_t i = 0; i < days.size(); ++i)
            {
                const long long dayStart = days[i].GetValue().GetValue();
                const long long dayEnd = i + 1 < days.size() ? days[i + 1].GetValue().GetValue() : to;
                if (occurrence.start < dayEnd && (occurrence.end > dayStart || occurrence.start == dayStart))
                {
                    perDay[i].push_back(&occurrence);
                    ++shown;
                }
            }
        }
        benchmark::DoNotOptimize(perDay.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

// How many entries of the month views of January, March and October 2027 (day, item, start)
// agree with the iterator; measured once, reported as counters.
void BM_Agreement(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    Store& store = FlushedStore(items);
    const Calendar& calendar = LoadedCalendar(items);
    for (auto _ : state)
    {
        for (int month : {1, 3, 10})
        {
            const MonthAgreement agreement = CompareMonthView(*store.store, calendar.root, 2027, month);
            const std::string name = month == 1 ? "jan" : month == 3 ? "mar" : "oct";
            state.counters[name + "_entries"] = agreement.entries;
            state.counters[name + "_agree_pct"] =
                agreement.entries ? 100.0 * agreement.agreeing / agreement.entries : 100.0;
            for (const std::string& difference : agreement.differences)
                std::fprintf(stderr, "%d items: %s\n", items, difference.c_str());
        }
    }
}

bool DataExists(int items)
{
    std::ifstream probe(FilePath(items));
    return probe.good();
}
}   // namespace

int main(int argc, char** argv)
{
    CTimeConverter::SettleSystemZone();
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind("--data=", 0) == 0)
            g_DataFolder = argument.substr(7);
    }
    if (g_DataFolder.empty())
    {
        std::fprintf(stderr, "usage: bench_store --data=DIR [benchmark options]\n");
        return 2;
    }
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    CLog::Initialize();
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    CClock::SetSource([] { return c_Now; });
    CTimeConverter::Initialize();

    for (int items : {1000, 10000, 100000})
    {
        if (!DataExists(items))
        {
            std::fprintf(stderr, "missing %s\n", FilePath(items).c_str());
            continue;
        }
        benchmark::RegisterBenchmark("Parse", BM_Parse)->Arg(items)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("StageAndFlush", BM_StageAndFlush)->Arg(items)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Load", BM_Load)->Arg(items)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FileLoad", BM_FileLoad)
            ->Arg(items)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        auto* months = benchmark::RegisterBenchmark("MonthView", BM_MonthView)->Unit(benchmark::kMicrosecond);
        for (int month = 1; month <= 12; ++month)
            months->Args({items, month});
        benchmark::RegisterBenchmark("EditOne", BM_EditOne)->Arg(items)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("IteratorMonthView", BM_IteratorMonthView)
            ->Args({items, 1})
            ->Unit(benchmark::kMillisecond);
        if (items == 10000)
            benchmark::RegisterBenchmark("Agreement", BM_Agreement)->Arg(items)->Iterations(1);
    }
    if (DataExists(10000) && DataExists(100000))
        for (int month = 1; month <= 12; ++month)
            for (const bool bCold : {false, true})
                benchmark::RegisterBenchmark(
                    ("MonthGrowth/" + std::to_string(month) + (bCold ? "/cold" : "/warm")).c_str(), BM_MonthGrowth,
                    month, bCold)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CTimeConverter::Clear();
    return 0;
}
