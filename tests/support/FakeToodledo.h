#pragma once
// CFakeToodledo: a fake Toodledo (API version 3) of the tests' own, with state: one account's
// folders and tasks, each task kept as its fields (name to text), which the requests change and
// the tests read back. It answers over HTTPS on 127.0.0.1 (a CScriptedHttpServer with
// certificates made for it; the account's tokens, faults and requests are CFakeOAuthService's),
// every reply in XML:
//   POST /3/account/token.php   a multipart form: "grant_type" "authorization_code" with the
//        "code", or "refresh_token" with the refresh token, and "f" "xml"; the client's id and
//        secret as Basic credentials. A good grant gets a new access token (and a new refresh
//        token) in <response>; a bad one <error id="102">
//   GET  /3/folders/get.php      the folders
//   GET  /3/tasks/get.php        the tasks: "comp" 0 the uncompleted ones, 1 the completed ones;
//        "modafter" those changed since that time (completed ones too); the fields asked for
//        by "fields" besides id, title, modified and completed
//   GET  /3/tasks/deleted.php    the tasks deleted since "after"
//   GET  /3/tasks/add.php, /3/tasks/edit.php   "tasks": a JSON array of one task object whose
//        members are all strings (percent-decoded once, as a server reads a query); an edit
//        names the task's id; the reply lists the task as stored
//   GET  /3/tasks/delete.php     "tasks": a JSON array of one id
//
// The rules: every GET bears the access token the fake holds now ("access_token" and "f=xml"),
// else it is HTTP 401 with <error id="2">; a "tasks" value that is not exactly one well-formed
// task (or id) is refused with <error id="601"> and counted as malformed, changing nothing; an
// unknown id is <error id="605">; every change stamps "modified" with the program's clock
// (CClock). Requests the fake refuses change nothing.
//
// Faults: Fail answers the next requests of a path (any method) with the reply given (an error
// reply, a stall, a dropped connection); Stop refuses connections until Start.
//
// Threads: the server answers on threads of its own; every member may be called by the test
// while it runs.
#include <map>
#include <string>
#include <vector>

#include "FakeOAuthService.h"

class CFakeToodledo : public CFakeOAuthService
{
public:
    typedef std::map<std::string, std::string> Fields;

    CFakeToodledo();
    ~CFakeToodledo() override;

    // ---- The account (its tokens: CFakeOAuthService) -------------------------------------------
    void SetClient(const std::string& id, const std::string& secret);

    // ---- Folders and tasks, as the service changes them -------------------------------------
    void AddFolder(const std::string& id, const std::string& name);
    // A new task from its fields (an "id" among them is kept, else one is made); its id.
    std::string AddTask(const Fields& fields);
    // A change made at the service: the fields replace those of the same name.
    void ChangeTask(const std::string& id, const Fields& fields);
    void DeleteTask(const std::string& id);
    // The live tasks by id.
    [[nodiscard]] std::map<std::string, Fields> Tasks();
    // How many "tasks" values were refused as malformed.
    [[nodiscard]] int Malformed();

    // ---- Faults and requests ------------------------------------------------------------------
    void Fail(const std::string& path, const Reply& reply, int count = 1)
    {
        CFakeOAuthService::Fail("", path, reply, count);
    }
    // The requests of that path (every request for an empty one), as recorded.
    [[nodiscard]] std::vector<Request> Requests(const std::string& path = "");

    // ---- Helpers --------------------------------------------------------------------------------
    // The parts of a multipart form (name to data).
    [[nodiscard]] static Fields FormParts(const Request& request);
    // The Basic credentials of a request, "id:secret"; empty without them.
    [[nodiscard]] static std::string BasicCredentials(const Request& request);
    // The tasks of a "tasks" value once percent-decoded: a JSON array of objects whose members
    // are all strings; false for anything else.
    static bool ParseTasks(const std::string& json, std::vector<Fields>& tasks);
    // A <task> element of the fields, in the order given by names (all fields when empty).
    [[nodiscard]] static std::string TaskXml(const Fields& fields, const std::vector<std::string>& names = {});
    static std::string Escape(const std::string& text);

private:
    Reply Dispatch(const Request& request) override;
    Reply AnswerToken(const Request& request);
    Reply AnswerGet(const std::string& path, const std::map<std::string, std::string>& query);
    Reply ListTasks(const std::map<std::string, std::string>& query);
    Reply WriteTasks(const std::string& value, bool add);
    Reply DeleteTasks(const std::string& value);
    void Touch(Fields& task);

    // Guarded by m_Guard.
    std::string m_ClientId = "dep-id", m_ClientSecret = "dep-secret";
    std::vector<std::pair<std::string, std::string>> m_Folders;
    std::map<std::string, Fields> m_Tasks;
    std::map<std::string, long long> m_Deleted;   // id to the time it went
    long long m_NextId = 1000;
    int m_Malformed = 0;
};
