#pragma once
// CGoogleTasksThread: the sync thread of one Google task list (CGoogleTasksHandler). It runs
// the common sync loop (CThreadHelper) in the frame both Google sources share (CGoogleSync). Each pass makes sure of an access token and looks the
// list up again among the account's lists (by its title, in any letter case; the first list
// when none is named); when the name matches none, the user is told which names there are,
// always, and the list chosen before stays. A read asks for the list's tasks page by page (at
// most eleven pages of 100; completed tasks count too): a read cut short by that limit merges
// without dropping anything and keeps the last-read time, so nothing beyond it is lost locally
// and the next read is a whole one again. A page that is not JSON fails the read, and nothing
// of a failed read reaches the store. A pass whose list is not known reads nothing and fails.
// The result is merged with the offline copy and handed to the store; deleted tasks leave it.
//
// Writing (GoogleTasksUpload.cpp): a new task is inserted, a task of the list is replaced, and
// then it is moved to its parent and after its previous sibling, both named only by Google's
// own ids; a task whose place did not change is not moved. Google's copy then takes the place
// of the local task. A 409 takes Google's copy and fails. A delete goes to the task's own
// address. Every request goes to the list's tasks on Google's REST interface only (the bearer
// token and key go nowhere else), with the common time-outs, through the application's proxy
// (unless the loop tries without it) and with the shared cookie file, and ends once the thread
// is asked to quit. A transfer that stalls or is cut off is a lost connection; that, a 5xx and a
// rate limit keep the operation queued for the loop's next try; the user hears of the last two
// once until Google serves again. A new task whose POST
// may have reached Google without its reply coming back (cut, stalled, a 5xx, the quit) is
// marked, and before it goes again Google is asked whether it made it (CUnansweredMark), so it
// is not made twice. A move Google refuses after a good save leaves the task where Google put
// it, and the user is told so; one refused for now (a rate limit) is kept and tried again.
//
// The same object, never started, lists the account's task lists for the wizard's settings
// action. The object owns its copy of the list's settings.
//
// Threads: everything runs on the sync thread (or the wizard's action thread for the listing),
// except the constructor and destructor (GUI thread); settings writes, messages and
// components are queued to the GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"

// One task list of the account, as listed.
struct GoogleTaskList
{
    wxString name;   // its "title"
    wxString url;    // its "id": the list's segment of every task address
    bool readOnly = false;
};
typedef std::vector<GoogleTaskList> CGoogleTaskListArray;

class CGoogleTasksThread : public CGoogleSync
{
public:
    // settings: owned from now on (null: defaults), its proxy password decoded in place;
    // handler: the log and the list's name (not owned; may be null).
    CGoogleTasksThread(CGoogleTasksHandler* handler, GoogleTasksSettings* settings);
    ~CGoogleTasksThread() override;

    // ---- The lists ----------------------------------------------------------------------------
    // The account's task lists (the first page) in the reply's order. 0 only when at least one
    // came; a failure is shown unless polling, errors are suppressed or there was no connection.
    [[nodiscard]] uint32_t GetTaskLists(CGoogleTaskListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling);
    // The listing of the settings page: the lists' names; signs in when no access token is
    // cached; strError holds the text to show when something failed.
    [[nodiscard]] wxArrayString GetTaskLists(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling);
    // The lists of a reply's items; those without an id are dropped.
    [[nodiscard]] static CGoogleTaskListArray ParseTaskLists(const CJSONValue& items);
    // Chooses the list this source keeps in step (see above). 0 also when no name matched; the
    // listing's failure otherwise.
    [[nodiscard]] uint32_t GetTaskListUrl(bool bNoErrorOnExpiredSession, bool bPolling);

    // ---- Reading ------------------------------------------------------------------------------
    // The query after the key of every page of a read: a delta read with a valid last-read
    // time (deleted tasks too), else a whole one.
    [[nodiscard]] static wxString TasksQuery(const icaltimetype& icalLastRead);
    // Every page of the list's tasks into mapOnline (which owns its components, keyed by UID),
    // at most eleven; sets m_PageLimitReached when pages were left unread.
    uint32_t DownloadTaskList(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                              bool bNoErrorOnExpiredSession, bool bPolling);
    // One page; strPageToken gets the next page's token (empty after the last page).
    uint32_t DownloadItems(const wxString& query, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                           wxString& strPageToken, bool bPolling) override;
    // Merges with the offline copy (when kept) and hands every task to the store; mapOnline is
    // emptied. Always 0.
    uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline) override;
    // Deleted tasks leave the map and are returned (owned by the caller).
    [[nodiscard]] static CIcalComponentArray CreateExceptions(CIcalComponentMap& mapComponents);

    // ---- Writing (GoogleTasksUpload.cpp) -------------------------------------------------------
    // A parent written together with its sub-tasks goes first; a new sub-task whose new parent
    // is in a write queued after this one is queued again behind it, and one whose new parent
    // could not be created waits (reported not written) until the parent is, then is queued.
    // Each task is written on its own: a failure holds up none of the others, a lost connection
    // or a refused sign-in all those not yet sent (the loop tries them again).
    uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent) override;
    using CGoogleSync::WriteItems;
    // POST for a new task (or one whose edit path is not this list's), else PUT; then the move.
    uint32_t UploadTask(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession);
    // The query of the move of a task after its upload: "&parent=" and "&previous=" with
    // Google's ids, each only when the task names a task of Google's (any other is never sent).
    [[nodiscard]] static wxString MoveQuery(icalcomponent* pIcalComponent);
    // DELETE on the task's own address.
    uint32_t DeleteTask(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);

    const GoogleTaskList& GetGoogleTaskList() const { return m_GoogleTaskList; }
    const GoogleTasksSettings& GetSettings() const { return *m_Settings; }
    // The tasks a page holds.
    static constexpr int c_PageSize = 100;

    static constexpr const char* c_UserAgent = "Toskavelin-GoogleTasksPlugin/1.0";
    static constexpr const char* c_Title = "Google Tasks Error (%s)!";

