// The editor's recurrence page: the monthly forms offered for the reference date, the page
// turned into the item's RRULE and EXDATE properties and back, and the exception list.
//
// What the page writes is what the user sees: a rule it cannot show (several rules, an hourly
// one, parts it has no control for, an UNTIL that falls between occurrences) stays as it was
// read, its controls disabled, with a note on the page; a rule the user did not touch is not
// rewritten either. Whether the page can show a rule is decided by libical's own iterator: the
// page's rule must give the same occurrences as the item's.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
// The monthly forms, by index: 0 the day of the month, 1 the nth weekday, 2 the last such weekday,
// 3 the first workday, 4 the last workday, 5 the last day. The index is the place in m_RadioMonth
// and the bit in m_VisibleMonths, so the order must stay the same throughout.
constexpr int c_Forms = 6;
// Occurrences compared when deciding whether the page can show a rule that does not end sooner.
constexpr int c_ComparedOccurrences = 500;

// libical's weekday of a weekday index (0 Sunday .. 6 Saturday) and back.
icalrecurrencetype_weekday IcalWeekday(int weekday)
{
    // Adding 7 before the remainder lets callers pass a weekday shifted by a day: -1 becomes 6
    // (Saturday) and 7 becomes 0 (Sunday).
    return static_cast<icalrecurrencetype_weekday>(ICAL_SUNDAY_WEEKDAY + (weekday + 7) % 7);
}

int WeekdayIndex(short encoded)
{
    return static_cast<int>(icalrecurrencetype_day_day_of_week(encoded)) - ICAL_SUNDAY_WEEKDAY;
}

// A BYDAY entry: the weekday at a position in the month (0: every such weekday).
short EncodeDay(int weekday, int position)
{
    // libical packs position and weekday into one number whose sign is the position's. The second
    // Tuesday is 2 * 8 + 3 = 19, the last Friday -(1 * 8 + 6) = -14.
    const int value = std::abs(position) * 8 + IcalWeekday(weekday);
    return static_cast<short>(position < 0 ? -value : value);
}

