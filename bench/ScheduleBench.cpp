// A week schedule over a store of 10,000 items crowded into the twelve weeks around the shown
// one (some 800 in the week, a hundred a day, in stacks of overlapping hours): the layout, which
// asks the store for each day, spreads each day's items over lanes and makes their boxes, and
// the drawing of cells, labels and boxes. A schedule lays out again at every change of day or
// item, so both must stay inside one frame (16 ms).
#include <cstdint>
#include <cstdio>
#include <memory>

#include <wx/bitmap.h>

#include "Application/Calendar/ItemSchedule.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Core/Clock.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Skins/ImageTools.h"

#include "ItemBench.h"

namespace
{
using namespace bench;

constexpr int c_Items = 10000;
const wxSize c_Size(520, 440);

// The clock stands on Wednesday 11 March 2026 at 10:00 local time; the items lie from six weeks
// before to six weeks after, from a fixed seed.
struct ScheduleStore : CBenchItemStore
{
    ScheduleStore()
    {
        const wxDateTime now(11, wxDateTime::Mar, 2026, 10, 0);
        CClock::SetSource([millis = now.GetValue().GetValue()] { return int64_t(millis); });
        uint32_t seed = 4242;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 9) % range;
        };
        char text[512];
        for (int i = 0; i < c_Items; i++)
        {
            wxDateTime start = now - wxTimeSpan::Days(42) + wxTimeSpan::Days(long(next(84)));
            start.SetHour(wxDateTime::wxDateTime_t(6 + next(14)));
            start.SetMinute(wxDateTime::wxDateTime_t(15 * next(4)));
            const wxDateTime end = start + wxTimeSpan::Minutes(long(15 + 15 * next(8)));
            if (next(20) == 0)
                std::snprintf(text, sizeof text,
                              "BEGIN:VEVENT\nUID:a%d\nSUMMARY:Away %d\nDTSTART;VALUE=DATE:%s\nDTEND;VALUE=DATE:%s\n"
                              "END:VEVENT\n",
                              i, i, start.Format("%Y%m%d").utf8_str().data(),
                              (start + wxTimeSpan::Days(1 + long(next(3)))).Format("%Y%m%d").utf8_str().data());
            else
                std::snprintf(text, sizeof text,
                              "BEGIN:VEVENT\nUID:t%d\nSUMMARY:Meeting %d\nDTSTART:%s\nDTEND:%s\nEND:VEVENT\n", i, i,
                              start.Format("%Y%m%dT%H%M%S").utf8_str().data(),
                              end.Format("%Y%m%dT%H%M%S").utf8_str().data());
            Add(text);
        }
        Finish();
    }
    ~ScheduleStore() { CClock::SetSource({}); }
};

ScheduleStore& Store()
{
    static ScheduleStore store;
    return store;
}

CBenchSkin& Skin()
{
    static CBenchSkin* skin = [] {
        auto* made = new CBenchSkin;
        made->AddSolid("cell", 8, 8, 247, 248, 250);
        made->AddSolid("box", 8, 8, 210, 225, 250);
        made->AddSolid("line", 8, 8, 22, 92, 204);
        made->AddSolid("bar", 8, 8, 236, 238, 242);
        made->AddSolid("thumb", 8, 8, 160, 166, 176);
        return made;
    }();
    return *skin;
}

// A template filling its cell.
template <typename T> T* Filling(CSkin& skin, const wxString& element)
{
    auto* item = new T(&skin, nullptr);
    item->SetX1("0");
    item->SetY1("0");
    item->SetX2("0");
    item->SetY2("0");
    item->CopyToRaw();
    item->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    item->SetElement(element);
    item->SetScaling(SCALING_STRETCH);
    return item;
}

std::unique_ptr<CItemSchedule> MakeSchedule(CSkin& skin)
{
    auto schedule = std::make_unique<CItemSchedule>(&skin, nullptr);
    schedule->SetX1("0");
    schedule->SetY1("0");
    schedule->SetW(wxString::Format("%i", c_Size.x));
    schedule->SetH(wxString::Format("%i", c_Size.y));
    schedule->CopyToRaw();
    schedule->SetDayCount(7);
    schedule->SetTodayPosition(0);
    schedule->SetScrollBarWidth(8);
    schedule->SetBarElement("bar");
    schedule->SetThumbElement("thumb");
    for (eSchedule kind : {SCHEDULE_GRID_EVEN_NORMAL, SCHEDULE_GRID_ODD_NORMAL, SCHEDULE_ALLDAY_NORMAL})
    {
        CItemArray cells;
        cells.emplace_back(Filling<CItemImage>(skin, "cell"));
        schedule->SetItems(kind, std::move(cells));
    }
    CItemArray line;
    line.emplace_back(Filling<CItemImage>(skin, "line"));
    schedule->SetItems(SCHEDULE_CURRENT_TIME, std::move(line));
    CItemArray box;
    box.emplace_back(Filling<CItemScheduleEvent>(skin, "box"));
    schedule->SetItems(SCHEDULE_EVENT, std::move(box));
    return schedule;
}

// The layout and one drawing, as a change of day or of an item runs them.
void BM_WeekLayoutAndDraw(benchmark::State& state)
{
    Store();
    std::unique_ptr<CItemSchedule> schedule = MakeSchedule(Skin());
    wxBitmap bitmap = CImageTools::CreateBitmap(c_Size.x, c_Size.y, 0);
    for (auto _ : state)
    {
        LayOut(*schedule, c_Size);
        benchmark::DoNotOptimize(schedule->Draw(bitmap));
    }
    state.counters["boxes"] = double(schedule->GetGrid()->GetContainedItems().size() +
                                     schedule->GetAllDay()->GetContainedItems().size());
}

// The drawing alone, as the window's redraws between layouts run it.
void BM_WeekDraw(benchmark::State& state)
{
    Store();
    std::unique_ptr<CItemSchedule> schedule = MakeSchedule(Skin());
    LayOut(*schedule, c_Size);
    wxBitmap bitmap = CImageTools::CreateBitmap(c_Size.x, c_Size.y, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(schedule->Draw(bitmap));
}
} // namespace

BENCHMARK(BM_WeekLayoutAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekDraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunItemBenchmarks(argc, argv);
}
