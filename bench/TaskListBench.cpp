// Building the entries of a task list (filter, row texts, sort values, the sub-task tree,
// headers and the two-level sort) from a store of generated tasks, once per sort order: a
// rebuild into the former build's entries, and a first build into an empty array.
//
//   bench_tasklist [benchmark options]
//
// The tasks are made in the program: a tenth of them have sub-tasks (three each, one of which
// has a sub-task of its own); most have a due date, many a start, categories, a priority, a
// location, a status and a custom position. "Now" is 2026-12-21 12:00 UTC; the local zone is
// the one the environment sets.
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Application/Calendar/TodoListBuilder.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Growth.h"

namespace
{
const int64_t c_Now = 1797854400000LL;   // 2026-12-21 12:00:00 UTC

CCalendarHandler* MakeHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

std::string Date(std::mt19937& random, int spreadDays)
{
    const wxDateTime base = wxDateTime(static_cast<wxLongLong>(c_Now));
    wxDateTime day = base + wxTimeSpan::Days(static_cast<int>(random() % (2 * spreadDays)) - spreadDays);
    day.SetHour(static_cast<unsigned short>(random() % 24)).SetMinute(static_cast<unsigned short>(random() % 4 * 15));
    return day.Format("%Y%m%dT%H%M00").ToStdString();
}

// A store of n tasks in two calendars.
struct TaskStore
{
    CPluginManager table;
    std::unique_ptr<CCalendarManager> store;

