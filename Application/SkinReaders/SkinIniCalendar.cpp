// CSkinIni: the sections of the calendar window. The day grid becomes one calendar item "days"
// at the grid's rectangle; weekday names, week numbers, the today marker and the event marker
// become appearances of that item, which grows by a seventh upward and leftward to make room
// for the names and numbers. Month, year and the background are items of their own.
#include <climits>
#include <memory>

#include <wx/fileconf.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemMonth.h"
#include "Application/Items/ItemYear.h"
#include "Application/SkinReaders/SkinIni.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementSolid.h"

namespace
{
// Items take their coordinates as text, so checked numbers are turned back into decimal strings
// here.
wxString Decimal(long value)
{
    return wxString::Format("%li", value);
}
}   // namespace

// Mode 1 gives no background at all. A named picture wins over the colour, even in mode 3, and is
// tiled in mode 0 and stretched in every other mode. Without a picture, mode 3 is the one that
// yields an item, filled with the solid colour.
void CSkinIni::ParseBackground(wxFileConfig& fcIniFile)
{
    const wxString picture = ReadText(fcIniFile, "BackgroundBitmapName");
    // Codes are read with the full range of long because they are compared, not measured; the
    // default limits would cut them like coordinates and log a warning.
    const long mode = ReadNumber(fcIniFile, "BackgroundMode", 0, LONG_MIN, LONG_MAX);
    const wxColour solid = ParseColor(ReadText(fcIniFile, "BackgroundSolidColor"));
    if (mode == 1)
        return;
    auto item = std::make_unique<CItemImage>(this, nullptr);
    CoverWindow(item.get());
    item->SetID("background");
    item->SetScaling(mode == 0 ? SCALING_TILE : SCALING_STRETCH);
    if (picture.empty())
    {
        // Nothing to draw: the item is still held by the unique_ptr and is destroyed here, so the
        // window gets no empty background.
        if (mode != 3)
            return;
        // Raw pointer because the element passes to the CSkin base with AddElement; the item
        // refers to it by id.
        auto* element = new CElementSolid("ini.background");
        wxArrayInt color;
        // Alpha is fixed at 255, so the fill is opaque. The lowest byte of the old colour is red,
        // so "0000FF" becomes 255,0,0,255, and a text that is no number becomes black.
        for (int value : {int(solid.Red()), int(solid.Green()), int(solid.Blue()), 255})
            color.Add(value);
        element->SetColor(color);
        (void)AddElement(element, false);
    }
    else
        (void)LoadImage(picture, 1, 0, "ini.background");
    item->SetElement("ini.background");
    // Below every other item of the window, whatever the order of the sections.
    m_CalendarItems.insert(m_CalendarItems.begin(), std::move(item));
}

