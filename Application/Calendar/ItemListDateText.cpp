// The relative day header text of the lists: "Today", "Tomorrow", a weekday name, or a weekday
// with its distance in weeks, alone or placed into the header format by %D, %HF, %HS and %HE.
#include "Application/Calendar/ItemList.h"

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/DefaultFormat.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Week boundaries between today and a date d days away: days on the first weekday among
// today + 1 ... date for d >= 1, minus the days on the last weekday among date ... today - 1
// for d <= 0. todayWeekday: 0 Sunday to 6 Saturday.
int WeekCount(int d, int todayWeekday, int firstWeekday)
{
    const int lastWeekday = (firstWeekday + 6) % 7;
    int count = 0;
    if (d >= 1)
    {
        for (int k = 1; k <= d; ++k)
            count += ((todayWeekday + k) % 7 == firstWeekday) ? 1 : 0;
        return count;
    }
    for (int k = d; k <= -1; ++k)
        count += (((todayWeekday + k) % 7 + 7) % 7 == lastWeekday) ? 1 : 0;
    return -count;
}

wxString FillWeeks(const wxString& format, int weeks)
{
    wxString text = format;
    text.Replace("%2", wxString::Format("%i", weeks));
    return text;
}
}   // namespace

wxString CItemList::CreateStringFromDate(const wxDateTime& date, CWindowContainer* pWindow, const wxString& format)
{
    const wxString skin = pWindow ? pWindow->GetSkinName() : wxString();
    const wxString id = pWindow ? pWindow->GetID() : wxString();
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const int firstWeekday = ((settings.FirstWeekday.Get(skin, id) % 7) + 7) % 7;
    const bool fromStartOfWeek = settings.EventListAgeFromStartOfWeek.Get(skin, id);

    wxDateTime today = CClock::Now();
    today.ResetTime();
    const int d = CUtil::DifferenceInDays(today, date);
    wxString H;
    if (d == 0)
        H = _("Today");
    else if (d == 1)
        H = _("Tomorrow");
    else if (d == -1)
        H = _("Yesterday");

    const int W = WeekCount(d, int(today.GetWeekDay()), firstWeekday);
    wxString T = "%1";
    const wxString N = date.IsValid() ? CUtil::GetWeekdayName(int(date.GetWeekDay()), false, false, true) : wxString();
    if (fromStartOfWeek)
    {
        if (W == 0)
        {
            if (H.empty() && d < 0)
                T = _("Last %1");
        }
        else if (W == 1)
        {
            if (H.empty())
                T = _("%1 next week");
        }
        else if (W == -1)
        {
            if (H.empty())
                T = _("%1 last week");
        }
        if (W < -1)
        {
            T = FillWeeks(_("%1 %2 weeks ago"), -W);
            H = N;
        }
        else if (W > 1)
        {
            T = FillWeeks(_("%1 in %2 weeks"), W);
            H = N;
        }
        else if (H.empty())
            H = N;
    }
    else
    {
        if (d > -7 && d < 0)
        {
            if (H.empty())
                T = _("Last %1");
            if (H.empty())
                H = N;
        }
        else if (d < 0 && W == -1)
        {
            if (H.empty())
                T = _("%1 last week");
            if (H.empty())
                H = N;
        }
        else if (d < -7)
        {
            T = FillWeeks(_("%1 %2 weeks ago"), -W);
            H = N;
        }
        else if (d < 7)
        {
            if (H.empty())
                H = N;
        }
        else if (d < 14 && W < 2)
        {
            T = _("%1 next week");
            H = N;
        }
        else
        {
            T = FillWeeks(_("%1 in %2 weeks"), W);
            H = N;
        }
    }

    wxString text;
    if (format.empty() || format.CmpNoCase(L"default") == 0 || format.CmpNoCase(CDefaultFormat::Translated()) == 0)
    {
        text = T;
        text.Replace(L"%1", H);
    }
    else
    {
        // Wide literals: a narrow one is converted through the locale at each use.
        text = format;
        text.Replace(L"%D", wxString::Format(L"%i", d));
        wxString full = T;
        full.Replace(L"%1", H);
        text.Replace(L"%HF", full);
        text.Replace(L"%HS", H);
        wxString end = T;
        end.Replace(L"%s ", wxString());
        text.Replace(L"%HE", end);
    }
    text.Replace(L"%1", wxString());
    text.Replace(L"%2", wxString());
    if (text.empty())
        return text;
    const wxString safe = CUtil::EncodeDateString(text);
    try
    {
        return date.Format(safe);
    }
    catch (...)
    {
        CLog::ErrorArgs("wxDateTime::Format() crashed. Format: %s", safe);
        return text;
    }
}
