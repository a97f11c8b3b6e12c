// The task operations of CRTMAPI: the list lookup, the read and its merge, the upload through a
// timeline and the field calls, and the deletion.
#include <memory>
#include <sstream>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Application/Core/Clock.h"
#include "Application/Core/SafeFile.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/RTMPlugin/RTMAPI.h"
#include "Plugins/RTMPlugin/RTMConvert.h"

namespace
{
// Picks the kind of read in DownloadTasks: a null or invalid time makes it a whole read of open
// tasks, a usable one an incremental read.
bool IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

// The child elements of the node with that name (any case), in order.
template <typename Visit> void ForEachNamed(const CXMLNode& node, const char* name, Visit visit)
{
    // Only direct children are visited, so callers nest one call per level (tasks, then list, then
    // taskseries) to reach deeper elements.
    const int count = node.ChildCount();
    for (int i = 0; i < count; ++i)
    {
        const CXMLNode child = node.Child(i);
        if (child.Name().IsSameAs(name, false))
            visit(child);
    }
}

// Lets a unique_ptr give a libical component back through icalcomponent_free. Where a component
// passes to the store the pointer must be released first, or it would be freed twice.
struct ComponentDeleter
{
    void operator()(icalcomponent* component) const
    {
        if (component)
            icalcomponent_free(component);
    }
};
typedef std::unique_ptr<icalcomponent, ComponentDeleter> CComponent;

// A line of the state file: a word and then its values, the UID last (it may hold blanks).
const char* const c_AddedLine = "added";
const char* const c_UnansweredLine = "unanswered";
// How far before the addition went, by the clock of the service's last reply, the tasks it is
// looked for among were changed at the latest: the service's clock may have moved since.
const int64_t c_LookBackMillis = 10 * 60 * 1000;

// The state file separates its values by blanks, so an empty id or one holding a blank would shift
// the words after it and the line would read back as another task's.
bool IsWord(const wxString& text)
{
    return !text.IsEmpty() && text.find_first_of(" \t\r\n") == wxString::npos;
}
}   // namespace

// Each good line goes into m_Added or m_Unanswered, and a line that lacks a value is skipped
// without stopping the rest. "added 12 34 56 my uid" gives list 12, series 34, task 56 and the UID
// "my uid". Entries are added to what the maps already hold, and a later line for the same UID
// replaces the earlier one.
void CRTMAPI::SetStateFile(const wxString& path)
{
    // Kept before the file is looked for, so that SaveState can create one that does not exist
    // yet.
    m_StateFile = path;
    std::string bytes;
    if (path.IsEmpty() || !wxFileName::FileExists(path) || !CSafeFile::ReadAll(path, bytes))
        return;
    std::istringstream lines(bytes);
    std::string utf8;
    while (std::getline(lines, utf8))
    {
        // The words of the line, the last one taking the rest (the UID).
        wxString rest = wxString::FromUTF8(utf8.c_str());
        // Takes one word off the front of rest. On a line that is too short it gives empty words
        // and leaves rest empty, which the checks below turn down.
        auto next = [&rest]() {
            const wxString word = rest.BeforeFirst(' ');
            rest = rest.AfterFirst(' ');
            return word;
        };
        const wxString kind = next();
        if (kind == c_AddedLine)
        {
            CAddedIds ids;
            ids.list = next();
            ids.series = next();
            ids.task = next();
            if (IsWord(ids.list) && IsWord(ids.series) && IsWord(ids.task) && !rest.IsEmpty())
                m_Added[rest] = ids;
        }
        else if (kind == c_UnansweredLine)
        {
            // A mark is two words, the time and the digest, joined again by one blank before
            // CUnansweredMark::Read checks them.
            const wxString at = next();
            const wxString mark = at + " " + next();
            int64_t sentAt = 0;
            wxString digest;
            if (CUnansweredMark::Read(mark, sentAt, digest) && !rest.IsEmpty())
                m_Unanswered[rest] = mark;
        }
    }
}

