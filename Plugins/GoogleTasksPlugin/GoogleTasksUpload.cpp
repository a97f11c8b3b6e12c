// CGoogleTasksThread's writes: a new or changed task sent to Google, moved to its place, and
// Google's copy taken back; a task deleted at Google.
#include <cstddef>
#include <set>

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"

namespace
{
const char* const c_TaskPrefix = "GOOGLE-TASK-";

// Google's id of a UID "GOOGLE-TASK-<id>"; empty for any other UID.
wxString GoogleTaskId(const wxString& uid)
{
    wxString id;
    return uid.StartsWith(c_TaskPrefix, &id) && CGoogleConvert::IsItemId(id) ? id : wxString();
}

wxString Parent(icalcomponent* component)
{
    return CGoogleConvert::GetText(component, ICAL_RELATEDTO_PROPERTY);
}

// The most pages read to find the task an unanswered POST made.
const int c_FindPages = 11;

// What the digest of a task as sent or as listed is made of: its title and its notes.
wxString DigestText(const CJSONValue& task)
{
    wxString notes = task["notes"].IsString() ? task["notes"].AsText() : wxString();
    notes.Replace("\r\n", "\n");
    return "title:" + (task["title"].IsString() ? task["title"].AsText() : wxString()) + "\nnotes:" +
           notes.Trim(true).Trim(false) + "\n";
}

// The milliseconds since 1970 of Google's "updated" text; -1 when it is none.
int64_t UpdatedMillis(const CJSONValue& value)
{
    if (!value.IsString())
        return -1;
    const icaltimetype time = CGoogleTasksConvert::ParseTime(value.AsText(), nullptr);
    if (icaltime_is_null_time(time))
        return -1;
    return static_cast<int64_t>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone())) * 1000;
}
}   // namespace

uint32_t CGoogleTasksThread::WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent)
{
    // A parent goes before the sub-tasks written with it, so that they can be moved under its id.
    CIcalComponentArray ordered;
    std::set<wxString> placed;
    std::set<wxString> uids;
    for (icalcomponent* component : components)
        uids.insert(CPluginHandler::GetGuid(component));
    CIcalComponentArray left = components;
    while (!left.empty())
    {
        const size_t before = left.size();
        for (auto it = left.begin(); it != left.end();)
        {
            const wxString parent = Parent(*it);
            if (parent.IsEmpty() || !uids.count(parent) || placed.count(parent) || parent == CPluginHandler::GetGuid(*it))
            {
                placed.insert(CPluginHandler::GetGuid(*it));
                ordered.push_back(*it);
                it = left.erase(it);
            }
            else
                ++it;
        }
        // Parents that name each other: the rest as they came.
        if (left.size() == before)
        {
            ordered.insert(ordered.end(), left.begin(), left.end());
            left.clear();
        }
    }
    // A new sub-task whose new parent is saved in a write still queued after this one waits for
    // it: it is queued again behind that write, so that it can be moved under the parent's
    // Google id once the parent is created. A newer copy of it queued since goes in its place.
    // One whose new parent could not be created waits here until the parent is; it is not made
    // at the top level. Each is written on its own, so a failure holds up none of the others.
    uint32_t result = SOURCE_RESULT_OK;
    CIcalComponentArray later;
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        icalcomponent* component = ordered[i];
        const wxString parent = Parent(component);
        const wxString uid = CPluginHandler::GetGuid(component);
        // This copy is the newest: one held before goes.
        ForgetWaiting(uid);
        const bool newParent = m_Handler && !parent.IsEmpty() && parent != uid && GoogleTaskId(parent).IsEmpty() &&
                               !m_GoogleUids.count(parent);
        if (newParent && !uids.count(parent) && m_Handler->HasQueuedWrite(parent))
        {
            if (!m_Handler->HasQueuedWrite(uid))
            {
                m_Handler->LogArgs(16, "The sub-task \"%s\" waits for its parent \"%s\" to be created at Google.",
                                   uid, parent);
                later.push_back(component);
            }
            continue;
        }
        if (newParent && m_NotCreated.count(parent))
        {
            m_Handler->LogArgs(4, "The sub-task \"%s\" waits for its parent \"%s\", which could not be created at "
                                  "Google.",
                               uid, parent);
            m_WaitingForParent[uid] = icalcomponent_new_clone(component);
            ReportWritten(CalendarName(), SOURCE_RESULT_FAILED, uid);
            continue;
        }
        const uint32_t written = CGoogleSync::WriteItems(component, pOffline, bSilent);
        // Without a connection or a sign-in this task, those after it and those put off wait
        // for the loop's next try; those Google took are not sent again.
        if (written == SOURCE_RESULT_NO_CONNECTION || written == SOURCE_RESULT_AUTH_REFUSED)
        {
            CIcalComponentArray rest(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1, ordered.end());
            rest.insert(rest.end(), later.begin(), later.end());
            LeaveUnfinished(component, rest);
            if (written == SOURCE_RESULT_AUTH_REFUSED)
                TellNotSignedIn(rest);
            return written;
        }
        if (result == SOURCE_RESULT_OK)
            result = written;
        if (m_GoogleUids.count(uid))
            QueueWaitingFor(uid);
    }
    if (!later.empty())
        m_Handler->CreateOperation(true, bSilent ? ASYNC_OPERATION_TYPE_WRITE_SILENT : ASYNC_OPERATION_TYPE_WRITE,
                                   CPluginHandler::DuplicateComponents(later));
    return result;
}

