#pragma once
// CCalendarHandler: the interface of one configured calendar. The component store keeps one
// handler per calendar and reaches the calendar only through it: the flush asks it to write or
// remove items, a reload asks it to read, the options page and the new-calendar wizard edit its
// settings as rows of CalendarHandlerSetting, import and export go through it.
//
// The base holds the options every calendar has and gives each virtual operation a default that
// does nothing and answers "not supported". Sources with a sync thread derive from
// CPluginHandler (Plugins/Common/PluginHandler.h); the CSV source derives from this class.
//
// Threads: the fields are set on the GUI thread; a source's own thread only reads the name, the
// source-type name and the time offset, and may make the calendar read-only (its service lets
// the account only read it), which the GUI thread then sees. The base has no lock.

#include <atomic>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxConfigBase;
class wxWindow;
typedef struct icalcomponent_impl icalcomponent;

// Pointers to libical components; each use says who owns them.
typedef std::vector<icalcomponent*> CIcalComponentArray;

// The kind of value one settings row carries. Stored and compared as plain integers.
enum SETTING_TYPE
{
    SETTING_TYPE_INT = 0,                // iData
    SETTING_TYPE_STRING = 1,             // strData
    SETTING_TYPE_EMAIL = 2,              // strData; the wizard wants an "@"
    SETTING_TYPE_FILEPATH = 3,           // strData, a local file
    SETTING_TYPE_URL = 4,                // strData, the URL of a file
    SETTING_TYPE_URL_PATH = 5,           // strData, the URL of a folder or service
    SETTING_TYPE_BOOL = 6,               // bData
    SETTING_TYPE_PASSWORD = 7,           // strData, in clear only while a dialog is open
    SETTING_TYPE_STRING_LIST = 8,        // lstData, iData selected; strData the shown choice
    SETTING_TYPE_STRING_TUPLELIST = 9,   // lstData of "label||value", iData selected
    SETTING_TYPE_STRING_CHOISE = 10,     // lstData, lstData2 the ticked entries
    SETTING_TYPE_DATE = 11,              // strData, a date in the form the source reads
    SETTING_TYPE_SEPARATOR = 12,         // name only: a heading for the rows that follow
};

// One row of a source's settings, drawn by the options page and the wizard without knowing the
// source. A source keeps its rows for its whole life as one array of row pointers ended by a
// null pointer; the dialogs write into those rows in place and hand the array back.
struct CalendarHandlerSetting
{
    wxString name;                          // untranslated label, translated where shown
    SETTING_TYPE type = SETTING_TYPE_STRING;
    int iData = 0;                          // number, or the selected index of a list
    wxString strData;                       // text value
    wxArrayString lstData;                  // the choices of a list row
    wxArrayString lstData2;                 // the chosen values of a multiple-choice row
    bool bData = false;                     // value of a yes/no row
    bool bWizard = false;                   // also offered by the wizard when it creates a calendar

    // Joins the label and the hidden value of a tuple-list entry.
    static const wxString c_TupleSeparator;   // "||"

    // The shown label of a tuple-list entry: the part before "||" when the entry splits into
    // exactly two parts there, else the whole entry.
    static wxString GetTupleLabel(const wxString& entry);
    // The hidden value of a tuple-list entry: the part after "||" when the entry splits into
    // exactly two parts, else the whole entry.
    static wxString GetTupleValue(const wxString& entry);
    // The number of rows of a null-terminated array; 0 for a null array.
    static int Count(CalendarHandlerSetting* const* rows);
};

class CCalendarHandler
{
public:
    // The settings object is not owned; the handler reads and writes its own group through it.
    CCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    virtual ~CCalendarHandler();
    CCalendarHandler(const CCalendarHandler&) = delete;
    CCalendarHandler& operator=(const CCalendarHandler&) = delete;

