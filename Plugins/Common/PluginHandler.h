#pragma once
// CPluginHandler: the calendar handler of every source that owns a sync thread. Read, Write and
// Remove (GUI thread) never wait for a file or a server: each request becomes an AsyncOperation
// holding its own deep copies of the components, appended to the online queue that the sync
// thread works off and, when the source keeps an offline copy, to the offline queue that
// updates that copy at once.
//
// On the online queue a request for exactly one component replaces the first queued
// single-component operation with the same UID, so a burst of edits to one item becomes one
// upload at the position of the latest request. The offline queue keeps every request in order.
//
// The class also keeps the time of the last successful read, logs with the calendar's name in
// front, and holds the iCalendar property helpers all sources use.
//
// Threads: the GUI thread queues requests, the sync thread takes, puts back and queues
// operations and reads and sets the last-read time. Both queues and the last-read time are
// touched only under m_ArrayCriticalSection; copies are made, and replaced operations freed and
// logged, outside it.

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <libical/ical.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Plugins/Common/API.h"

enum ASYNC_OPERATION_TYPE
{
    ASYNC_OPERATION_TYPE_READ = 0,           // full read; on the offline queue: hand out the copy
    ASYNC_OPERATION_TYPE_READ_POLL = 1,      // read started by the poll interval; online only
    ASYNC_OPERATION_TYPE_WRITE = 2,          // store the components
    ASYNC_OPERATION_TYPE_WRITE_SILENT = 3,   // store without telling the user of a failure; online only
    ASYNC_OPERATION_TYPE_REMOVE = 4,         // delete the components
};

// One queued request. It owns its components and frees each one when it is deleted.
struct AsyncOperation
{
    AsyncOperation(ASYNC_OPERATION_TYPE operationType, CIcalComponentArray operationComponents);
    ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    ASYNC_OPERATION_TYPE type;
    CIcalComponentArray components;
};

// Oldest first; the queue owns its operations.
typedef std::deque<std::unique_ptr<AsyncOperation>> CAsyncOperationArray;

class CThreadHelper;

class CPluginHandler : public CCalendarHandler
{
public:
    CPluginHandler(wxConfigBase* config, const wxString& name, const wxString& plugin);
    // Deletes every queued operation with its components. The source stops its sync thread
    // before the handler goes.
    ~CPluginHandler() override;

    // All three queue and return true at once; the caller keeps its components.
    // Read also makes the next read a full one (the last-read time becomes the null time).
    bool Read() override;
    bool Write(const CIcalComponentArray& components) override;
    bool Remove(const CIcalComponentArray& components) override;

    // Queues a new operation on the online (true) or offline queue; the components pass into
    // the operation. A write or remove without components is dropped, a read carries none.
    void CreateOperation(bool bOnline, ASYNC_OPERATION_TYPE type, CIcalComponentArray components);
    // Puts an operation (ownership passes) back at the front, e.g. one that failed for lack of
    // a connection; false (and the operation deleted) when it is a change of one item whose
    // newer change was queued since, which goes instead, as CreateOperation would have it.
    bool PrependOperation(bool bOnline, AsyncOperation* operation);
    // The first operation, or null. With bPeek false it leaves the queue and the caller owns
    // it. With bPeek true it stays queued and the pointer is valid only until the queue next
    // changes: a new request for the same item may replace it from another thread.
    [[nodiscard]] AsyncOperation* GetOperation(bool bOnline, bool bPeek);
    int GetOperationCount(bool bOnline);
    bool HasOperation(bool bOnline, ASYNC_OPERATION_TYPE type);
    // Whether a write (plain or silent) queued on the online queue carries the item of that UID.
    bool HasQueuedWrite(const wxString& uid);
    // The UIDs of the items that the plain writes and the removals queued on the online queue
    // carry, in queue order: the changes an editor may be waiting for.
    [[nodiscard]] std::vector<wxString> QueuedChangeUids();

    // New deep copies of every component, in order, owned by the caller. Takes no lock.
    [[nodiscard]] static CIcalComponentArray DuplicateComponents(const CIcalComponentArray& components);

    // The time of the last successful read; the null time asks the next read for everything.
    void ResetLastReadTime();
    void SetLastReadTime(const icaltimetype& time);
    icaltimetype GetLastReadTime();

    // Logs "name: text" through Toskavelin_Log: 1 error, 2 warning, 4 message, 8 verbose, any
    // other value debug (the sources use 16). The text is never used as a format.
    void Log(int level, const wxString& text) const;
    // Formats first ("%s" a text, "%S" a narrow text), then logs as Log does. Nothing is
    // formatted while the level is switched off.
    template <typename... Args> void LogArgs(int level, const wxString& format, const Args&... args) const
    {
        if (IsLevelLogged(level))
            Log(level, CLog::Format(format, args...));
    }

    bool KeepsOfflineFile() const { return m_KeepOfflineFile; }

    // GUI thread, while the settings action runs on the wizard's action thread: its transfers
    // abort now, and one it has not started yet stops at once. The handler is going: every later
    // settings action of it stops at once too.
    void CancelSettingsAction() override;

