#pragma once
// CItemProperties: the first property of each kind that the component store and the time
// conversions read from an item, found in one walk over its property list. libical finds each
// kind by walking the list from its head, so every kind asked for costs a walk, and a kind the
// item lacks (most items have no RRULE, RDATE, DUE or RECURRENCE-ID) a whole one.
//
// The pointers are the item's own and stay valid while no property of the item is added or
// removed; read the item again after such a change.

#include <cstdint>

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
    icalproperty* First(icalproperty_kind kind) const
    {
        const int slot = Slot(kind);
        return slot >= 0 ? m_First[slot] : FirstOther(kind);
    }
    // Whether the item holds more than one property of the kind, one of c_Kinds.
    bool IsRepeated(icalproperty_kind kind) const
    {
        const int slot = Slot(kind);
        return slot >= 0 && ((m_Repeated >> slot) & 1);
    }
    // Whether the item holds a VALARM.
    bool HasAlarm() const { return m_bAlarm; }

private:
    // The kinds read in the walk, and the first property of each (null: none).
    static constexpr icalproperty_kind c_Kinds[] = {
        ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,  ICAL_DUE_PROPERTY,          ICAL_DURATION_PROPERTY,
        ICAL_RRULE_PROPERTY,   ICAL_RDATE_PROPERTY,  ICAL_EXDATE_PROPERTY,       ICAL_RECURRENCEID_PROPERTY,
        ICAL_SUMMARY_PROPERTY, ICAL_UID_PROPERTY,    ICAL_DESCRIPTION_PROPERTY,  ICAL_CATEGORIES_PROPERTY,
        // and those of the manager's list (CCalendarManager::ReadListFacts)
        ICAL_LOCATION_PROPERTY, ICAL_URL_PROPERTY, ICAL_RELATEDTO_PROPERTY, ICAL_ATTACH_PROPERTY,
        ICAL_PRIORITY_PROPERTY, ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_COMPLETED_PROPERTY, ICAL_CLASS_PROPERTY,
        ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY};
    static constexpr int c_KindCount = static_cast<int>(sizeof(c_Kinds) / sizeof(c_Kinds[0]));
    static_assert(c_KindCount <= 32, "a repeated kind is one bit of m_Repeated");
    // The slot of every kind below c_TableSize in c_Kinds (-1: none): the walk finds each
    // property's slot with one look-up instead of a search of the kinds.
    static constexpr int c_TableSize = 128;
    struct SlotTable
    {
        signed char slots[c_TableSize] = {};
        constexpr SlotTable()
        {
            for (signed char& slot : slots)
                slot = -1;
            for (int i = 0; i < c_KindCount; ++i)
                slots[c_Kinds[i]] = static_cast<signed char>(i);
        }
    };
    static const SlotTable c_Slots;
    // The index of the kind in c_Kinds; -1 for another kind.
    static int Slot(icalproperty_kind kind)
    {
        const int index = static_cast<int>(kind);
        return index >= 0 && index < c_TableSize ? c_Slots.slots[index] : -1;
    }
    // First for a kind outside c_Kinds.
    icalproperty* FirstOther(icalproperty_kind kind) const;

    icalcomponent* m_pComponent = nullptr;
    icalproperty* m_First[c_KindCount] = {};
    uint32_t m_Repeated = 0;   // bit n: more than one property of c_Kinds[n]
    bool m_bAlarm = false;
};
