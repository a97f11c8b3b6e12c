// CFakeMicrosoft's open extensions of an event, as Graph keeps them: made once by name, then
// changed in place.
#include "FakeMicrosoft.h"

// An empty name means a POST that creates an extension; otherwise the PATCH changes the one of
// that name. The list is rebuilt in "kept" and written back to the event only at the end, so the
// 400, 404 and 409 replies leave the event and its stamps as they were.
CFakeMicrosoft::Reply CFakeMicrosoft::AnswerExtension(const Request& request, CJSONValue& event, const std::string& name)
{
    const CJSONValue body = CJSONValue::Parse(request.body);
    if (!body.IsObject() || request.method != (name.empty() ? "POST" : "PATCH"))
        return ErrorReply(request, 400, "BadRequest", "Unable to read JSON request payload.");
    const wxString wanted = name.empty() ? body["extensionName"].AsText() : wxString::FromUTF8(name);
    CJSONValue extensions = event["extensions"].IsArray() ? event["extensions"] : CJSONValue::NewArray();
    CJSONValue kept = CJSONValue::NewArray();
    CJSONValue found;
    for (size_t i = 0; i < extensions.Size(); ++i)
    {
        CJSONValue extension = extensions.Item(i);
        if (extension["extensionName"].AsText() == wanted)
        {
            if (name.empty())
                return ErrorReply(request, 409, "NameAlreadyExists", "An extension already exists with given id.");
            // Merges rather than replaces: {"a":1,"b":2} patched with {"b":3} becomes
            // {"a":1,"b":3}.
            for (const wxString& member : body.MemberNames())
                extension.SetMember(member, body[member]);
            found = extension;
        }
        kept.Append(extension);
    }
    // Only a PATCH can miss; for a POST, finding nothing is the normal case and the body is
    // appended below.
    if (!name.empty() && found.IsNull())
        return ErrorReply(request, 404, "ErrorItemNotFound", "The specified object was not found in the store.");
    if (name.empty())
    {
        found = body;
        kept.Append(body);
    }
    event.SetMember("extensions", kept);
    Touch(event);
    return JsonReply(request, name.empty() ? 201 : 200, found);
}