// Writes the whole file anew from both maps, so it has to be called after every change to either.
// A UID with a line break would split its line in two, so such an entry stays in memory only.
void CRTMAPI::SaveState()
{
    if (m_StateFile.IsEmpty())
        return;
    wxString text;
    for (const auto& added : m_Added)
        if (!added.first.Contains("\n") && !added.first.Contains("\r"))
            text += wxString(c_AddedLine) + " " + added.second.list + " " + added.second.series + " " +
                    added.second.task + " " + added.first + "\n";
    for (const auto& marked : m_Unanswered)
        if (!marked.first.Contains("\n") && !marked.first.Contains("\r"))
            text += wxString(c_UnansweredLine) + " " + marked.second + " " + marked.first + "\n";
    wxString error;
    if (text.IsEmpty())
    {
        // Having no file is the normal state when nothing is unfinished, so only a file that
        // exists and cannot be removed is logged.
        if (wxFileName::FileExists(m_StateFile) && !wxRemoveFile(m_StateFile))
            Log(1, "Unable to remove " + m_StateFile);
    }
    else if (!CSafeFile::Replace(m_StateFile, std::string(text.utf8_str()), error))
        Log(1, "Unable to write " + m_StateFile + ": " + error);
}

void CRTMAPI::MarkUnanswered(const wxString& uid, int64_t sentAt, const wxString& name)
{
    // A mark the UID already had is replaced, so the search starts from the latest addition. The
    // save follows at once, so the mark outlives a stop of the program before the next try.
    m_Unanswered[uid] = CUnansweredMark::Make(sentAt, name);
    Log(4, "The service did not name the task its addition made; it is looked for before the task goes again: " + uid);
    SaveState();
}

// Asks for the tasks changed since shortly before the addition and takes the first one that was
// created since, is not known as another's and has the digest of the name sent. A result of 0 does
// not say whether one was found: the caller has to look the UID up in m_Added afterwards.
uint32_t CRTMAPI::FindUnanswered(const wxString& token, const wxString& uid)
{
    const auto marked = m_Unanswered.find(uid);
    int64_t sentAt = 0;
    wxString digest;
    // Without a readable mark there is nothing to look for, and the caller goes on as for any new
    // task.
    if (marked == m_Unanswered.end() || !CUnansweredMark::Read(marked->second, sentAt, digest))
        return SOURCE_RESULT_OK;
    // The tasks changed since the addition went, by the service's clock as its last reply gave it.
    const int64_t after = CUnansweredMark::Since(sentAt, CThreadHelper::GetServerTime(m_LastHeaders)) - c_LookBackMillis;
    CStringMap params = {{"method", "rtm.tasks.getList"},
                         {"auth_token", token},
                         {"last_sync", CRTMConvert::FormatTime(icaltime_from_timet_with_zone(
                                           static_cast<time_t>(after / 1000), 0, icaltimezone_get_utc_timezone()))}};
    // The addition went to this list when one is set, so the search is limited in the same way.
    if (!m_strListId.IsEmpty())
        params["list_id"] = m_strListId;
    uint32_t result = SOURCE_RESULT_OK;
    wxString reply;
    const CXMLNode rsp = Call(params, result, reply);
    if (result == SOURCE_RESULT_NO_CONNECTION)
        return result;   // until the service can tell, the change waits
    // The mark stays, as it is erased only further down, but 0 lets the caller carry on instead of
    // waiting for an answer that may not come.
    if (rsp.IsEmpty())
    {
        Log(2, "The service could not tell whether it made the task whose addition went unanswered: " + uid);
        return SOURCE_RESULT_OK;
    }
    // Worked out again because the call has replaced m_LastHeaders. This is the bound for the
    // creation time, without the ten minutes of look-back the request had.
    const int64_t since = CUnansweredMark::Since(sentAt, CThreadHelper::GetServerTime(m_LastHeaders));
    // Tasks already tied to an upload, written "list:series" like the UIDs they are compared with.
    // Without them, two new tasks of the same name could both be matched to one task on the
    // service.
    std::set<wxString> known = m_MadeHere;
    for (const auto& added : m_Added)
        known.insert(added.second.list + ":" + added.second.series);
    CAddedIds found;
    ForEachNamed(rsp, "tasks", [&](const CXMLNode& tasks) {
        ForEachNamed(tasks, "list", [&](const CXMLNode& list) {
            ForEachNamed(list, "taskseries", [&](const CXMLNode& series) {
                CComponent task(CRTMConvert::ToIcalComponent(series, list.Attribute("id"), m_Handler));
                icalproperty* created = task ? icalcomponent_get_first_property(task.get(), ICAL_CREATED_PROPERTY)
                                             : nullptr;
                // The first match is kept. A series without a creation time, one already known and
                // one created before the addition went are passed over; the creation time is in
                // seconds and is brought to milliseconds for the comparison.
                if (!found.series.IsEmpty() || !created || known.count(CPluginHandler::GetGuid(task.get())) ||
                    static_cast<int64_t>(icaltime_as_timet_with_zone(icalproperty_get_created(created),
                                                                     icaltimezone_get_utc_timezone())) * 1000 < since)
                    return;
                const char* summary = icalcomponent_get_summary(task.get());
                // The ids must be single words because they go into the state file, and found is
                // set only when the name and all three ids fit.
                CAddedIds ids;
                if (CUnansweredMark::Digest(wxString::FromUTF8(summary ? summary : "")) == digest &&
                    CRTMConvert::GetRTMIds(task.get(), ids.list, ids.series, ids.task, m_Handler) &&
                    IsWord(ids.list) && IsWord(ids.series) && IsWord(ids.task))
                    found = ids;
            });
        });
    });
    // The service has answered, so the mark has served its purpose even when no task matched: the
    // addition made none, and the caller may add the task.
    m_Unanswered.erase(uid);
    if (!found.series.IsEmpty())
    {
        Log(4, "The task whose addition went unanswered was made on the service: " + uid + " is " + found.list + ":" +
                   found.series);
        // From here on UploadTask treats the task as existing and renames it rather than adding
        // it, and DeleteTask deletes it by these ids.
        m_Added[uid] = found;
    }
    SaveState();
    return SOURCE_RESULT_OK;
}

