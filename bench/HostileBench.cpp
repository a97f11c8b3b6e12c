// Full redraws of the default skin's windows over a hostile calendar: the windows are laid out
// anew (their lists rebuilt, every text fitted) and drawn, as a redraw of everything does.
//
//   bench_hostile [benchmark options]      (needs a display: run it under xvfb-run)
//
// The calendar is made here, for today: one event whose summary is a megabyte of words, 5,000
// events on the day (each with a description of 256 characters, a location and eight
// categories), one with a description of a megabyte, one with a location of 256 KiB, one with
// a thousand categories, and a task whose summary is a megabyte: about 5.5 MB in all. Each
// window's redraw is meant to stay within 50 ms; `rows` is what its lists hold afterwards.
// The tooltip is the month's tooltip over today: its texts made for the day's items, then
// its window laid out and drawn.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemList.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const char* const c_SkinName = "Zorerararid";

class CBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The tooltip control that shows the bench's client.
class CBenchTooltip : public CTooltipControl
{
public:
    TooltipClient* GetCurrentTooltip() const override { return m_Client; }
    void EnableTooltip(bool) override {}
    void DisableTooltip() override {}
    void StopTooltipTimer() override {}
    void MouseMove(CWindowContainer*, wxMouseEvent&) override {}
    void SetTrayTooltip(TooltipClient* pClient) override { delete pClient; }
    void ShowTrayTooltip(wxPoint, int) override {}
    TooltipClient* CreateTooltip(CComponentArray&, CWindowContainer*, const wxRect&, const wxDateTime&) override
    {
        return nullptr;
    }
    TooltipClient* m_Client = nullptr;
};

class CBenchSkinContext : public CSkinContext
{
public:
    CConfig* GetConfig() override { return m_Config; }
    wxString GetPath(PATH_TYPE type) override
    {
        if (type == PATH_SKINS_PROGRAM)
            return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/skins";
        if (type == PATH_RESOURCES)
            return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources";
        return wxString();
    }
    CConfig* m_Config = nullptr;
};

class CBenchWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return m_Config; }
    CTooltipControl* GetTooltip() override { return m_Tooltip; }
    CConfig* m_Config = nullptr;
    CTooltipControl* m_Tooltip = nullptr;
};

class CBenchCalendarContext : public CCalendarContext
{
public:
    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CCalendarManager* m_Store = nullptr;
};

class CBenchListContext : public CListContext
{
};

CCalendarHandler* MakeHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

