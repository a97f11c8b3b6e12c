/*
 * Turns the text attributes of a skin's calendar element into setter calls on a CItemCalendar.
 * Apply makes one CReader per element, which looks up an attribute, falls back to the format's
 * default and converts the text. The settings of the root element are applied even when that
 * element is missing, whereas a missing child leaves the calendar's present values alone.
 */
#include "Application/Calendar/CalendarItemSettings.h"

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"

namespace
{
// Reads one element. It keeps a pointer into the caller's map, so the map must outlive the reader
// and keep that element. For an absent element m_Values stays null and each read gives its
// default, which is why the root needs no Present test.
class CReader
{
public:
    CReader(const CCalendarSkinAttributes& attributes, const wxString& element)
        : m_Present(attributes.count(element) != 0)
    {
        if (m_Present)
            m_Values = &attributes.at(element);
    }
    bool Present() const { return m_Present; }
    wxString Text(const wxString& name, const wxString& defaultValue) const
    {
        if (!m_Values)
            return defaultValue;
        auto found = m_Values->find(name);
        return found == m_Values->end() ? defaultValue : found->second;
    }
    int Number(const wxString& name, const wxString& defaultValue) const
    {
        // The default goes through the same parser as the skin's text. It replaces only a missing
        // attribute: one that is there but has no leading digits reads as 0, even where the
        // default is "1".
        return static_cast<int>(CTaskPosition::ParseLeadingInteger(Text(name, defaultValue)));
    }
    // A negative number counts as on, too.
    bool Flag(const wxString& name, const wxString& defaultValue) const { return Number(name, defaultValue) != 0; }
    // Four comma-separated integers.
    wxArrayInt Margins(const wxString& name) const
    {
        wxArrayInt values = CUtil::ParseInts(Text(name, "0,0,0,0"));
        // "1,2" becomes 1, 2, 0, 0, and "1,2,3,4,5" loses its 5.
        values.resize(4, 0);
        return values;
    }
    wxArrayInt Ints(const wxString& name) const { return CUtil::ParseInts(Text(name, wxString())); }

private:
    bool m_Present;
    const std::map<wxString, wxString>* m_Values = nullptr;
};
}   // namespace

void CCalendarItemSettings::Apply(CItemCalendar& calendar, const CCalendarSkinAttributes& attributes)
{
    const CReader root(attributes, "calendar");
    const wxString layout = root.Text("layout", "GRID").Upper();
    // The position in this list is cast to eDayLayout, so the order must match the enumeration and
    // c_LayoutNames in ItemCalendar.cpp.
    static const char* const names[] = {"GRID", "HORIZONTAL", "VERTICAL", "FREE"};
    bool known = false;
    for (int i = 0; i < 4; ++i)
    {
        if (layout == names[i])
        {
            calendar.SetLayout(static_cast<eDayLayout>(i));
            known = true;
        }
    }
    // An unknown word resets the calendar to the grid, where CItemCalendar::Set would keep the
    // current layout. The warning shows the word as the skin spells it, not the upper-case form.
    if (!known)
    {
        CLog::WarningArgs("No such layout: \"%s\".", root.Text("layout", wxString()));
        calendar.SetLayout(DAY_LAYOUT_GRID);
    }
    calendar.SetDayCoordinates(root.Ints("coords"));
    calendar.SetShowMonth(root.Text("showmonth", "0"));
    // Compared with 1 and not read through Flag: "2" leaves this off.
    calendar.SetKeepTodayInPlace(root.Number("keeptodayinplace", "0") == 1);
    calendar.SetPostShowCount(root.Number("postshowcount", "0"));
    calendar.SetPreShowCount(root.Number("preshowcount", "0"));

    if (const CReader days(attributes, "days"); days.Present())
    {
        calendar.SetDayWidth(days.Number("w", "0"));
        calendar.SetDayHeight(days.Number("h", "0"));
    }
    // The defaults are on, so an "exdays" element without attributes shows the extra days on both
    // sides.
    if (const CReader exdays(attributes, "exdays"); exdays.Present())
    {
        calendar.SetPreExDays(exdays.Flag("showpreexdays", "1"));
        calendar.SetPostExDays(exdays.Flag("showpostexdays", "1"));
    }
    if (const CReader events(attributes, "events"); events.Present())
    {
        calendar.SetSeparateEvents(events.Flag("separate", "0"));
        calendar.SetIgnoreCategoriesInEvents(events.Flag("ignorecategories", "0"));
        calendar.SetEventMargins(events.Margins("margins"));
    }
    if (const CReader text(attributes, "eventtext"); text.Present())
    {
        calendar.SetEventTextMargins(text.Margins("textmargins"));
        calendar.SetEventAreaMargins(text.Margins("areamargins"));
        // The default here is -1, while a value without leading digits still gives 0.
        calendar.SetEventMaxHeight(text.Number("maxheight", "-1"));
    }
    if (const CReader weeknums(attributes, "weeknums"); weeknums.Present())
    {
        // An element without this attribute turns it on; the two flags below start off.
        calendar.SetWeekNumOnFirstDayOnly(weeknums.Flag("firstdayonly", "1"));
        calendar.SetWeekNumIgnoreFirstDay(weeknums.Flag("ignorefirstday", "0"));
        calendar.SetWeekNumIgnoreLastDay(weeknums.Flag("ignorelastday", "0"));
        calendar.SetWeekNumWidth(weeknums.Number("width", "0"));
    }
    if (const CReader weekdays(attributes, "weekdays"); weekdays.Present())
    {
        calendar.SetWeekDaysHeight(weekdays.Number("height", "0"));
        calendar.SetWeekDaysWidth(weekdays.Number("width", "0"));
        calendar.SetWeekdayCoordinates(weekdays.Ints("coords"));
    }
}