    // The calendar's settings group, relative to the root: "<source type>/<calendar name>" (a
    // name holding "/" stays one group).
    wxString GetGroup() const;
    // "<source type>-<calendar name>": the service text of the calendar's stored password.
    wxString GetPasswordService() const;

    // iCalendar property helpers; none keeps any state, every one accepts a null component.
    // Whether the component is marked read-only: "X-TOSKAVELIN-READONLY" is "1" (the same rule
    // as CUtil::IsReadOnly; "0" or "yes" leave it writable).
    static bool IsComponentReadOnly(icalcomponent* component);
    // Marks the component read-only ("X-TOSKAVELIN-READONLY" = "1", one property).
    static void SetComponentAsReadOnly(icalcomponent* component);
    // The UID as libical prints it; empty when there is none.
    static wxString GetGuid(icalcomponent* component);
    // UTF-8, else the local character set when UTF-8 gives nothing; null gives empty.
    static wxString ConvertString(const char* bytes);
    // The first X property with exactly that name (case-sensitive), or null.
    static icalproperty* GetFirstXProperty(icalcomponent* component, const wxString& name);
    // Removes and frees every X property with that name.
    static void RemoveXProperty(icalcomponent* component, const wxString& name);
    // Leaves exactly one X property with that name, holding the value.
    static void CreateXProperty(icalcomponent* component, const wxString& name, const wxString& value);
    // The value of the first X property with that name; empty when there is none.
    static wxString GetXProperty(icalcomponent* component, const wxString& name);
    // The value of the first property of that kind as libical prints it into out; false, and
    // out untouched, when there is no such property with a value.
    static bool GetProperty(icalcomponent* component, icalproperty_kind kind, wxString& out);
    // Removes every property of that kind, then adds one with the value unless it is empty:
    // a URI for ATTACH, a TEXT value for every other kind.
    static void SetProperty(icalcomponent* component, icalproperty_kind kind, const wxString& value);
    // Removes and frees every property of that kind.
    static void RemoveProperty(icalcomponent* component, icalproperty_kind kind);

protected:
    // Names the helper whose transfers the running settings action makes, for the scope's life
    // (declare it after the helper, so that it goes first); a cancel stops that helper's
    // transfers. Action thread.
    class CSettingsActionScope
    {
    public:
        CSettingsActionScope(CPluginHandler* pHandler, CThreadHelper* pHelper);
        ~CSettingsActionScope();
        CSettingsActionScope(const CSettingsActionScope&) = delete;
        CSettingsActionScope& operator=(const CSettingsActionScope&) = delete;

    private:
        CPluginHandler* m_Handler;
    };

    // A new settings row with its label, kind and wizard flag; the source owns it.
    [[nodiscard]] static CalendarHandlerSetting* NewRow(const char* name, SETTING_TYPE type, bool wizard);
    // Creates and runs the source's joinable sync thread. When that fails, logs the error line
    // (a format with one "%i", the thread library's error number), deletes the thread and
    // returns false.
    bool StartThread(wxThread* thread, const wxString& failureFormat);
    // Stops the sync thread (CThreadHelper::QuitThread) and deletes it; null afterwards.
    // Fills the fields every network source's settings record has under the same names from
    // the application's network settings (proxy, retry, simultaneous transfers) and puts its
    // offline copy into the backup folder; the parameters for what else the source takes.
    template <typename Settings> static ProxyParams TakeNetworkParameters(Settings& s)
    {
        s.backupPath = wxFileName::DirName(Toskavelin_GetPath(PATH_BACKUP));
        ProxyParams params;
        bool simultaneous = false;
        Toskavelin_GetNetworkParameters(&params, &simultaneous);
        s.proxy = params.strProxyServer;
        s.proxy_username = params.strProxyUser;
        s.proxy_password = params.strProxyPassword;
        s.proxy_type = params.iProxyType;
        s.retryProxy = params.bRetryIfFailed;
        s.simultaneousTransfer = simultaneous;
        return params;
    }
    template <typename Thread> static void StopThread(Thread*& thread)
    {
        if (!thread)
            return;
        thread->QuitThread(thread);
        delete thread;
        thread = nullptr;
    }

    bool m_KeepOfflineFile = false;   // set by the source's constructor from its own setting

private:
    static bool IsLevelLogged(int level);
    CAsyncOperationArray& Queue(bool bOnline) { return bOnline ? m_OnlineOperationArray : m_OfflineOperationArray; }

    icaltimetype m_IcalLastRead;
    wxCriticalSection m_ArrayCriticalSection;   // guards both queues and m_IcalLastRead
    CAsyncOperationArray m_OnlineOperationArray;    // for the sync thread
    CAsyncOperationArray m_OfflineOperationArray;   // for the offline copy
    // Guards m_SettingsAction and m_SettingsActionCancelled; held while a cancel stops the
    // helper, so the helper cannot go meanwhile.
    std::mutex m_SettingsActionMutex;
    CThreadHelper* m_SettingsAction = nullptr;   // the running settings action's; not owned
    bool m_SettingsActionCancelled = false;
};
