#pragma once
// CMicrosoftToDoThread: the sync thread of one Microsoft To Do list (CMicrosoftToDoHandler). It
// runs the common sync loop on the Microsoft frame of CGraphThread: each pass first makes sure
// of an access token and of the list's id in the account's task lists (GetChosen), then keeps
// the list's tasks in step as CGraphThread does, without Graph's preference headers.
//
// Checklist items: a read asks for each task's checklist items too, and each becomes a sub-task
// of its task (RELATED-TO the task's UID, positions 1000, 2000, ... in the item's order); only
// tasks are counted. A sub-task is written as a checklist item of its task, and only under its
// task's service id ("MICROSOFT-TODO-" and the id): one whose task was made here goes once the
// task has been created on the service (in one batch, tasks go first); before that it is
// refused (logged, reported as not written). The reply's item takes the sub-task's place, so it
// carries the service's id from then on and a second edit changes the item made; a refused
// upload is reported as not written. "isChecked" is always sent, so a re-opened item opens.
// Once a task made here has its service id, the sub-tasks that name it by its first UID name it
// by the service's, in the offline copy (still waiting to be sent) and in the store, so they
// reach it after a restart too. An uploaded item takes the position the next read gives it
// (1000 for its task's first item, and so on; a new item goes last). A deleted task's
// sub-tasks leave the offline copy and the store with it, as they went with it on the service.
//
// A new task or checklist item whose POST may have reached Graph without its reply coming back
// (stalled, cut, the quit, a 5xx) is not simply sent again, since To Do would make it twice: it
// is marked ("X-TOSKAVELIN-UNANSWERED": when it went, and a digest of its title, body and
// extension, or of an item's name and check), in the change kept and in the offline copy or the
// file of unsent changes, so the mark outlives a restart. Before it goes again the service is
// asked, a task's list newest changes first, an item's task with its items: one created since
// the POST went (by Graph's clock, told by its Date header) whose digest is the one sent, and that
// no item made here in this run is, is the one Graph made. The change is then sent to it as an
// update; without one it is POSTed again.
//
// Threads: as CGraphThread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <libical/ical.h>

#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/GraphThread.h"

class CPluginHandler;

// One task list of the account, and the account's task lists, as listed.
typedef GraphList MicrosoftToDo;
typedef CGraphListArray CMicrosoftToDoArray;

class CMicrosoftToDoThread : public CGraphThread
{
public:
    // settings: owned from now on (null: none); handler: the list's (not owned).
    CMicrosoftToDoThread(CPluginHandler* handler, MicrosoftToDoSettings* settings);

    // Tasks go before the sub-tasks written with them; a refused item does not keep the rest
    // from going. No connection or a refused token stops the batch: the item it stopped at and
    // those after it stay queued for the loop's next try, those that went are not sent again.
    uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent) override;
    using CGraphThread::WriteItems;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CGraphThread::RemoveItems;

    // The chosen task list; its id is empty until GetCalendarUrl found it.
    const MicrosoftToDo& GetMicrosoftToDo() const { return m_List; }

protected:
    // Tasks, at "/v1.0/me/todo/lists/<id>/tasks/<task id>", converted by CMicrosoftToDoConvert;
    // sub-tasks at their task's "/checklistItems/<item id>".
    [[nodiscard]] bool IsItem(icalcomponent* component) const override;
    [[nodiscard]] wxString ItemPath(icalcomponent* component) const override;
    [[nodiscard]] icalcomponent* ToComponent(const CJSONValue& item) const override;
    [[nodiscard]] CJSONValue ToBody(icalcomponent* component, bool isNew) const override;
    void ReadParts(const CJSONValue& item, const wxString& uid, CIcalComponentMap& mapOnline) override;
    [[nodiscard]] uint32_t UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline,
                                       bool bNoErrorOnExpiredSession) override;
    // A new item whose POST went unanswered is looked for before its removal: what Graph made
    // of it goes.
    [[nodiscard]] uint32_t FindUnansweredMade(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession) override;
    // A new item's POST went unanswered: it is marked by the digest of its title and notes.
    [[nodiscard]] wxString UnansweredText(icalcomponent* pIcalComponent, const std::string& body) const override;

private:
    // POST to the task's checklist items (a new one) or PATCH of the item.
    [[nodiscard]] uint32_t UploadCheckList(icalcomponent* pIcalComponent, COffline* pOffline,
                                           bool bNoErrorOnExpiredSession);
    // The sub-tasks of the offline copy that name the task by localUid name it by serviceUid,
    // there (still waiting to be sent) and in the store.
    void RenameTask(const wxString& localUid, const wxString& serviceUid);
    // The position of the task's item as a read gives it, the item put last when it is not
    // listed yet; otherwise when the task's checklist is not known.
    [[nodiscard]] int PositionOf(const wxString& taskUid, const wxString& itemUid, int otherwise);

    // For a new item marked as unanswered (see above): the task Graph made of its POST, or the
    // checklist item of the task of that id (taskId not empty); when one is listed, the item is
    // named by its UID from then on. 0 also when none is, the item is not marked, or the
    // service gave an answer waiting would not change (logged); a read that found no connection
    // or a refused token is reported and its result, so the change waits.
    [[nodiscard]] uint32_t FindUnanswered(icalcomponent* pIcalComponent, const wxString& taskId,
                                          bool bNoErrorOnExpiredSession);

    // Each task's checklist items by UID, in the service's order, as read or written since.
    std::map<wxString, std::vector<wxString>> m_CheckLists;
};