// Ties the two outcomes together: an empty node comes with a result other than 0, so callers may
// test either one. CheckMethodResult cannot change the result itself, which is why an accepted
// transfer with a refused reply is turned into a failure here.
CXMLNode CRTMAPI::Call(const CStringMap& params, uint32_t& result, wxString& reply)
{
    const auto method = params.find("method");
    result = CallMethod(params, reply);
    const CXMLNode rsp = CheckMethodResult(result, method == params.end() ? wxString() : method->second, reply);
    if (rsp.IsEmpty() && result == SOURCE_RESULT_OK)
        result = SOURCE_RESULT_FAILED;   // refused, or no answer of the service's
    return rsp;
}

uint32_t CRTMAPI::ReadListId(const wxString& token, const wxString& name, wxString& id)
{
    // Cleared first, so that every failure leaves the caller with an empty id and not one from an
    // earlier lookup.
    id.clear();
    uint32_t result = SOURCE_RESULT_OK;
    wxString reply;
    const CXMLNode rsp = Call({{"method", "rtm.lists.getList"}, {"auth_token", token}}, result, reply);
    if (rsp.IsEmpty())
        return result;   // never all lists in place of the one named
    wxString available;
    bool seen = false;
    ForEachNamed(rsp, "lists", [&](const CXMLNode& lists) {
        ForEachNamed(lists, "list", [&](const CXMLNode& list) {
            seen = true;
            // The first of several lists with the same name wins. The names go on being collected
            // after a match, but are shown only when there was none.
            if (id.IsEmpty() && list.Attribute("name").IsSameAs(name, false))
                id = list.Attribute("id");
            available += list.Attribute("name") + "\n";
        });
    });
    if (!id.IsEmpty())
        return SOURCE_RESULT_OK;
    // A reply with lists but no match is something the user can correct and is shown; a reply
    // without any list is only logged. Both are failures.
    if (seen)
        Toskavelin_Message(wxGetTranslation("Unable to find the Remember The Milk task list!") + "\n" +
                               wxString::Format(wxGetTranslation("The list \"%s\" could not be found. Available lists "
                                                                 "are:"),
                                                name) +
                               "\n\n" + available + "\n" +
                               wxGetTranslation("Please write the name exactly like it is in the above list."),
                           wxOK | wxICON_INFORMATION, true);
    else
        Log(1, "The reply to \"rtm.lists.getList\" holds no list.");
    return SOURCE_RESULT_FAILED;
}

