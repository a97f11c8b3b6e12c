// The texts the item list shows, sorts and filters its rows by: recurrence, status, class and
// priority words, the date line, and whether a row still lies ahead.
#include "Application/Manager/ComponentListBox.h"

#include <cstdlib>

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Model/Util.h"

// Recurrence kinds without a case here, a row that does not repeat among them, give an empty text.
wxString CComponentListBox::GetRecurrenceText(const ListBoxComponent* pListBoxComponent)
{
    switch (pListBoxComponent->recurring)
    {
    case ICAL_DAILY_RECURRENCE:
        return _("Daily");
    case ICAL_WEEKLY_RECURRENCE:
        return _("Weekly");
    case ICAL_MONTHLY_RECURRENCE:
        return _("Monthly");
    case ICAL_YEARLY_RECURRENCE:
        return _("Yearly");
    default:
        return wxString();
    }
}

// With bForFilter the bare word comes back, without date or percentage. The four words for
// completed, needs action, cancelled and in progress are the same ones FilterText puts after
// "status:", so a change to one belongs in the other too.
wxString CComponentListBox::GetStatusText(const ListBoxComponent* pListBoxComponent, bool bForFilter)
{
    switch (pListBoxComponent->status)
    {
    case ICAL_STATUS_COMPLETED:
        if (!bForFilter && pListBoxComponent->completed.IsValid())
            return _("Completed") + " (" + CUtil::FormatDate(pListBoxComponent->completed, false) + ")";
        return _("Completed");
    case ICAL_STATUS_NEEDSACTION:
        return _("Needs Action");
    case ICAL_STATUS_CANCELLED:
        return _("Cancelled");
    case ICAL_STATUS_INPROCESS:
        if (bForFilter)
            return _("In Progress");
        // The doubled percent sign prints one: percents of 40 gives "In Progress (40%)".
        return _("In Progress") + wxString::Format(" (%i%%)", static_cast<int>(pListBoxComponent->percents));
    case ICAL_STATUS_NONE:
        return _("None");
    default:
        return wxString();
    }
}

// The unnamed flag changes nothing: a class reads the same in the list and in a filter.
wxString CComponentListBox::GetClassText(const ListBoxComponent* pListBoxComponent, bool)
{
    switch (pListBoxComponent->classValue)
    {
    case ICAL_CLASS_PUBLIC:
        return _("Public");
    case ICAL_CLASS_PRIVATE:
        return _("Private");
    case ICAL_CLASS_CONFIDENTIAL:
        return _("Confidential");
    case ICAL_CLASS_NONE:
        return _("Default");
    default:
        return wxString();
    }
}

// Zero has to be tested before the "<= 4" case, which would otherwise call it high. So 0 is none,
// 1 to 4 high, 5 normal and 6 upwards low.
wxString CComponentListBox::GetPriorityText(const ListBoxComponent* pListBoxComponent, bool bForFilter)
{
    const int priority = pListBoxComponent->priority;
    if (priority == 0)
        return bForFilter ? _("None") : _("No priority");
    if (priority == 5)
        return bForFilter ? _("Normal") : _("Normal priority");
    if (priority <= 4)
        return bForFilter ? _("High") : _("High priority");
    return bForFilter ? _("Low") : _("Low priority");
}

// Builds the line from left to right. A timed row from 10:00 to 11:30 on one day gives both times
// and then the date once; if it ends on another day, each time stands before its own date.
wxString CComponentListBox::FormatDateString(const ListBoxComponent* pListBoxComponent)
{
    const ListBoxComponent& row = *pListBoxComponent;
    wxString text;
    bool endWritten = false;
    if (row.dtStart.IsValid())
    {
        if (!row.bAllDay)
        {
            text += CUtil::FormatTime(row.dtStart);
            if (row.dtEnd.IsValid() && row.dtEnd.IsSameDate(row.dtStart))
            {
                if (row.dtEnd.GetHour() != row.dtStart.GetHour() || row.dtEnd.GetMinute() != row.dtStart.GetMinute())
                    text += " - " + CUtil::FormatTime(row.dtEnd) + "  ";
                // Set even when start and end fall in the same minute, so that the block below
                // does not write the same day's end again.
                endWritten = true;
            }
            text += " ";
        }
        text += CUtil::FormatDate(row.dtStart, false);
    }
    // An end that is not after the start is left out here; a row with an end alone shows just
    // that.
    if (row.dtEnd.IsValid() && !endWritten && (!row.dtStart.IsValid() || row.dtEnd > row.dtStart))
    {
        if (!text.empty())
            text += " - ";
        if (!row.bAllDay)
            text += CUtil::FormatTime(row.dtEnd) + " ";
        text += CUtil::FormatDate(row.dtEnd, false);
    }
    if (!text.empty())
        text += "  -  ";
    for (const wxString& calendar : row.GetCalendars())
        text += "[" + calendar + "] ";
    // The sign of the sort column is dropped, so 11 and -11 both add the created time, 12 and -12
    // the modified time.
    const int key = std::abs(c_SortColumn);
    if (key == 11 || key == 12)
    {
        const wxDateTime& time = key == 11 ? row.dtCreated : row.dtModified;
        if (!text.empty())
            text += "  -  ";
        text += key == 11 ? _("Created: ") : _("Modified: ");
        text += time.IsValid() ? CUtil::FormatDate(time, false) + " " + CUtil::FormatTime(time) : _("Unknown");
    }
    return text;
}

// True for a row that starts or ends after the reference moment, so one already running counts, as
// does one due later today. A row without dates counts as well.
bool CComponentListBox::IsLaterThanToday(const ListBoxComponent* pListBoxComponent)
{
    wxDateTime reference = CClock::Now();
    // An all-day row starting today at 00:00 would already be past at 15:00. Measured against
    // yesterday 15:00 it still lies ahead, while one that started yesterday at 00:00 does not.
    if (pListBoxComponent->bAllDay)
        reference -= wxDateSpan::Day();
    if (pListBoxComponent->dtStart.IsValid() && pListBoxComponent->dtStart > reference)
        return true;
    if (pListBoxComponent->dtEnd.IsValid() && pListBoxComponent->dtEnd > reference)
        return true;
    return !pListBoxComponent->dtStart.IsValid() && !pListBoxComponent->dtEnd.IsValid();
}
