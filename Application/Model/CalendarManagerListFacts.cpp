// What the manager's item list reads of an item (ListFacts): from the properties the staging
// found in its walk over the item, or in one walk over them.
#include "Application/Model/CalendarManager.h"

#include <algorithm>

#include <libical/ical.h>

#include "Application/Model/ItemProperties.h"
#include "Application/Model/TimeConverter.h"

namespace
{
// The result is never null, so callers can test its first character directly. The text belongs to
// the property's value inside the item, so the pointer holds only as long as that value does.
const char* PlainText(icalproperty* property)
{
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return "";
    const char* text = nullptr;
    // The value's own kind picks the getter, since a property can carry a value of another kind
    // than its name suggests. A kind other than text or URI reads as "".
    switch (icalvalue_isa(value))
    {
    case ICAL_TEXT_VALUE:
        text = icalvalue_get_text(value);
        break;
    case ICAL_URI_VALUE:
        text = icalvalue_get_uri(value);
        break;
    default:
        break;
    }
    return text ? text : "";
}

// Clamps the number to 0..most: with most = 9, a 12 becomes 9 and a -5 becomes 0. A missing or
// non-integer value gives 0. The cast loses nothing as long as most is at most 255.
unsigned char Within(icalproperty* property, int most)
{
    icalvalue* value = icalproperty_get_value(property);
    const int number = value && icalvalue_isa(value) == ICAL_INTEGER_VALUE ? icalvalue_get_integer(value) : 0;
    return static_cast<unsigned char>(std::min(std::max(number, 0), most));
}

wxDateTime TimeOf(icalproperty* property, icaltimezone* zone)
{
    icalvalue* value = icalproperty_get_value(property);
    // Anything but a date or a date with time gives an invalid wxDateTime, which stands for "no
    // time" in the facts.
    if (!value || (icalvalue_isa(value) != ICAL_DATETIME_VALUE && icalvalue_isa(value) != ICAL_DATE_VALUE))
        return wxDateTime();
    return CTimeConverter::DateTimeFromIcalTime(icalvalue_get_datetime(value), zone);
}

// The ATTACH's URI, "" when it holds data.
const char* AttachedUri(icalproperty* property)
{
    icalattach* attach = icalproperty_get_attach(property);
    const char* url = attach && icalattach_get_is_url(attach) ? icalattach_get_url(attach) : nullptr;
    return url ? url : "";
}

// Sets the text from the property unless an earlier one of its kind was not empty.
void Take(const char*& text, icalproperty* property)
{
    // The text is read without a null check, so it must already point to a string. With an empty
    // SUMMARY followed by "Lunch", the second call still fills in "Lunch".
    if (!*text)
        text = PlainText(property);
}
// The properties of the list facts read after the walk (the first of each kind).
struct LaterReads
{
    icalproperty* rrule = nullptr;
    icalproperty* modified = nullptr;
    icalproperty* stamp = nullptr;
    icalproperty* completed = nullptr;
};

// The kinds the list reads.
const icalproperty_kind c_ListKinds[] = {
    ICAL_UID_PROPERTY,      ICAL_SUMMARY_PROPERTY,   ICAL_LOCATION_PROPERTY,        ICAL_DESCRIPTION_PROPERTY,
    ICAL_URL_PROPERTY,      ICAL_RELATEDTO_PROPERTY, ICAL_ATTACH_PROPERTY,          ICAL_RRULE_PROPERTY,
    ICAL_PRIORITY_PROPERTY, ICAL_CLASS_PROPERTY,     ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_COMPLETED_PROPERTY,
    ICAL_DTSTAMP_PROPERTY,  ICAL_LASTMODIFIED_PROPERTY};

// What one property of the item tells the list, the properties taken in the item's order.
void Note(icalproperty* property, icalproperty_kind kind, ListFacts& facts, LaterReads& later)
{
    switch (kind)
    {
    case ICAL_UID_PROPERTY:
        Take(facts.uid, property);
        break;
    case ICAL_SUMMARY_PROPERTY:
        Take(facts.summary, property);
        break;
    case ICAL_LOCATION_PROPERTY:
        Take(facts.location, property);
        break;
    case ICAL_DESCRIPTION_PROPERTY:
        Take(facts.description, property);
        break;
    case ICAL_URL_PROPERTY:
        facts.hasUrl = facts.hasUrl || *PlainText(property);
        break;
    case ICAL_RELATEDTO_PROPERTY:
        Take(facts.parentUid, property);
        break;
    case ICAL_ATTACH_PROPERTY:
        facts.hasAttachment = facts.hasAttachment || *AttachedUri(property);
        break;
    case ICAL_RRULE_PROPERTY:
        // A rule without a value is passed over, so the property kept here has one to read after
        // the walk.
        if (!later.rrule && icalproperty_get_value(property))
            later.rrule = property;
        break;
    case ICAL_PRIORITY_PROPERTY:
        // Unlike the texts, a repeated number is overwritten: PRIORITY 5 followed by 1 leaves 1.
        facts.priority = Within(property, 9);
        break;
    case ICAL_PERCENTCOMPLETE_PROPERTY:
        facts.percents = Within(property, 100);
        break;
    case ICAL_COMPLETED_PROPERTY:
        // The first one is kept whatever its value; if that is unusable, the time stays invalid
        // and a second property is not tried.
        if (!later.completed)
            later.completed = property;
        break;
    case ICAL_CLASS_PROPERTY:
        if (icalvalue* value = icalproperty_get_value(property))
            facts.classValue = icalvalue_get_class(value);
        break;
    case ICAL_DTSTAMP_PROPERTY:
        if (!later.stamp)
            later.stamp = property;
        break;
    case ICAL_LASTMODIFIED_PROPERTY:
        if (!later.modified)
            later.modified = property;
        break;
    default:
        break;
    }
}

// Whether the walk already made gives every property the list reads: it holds one property
// at most of each kind, so their order does not matter.
bool FromProperties(icalcomponent* component, const CItemProperties* properties)
{
    // Properties gathered from another component would describe the wrong item.
    if (!properties || properties->GetComponent() != component)
        return false;
    for (icalproperty_kind kind : c_ListKinds)
    {
        // One repeated kind is enough to send the whole item to the full walk: with an empty
        // DESCRIPTION before a filled one, the first alone would lose the text.
        if (properties->IsRepeated(kind))
            return false;
    }
    return true;
}
}   // namespace