// Has to run before the weekday, week number, today and event sections. They look up the item
// "days" that is added here and use the rectangle and ignore flags stored here; without the item
// they log a warning and drop their appearance.
void CSkinIni::ParseDays(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "DaysEnable"))
        return;
    const wxString picture = ReadText(fcIniFile, "DaysBitmapName");
    const wxString weekendPicture = ReadText(fcIniFile, "DaysWeekendBitmapName");
    const long x = ReadNumber(fcIniFile, "DaysX", 0);
    const long y = ReadNumber(fcIniFile, "DaysY", 0);
    const long w = ReadNumber(fcIniFile, "DaysW", 0);
    const long h = ReadNumber(fcIniFile, "DaysH", 0);
    const eAlign align = ConvertAlign(ReadNumber(fcIniFile, "DaysAlign", 0, LONG_MIN, LONG_MAX));
    // The count is cut at the top end, so 5000 frames become 1024.
    const long frames = ReadNumber(fcIniFile, "DaysNumOfComponents", 1, LONG_MIN, c_MaxFrames);
    const bool bitmap = IsBitmap(fcIniFile, "DaysRasterizer");
    const wxString font = ReadText(fcIniFile, "DaysFont");
    const wxString color = ReadColor(fcIniFile, "DaysFontColor");
    const wxString weekendColorText = ReadText(fcIniFile, "DaysWeekendFontColor");
    // These two flags have no effect on the grid itself; ParseToday and ParseEvent choose the
    // layer of their markers from them.
    m_IgnoreToday = ReadNumber(fcIniFile, "DaysIgnoreToday", 0, LONG_MIN, LONG_MAX);
    m_IgnoreEvent = ReadNumber(fcIniFile, "DaysIgnoreEvent", 0, LONG_MIN, LONG_MAX);
    const long separation = ReadNumber(fcIniFile, "DaysSeparation", 0);
    const long layout = ReadNumber(fcIniFile, "DaysLayout", 0, LONG_MIN, LONG_MAX);

    auto item = std::make_unique<CItemCalendar>(this, nullptr);
    item->SetID("days");
    item->SetX1(Decimal(x));
    item->SetY1(Decimal(y));
    item->SetW(Decimal(w));
    item->SetH(Decimal(h));
    // Both corners count from the top left whatever the sign, unlike PlaceBySign: a negative DaysX
    // lies left of the window's edge.
    item->SetOrigin1(ALIGN_TOP_LEFT);
    item->SetOrigin2(ALIGN_TOP_LEFT);
    // The rectangle as the file gives it. ParseWeekdays and ParseWeekNumbers compute the grown
    // item from these values and not from the item, so their order doesn't matter and a repeated
    // section doesn't grow it twice.
    m_DaysPos = wxPoint(static_cast<int>(x), static_cast<int>(y));
    m_DaysSize = wxSize(static_cast<int>(w), static_cast<int>(h));

    // Stays empty when the skin has no separate look for weekends; then no weekend appearance is
    // added.
    wxString weekendElement;
    if (bitmap)
    {
        (void)LoadImage(picture, frames, separation, "ini.days");
        (void)LoadImage(weekendPicture, frames, separation, "ini.weekends");
        // Trim changes the string it is called on, hence the copy. The test matches LoadImage,
        // which registers nothing for a name made up of blanks.
        if (!wxString(weekendPicture).Trim(true).empty())
            weekendElement = "ini.weekends";
    }
    else
    {
        (void)LoadFont(font, "ini.days");
        // With a font, weekends share the days' font and differ in colour alone. The raw text is
        // tested because a missing colour would otherwise be converted to black.
        if (!weekendColorText.empty())
            weekendElement = "ini.days";
    }
    // Days and weekends get priority -1, below the 0 of weekday names, week numbers and today and
    // the 1 of events.
    item->GetAppearance().AddAppearanceItem(CALENDAR_ITEM_DAYS, MakeAppearance("ini.days", color, align, -1));
    if (!weekendElement.empty())
        item->GetAppearance().AddAppearanceItem(
            CALENDAR_ITEM_WEEKENDS, MakeAppearance(weekendElement, ParseColorString(weekendColorText), align, -1));
    // Any code other than 1 or 2 falls back to the grid.
    item->SetLayout(layout == 1 ? DAY_LAYOUT_HORIZONTAL : layout == 2 ? DAY_LAYOUT_VERTICAL : DAY_LAYOUT_GRID);
    m_CalendarItems.push_back(std::move(item));
}

namespace
{
// The keys of one section that marks days of the grid.
struct MarkerKeys
{
    // Serves both as the id the picture or font is registered under and as the id the appearance
    // refers to, so the two must stay the same.
    const char* element;        // the element id
    const char* missing;        // the warning without the grid
    // The CALENDAR_ITEM_ value under which the appearance is added to the calendar item.
    unsigned long slot;
};
}   // namespace

// The shared steps of the weekday, week number, today and event sections; the calendar item
// "days" the appearance went to, or null.
static CItemCalendar* AddMarker(CSkinIni& skin, CItem* days, const MarkerKeys& keys, bool bitmap,
                                const wxString& picture, long frames, long separation, const wxString& font,
                                AppearanceItem* appearance)
{
    // A null pointer passes through dynamic_cast as null, so a missing grid and an item of another
    // type take the same path.
    auto* calendar = dynamic_cast<CItemCalendar*>(days);
    if (!calendar)
    {
        CLog::Warning(keys.missing);
        // The caller has handed the appearance over, so it must be freed here when no calendar can
        // take it. Callers must not touch it after the call.
        delete appearance;
        return nullptr;
    }
    // The load result is ignored: the appearance is added even if the picture or font was not
    // registered.
    if (bitmap)
        (void)skin.LoadImage(picture, frames, separation, keys.element);
    else
        (void)skin.LoadFont(font, keys.element);
    calendar->GetAppearance().AddAppearanceItem(keys.slot, appearance);
    return calendar;
}

