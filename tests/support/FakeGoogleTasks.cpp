/*
 * Serves a task-list interface from memory: the constructor registers Answer as a route on the
 * given CFakeGoogle, and Answer splits the path and hands the request to ListTasks or WriteTask.
 * Tests seed and read the same lists through the public members. Both sides lock m_Guard, which is
 * not recursive, so the private helpers take no lock and expect it to be held. Sibling order lives
 * in each task's "position" text, which Place rewrites and Siblings sorts by. A per-task mark set
 * by ChangeTask and cleared by ListTasks decides whether a PUT conflicts.
 */
#include "FakeGoogleTasks.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const c_Lists = "/tasks/v1/lists/";

// Gives an empty string for a missing or non-text member, so a task without "parent" compares
// equal to the top level's "".
std::string Text(const CJSONValue& value)
{
    return value.IsString() ? std::string(value.AsText().utf8_str()) : std::string();
}

// Zero-padded to 20 digits so that comparing the texts orders them as numbers: unpadded, "10"
// would sort before "9". The buffer holds the 20 digits and the terminating zero.
std::string Position(size_t index)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%020zu", index);
    return text;
}
}   // namespace

CFakeGoogleTasks::CFakeGoogleTasks(CFakeGoogle& google)
{
    // The handler captures this object, so it has to live for as long as google may still be sent
    // task requests. Answer's false result tells the caller that the path is not one of these.
    google.AddRoute("/tasks/v1/", [this](const Request& request, const std::string& path, Reply& reply) {
        return Answer(request, path, reply);
    });
}

void CFakeGoogleTasks::AddList(const std::string& id, const std::string& title)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    List list;
    list.id = id;
    list.title = title;
    m_Lists.push_back(list);
}

std::string CFakeGoogleTasks::AddTask(const std::string& listId, const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    List* list = FindList(listId);
    return list ? Insert(*list, members) : std::string();
}

// Does nothing when the list or task is unknown. "updated" is set after the members are copied, so
// the clock's value wins over one among them. The mark set last makes WriteTask answer a PUT with
// 409 until ListTasks has given the task out again.
void CFakeGoogleTasks::ChangeTask(const std::string& listId, const std::string& taskId, const CJSONValue& members)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    List* list = FindList(listId);
    if (!list || !list->tasks.count(taskId))
        return;
    CJSONValue& task = list->tasks[taskId];
    for (const wxString& name : members.MemberNames())
        task.SetMember(name, members[name]);
    task.SetMember("updated", wxString(CFakeGoogle::Now()));
    list->changedAtGoogle[taskId] = true;
}

// Reading back here leaves the changedAtGoogle marks alone: only a client's read through ListTasks
// counts as having seen a change.
std::vector<CJSONValue> CFakeGoogleTasks::Tasks(const std::string& listId, bool deleted)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    List* list = FindList(listId);
    return list ? TasksLocked(*list, deleted) : std::vector<CJSONValue>();
}

void CFakeGoogleTasks::SetPageSize(size_t size)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // At least one task per page: with a size of 0 ListTasks would return no items and name the
    // same offset as the next page for ever.
    m_PageSize = std::max<size_t>(size, 1);
}

// The pointer goes into m_Lists, and AddList may move the elements, so it is good only while
// m_Guard stays held.
CFakeGoogleTasks::List* CFakeGoogleTasks::FindList(const std::string& id)
{
    for (List& list : m_Lists)
        if (list.id == id)
            return &list;
    return nullptr;
}

std::vector<CJSONValue> CFakeGoogleTasks::TasksLocked(List& list, bool deleted)
{
    std::vector<CJSONValue> tasks;
    for (const std::string& id : InListOrder(list, deleted))
        tasks.push_back(list.tasks[id]);
    return tasks;
}