// The number of entries of a BY part (up to its end mark).
template <size_t N> int Count(const short (&part)[N])
{
    // The size is tested first because a completely filled part has no end mark.
    int n = 0;
    while (n < static_cast<int>(N) && part[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// A DATE value of the date of a date-time (libical's iterator repeats the first date of a
// DATE whose time fields are not zero).
icaltimetype DateOf(const wxDateTime& time)
{
    icaltimetype date = icaltime_null_time();
    date.is_date = 1;
    date.year = time.GetYear();
    date.month = time.GetMonth() + 1;
    date.day = time.GetDay();
    return date;
}

// The exact moment of a date-time on the item's clock (the zone's, or the computer's without
// one) in UTC.
icaltimetype UtcOf(const wxDateTime& time, icaltimezone* zone)
{
    return icaltime_convert_to_zone(CTimeConverter::IcalTimeFromDateTime(time, false, zone),
                                    icaltimezone_get_utc_timezone());
}

// -1, 0 or 1: the UTC date of the moment against its local date.
int UtcDateShift(const wxDateTime& time)
{
    // Whole dates are compared, not days, so that month ends come out right: 1 June 01:00 at UTC+2
    // is 31 May in UTC, and 20240431 < 20240501 (months count from 0) gives -1.
    const wxDateTime::Tm utc = time.GetTm(wxDateTime::UTC);
    const wxDateTime::Tm local = time.GetTm();
    const long a = utc.year * 10000L + utc.mon * 100L + utc.mday;
    const long b = local.year * 10000L + local.mon * 100L + local.mday;
    return a < b ? -1 : a > b ? 1 : 0;
}

// The rule as RRULE text, for comparing and logging. The copy is there because libical takes a
// pointer it may write through; the _r function hands over its buffer, which has to be freed here.
wxString RuleText(const icalrecurrencetype& rule)
{
    icalrecurrencetype copy = rule;
    char* text = icalrecurrencetype_as_string_r(&copy);
    const wxString result = text ? wxString::FromUTF8(text) : wxString();
    free(text);
    return result;
}

// Whether two rules from one start give the same occurrences (the first few hundred of a
// rule without an earlier end).
bool SameOccurrences(const icalrecurrencetype& a, const icalrecurrencetype& b, const icaltimetype& start)
{
    // Both iterators are stepped together from the same start. A rule libical refuses to iterate
    // counts as different.
    icalrecur_iterator* first = icalrecur_iterator_new(a, start);
    icalrecur_iterator* second = icalrecur_iterator_new(b, start);
    bool same = first != nullptr && second != nullptr;
    for (int n = 0; same && n < c_ComparedOccurrences; ++n)
    {
        const icaltimetype x = icalrecur_iterator_next(first);
        const icaltimetype y = icalrecur_iterator_next(second);
        // When one rule ends, the other must end at the same step: three occurrences against four
        // are not the same series.
        if (icaltime_is_null_time(x) || icaltime_is_null_time(y))
        {
            same = icaltime_is_null_time(x) && icaltime_is_null_time(y);
            break;
        }
        same = icaltime_compare(x, y) == 0;
    }
    if (first)
        icalrecur_iterator_free(first);
    if (second)
        icalrecur_iterator_free(second);
    return same;
}

// Every property of the kind as the file holds it, in order.
wxString PropertiesText(icalcomponent* item, icalproperty_kind kind)
{
    // The text serves as a fingerprint: it is stored when the item is read and compared on saving,
    // so a property changed, added or reordered in between shows up as a difference.
    wxString text;
    for (icalproperty* property = icalcomponent_get_first_property(item, kind); property;
         property = icalcomponent_get_next_property(item, kind))
        text += wxString::FromUTF8(icalproperty_as_ical_string(property));
    return text;
}

// Works for check boxes and radio buttons alike; a control the layout does not have counts as not
// ticked.
template <typename T> bool Ticked(T* control)
{
    return control != nullptr && control->GetValue();
}
}   // namespace

// Fits the page to the reference date: ticks its weekday, labels the monthly forms that describe
// it and notes which of them to show. The date handlers pass false for bInitializing;
// ParseRecurrence passes true after it has set the controls from the item's rule.
void CDialogComponent::InitializeRecurrence(const wxDateTime& date, bool bInitializing)
{
    if (m_RadioMonth[0] == nullptr || !date.IsValid())
        return;
    // A new reference date starts the weekdays afresh. While a rule is being read they must stay,
    // since ParseRecurrence has just ticked them.
    if (!bInitializing)
        for (wxCheckBox* box : m_CheckWeekday)
            if (box)
                box->SetValue(false);
    const int weekday = static_cast<int>(date.GetWeekDay());
    // UpdateRecurrenceControls locks this weekday's box, so the user cannot untick the day the
    // series itself falls on.
    m_DisabledWeekday = weekday;
    if (m_CheckWeekday[weekday])
        m_CheckWeekday[weekday]->SetValue(true);

    const int day = date.GetDay();
    const int last = wxDateTime::GetNumberOfDays(date.GetMonth(), date.GetYear());
    const wxString weekdayName = CUtil::GetWeekdayName(weekday, false, false, true);
    const wxString ordinals[] = {_("first"), _("second"), _("third"), _("fourth"), _("fifth")};
    const auto offer = [this](int form, const wxString& label) {
        if (m_RadioMonth[form] == nullptr)
            return;
        m_RadioMonth[form]->SetLabel(label);
        m_VisibleMonths |= 1 << form;
    };
    const auto weekend = [&date](int days) { return CUtil::IsWeekend(date + wxDateSpan::Days(days)); };
    // Cleared before the forms are offered, or forms that fitted the previous date would stay
    // visible.
    m_VisibleMonths = 0;
    offer(0, wxString::Format(_("On the %s day of the month"), CUtil::GetOrdinalNumber(day)));
    // The week of the month by whole sevens: the 15th gives 14 / 7 = 2, \"third\", and the 31st
    // gives 30 / 7 = 4, \"fifth\".
    offer(1, wxString::Format(_("On the %s %s of the month"), ordinals[(day - 1) / 7], weekdayName));
    // The last such weekday lies in the final seven days, in a month of 30 days from the 24th on.
    if (last - day <= 6)
        offer(2, wxString::Format(_("On the last %s of the month"), weekdayName));
    const bool workday = !weekend(0);
    // The 2nd or 3rd qualifies when only weekend days come before it: with the 1st a Saturday,
    // Monday the 3rd is the first workday.
    if (workday && (day == 1 || (day == 2 && weekend(-1)) || (day == 3 && weekend(-1) && weekend(-2))))
        offer(3, _("On the first weekday of the month"));
    // The mirror image at the month's end: in a month of 31 days, Friday the 29th is the last
    // workday.
    if (workday &&
        (day == last || (day == last - 1 && weekend(1)) || (day == last - 2 && weekend(1) && weekend(2))))
        offer(4, _("On the last weekday of the month"));
    if (day == last)
        offer(5, _("On the last day of the month"));

    // Neither the until date nor the date offered as an exception lies before the series.
    for (wxDatePickerCtrl* picker : {m_UntilDate, m_ExceptionDate})
        if (picker && GetDateValue(picker).IsValid() && GetDateValue(picker) < date.GetDateOnly())
            SetDateValue(picker, date);
}

// Turns the page's controls into a rule and leaves the item alone, so it also serves for
// comparisons and for finding the next occurrence. The date is the series' reference date; for a
// timed item a null zone means that the rule is meant for UTC times.
icalrecurrencetype CDialogComponent::CreateRecurrenceType(const wxDateTime& date, bool bIsDate,
                                                          icaltimezone* pTimeZone)
{
    icalrecurrencetype rule;
    // This fills the BY parts with end marks; a part not set below would otherwise be read as
    // garbage.
    icalrecurrencetype_clear(&rule);
    rule.interval = static_cast<short>(m_RepeatNumber ? std::max(1, m_RepeatNumber->GetValue()) : 1);
    // A rule may have a count or an end date but not both, so the count wins and the until date is
    // looked at only without it.
    if (Ticked(m_RepeatNumOfTimes))
        rule.count = m_NumOfTimes ? std::max(1, m_NumOfTimes->GetValue()) : 1;
    else if (Ticked(m_RepeatUntil) && GetDateValue(m_UntilDate).IsValid())
    {
        const wxDateTime until = GetDateValue(m_UntilDate);
        if (bIsDate)
            rule.until = DateOf(until);
        else
        {
            // Every occurrence on the until date, on the item's clock, belongs to the series.
            wxDateTime end = until;
            end.SetHour(23).SetMinute(59).SetSecond(59);
            // UNTIL of a timed series has to be in UTC: the end of 10 June at UTC+2 becomes
            // 21:59:59 UTC on 10 June.
            rule.until = UtcOf(end, pTimeZone);
        }
    }
    // A timed item without a zone is written in UTC: its weekdays and dates are UTC ones.
    const int shift = !bIsDate && pTimeZone == nullptr ? UtcDateShift(date) : 0;
    const int weekday = static_cast<int>(date.GetWeekDay());
    const int day = date.GetDay();
    // The order of the choices is daily, weekly, monthly, yearly; ParseRecurrence selects entries
    // by the same numbers. Without a selection the rule gets no frequency.
    switch (m_RepeatChoice ? m_RepeatChoice->GetSelection() : wxNOT_FOUND)
    {
    case 0:
        rule.freq = ICAL_DAILY_RECURRENCE;
        break;
    case 1:
    {
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        // The days in the order of the user's week; every second week or more on several days,
        // the weeks begin on the user's first day.
        const CConfig* config = CAppContext::Get().GetConfig();
        const wxString window = m_TriggerWindowName;
        // The setting is looked up by the first part of the window name and what follows its
        // second colon, \"a\" and \"c\" of \"a:b:c\". The remainder makes 0 and 7 both mean
        // Sunday.
        const bool fromSunday =
            config != nullptr &&
            config->FirstWeekday.Get(window.BeforeFirst(':'), window.AfterFirst(':').AfterFirst(':')) % 7 == 0;
        int n = 0;
        for (int i = 0; i < 7; ++i)
        {
            const int day = fromSunday ? i : (i + 1) % 7;
            // The shift moves the ticked day to its UTC weekday: Monday 01:00 at UTC+2 is still
            // Sunday in UTC, so 1 - 1 = 0 is written. Position 0 means every such weekday.
            if (Ticked(m_CheckWeekday[day]))
                rule.by_day[n++] = EncodeDay(day + shift, 0);
        }
        // The start of the week affects the dates only when weeks are skipped and several days are
        // ticked. Otherwise the Monday set by clearing the rule stays.
        if (rule.interval > 1 && n > 1 && fromSunday)
            rule.week_start = ICAL_SUNDAY_WEEKDAY;
        break;
    }
    case 2:
    {
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        // Form 0, or no form ticked, sets no BY part; the series then takes its day of the month
        // from the item's start.
        int form = 0;
        while (form < c_Forms && !Ticked(m_RadioMonth[form]))
            ++form;
        // The same count as in the label, but from 1: the 15th gives 14 / 7 + 1 = 3, the third
        // such weekday.
        if (form == 1)
            rule.by_day[0] = EncodeDay(weekday, (day - 1) / 7 + 1);
        else if (form == 2)
            rule.by_day[0] = EncodeDay(weekday, -1);
        else if (form == 3 || form == 4)
        {
            // Monday to Friday name all workdays of the month; the set position then picks the
            // first (1) or the last (-1) of them.
            for (int i = 0; i < 5; ++i)
                rule.by_day[i] = EncodeDay(1 + i, 0);
            rule.by_set_pos[0] = static_cast<short>(form == 3 ? 1 : -1);
        }
        else if (form == 5)
            rule.by_month_day[0] = -1;
        break;
    }
    case 3:
    {
        rule.freq = ICAL_YEARLY_RECURRENCE;
        // With a shift, day and month are those of the UTC date: 1 January 01:00 at UTC+2 is
        // written as 31 December.
        const wxDateTime::Tm on = shift != 0 ? date.GetTm(wxDateTime::UTC) : date.GetTm();
        rule.by_month_day[0] = static_cast<short>(on.mday);
        rule.by_month[0] = static_cast<short>(on.mon + 1);
        break;
    }
    default:
        break;
    }
    return rule;
}

// Decides whether the item's RRULE lines are left alone on saving. CreateRecurrence and
// GetTimeForm both ask here, so that the form of the times and the rule fit together; the answer
// depends on the RRULE lines and must be taken before they are removed.
bool CDialogComponent::RuleStaysAsRead(icalcomponent* pIcalComponent, const wxDateTime& date, bool bIsDate,
                                       icaltimezone* pTimeZone)
{
    // With Repeat unticked there is something to change only while the item still has a rule.
    if (!Ticked(m_Repeat))
        return !CUtil::HasProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
    // What the item holds stays while it is what the editor read and the user left it alone.
    const bool asRead = m_HadRule && date == m_ReadReference && bIsDate == m_ReadIsDate;
    const bool ruleAsRead = m_HadRule && PropertiesText(pIcalComponent, ICAL_RRULE_PROPERTY) == m_ReadRuleLines;
    // A rule the page cannot show stays even when the date changed. One it can show stays while
    // date, kind and page are unchanged; the page's rule is compared with m_ReadRule, the page's
    // own rendering after reading, not with the item's text, which may be written differently.
    return (ruleAsRead && m_RuleKept) ||
           (ruleAsRead && asRead && RuleText(CreateRecurrenceType(date, bIsDate, pTimeZone)) == m_ReadRule);
}

// Stores what GetTimeForm compares later: the times as the controls show them and as the item
// holds them. The controls must already show the item, since TimesShown reads them.
void CDialogComponent::RememberReadTimes(icalcomponent* pIcalComponent)
{
    m_ReadTimesShown = TimesShown();
    m_ReadTimeLines.clear();
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY, ICAL_DURATION_PROPERTY})
        m_ReadTimeLines += PropertiesText(pIcalComponent, kind);
}