void CSkinIni::ParseWeekdays(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "WeekdaysEnable"))
        return;
    const MarkerKeys keys = {"ini.weekdays", "Unable to create weekdays because the days cannot be found.",
                             CALENDAR_ITEM_WEEKDAYS};
    const wxString names = ReadText(fcIniFile, "WeekdayNames");
    AppearanceItem* appearance =
        MakeAppearance(keys.element, ReadColor(fcIniFile, "WeekdaysFontColor"),
                       ConvertAlign(ReadNumber(fcIniFile, "WeekdaysAlign", 0, LONG_MIN, LONG_MAX)), 0);
    // Seven frames, one for each weekday, without separation.
    CItemCalendar* days = AddMarker(*this, FindDays(), keys, IsBitmap(fcIniFile, "WeekdaysRasterizer"),
                                    ReadText(fcIniFile, "WeekdaysBitmapName"), 7, 0, ReadText(fcIniFile, "WeekdaysFont"),
                                    appearance);
    if (!days)
        return;
    // The names need one more row above the grid, while the bottom edge stays put. With DaysY 40
    // and DaysH 210, grow is 30: the item starts at 10 with height 240 and still ends at 250.
    const long grow = m_DaysSize.y / 7;
    days->SetY1(Decimal(m_DaysPos.y - grow));
    days->SetH(Decimal(m_DaysSize.y + grow));
    if (!names.empty())
        days->SetWeekdayAbbreviation(names.length() < 28, names.length() == 13);
}

void CSkinIni::ParseWeekNumbers(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "WeekNumbersEnable"))
        return;
    const MarkerKeys keys = {"ini.weeknumbers",
                             "Unable to create week numbers because the days cannot be found.", CALENDAR_ITEM_WEEKNUMS};
    AppearanceItem* appearance =
        MakeAppearance(keys.element, ReadColor(fcIniFile, "WeekNumbersFontColor"),
                       ConvertAlign(ReadNumber(fcIniFile, "WeekNumbersAlign", 0, LONG_MIN, LONG_MAX)), 0);
    CItemCalendar* days = AddMarker(
        *this, FindDays(), keys, IsBitmap(fcIniFile, "WeekNumbersRasterizer"), ReadText(fcIniFile, "WeekNumbersBitmapName"),
        ReadNumber(fcIniFile, "WeekNumbersNumOfComponents", 1, LONG_MIN, c_MaxFrames),
        ReadNumber(fcIniFile, "WeekNumbersSeparation", 0), ReadText(fcIniFile, "WeekNumbersFont"), appearance);
    if (!days)
        return;
    // Same step as for the weekday names, but sideways: with DaysX 50 and DaysW 140, grow is 20,
    // so the item starts at 30 with width 160 and its right edge stays at 190.
    const long grow = m_DaysSize.x / 7;
    days->SetX1(Decimal(m_DaysPos.x - grow));
    days->SetW(Decimal(m_DaysSize.x + grow));
}

void CSkinIni::ParseToday(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "TodayEnable"))
        return;
    const MarkerKeys keys = {"ini.today", "Unable to create today because the days cannot be found.",
                             CALENDAR_ITEM_TODAY};
    AppearanceItem* appearance =
        MakeAppearance(keys.element, ReadColor(fcIniFile, "TodayFontColor"),
                       ConvertAlign(ReadNumber(fcIniFile, "TodayAlign", 0, LONG_MIN, LONG_MAX)), 0);
    // Any nonzero flag counts, not just 1 as with ReadSwitch. The layer must be set before
    // AddMarker, which may delete the appearance. Without the flags today is on layer 10 and
    // events on layer 5.
    appearance->layer = m_IgnoreToday != 0 ? 0 : 10;
    (void)AddMarker(*this, FindDays(), keys, IsBitmap(fcIniFile, "TodayRasterizer"),
                    ReadText(fcIniFile, "TodayBitmapName"),
                    ReadNumber(fcIniFile, "TodayNumOfComponents", 1, LONG_MIN, c_MaxFrames),
                    ReadNumber(fcIniFile, "TodaySeparation", 0), ReadText(fcIniFile, "TodayFont"), appearance);
}