std::vector<std::string> CFakeGoogleTasks::Siblings(List& list, const std::string& parent)
{
    std::vector<std::string> ids;
    for (const std::string& id : list.order)
    {
        const CJSONValue& task = list.tasks[id];
        if (!task["deleted"].AsBool() && Text(task["parent"]) == parent)
            ids.push_back(id);
    }
    // A stable sort keeps tasks with equal or no position in the order they were made.
    std::stable_sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
        return Text(list.tasks[a]["position"]) < Text(list.tasks[b]["position"]);
    });
    return ids;
}

// Walks the tree with a stack whose back is the next task, which is why siblings are pushed in
// reverse. With A and B at the top level and A1 under A, the stack starts as B, A; A is taken, A1
// pushed, and the result is A, A1, B. Siblings leaves out deleted tasks, so these are added at the
// end, in the order they were made.
std::vector<std::string> CFakeGoogleTasks::InListOrder(List& list, bool deleted)
{
    std::vector<std::string> ordered;
    // Depth first from the top level: every task after its parent.
    std::vector<std::string> pending = Siblings(list, "");
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        const std::string id = pending.back();
        pending.pop_back();
        ordered.push_back(id);
        std::vector<std::string> children = Siblings(list, id);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    if (deleted)
        for (const std::string& id : list.order)
            if (list.tasks[id]["deleted"].AsBool())
                ordered.push_back(id);
    return ordered;
}

// The previous task must be "" or a live child of parent other than the task itself: the find
// result is stepped past without a test, so callers check first. Moving C after A among A, B, C
// takes C out, inserts it behind A and numbers A, C, B as 0, 1, 2.
void CFakeGoogleTasks::Place(List& list, const std::string& taskId, const std::string& parent,
                             const std::string& previous)
{
    CJSONValue& task = list.tasks[taskId];
    const std::string oldParent = Text(task["parent"]);
    if (parent.empty())
        task.RemoveMember("parent");
    else
        task.SetMember("parent", wxString::FromUTF8(parent.c_str()));
    // The task already bears its new parent here, so Siblings may list it; it is taken out first
    // so that it does not end up in the order twice.
    std::vector<std::string> siblings = Siblings(list, parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), taskId), siblings.end());
    auto at = previous.empty() ? siblings.begin() : std::find(siblings.begin(), siblings.end(), previous) + 1;
    siblings.insert(at, taskId);
    for (size_t i = 0; i < siblings.size(); ++i)
        list.tasks[siblings[i]].SetMember("position", wxString(Position(i)));
    // The siblings left behind are numbered again from 0 without a gap. Insert stores the task
    // with its parent already set, so for a new task the two parents are equal and this is
    // skipped.
    if (oldParent != parent)
    {
        const std::vector<std::string> left = Siblings(list, oldParent);
        for (size_t i = 0; i < left.size(); ++i)
            list.tasks[left[i]].SetMember("position", wxString(Position(i)));
    }
}

std::string CFakeGoogleTasks::NextId()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Must build the same text as Insert, which raises m_Made before using it: after three made
    // ids both give "task4". A task that brings its own id does not raise the count.
    return "task" + std::to_string(m_Made + 1);
}

std::string CFakeGoogleTasks::Insert(List& list, CJSONValue task)
{
    std::string id = Text(task["id"]);
    if (id.empty())
        id = "task" + std::to_string(++m_Made);
    task.SetMember("kind", "tasks#task");
    task.SetMember("id", wxString::FromUTF8(id.c_str()));
    if (!task.HasMember("status"))
        task.SetMember("status", "needsAction");
    task.SetMember("updated", wxString(CFakeGoogle::Now()));
    const std::string parent = Text(task["parent"]);
    // Both the order and the map need the task before Place runs, because Place looks it up in the
    // map and Siblings finds tasks by walking the order. The empty previous puts it first among
    // its siblings.
    list.order.push_back(id);
    list.tasks[id] = task;
    Place(list, id, parent, "");
    return id;
}

