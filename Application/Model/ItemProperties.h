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
    // of c_Kinds come from the walk, any other kind is asked of libical.
    icalproperty* First(icalproperty_kind kind) const;
    // Whether the item holds a VALARM.
    bool HasAlarm() const { return m_bAlarm; }

private:
    // The kinds read in the walk, and the first property of each (null: none).
    static constexpr icalproperty_kind c_Kinds[] = {
        ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,  ICAL_DUE_PROPERTY,          ICAL_DURATION_PROPERTY,
        ICAL_RRULE_PROPERTY,   ICAL_RDATE_PROPERTY,  ICAL_EXDATE_PROPERTY,       ICAL_RECURRENCEID_PROPERTY,
        ICAL_SUMMARY_PROPERTY, ICAL_UID_PROPERTY,    ICAL_DESCRIPTION_PROPERTY,  ICAL_CATEGORIES_PROPERTY};
    static constexpr int c_KindCount = static_cast<int>(sizeof(c_Kinds) / sizeof(c_Kinds[0]));
    // The index of the kind in c_Kinds; -1 for another kind.
    static int Slot(icalproperty_kind kind);

    icalcomponent* m_pComponent = nullptr;
    icalproperty* m_First[c_KindCount] = {};
    bool m_bAlarm = false;
};