void CSkinIni::ParseEvent(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "EventEnable"))
        return;
    // Kept for the profiles, whether or not the grid exists.
    m_EventFrames = ReadNumber(fcIniFile, "EventNumOfComponents", 1, LONG_MIN, c_MaxFrames);
    m_EventSeparation = ReadNumber(fcIniFile, "EventSeparation", 0);
    // The raw code is stored and converted where it is used.
    m_EventAlign = ReadNumber(fcIniFile, "EventAlign", 0, LONG_MIN, LONG_MAX);
    const MarkerKeys keys = {"ini.event", "Unable to create Event because the days cannot be found.",
                             CALENDAR_ITEM_EVENTS};
    AppearanceItem* appearance =
        MakeAppearance(keys.element, ReadColor(fcIniFile, "EventFontColor"), ConvertAlign(m_EventAlign), 1);
    appearance->layer = m_IgnoreEvent != 0 ? 0 : 5;
    (void)AddMarker(*this, FindDays(), keys, IsBitmap(fcIniFile, "EventRasterizer"),
                    ReadText(fcIniFile, "EventBitmapName"), m_EventFrames, m_EventSeparation,
                    ReadText(fcIniFile, "EventFont"), appearance);
}

void CSkinIni::ParseMonth(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "MonthEnable"))
        return;
    auto item = std::make_unique<CItemMonth>(this, nullptr);
    item->SetID("month");
    item->SetX1(ReadText(fcIniFile, "MonthX"));
    item->SetY1(ReadText(fcIniFile, "MonthY"));
    // Kept as the raw code because the size step below depends on it being exactly 0, left and
    // top.
    const long align = ReadNumber(fcIniFile, "MonthAlign", 0, LONG_MIN, LONG_MAX);
    // Twelve frames, one for each month; LoadImage treats this count as a plain strip, neither a
    // digit font nor a strip that loses its first frame.
    if (IsBitmap(fcIniFile, "MonthRasterizer"))
    {
        (void)LoadImage(ReadText(fcIniFile, "MonthBitmapName"), 12, 0, "ini.month");
        if (align == 0 && CheckElement("ini.month"))
        {
            // The picture is read now, for the size of its first month.
            auto* element = dynamic_cast<CElementBitmap*>(GetElement("ini.month"));
            // Null if the element is no bitmap element or has no such frame; the item then keeps
            // its default second corner, as it does with a font or another alignment.
            const wxBitmap* frame = element && element->HasBitmap(1) ? element->GetBitmap(1) : nullptr;
            if (frame && frame->IsOk())
            {
                item->SetX2(Decimal(frame->GetWidth()));
                item->SetY2(Decimal(frame->GetHeight()));
            }
        }
    }
    else
        (void)LoadFont(ReadText(fcIniFile, "MonthFont"), "ini.month");
    item->SetElement("ini.month");
    item->SetFontColor(ReadColor(fcIniFile, "MonthFontColor"));
    item->SetAlign(ConvertAlign(align));
    m_CalendarItems.push_back(std::move(item));
}

void CSkinIni::ParseYear(wxFileConfig& fcIniFile)
{
    if (!ReadSwitch(fcIniFile, "YearEnable"))
        return;
    auto item = std::make_unique<CItemYear>(this, nullptr);
    item->SetID("year");
    item->SetX1(ReadText(fcIniFile, "YearX"));
    item->SetY1(ReadText(fcIniFile, "YearY"));
    // Ten frames make LoadImage build a digit font from the strip, so the year is put together
    // from single digits, spaced by YearSeparation.
    if (IsBitmap(fcIniFile, "YearRasterizer"))
        (void)LoadImage(ReadText(fcIniFile, "YearBitmapName"), 10, ReadNumber(fcIniFile, "YearSeparation", 0),
                        "ini.year");
    else
        (void)LoadFont(ReadText(fcIniFile, "YearFont"), "ini.year");
    // Picture and font are registered under the same id, so the item needs no knowledge of which
    // one was loaded.
    item->SetElement("ini.year");
    item->SetFontColor(ReadColor(fcIniFile, "YearFontColor"));
    item->SetAlign(ConvertAlign(ReadNumber(fcIniFile, "YearAlign", 0, LONG_MIN, LONG_MAX)));
    m_CalendarItems.push_back(std::move(item));
}
