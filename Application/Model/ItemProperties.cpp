#include "Application/Model/ItemProperties.h"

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
        icalproperty** slot = nullptr;
        switch (icalproperty_isa(property))
        {
        case ICAL_DTSTART_PROPERTY: slot = &m_pDtStart; break;
        case ICAL_DTEND_PROPERTY: slot = &m_pDtEnd; break;
        case ICAL_DUE_PROPERTY: slot = &m_pDue; break;
        case ICAL_DURATION_PROPERTY: slot = &m_pDuration; break;
        case ICAL_RRULE_PROPERTY: slot = &m_pRRule; break;
        case ICAL_RDATE_PROPERTY: slot = &m_pRDate; break;
        case ICAL_EXDATE_PROPERTY: slot = &m_pExDate; break;
        case ICAL_RECURRENCEID_PROPERTY: slot = &m_pRecurrenceId; break;
        case ICAL_SUMMARY_PROPERTY: slot = &m_pSummary; break;
        case ICAL_DESCRIPTION_PROPERTY: slot = &m_pDescription; break;
        case ICAL_CATEGORIES_PROPERTY: slot = &m_pCategories; break;
        case ICAL_UID_PROPERTY: slot = &m_pUid; break;
        default: break;
        }
        if (slot && !*slot)
            *slot = property;
    }
    m_bAlarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT) != nullptr;
}

icalproperty* CItemProperties::First(icalproperty_kind kind) const
{
    switch (kind)
    {
    case ICAL_DTSTART_PROPERTY: return m_pDtStart;
    case ICAL_DTEND_PROPERTY: return m_pDtEnd;
    case ICAL_DUE_PROPERTY: return m_pDue;
    case ICAL_DURATION_PROPERTY: return m_pDuration;
    case ICAL_RRULE_PROPERTY: return m_pRRule;
    case ICAL_RDATE_PROPERTY: return m_pRDate;
    case ICAL_EXDATE_PROPERTY: return m_pExDate;
    case ICAL_RECURRENCEID_PROPERTY: return m_pRecurrenceId;
    case ICAL_SUMMARY_PROPERTY: return m_pSummary;
    case ICAL_DESCRIPTION_PROPERTY: return m_pDescription;
    case ICAL_CATEGORIES_PROPERTY: return m_pCategories;
    case ICAL_UID_PROPERTY: return m_pUid;
    default: return m_pComponent ? icalcomponent_get_first_property(m_pComponent, kind) : nullptr;
    }
}
