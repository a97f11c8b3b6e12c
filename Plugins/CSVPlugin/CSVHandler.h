#pragma once
// CCSVFormatHandler: the source type "Comma Separated Values". It holds no calendar and runs no
// thread: it turns the rows of a CSV file into new events and tasks (Import) and events or tasks
// into the rows of a CSV file (Export), in the column vocabulary that common calendar and task
// programs use ("Subject", "Start Date", "Start Time", "Due Date", "% Complete", ...).
//
// Import: a row with an "End Date" becomes an event, any other row a task. Dates are three
// numbers; whether the month comes before the day is decided by the first "Start Date" that
// settles it (a number above 12) and kept by the handler for later files. Times are read as
// people write them: "10:30", "10:30:15", "1:30:00 PM". A field that cannot be read is logged
// and left out; the row is still imported. Blank lines make no item.
//
// Export: one row per item, and for a recurring item one row per occurrence in the export
// range (EXDATEs left out). Each time is written as the local date and time of its own instant,
// so occurrences on either side of a daylight-saving change keep their clock; dates carry four
// year digits in the locale's order, numbers always use ".".
//
// The export range lives only in the object (set through the two date rows of GetSettings and
// SetSettings). GUI thread only.

#include <libical/ical.h>
#include <wx/datetime.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"

class CCSVFile;

enum REVERSE
{
    REVERSE_DUNNO = 0,   // not decided
    REVERSE_YES = 1,     // month before day
    REVERSE_NO = 2,      // day before month
};

enum
{
    CSV_SETTINGS_START_DATE = 0,
    CSV_SETTINGS_END_DATE = 1,
    CSV_SETTINGS_LAST = 2,
};

class CCSVFormatHandler : public CCalendarHandler
{
public:
    CCSVFormatHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // The constructor that start-up registers with the table of source types for
    // "Comma Separated Values"; the caller owns the handler.
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    ~CCSVFormatHandler() override;

    // Appends one new event or task per data row; the caller owns them. False, with a warning
    // and nothing appended, when the file cannot be read, has a row with too many fields or
    // lacks the "Subject" or "Start Date" column.
    bool Import(CIcalComponentArray& components, const wxString& file) override;
    // True when the path ends in "csv" in any case.
    bool CanImport(const wxString& file) override;
    // Writes the events or tasks that fall into the export range. False for an empty list
    // (no file is written) and when the file cannot be written. The components are only read.
    bool Export(const CIcalComponentArray& components, const wxString& file) override;
    wxString GetImportString() override;
    wxString GetExportString() override;
    // The two date rows "Start date" and "End date" ("%Y-%m-%d").
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    // Reads the range from the two rows; a text that is not such a date keeps that bound.
    void SetSettings(CalendarHandlerSetting** rows) override;

    const wxDateTime& GetStartDate() const { return m_StartDate; }
    const wxDateTime& GetEndDate() const { return m_EndDate; }
    REVERSE GetReverseDate() const { return m_ReverseDate; }

    // ---- Reading values (public for the tests) ------------------------------------------
    // The order a date text decides: a first number above 12 means day first, else a second
    // number above 12 month first, else nothing.
    static REVERSE ShouldMonthAndDateBeReversed(const wxString& text);
    // A floating date-time (or a date for an empty time text) from a date and a time text in
    // the order decided so far; the null time, with a warning, for a date that is not one.
    icaltimetype ParseDateTime(const wxString& date, const wxString& time) const;
    // "% Complete" as a whole percentage (0.25 and "25%" give 25); false when no number.
    static bool ParsePercent(const wxString& text, int& percent);

    // ---- Writing values ---------------------------------------------------------------
    // Date and time texts of a value in local time; a null or invalid value leaves both.
    static void ConvertDateTime(icaltimetype value, icaltimezone* zone, wxString& date, wxString& time);
    // The locale's date format with a four-digit year, and its time format.
    static wxString GetDateFormat();
    static wxString GetTimeFormat();

private:
    void Log(int level, const wxString& text) const;
    template <typename... Args> void LogArgs(int level, const wxString& format, const Args&... args) const
    {
        Log(level, CLog::Format(format, args...));
    }

    icalcomponent* CreateItem(const CCSVFile& file, size_t row) const;
    void CreateItemRows(CCSVFile& file, icalcomponent* component, bool bTask);
    // Whether an item with that start and end (in the zone) touches the export range.
    bool CheckRange(icaltimetype start, icaltimetype end, icaltimezone* zone) const;
    // The local date of a value as year * 10000 + month * 100 + day; 0 for none.
    static int LocalDateKey(icaltimetype value, icaltimezone* zone);
    wxArrayString CreateRow(icalcomponent* component, bool bTask, const icaltimetype& start, const icaltimetype& end);

    wxDateTime m_StartDate;   // first day of the export range; invalid: no lower bound
    wxDateTime m_EndDate;     // last day; invalid: no upper bound
    CalendarHandlerSetting* m_Settings[CSV_SETTINGS_LAST + 1];
    REVERSE m_ReverseDate = REVERSE_DUNNO;
};
