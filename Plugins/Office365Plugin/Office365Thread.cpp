#include "Plugins/Office365Plugin/Office365Thread.h"

#include <array>
#include <cstdint>
#include <string>

#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/Sha256.h"

#include "Plugins/Office365Plugin/Office365Convert.h"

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