// Converts the reply into two sets, the current tasks by UID and the deleted ones, merges them
// with the offline copy and hands them over. The reply is checked before anything is converted, so
// a failed read leaves the offline copy and the store untouched.
uint32_t CRTMAPI::DownloadTasks(const wxString& token, COffline* pOffline, const icaltimetype& lastRead)
{
    wxStopWatch watch;
    CStringMap params = {{"method", "rtm.tasks.getList"}, {"auth_token", token}};
    if (!m_strListId.IsEmpty())
        params["list_id"] = m_strListId;
    const bool incremental = IsReadTime(lastRead);
    // The service gets the time in UTC: a last read at 14:00 in a zone two hours ahead is sent as
    // 12:00. No status filter goes with it, so a task completed since then is among the changes.
    if (incremental)
        params["last_sync"] = CRTMConvert::FormatTime(icaltime_convert_to_zone(lastRead, icaltimezone_get_utc_timezone()));
    else
        params["filter"] = "status:incomplete";   // a whole read asks for open tasks only
    uint32_t result = SOURCE_RESULT_OK;
    wxString reply;
    // CallMethod and CheckMethodResult are used apart, not through Call, so that the reply can be
    // written to the dump before it is judged; a refused reply can then be looked at too.
    result = CallMethod(params, reply);
    if ((Toskavelin_GetLogLevel() & 16) && m_Settings && result == SOURCE_RESULT_OK)
    {
        wxString error;
        // The dump goes into the folder of the backup path and replaces the one of the read
        // before. Failing to write it is logged and does not stop the read.
        const wxFileName dump(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "RTMDump.xml");
        if (CSafeFile::Replace(dump.GetFullPath(), std::string(reply.utf8_str()), error))
            Log(4, "File: " + dump.GetFullPath());
        else
            Log(2, "Unable to write " + dump.GetFullPath() + ": " + error);
    }
    const CXMLNode rsp = CheckMethodResult(result, "rtm.tasks.getList", reply);
    // A transfer that went well but whose reply was refused or unreadable still has the result 0
    // here, which must not reach the caller as a success.
    if (rsp.IsEmpty())
        return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;

    CIcalComponentMap online;
    CIcalComponentArray deleted;
    int count = 0;
    ForEachNamed(rsp, "tasks", [&](const CXMLNode& tasks) {
        ForEachNamed(tasks, "list", [&](const CXMLNode& list) {
            const wxString listId = list.Attribute("id");
            ForEachNamed(list, "taskseries", [&](const CXMLNode& series) {
                icalcomponent* component = CRTMConvert::ToIcalComponent(series, listId, m_Handler);
                if (!component)
                    return;
                ++count;
                // A series listed twice under one UID keeps its last version. The reference points
                // into the map, so the earlier component is freed before its place is taken.
                icalcomponent*& slot = online[CPluginHandler::GetGuid(component)];
                if (slot)
                    icalcomponent_free(slot);
                slot = component;
            });
            // Removed tasks sit in "deleted" elements inside their list, so they get the id of
            // that list just like the current ones.
            ForEachNamed(list, "deleted", [&](const CXMLNode& gone) {
                ForEachNamed(gone, "taskseries", [&](const CXMLNode& series) {
                    if (icalcomponent* component = CRTMConvert::ToIcalComponent(series, listId, m_Handler))
                        deleted.push_back(component);
                });
            });
        });
    });
    // Comes before the hand-over, so that the store receives the two sets as the merge left them.
    if (pOffline && m_Handler && m_Settings)
        CThreadHelper::MergeWithOffline(m_Handler, pOffline, online, deleted, incremental, m_Settings->lastSync);
    // A task whose removal waits in the offline copy stays removed until the removal went.
    if (m_Handler)
        CSyncCopies::HandOver(m_Handler, online, deleted, [this] { return m_Stop && m_Stop->load(); }, pOffline);
    else
    {
        // Without a calendar nobody takes the components over, so they are freed here.
        for (auto& entry : online)
            icalcomponent_free(entry.second);
        for (icalcomponent* component : deleted)
            icalcomponent_free(component);
    }
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i tasks from calendar: %s (took %i ms)", count, m_Handler->GetName(),
                           static_cast<int>(watch.Time()));
    return SOURCE_RESULT_OK;
}

// An empty timeline comes with a result other than 0, so callers can return that result as it is.
wxString CRTMAPI::NewTimeline(const wxString& token, uint32_t& result)
{
    wxString reply;
    const CXMLNode rsp = Call({{"method", "rtm.timelines.create"}, {"auth_token", token}}, result, reply);
    if (rsp.IsEmpty())
        return wxString();
    // Read from the raw text, not the parsed node: "<timeline>123</timeline>" gives "123".
    const wxString timeline = ExtractFromResponse(reply, "timeline");
    if (timeline.IsEmpty())
    {
        ShowError(wxGetTranslation("Unable to parse the timeline."), 0, 200);
        result = SOURCE_RESULT_FAILED;
    }
    return timeline;
}

