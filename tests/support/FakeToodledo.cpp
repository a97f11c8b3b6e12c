/*
 * Answers a Toodledo client's HTTP requests from maps of folders, tasks and deletions kept in
 * memory. A request reaches Dispatch, which serves a scripted fault first, then the token form,
 * then the GET calls once their access token and format hold; AnswerGet picks the list, write or
 * delete method by path. Tests change the same maps through the public members, which lock
 * m_Guard, while the answering methods take no lock themselves. Both sides stamp changes from
 * CClock in whole seconds, and the "modafter" and "after" filters compare against those stamps.
 */
#include "FakeToodledo.h"

#include <algorithm>

#include <openssl/evp.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/JSONValue.h"

namespace
{
// TaskXml writes "0" for one of these when the task lacks it; a missing field of another name
// comes out as an empty element.
const char* const c_Numeric[] = {"duedate", "duetime", "startdate", "starttime", "remind", "completed",
                                 "status",  "priority", "parent",   "folder"};

CFakeToodledo::Reply Xml(int status, const std::string& body)
{
    return CScriptedHttpServer::Answer(status, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body,
                                       "Content-Type: text/xml; charset=UTF-8\r\n");
}

// The default status is 200 because the refusals of a grant or a task arrive as an ordinary reply
// whose body holds the error. With underTasks the error sits inside <tasks>, where a reply to a
// write would have its <task>.
CFakeToodledo::Reply Error(int id, const std::string& text, int status = 200, bool underTasks = false)
{
    const std::string error = "<error id=\"" + std::to_string(id) + "\">" + CFakeToodledo::Escape(text) + "</error>";
    return Xml(status, underTasks ? "<tasks>" + error + "</tasks>" : error);
}

// Empty pieces are dropped: "id,,title" gives "id" and "title", and an empty text gives no parts.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without the min, the last piece would end at npos, and end + 1 would wrap to 0 and start
        // the loop over for ever.
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Text that does not start with a number counts as 0, as atoll has it, so an absent time filter
// means "since the beginning".
long long Number(const std::string& text)
{
    return text.empty() ? 0 : std::atoll(text.c_str());
}
}   // namespace

CFakeToodledo::CFakeToodledo() : CFakeOAuthService("/3/account/token.php", nullptr)
{
    // The lambda holds a bare pointer to this object, so it may stay set only as long as the
    // object lives.
    Server().SetResponder([this](const Request& request) { return Answer(request); });
}

CFakeToodledo::~CFakeToodledo()
{
    // Withdrawn in the destructor's body, which runs before m_Tasks and the other members here are
    // destroyed, since answering a request uses them.
    Server().SetResponder(nullptr);
}

// ---- Helpers ------------------------------------------------------------------------------------

std::string CFakeToodledo::Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // An XML parser turns a raw carriage return into a line feed, so it goes out as a
        // character reference to reach the client unchanged. A line feed needs no such care and
        // passes as it is.
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

CFakeToodledo::Fields CFakeToodledo::FormParts(const Request& request)
{
    Fields parts;
    const std::string type = request.Header("Content-Type");
    const size_t at = type.find("boundary=");
    if (at == std::string::npos)
        return parts;
    // Each delimiter in the body is the header's boundary with two more dashes in front.
    const std::string boundary = "--" + type.substr(at + 9);
    const std::string& body = request.body;
    size_t pos = body.find(boundary);
    while (pos != std::string::npos)
    {
        pos += boundary.size();
        // Two dashes right after the delimiter mark the closing one.
        if (body.compare(pos, 2, "--") == 0)
            break;
        const size_t headEnd = body.find("\r\n\r\n", pos);
        const size_t next = body.find("\r\n" + boundary, pos);
        // A part without a blank line after its headers, or without a delimiter after its data,
        // ends the reading; the parts found before it are still returned.
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next)
            break;
        const std::string head = body.substr(pos, headEnd - pos);
        const size_t name = head.find("name=\"");
        if (name != std::string::npos)
        {
            const size_t nameEnd = head.find('"', name + 6);
            // The data runs from after the blank line (4 characters) up to the line break that
            // belongs to the next delimiter, so line breaks inside the data survive. A name sent
            // twice keeps its last data.
            parts[head.substr(name + 6, nameEnd - name - 6)] = body.substr(headEnd + 4, next - headEnd - 4);
        }
        // Skips the line break so that pos stands on the delimiter itself, as it did after the
        // first find.
        pos = next + 2;
    }
    return parts;
}