// The texts in the facts point into the item's tree and are not copies, so the facts must not
// outlive the item or a change to those properties.
void CCalendarManager::ReadListFacts(icalcomponent* pIcalComponent, icaltimezone* zone, ListFacts& facts,
                                     const CItemProperties* pProperties)
{
    // Reset before the null check, so a reused ListFacts doesn't keep values of the item read
    // before.
    facts = ListFacts();
    if (!pIcalComponent)
        return;
    LaterReads later;
    const bool fromProperties = FromProperties(pIcalComponent, pProperties);
    if (fromProperties)
    {
        for (icalproperty_kind kind : c_ListKinds)
        {
            if (icalproperty* property = pProperties->First(kind))
                Note(property, kind, facts, later);
        }
    }
    else
    {
        // libical keeps the position of this walk in the component itself, so nothing called from
        // the loop may start another property walk over the same item.
        for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_ANY_PROPERTY); property;
             property = icalcomponent_get_next_property(pIcalComponent, ICAL_ANY_PROPERTY))
            Note(property, icalproperty_isa(property), facts, later);
    }
    if (later.rrule)
        facts.recurring = static_cast<unsigned char>(icalproperty_get_rrule(later.rrule).freq);
    // Times are converted after the walk, once for each kind. Only the completion time is given
    // the caller's zone.
    if (later.stamp)
        facts.stamp = TimeOf(later.stamp, nullptr);
    if (later.modified)
        facts.modified = TimeOf(later.modified, nullptr);
    if (later.completed)
        facts.completed = TimeOf(later.completed, zone);
    // The alarm answer is used only when the properties were accepted above; otherwise they may be
    // null or belong to another item.
    if (fromProperties && !pProperties->HasAlarm())
        return;
    int alarms = 0;
    // An alarm without a TRIGGER is not counted.
    for (icalcomponent* alarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(pIcalComponent, ICAL_VALARM_COMPONENT))
        if (icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
            ++alarms;
    // Capped before the cast: 300 alarms show as 255, where the bare cast would wrap to 44.
    facts.alarmCount = static_cast<unsigned char>(std::min(alarms, 255));
}

// Applies the same tests as the walk that sets hasUrl and hasAttachment, so a link is found here
// exactly when its flag is set. Keep the two in step. The pointers belong to the item.
void CCalendarManager::ReadListLinks(icalcomponent* pIcalComponent, const char*& url, const char*& attachment)
{
    url = "";
    attachment = "";
    if (!pIcalComponent)
        return;
    // Stops at the first URL that isn't empty; empty ones before it are skipped.
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_URL_PROPERTY);
         property && !*url; property = icalcomponent_get_next_property(pIcalComponent, ICAL_URL_PROPERTY))
        url = PlainText(property);
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_ATTACH_PROPERTY);
         property && !*attachment; property = icalcomponent_get_next_property(pIcalComponent, ICAL_ATTACH_PROPERTY))
        attachment = AttachedUri(property);
}
