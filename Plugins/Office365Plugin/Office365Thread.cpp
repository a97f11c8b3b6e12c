#include "Plugins/Office365Plugin/Office365Thread.h"

#include <array>
#include <cstdint>
#include <string>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/Sha256.h"
#include "Plugins/Common/UnansweredMark.h"

#include "Plugins/Office365Plugin/Office365Convert.h"

namespace
{
// The most pages of the calendar read to find an event made of an unanswered POST.
const int c_FindPages = 20;
}   // namespace

COffice365Thread::COffice365Thread(CPluginHandler* handler, Office365Settings* settings)
    : CGraphThread(CMicrosoftGraph::c_Office365, handler, settings)
{
}

bool COffice365Thread::IsItem(icalcomponent* component) const
{
    return icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
}

wxString COffice365Thread::ItemPath(icalcomponent* component) const
{
    return COffice365Convert::GetOffice365Path(component, m_List.id);
}

icalcomponent* COffice365Thread::ToComponent(const CJSONValue& item) const
{
    return COffice365Convert::ToIcalEventComponent(item, m_Handler, m_Settings->timezone);
}

CJSONValue COffice365Thread::ToBody(icalcomponent* component, bool isNew) const
{
    CJSONValue body = COffice365Convert::ToOffice365EventComponent(component, m_Handler, isNew, m_Settings->timezone);
    if (isNew)
    {
        const wxString transaction = TransactionId(component);
        if (!transaction.IsEmpty())
            body.SetMember("transactionId", transaction);
    }
    return body;
}

wxString COffice365Thread::TransactionId(icalcomponent* component) const
{
    const std::string made(wxString(m_List.id + "\n" + CPluginHandler::GetGuid(component)).utf8_str());
    std::array<uint8_t, CSha256::c_DigestBytes> digest{};
    if (!CSha256::Digest(made.data(), made.size(), digest))
        return wxString();
    // Written as a GUID is: 8-4-4-4-12 hexadecimal digits of the digest's first 16 bytes.
    wxString text;
    for (size_t i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += "-";
        text += wxString::Format("%02x", static_cast<unsigned>(digest[i]));
    }
    return text;
}

wxString COffice365Thread::UnansweredText(icalcomponent* component, const std::string&) const
{
    return TransactionId(component);
}

uint32_t COffice365Thread::FindUnansweredMade(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    return FindUnanswered(pIcalComponent, bNoErrorOnExpiredSession);
}

uint32_t COffice365Thread::FindUnanswered(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    int64_t sentAt = 0;
    wxString digest;
    if (!CUnansweredMark::Read(UnansweredMarkOf(pIcalComponent), sentAt, digest))
        return SOURCE_RESULT_OK;
    // The latest changed first: an event made since the POST went is among them.
    GraphRequest request;
    request.url = CMicrosoftGraph::ApiRoot() + ItemsPath() + "?$top=50&$skip=0&orderby=LastModifiedDateTime%20desc";
    request.headers = Preferences(true);
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    wxString made;
    bool complete = false;
    uint32_t result = GetPages(
        request,
        [&](const GraphReply& reply) {
            for (size_t i = 0; i < reply.items.Size() && made.IsEmpty(); ++i)
            {
                const CJSONValue event = reply.items.Item(i);
                if (event["id"].IsString() && event["transactionId"].IsString() &&
                    CUnansweredMark::Digest(event["transactionId"].AsText()) == digest)
                    made = wxString(COffice365Convert::c_EventPrefix) + event["id"].AsText();
            }
            return made.IsEmpty();
        },
        c_FindPages, complete);
    if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
    {
        // Until Graph can tell, the removal waits.
        ReportWritten(CalendarName(), result, uid);
        return result;
    }
    if (result != SOURCE_RESULT_OK)
        Log(2, "The service could not tell whether it made the item whose upload went unanswered: " + uid);
    else if (!made.IsEmpty())
    {
        Log(4, "The item whose upload went unanswered was made on the server: " + uid + " is " + made);
        RememberServiceUid(uid, made);
    }
    return SOURCE_RESULT_OK;
}
