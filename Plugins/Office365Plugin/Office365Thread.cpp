#include "Plugins/Office365Plugin/Office365Thread.h"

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
    return COffice365Convert::ToOffice365EventComponent(component, m_Handler, isNew, m_Settings->timezone);
}
