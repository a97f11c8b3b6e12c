#pragma once
// The month calendar in tests: a calendar context that hands out a store and records the menu
// context, the editors opened, the tooltip suppressions and the displayed month; the
// application as a calendar's thread sees it; a skin with solid bitmap elements and a text
// element of fixed metrics that records what it draws; and a window holding one calendar laid
// out at a chosen size.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/menu.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Control/AppContext.h"
#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Skins/Element.h"
#include "Application/Windows/WindowContainer.h"
#include "../Items/ItemFixture.h"
#include "TestClock.h"

class CCalendarTestContext : public CCalendarContext
{
public:
    explicit CCalendarTestContext(CItemTestContext& windows) : m_Windows(windows) { CCalendarContext::Install(this); }
    ~CCalendarTestContext() override { CCalendarContext::Install(nullptr); }

    CCalendarManager* GetCalendarManager() override { return m_Store; }
    void SetDisplayMonth(const wxDateTime& month) override
    {
        m_Windows.m_Month = month;
        m_Months.push_back(month);
    }
    void SetMenuComponentIds(const wxArrayString& ids) override { m_MenuIds = ids; }
    void SetMenuComponentTriggerWindow(const wxString& window) override { m_Trigger = window; }
    void SetMenuDate(const wxDateTime& date) override { m_MenuDate = date; }
    void SetMenuTodoVariant(eTodoListSorting sorting, const wxDateTime& data) override
    {
        m_TodoSorting = sorting;
        m_TodoDate = data;
    }
    void OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay, const wxString& trigger) override
    {
        m_Opened.push_back("event '" + id + "' " + (date.IsValid() ? date.FormatISODate() : wxString("-")) +
                           (bAllDay ? " allday " : " timed ") + trigger);
        m_OpenedDates.push_back(date);
    }
    void OpenTodoDialog(const wxString& id, eTodoListSorting, const wxString&, const wxString& trigger,
                        const wxString&) override
    {
        m_Opened.push_back("task '" + id + "' " + trigger);
    }
    bool HasTooltipWindow() override { return m_HasTooltips; }
    TooltipClient* CreateTooltip(const CComponentArray& components, CWindowContainer* pWindow, const wxRect& rect,
                                 const wxDateTime&) override
    {
        m_TooltipAreas.push_back(rect);
        m_TooltipCounts.push_back(components.size());
        return new TooltipClient(rect, pWindow);
    }
    void DisableTooltip() override { m_Suppressions++; }
    void EnableTooltip() override { m_Suppressions--; }
    void SetEditorsCalendarItem(CItem* pCalendar) override { m_EditorsCalendar = pCalendar; }

    CItemTestContext& m_Windows;
    CCalendarManager* m_Store = nullptr;
    std::vector<wxDateTime> m_Months;
    wxArrayString m_MenuIds;
    wxString m_Trigger;
    wxDateTime m_MenuDate;
    eTodoListSorting m_TodoSorting = TODOLIST_SORT_ALPHABETICALLY;
    wxDateTime m_TodoDate;
    std::vector<wxString> m_Opened;
    std::vector<wxDateTime> m_OpenedDates;   // of the event editors opened
    bool m_HasTooltips = false;
    std::vector<wxRect> m_TooltipAreas;
    std::vector<size_t> m_TooltipCounts;
    int m_Suppressions = 0;
    CItem* m_EditorsCalendar = nullptr;
};

// The application as a calendar's thread sees it while the object lives: started long ago,
// with the test's settings and store.
class CStoreAppContext : public CAppContext
{
public:
    CStoreAppContext(CConfig& config, CCalendarManager& store) : m_Config(config), m_Store(store)
    {
        CAppContext::Install(this);
    }
    ~CStoreAppContext() override { CAppContext::Install(nullptr); }
    bool HasApplication() override { return true; }
    CConfig* GetConfig() override { return &m_Config; }
    CCalendarManager* GetCalendarManager() override { return &m_Store; }
    int64_t GetStartupTime() override { return 0; }

    CConfig& m_Config;
    CCalendarManager& m_Store;
};

// A text element of the skin with the fixed metrics of CTestFont.
class CTestTextElement : public CElement, public CTestFont
{
public:
    explicit CTestTextElement(const wxString& id) : CElement(id) {}
};

// A calendar handler that records the items it is asked to write.
class CWriteRecorder : public CCalendarHandler
{
public:
    CWriteRecorder(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
    }
    bool Write(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
        {
            char* text = icalcomponent_as_ical_string_r(component);
            m_Written.push_back(text ? text : "");
            free(text);
        }
        return true;
    }
    std::vector<std::string> m_Written;
};

inline CCalendarHandler* MakeWriteRecorder(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CWriteRecorder(config, name, plugin);
}

// Lays an item out in an area of the size as a window does.
inline void LayOutItem(CItem* pItem, const wxSize& size)
{
    pItem->Create(false);
    pItem->CalculateWidth();
    pItem->CalculateHeight();
    pItem->CalculateX(size.x, nullptr);
    pItem->CalculateY(size.y, nullptr);
    pItem->Initialize(size);
}