// Joins what decides about the written times into one string, so that one comparison finds a
// change. An invalid time is shown as \"-\"; a switch to or from a Google calendar counts as a
// change too.
wxString CDialogComponent::TimesShown() const
{
    const auto shown = [](const wxDateTime& time) { return time.IsValid() ? time.FormatISOCombined() : wxString("-"); };
    return shown(GetStart()) + "|" + shown(GetEnd(false)) + "|" + (IsAllDay() ? "1" : "0") +
           (Ticked(m_StartCheck) ? "1" : "0") + (Ticked(m_DueCheck) ? "1" : "0") +
           (IsGoogleChoice(GetSelectedCalendars()) ? "1" : "0");
}

// How the times are to be written: unchanged (TIMES_KEPT), in UTC (TIMES_UTC) or in the item's
// zone (TIMES_ZONE). A rule that is rewritten gets zone times, as its weekdays and dates are then
// those of the zone's clock.
CDialogComponent::eTimeForm CDialogComponent::GetTimeForm(icalcomponent* pIcalComponent, const wxDateTime& date,
                                                          bool bIsDate, icaltimezone* pTimeZone)
{
    if (pIcalComponent == nullptr || !RuleStaysAsRead(pIcalComponent, date, bIsDate, pTimeZone))
        return TIMES_ZONE;
    wxString lines;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY, ICAL_DURATION_PROPERTY})
        lines += PropertiesText(pIcalComponent, kind);
    // The item built holds the times read (not a new item, nor one a sync changed meanwhile).
    if (!m_ReadTimesShown.empty() && TimesShown() == m_ReadTimesShown && lines == m_ReadTimeLines)
        return TIMES_KEPT;
    // The rule stays but the times changed: a UTC item's rule counts in UTC days, so its new times
    // must be UTC too. All-day items have no clock time to convert.
    return m_ItemInUTC && pTimeZone != nullptr && !bIsDate ? TIMES_UTC : TIMES_ZONE;
}

