#pragma once
// The schedule and the day bar in tests: the month calendar's fixture (store, context, skin with
// solid and fixed-metric text elements, clock on Monday 15 September 2025 at noon) with a window
// holding one schedule or one day bar laid out at a chosen size.
#include <string>

#include "Application/Calendar/ItemDayBar.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "CalendarFixture.h"

class ScheduleFixture : public CalendarFixture
{
protected:
    ScheduleFixture()
    {
        Solid("cell", 4, 4, 200, 200, 200);
        Solid("box", 4, 4, 40, 90, 200);
        Solid("line", 4, 1, 255, 0, 0);
        Text("font");
    }

    // A new schedule of the size in a new window, with a time label, a grid cell, an all-day
    // cell, a current-time line and an event box template.
    CItemSchedule* MakeSchedule(int w, int h, int days = 1)
    {
        m_Window = std::make_unique<CWindowContainer>("Schedule", &m_Skin);
        m_Schedule = new CItemSchedule(&m_Skin, m_Window.get());
        m_Schedule->SetID("week");
        Place(m_Schedule, "0", "0", wxString::Format("%i", w), wxString::Format("%i", h));
        m_Schedule->SetDayCount(days);
        m_Size = wxSize(w, h);
        auto* label = new CItemTime(&m_Skin, m_Window.get());
        Fill(label);
        label->SetElement("font");
        label->SetFormat("%H:%M");
        Templates(SCHEDULE_TIMES_NORMAL, label);
        Templates(SCHEDULE_GRID_EVEN_NORMAL, Image("cell"));
        Templates(SCHEDULE_GRID_ODD_NORMAL, Image("cell"));
        Templates(SCHEDULE_ALLDAY_NORMAL, Image("cell"));
        Templates(SCHEDULE_CURRENT_TIME, Image("line"));
        auto* box = new CItemScheduleEvent(&m_Skin, m_Window.get());
        Fill(box);
        box->SetElement("box");
        box->SetScaling(SCALING_STRETCH);
        Templates(SCHEDULE_EVENT, box);
        auto* look = new AppearanceItem;
        look->element = "font";
        m_Schedule->GetAppearance().AddAppearanceItem(SCHEDULE_ITEM_EVENT, look);
        m_Window->AddItem(m_Schedule);
        return m_Schedule;
    }
    void LayoutSchedule() { LayOutItem(m_Schedule, m_Size); }

    // The children of a group of the kind.
    template <typename T> std::vector<T*> Children(CItemGroupScroll* group) const
    {
        std::vector<T*> found;
        for (const auto& child : group->GetContainedItems())
            if (auto* item = dynamic_cast<T*>(child.get()))
                found.push_back(item);
        return found;
    }
    // "HH:MM x,y,w,h" of each box of the group, in order.
    std::string Boxes(CItemGroupScroll* group) const
    {
        std::string text;
        for (CItemScheduleEvent* box : Children<CItemScheduleEvent>(group))
        {
            const wxRect r = box->GetItemRect();
            text += (text.empty() ? "" : " ") + box->GetTargetDate().Format("%d/%H:%M").ToStdString() + " " +
                    std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                    std::to_string(r.height);
        }
        return text;
    }
    void Hours(int start, int end)
    {
        m_Windows.m_Config.ScheduleStartHour.Set(wxString(), wxString(), start);
        m_Windows.m_Config.ScheduleEndHour.Set(wxString(), wxString(), end);
    }

    // An image item filling its cell.
    CItemImage* Image(const wxString& element)
    {
        auto* image = new CItemImage(&m_Skin, m_Window.get());
        Fill(image);
        image->SetElement(element);
        image->SetScaling(SCALING_STRETCH);
        return image;
    }
    static void Place(CItem* item, const wxString& x1, const wxString& y1, const wxString& w, const wxString& h)
    {
        item->SetX1(x1);
        item->SetY1(y1);
        item->SetW(w);
        item->SetH(h);
        item->CopyToRaw();
    }
    static void Fill(CItem* item)
    {
        item->SetX1("0");
        item->SetY1("0");
        item->SetX2("0");
        item->SetY2("0");
        item->CopyToRaw();
        item->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    }
    void Templates(eSchedule kind, CItem* item)
    {
        CItemArray items;
        items.emplace_back(item);
        m_Schedule->SetItems(kind, std::move(items));
    }

    CItemSchedule* m_Schedule = nullptr;   // owned by the window
};
