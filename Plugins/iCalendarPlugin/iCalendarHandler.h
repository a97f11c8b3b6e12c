#pragma once
// CiCalendarHandler: the calendar source "iCalendar Format", one iCalendar file on the local
// disk. It keeps the file's path and the monitoring switch in its settings group
// [iCalendar Format/<calendar name>], owns the sync thread (CiCalendarThread) that reads and
// writes the file and, with monitoring on, the file monitor (CMonitorThread). The same class is
// the iCalendar import and export format (a temporary handler of this type).
//
// Attachments: an item's attachment is kept as a copy in the calendar's attachment folder
// (the file's path followed by "-attachments"). A local file is copied there, or exported, only
// when the user picked it (the editor calls MarkPickedAttachment) or it already lies in a
// calendar's attachment folder, so an ATTACH value read from some calendar can never make the
// program copy another local file.
//
// Threads: every member runs on the GUI thread, except GetMonitorThread, GetName and the static
// path helpers, which the sync thread calls too.

#include <atomic>
#include <functional>
#include <string>

#include "Plugins/Common/PluginHandler.h"

class CiCalendarThread;
class CMonitorThread;

// The settings of one local file calendar; every thread gets its own copy.
struct iCalendarSettings
{
    wxString filename;     // as the user entered it; relative paths are below the settings folder
    bool monitor = false;  // watch the file for outside changes
};

class CiCalendarHandler : public CPluginHandler
{
public:
    CiCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // The constructor that start-up registers with the table of source types for
    // "iCalendar Format"; the caller owns the handler.
    [[nodiscard]] static CCalendarHandler* Create(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // Stops both threads (a queued write still finishes), then deletes the rows.
    ~CiCalendarHandler() override;

    [[nodiscard]] CCalendarHandler* Duplicate() override;
    void Initialize(void* pData) override;
    void SetEnabled(bool enabled) override;
    // Queues the read and wakes the sync thread: a local file needs no pacing, so a change
    // another program made is read at once.
    bool Read() override;
    bool Import(CIcalComponentArray& components, const wxString& file) override;
    size_t GetImportSkipped() const override { return m_ImportSkipped; }
    bool CanImport(const wxString& file) override;
    bool Export(const CIcalComponentArray& components, const wxString& file) override;
    bool SaveAttachment(const wxString& source, const wxString& target) override;
    wxString GetImportString() override;
    wxString GetExportString() override;
    CalendarHandlerSetting** GetSettings(bool bDummy) override;
    void SetSettings(CalendarHandlerSetting** rows) override;
    wxString GetBackupFile() override;
    wxString GetWizardDescription() override;
    wxString GetSuggestedName() override;

    void ReadSettings();
    // Does nothing without a settings object or for the wizard's temporary handler.
    void WriteSettings();
    void StartMonitor();
    // A heap copy of the current settings, owned by the caller.
    [[nodiscard]] iCalendarSettings* DuplicateSettings() const;
    // Sets (or adds) X-WR-CALNAME of the VCALENDAR to the calendar name; nothing without a name.
    void UpdateXCalName(icalcomponent* calendar) const;
    // Called by the sync thread around its writes; null while no monitor runs.
    CMonitorThread* GetMonitorThread() const { return m_MonitorThread.load(); }
    // The sync thread; null while none runs.
    CiCalendarThread* GetThread() const { return m_IcalThread; }
    const iCalendarSettings& GetCurrentSettings() const { return m_CurrentSettings; }

    // ---- Helpers shared with the threads (any thread) ------------------------------------

    // "-//Toskavelin/iCalendarPlugin V1.15//EN"
    static wxString GetProductId();
    // The header lines of a VCALENDAR this source creates: PRODID, VERSION, METHOD.
    static std::vector<std::string> GetHeaderLines();
    // filename made absolute against the settings folder.
    static wxString GetAbsolutePath(const wxString& filename);
    // An absolute path with "." and ".." resolved and repeated separators merged; empty for a
    // relative path.
    static wxString NormalizePath(const wxString& path);
    static wxString GetFolder(const wxString& path);
    // The path of a "file:" reference (prefix dropped, percent-decoded); empty for any other
    // value or one that does not decode to UTF-8.
    static wxString AttachmentToPath(const wxString& value);
    // The stored form: "file:" and the path with "/" separators, percent-encoded.
    static wxString PathToAttachment(const wxString& path);
    // The attached file's own name: the part of a stored copy's name before "~".
    static wxString GetPlainAttachmentName(const wxString& fileName);
    // The value of the first ATTACH that refers to a URL; empty when there is none.
    static wxString GetAttachValue(icalcomponent* component);

    // The editor tells the sources which files the user picked as attachments.
    static void MarkPickedAttachment(const wxString& path);
    static bool IsPickedAttachment(const wxString& path);
    // Whether the path lies in the attachment folder of a configured local file calendar.
    static bool IsInAttachmentFolder(const wxString& path);

    // Reads a whole regular file, never waiting; false when it cannot be read or is no regular
    // file (a FIFO, a device).
    [[nodiscard]] static bool ReadFileBytes(const wxString& path, std::string& bytes);
    // Writes the bytes to the working copy, flushes it to the disk and renames it over path.
    // beforeRename (when given) may still refuse the rename. On failure the working copy is
    // removed, path is left as it was, and step names the step that failed ("write",
    // "refused" or "replace").
    [[nodiscard]] static bool ReplaceFile(const wxString& path, const wxString& workingCopy, const std::string& bytes,
                                          wxString& step, const std::function<bool()>& beforeRename = {});

private:
    void StopThreads();
    wxString GetGroup() const;
    void RegisterAttachmentFolder(bool add);

    CalendarHandlerSetting* m_Settings[3];
    iCalendarSettings m_CurrentSettings;
    std::atomic<CMonitorThread*> m_MonitorThread{nullptr};   // owned
    CiCalendarThread* m_IcalThread = nullptr;                 // owned
    bool m_Initialized = false;
    size_t m_ImportSkipped = 0;   // events and tasks the last Import could not read
    wxString m_RegisteredFolder;   // attachment folder entered in the shared list
};