// Writes a start, end or due time in the form GetTimeForm chose. The value is on the clock of
// pTimeZone even when it is to be stored in UTC.
void CDialogComponent::SetTimeProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime value,
                                       bool bIsDate, icaltimezone* pTimeZone, bool bUtc)
{
    CUtil::SetProperty(pIcalComponent, kind, &value, bIsDate, bUtc ? nullptr : pTimeZone);
    // Dates, invalid values and times without a zone are finished here. A UTC time with a zone
    // needs its own conversion, since 10:00 on a clock at UTC+2 has to be stored as 08:00 UTC.
    if (!bUtc || bIsDate || pTimeZone == nullptr || !value.IsValid())
        return;
    // The property just written is replaced, so that the item does not end up with two of the
    // kind.
    CUtil::RemoveProperty(pIcalComponent, kind);
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_datetime(UtcOf(value, pTimeZone)));
    icalcomponent_add_property(pIcalComponent, property);
}

// Writes the page into the item: first the rule, then the exceptions, both left as they are where
// nothing changed. The date has to be the series' reference date, as the exceptions take their
// time of day from it.
void CDialogComponent::CreateRecurrence(icalcomponent* pIcalComponent, const wxDateTime& date, bool bIsDate,
                                        icaltimezone* pTimeZone, bool bUtcTimes)
{
    if (pIcalComponent == nullptr)
        return;
    if (!Ticked(m_Repeat))
    {
        // Only a series the user stopped loses its exceptions; an item without a rule keeps
        // them (its added dates may have exceptions of their own).
        const bool series = CUtil::HasProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
        // Whether there was a series is found out before the rule goes, because afterwards the
        // item can no longer tell.
        CUtil::RemoveProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
        if (series)
            CUtil::RemoveProperty(pIcalComponent, ICAL_EXDATE_PROPERTY);
        return;
    }
    if (!RuleStaysAsRead(pIcalComponent, date, bIsDate, pTimeZone))
    {
        // This removes every RRULE of the item, so that the page's rule is the only one left.
        CUtil::RemoveProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
        icalcomponent_add_property(pIcalComponent, icalproperty_new_rrule(CreateRecurrenceType(date, bIsDate, pTimeZone)));
    }
    // The exception lines stay as they are while start and kind are those read, the list was not
    // edited and the item still holds the lines read. A moved start needs new ones, since an
    // exception must match the exact time of its occurrence.
    const bool asRead = m_HadRule && date == m_ReadReference && bIsDate == m_ReadIsDate;
    if (asRead && !m_ExceptionsChanged && PropertiesText(pIcalComponent, ICAL_EXDATE_PROPERTY) == m_ReadExceptionLines)
        return;

    CUtil::RemoveProperty(pIcalComponent, ICAL_EXDATE_PROPERTY);
    const icaltimetype startUtc = UtcOf(date, pTimeZone);
    for (const wxDateTime& exception : m_ExceptionArray)
    {
        icaltimetype value;
        if (bIsDate)
            value = DateOf(exception);
        else
        {
            // The list holds bare dates; the time of day comes from the series, because an EXDATE
            // at another time would exclude nothing.
            wxDateTime at = exception.GetDateOnly();
            at.SetHour(date.GetHour()).SetMinute(date.GetMinute()).SetSecond(date.GetSecond());
            value = UtcOf(at, pTimeZone);
            if (pTimeZone == nullptr || bUtcTimes)
            {
                // A series in UTC keeps its UTC time of day across clock changes: the occurrence
                // is the one at that time whose date on the item's clock is the exception's.
                for (int offset : {0, -1, 1})
                {
                    const wxDateTime utcDay = exception.GetDateOnly() + wxDateSpan::Days(offset);
                    // A series at 23:30 UTC starts on 10 January at 00:30 (UTC+1). For the
                    // exception 10 July (UTC+2) the local time would give 22:30 UTC, which is no
                    // occurrence. The candidate 10 July 23:30 UTC falls on 11 July locally; 9 July
                    // 23:30 UTC falls on the 10th and is taken.
                    icaltimetype candidate = startUtc;
                    candidate.year = utcDay.GetYear();
                    candidate.month = utcDay.GetMonth() + 1;
                    candidate.day = utcDay.GetDay();
                    if (CTimeConverter::DateTimeFromIcalTime(candidate, pTimeZone).IsSameDate(exception))
                    {
                        value = candidate;
                        break;
                    }
                }
            }
        }
        icalproperty* property = icalproperty_new(ICAL_EXDATE_PROPERTY);
        // The value type follows the item: DATE for an all-day series, a UTC date-time for a timed
        // one. The item gets one EXDATE property per exception.
        icalproperty_set_value(property, value.is_date ? icalvalue_new_date(value) : icalvalue_new_datetime(value));
        icalcomponent_add_property(pIcalComponent, property);
    }
}

