#pragma once
// CFakeGoogleTasks: Google's tasks interface on a CFakeGoogle (which checks the access token
// first and runs these answers under its lock), with state: the account's task lists and their
// tasks, kept as Google's JSON resources, which the requests change and the tests read back.
//   GET    /tasks/v1/users/@me/lists                   the lists in the order they were made
//   GET    /tasks/v1/lists/{list}/tasks                the tasks in list order (parents before
//          their sub-tasks, siblings by position), in pages of at most "maxResults" and
//          PageSize() (the next page named by "nextPageToken", asked for by "pageToken"), only
//          those changed since "updatedMin" when it is given, completed ones unless
//          "showCompleted=false", deleted ones only with "showDeleted=true"
//   POST   /tasks/v1/lists/{list}/tasks                a new task, first among the top level
//   PUT    /tasks/v1/lists/{list}/tasks/{id}           its title, notes, status, due and
//          completion replaced by the body's (its place is kept)
//   POST   /tasks/v1/lists/{list}/tasks/{id}/move      under "parent" (a task of the list; none:
//          the top level), right after "previous" (a sibling there; none: first)
//   DELETE /tasks/v1/lists/{list}/tasks/{id}           marks it deleted; 204
//
// The rules: a list or task that is not there is 404 (a deleted task too, but to a read with
// "showDeleted"); a parent or previous task that is not there, or not a sibling, is 400; a PUT of
// a task changed at Google (ChangeTask) since a read last gave it out is 409 with Google's copy;
// every change stamps "updated" with the program's clock (CClock), and positions are rewritten
// among the siblings of a change. Requests the fake refuses change nothing.
//
// Threads: the fake's answers run on the server's threads; every member may be called by the
// test while it runs.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FakeGoogle.h"
#include "Plugins/Common/JSONValue.h"

class CFakeGoogleTasks
{
public:
    explicit CFakeGoogleTasks(CFakeGoogle& google);

    void AddList(const std::string& id, const std::string& title);
    // A task of the list from its members (an "id" among them is kept, else one is made; a
    // "parent" puts it first under that task). Its id.
    std::string AddTask(const std::string& listId, const CJSONValue& members);
    // A change made at Google: the members replace those of the same name.
    void ChangeTask(const std::string& listId, const std::string& taskId, const CJSONValue& members);
    // The list's tasks in list order; with deleted, the deleted ones too.
    [[nodiscard]] std::vector<CJSONValue> Tasks(const std::string& listId, bool deleted = false);
    void SetPageSize(size_t size);
    // The id the next task made without one of its own gets.
    [[nodiscard]] std::string NextId();

private:
    struct List
    {
        std::string id, title;
        std::vector<std::string> order;            // the tasks' ids as made
        std::map<std::string, CJSONValue> tasks;
        std::map<std::string, bool> changedAtGoogle;
    };
    typedef CFakeGoogle::Reply Reply;
    typedef CFakeGoogle::Request Request;

    bool Answer(const Request& request, const std::string& path, Reply& reply);
    Reply ListTasks(const Request& request, List& list);
    Reply WriteTask(const Request& request, List& list, const std::string& taskId, bool move);
    std::string Insert(List& list, CJSONValue task);
    // The ids of the live children of parent ("" for the top level), by position.
    std::vector<std::string> Siblings(List& list, const std::string& parent);
    // Puts the task under parent right after previous ("" for first) and rewrites the positions.
    void Place(List& list, const std::string& taskId, const std::string& parent, const std::string& previous);
    std::vector<std::string> InListOrder(List& list, bool deleted);
    List* FindList(const std::string& id);
    std::vector<CJSONValue> TasksLocked(List& list, bool deleted);

    std::mutex m_Guard;   // the test's side; the answers hold the fake's lock and this one
    std::vector<List> m_Lists;
    size_t m_PageSize = 100;
    long long m_Made = 0;
};