protected:
    // The list is looked up in every pass: it may have been renamed, removed or made since.
    [[nodiscard]] bool NeedsLookup() const override { return true; }
    [[nodiscard]] uint32_t Lookup(bool bNoErrorOnExpiredSession, bool bPolling) override;
    [[nodiscard]] bool IsKnown() const override { return !m_GoogleTaskList.url.IsEmpty(); }
    uint32_t Download(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                      bool bPolling) override;
    uint32_t Upload(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession) override;
    uint32_t Delete(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession) override;
    // A change kept for later names the tasks made here that Google created by Google's ids,
    // itself too (with its address), so it is not made again after a restart.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;

private:
    CGoogleTasksThread(CGoogleTasksHandler* handler, std::unique_ptr<GoogleTasksSettings> settings);

    // What Google's copy of an uploaded task says of it: its id, its parent's UID, its position;
    // and whether the request may have reached Google without its reply coming back.
    struct Uploaded
    {
        wxString id, parent, position;
        bool unanswered = false;
    };
    // One upload request (POST or PUT, or with bMove the move's POST after a good save) and its
    // reply: Google's copy takes the place of the local task. The editors hear of every outcome
    // but a refused token. A refused move tells the user that the task was saved where Google put
    // it, without its parent or place; one that must wait (a rate limit, a 5xx, the connection)
    // shows nothing.
    uint32_t UploadItem(const GoogleTransferRequest& request, icalcomponent* pIcalComponent, COffline* pOffline,
                        Uploaded& uploaded, bool bMove = false);
    // task: the local task (pIcalComponent) with the Google ids known for its parent and previous.
    uint32_t UploadTask(icalcomponent* pIcalComponent, icalcomponent* task, COffline* pOffline,
                        bool bNoErrorOnExpiredSession);
    // After a move that must wait (a rate limit, a 5xx, the connection): the offline copy (when
    // kept) holds Google's copy of the task (its id) as a change not sent yet, with the parent
    // and previous task of task, so that the move survives a quit.
    void KeepPlaceWaiting(icalcomponent* task, const wxString& id, COffline* pOffline);
    // A copy (owned by the caller) naming the parent and previous task by Google's ids where
    // they were made here and created at Google since.
    [[nodiscard]] icalcomponent* WithGoogleIds(icalcomponent* pIcalComponent) const;
    // The same, in place.
    void NameByGoogleIds(icalcomponent* task) const;
    [[nodiscard]] wxString ListPath() const;
    [[nodiscard]] icalcomponent* Convert(const CJSONValue& task) const;

    // The task's address at Google: its own in this list, else that of the task Google made of it
    // (once created, or found by FindUnanswered); empty for a task Google does not have. The
    // lookup's failure when Google could not tell.
    [[nodiscard]] uint32_t AddressOf(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession, wxString& path);
    // For a new task marked as one whose POST went unanswered (CGoogleSync::MarkUnanswered, of
    // its title and notes): the task Google made of that POST, one changed since it went
    // with the title and notes sent, not made here otherwise, is named by its UID from then on
    // (m_GoogleUids), so the change goes to it. 0 also when none is, the task is not marked, or
    // Google gave an answer that waiting will not change; a lost connection's or a refused
    // token's result, so the change waits.
    [[nodiscard]] uint32_t FindUnanswered(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);

    // Queues the sub-tasks that waited for the parent (its UID made here), now created.
    void QueueWaitingFor(const wxString& parent);
    // The sub-task no longer waits (a newer copy is written, or it is removed).
    void ForgetWaiting(const wxString& uid);

    CGoogleTasksHandler* m_Handler;
    std::unique_ptr<GoogleTasksSettings> m_Settings;
    GoogleTaskList m_GoogleTaskList;   // its url is empty until a lookup found it
    std::map<wxString, wxString> m_GoogleUids;   // the UIDs of tasks made here -> Google's, once created
    std::set<wxString> m_NotCreated;             // the UIDs of tasks made here that Google refused to create
    CIcalComponentMap m_WaitingForParent;        // sub-tasks (owned) by UID, waiting for such a parent
};
