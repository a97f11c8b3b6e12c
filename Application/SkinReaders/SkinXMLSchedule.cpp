// CSkinXML: the schedule and the day bar of XML skins. A schedule element carries its scroll-bar
// settings, its day count and today's column; its areas (weekday headers, all-day area, time
// column, grid, current time, event boxes) give their sizes and the small items (images, times,
// texts) each kind of cell or label is made of. A day bar element names its layout; its time,
// event and current-time areas give their appearances and margins.
#include <memory>

#include "Application/Calendar/ItemDayBar.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Core/Log.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// The item lists of an area: the tag of the area's child and the kind it fills.
struct AreaList
{
    // Written in lower case and handed to ReadChildItems, which picks the matching children of the
    // area.
    const char* tag;
    eSchedule kind;
};

// Each row of these four tables fills a kind of its own, so the order of the rows does not matter.
// A new kind of cell needs just a row here, because readLists runs over whatever the table holds.
const AreaList c_WeekdayLists[] = {{"normalitems", SCHEDULE_WEEKDAYS_NORMAL},
                                   {"todayitems", SCHEDULE_WEEKDAYS_TODAY},
                                   {"weekenditems", SCHEDULE_WEEKDAYS_WEEKEND}};
const AreaList c_AllDayLists[] = {{"titleitems", SCHEDULE_ALLDAY_TITLE},
                                  {"normalitems", SCHEDULE_ALLDAY_NORMAL},
                                  {"weekenditems", SCHEDULE_ALLDAY_WEEKEND},
                                  {"todayitems", SCHEDULE_ALLDAY_TODAY}};
const AreaList c_TimeLists[] = {{"normalitems", SCHEDULE_TIMES_NORMAL}, {"nowitems", SCHEDULE_TIMES_NOW}};
// The six rows are the pairs of odd or even with normal, today or weekend.
const AreaList c_GridLists[] = {{"odditems", SCHEDULE_GRID_ODD_NORMAL},
                                {"evenitems", SCHEDULE_GRID_EVEN_NORMAL},
                                {"oddtodayitems", SCHEDULE_GRID_ODD_TODAY},
                                {"eventodayitems", SCHEDULE_GRID_EVEN_TODAY},
                                {"oddweekenditems", SCHEDULE_GRID_ODD_WEEKEND},
                                {"evenweekenditems", SCHEDULE_GRID_EVEN_WEEKEND}};
}   // namespace

// Reads the element's own attributes first, then its areas in document order, and hands the
// schedule over at the end. A child with an unknown tag is passed over without a message.
void CSkinXML::ParseSchedule(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element)
{
    auto schedule = std::make_unique<CItemSchedule>(this, window);
    ParseCommonProperties(element, schedule.get());
    ReadScrollSettings(element, schedule.get());
    schedule->SetAutoscroll(ReadNumber(element, "autoscroll", "1", 1) != 0);
    schedule->SetDayCount(ReadNumber(element, "daycount", "0", 0));
    schedule->SetTodayPosition(ReadNumber(element, "todayposition", "0", 0));

    // The table is taken by reference as a generic parameter, so its length is kept and tables of
    // two, three, four or six rows all work. SetItems is called for each row of the table, whether
    // or not the area has a child with that tag.
    auto readLists = [&](wxXmlNode* area, const auto& lists) {
        for (const AreaList& list : lists)
            schedule->SetItems(list.kind, ReadChildItems(window, area->GetChildren(), list.tag));
    };
    // The first "currenttime" child starts a read that begins at that child itself and runs on
    // through its later siblings. With two such elements, the read at the first already covers the
    // second; without this flag the second would be read twice.
    bool currentTimeRead = false;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // Lowering the name makes the comparisons ignore case, so the literals below must stay in
        // lower case.
        const wxString tag = child->GetName().Lower();
        if (tag == "weekdayarea")
        {
            schedule->SetWeekdaysHeight(ReadNumber(child, "h", "30", 0));
            readLists(child, c_WeekdayLists);
        }
        else if (tag == "alldayarea")
        {
            // The order of these reads matters, since each height is the fallback number for the
            // next: minimum, maximum, area, preferred. An absent attribute takes its own default
            // text instead, so an area without any of them gets 10, 10, 50 and 20.
            const int minHeight = ReadNumber(child, "eventminheight", "10", 0);
            schedule->SetAllDayEventMinHeight(minHeight);
            const int maxHeight = ReadNumber(child, "eventmaxheight", "10", minHeight);
            schedule->SetAllDayEventMaxHeight(maxHeight);
            const int areaHeight = ReadNumber(child, "maxheight", "50", maxHeight);
            schedule->SetAllDayMaxHeight(areaHeight);
            schedule->SetAllDayPreferredHeight(ReadNumber(child, "preferredheight", "20", areaHeight));
            readLists(child, c_AllDayLists);
        }
        else if (tag == "timearea")
        {
            // Absent attributes give 30, 30, 60, 0 and 0 through their default texts; the 0 at the
            // end of each call is only the fallback number for ReadInt.
            schedule->SetTimeHeight(ReadNumber(child, "h", "30", 0));
            schedule->SetTimeWidth(ReadNumber(child, "w", "30", 0));
            schedule->SetTimeDuration(ReadNumber(child, "duration", "60", 0));
            schedule->SetTimeTopMargin(ReadNumber(child, "topmargin", "0", 0));
            schedule->SetTimeBottomMargin(ReadNumber(child, "bottommargin", "0", 0));
            readLists(child, c_TimeLists);
        }
        else if (tag == "currenttime")
        {
            // The items stand directly inside; every current-time element from the first on adds.
            if (!currentTimeRead)
                schedule->SetItems(SCHEDULE_CURRENT_TIME, ReadChildItems(window, child, "currenttime"));
            currentTimeRead = true;
        }
        else if (tag == "gridarea")
            readLists(child, c_GridLists);
        else if (tag == "eventarea")
        {
            // The template serves even without an element.
            auto event = std::make_unique<CItemScheduleEvent>(this, window);
            (void)ParseImage(window, child, event.get());
            wxArrayInt margins = GetPropertyValueArray(child, "textmargins", "0,0,0,0");
            // Brings the list to exactly four values: "5,6" becomes 5, 6, 0, 0, and a fifth number
            // is dropped. The day bar instead refuses a list of the wrong length and logs a
            // warning.
            margins.resize(4, 0);
            schedule->SetTextMargins(margins);
            // Has the same attribute name as in the all-day area but is a separate setting, read
            // from this element.
            schedule->SetEventMinHeight(ReadNumber(child, "eventminheight", "10", 0));
            CItemArray templates;
            // SetItems takes an array, so the single template is wrapped in one. The array owns
            // the template from here on, and event is null afterwards.
            templates.push_back(std::move(event));
            schedule->SetItems(SCHEDULE_EVENT, std::move(templates));
            // The same element serves twice: as the image template above and as the source of the
            // event appearances, which go to a slot of the schedule's appearance.
            schedule->GetAppearance().AddAppearanceItems(SCHEDULE_ITEM_EVENT,
                                                         ParseAppearance(child, wxString(), wxString(), false));
        }
        else if (tag == "category")
            ParseItemCategory(window, child);
    }
    AddToParent(window, parent, schedule.release());
}