    const wxString& GetName() const { return m_Name; }
    void SetName(const wxString& name) { m_Name = name; }
    const wxString& GetPlugin() const { return m_Plugin; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsReadOnly() const { return m_ReadOnly.load(); }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    const wxString& GetVisualCategory() const { return m_VisualCategory; }
    void SetVisualCategory(const wxString& category) { m_VisualCategory = category; }
    bool GetSuppressAlarms() const { return m_SuppressAlarms; }
    void SetSuppressAlarms(bool suppress) { m_SuppressAlarms = suppress; }
    wxString GetDefaultAlarm() const { return m_DefaultAlarm; }
    void SetDefaultAlarm(const wxString& alarm) { m_DefaultAlarm = alarm; }
    int GetTimeOffset() const { return m_TimeOffset; }
    void SetTimeOffset(int minutes) { m_TimeOffset = minutes; }
    const wxString& GetTimeZone() const { return m_TimeZone; }
    void SetTimeZone(const wxString& zone) { m_TimeZone = zone; }

    // The new-calendar wizard's temporary handler (it names it "Dummy"). Such a handler never
    // writes its settings group, so a calendar that the user really names "Dummy" still saves.
    bool IsTemporary() const { return m_Temporary; }
    void SetTemporary(bool temporary) { m_Temporary = temporary; }

    // A new handler of the same class with the same settings object, name, type, common
    // options and rows, owned by the caller; null when the source cannot be copied.
    [[nodiscard]] virtual CCalendarHandler* Duplicate();
    // Called once the common options are set (null from the settings loader, the wizard page's
    // native handle from the wizard). A source with a thread starts it here when enabled.
    virtual void Initialize(void* pData);
    virtual void SetEnabled(bool enabled);
    // Full path of the source's offline copy; empty when it keeps none.
    virtual wxString GetOfflineCopy();
    // Asks for a fresh read of the whole calendar; true when the request was accepted.
    virtual bool Read();
    // Asks the source to store the items. The caller keeps and frees the components after the
    // call, so a source copies what it keeps.
    virtual bool Write(const CIcalComponentArray& components);
    // Asks the source to delete the items; the caller keeps the components.
    virtual bool Remove(const CIcalComponentArray& components);
    // Reads the file and appends new components, which the caller then owns.
    virtual bool Import(CIcalComponentArray& components, const wxString& file);
    // How many events and tasks of the file the last Import left out, since they could not be
    // read (each is logged).
    virtual size_t GetImportSkipped() const { return 0; }
    virtual bool CanImport(const wxString& file);
    virtual bool Export(const CIcalComponentArray& components, const wxString& file);
    virtual bool SaveAttachment(const wxString& source, const wxString& target);
    // File-type filters in the toolkit's wildcard form ("description|pattern|..."), untranslated.
    virtual wxString GetImportString();
    virtual wxString GetExportString();
    // The source's own null-terminated row array filled with its current values, owned by the
    // source; null when it has no settings. bDummy: asked of the wizard's temporary handler.
    virtual CalendarHandlerSetting** GetSettings(bool bDummy);
    // Takes the values from the rows, stores them in the source's group and keeps them for the
    // next start of its thread; null only writes the current values.
    virtual void SetSettings(CalendarHandlerSetting** rows);
    // Lets the source put first values into fresh rows (the wizard).
    virtual void InitSettings(CalendarHandlerSetting** rows);
    // The user changed the row labelled name (translated); true asks for the controls to be
    // rebuilt from the rows.
    virtual bool SettingsChanged(CalendarHandlerSetting** rows, const wxString& name);
    // A file the zip backup adds, relative to the settings folder unless absolute; empty: none.
    virtual wxString GetBackupFile();
    virtual wxString GetWizardDescription();
    virtual wxConfigBase* GetConfig();
    virtual wxString GetSuggestedName();
    // Label of the wizard's action button; empty means no button.
    virtual wxString GetWizardButtonText();
    virtual void SetAuthCode(const wxString& code);
    // GUI thread, before the settings action; false stops the action.
    virtual bool RunPreSettingsAction(bool bResetTokens, wxWindow* window);
    // Runs on a worker thread of the wizard; returns the indices of the rows whose controls must
    // be made again. A non-empty strError is the failure, else strSuccess the result.
    virtual std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess);
    // GUI thread, while RunSettingsAction runs: asks it to stop soon (its transfers to abort).
    // The wizard no longer waits for its result. The default does nothing, so the action ends
    // when its own time-outs end it.
    virtual void CancelSettingsAction();
    // True exactly when every bit of checkFlags is also set in handlerFlags.
    virtual bool IsValidCalendar(int handlerFlags, int checkFlags);
    // Copies the settings object, name, type name and the common options from other.
    virtual void DuplicateData(const CCalendarHandler* other);

protected:
    wxConfigBase* m_Config;        // not owned
    wxString m_Name;               // the key by which the whole system names the calendar
    wxString m_Plugin;             // the source-type name the handler was created for
    bool m_Enabled = true;
    std::atomic<bool> m_ReadOnly{false};   // the flush never asks a read-only calendar to write
    wxString m_VisualCategory;     // category whose appearance the calendar's items take
    bool m_SuppressAlarms = false;
    wxString m_DefaultAlarm;       // minutes as text; empty for none
    int m_TimeOffset = 0;          // minutes added to the times of every item read
    wxString m_TimeZone;           // empty for none
    bool m_Temporary = false;      // the wizard's handler: its settings group is never written
};