std::string CFakeToodledo::BasicCredentials(const Request& request)
{
    const std::string header = request.Header("Authorization");
    if (header.rfind("Basic ", 0) != 0)
        return std::string();
    const std::string coded = header.substr(6);
    // Decoding gives 3 bytes for 4 characters, so the coded length is room enough. "YTpiYw=="
    // decodes to 6 bytes, "a:bc" and two zeros, which the trimming below cuts to 4.
    std::string decoded(coded.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&decoded[0]),
                                       reinterpret_cast<const unsigned char*>(coded.data()), static_cast<int>(coded.size()));
    if (length < 0)
        return std::string();
    decoded.resize(static_cast<size_t>(length));
    // EVP_DecodeBlock counts the padding as zero bytes.
    while (!decoded.empty() && decoded.back() == '\0')
        decoded.pop_back();
    return decoded;
}

// An empty array is true with no tasks, so the caller has to check the count. After a false, tasks
// may still hold the objects read before the bad one.
bool CFakeToodledo::ParseTasks(const std::string& json, std::vector<Fields>& tasks)
{
    tasks.clear();
    wxArrayString errors;
    const CJSONValue value = CJSONValue::Parse(json, &errors);
    if (!errors.IsEmpty() || !value.IsArray())
        return false;
    for (size_t i = 0; i < value.Size(); ++i)
    {
        const CJSONValue item = value.Item(i);
        if (!item.IsObject())
            return false;
        Fields fields;
        for (const wxString& name : item.MemberNames())
        {
            // A number or a null as a member's value fails the whole text: {"priority":"1"}
            // passes, {"priority":1} does not.
            if (!item[name].IsString())
                return false;
            fields[std::string(name.utf8_str())] = std::string(item[name].AsText().utf8_str());
        }
        tasks.push_back(fields);
    }
    return true;
}

std::string CFakeToodledo::TaskXml(const Fields& fields, const std::vector<std::string>& names)
{
    std::string xml = "<task>";
    const auto add = [&](const std::string& name) {
        auto found = fields.find(name);
        std::string value = found != fields.end() ? found->second : std::string();
        // Only a missing field gets the "0"; one stored as empty text stays empty.
        if (found == fields.end() && std::find(std::begin(c_Numeric), std::end(c_Numeric), name) != std::end(c_Numeric))
            value = "0";
        xml += "<" + name + ">" + Escape(value) + "</" + name + ">";
    };
    // With no names given, the fields come in the map's order, by name, and the loop after this
    // one has nothing to do.
    if (names.empty())
        for (const auto& field : fields)
            add(field.first);
    for (const std::string& name : names)
        add(name);
    return xml + "</task>";
}

// ---- The account --------------------------------------------------------------------------------

void CFakeToodledo::SetClient(const std::string& id, const std::string& secret)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_ClientId = id;
    m_ClientSecret = secret;
}

// ---- Folders and tasks --------------------------------------------------------------------------

void CFakeToodledo::AddFolder(const std::string& id, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    m_Folders.emplace_back(id, name);
}

// Overwrites any "modified" the fields brought along, so callers do this after copying them in. It
// takes no lock: m_Guard must already be held.
void CFakeToodledo::Touch(Fields& task)
{
    task["modified"] = std::to_string(CClock::NowSeconds());
}

std::string CFakeToodledo::AddTask(const Fields& fields)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    Fields task = fields;
    // A given id leaves m_NextId alone, and a task already stored under that id is replaced whole,
    // not merged.
    if (task["id"].empty())
        task["id"] = std::to_string(m_NextId++);
    Touch(task);
    m_Tasks[task["id"]] = task;
    return task["id"];
}

void CFakeToodledo::ChangeTask(const std::string& id, const Fields& fields)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // An id not stored yet gets a new entry here, holding just the given fields, the id and the
    // stamp.
    Fields& task = m_Tasks[id];
    for (const auto& field : fields)
        task[field.first] = field.second;
    // Set after the copy, so an "id" among the fields cannot make the task disagree with its key
    // in m_Tasks.
    task["id"] = id;
    Touch(task);
}