bool CFakeGoogleTasks::Answer(const Request& request, const std::string& path, Reply& reply)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (path == "/tasks/v1/users/@me/lists" && request.method == "GET")
    {
        CJSONValue items = CJSONValue::NewArray();
        for (const List& list : m_Lists)
        {
            CJSONValue item = CJSONValue::NewObject();
            item.SetMember("kind", "tasks#taskList");
            item.SetMember("id", wxString::FromUTF8(list.id.c_str()));
            item.SetMember("title", wxString::FromUTF8(list.title.c_str()));
            items.Append(item);
        }
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("kind", "tasks#taskLists");
        body.SetMember("items", items);
        reply = CFakeGoogle::JsonReply(request, 200, body);
        return true;
    }
    // A path outside the lists is left to other handlers; from here on the request is answered,
    // with an error if need be.
    if (path.rfind(c_Lists, 0) != 0)
        return false;
    // {list}/tasks[/{id}[/move]]
    const std::string rest = path.substr(std::string(c_Lists).size());
    // For "L1/tasks/t7/move" the slash is at 2, the list is "L1" and the tail "/t7/move"; without
    // "/move" that leaves "/t7" and the id "t7". The test for a missing slash has to come before
    // the compare, which throws for a start beyond the end.
    const size_t slash = rest.find('/');
    List* list = FindList(rest.substr(0, slash));
    if (!list || slash == std::string::npos || rest.compare(slash, 6, "/tasks") != 0)
    {
        reply = CFakeGoogle::ErrorReply(request, 404, "Not Found");
        return true;
    }
    std::string tail = rest.substr(slash + 6);
    if (tail.empty())
    {
        if (request.method == "GET")
            reply = ListTasks(request, *list);
        else if (request.method == "POST")
            reply = WriteTask(request, *list, "", false);
        else
            reply = CFakeGoogle::ErrorReply(request, 405, "Method Not Allowed");
        return true;
    }
    // The tail must be longer than "/move" itself, so "/move" alone addresses a task with the id
    // "move".
    const bool move = tail.size() > 5 && tail.compare(tail.size() - 5, 5, "/move") == 0;
    if (move)
        tail.erase(tail.size() - 5);
    const std::string taskId = tail.substr(1);
    reply = WriteTask(request, *list, taskId, move);
    return true;
}

CFakeGoogleTasks::Reply CFakeGoogleTasks::ListTasks(const Request& request, List& list)
{
    auto query = CFakeGoogle::Query(request.query);
    const bool deleted = query["showDeleted"] == "true";
    const bool completed = query["showCompleted"] != "false";
    // The first 19 characters of such a time run to the whole second, so fraction and zone play no
    // part and text order is time order. A task changed in the very second asked for is still
    // listed.
    const std::string since = query["updatedMin"].substr(0, 19);
    std::vector<std::string> ids;
    for (const std::string& id : InListOrder(list, deleted))
    {
        const CJSONValue& task = list.tasks[id];
        if (!completed && Text(task["status"]) == "completed")
            continue;
        if (!since.empty() && Text(task["updated"]).substr(0, 19) < since)
            continue;
        ids.push_back(id);
    }
    size_t size = m_PageSize;
    // The client can only lower the page size, and a zero or unreadable number counts as 1.
    if (!query["maxResults"].empty())
        size = std::min<size_t>(size, std::max(1, std::atoi(query["maxResults"].c_str())));
    const std::string token = query["pageToken"];
    // The token holds an offset into the filtered ids. With five tasks and a size of 2 the replies
    // name "page2", then "page4", and the third has one task and no token. A token of another form
    // starts from the beginning.
    const size_t from = token.rfind("page", 0) == 0 ? static_cast<size_t>(std::atol(token.c_str() + 4)) : 0;
    CJSONValue items = CJSONValue::NewArray();
    for (size_t i = from; i < ids.size() && i < from + size; ++i)
    {
        items.Append(list.tasks[ids[i]]);
        // The client now has Google's copy, so its next PUT is accepted. Only tasks on this page
        // are cleared, not those on later pages.
        list.changedAtGoogle[ids[i]] = false;
    }
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("kind", "tasks#tasks");
    if (items.Size())
        body.SetMember("items", items);
    if (from + size < ids.size())
        body.SetMember("nextPageToken", wxString::Format("page%zu", from + size));
    return CFakeGoogle::JsonReply(request, 200, body);
}