class CalendarFixture : public ::testing::Test
{
protected:
    CalendarFixture()
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeWriteRecorder);
        m_Context.m_Store = &m_Store;
        m_Windows.m_Config.FirstWeekday.Set(wxString(), wxString(), 1);
        // Monday 15 September 2025, noon, local time.
        m_Clock.SetLocal(2025, 9, 15, 12, 0);
        m_Windows.m_Month = wxDateTime(1, wxDateTime::Sep, 2025);
    }
    ~CalendarFixture() override
    {
        m_Window.reset();
        m_Store.Clear("", true);
        CTimeConverter::Clear();
    }

    CWriteRecorder* Recorder()
    {
        if (!m_Recorder)
            m_Recorder = static_cast<CWriteRecorder*>(m_Store.CreateHandler("Office", "iCalendar Format"));
        return m_Recorder;
    }

    // Stages the item (property lines of a VEVENT or VTODO) in the calendar "Office" and flushes.
    void AddItem(const std::string& kind, const std::string& lines)
    {
        const std::string text = "BEGIN:" + kind + "\n" + lines + "\nEND:" + kind + "\n";
        ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(text.c_str()), {Recorder()}, ADD_OVERWRITE));
        bool success = false;
        (void)m_Store.FlushComponents(success);
        ASSERT_TRUE(success);
    }
    void AddEvent(const std::string& lines) { AddItem("VEVENT", lines); }

    // A solid bitmap element of the skin.
    void Solid(const wxString& id, int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        ASSERT_NE(m_Skin.AddBitmap(id, CItemTestSkin::Solid(w, h, r, g, b)), nullptr);
    }
    CTestTextElement* Text(const wxString& id)
    {
        auto* element = new CTestTextElement(id);
        EXPECT_TRUE(m_Skin.AddElement(element, true));
        return element;
    }
    // An appearance of the kind drawn by the element.
    AppearanceItem* Look(eCalendarItems kind, const wxString& element, int layer = 0,
                         eScaling scaling = SCALING_NONE)
    {
        auto* item = new AppearanceItem;
        item->element = element;
        item->layer = layer;
        item->scaling = scaling;
        m_Calendar->GetAppearance().AddAppearanceItem(kind, item);
        return item;
    }

    // A new calendar in a new window.
    CItemCalendar* MakeCalendar(int w, int h)
    {
        m_Window = std::make_unique<CWindowContainer>("Calendar", &m_Skin);
        m_Calendar = new CItemCalendar(&m_Skin, m_Window.get());
        m_Calendar->SetID("month");
        m_Calendar->SetX1("0");
        m_Calendar->SetY1("0");
        m_Calendar->SetW(wxString::Format("%i", w));
        m_Calendar->SetH(wxString::Format("%i", h));
        m_Calendar->CopyToRaw();
        m_Size = wxSize(w, h);
        m_Window->AddItem(m_Calendar);
        return m_Calendar;
    }
    // An event-box template for the calendar's event texts.
    CItemScheduleEvent* AddBoxTemplate(const wxString& element)
    {
        auto* box = new CItemScheduleEvent(&m_Skin, m_Window.get());
        box->SetX1("0");
        box->SetY1("0");
        box->SetX2("0");
        box->SetY2("0");
        box->CopyToRaw();
        box->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        box->SetElement(element);
        box->SetScaling(SCALING_STRETCH);
        CItemArray templates;
        templates.emplace_back(box);
        m_Calendar->SetItems(CALENDAR_ITEM_EVENTTEXT, std::move(templates));
        return box;
    }
    // Lays the calendar out as the window does.
    void Layout()
    {
        m_Calendar->Create(false);
        m_Calendar->CalculateWidth();
        m_Calendar->CalculateHeight();
        m_Calendar->CalculateX(m_Size.x, nullptr);
        m_Calendar->CalculateY(m_Size.y, nullptr);
        m_Calendar->Initialize(m_Size);
    }
    // The calendar, or another item of the window, drawn into a clear bitmap of the size.
    wxBitmap DrawnBitmap(CItem* pItem = nullptr)
    {
        wxBitmap bitmap(m_Size.x, m_Size.y, 32);
        bitmap.UseAlpha();
        {
            wxImage clear(m_Size.x, m_Size.y);
            clear.InitAlpha();
            memset(clear.GetAlpha(), 0, size_t(m_Size.x) * size_t(m_Size.y));
            bitmap = wxBitmap(clear, 32);
        }
        (pItem ? pItem : m_Calendar)->Draw(bitmap);
        return bitmap;
    }
    static wxMouseEvent Mouse(wxEventType type, int x, int y, int wheel = 0)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_wheelRotation = wheel;
        return event;
    }

    CTestClock m_Clock;
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CItemTestContext m_Windows;
    CCalendarTestContext m_Context{m_Windows};
    CItemTestSkin m_Skin;
    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
    CWriteRecorder* m_Recorder = nullptr;
    std::unique_ptr<CWindowContainer> m_Window;
    CItemCalendar* m_Calendar = nullptr;   // owned by the window
    wxSize m_Size;
};

// "id" of every entry of the menu, sub-menus' entries in brackets, "-" for a separator.
inline std::string MenuIds(wxMenu* menu)
{
    std::string text;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (!text.empty())
            text += " ";
        if (item->IsSeparator())
            text += "-";
        else if (item->GetSubMenu())
            text += "[" + MenuIds(item->GetSubMenu()) + "]";
        else
            text += std::to_string(item->GetId());
    }
    return text;
}
