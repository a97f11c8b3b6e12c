/*
 * Shows a date or a time, either as text through a text element or as a bitmap picked by the
 * number the formatted time begins with, which can also be turned like a clock hand. On each draw
 * GetShownTime picks the moment and shifts it into the chosen zone, and FormatTime makes the text
 * and the bitmap number from it. The shift moves the moment itself, so ordinary local formatting
 * then prints the other zone's clock, and the week number and the hand angle follow it too. The
 * month setting is kept as text and parsed in Create, so Create has to run after that text changes
 * and before the next draw.
 */
#include "Application/Items/ItemTime.h"

#include <time.h>

#include <wx/intl.h>
#include <wx/regex.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemAppearanceKeys.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// SetTimeZone compares the name without regard to case. Offsets need not be whole hours: A_CST is
// 9 * 3600 + 30 * 60 = 34200.
struct NamedZone
{
    const char* name;
    int offset;   // seconds east of UTC
};

constexpr int H = 3600;
// Zone names a skin may write; "LOCAL" is handled apart.
const NamedZone c_Zones[] = {
    {"WET", 0},        {"WEST", 1 * H},  {"CET", 1 * H},   {"CEST", 2 * H},  {"EET", 2 * H},
    {"EEST", 3 * H},   {"MSK", 3 * H},   {"MSD", 4 * H},   {"AST", -4 * H},  {"ADT", -3 * H},
    {"EST", -5 * H},   {"EDT", -4 * H},  {"CST", -6 * H},  {"CDT", -5 * H},  {"MST", -7 * H},
    {"MDT", -6 * H},   {"PST", -8 * H},  {"PDT", -7 * H},  {"HST", -10 * H}, {"AKST", -9 * H},
    {"AKDT", -8 * H},  {"A_WST", 8 * H}, {"A_CST", 9 * H + 30 * 60},         {"A_EST", 10 * H},
    {"A_ESST", 11 * H}, {"UTC", 0},      {"GMT", 0},
};

// The numeric names "-12" to "-1", "0" and "+1" to "+12".
bool NumericZone(const wxString& text, int& offset)
{
    for (int hours = -12; hours <= 12; ++hours)
    {
        // A positive number needs its sign and zero must have none: "+5" gives 18000, while "5",
        // "+0" and "-05" match nothing here.
        const wxString name = hours > 0 ? wxString::Format("+%i", hours) : wxString::Format("%i", hours);
        if (text == name)
        {
            offset = hours * H;
            return true;
        }
    }
    return false;
}

// Codes whose text changes within a minute.
bool ChangesWithinMinute(const wxString& format)
{
    // The search is case-sensitive, so "%M" is found but "%m" is not. "%c" and "%X" are listed
    // because they print a whole time of day.
    static const char* const codes[] = {"%c", "%#c", "%S", "%#S", "%M", "%#M", "%X", "%#X"};
    for (const char* code : codes)
        if (format.Contains(code))
            return true;
    return false;
}

// The local zone's standard offset east of UTC, read afresh so that a changed TZ counts.
long LocalStandardOffset()
{
    ::tzset();
    // The C library counts timezone in seconds west of UTC, hence the minus: one hour east is
    // stored as -3600 and returned as 3600. Summer time is not part of it, so ToZone handles that
    // separately.
    return -::timezone;
}

bool LocalSummerTime(const wxDateTime& time)
{
    const time_t ticks = time.GetTicks();
    struct tm parts;
    if (!localtime_r(&ticks, &parts))
        return false;
    // A negative tm_isdst means that the state is unknown; it counts as no summer time.
    return parts.tm_isdst > 0;
}

// The decimal number the text begins with, 0 without one.
int LeadingNumber(const wxString& text)
{
    int number = 0;
    // The bound is tested before each further digit, so the number ends at 999999999 at most and
    // cannot overflow a 32-bit int.
    for (size_t i = 0; i < text.length() && text[i] >= '0' && text[i] <= '9' && number < 100000000; ++i)
        number = number * 10 + int(text[i] - '0');
    return number;
}