CFakeGoogleTasks::Reply CFakeGoogleTasks::WriteTask(const Request& request, List& list, const std::string& taskId,
                                                    bool move)
{
    wxArrayString errors;
    // Parsed before the method is known, so a DELETE or move without a body gets this far too;
    // only the branches that need an object check for one.
    const CJSONValue sent = CJSONValue::Parse(request.body, &errors);
    if (taskId.empty())
    {
        if (!sent.IsObject())
            return CFakeGoogle::ErrorReply(request, 400, "Invalid Value");
        CJSONValue task = CJSONValue::NewObject();
        // Only these members are taken over. An "id" or "parent" in the body is dropped, so Insert
        // makes the id and places the task at the top level.
        for (const char* name : {"title", "notes", "status", "due", "completed"})
            if (sent.HasMember(name))
                task.SetMember(name, sent[name]);
        const std::string id = Insert(list, task);
        return CFakeGoogle::JsonReply(request, 200, list.tasks[id]);
    }
    auto found = list.tasks.find(taskId);
    if (found == list.tasks.end() || found->second["deleted"].AsBool())
        return CFakeGoogle::ErrorReply(request, 404, "Not Found");
    CJSONValue& task = found->second;
    if (request.method == "DELETE")
    {
        // The task stays in the map and the order so that reads with showDeleted still find it,
        // while Siblings passes over it from now on.
        task.SetMember("deleted", true);
        task.SetMember("updated", wxString(CFakeGoogle::Now()));
        return CScriptedHttpServer::Answer(204);
    }
    if (move && request.method == "POST")
    {
        auto query = CFakeGoogle::Query(request.query);
        const std::string parent = query["parent"], previous = query["previous"];
        // The count test has to come before the lookup, since indexing the map with an unknown id
        // would create an empty task.
        if (!parent.empty() && (parent == taskId || !list.tasks.count(parent) || list.tasks[parent]["deleted"].AsBool()))
            return CFakeGoogle::ErrorReply(request, 400, "Invalid parent");
        if (!previous.empty())
        {
            // Checked against the children of the new parent, not the present one, because Place
            // relies on finding previous there.
            const std::vector<std::string> siblings = Siblings(list, parent);
            if (previous == taskId || std::find(siblings.begin(), siblings.end(), previous) == siblings.end())
                return CFakeGoogle::ErrorReply(request, 400, "Invalid previous");
        }
        Place(list, taskId, parent, previous);
        task.SetMember("updated", wxString(CFakeGoogle::Now()));
        return CFakeGoogle::JsonReply(request, 200, task);
    }
    if (request.method != "PUT" || move)
        return CFakeGoogle::ErrorReply(request, 405, "Method Not Allowed");
    if (!sent.IsObject())
        return CFakeGoogle::ErrorReply(request, 400, "Invalid Value");
    // A task never marked reads as false. The 409 reply leaves the mark set, so repeating the PUT
    // fails again until the task has been listed.
    if (list.changedAtGoogle[taskId])
        return CFakeGoogle::JsonReply(request, 409, task);
    // A full replacement: a body without "notes" removes the stored notes. Members outside these
    // five, such as "parent" and "position", stay as they are.
    for (const char* name : {"title", "notes", "status", "due", "completed"})
    {
        if (sent.HasMember(name))
            task.SetMember(name, sent[name]);
        else
            task.RemoveMember(name);
    }
    task.SetMember("updated", wxString(CFakeGoogle::Now()));
    return CFakeGoogle::JsonReply(request, 200, task);
}