// Sets the page from the item's first rule and its exceptions, then checks that the page gives the
// same series back; if not, m_RuleKept locks the rule. On the way it stores what RuleStaysAsRead
// and CreateRecurrence compare when saving.
void CDialogComponent::ParseRecurrence(CalendarComponent* pComponent, const wxDateTime& dtStartTime, bool bIsDate,
                                       bool bIsUTC)
{
    // Reset before the early return, so that an editor without an item does not carry on with the
    // state of an earlier rule.
    m_HadRule = false;
    m_RuleKept = false;
    m_ReadRule.clear();
    m_ExceptionsChanged = false;
    m_ReadReference = dtStartTime;
    m_ReadIsDate = bIsDate;
    icalcomponent* item = pComponent ? pComponent->component : nullptr;
    if (item == nullptr)
        return;
    m_ReadRuleLines = PropertiesText(item, ICAL_RRULE_PROPERTY);
    m_ReadExceptionLines = PropertiesText(item, ICAL_EXDATE_PROPERTY);
    icaltimezone* own = CTimeConverter::CheckForTimeZone(item);
    // The zone whose clock the editor shows: the item's own unless that is UTC, else the one found
    // for the component.
    icaltimezone* shownZone = own && !CUtil::IsUTC(own) ? own : CTimeConverter::FindTimeZone(pComponent);

    icalproperty* property = icalcomponent_get_first_property(item, ICAL_RRULE_PROPERTY);
    icalrecurrencetype read;
    icalrecurrencetype_clear(&read);
    if (property != nullptr)
    {
        m_HadRule = true;
        read = icalproperty_get_rrule(property);
        const int days = Count(read.by_day);
        const auto tick = [this](int choice) {
            if (m_Repeat)
                m_Repeat->SetValue(true);
            if (m_RepeatChoice && choice < static_cast<int>(m_RepeatChoice->GetCount()))
                m_RepeatChoice->SetSelection(choice);
        };
        // Ticks one monthly form and unticks the others; -1 matches none of them.
        const auto month = [this](int form) {
            for (int i = 0; i < c_Forms; ++i)
                if (m_RadioMonth[i])
                    m_RadioMonth[i]->SetValue(i == form);
        };
        switch (read.freq)
        {
        case ICAL_DAILY_RECURRENCE:
            tick(0);
            break;
        case ICAL_WEEKLY_RECURRENCE:
        {
            tick(1);
            int shift = 0;
            const icaltimetype start = CTimeConverter::GetComponentTime(item, m_Todo ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY);
            // The rule's weekdays are UTC ones, the boxes show local ones. Sunday 23:00 UTC shown
            // as Monday 01:00 gives 1 < 23, shift 1, and Sunday's entry ticks Monday. This undoes
            // the shift CreateRecurrenceType applies.
            if (bIsUTC && !icaltime_is_null_time(start))
            {
                const icaltimetype utc = icaltime_convert_to_zone(start, icaltimezone_get_utc_timezone());
                if (utc.day != dtStartTime.GetDay())
                    shift = dtStartTime.GetHour() < utc.hour ? 1 : -1;
            }
            for (wxCheckBox* box : m_CheckWeekday)
                if (box)
                    box->SetValue(false);
            // Adding 7 keeps the index in range when Sunday (0) shifts back to Saturday (6). A
            // rule without weekdays ticks nothing here; InitializeRecurrence adds the start's
            // weekday later.
            for (int i = 0; i < days; ++i)
                if (wxCheckBox* box = m_CheckWeekday[(WeekdayIndex(read.by_day[i]) + shift + 7) % 7])
                    box->SetValue(true);
            break;
        }
        case ICAL_MONTHLY_RECURRENCE:
        {
            tick(2);
            const int position = days > 0 ? icalrecurrencetype_day_position(read.by_day[0]) : 0;
            // True for exactly Monday to Friday in that order; other sets end up at form 1 and are
            // left to the comparison below.
            bool workdays = days == 5;
            for (int i = 0; workdays && i < 5; ++i)
                workdays = WeekdayIndex(read.by_day[i]) == 1 + i;
            const int setPos = Count(read.by_set_pos) > 0 ? read.by_set_pos[0] : 0;
            // This picks the nearest form and need not be exact. BYMONTHDAY=1,15 ends up at form
            // 0, whose rule gives one day a month; the comparison of occurrences then finds the
            // difference and the rule is kept.
            if (days == 0)
                month(Count(read.by_month_day) > 0 && read.by_month_day[0] == -1 ? 5 : 0);
            else if (days == 1 && position == -1)
                month(2);
            else if (workdays)
                month(setPos == 1 || position == 1 ? 3 : setPos == -1 || position == -1 ? 4 : -1);
            else
                month(1);
            break;
        }
        case ICAL_YEARLY_RECURRENCE:
            tick(3);
            break;
        default:
            // Hourly and finer rules have no form on the page.
            tick(0);
            m_RuleKept = true;
            break;
        }
        if (m_RepeatNumber)
            m_RepeatNumber->SetValue(wxString::Format("%i", std::max<int>(1, read.interval)));
        if (read.count != 0)
        {
            if (m_RepeatNumOfTimes)
                m_RepeatNumOfTimes->SetValue(true);
            if (m_NumOfTimes)
                m_NumOfTimes->SetValue(wxString::Format("%i", read.count));
        }
        else if (icaltime_is_null_time(read.until))
        {
            if (m_RepeatForever)
                m_RepeatForever->SetValue(true);
        }
        else
        {
            if (m_RepeatUntil)
                m_RepeatUntil->SetValue(true);
            // The end is shown as a date on the editor's clock: 21:59:59 UTC on 10 June appears as
            // 10 June at UTC+2.
            SetDateValue(m_UntilDate, CTimeConverter::DateTimeFromIcalTime(read.until, shownZone));
        }
        // The page shows the first rule; with more than one, writing it back would drop the
        // others.
        if (icalcomponent_count_properties(item, ICAL_RRULE_PROPERTY) > 1)
            m_RuleKept = true;
    }

    m_ExceptionArray.clear();
    for (icalproperty* exdate = icalcomponent_get_first_property(item, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(item, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype value;
        // An entry without a readable time is left out of the list; its line stays in the item as
        // long as the exceptions are not rewritten.
        if (!CTimeConverter::GetValueTime(exdate, value))
            continue;
        // A time given with a zone of its own is converted to the clock shown, so that the list
        // gets the day the user sees the occurrence on.
        if (!value.is_date && value.zone == nullptr)
            value.zone = CTimeConverter::GetTimeZoneOfProperty(exdate);
        const wxDateTime date = CTimeConverter::DateTimeFromIcalTime(value, value.zone ? shownZone : nullptr);
        if (date.IsValid())
            (void)AddExceptionDate(date.GetDateOnly());
    }
    RefreshExceptionList();

    if (!m_HadRule)
        return;
    // Has to come after the controls are set and before the comparison: it ticks the start's
    // weekday as well. A rule for Tuesdays with a start on a Monday thus gains the Monday, differs
    // from the item's and is kept.
    InitializeRecurrence(dtStartTime, true);
    // The page must give back the item's own occurrences, else the rule stays as it is.
    const icaltimetype start =
        CTimeConverter::GetComponentTime(item, m_Todo && CUtil::HasProperty(item, ICAL_DUE_PROPERTY) ? ICAL_DUE_PROPERTY
                                                                                                  : ICAL_DTSTART_PROPERTY);
    // For a UTC item the page's rule must be built with UTC weekdays, which a null zone asks for;
    // otherwise both rules would be a day apart near midnight.
    icaltimezone* pageZone = bIsUTC ? nullptr : (shownZone ? shownZone : icaltimezone_get_utc_timezone());
    if (!m_RuleKept && !icaltime_is_null_time(start) &&
        !SameOccurrences(read, CreateRecurrenceType(dtStartTime, bIsDate, pageZone), start))
        m_RuleKept = true;
    if (m_RuleKept)
        CLog::DebugArgs("The recurrence page cannot show the rule %s of %s; it is kept as it is", RuleText(read),
                        wxString::FromUTF8(icalcomponent_get_uid(item) ? icalcomponent_get_uid(item) : ""));
    // Built last, from the finished controls and with the calendar's zone that SaveItem also uses,
    // so that an untouched page gives the same text again on saving.
    m_ReadRule = RuleText(CreateRecurrenceType(dtStartTime, bIsDate, FindCalendarTimezone()));
}

// Callers pass dates without a time, so the comparison finds the same day. False means that the
// list did not change, for an invalid date or one already in it.
bool CDialogComponent::AddExceptionDate(const wxDateTime& date)
{
    if (!date.IsValid() || std::find(m_ExceptionArray.begin(), m_ExceptionArray.end(), date) != m_ExceptionArray.end())
        return false;
    m_ExceptionArray.push_back(date);
    return true;
}

// Row i of the list box is m_ExceptionArray[i], in the order of adding; OnExceptionDelete relies
// on that to find the dates of the selected rows.
void CDialogComponent::RefreshExceptionList()
{
    if (m_ExceptionList == nullptr)
        return;
    m_ExceptionList->Clear();
    const wxString format = CUtil::EncodeDateString("%#x");
    for (const wxDateTime& date : m_ExceptionArray)
        m_ExceptionList->Append(date.Format(format));
}

void CDialogComponent::OnExceptionAdd(wxCommandEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
    const wxDateTime picked = GetDateValue(m_ExceptionDate);
    if (!picked.IsValid())
        return;
    if (AddExceptionDate(picked.GetDateOnly()))
        m_ExceptionsChanged = true;
    // For a kept rule the controls do not describe the series, so no next occurrence can be worked
    // out from them.
    if (!m_RuleKept)
    {
        // The picker moves on to the next occurrence after the excepted one.
        const icaltimetype day = DateOf(picked);
        // The rule is built as an all-day one starting at the picked date, so neither zone nor
        // time of day can shift it: weekly on Mondays, picked 3 June 2024, the picker goes to 10
        // June.
        if (icalrecur_iterator* iterator = icalrecur_iterator_new(CreateRecurrenceType(picked, true, nullptr), day))
        {
            (void)icalrecur_iterator_next(iterator);
            // The first value, the picked day itself when it fits the rule, has been passed over.
            // With no further occurrence, such as a count of 1, the picker stays where it is.
            const icaltimetype next = icalrecur_iterator_next(iterator);
            icalrecur_iterator_free(iterator);
            if (!icaltime_is_null_time(next))
                SetDateValue(m_ExceptionDate, CTimeConverter::DateTimeFromIcalTime(next, nullptr));
        }
    }
    RefreshExceptionList();
    UpdateControls();
}

void CDialogComponent::OnExceptionDelete(wxCommandEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
    if (m_ExceptionList != nullptr)
    {
        wxArrayInt selected;
        m_ExceptionList->GetSelections(selected);
        // Sorted and then erased from the highest row down, because erasing moves the later dates
        // up: of rows 1 and 3, row 3 goes first and row 1 still means the same date.
        std::sort(selected.begin(), selected.end());
        for (size_t i = selected.size(); i-- > 0;)
        {
            const size_t index = static_cast<size_t>(selected[i]);
            if (index < m_ExceptionArray.size())
            {
                m_ExceptionArray.erase(m_ExceptionArray.begin() + static_cast<long>(index));
                m_ExceptionsChanged = true;
            }
        }
    }
    RefreshExceptionList();
    UpdateControls();
}

// Shows and enables the page's controls to match its state and changes no value. With bExceptions
// false the exception controls are disabled even for a repeating item.
void CDialogComponent::UpdateRecurrenceControls(bool bExceptions)
{
    if (m_Repeat == nullptr)
        return;
    const bool repeat = m_Repeat->IsChecked();
    // A rule the page cannot show locks the rule's controls, but Repeat itself is left alone so
    // that the user can still remove the series.
    const bool editable = repeat && !m_RuleKept;
    const int choice = m_RepeatChoice ? m_RepeatChoice->GetSelection() : wxNOT_FOUND;
    for (wxWindow* control : {static_cast<wxWindow*>(m_RepeatNumber), static_cast<wxWindow*>(m_RepeatChoice),
                              static_cast<wxWindow*>(m_RepeatForever), static_cast<wxWindow*>(m_RepeatNumOfTimes),
                              static_cast<wxWindow*>(m_RepeatUntil)})
        if (control)
            control->Enable(editable);
    if (m_NumOfTimes)
        m_NumOfTimes->Enable(editable && Ticked(m_RepeatNumOfTimes));
    if (m_UntilDate)
        m_UntilDate->Enable(editable && Ticked(m_RepeatUntil));
    for (int i = 0; i < 7; ++i)
    {
        if (m_CheckWeekday[i] == nullptr)
            continue;
        m_CheckWeekday[i]->Show(choice == 1);
        // The reference date's weekday stays ticked and locked, so that a weekly rule includes the
        // day the item falls on.
        m_CheckWeekday[i]->Enable(editable && i != m_DisabledWeekday);
    }
    for (int i = 0; i < c_Forms; ++i)
    {
        if (m_RadioMonth[i] == nullptr)
            continue;
        // A form shows for a monthly choice when its bit is set: m_VisibleMonths = 3 shows forms 0
        // and 1.
        m_RadioMonth[i]->Show(choice == 2 && (m_VisibleMonths & (1 << i)) != 0);
        m_RadioMonth[i]->Enable(editable);
    }

    // The exceptions depend on repeat and not on editable: they are stored apart from the rule, so
    // they can be changed for a kept rule too.
    for (wxWindow* control : {static_cast<wxWindow*>(m_ExceptionAdd), static_cast<wxWindow*>(m_ExceptionList),
                              static_cast<wxWindow*>(m_ExceptionDate)})
        if (control)
            control->Enable(repeat && bExceptions);
    if (m_ExceptionDelete)
    {
        wxArrayInt selected;
        // Deleting needs a selected row; the test for the list comes first because a layout may
        // lack it.
        m_ExceptionDelete->Enable(repeat && bExceptions && m_ExceptionList && m_ExceptionList->GetSelections(selected) > 0);
    }
    if (repeat && m_RuleKept)
        ShowInfoText(_("This repeat rule cannot be edited here. It is kept as it is; untick Repeat to remove it."),
                     true, false);
}
