#pragma once
// CItemProperties: the first property of each kind that the component store and the time
// conversions read from an item, found in one walk over its property list. libical finds each
// kind by walking the list from its head, so every kind asked for costs a walk, and a kind the
// item lacks (most items have no RRULE, RDATE, DUE or RECURRENCE-ID) a whole one.
//
// The pointers are the item's own and stay valid while no property of the item is added or
// removed; read the item again after such a change.

#include <libical/ical.h>

class CItemProperties
{
public:
    CItemProperties() = default;
    explicit CItemProperties(icalcomponent* pIcalComponent) { Read(pIcalComponent); }
    // Walks the item's properties once (none for a null item).
    void Read(icalcomponent* pIcalComponent);

    icalcomponent* GetComponent() const { return m_pComponent; }
    // The first property of the kind, as icalcomponent_get_first_property gives it; the kinds
    // below come from the walk, any other kind is asked of libical.
    icalproperty* First(icalproperty_kind kind) const;
    // Whether the item holds a VALARM.
    bool HasAlarm() const { return m_bAlarm; }

private:
    icalcomponent* m_pComponent = nullptr;
    icalproperty* m_pDtStart = nullptr;
    icalproperty* m_pDtEnd = nullptr;
    icalproperty* m_pDue = nullptr;
    icalproperty* m_pDuration = nullptr;
    icalproperty* m_pRRule = nullptr;
    icalproperty* m_pRDate = nullptr;
    icalproperty* m_pExDate = nullptr;
    icalproperty* m_pRecurrenceId = nullptr;
    icalproperty* m_pSummary = nullptr;
    icalproperty* m_pDescription = nullptr;
    icalproperty* m_pCategories = nullptr;
    icalproperty* m_pUid = nullptr;
    bool m_bAlarm = false;
};
