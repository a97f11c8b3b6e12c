#pragma once
// The functions for calendar sources (API.h) for tests: a test binary that links the
// toskavelin_sourcesupport library gets these definitions in place of the application's.
// While a CSourceApiRecorder lives, every call is recorded in it and the answers come from its
// settings; without one the calls are dropped (logging still goes to the logger).
//
// Any thread may call the functions; the recorder guards what it records with one mutex, so
// tests read it with the accessors below, which return copies.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Plugins/Common/API.h"
#include "TempDir.h"

class CSourceApiRecorder
{
public:
    // A component handed to Toskavelin_AddComponent or Toskavelin_RemoveComponent.
    struct Component
    {
        wxString calendar;    // the handler's name
        int timeOffset = 0;   // the handler's time offset at the call
        int flags = 0;        // -1 for Toskavelin_RemoveComponent
        wxString uid;
        std::string ical;     // the component as iCalendar text
    };
    // A count announced by Toskavelin_ExpectComponents.
    struct Expected
    {
        wxString calendar;
        size_t count = 0;
    };
    struct Message
    {
        wxString text;
        long style = 0;
        bool async = false;
    };
    struct Setting
    {
        wxString group, key, value;
    };
    struct TrayStatus
    {
        int status = 0;
        wxString calendar;
    };
    struct Written
    {
        bool success = false;
        wxString calendar, id;
    };
    // A Toskavelin_ReportProblem (kind: a bit of eCalendarProblem) or, with kind 0, a
    // Toskavelin_ClearProblems of the kinds in cleared.
    struct Problem
    {
        wxString calendar;
        int kind = 0;
        int cleared = 0;
        wxString text;
    };
    struct LogLine
    {
        int level = 0;
        wxString text;
    };

    CSourceApiRecorder();   // becomes the active recorder
    ~CSourceApiRecorder();  // no recorder is active afterwards
    CSourceApiRecorder(const CSourceApiRecorder&) = delete;
    CSourceApiRecorder& operator=(const CSourceApiRecorder&) = delete;

    static CSourceApiRecorder* Active();

    // What was recorded, in call order.
    std::vector<Component> AddedComponents();
    std::vector<Component> RemovedComponents();
    std::vector<Expected> ExpectedCounts();
    std::vector<wxString> TimeZones();   // TZIDs handed to Toskavelin_AddTimeZone
    // The messages the user would see: those of Toskavelin_Message, and of each
    // Toskavelin_ReportProblem that the application would show (its first of a kind for the
    // calendar since the kind was last cleared).
    std::vector<Message> Messages();
    std::vector<Problem> Problems();
    std::vector<wxString> Reloads();
    std::vector<Setting> Settings();
    std::vector<TrayStatus> TrayStatuses();
    std::vector<Written> WrittenReports();
    std::vector<LogLine> LogLines();
    std::vector<wxString> AuthenticateUrls();
    std::vector<wxString> BrowserUrls();   // of Toskavelin_OpenBrowser
    // Whether a recorded log line contains text (at level, where one is given), and how many do.
    bool Logged(const wxString& text);
    bool Logged(int level, const wxString& text);
    size_t CountLogged(const wxString& text);
    // Every recorded log line's text, each ended by "\n".
    wxString LogText();
    // Forgets everything recorded, the troubles told included.
    void Clear();

    // Answers. GetPath gives a fresh folder per kind below the recorder's own temporary folder
    // unless SetPath named one.
    void SetPath(PATH_TYPE type, const wxString& folder);
    void SetNetworkParameters(const ProxyParams& params, bool simultaneous);
    void SetStartupDelayPassed(bool passed);
    void SetModalMessageResult(int result);   // what Toskavelin_Message returns without bAsync
    void SetCategories(const CStringMap& categories);

    // The stored form that the double's Toskavelin_Encode gives: it never holds the clear text.
    static wxString EncodedForm(const wxString& password, const wxString& service);

    // Called by the functions; tests do not call these.
    void RecordComponent(bool added, icalcomponent* component, CCalendarHandler* handler, int flags);
    void RecordExpected(CCalendarHandler* handler, size_t count);
    void RecordTimeZone(const wxString& tzid);
    int RecordMessage(const wxString& text, long style, bool async);
    void RecordReload(const wxString& calendar);
    void RecordSetting(const wxString& group, const wxString& key, const wxString& value);
    void RecordTrayStatus(int status, const wxString& calendar);
    void RecordProblem(const wxString& calendar, int kind, int cleared, const wxString& text, long style);
    void RecordWritten(bool success, const wxString& calendar, const wxString& id);
    void RecordLog(int level, const wxString& text);
    void RecordAuthenticate(const wxString& url);
    void RecordBrowser(const wxString& url);
    wxString Path(PATH_TYPE type);
    void NetworkParameters(ProxyParams* params, bool* simultaneous);
    bool StartupDelayPassed();
    void Categories(CStringMap& categories);

private:
    std::mutex m_Mutex;   // guards every member below
    std::vector<Component> m_Added, m_Removed;
    std::vector<Expected> m_Expected;
    std::vector<wxString> m_TimeZones, m_Reloads, m_AuthenticateUrls, m_BrowserUrls;
    std::vector<Message> m_Messages;
    std::vector<Setting> m_Settings;
    std::vector<TrayStatus> m_TrayStatuses;
    std::vector<Written> m_Written;
    std::vector<Problem> m_Problems;
    CCalendarProblems m_Told;
    std::vector<LogLine> m_LogLines;
    std::map<int, wxString> m_Paths;
    ProxyParams m_ProxyParams;
    bool m_Simultaneous = false;
    bool m_StartupDelayPassed = true;
    int m_ModalResult = 5100;   // OK
    CStringMap m_Categories;
    CTempDir m_Folder;
};