void CGoogleTasksThread::QueueWaitingFor(const wxString& parent)
{
    CIcalComponentArray released;
    for (auto it = m_WaitingForParent.begin(); it != m_WaitingForParent.end();)
    {
        if (Parent(it->second) != parent)
        {
            ++it;
            continue;
        }
        released.push_back(it->second);
        it = m_WaitingForParent.erase(it);
    }
    // (Sub-tasks wait only in a thread with a handler.)
    if (released.empty())
        return;
    m_Handler->LogArgs(16, "%i sub-tasks of \"%s\" are written now that it is created at Google.",
                       static_cast<int>(released.size()), parent);
    m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE, released);
}

uint32_t CGoogleTasksThread::Upload(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession)
{
    return UploadTask(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
}

uint32_t CGoogleTasksThread::Delete(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    // A sub-task removed while it waits for its parent is not written later.
    ForgetWaiting(CPluginHandler::GetGuid(pIcalComponent));
    return DeleteTask(pIcalComponent, bNoErrorOnExpiredSession);
}

void CGoogleTasksThread::ForgetWaiting(const wxString& uid)
{
    const auto held = m_WaitingForParent.find(uid);
    if (held == m_WaitingForParent.end())
        return;
    icalcomponent_free(held->second);
    m_WaitingForParent.erase(held);
}

wxString CGoogleTasksThread::MoveQuery(icalcomponent* pIcalComponent)
{
    wxString query;
    const wxString parent = GoogleTaskId(Parent(pIcalComponent));
    if (!parent.IsEmpty())
        query += "&parent=" + parent;
    const wxString previous =
        GoogleTaskId(CGoogleConvert::GetXProperty(pIcalComponent, "X-TOSKAVELIN-TASK-PREVIOUS"));
    if (!previous.IsEmpty())
        query += "&previous=" + previous;
    return query;
}

icalcomponent* CGoogleTasksThread::WithGoogleIds(icalcomponent* pIcalComponent) const
{
    icalcomponent* task = icalcomponent_new_clone(pIcalComponent);
    NameByGoogleIds(task);
    return task;
}

void CGoogleTasksThread::NameByGoogleIds(icalcomponent* task) const
{
    const auto known = [this](const wxString& uid) {
        const auto found = m_GoogleUids.find(uid);
        return found == m_GoogleUids.end() ? wxString() : found->second;
    };
    const wxString parent = known(Parent(task));
    if (!parent.IsEmpty())
        CUtil::SetProperty(task, ICAL_RELATEDTO_PROPERTY, parent);
    const wxString previous = known(CGoogleConvert::GetXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS"));
    if (!previous.IsEmpty())
    {
        CPluginHandler::RemoveXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS");
        CGoogleConvert::CreateXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS", previous);
    }
}

void CGoogleTasksThread::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    CGoogleSync::BeforeOfflineWrite(pIcalComponent);
    // A task made here that Google created in this run (its move, or a change made since, still
    // waits) is kept as Google's task, at its address: the next start changes that one instead
    // of making it again, and a removal kept so deletes it.
    const auto made = m_GoogleUids.find(CPluginHandler::GetGuid(pIcalComponent));
    if (made != m_GoogleUids.end() && !GoogleTaskId(made->second).IsEmpty() && !m_GoogleTaskList.url.IsEmpty())
    {
        icalcomponent_set_uid(pIcalComponent, made->second.utf8_str());
        CPluginHandler::RemoveXProperty(pIcalComponent, "X-TOSKAVELIN-GOOGLE-EDIT");
        CGoogleConvert::CreateXProperty(pIcalComponent, "X-TOSKAVELIN-GOOGLE-EDIT",
                                        m_GoogleTaskList.url + "|" + CGoogleRequest::ApiRoot() + ListPath() + "/" +
                                            GoogleTaskId(made->second));
    }
    NameByGoogleIds(pIcalComponent);
}

uint32_t CGoogleTasksThread::UploadTask(icalcomponent* pIcalComponent, COffline* pOffline,
                                        bool bNoErrorOnExpiredSession)
{
    // A parent or previous task made here and created at Google since is named by its new id.
    icalcomponent* task = WithGoogleIds(pIcalComponent);
    const uint32_t result = UploadTask(pIcalComponent, task, pOffline, bNoErrorOnExpiredSession);
    icalcomponent_free(task);
    return result;
}

uint32_t CGoogleTasksThread::AddressOf(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession, wxString& path)
{
    path = CGoogleTasksConvert::GetGooglePath(pIcalComponent, m_GoogleTaskList.url, m_Handler);
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    if (path.IsEmpty() && !m_GoogleUids.count(uid))
    {
        // A POST of it that went unanswered may have made it.
        const uint32_t found = FindUnanswered(pIcalComponent, bNoErrorOnExpiredSession);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    const auto made = m_GoogleUids.find(uid);
    if (path.IsEmpty() && made != m_GoogleUids.end())
        path = CGoogleRequest::ApiRoot() + ListPath() + "/" + GoogleTaskId(made->second);
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleTasksThread::UploadTask(icalcomponent* pIcalComponent, icalcomponent* task, COffline* pOffline,
                                        bool bNoErrorOnExpiredSession)
{
    // Only an address of this list's own tasks; anything else is created anew here, but for a
    // task made here that Google created already (its move found Google away, or it was saved
    // again before Google's copy came back): that one is changed, not made twice.
    wxString path;
    const uint32_t found = AddressOf(pIcalComponent, bNoErrorOnExpiredSession, path);
    if (found != SOURCE_RESULT_OK)
        return found;
    const bool isNew = path.IsEmpty();
    GoogleTransferRequest request = Request(ListPath(), wxString(), bNoErrorOnExpiredSession);
    if (!isNew)
        request.url = path;
    request.method = isNew ? "POST" : "PUT";
    request.body = CGoogleTasksConvert::ToGoogleTaskComponent(pIcalComponent, m_Handler, isNew);
    Uploaded uploaded;
    const int64_t sentAt = CClock::NowMillis();
    const uint32_t result = UploadItem(request, pIcalComponent, pOffline, uploaded);
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    if (isNew && uploaded.unanswered)
        MarkUnanswered(pIcalComponent, pOffline, sentAt, DigestText(CJSONValue::Parse(request.body)));
    if (isNew && result != SOURCE_RESULT_OK && result != SOURCE_RESULT_NO_CONNECTION &&
        result != SOURCE_RESULT_AUTH_REFUSED)
        m_NotCreated.insert(uid);   // its new sub-tasks wait for it
    if (result != SOURCE_RESULT_OK || uploaded.id.IsEmpty())
        return result;
    if (isNew)
    {
        m_GoogleUids[uid] = c_TaskPrefix + uploaded.id;
        m_NotCreated.erase(uid);
        ForgetUnanswered(uid);
    }

    // Its place: a move names the parent and the task it follows. Without a previous task Google
    // puts it first among its siblings, so a task whose parent and position are Google's own
    // already (a change of its text only) is not moved.
    const wxString parent = GoogleTaskId(Parent(task)).IsEmpty() ? wxString() : Parent(task);
    const wxString position = CGoogleConvert::GetXProperty(task, "X-TOSKAVELIN-TASK-POSITION");
    const bool placed = parent == uploaded.parent && (position.IsEmpty() || position == uploaded.position) &&
                        CGoogleConvert::GetXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS").IsEmpty();
    if (!isNew && placed)
        return result;
    GoogleTransferRequest move = request;
    move.url = CGoogleRequest::ApiRoot() + ListPath() + "/" + uploaded.id + "/move";
    move.query = MoveQuery(task);
    move.method = "POST";
    const uint32_t moved = UploadItem(move, pIcalComponent, pOffline, uploaded, true);
    if (moved == SOURCE_RESULT_NO_CONNECTION)
        KeepPlaceWaiting(task, uploaded.id, pOffline);
    if (moved != SOURCE_RESULT_AUTH_REFUSED)
        return moved;
    // Saved already: only the move is repeated, so a new task is not made twice. Without a
    // sign-in the change waits as any does for one; its next try changes the task Google made.
    const uint32_t signedIn = SignIn();
    if (signedIn != SOURCE_RESULT_OK)
        return signedIn;
    move.accessToken = Request(wxString(), wxString(), false).accessToken;
    move.noErrorOnExpiredSession = false;
    return UploadItem(move, pIcalComponent, pOffline, uploaded, true);
}

void CGoogleTasksThread::KeepPlaceWaiting(icalcomponent* task, const wxString& id, COffline* pOffline)
{
    if (!pOffline || id.IsEmpty())
        return;
    icalcomponent* saved = pOffline->GetComponent(c_TaskPrefix + id);
    if (!saved)
        return;
    // Google's copy as saved, with the place it is to have: it waits in the copy as a change
    // not sent yet, so that a read after a quit sends it (and its move) again.
    icalcomponent* waiting = icalcomponent_new_clone(saved);
    const wxString parent = GoogleTaskId(Parent(task)).IsEmpty() ? wxString() : Parent(task);
    while (icalproperty* old = icalcomponent_get_first_property(waiting, ICAL_RELATEDTO_PROPERTY))
    {
        icalcomponent_remove_property(waiting, old);
        icalproperty_free(old);
    }
    if (!parent.IsEmpty())
        icalcomponent_add_property(waiting, icalproperty_new_relatedto(parent.utf8_str()));
    CPluginHandler::RemoveXProperty(waiting, "X-TOSKAVELIN-TASK-PREVIOUS");
    const wxString previous = CGoogleConvert::GetXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS");
    if (!GoogleTaskId(previous).IsEmpty())
        CGoogleConvert::CreateXProperty(waiting, "X-TOSKAVELIN-TASK-PREVIOUS", previous);
    pOffline->WriteComponent(waiting);
    (void)pOffline->SaveChanges(false);
    icalcomponent_free(waiting);
}

uint32_t CGoogleTasksThread::UploadItem(const GoogleTransferRequest& request, icalcomponent* pIcalComponent,
                                        COffline* pOffline, Uploaded& uploaded, bool bMove)
{
    GoogleTransferReply reply;
    uint32_t result = Perform(request, reply);
    // Cut off or stalled after it went, or answered by a 5xx: Google may have carried it out.
    uploaded.unanswered = CGoogleTransfer::MayHaveArrived(reply);
    if (result == SOURCE_RESULT_OK)
    {
        bool answered = false;
        for (size_t i = 0; i < reply.items.Size(); ++i)
        {
            icalcomponent* server = Convert(reply.items.Item(i));
            if (!server)
                continue;
            answered = true;
            uploaded.id = GoogleTaskId(CPluginHandler::GetGuid(server));
            uploaded.parent = Parent(server);
            uploaded.position = CGoogleConvert::GetXProperty(server, "X-TOSKAVELIN-TASK-POSITION");
            ReplaceLocal(m_Handler, pIcalComponent, server, pOffline, 2);
        }
        // Google answers with the task it saved or moved: without one nothing is known written.
        if (!answered)
        {
            if (m_Handler)
                m_Handler->Log(1, "The reply holds no task.");
            result = SOURCE_RESULT_BAD_REPLY;
        }
    }
    else if (reply.transferCode == 0 && reply.status == 409)
    {
        if (!m_Settings->suppressErrors)
            CServiceReply::ShowFailure(c_Title, CalendarName(),
                                        wxGetTranslation("The task cannot be uploaded to the Google Tasks due to a "
                                                         "conflict. The updated task will be reloaded from the Google "
                                                         "Tasks."));
        TakeConflictCopies(m_Handler, reply.text, pOffline,
                                        [this](const CJSONValue& task) { return Convert(task); });
        if (m_Handler)
            m_Handler->Log(4, "Updated the conflicted task from Google Tasks.");
        result = SOURCE_RESULT_FAILED;
    }
    else if (bMove && result == SOURCE_RESULT_NO_CONNECTION)
    {
        // Saved already: only the move waits (a rate limit, a 5xx, the connection), as a change
        // waits for a connection. Nothing is shown; the editor hears it once, and the move goes
        // at the loop's next try.
        if (m_Handler)
            m_Handler->Log(2, "Google cannot put the task in its place now; the move goes again later: " +
                                  CPluginHandler::GetGuid(pIcalComponent));
    }
    else if (bMove && result != SOURCE_RESULT_AUTH_REFUSED)
        // Google keeps the task it saved, where it put it: the user learns that it stands there.
        TellFailure(result, reply,
                    wxString::Format(wxGetTranslation("The task \"%s\" is saved at Google Tasks, but Google refused to "
                                                      "put it under its parent task or in its place in the list; it "
                                                      "stays where Google put it."),
                                     Summary(pIcalComponent)) +
                        "\n" + reply.failure);
    else
        TellFailure(result, reply,
                    wxGetTranslation("Unable to upload the task: ") + Summary(pIcalComponent) + "\n" + reply.failure);
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(pIcalComponent));
    return result;
}

uint32_t CGoogleTasksThread::FindUnanswered(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const wxString mark = UnansweredMarkOf(pIcalComponent);
    int64_t sentAt = 0;
    wxString digest;
    if (!CUnansweredMark::Read(mark, sentAt, digest))
        return SOURCE_RESULT_OK;
    std::set<wxString> madeHere;
    for (const auto& made : m_GoogleUids)
        madeHere.insert(made.second);
    // The tasks changed since the POST went, by the program's clock less a margin: Google's
    // clock is known only from its reply.
    const int64_t margin = 10 * 60 * 1000;
    const icaltimetype after = icaltime_from_timet_with_zone(static_cast<time_t>((sentAt - margin) / 1000), 0,
                                                             icaltimezone_get_utc_timezone());
    GoogleTransferRequest request =
        Request(ListPath(),
                "&updatedMin=" + CGoogleTasksConvert::FormatTime(after) +
                    "&showCompleted=true&showHidden=true&maxResults=" + wxString::Format("%i", c_PageSize),
                bNoErrorOnExpiredSession);
    const wxString firstQuery = request.query;
    int64_t since = -1;
    for (int page = 0; page < c_FindPages; ++page)
    {
        GoogleTransferReply reply;
        const uint32_t result = Perform(request, reply);
        if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
            return result;   // until Google can tell, the change waits
        if (result != SOURCE_RESULT_OK)
        {
            if (m_Handler)
                m_Handler->Log(2, "Google could not tell whether it made the task whose upload went unanswered: " + uid);
            return SOURCE_RESULT_OK;
        }
        if (since < 0)
            since = CUnansweredMark::Since(sentAt, GetServerTime(reply.headers));
        for (size_t i = 0; i < reply.items.Size(); ++i)
        {
            const CJSONValue task = reply.items.Item(i);
            const wxString id = task["id"].IsString() ? task["id"].AsText() : wxString();
            if (!CGoogleConvert::IsItemId(id) || madeHere.count(c_TaskPrefix + id) || task["deleted"].AsBool() ||
                UpdatedMillis(task["updated"]) < since || CUnansweredMark::Digest(DigestText(task)) != digest)
                continue;
            if (m_Handler)
                m_Handler->Log(4, "The task whose upload went unanswered was made at Google: " + uid + " is " +
                                      c_TaskPrefix + id);
            m_GoogleUids[uid] = c_TaskPrefix + id;
            ForgetUnanswered(uid);
            return SOURCE_RESULT_OK;
        }
        if (reply.pageToken.IsEmpty())
            break;
        request.query = firstQuery + "&pageToken=" + reply.pageToken;
    }
    ForgetUnanswered(uid);
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleTasksThread::DeleteTask(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    // A task made here is deleted where Google made it, also when its POST went unanswered.
    const bool own = !CGoogleTasksConvert::GetGooglePath(pIcalComponent, m_GoogleTaskList.url, m_Handler).IsEmpty();
    wxString path;
    const uint32_t found = AddressOf(pIcalComponent, bNoErrorOnExpiredSession, path);
    if (found != SOURCE_RESULT_OK)
        return found;
    if (path.IsEmpty())
    {
        if (m_Handler)
            m_Handler->Log(1, "Unable to delete the task since the Google path is missing from it.");
        return SOURCE_RESULT_FAILED;
    }
    GoogleTransferRequest request = Request(wxString(), wxString(), bNoErrorOnExpiredSession);
    request.url = path;
    request.method = "DELETE";
    GoogleTransferReply reply;
    uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK && WasGone(m_Handler, reply, CPluginHandler::GetGuid(pIcalComponent)))
        result = SOURCE_RESULT_OK;
    // Google's copy of a task made here, which took its place, goes with it.
    const auto made = own ? m_GoogleUids.end() : m_GoogleUids.find(CPluginHandler::GetGuid(pIcalComponent));
    if (result == SOURCE_RESULT_OK && made != m_GoogleUids.end())
        DropServerCopy(pIcalComponent, made->second);
    if (result != SOURCE_RESULT_OK)
        TellFailure(result, reply,
                    wxGetTranslation("Unable to delete the task: ") + Summary(pIcalComponent) + "\n" + reply.failure);
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(pIcalComponent));
    return result;
}
