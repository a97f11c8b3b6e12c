/*
 * Keeps one bit mask per calendar name, and drops the entry once its last bit is cleared.
 */
#include "Application/Model/CalendarProblems.h"

bool CCalendarProblems::Report(const wxString& calendar, int kind)
{
    if (kind == CALENDAR_PROBLEM_NONE)
        return false;
    int& told = m_Told[calendar];
    // Several kinds count as told only when all their bits are set: after 0x1, reporting 0x3 still
    // returns true.
    if ((told & kind) == kind)
        return false;
    told |= kind;
    return true;
}

bool CCalendarProblems::Clear(const wxString& calendar, int kinds)
{
    auto found = m_Told.find(calendar);
    if (found == m_Told.end() || (found->second & kinds) == 0)
        return false;
    found->second &= ~kinds;
    if (found->second == 0)
        m_Told.erase(found);
    return true;
}

int CCalendarProblems::GetTold(const wxString& calendar) const
{
    auto found = m_Told.find(calendar);
    return found == m_Told.end() ? CALENDAR_PROBLEM_NONE : found->second;
}
