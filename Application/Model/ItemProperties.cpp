#include "Application/Model/ItemProperties.h"

int CItemProperties::Slot(icalproperty_kind kind)
{
    for (int i = 0; i < c_KindCount; ++i)
    {
        if (c_Kinds[i] == kind)
            return i;
    }
    return -1;
}

void CItemProperties::Read(icalcomponent* pIcalComponent)
{
    *this = CItemProperties();
    m_pComponent = pIcalComponent;
    if (!pIcalComponent)
        return;
    // The walk takes the item's property iterator, as every search of libical does.
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_ANY_PROPERTY))
    {
        const int slot = Slot(icalproperty_isa(property));
        if (slot >= 0 && !m_First[slot])
            m_First[slot] = property;
    }
    m_bAlarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT) != nullptr;
}

icalproperty* CItemProperties::First(icalproperty_kind kind) const
{
    const int slot = Slot(kind);
    if (slot >= 0)
        return m_First[slot];
    return m_pComponent ? icalcomponent_get_first_property(m_pComponent, kind) : nullptr;
}