void CFakeToodledo::DeleteTask(const std::string& id)
{
    std::lock_guard<std::mutex> lock(m_Guard);
    // Only a task that was there leaves a deletion record; an unknown id changes nothing.
    if (m_Tasks.erase(id))
        m_Deleted[id] = CClock::NowSeconds();
}

std::map<std::string, CFakeToodledo::Fields> CFakeToodledo::Tasks()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Tasks;
}

int CFakeToodledo::Malformed()
{
    std::lock_guard<std::mutex> lock(m_Guard);
    return m_Malformed;
}

std::vector<CFakeToodledo::Request> CFakeToodledo::Requests(const std::string& path)
{
    std::vector<Request> found;
    for (const Request& request : Server().Requests())
        if (path.empty() || request.path == path)
            found.push_back(request);
    return found;
}

// ---- Answers ------------------------------------------------------------------------------------

CFakeToodledo::Reply CFakeToodledo::Dispatch(const Request& request)
{
    Reply fault;
    // Comes before the checks of method, token and format, so a scripted fault answers even a
    // request that would be refused.
    if (TakeFault(request, Decode(request.path), fault))
        return fault;
    // Handled before the access token check, because a client comes here to get its token.
    if (request.path == "/3/account/token.php")
        return request.method == "POST" ? AnswerToken(request) : Error(1, "POST only", 405);
    if (request.method != "GET")
        return Error(1, "GET only", 405);
    const std::map<std::string, std::string> query = Query(request.query);
    const auto token = query.find("access_token");
    const auto format = query.find("f");
    // The test for an empty m_AccessToken keeps a request with an empty "access_token" from
    // matching while no token is held.
    if (token == query.end() || m_AccessToken.empty() || token->second != m_AccessToken)
        return Error(2, "Unauthorized", 401);
    if (format == query.end() || format->second != "xml")
        return Error(1, "Only XML is served here", 400);
    return AnswerGet(request.path, query);
}

CFakeToodledo::Reply CFakeToodledo::AnswerToken(const Request& request)
{
    if (BasicCredentials(request) != m_ClientId + ":" + m_ClientSecret)
        return Error(101, "Invalid client", 401);
    Fields form = FormParts(request);
    if (form["f"] != "xml")
        return Error(1, "Only XML is served here", 400);
    // A form must carry the value of its own grant type and not the other's. count comes before
    // the [] on the same name, because [] would insert the name and make a missing part look sent.
    const bool codeGrant = form["grant_type"] == "authorization_code" && form.count("code") &&
                           !form.count("refresh_token") && form["code"] == m_AuthCode && !m_AuthCode.empty();
    const bool refreshGrant = form["grant_type"] == "refresh_token" && form.count("refresh_token") &&
                              !form.count("code") && form["refresh_token"] == m_RefreshToken && !m_RefreshToken.empty();
    if (!codeGrant && !refreshGrant)
        return Error(102, "Invalid grant");
    IssueAccessToken();
    if (codeGrant)
        m_AuthCode.clear();   // a code is good once
    // Refresh grants are compared with this one value, so the client must go on with the token
    // from this reply. With 2 entries in m_Issued it is "REFRESH-2".
    m_RefreshToken = "REFRESH-" + std::to_string(m_Issued.size());
    return Xml(200, "<response><access_token>" + m_AccessToken + "</access_token><expires_in>7200</expires_in>"
                    "<token_type>Bearer</token_type><scope>basic tasks write</scope><refresh_token>" +
                        m_RefreshToken + "</refresh_token></response>");
}

CFakeToodledo::Reply CFakeToodledo::AnswerGet(const std::string& path, const std::map<std::string, std::string>& query)
{
    const auto value = [&](const char* key) {
        const auto found = query.find(key);
        return found == query.end() ? std::string() : found->second;
    };
    if (path == "/3/folders/get.php")
    {
        std::string xml = "<folders>";
        for (const auto& folder : m_Folders)
            xml += "<folder><id>" + Escape(folder.first) + "</id><name>" + Escape(folder.second) +
                   "</name><private>0</private><archived>0</archived><ord>1</ord></folder>";
        return Xml(200, xml + "</folders>");
    }
    if (path == "/3/tasks/get.php")
        return ListTasks(query);
    if (path == "/3/tasks/deleted.php")
    {
        const long long after = Number(value("after"));
        std::string xml;
        int count = 0;
        for (const auto& gone : m_Deleted)
            if (gone.second >= after)
            {
                xml += "<task><id>" + gone.first + "</id><stamp>" + std::to_string(gone.second) + "</stamp></task>";
                ++count;
            }
        return Xml(200, "<deleted num=\"" + std::to_string(count) + "\">" + xml + "</deleted>");
    }
    if (path == "/3/tasks/add.php" || path == "/3/tasks/edit.php")
        return WriteTasks(value("tasks"), path == "/3/tasks/add.php");
    if (path == "/3/tasks/delete.php")
        return DeleteTasks(value("tasks"));
    return Error(1, "Unknown method", 404);
}

