/*
 * Read files a component's properties by kind in one pass; First and IsRepeated then answer from
 * the stored slots until the next Read.
 */
#include "Application/Model/ItemProperties.h"

// Filled at compile time, so Slot works even while other static objects are being constructed.
constexpr CItemProperties::SlotTable CItemProperties::c_Slots{};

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
        if (slot < 0)
            continue;
        // Three EXDATEs leave the first in the slot; the second and third only set its bit.
        if (!m_First[slot])
            m_First[slot] = property;
        else
            m_Repeated |= uint32_t(1) << slot;
    }
    m_bAlarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT) != nullptr;
}

icalproperty* CItemProperties::FirstOther(icalproperty_kind kind) const
{
    return m_pComponent ? icalcomponent_get_first_property(m_pComponent, kind) : nullptr;
}
