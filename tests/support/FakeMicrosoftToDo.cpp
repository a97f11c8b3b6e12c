// CFakeMicrosoft's To Do tasks and their checklist items, as Graph keeps them: the items are a
// task's "checklistItems", each with its own id, name, checked state and times.
#include "FakeMicrosoft.h"

#include "FakeGoogle.h"

namespace
{
// Stamps the checked time of an item that is checked, or takes it away.
void SetChecked(CJSONValue& item, bool checked)
{
    // Read before "isChecked" is overwritten, because the old state decides about the time:
    // checking an item that is already checked keeps its first "checkedDateTime", while unchecking
    // and checking again stamps a new one.
    const bool was = item["isChecked"].AsBool();
    item.SetMember("isChecked", checked);
    if (!checked)
        item.RemoveMember("checkedDateTime");
    else if (!was || !item.HasMember("checkedDateTime"))
        item.SetMember("checkedDateTime", wxString(CFakeGoogle::Now()));
}
}   // namespace

// Prepares the checklist items on a copy of the members, then stores the task through AddItem.
// Members without a "checklistItems" array go through unchanged.
std::string CFakeMicrosoft::AddTask(const std::string& listId, const CJSONValue& members)
{
    CJSONValue task = members;
    if (members["checklistItems"].IsArray())
    {
        // Needed for m_Changes. The lock ends with this block, so AddItem is called without it, as
        // AddEvent does.
        std::lock_guard<std::mutex> lock(m_Guard);
        CJSONValue items = CJSONValue::NewArray();
        for (size_t i = 0; i < members["checklistItems"].Size(); ++i)
        {
            CJSONValue item = members["checklistItems"].Item(i);
            // An id given by the test is kept; otherwise the shared change counter makes one, so
            // with m_Changes at 4 the item becomes "CL5".
            if (!item["id"].IsString())
                item.SetMember("id", wxString::Format("CL%lld", ++m_Changes));
            // Replaces any creation time the test put in the item.
            item.SetMember("createdDateTime", wxString(CFakeGoogle::Now()));
            items.Append(item);
        }
        task.SetMember("checklistItems", items);
    }
    return AddItem(true, listId, task);
}

// The item is taken by value, so the removal is made on the parameter that is returned. A query
// without "$expand" yields an empty string here, which hides the items too. The name is looked for
// anywhere in the value, so "extensions,checklistItems" also shows them.
CJSONValue CFakeMicrosoft::Shown(const Request& request, CJSONValue item)
{
    if (CFakeGoogle::Query(request.query)["$expand"].find("checklistItems") == std::string::npos)
        item.RemoveMember("checklistItems");
    return item;
}

// An empty id addresses the collection, which takes only POST; any other id addresses one item.
// Changes are gathered in "kept" and reach the task only after all checks have passed, so an error
// reply neither alters nor stamps it.
CFakeMicrosoft::Reply CFakeMicrosoft::AnswerCheckList(const Request& request, CJSONValue& task, const std::string& id)
{
    CJSONValue items = task["checklistItems"].IsArray() ? task["checklistItems"] : CJSONValue::NewArray();
    const CJSONValue body = CJSONValue::Parse(request.body);
    if (id.empty())
    {
        if (request.method != "POST")
            return ErrorReply(request, 405, "ErrorInvalidRequest", "Method not allowed.");
        if (!body.IsObject())
            return ErrorReply(request, 400, "BadRequest", "Unable to read JSON request payload.");
        CJSONValue item = CJSONValue::NewObject();
        item.SetMember("id", wxString::Format("CL%lld", ++m_Changes));
        // A name that is missing or not text is stored as an empty one instead of being refused.
        item.SetMember("displayName", body["displayName"].IsString() ? body["displayName"].AsText() : wxString());
        item.SetMember("createdDateTime", wxString(CFakeGoogle::Now()));
        SetChecked(item, body["isChecked"].AsBool());
        items.Append(item);
        task.SetMember("checklistItems", items);
        Touch(task);
        return CFakeGoogle::JsonReply(request, 201, item);
    }
    CJSONValue kept = CJSONValue::NewArray();
    CJSONValue found;
    for (size_t i = 0; i < items.Size(); ++i)
    {
        CJSONValue item = items.Item(i);
        if (item["id"].AsText() != wxString::FromUTF8(id))
        {
            kept.Append(item);
            continue;
        }
        found = item;
        // Left out of "kept", which is what deletes it; "found" is already set, so the request
        // does not end as a 404.
        if (request.method == "DELETE")
            continue;
        if (request.method == "PATCH")
        {
            if (!body.IsObject())
                return ErrorReply(request, 400, "BadRequest", "Unable to read JSON request payload.");
            // Only the name and the checked state can be patched; other members of the body are
            // ignored.
            if (body.HasMember("displayName"))
                item.SetMember("displayName", body["displayName"]);
            if (body.HasMember("isChecked"))
                SetChecked(item, body["isChecked"].AsBool());
            found = item;
        }
        kept.Append(item);
    }
    // Checked before the method, so an unsupported method gets 404 for an unknown item and 405 for
    // an existing one.
    if (found.IsNull())
        return ErrorReply(request, 404, "ErrorItemNotFound", "The specified object was not found in the store.");
    // Returns before the write below, so reading an item does not stamp the task as changed.
    if (request.method == "GET")
        return CFakeGoogle::JsonReply(request, 200, found);
    if (request.method != "PATCH" && request.method != "DELETE")
        return ErrorReply(request, 405, "ErrorInvalidRequest", "Method not allowed.");
    task.SetMember("checklistItems", kept);
    Touch(task);
    return request.method == "DELETE" ? CScriptedHttpServer::Answer(204) : CFakeGoogle::JsonReply(request, 200, found);
}
