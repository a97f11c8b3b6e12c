// CSkinXML: the month calendar item of XML skins. Its element names the day layout and the
// month shown; its children describe each kind of day (days, days of the months around,
// weekends, today, days with events, weekday names, week numbers): a few sizes and switches,
// the appearances of that kind and the small items (images, times, texts) drawn on each such
// day. An eventtext child makes the calendar draw its events as boxes from that template.
#include <algorithm>
#include <iterator>
#include <memory>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Core/Log.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// The children that describe a kind of day, by their tag.
const struct
{
    const char* tag;
    eCalendarItems kind;
} c_DayKinds[] = {
    {"days", CALENDAR_ITEM_DAYS},
    {"exdays", CALENDAR_ITEM_EXDAYS},
    {"weekends", CALENDAR_ITEM_WEEKENDS},
    {"exweekends", CALENDAR_ITEM_EXWEEKENDS},
    {"today", CALENDAR_ITEM_TODAY},
    {"todayevents", CALENDAR_ITEM_TODAYEVENTS},
    {"events", CALENDAR_ITEM_EVENTS},
    {"exevents", CALENDAR_ITEM_EXEVENTS},
    {"weekdays", CALENDAR_ITEM_WEEKDAYS},
    {"weeknums", CALENDAR_ITEM_WEEKNUMS},
};

// A list cut or padded with zeros to four values.
wxArrayInt Padded(wxArrayInt values)
{
    values.resize(4, 0);
    return values;
}
}   // namespace

void CSkinXML::ParseItemCategory(CWindowContainer* window, wxXmlNode* element)
{
    const wxString id = GetPropertyValue(element, "id");
    const CAppearanceItemArray items =
        ParseAppearance(element, wxString(), window ? window->GetID() : wxString(), false);
    if (!items.empty())
        m_CategoryAppearances.AddAppearanceItems(id, items);
}

void CSkinXML::ParseCalendar(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element)
{
    auto calendar = std::make_unique<CItemCalendar>(this, window);
    ParseCommonProperties(element, calendar.get());
    const wxString layout = GetPropertyValue(element, "layout", "GRID");
    const wxArrayInt coords = CUtil::ParseInts(GetPropertyValue(element, "coords"));
    calendar->SetShowMonth(GetPropertyValue(element, "showmonth", "0"));
    calendar->SetKeepTodayInPlace(ReadNumber(element, "keeptodayinplace", "0", 0) == 1);
    calendar->SetPostShowCount(ReadNumber(element, "postshowcount", "0", 0));
    calendar->SetPreShowCount(ReadNumber(element, "preshowcount", "0", 0));
    static const struct
    {
        const char* keyword;
        eDayLayout layout;
    } c_Layouts[] = {{"GRID", DAY_LAYOUT_GRID},
                     {"HORIZONTAL", DAY_LAYOUT_HORIZONTAL},
                     {"VERTICAL", DAY_LAYOUT_VERTICAL},
                     {"FREE", DAY_LAYOUT_FREE}};
    bool known = false;
    for (const auto& entry : c_Layouts)
    {
        if (layout.IsSameAs(entry.keyword, false))
        {
            calendar->SetLayout(entry.layout);
            known = true;
        }
    }
    if (!known)
        CLog::WarningArgs("No such layout: \"%s\".", layout);
    calendar->SetDayCoordinates(coords);

    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString tag = child->GetName().Lower();
        if (tag == "eventtext")
        {
            // The template serves even without an element.
            auto event = std::make_unique<CItemScheduleEvent>(this, window);
            (void)ParseImage(window, child, event.get());
            calendar->SetEventTextMargins(Padded(GetPropertyValueArray(child, "textmargins", "0,0,0,0")));
            calendar->SetEventAreaMargins(Padded(GetPropertyValueArray(child, "areamargins", "0,0,0,0")));
            calendar->SetEventMaxHeight(ReadNumber(child, "maxheight", "-1", -1));
            CItemArray templates;
            templates.push_back(std::move(event));
            calendar->SetItems(CALENDAR_ITEM_EVENTTEXT, std::move(templates));
            calendar->GetAppearance().AddAppearanceItems(
                CALENDAR_ITEM_EVENTTEXT, ParseAppearance(child, wxString(), wxString(), false));
            continue;
        }
        if (tag == "category")
        {
            ParseItemCategory(window, child);
            continue;
        }
        const auto* kind = std::find_if(std::begin(c_DayKinds), std::end(c_DayKinds),
                                        [&](const auto& entry) { return tag == entry.tag; });
        if (kind == std::end(c_DayKinds))
            continue;   // not a kind of day: passed over
        switch (kind->kind)
        {
        case CALENDAR_ITEM_DAYS:
            calendar->SetDayWidth(ReadNumber(child, "w", "0", 0));
            calendar->SetDayHeight(ReadNumber(child, "h", "0", 0));
            break;
        case CALENDAR_ITEM_EXDAYS:
        {
            const bool pre = ReadNumber(child, "showpreexdays", "1", 1) != 0;
            calendar->SetPreExDays(pre);
            calendar->SetPostExDays(ReadNumber(child, "showpostexdays", "1", pre ? 1 : 0) != 0);
            break;
        }
        case CALENDAR_ITEM_EVENTS:
            calendar->SetSeparateEvents(ReadNumber(child, "separate", "0", 0) != 0);
            calendar->SetIgnoreCategoriesInEvents(ReadNumber(child, "ignorecategories", "0", 0) != 0);
            calendar->SetEventMargins(Padded(GetPropertyValueArray(child, "margins", "0,0,0,0")));
            break;
        case CALENDAR_ITEM_WEEKNUMS:
            calendar->SetWeekNumOnFirstDayOnly(ReadNumber(child, "firstdayonly", "1", 0) != 0);
            calendar->SetWeekNumIgnoreFirstDay(ReadNumber(child, "ignorefirstday", "0", 0) != 0);
            calendar->SetWeekNumIgnoreLastDay(ReadNumber(child, "ignorelastday", "0", 0) != 0);
            calendar->SetWeekNumWidth(ReadNumber(child, "width", "0", 0));
            break;
        case CALENDAR_ITEM_WEEKDAYS:
        {
            // Bit 0: abbreviated names; bit 1: the first letter only.
            const int abbreviate = ReadNumber(child, "abbreviate", "1", 0);
            calendar->SetWeekdayAbbreviation((abbreviate & 1) != 0, (abbreviate & 2) != 0);
            calendar->SetWeekDaysHeight(ReadNumber(child, "height", "0", 0));
            calendar->SetWeekDaysWidth(ReadNumber(child, "width", "0", 0));
            calendar->SetWeekdayCoordinates(CUtil::ParseInts(GetPropertyValue(child, "coords")));
            break;
        }
        default:
            break;   // weekends, exweekends, today, todayevents, exevents: no attributes
        }
        calendar->GetAppearance().AddAppearanceItems(kind->kind,
                                                     ParseAppearance(child, wxString(), wxString(), false));
        // The items of this child and of every later one with the same tag; a later child's
        // list replaces this one.
        calendar->SetItems(kind->kind, ReadChildItems(window, child, kind->tag));
    }
    AddToParent(window, parent, calendar.release());
}