wxString FormatLocal(const wxDateTime& time, const wxString& format)
{
    const wxString cleaned = CUtil::EncodeDateString(format);
    if (!time.IsValid())
    {
        // wxDateTime refuses to format an invalid time (it asserts); the text stays empty.
        CLog::ErrorArgs("wxDateTime::Format() crashed. Format: %s", format);
        return wxString();
    }
    return time.Format(cleaned);
}
}   // namespace

CItemTime::CItemTime(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
    m_UpdateRate = 1000;
}

CItemTime::CItemTime(const CItemTime* pSource) : CItem(pSource)
{
    // A null source gives an item with the same update period as the ordinary constructor sets.
    if (!pSource)
    {
        m_UpdateRate = 1000;
        return;
    }
    m_AppearanceText = pSource->m_AppearanceText;
    m_TimeZone = pSource->m_TimeZone;
    m_TimeZoneString = pSource->m_TimeZoneString;
    m_Format = pSource->m_Format;
    m_Remainder = pSource->m_Remainder;
    m_CoR = pSource->m_CoR;
    m_DST = pSource->m_DST;
    m_Time = pSource->m_Time;
    m_Antialias = pSource->m_Antialias;
    m_StrShowMonth = pSource->m_StrShowMonth;
    m_ShowMonth = pSource->m_ShowMonth;
    m_ShowMonthAbsolute = pSource->m_ShowMonthAbsolute;
}

CItemTime::~CItemTime() = default;

void CItemTime::SetFormat(const wxString& format)
{
    m_Format = format;
    // "%H:%M" contains a listed code and leaves the period as it is; a date such as "%d.%m.%Y"
    // contains none and gets the long one.
    if (!ChangesWithinMinute(format))
        m_UpdateRate = 60000;
}

void CItemTime::SetTimeZone(const wxString& zone, bool dst)
{
    // Stored before the zone is looked at, so the flag takes effect even when the zone is empty or
    // unknown; in both cases the previous zone stays.
    m_DST = dst;
    if (zone.empty())
        return;
    if (zone == wxGetTranslation("Local") || zone.CmpNoCase("LOCAL") == 0)
    {
        m_TimeZone = TimeZone();
        return;
    }
    for (const NamedZone& named : c_Zones)
        if (zone.CmpNoCase(named.name) == 0)
        {
            m_TimeZone = TimeZone{false, named.offset};
            return;
        }
    int offset = 0;
    if (NumericZone(zone, offset))
    {
        m_TimeZone = TimeZone{false, offset};
        return;
    }
    // The pattern is not anchored, so text around the offset is ignored. "-3:30" gives 3 * 3600 +
    // 30 * 60 = 12600, negated to -12600; without a sign the offset counts as east of UTC.
    static wxRegEx offsetForm("([+-])?([0-9]?[0-9]):([0-9][0-9])");
    if (offsetForm.IsValid() && offsetForm.Matches(zone))
    {
        long hours = 0, minutes = 0;
        offsetForm.GetMatch(zone, 2).ToLong(&hours);
        offsetForm.GetMatch(zone, 3).ToLong(&minutes);
        const int seconds = int(hours * 3600 + minutes * 60);
        m_TimeZone = TimeZone{false, offsetForm.GetMatch(zone, 1) == "-" ? -seconds : seconds};
        m_TimeZoneString = zone;
        return;
    }
    CLog::WarningArgs("Unknown timezone: %s", zone);
}

void CItemTime::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    CUtil::ParseShowMonth(m_StrShowMonth, m_ShowMonth, m_ShowMonthAbsolute);
    // This follows CItem::Create so that the zero sizes set below replace what the base worked
    // out. A missing element fails the casts and changes nothing, and a size the skin wrote is
    // kept.
    CElement* element = m_Skin ? m_Skin->GetElement(m_AppearanceText.element) : nullptr;
    // A hand or a frame without a size sits with its anchor at the item's position.
    if (m_Visible && dynamic_cast<CElementBitmap*>(element) && !dynamic_cast<CElementBitmapFont*>(element))
        for (int i : {int(ItemPosition::W), int(ItemPosition::H)})
            if (m_Str[i].empty())
            {
                m_Position.value[i] = m_Position.orig[i] = 0;
                m_Position.valid[i] = true;
            }
}