void CSkinXML::ParseDayBar(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element)
{
    auto bar = std::make_unique<CItemDayBar>(this, window);
    ParseCommonProperties(element, bar.get());
    // An absent layout reads as horizontal. An unknown one is only logged: SetLayout is not
    // called, the bar keeps the layout it was created with, and reading goes on.
    const wxString layout = GetPropertyValue(element, "layout", "HORIZONTAL");
    if (layout.IsSameAs("HORIZONTAL", false))
        bar->SetLayout(DAY_LAYOUT_HORIZONTAL);
    else if (layout.IsSameAs("VERTICAL", false))
        bar->SetLayout(DAY_LAYOUT_VERTICAL);
    else
        CLog::WarningArgs("No such layout: \"%s\".", layout);
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString tag = child->GetName().Lower();
        if (tag == "category")
        {
            // Category appearances are read for the window, not for the bar, so this child has no
            // slot and must leave the loop before one is chosen.
            ParseItemCategory(window, child);
            continue;
        }
        // BAR_ITEM_LAST stands for "not an area of the bar". The check below skips such a child
        // before the value can be used as an appearance slot.
        const eBarItems slot = tag == "timearea"      ? BAR_ITEM_TIME
                               : tag == "eventarea"   ? BAR_ITEM_EVENT
                               : tag == "currenttime" ? BAR_ITEM_NOW
                                                      : BAR_ITEM_LAST;
        if (slot == BAR_ITEM_LAST)
            continue;
        bar->GetAppearance().AddAppearanceItems(slot, ParseAppearance(child, wxString(), wxString(), false));
        // The default has four values, so an area without margins passes the length check and gets
        // zeros. A list such as "1,2,3" costs the area its margins alone, as the appearances are
        // already added.
        const wxArrayInt margins = GetPropertyValueArray(child, "margins", "0,0,0,0");
        if (slot == BAR_ITEM_TIME)
        {
            // Compared as text: "1" switches it on, and any other value, such as "2", switches it
            // off.
            bar->UseAMPM(GetPropertyValue(child, "ampm", "0") == "1");
            if (HasFourValues(margins, "Unable to parse the margins for the time area \"%s\".", bar->GetID()))
                bar->SetTimeAreaMargins(margins);
        }
        else if (slot == BAR_ITEM_NOW)
        {
            if (HasFourValues(margins, "Unable to parse the margins for the current time \"%s\".", bar->GetID()))
                bar->SetCurrentTimeMargins(margins);
        }
        else
        {
            if (HasFourValues(margins, "Unable to parse the margins for the event area \"%s\".", bar->GetID()))
                bar->SetEventAreaMargins(margins);
            // Stands outside the margin check, so the setting is applied even when the margins
            // were refused. Text is shown unless the number read is 0.
            bar->SetShowText(ReadNumber(child, "showtext", "1", 0) != 0);
        }
    }
    AddToParent(window, parent, bar.release());
}