CFakeToodledo::Reply CFakeToodledo::ListTasks(const std::map<std::string, std::string>& query)
{
    // These four are in every task listed, and asking for one again does not repeat it:
    // fields=folder,title gives id, title, modified, completed, folder.
    std::vector<std::string> names = {"id", "title", "modified", "completed"};
    const auto fields = query.find("fields");
    for (const std::string& name : SplitList(fields == query.end() ? std::string() : fields->second))
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    const auto comp = query.find("comp");
    const auto after = query.find("modafter");
    std::string xml;
    int count = 0;
    for (const auto& entry : m_Tasks)
    {
        const Fields& task = entry.second;
        const bool done = Number(task.count("completed") ? task.at("completed") : "0") != 0;
        // A "comp" other than "0" or "1" filters nothing.
        if (comp != query.end() && ((comp->second == "0" && done) || (comp->second == "1" && !done)))
            continue;
        // A task changed in the very second of "modafter" is listed too. at() would throw on a
        // task without "modified", so whatever stores a task has to call Touch.
        if (after != query.end() && Number(task.at("modified")) < Number(after->second))
            continue;
        xml += TaskXml(task, names);
        ++count;
    }
    // The whole result goes out in one reply, so both counts are the same.
    return Xml(200, "<tasks num=\"" + std::to_string(count) + "\" total=\"" + std::to_string(count) + "\">" + xml +
                        "</tasks>");
}

CFakeToodledo::Reply CFakeToodledo::WriteTasks(const std::string& value, bool add)
{
    std::vector<Fields> tasks;
    // An add must not bring an id and an edit must, so the same object is never valid for both.
    if (!ParseTasks(value, tasks) || tasks.size() != 1 || (add && tasks[0].count("id")) ||
        (!add && !tasks[0].count("id")))
    {
        ++m_Malformed;
        return Error(601, "Invalid tasks", 200, true);
    }
    Fields sent = tasks[0];
    // Checked before the [] below, which would otherwise create the unknown task. This refusal
    // does not count as malformed.
    if (!add && !m_Tasks.count(sent["id"]))
        return Error(605, "Invalid ID number", 200, true);
    // The key uses m_NextId before it is raised two lines on, so key and "id" agree: at 1000 the
    // task is stored under "1000" with that id, and the next one gets 1001.
    Fields& task = add ? m_Tasks[std::to_string(m_NextId)] : m_Tasks[sent["id"]];
    if (add)
        sent["id"] = std::to_string(m_NextId++);
    // Fields the request does not name keep their stored values, so an edit can send just what
    // changed.
    for (const auto& field : sent)
        task[field.first] = field.second;
    Touch(task);
    return Xml(200, "<tasks>" + TaskXml(task) + "</tasks>");
}

CFakeToodledo::Reply CFakeToodledo::DeleteTasks(const std::string& value)
{
    wxArrayString errors;
    const CJSONValue ids = CJSONValue::Parse(value, &errors);
    // The id has to be a JSON string: ["1000"] is taken, while [1000] or two ids are refused and
    // counted.
    if (!errors.IsEmpty() || !ids.IsArray() || ids.Size() != 1 || !ids.Item(0).IsString())
    {
        ++m_Malformed;
        return Error(601, "Invalid tasks", 200, true);
    }
    const std::string id(ids.Item(0).AsText().utf8_str());
    if (!m_Tasks.erase(id))
        return Error(605, "Invalid ID number", 200, true);
    m_Deleted[id] = CClock::NowSeconds();
    return Xml(200, "<tasks><task><id>" + Escape(id) + "</id></task></tasks>");
}
