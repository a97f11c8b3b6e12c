// The manager window's item list over a store of generated events and tasks: filling the list
// (the rows of the original view built, sorted by start and shown), a keystroke in the search
// box (the filter run again over every row), a screenful of rows drawn with their marks and
// labels, and the memory a row takes beyond the store.
//
//   bench_manager [benchmark options]      (needs a display; scripts/bench.sh gives a virtual one)
//
// The items are made in the program: summaries of a few words, a location on a quarter, a
// description on a third, one or two categories, a series on a tenth, an alarm on a fifth, in
// two calendars. "Now" is 2026-12-21 12:00 UTC; the local zone is the one the environment sets.
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Manager/DialogNewManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Skins/SkinContext.h"

namespace
{
const int64_t c_Now = 1797854400000LL;   // 2026-12-21 12:00:00 UTC

class CBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The program's resource archive, for the images the list draws its marks with.
class CBenchResources : public CSkinContext
{
public:
    wxString GetPath(PATH_TYPE type) override
    {
        return type == PATH_RESOURCES ? wxString(TOSKAVELIN_RESOURCE_DIR) : wxString();
    }
};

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

// A store of n events and n / 4 tasks, and the context that hands it to the manager.
struct ManagerStore : CCalendarContext
{
    CPluginManager table;
    std::unique_ptr<CCalendarManager> store;
    CCalendarManager* GetCalendarManager() override { return store.get(); }

    explicit ManagerStore(int n)
    {
        table.RegisterHandlerConstructor("iCalendar Format", MakeHandler);
        store = std::make_unique<CCalendarManager>(&table);
        CCalendarHandler* calendars[] = {store->CreateHandler("Home", "iCalendar Format"),
                                         store->CreateHandler("Work", "iCalendar Format")};
        static const char* const words[] = {"Meeting", "call", "Lunch", "review", "Trip", "plan", "Dentist", "sync"};
        static const char* const categories[] = {"Work", "Home", "Errands", "Calls", "Ideas", "Health", "Travel"};
        static const char* const places[] = {"Office", "Room 4", "Cafe", "Station", "Zoom"};
        std::mt19937 random(4711);
        for (int i = 0; i < n + n / 4; ++i)
        {
            const bool task = i >= n;
            std::string text = std::string("BEGIN:") + (task ? "VTODO" : "VEVENT") + "\nUID:item-" + std::to_string(i) +
                               "\nSUMMARY:" + words[random() % 8] + " " + words[random() % 8] + " " +
                               std::to_string(i) + "\nDTSTAMP:20260101T000000Z\n";
            const std::string start = Date(random, 400);
            text += (task ? "DUE:" : "DTSTART:") + start + "\n";
            if (!task)
                text += "DTEND:" + start.substr(0, 9) + "235900\n";
            if (random() % 4 == 0)
                text += std::string("LOCATION:") + places[random() % 5] + "\n";
            if (random() % 3 == 0)
                text += "DESCRIPTION:Notes for item " + std::to_string(i) + ", see the agenda\n";
            for (unsigned c = 1 + random() % 2; c > 0; --c)
                text += std::string("CATEGORIES:") + categories[random() % 7] + "\n";
            if (random() % 10 == 0)
                text += "RRULE:FREQ=WEEKLY\n";
            if (task && random() % 2)
                text += "STATUS:NEEDS-ACTION\nPRIORITY:" + std::to_string(random() % 10) + "\n";
            if (random() % 5 == 0)
                text += "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT15M\nEND:VALARM\n";
            text += std::string("END:") + (task ? "VTODO" : "VEVENT") + "\n";
            (void)store->AddComponent(icalparser_parse_string(text.c_str()), {calendars[random() % 2]}, 0);
        }
        bool success = false;
        (void)store->FlushComponents(success);
    }
};

std::unique_ptr<ManagerStore> g_Store;
int g_StoreSize = 0;
CDialogNewManager* g_Window = nullptr;

// The window over a store of n events (made again for another n).
CDialogNewManager* Window(int n)
{
    if (g_StoreSize != n)
    {
        if (g_Window)
            delete g_Window;
        g_Window = nullptr;
        CCalendarContext::Install(nullptr);
        g_Store = std::make_unique<ManagerStore>(n);
        g_StoreSize = n;
        CCalendarContext::Install(g_Store.get());
        g_Window = new CDialogNewManager();
        g_Window->Show();
    }
    return g_Window;
}

// Filling the list: the rows of the original view built from the store, sorted and shown.
void BM_FillList(benchmark::State& state)
{
    CDialogNewManager* window = Window(static_cast<int>(state.range(0)));
    for (auto _ : state)
        window->RefreshList(false);
    state.counters["rows"] = static_cast<double>(window->GetListBox()->GetRowCount());
}

// One keystroke: the search text grows by a letter, the filter runs over every row.
void BM_Keystroke(benchmark::State& state, const char* text)
{
    CDialogNewManager* window = Window(static_cast<int>(state.range(0)));
    window->RefreshList(false);
    CComponentListBox* list = window->GetListBox();
    for (auto _ : state)
        list->SetFilter(text);
    state.counters["shown"] = static_cast<double>(list->GetShownCount());
}

// The list's drawing of a row, for drawing rows into a bitmap.
class CDrawnList : public CComponentListBox
{
public:
    using CComponentListBox::CComponentListBox;
    using CComponentListBox::OnDrawBackground;
    using CComponentListBox::OnDrawItem;
    using CComponentListBox::OnMeasureItem;
};

// A screenful of rows drawn: 20 rows of the original view (sorted by start), each measured,
// its background and its row drawn with marks and labels into a bitmap 900 pixels wide.
void BM_DrawRows(benchmark::State& state)
{
    CDialogNewManager* window = Window(static_cast<int>(state.range(0)));
    auto* list = new CDrawnList(window, wxID_ANY);
    list->SetSize(900, 600);
    list->SetListItems(window->CreateListItems(ICAL_VEVENT_COMPONENT, false, false), false, 1);
    const size_t rows = std::min<size_t>(20, list->GetShownCount());
    wxBitmap bitmap(900, 200, 24);
    for (auto _ : state)
    {
        wxMemoryDC dc(bitmap);
        for (size_t n = 0; n < rows; ++n)
        {
            const wxRect rect(0, 0, 900, list->OnMeasureItem(n));
            list->OnDrawBackground(dc, rect, n);
            list->OnDrawItem(dc, rect, n);
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    list->Destroy();
}

// The bytes the rows of the list take beyond the store: the heap grown by a fill, per row.
void BM_RowMemory(benchmark::State& state)
{
    CDialogNewManager* window = Window(static_cast<int>(state.range(0)));
    double perRow = 0;
    for (auto _ : state)
    {
        window->GetListBox()->ClearItems();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        window->RefreshList(false);
        const size_t after = mallinfo2().uordblks;
        perRow = static_cast<double>(after - before) / static_cast<double>(window->GetListBox()->GetRowCount());
    }
    state.counters["bytes_per_row"] = perRow;
}
}   // namespace

BENCHMARK(BM_FillList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, word, "meet")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, key, "category:work me")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, nothing, "zzzz")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new CBenchApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    CLog::Initialize();
    CLog::SetMask(0);
    delete wxLog::SetActiveTarget(new wxLogStderr(nullptr));
    CClock::SetSource([] { return c_Now; });
    CTimeConverter::Initialize();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxPNGHandler);
    CBenchResources resources;
    CSkinContext::Install(&resources);
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_Window;
    CCalendarContext::Install(nullptr);
    g_Store.reset();
    wxEventLoopBase::SetActive(nullptr);
    CSkinContext::Install(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