// Words up to about the size, separated by blanks.
std::string Words(size_t size, const char* word)
{
    std::string text;
    text.reserve(size + 16);
    for (int i = 0; text.size() < size; ++i)
        text += std::string(word) + std::to_string(i) + " ";
    return text;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    for (char c : text)
    {
        if (c == ',' || c == ';' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The hostile calendar, for today.
struct HostileStore
{
    HostileStore()
    {
        table.RegisterHandlerConstructor("iCalendar Format", MakeHandler);
        store = std::make_unique<CCalendarManager>(&table);
        CHandlerArray calendars{store->CreateHandler("Hostile", "iCalendar Format")};
        const std::string day = wxDateTime::Today().Format("%Y%m%d").ToStdString();
        const std::string categories = "CATEGORIES:Business,Personal,Meeting,Travel,Holiday,Birthday,Important,Extra\n";
        auto add = [&](const std::string& body) {
            bytes += body.size();
            (void)store->AddComponent(icalparser_parse_string(body.c_str()), calendars, 0);
        };
        auto event = [&](const std::string& uid, int hour, const std::string& lines) {
            char times[96];
            std::snprintf(times, sizeof times, "DTSTART:%sT%02d0000\nDTEND:%sT%02d3000\n", day.c_str(), hour,
                          day.c_str(), hour);
            add("BEGIN:VEVENT\nUID:" + uid + "\n" + times + lines + "END:VEVENT\n");
        };
        event("huge-summary", 8, "SUMMARY:" + Escaped(Words(1 << 20, "summary")) + "\n");
        event("huge-description", 9, "SUMMARY:Long description\nDESCRIPTION:" + Escaped(Words(1 << 20, "text")) + "\n");
        event("huge-location", 9, "SUMMARY:Long location\nLOCATION:" + Escaped(Words(256 << 10, "place")) + "\n");
        std::string many = "CATEGORIES:";
        for (int i = 0; i < 1000; ++i)
            many += (i ? "," : "") + std::string("Category") + std::to_string(i);
        event("many-categories", 10, "SUMMARY:Many categories\n" + many + "\n");
        const std::string description = "DESCRIPTION:" + Escaped(Words(256, "note")) + "\n";
        for (int i = 0; i < 5000; ++i)
            event("day-" + std::to_string(i), 7 + i % 12,
                  "SUMMARY:Event " + std::to_string(i) + "\nLOCATION:Room " + std::to_string(i) + "\n" + description +
                      categories);
        add("BEGIN:VTODO\nUID:huge-task\nSUMMARY:" + Escaped(Words(1 << 20, "task")) + "\nDUE:" + day +
            "T120000\nEND:VTODO\n");
        bool success = false;
        (void)store->FlushComponents(success);
    }

    CPluginManager table;
    std::unique_ptr<CCalendarManager> store;
    size_t bytes = 0;
};

// The skin, the store and the contexts, made once.
struct Bench
{
    Bench()
    {
        skinContext.m_Config = &config;
        windowContext.m_Config = &config;
        windowContext.m_Tooltip = &tooltip;
        calendarContext.m_Store = data.store.get();
        CSkinContext::Install(&skinContext);
        CWindowContext::Install(&windowContext);
        CCalendarContext::Install(&calendarContext);
        CListContext::Install(&listContext);
        CSkinManager manager;
        if (manager.RescanSkins())
            skin.reset(manager.CreateSkin(manager.GetSkinPath(c_SkinName), c_SkinName));
        if (!skin || !skin->LoadSkin(false) || !skin->ReadElements() || !skin->ReadColors())
        {
            std::fprintf(stderr, "The skin %s could not be loaded\n", c_SkinName);
            std::exit(2);
        }
        skin->ReadCategories(false);
    }

    CConfig config{false};
    CBenchSkinContext skinContext;
    CBenchWindowContext windowContext;
    CBenchCalendarContext calendarContext;
    CBenchListContext listContext;
    CBenchTooltip tooltip;
    HostileStore data;
    std::unique_ptr<CSkin> skin;
};

// Made on first use; dropped before the toolkit is cleaned up.
std::unique_ptr<Bench> g_Bench;

Bench& TheBench()
{
    if (!g_Bench)
        g_Bench = std::make_unique<Bench>();
    return *g_Bench;
}

// The rows the lists hold, in the window or in its groups (a scrolling group's list lays out
// only the rows around its view).
size_t Rows(const std::vector<std::unique_ptr<CItem>>& items)
{
    size_t rows = 0;
    for (const auto& item : items)
    {
        if (const auto* list = dynamic_cast<const CItemList*>(item.get()))
            rows += list->GetGroupItems().size();
        else if (const auto* group = dynamic_cast<const CItemGroup*>(item.get()))
            rows += Rows(group->GetContainedItems());
    }
    return rows;
}

size_t Rows(CWindowContainer& window)
{
    return Rows(window.GetItems());
}

void Redraw(benchmark::State& state, CWindowContainer* window)
{
    if (!window)
    {
        state.SkipWithError("the skin has no such window");
        return;
    }
    for (auto _ : state)
    {
        (void)window->Initialize(false);
        benchmark::DoNotOptimize(window->DrawItems());
    }
    state.counters["rows"] = static_cast<double>(Rows(*window));
    state.counters["calendar_mb"] = static_cast<double>(TheBench().data.bytes) / (1 << 20);
}

void BM_Window(benchmark::State& state, const char* id)
{
    std::unique_ptr<CWindowContainer> window(TheBench().skin->CreateWindow(id));
    Redraw(state, window.get());
}

void BM_Today(benchmark::State& state)
{
    std::unique_ptr<CWindowContainer> window(TheBench().skin->CreateToday());
    Redraw(state, window.get());
}

void BM_Tooltip(benchmark::State& state)
{
    Bench& bench = TheBench();
    std::unique_ptr<CWindowContainer> month(bench.skin->CreateWindow("Calendar"));
    std::unique_ptr<CWindowTooltip> tooltip(bench.skin->CreateTooltip());
    if (!month || !tooltip)
    {
        state.SkipWithError("the skin has no tooltip");
        return;
    }
    CComponentArray day;
    (void)bench.data.store->GetComponent(day, wxDateTime::Today(), COMPONENT_QUERY_EVENTS, nullptr);
    for (auto _ : state)
    {
        std::unique_ptr<TooltipClient> client(
            tooltip->CreateTooltip(day, month.get(), wxRect(20, 60, 30, 24), wxDateTime::Today()));
        bench.tooltip.m_Client = client.get();
        (void)tooltip->Initialize(false);
        benchmark::DoNotOptimize(tooltip->DrawItems());
        bench.tooltip.m_Client = nullptr;
    }
    state.counters["rows"] = static_cast<double>(Rows(*tooltip));
    state.counters["items"] = static_cast<double>(day.size());
}
}   // namespace

BENCHMARK_CAPTURE(BM_Window, Calendar, "Calendar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, EventList, "Event List")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, TodoList, "Todo List")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Today)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new CBenchApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    CLog::Initialize();
    CLog::SetMask(LOG_ERROR);
    delete wxLog::SetActiveTarget(new wxLogStderr(nullptr));
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxPNGHandler);
    CTimeConverter::Initialize();
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Bench.reset();
    wxEventLoopBase::SetActive(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