// Looks at the first child of each list directly under the reply, the form in which a write call
// returns its task. Once one is converted no other is, so no second component is left without an
// owner.
icalcomponent* CRTMAPI::SeriesOf(const CXMLNode& rsp)
{
    icalcomponent* found = nullptr;
    ForEachNamed(rsp, "list", [&](const CXMLNode& list) {
        const CXMLNode series = list.Child(0);
        if (!found && series.Name().IsSameAs("taskseries", false))
            found = CRTMConvert::ToIcalComponent(series, list.Attribute("id"), m_Handler);
    });
    return found;
}

// Gets a timeline, settles whether the task is new, known or moving, then adds or renames it. The
// field calls follow one by one and stop at the first failure. Only when all were accepted does
// the copy with the service's ids replace the local one, and a moved task's old copy is deleted
// last. The component stays the caller's: it is cloned where it has to be passed on.
uint32_t CRTMAPI::UploadTask(const wxString& token, icalcomponent* component, COffline* pOffline)
{
    uint32_t result = SOURCE_RESULT_OK;
    const wxString timeline = NewTimeline(token, result);
    if (timeline.IsEmpty())
        return result;

    const RTMFields fields = CRTMConvert::ToRTMFields(component, m_Handler);
    RTMFields service;
    // Stays false while the service's own values are unknown, for a new task or when the rename's
    // reply held no task; priority, recurrence, tags, address and completion are then sent
    // whatever they are.
    bool compare = false;
    wxString listId, seriesId, taskId;
    wxString oldList, oldSeries, oldTask;   // a copy in another list, deleted once moved
    bool create = !CRTMConvert::GetRTMIds(component, listId, seriesId, taskId, m_Handler);
    // A task with ids in list 10 while list 20 is set is added to 20, and its ids in 10 are kept
    // for the deletion at the end.
    if (!create && !m_strListId.IsEmpty() && listId != m_strListId)
    {
        create = true;
        oldList = listId;
        oldSeries = seriesId;
        oldTask = taskId;
    }
    // Added already by an upload that stopped half-way: updated, not added once more.
    const wxString uid = CPluginHandler::GetGuid(component);
    // An addition that may have made the task without naming it: the service is asked first.
    if (create && !m_Added.count(uid) && m_Unanswered.count(uid))
    {
        const uint32_t found = FindUnanswered(token, uid);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    // Looked up after the search above, which may have just put the ids there. A task that has its
    // own ids in the right list keeps to those.
    const auto added = create ? m_Added.find(uid) : m_Added.end();
    if (added != m_Added.end())
    {
        listId = added->second.list;
        seriesId = added->second.series;
        taskId = added->second.task;
        create = false;
    }
    auto base = [&](const wxString& method) {
        return CStringMap{{"method", method}, {"auth_token", token}, {"timeline", timeline}};
    };
    // The ids are captured by reference, so calls made after an addition carry the ids it has just
    // brought.
    auto withIds = [&](const wxString& method) {
        CStringMap params = base(method);
        params["list_id"] = listId;
        params["taskseries_id"] = seriesId;
        params["task_id"] = taskId;
        return params;
    };
    // The service's copy in the reply of the last call made, when it held one.
    CComponent latest;
    // latest keeps the last task seen even when a later reply held none; this flag tells whether
    // it is still up to date when the local copy is built.
    bool lastHadSeries = false;
    wxString dataId, descriptionId;
    bool descriptionCleared = false;
    auto take = [&](const CXMLNode& rsp) {
        CComponent series(SeriesOf(rsp));
        lastHadSeries = series != nullptr;
        if (series)
            latest = std::move(series);
    };
    // A later call of a task made for this change that the service refused: the task is taken
    // back there, so no half-made copy shows beside the local one and the change, which waits
    // in the offline copy, goes again whole. A task the service no longer has (deleted there
    // meanwhile) is done with too. Should the service not take it back otherwise, its ids stay
    // for the next try of this change. A call that found the service away keeps them too: it is
    // tried again as it is.
    auto refused = [&](uint32_t failure) {
        // Only a task listed in m_Added was made by this client for the change. One that was on
        // the service before must not be deleted because a field call was refused.
        if (failure == SOURCE_RESULT_NO_CONNECTION || !m_Added.count(uid))
            return failure;
        // The deletion has a result and reply of its own, so the caller gets the failure that led
        // here and not the outcome of the clean-up.
        uint32_t removed = SOURCE_RESULT_OK;
        wxString removedReply;
        (void)Call(withIds("rtm.tasks.delete"), removed, removedReply);
        if (removed == SOURCE_RESULT_OK || GetErrorCode() == c_TaskNotFound)
        {
            if (removed != SOURCE_RESULT_OK)
                Log(2, "The task made for a change the service refused is gone from the service; the change "
                       "goes again as a new task: " + uid);
            m_Added.erase(uid);
            SaveState();
        }
        else
            Log(2, "The task made for a change the service refused could not be taken back.");
        return failure;
    };

    wxString reply;
    CXMLNode rsp;
    if (create)
    {
        CStringMap params = base("rtm.tasks.add");
        if (!m_strListId.IsEmpty())
            params["list_id"] = m_strListId;
        params["name"] = fields.name;
        // Taken before the call goes out, so that a task it makes is not older than the mark and
        // the search for it can rely on the creation time.
        const int64_t sentAt = CClock::NowMillis();
        rsp = Call(params, result, reply);
        // A reply without an error code leaves open whether the task was made. A failure with an
        // empty reply, other than a lost connection, means nothing was sent, so no mark is set.
        if (rsp.IsEmpty())
        {
            // Unless the service refused it or was down, the addition may have made the task.
            if (result == SOURCE_RESULT_NO_CONNECTION ||
                (result != c_ServiceUnavailable && GetErrorCode().IsEmpty() && !reply.IsEmpty()))
                MarkUnanswered(uid, sentAt, fields.name);
            return result;
        }
        take(rsp);
        if (!latest || !CRTMConvert::GetRTMIds(latest.get(), listId, seriesId, taskId, m_Handler))
        {
            // The task was made, but the reply does not say which it is: it is looked for.
            MarkUnanswered(uid, sentAt, fields.name);
            // The connection has just worked, so the search is made at once and the upload can
            // continue with the ids it finds.
            const uint32_t found = FindUnanswered(token, uid);
            const auto made = m_Added.find(uid);
            if (found != SOURCE_RESULT_OK || made == m_Added.end())
            {
                ShowError(wxGetTranslation("Unable to parse the ID from the task."), 0, 200);
                return found != SOURCE_RESULT_OK ? found : SOURCE_RESULT_FAILED;
            }
            listId = made->second.list;
            seriesId = made->second.series;
            taskId = made->second.task;
        }
        // Saved before the field calls: if one of them fails or the program stops, the next upload
        // finds the ids here and updates the task instead of adding a second one.
        m_Added[uid] = CAddedIds{listId, seriesId, taskId};
        m_MadeHere.insert(listId + ":" + seriesId);
        SaveState();
    }
    else
    {
        // Sent even when the name is unchanged, since its reply brings the service's copy that the
        // other fields are compared with.
        CStringMap params = withIds("rtm.tasks.setName");
        params["name"] = fields.name;
        rsp = Call(params, result, reply);
        if (rsp.IsEmpty())
            return refused(result);
        take(rsp);
        if (latest)
        {
            service = CRTMConvert::ToRTMFields(latest.get(), m_Handler);
            compare = true;
        }
    }

    auto differs = [&](const wxString& mine, const wxString& theirs) { return !compare || mine != theirs; };
    // Leaves the reply in rsp, where the note calls read the id of their note, and the failure in
    // result for refused.
    auto send = [&](CStringMap params) {
        rsp = Call(params, result, reply);
        if (!rsp.IsEmpty())
            take(rsp);
        return !rsp.IsEmpty();
    };
    // A note of ours: added, changed, or taken away when its text was cleared.
    auto note = [&](const char* title, const wxString& text, const wxString& theirs, const wxString& noteId,
                    wxString& newId) {
        // An empty text needs a call only if the service is known to have the note, with a text
        // and an id; a new task without a text sends nothing.
        if (text.IsEmpty())
        {
            if (!compare || theirs.IsEmpty() || noteId.IsEmpty())
                return true;
            CStringMap params = base("rtm.tasks.notes.delete");
            params["note_id"] = noteId;
            return send(params);
        }
        if (!differs(text, theirs))
            return true;
        // Adding a note needs the ids of the task, while editing or deleting one needs only the
        // note's own id.
        CStringMap params = noteId.IsEmpty() ? withIds("rtm.tasks.notes.add") : base("rtm.tasks.notes.edit");
        if (!noteId.IsEmpty())
            params["note_id"] = noteId;
        params["note_title"] = title;
        params["note_text"] = text;
        if (!send(params))
            return false;
        // Without a note in the reply newId keeps its value. The data note passes one variable as
        // both noteId and newId, so noteId must not be read after this.
        ForEachNamed(rsp, "note", [&](const CXMLNode& added) { newId = added.Attribute("id"); });
        return true;
    };

    bool ok = true;
    // The date and its time flag are compared as one text, so a change of the flag alone is sent
    // too. An empty date leads to a call only when the service is known to have one to clear.
    if (ok && (fields.due.IsEmpty() ? compare && !service.due.IsEmpty()
                                    : differs(fields.due + fields.has_due_time, service.due + service.has_due_time)))
    {
        // Without a due date, the call clears the service's.
        CStringMap params = withIds("rtm.tasks.setDueDate");
        if (!fields.due.IsEmpty())
        {
            params["due"] = fields.due;
            params["has_due_time"] = fields.has_due_time;
        }
        ok = send(params);
    }
    // Each entry holds the method, its parameter, our value and the service's. With tags "a,b"
    // here and "a" there, setTags is sent with "a,b"; equal values cost no call, and each call
    // takes at least a second.
    const std::pair<const char*, std::pair<const char*, std::pair<wxString, wxString>>> simple[] = {
        {"rtm.tasks.setPriority", {"priority", {fields.priority, service.priority}}},
        {"rtm.tasks.setRecurrence", {"repeat", {fields.repeat, service.repeat}}},
        {"rtm.tasks.setTags", {"tags", {fields.tags, service.tags}}},
        {"rtm.tasks.setURL", {"url", {fields.url, service.url}}},
    };
    for (const auto& call : simple)
        if (ok && differs(call.second.second.first, call.second.second.second))
        {
            CStringMap params = withIds(call.first);
            params[call.second.first] = call.second.second.first;
            ok = send(params);
        }
    // The service's note ids when its copy is at hand; a task made anew has none yet.
    dataId = compare ? service.dataNoteId : wxString();
    descriptionId = compare ? service.descriptionNoteId : wxString();
    ok = ok && note(CRTMConvert::c_DataTitle, fields.data, service.data, dataId, dataId);
    // A copy, because the call below writes the new id into descriptionId while it is still
    // reading the old one.
    const wxString oldDescriptionId = descriptionId;
    ok = ok && note(CRTMConvert::c_DescriptionTitle, fields.description, service.description, oldDescriptionId,
                    descriptionId);
    // Remembered so that the local copy loses the id of the note just deleted; otherwise a later
    // upload could refer to a note that is gone.
    descriptionCleared = ok && compare && fields.description.IsEmpty() && !service.description.IsEmpty();
    if (ok && (!compare || fields.completed != service.completed))
        ok = send(withIds(fields.completed ? "rtm.tasks.complete" : "rtm.tasks.uncomplete"));
    if (!ok)
        return refused(result);

    // The service's copy when the last reply held it; after a note call, which answers with the
    // note alone, the task as sent with the service's ids.
    CComponent received;
    // If setURL returned the task and a note call followed, latest lacks that note, so the copy is
    // built from the task as sent.
    if (lastHadSeries)
        received = std::move(latest);
    else
    {
        received.reset(icalcomponent_new_clone(component));
        // "list:series" is the form of UID that tasks read from the service have, so the next read
        // meets this copy under the same UID. The task id goes into a property of its own.
        icalcomponent_set_uid(received.get(), std::string((listId + ":" + seriesId).utf8_str()).c_str());
        CPluginHandler::CreateXProperty(received.get(), CRTMConvert::c_TaskId, taskId);
        if (!dataId.IsEmpty())
            CPluginHandler::CreateXProperty(received.get(), CRTMConvert::c_DataId, dataId);
        if (descriptionCleared)
            CPluginHandler::RemoveXProperty(received.get(), CRTMConvert::c_DescriptionId);
        else if (!descriptionId.IsEmpty())
            CPluginHandler::CreateXProperty(received.get(), CRTMConvert::c_DescriptionId, descriptionId);
    }
    wxString newList, newSeries, newTask;
    // On failure the entry in m_Added is left, so the next try updates the task already made.
    if (!CRTMConvert::GetRTMIds(received.get(), newList, newSeries, newTask, m_Handler))
    {
        ShowError(wxGetTranslation("Unable to parse the ID from the task."), 0, 200);
        return SOURCE_RESULT_FAILED;
    }
    // Both erasures have to run, which the sum ensures; with "||" the second would be skipped
    // whenever the first removed something.
    if (m_Added.erase(uid) + m_Unanswered.erase(uid) > 0)
        SaveState();
    const wxString oldUid = uid;
    const wxString newUid = CPluginHandler::GetGuid(received.get());
    // A task made locally as "abc" comes back as "5:9" from list 5, series 9. The one under the
    // old UID has to go, or the task would show twice.
    if (!oldUid.IsSameAs(newUid, false))
    {
        if (m_Handler)
            m_Handler->LogArgs(4, "Removed old component since the new uid doesn't match (%s <> %s).", oldUid, newUid);
        // A clone, since the component belongs to the caller. With a calendar the store takes the
        // clone over, without one it is freed here.
        icalcomponent* old = icalcomponent_new_clone(component);
        if (pOffline)
            pOffline->RemoveComponent(old);
        Toskavelin_AddComponent(old, m_Handler, 0x8014);
        if (!m_Handler)
            icalcomponent_free(old);
    }
    // Not over a removal of the task made since: that waits to be sent.
    if (!pOffline || pOffline->WriteServerCopy(received.get()))
    {
        // Released only when it is handed on; if the offline copy turned it down, received still
        // owns the component and frees it on return.
        icalcomponent* handed = received.release();
        Toskavelin_AddComponent(handed, m_Handler, 2);
        if (!m_Handler)
            icalcomponent_free(handed);
    }
    // One save covers both the removal of the old UID and the copy from the service.
    if (pOffline)
        (void)pOffline->SaveChanges(false);

    // The task moved here from another list: its old copy goes, so none stays behind.
    if (!oldSeries.IsEmpty())
    {
        CStringMap params = base("rtm.tasks.delete");
        params["list_id"] = oldList;
        params["taskseries_id"] = oldSeries;
        params["task_id"] = oldTask;
        // Kept apart from the upload's own result: the task is already in its new list, so a
        // failure here is logged and the upload still counts as done.
        uint32_t removed = SOURCE_RESULT_OK;
        (void)Call(params, removed, reply);
        if (removed != SOURCE_RESULT_OK)
            Log(2, "The task's copy in its old list " + oldList + " could not be deleted.");
    }
    return SOURCE_RESULT_OK;
}

// Ids from an unfinished upload go before the component's own, because such a component still has
// the UID it was sent with. The timeline is asked for only once there are ids, so a task that
// never reached the service costs no timeline call.
uint32_t CRTMAPI::DeleteTask(const wxString& token, icalcomponent* component)
{
    wxString listId, seriesId, taskId;
    const wxString uid = CPluginHandler::GetGuid(component);
    // An addition that may have made the task without naming it: what it made goes too.
    if (!m_Added.count(uid) && m_Unanswered.count(uid))
    {
        // While the connection is away the deletion waits: giving up now could leave a task the
        // addition made on the service.
        const uint32_t found = FindUnanswered(token, uid);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    // Has to follow the search, which enters what it finds in m_Added.
    const auto added = m_Added.find(uid);
    if (added != m_Added.end())
    {
        listId = added->second.list;
        seriesId = added->second.series;
        taskId = added->second.task;
    }
    // A task that was never on the service has nothing to delete there.
    else if (!CRTMConvert::GetRTMIds(component, listId, seriesId, taskId, m_Handler))
        return SOURCE_RESULT_OK;
    uint32_t result = SOURCE_RESULT_OK;
    const wxString timeline = NewTimeline(token, result);
    if (timeline.IsEmpty())
        return result;
    wxString reply;
    (void)Call({{"method", "rtm.tasks.delete"}, {"auth_token", token}, {"timeline", timeline}, {"list_id", listId},
                {"taskseries_id", seriesId}, {"task_id", taskId}},
               result, reply);
    // The ids are forgotten only after an accepted deletion; after a failure the next try still
    // knows which task to delete.
    if (result == SOURCE_RESULT_OK && m_Added.erase(uid) > 0)
        SaveState();
    return result;
}