wxDateTime CItemTime::ToZone(const wxDateTime& time) const
{
    if (m_TimeZone.local || !time.IsValid())
        return time;
    // Example: local time is 14:00 in a zone one hour east of UTC with summer time on, and the
    // target is UTC. The difference is 0 - 3600, and the summer hour taken off below makes it
    // -7200, giving 12:00. With m_DST set that hour stays and the result is 13:00, the target's
    // own summer time.
    long seconds = m_TimeZone.offset - LocalStandardOffset();
    if (!m_DST && LocalSummerTime(time))
        seconds -= 3600;
    return time + wxTimeSpan::Seconds(seconds);
}

wxDateTime CItemTime::GetShownTime() const
{
    // A valid m_Time wins over everything else. Without it the month setting decides, and the
    // window's schedule offset in days applies only to the current time, when no month is set.
    wxDateTime time;
    if (m_Time.IsValid())
        time = m_Time;
    else if (m_StrShowMonth.empty())
    {
        time = CClock::Now();
        const int offset = m_Window ? m_Window->GetScheduleOffset() : 0;
        if (offset != 0)
            CUtil::AddDays(time, offset);
    }
    else
        time = GetDisplayDate(m_ShowMonth, m_ShowMonthAbsolute);
    return ToZone(time);
}

int CItemTime::WeekNumber(const wxDateTime& time) const
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    // The remainder of a negative number is negative in C++, so 7 is added and the remainder taken
    // again: -1 becomes 6, and 7 becomes 0, which is Sunday as in GetWeekDay.
    const int first = ((config.FirstWeekday.Get(wxString(), wxString()) % 7) + 7) % 7;
    const int delta = m_Window ? config.WeekNumberDelta.Get(m_Window->GetSkinName(), m_Window->GetID())
                               : config.WeekNumberDelta.Get(wxString(), wxString());
    wxDateTime day = time;
    const int weekday = int(day.GetWeekDay());
    // Goes back to the day the week began. With Monday (1) as first day, a Wednesday (3) gives 5 -
    // 7 = -2 and a Sunday (0) gives 1 - 7 = -6. The test is needed because the formula would give
    // -7 on the first day itself.
    if (weekday != first)
        CUtil::AddDays(day, ((first - weekday + 7) % 7) - 7);
    // The date is moved by whole weeks instead of adding to the number, so the result rolls over
    // correctly at the turn of the year.
    if (delta != 0)
        CUtil::AddDays(day, 7 * delta);
    return int(day.GetWeekOfYear(wxDateTime::Monday_First));
}

wxString CItemTime::FormatTime(const wxDateTime& time, int& frame) const
{
    wxString format = m_Format;
    // The week codes are filled in before formatting, so wxDateTime never applies its own week
    // rule to them.
    if (time.IsValid() && (format.Contains("%W") || format.Contains("%#W")))
    {
        const wxString week = wxString::Format("%i", WeekNumber(time));
        format.Replace("%#W", week);
        format.Replace("%W", week);
    }
    const wxString text = FormatLocal(time, format);
    // Read before translation, so the bitmap choice does not depend on the language: "07" gives 7,
    // and text without a leading digit gives 0.
    frame = LeadingNumber(text);
    return text.empty() ? text : wxGetTranslation(text);
}

double CItemTime::HandAngle(const wxDateTime& time, int remainder)
{
    // Zero means that the bitmap is not a hand, and the test also prevents a division by zero.
    if (remainder == 0 || !time.IsValid())
        return 0;
    const long seconds = long(time.GetHour()) * 3600 + long(time.GetMinute()) * 60 + long(time.GetSecond());
    // The remainder is the number of seconds in a full turn, and the angle is in radians. With
    // 43200, 15:00 is 54000 seconds, leaving 10800: a quarter turn, about 1.57.
    return double(seconds % remainder) * 6.2831853 / remainder;
}

