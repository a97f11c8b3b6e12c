// A month redraw of the month calendar over a store of 10,000 items: the layout (which asks the
// store for every shown day and makes the event boxes) and the drawing of the 42 day cells with
// their appearances, event icons and boxes. A window redraws its month when the month changes,
// so a redraw must stay well inside one frame (16 ms).
#include <cstdint>
#include <cstdio>
#include <memory>

#include <wx/bitmap.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Skins/ImageTools.h"

#include "ItemBench.h"

namespace
{
using namespace bench;

constexpr int c_Items = 10000;
const wxSize c_Size(420, 320);

// 10,000 items around March 2026: single events over three years, weekly and daily series and
// all-day spans, made from a fixed seed so every run sees the same store.
struct BenchStore : CBenchItemStore
{
    BenchStore()
    {
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        char line[512];
        for (int i = 0; i < c_Items; i++)
        {
            const int day = 1 + int(next(28));
            const int month = 1 + int(next(12));
            const int year = 2025 + int(next(3));
            const int hour = 7 + int(next(12));
            const int kind = int(next(100));
            if (kind < 85)
                std::snprintf(line, sizeof line,
                              "BEGIN:VEVENT\nUID:e%d\nSUMMARY:Event %d\nDTSTART:%04d%02d%02dT%02d0000\n"
                              "DTEND:%04d%02d%02dT%02d3000\nEND:VEVENT\n",
                              i, i, year, month, day, hour, year, month, day, hour);
            else if (kind < 93)
                std::snprintf(line, sizeof line,
                              "BEGIN:VEVENT\nUID:w%d\nSUMMARY:Weekly %d\nDTSTART:%04d%02d%02dT%02d0000\n"
                              "DTEND:%04d%02d%02dT%02d4500\nRRULE:FREQ=WEEKLY;COUNT=40\nEND:VEVENT\n",
                              i, i, year, month, day, hour, year, month, day, hour);
            else if (kind < 95)
                std::snprintf(line, sizeof line,
                              "BEGIN:VEVENT\nUID:d%d\nSUMMARY:Daily %d\nDTSTART:%04d%02d%02dT%02d0000\n"
                              "DTEND:%04d%02d%02dT%02d1500\nRRULE:FREQ=DAILY;COUNT=20\nEND:VEVENT\n",
                              i, i, year, month, day, hour, year, month, day, hour);
            else
                std::snprintf(line, sizeof line,
                              "BEGIN:VEVENT\nUID:a%d\nSUMMARY:Away %d\nDTSTART;VALUE=DATE:%04d%02d%02d\n"
                              "DTEND;VALUE=DATE:%04d%02d%02d\nEND:VEVENT\n",
                              i, i, year, month, day, year, month, day + 1 + int(next(3)));
            Add(line);
        }
        Finish();
    }
};

AppearanceItem* Look(CItemCalendar& calendar, eCalendarItems kind, const wxString& element, int layer,
                     eScaling scaling, eAlign align)
{
    auto* item = new AppearanceItem;
    item->element = element;
    item->layer = layer;
    item->scaling = scaling;
    item->align = align;
    calendar.GetAppearance().AddAppearanceItem(kind, item);
    return item;
}

// A month calendar of March 2026 as a skin would make it, with event icons or event boxes.
std::unique_ptr<CItemCalendar> MakeCalendar(CBenchSkin& skin, bool boxes)
{
    auto calendar = std::make_unique<CItemCalendar>(&skin, nullptr);
    calendar->SetX1("0");
    calendar->SetY1("0");
    calendar->SetW(wxString::Format("%i", c_Size.x));
    calendar->SetH(wxString::Format("%i", c_Size.y));
    calendar->CopyToRaw();
    calendar->SetShowMonth("3");
    Look(*calendar, CALENDAR_ITEM_DAYS, "day", 0, SCALING_STRETCH, ALIGN_TOP_LEFT);
    Look(*calendar, CALENDAR_ITEM_WEEKENDS, "weekend", 0, SCALING_STRETCH, ALIGN_TOP_LEFT);
    Look(*calendar, CALENDAR_ITEM_EXDAYS, "exday", 0, SCALING_STRETCH, ALIGN_TOP_LEFT);
    Look(*calendar, CALENDAR_ITEM_TODAY, "today", 0, SCALING_STRETCH, ALIGN_TOP_LEFT)->priority = 10;
    Look(*calendar, CALENDAR_ITEM_EVENTS, "dot", 1, SCALING_NONE, ALIGN_BOTTOM_RIGHT);
    Look(*calendar, CALENDAR_ITEM_EXEVENTS, "dot", 1, SCALING_NONE, ALIGN_BOTTOM_RIGHT);
    if (boxes)
    {
        auto* box = new CItemScheduleEvent(&skin, nullptr);
        box->SetX1("0");
        box->SetY1("0");
        box->SetX2("0");
        box->SetY2("0");
        box->CopyToRaw();
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        box->SetElement("box");
        box->SetScaling(SCALING_STRETCH);
        CItemArray templates;
        templates.emplace_back(box);
        calendar->SetItems(CALENDAR_ITEM_EVENTTEXT, std::move(templates));
        calendar->SetEventMaxHeight(8);
    }
    return calendar;
}

BenchStore& Store()
{
    static BenchStore store;
    return store;
}

CBenchSkin& Skin()
{
    static CBenchSkin* skin = [] {
        auto* made = new CBenchSkin;
        made->AddSolid("day", 8, 8, 245, 245, 240);
        made->AddSolid("weekend", 8, 8, 225, 232, 245);
        made->AddSolid("exday", 8, 8, 250, 250, 250);
        made->AddSolid("today", 8, 8, 255, 205, 120);
        made->AddSolid("dot", 5, 5, 200, 40, 40);
        made->AddSolid("box", 8, 8, 60, 110, 180);
        return made;
    }();
    return *skin;
}

// The whole redraw on a change of month: layout (day queries, boxes) and drawing.
void BM_MonthRedraw(benchmark::State& state)
{
    Store();
    std::unique_ptr<CItemCalendar> calendar = MakeCalendar(Skin(), state.range(0) != 0);
    wxBitmap bitmap = CImageTools::CreateBitmap(c_Size.x, c_Size.y, 0);
    for (auto _ : state)
    {
        LayOut(*calendar, c_Size);
        benchmark::DoNotOptimize(calendar->Draw(bitmap));
    }
    state.counters["boxes"] = double(calendar->GetScheduleEvents().size());
}

// The drawing alone, as the window's own redraws run it between layouts.
void BM_MonthDraw(benchmark::State& state)
{
    Store();
    std::unique_ptr<CItemCalendar> calendar = MakeCalendar(Skin(), state.range(0) != 0);
    LayOut(*calendar, c_Size);
    wxBitmap bitmap = CImageTools::CreateBitmap(c_Size.x, c_Size.y, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar->Draw(bitmap));
}
} // namespace

BENCHMARK(BM_MonthRedraw)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthDraw)->ArgName("boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunItemBenchmarks(argc, argv);
}
