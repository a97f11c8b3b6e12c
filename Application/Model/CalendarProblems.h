#pragma once
// CCalendarProblems: which troubles of each calendar the user has been told of. A source reports
// a trouble by its kind whenever it meets it (every poll of a server that is away meets it
// again); the user hears of each kind once per calendar, and of another kind when the trouble
// changes. Once the part of the calendar that failed works again, its kinds are cleared, so the
// next failure of that kind is told once more.
//
// GUI thread only (the control window keeps the one instance).
#include <map>

#include <wx/string.h>

// The kinds of trouble, as bits so that a source clears several at once.
enum eCalendarProblem
{
    CALENDAR_PROBLEM_NONE = 0,
    CALENDAR_PROBLEM_UNREACHABLE = 0x1,   // the server cannot be reached, or stopped answering
    CALENDAR_PROBLEM_SIGN_IN = 0x2,       // the server refused the user name or password
    CALENDAR_PROBLEM_DOWNLOAD = 0x4,      // the server refused the calendar file
    CALENDAR_PROBLEM_BAD_DATA = 0x8,      // what came is not a calendar (empty, unreadable, too large)
    CALENDAR_PROBLEM_UPLOAD = 0x10,       // the server did not take the changes
    CALENDAR_PROBLEM_WRITE = 0x20,        // the calendar file could not be written (a full disk, say)
    // What a download that worked clears.
    CALENDAR_PROBLEMS_OF_READING = CALENDAR_PROBLEM_UNREACHABLE | CALENDAR_PROBLEM_SIGN_IN |
                                   CALENDAR_PROBLEM_DOWNLOAD | CALENDAR_PROBLEM_BAD_DATA,
    // What an upload that worked clears.
    CALENDAR_PROBLEMS_OF_UPLOADING = CALENDAR_PROBLEM_UNREACHABLE | CALENDAR_PROBLEM_SIGN_IN | CALENDAR_PROBLEM_UPLOAD,
};

class CCalendarProblems
{
public:
    // True when the user is to be told: the calendar has not told this kind since it was last
    // cleared. The kind counts as told from now on. CALENDAR_PROBLEM_NONE is never told.
    [[nodiscard]] bool Report(const wxString& calendar, int kind);
    // Those kinds of the calendar are over; true when one of them had been told.
    bool Clear(const wxString& calendar, int kinds);
    // The kinds told and not cleared (bits of eCalendarProblem).
    int GetTold(const wxString& calendar) const;

private:
    std::map<wxString, int> m_Told;   // no entry: nothing told
};