    explicit TaskStore(int n)
    {
        table.RegisterHandlerConstructor("iCalendar Format", MakeHandler);
        store = std::make_unique<CCalendarManager>(&table);
        CCalendarHandler* calendars[] = {store->CreateHandler("Home", "iCalendar Format"),
                                         store->CreateHandler("Work", "iCalendar Format")};
        static const char* const words[] = {"Call", "write", "fix", "Buy", "plan", "review", "send", "Clean"};
        static const char* const categories[] = {"Work", "Home", "Errands", "Calls", "work", "Ideas", "Health", "Travel"};
        static const char* const places[] = {"Office", "Home", "Shop", "Gym", "Station"};
        static const char* const statuses[] = {"NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED"};
        std::mt19937 random(12345);
        for (int i = 0; i < n; ++i)
        {
            const int group = i / 10;
            const int member = i % 10;
            std::string text = "BEGIN:VTODO\nUID:task-" + std::to_string(i) + "\nSUMMARY:";
            if (random() % 5 == 0)
                text += std::to_string(random() % 100) + " ";
            text += std::string(words[random() % 8]) + " " + words[random() % 8] + " " + std::to_string(i) + "\n";
            if (member >= 1 && member <= 3)
                text += "RELATED-TO:task-" + std::to_string(group * 10) + "\n";
            if (member == 4)
                text += "RELATED-TO:task-" + std::to_string(group * 10 + 1) + "\n";
            if (random() % 10 < 7)
                text += "DUE:" + Date(random, 60) + "\n";
            if (random() % 2 == 0)
                text += "DTSTART:" + Date(random, 90) + "\n";
            for (unsigned c = random() % 3; c > 0; --c)
                text += std::string("CATEGORIES:") + categories[random() % 8] + "\n";
            if (random() % 3 != 0)
                text += "PRIORITY:" + std::to_string(random() % 10) + "\n";
            if (random() % 4 == 0)
                text += std::string("LOCATION:") + places[random() % 5] + "\n";
            if (random() % 3 == 0)
                text += std::string("STATUS:") + statuses[random() % 4] + "\n";
            if (random() % 5 != 0)
                text += "X-TOSKAVELIN-TASK-POSITION:" + std::to_string(random() % 100000000) + "\n";
            text += "END:VTODO\n";
            CHandlerArray handlers{calendars[random() % 2]};
            if (random() % 8 == 0)
                handlers.push_back(calendars[0] == handlers[0] ? calendars[1] : calendars[0]);
            (void)store->AddComponent(icalparser_parse_string(text.c_str()), handlers, 0);
        }
        bool success = false;
        (void)store->FlushComponents(success);
    }
};

TaskStore& Store(int n)
{
    static std::unique_ptr<TaskStore> stores[2];
    std::unique_ptr<TaskStore>& slot = stores[n > 1000 ? 1 : 0];
    if (!slot)
        slot = std::make_unique<TaskStore>(n);
    return *slot;
}

// The options every build here uses: the order given, then by due date.
TodoListOptions OptionsFor(eTodoListSorting order)
{
    TodoListOptions options;
    options.primaryOrder = order;
    options.secondaryOrder = TODOLIST_SORT_BY_DUE_DATE;
    return options;
}

// One build of the list into items, with a builder of its own as the task list makes one.
void BuildInto(TaskStore& tasks, const TodoListOptions& options, const wxDateTime& now, CSortableTodoItemArray& items)
{
    CTodoListBuilder builder(*tasks.store, nullptr, options, now, nullptr, nullptr);
    builder.Build(items);
    benchmark::DoNotOptimize(items.data());
}

// A rebuild of the list: the entries of the former build are handed to the next, as the list
// keeps them until it builds again. With bFirst every build starts from an empty array, as
// the list's first does, and its entries are freed after it.
void BuildTaskList(benchmark::State& state, bool bFirst)
{
    const int n = static_cast<int>(state.range(0));
    TaskStore& tasks = Store(n);
    const TodoListOptions options = OptionsFor(static_cast<eTodoListSorting>(state.range(1)));
    const wxDateTime now = CClock::Now();
    size_t entries = 0;
    CSortableTodoItemArray kept;
    for (auto _ : state)
    {
        CSortableTodoItemArray fresh;
        CSortableTodoItemArray& items = bFirst ? fresh : kept;
        BuildInto(tasks, options, now, items);
        entries = items.size();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetComplexityN(n);
}
void BM_BuildTaskList(benchmark::State& state)
{
    BuildTaskList(state, false);
}
void BM_FirstBuildTaskList(benchmark::State& state)
{
    BuildTaskList(state, true);
}
// The growth of a rebuild from 1,000 to 10,000 tasks (see Growth.h); the small list's memory is
// about 2 MB, the big one's about 19 MB.
void BM_Growth(benchmark::State& state, eTodoListSorting order, bool bCold)
{
    TaskStore& small = Store(1000);
    TaskStore& big = Store(10000);
    const TodoListOptions options = OptionsFor(order);
    const wxDateTime now = CClock::Now();
    CSortableTodoItemArray keptSmall;
    CSortableTodoItemArray keptBig;
    growth::TimeInTurns(
        state, bCold, "1k", [&] { BuildInto(small, options, now, keptSmall); }, "10k",
        [&] { BuildInto(big, options, now, keptBig); });
}
// What the build starts from: the store's answer of every task that passes an empty filter.
void BM_AskStore(benchmark::State& state)
{
    TaskStore& tasks = Store(static_cast<int>(state.range(0)));
    ComponentFilter filter;
    for (auto _ : state)
    {
        CComponentArray found;
        (void)tasks.store->GetComponent(found, wxDateTime(), COMPONENT_QUERY_TODOS, &filter);
        benchmark::DoNotOptimize(found.data());
    }
}
}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    CLog::Initialize();
    CLog::SetMask(LOG_ERROR);
    delete wxLog::SetActiveTarget(new wxLogStderr(nullptr));
    CClock::SetSource([] { return c_Now; });
    CTimeConverter::Initialize();
    static const char* const names[] = {"Alphabetical", "Category", "DueDate", "StartDate", "Status",
                                        "Priority", "Location", "Calendar", "Custom"};
    for (int order = 0; order < TODOLIST_SORT_LAST; ++order)
    {
        benchmark::RegisterBenchmark((std::string("BuildTaskList/") + names[order]).c_str(), BM_BuildTaskList)
            ->Args({1000, order})
            ->Args({10000, order})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BuildTaskListFirst/") + names[order]).c_str(), BM_FirstBuildTaskList)
            ->Args({1000, order})
            ->Args({10000, order})
            ->Unit(benchmark::kMillisecond);
    }
    for (int order = 0; order < TODOLIST_SORT_LAST; ++order)
        for (const bool bCold : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("TaskListGrowth/") + names[order] + (bCold ? "/cold" : "/warm")).c_str(), BM_Growth,
                static_cast<eTodoListSorting>(order), bCold)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(3);
    benchmark::RegisterBenchmark("AskStoreForTasks", BM_AskStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CTimeConverter::Clear();
    return 0;
}
