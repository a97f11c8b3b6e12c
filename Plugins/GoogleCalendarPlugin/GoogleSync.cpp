#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

#include <curl/curl.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

void CGoogleSync::WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text)
{
    const wxFileName dump(folder, name);
    const wxString part = dump.GetFullPath() + ".part";
    wxFFile file(part, "wb");
    const std::string bytes(text.utf8_str());
    if (file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close() &&
        wxRenameFile(part, dump.GetFullPath(), true))
    {
        if (handler)
            handler->Log(4, "File: " + dump.GetFullPath());
    }
    else
        wxRemoveFile(part);
}

wxString CGoogleSync::EscapeToken(const wxString& token)
{
    const std::string text(token.utf8_str());
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    const wxString result = escaped ? wxString::FromUTF8(escaped) : wxString();
    curl_free(escaped);
    return result;
}

bool CGoogleSync::MayTell(uint32_t result, const GoogleTransferReply& reply, bool& told)
{
    if (reply.unavailable)
    {
        const bool first = !told;
        told = true;
        return first;
    }
    return result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED;
}

wxString CGoogleSync::Summary(icalcomponent* component)
{
    const wxString summary = CGoogleConvert::GetText(component, ICAL_SUMMARY_PROPERTY);
    return summary.IsEmpty() ? wxString("*Empty*") : summary;
}

void CGoogleSync::ReplaceLocal(CPluginHandler* handler, icalcomponent* sent, icalcomponent* received,
                               COffline* pOffline, int flags)
{
    if (!sent || !received)
    {
        if (received)
            icalcomponent_free(received);
        return;
    }
    const wxString oldUid = CPluginHandler::GetGuid(sent);
    if (!oldUid.IsSameAs(CPluginHandler::GetGuid(received), false))
    {
        if (handler)
            handler->LogArgs(4, "Removed old component since the new uid doesn't match. (%s)", oldUid);
        icalcomponent* old = icalcomponent_new_clone(sent);
        if (pOffline)
            pOffline->RemoveComponent(old);
        Toskavelin_AddComponent(old, handler, 0x8004);
    }
    if (pOffline)
    {
        pOffline->WriteComponent(received);
        pOffline->RemovePendingStatus(received);
        (void)pOffline->SaveChanges(false);
    }
    Toskavelin_AddComponent(received, handler, flags);
}

void CGoogleSync::TakeConflictCopies(CPluginHandler* handler, const wxString& replyText, COffline* pOffline,
                                     const std::function<icalcomponent*(const CJSONValue&)>& convert)
{
    wxMemoryBuffer buffer;
    const std::string text(replyText.utf8_str());
    buffer.AppendData(text.data(), text.size());
    const CJSONValue items = CGoogleRequest::ExtractJsonResults(buffer, handler);
    for (size_t i = 0; i < items.Size(); ++i)
    {
        icalcomponent* server = convert(items.Item(i));
        if (!server)
            continue;
        if (CPluginHandler::GetGuid(server).IsEmpty())
        {
            icalcomponent_free(server);
            continue;
        }
        if (pOffline)
        {
            // The server's copy, not a change of ours still to be sent.
            pOffline->WriteComponent(server);
            pOffline->RemovePendingStatus(server);
            (void)pOffline->SaveChanges(false);
        }
        Toskavelin_AddComponent(server, handler, 0x8012);
    }
}

void CGoogleSync::HandOver(CPluginHandler* handler, CIcalComponentMap& online, CIcalComponentArray& deleted,
                           const std::function<bool()>& quit)
{
    for (auto it = online.begin(); it != online.end();)
    {
        if (quit())
            break;
        Toskavelin_AddComponent(it->second, handler, 0);
        it = online.erase(it);
    }
    for (auto& entry : online)
        icalcomponent_free(entry.second);
    online.clear();
    for (icalcomponent* component : deleted)
    {
        if (quit())
            icalcomponent_free(component);
        else
            Toskavelin_AddComponent(component, handler, 0x8004);
    }
    deleted.clear();
}