wxRect CItemTime::Draw(wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(m_AppearanceText.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemTime::Draw(): Unable to find the element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    const wxDateTime time = GetShownTime();
    int frame = 0;
    wxString text = FormatTime(time, frame);

    // Tested before the bitmap case, so an element that is both, as a bitmap font may be, is drawn
    // as text.
    if (IElementTextable* font = dynamic_cast<IElementTextable*>(element))
    {
        // Bitmap fonts hold Latin glyphs only: their AM and PM are always the English ones.
        if (dynamic_cast<CElementBitmapFont*>(element) && m_Format.Contains("%p"))
        {
            wxString format = m_Format;
            // Hour 12 counts as PM and hour 0 as AM. The code is replaced before formatting, so
            // the locale's own words never get in; an invalid time still ends as empty text in
            // FormatLocal.
            format.Replace("%p", time.IsValid() && time.GetHour() >= 12 ? "PM" : "AM");
            text = FormatLocal(time, format);
        }
        return font->DrawText(m_Skin, text, destBitmap, m_ItemRect, &m_AppearanceText, LINK_STATE_NONE, false);
    }

    CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element);
    if (!bitmapElement)
    {
        CLog::MessageArgs("CItemTime::Draw(): Unsupported element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    wxBitmap* bitmap = nullptr;
    // A number without a bitmap falls back to bitmap 0, so a hand needs just that one picture
    // whatever its format prints.
    if (bitmapElement->HasBitmap(frame))
        bitmap = bitmapElement->GetBitmap(frame);
    else if (bitmapElement->HasBitmap(0))
        bitmap = bitmapElement->GetBitmap(0);
    if (!bitmap || !bitmap->IsOk())
        return wxRect();
    if (m_Remainder != 0)
    {
        // The zero size makes the alignment yield a single point of the item's rectangle, not the
        // corner of a placed picture; the rotated bitmap is drawn relative to that point.
        const wxPoint anchor = AlignCoords(m_AppearanceText.align, m_ItemRect, wxSize(0, 0));
        return CImageTools::RotateBlit(HandAngle(time, m_Remainder), *bitmap, m_CoR, destBitmap, anchor,
                                       m_Antialias ? 4 : 0);
    }
    return DrawBitmap(destBitmap, *bitmap, m_AppearanceText.align, m_ItemRect, bitmap->GetSize(), false);
}

void CItemTime::Set(const wxString& strField, const wxString& strValue)
{
    // Field names are matched in lower case, but the base class receives the name as it was
    // written. The appearance keys are tried after this class's own, so a name handled here never
    // reaches them.
    const wxString key = strField.Lower();
    if (key == "format")
        m_Format = strValue;   // the update period stays: only SetFormat changes it
    else if (key == "dst")
        m_DST = ReadInt(strValue) != 0;
    else if (key == "timezone")
        SetTimeZone(strValue, m_DST);
    else if (key == "remainder")
        m_Remainder = ReadInt(strValue);
    else if (key == "cx")
        m_CoR.x = ReadInt(strValue);
    else if (key == "cy")
        m_CoR.y = ReadInt(strValue);
    else if (key == "antialias")
        m_Antialias = ReadInt(strValue) != 0;
    else if (key == "showmonth")
        m_StrShowMonth = strValue;
    else if (!CItemAppearanceKeys::Set(m_AppearanceText, key, strValue))
        CItem::Set(strField, strValue);
}

wxString CItemTime::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "format")
        return m_Format;
    if (key == "dst")
        return wxString::Format("%i", m_DST ? 1 : 0);
    if (key == "timezone")
        return m_TimeZoneString;
    if (key == "remainder")
        return wxString::Format("%i", m_Remainder);
    if (key == "cx")
        return wxString::Format("%i", m_CoR.x);
    if (key == "cy")
        return wxString::Format("%i", m_CoR.y);
    if (key == "antialias")
        return wxString::Format("%i", m_Antialias ? 1 : 0);
    if (key == "showmonth")
        return m_StrShowMonth;
    // Same order as in Set: own fields, then the appearance, then the base class. Flags are
    // returned as "1" or "0", a form Set reads back.
    wxString value;
    if (CItemAppearanceKeys::Get(m_AppearanceText, key, value))
        return value;
    return CItem::Get(strField);
}
