/*
 * Turns a drag in the day views into changed calendar data and supplies the geometry and window
 * settings those views share. WriteMove carries the main path: it reads the item's zone, clones
 * the stored component, writes the new times through WriteTime, then stages the clones with the
 * calendar manager and flushes them. The stored component is only read, so the change reaches it
 * through AddComponent alone. MayChange is a separate question with a user message, and WriteMove
 * doesn't ask it. Settings are read at every call and nothing is cached here.
 */
#include "Application/Calendar/ScheduleSupport.h"

#include <algorithm>

#include <wx/intl.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Plugins/Common/API.h"

namespace
{
// The identifiers by which online calendars know a series; a split-off occurrence is a new
// item for them.
const char* const c_ServiceIds[] = {
    "X-TOSKAVELIN-GOOGLE-EDIT",  "X-TOSKAVELIN-CALDAV-HREF", "X-TOSKAVELIN-CALDAV-ETAG",
    "X-TOSKAVELIN-CALDAV-SERVER", "X-TOSKAVELIN-RTM-TASK-ID",
};

// A null window gives an empty skin name, and IdOf an empty id, so the settings lookups below work
// without a window.
wxString SkinOf(const CWindowContainer* pWindow)
{
    return pWindow ? pWindow->GetSkinName() : wxString();
}

wxString IdOf(const CWindowContainer* pWindow)
{
    return pWindow ? pWindow->GetID() : wxString();
}

// The TZID text of the item's first property of the kind, as the item wrote it; empty without one.
wxString OwnTzid(icalcomponent* ical, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(ical, kind);
    // A DATE or a UTC value carries no TZID parameter, so those end up empty just like a missing
    // property.
    icalparameter* tzid = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const char* text = tzid ? icalparameter_get_tzid(tzid) : nullptr;
    return text ? wxString::FromUTF8(text) : wxString();
}

// Keeps the item's own spelling of its zone's TZID on the rewritten property.
void KeepTzid(icalcomponent* ical, icalproperty_kind kind, const wxString& tzid)
{
    // Only an existing TZID parameter is overwritten and none is added, so a value written as a
    // DATE or in UTC stays without one. The spelling matters because a TZID names its VTIMEZONE by
    // exact text.
    icalproperty* property = icalcomponent_get_first_property(ical, kind);
    icalparameter* parameter = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    if (parameter && !tzid.empty())
        icalparameter_set_tzid(parameter, tzid.utf8_str().data());
}

// Writes a date-time given on the display clock (the item's display zone, none: local time) into
// the property, as a DATE, or as a DATE-TIME in the item's own zone when it has one.
void WriteTime(icalcomponent* ical, icalproperty_kind kind, wxDateTime value, bool bDate, icaltimezone* displayZone,
               icaltimezone* ownZone, const wxString& ownTzid)
{
    if (bDate)
        return CUtil::SetProperty(ical, kind, &value, true, nullptr);
    // With no zone of its own, or with the display zone as its own, the display clock's numbers
    // can be written as they are and need no conversion.
    if (!ownZone || ownZone == displayZone)
    {
        CUtil::SetProperty(ical, kind, &value, false, displayZone);
        if (ownZone)
            KeepTzid(ical, kind, ownTzid);
        return;
    }
    // The moment stays the same while its clock reading changes: 15:00 on a Berlin display clock
    // in July becomes 09:00 for an item kept in New York time. Without a display zone the
    // conversion reads the moment as UTC.
    icaltimetype moment = CTimeConverter::IcalTimeFromDateTime(value, false, displayZone);
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    icaltimezone_convert_time(&moment, displayZone ? displayZone : utc, ownZone);
    // libical counts months from 1 and wxDateTime from 0, so July goes from 7 to 6.
    wxDateTime own(wxDateTime::wxDateTime_t(moment.day), static_cast<wxDateTime::Month>(moment.month - 1),
                   moment.year, wxDateTime::wxDateTime_t(moment.hour), wxDateTime::wxDateTime_t(moment.minute),
                   wxDateTime::wxDateTime_t(moment.second));
    CUtil::SetProperty(ical, kind, &own, false, ownZone == utc ? nullptr : ownZone);
    if (ownZone != utc)
        KeepTzid(ical, kind, ownTzid);
}

void SetLastModified(icalcomponent* ical, const wxDateTime& now)
{
    // SetProperty takes a pointer to a non-const date, hence the local copy.
    wxDateTime value = now;
    CUtil::SetProperty(ical, ICAL_LASTMODIFIED_PROPERTY, &value, false, nullptr);
}
}   // namespace

// Everything is resolved against an area that starts at 0,0. The widths and heights come before
// the corners, and Initialize gets the same size at the end.
void CScheduleSupport::LayOut(CItem* pItem, const wxSize& size)
{
    pItem->Create(false);
    pItem->CalculateWidth();
    pItem->CalculateHeight();
    pItem->CalculateX(size.x, nullptr);
    pItem->CalculateY(size.y, nullptr);
    pItem->Initialize(size);
}

void CScheduleSupport::PlaceIn(CItem* pItem, const wxRect& rect)
{
    LayOut(pItem, rect.GetSize());
    // LayOut knows only the size, so the offset is added afterwards: a rectangle of 200 x 30 at
    // 100,40 is laid out within 0,0 to 200,30 and then moved by 100,40.
    pItem->Translate(rect.GetTopLeft());
}

CItemImage* CScheduleSupport::NewDragFrame(CSkin* pSkin, CWindowContainer* pWindow)
{
    auto* frame = new CItemImage(pSkin, pWindow);
    frame->SetElement("internal.background.drag");
    wxArrayInt margins;
    // Four margins of 2 each, one per side.
    margins.assign(4, 2);
    frame->SetMargins(margins);
    frame->SetScaling(SCALING_TILE);
    frame->SetX1("0");
    frame->SetY1("0");
    frame->SetX2("0");
    frame->SetY2("0");
    frame->CopyToRaw();
    // The second corner is measured from the bottom right. Together with the four zero offsets
    // this stretches the frame over the whole area it is laid out in.
    frame->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    return frame;
}

ComponentFilter CScheduleSupport::WindowFilter(const CWindowContainer* pWindow)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinOf(pWindow), id = IdOf(pWindow);
    ComponentFilter filter;
    // Each setting is one text with semicolons between the names: "Work;Home" gives two entries.
    filter.includedCalendars = CUtil::ParseStrings(settings.IncludedCalendars.Get(skin, id), ";", false);
    filter.excludedCalendars = CUtil::ParseStrings(settings.ExcludedCalendars.Get(skin, id), ";", false);
    filter.includedCategories = CUtil::ParseStrings(settings.IncludedCategories.Get(skin, id), ";", false);
    filter.excludedCategories = CUtil::ParseStrings(settings.ExcludedCategories.Get(skin, id), ";", false);
    return filter;
}

void CScheduleSupport::VisibleHours(const CWindowContainer* pWindow, int& startHour, int& endHour)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    startHour = std::clamp(settings.ScheduleStartHour.Get(SkinOf(pWindow), IdOf(pWindow)), 0, 23);
    endHour = std::clamp(settings.ScheduleEndHour.Get(SkinOf(pWindow), IdOf(pWindow)), 1, 24);
    // Keeps at least one hour visible when the settings cross: a start of 22 with an end of 5
    // gives 22 to 23. As the start is at most 23, the result can't pass 24.
    endHour = std::max(endHour, startHour + 1);
}

wxString CScheduleSupport::TriggerWindow(const CWindowContainer* pWindow)
{
    return SkinOf(pWindow) + "::" + IdOf(pWindow);
}

bool CScheduleSupport::IsToday(const wxDateTime& day)
{
    const wxDateTime now = CClock::Now();
    // The validity test must come first, since the date getters may not be asked of an invalid
    // wxDateTime. The time of day plays no part.
    return day.IsValid() && day.GetYear() == now.GetYear() && day.GetMonth() == now.GetMonth() &&
           day.GetDay() == now.GetDay();
}

bool CScheduleSupport::IsWeekend(const wxDateTime& day)
{
    return day.IsValid() && (day.GetWeekDay() == wxDateTime::Sat || day.GetWeekDay() == wxDateTime::Sun);
}

// Has a visible side effect: a refusal shows the user a warning, so ask once when a change is
// attempted and not while painting or hovering. A missing component is refused silently.
bool CScheduleSupport::MayChange(CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return false;
    if (!CUtil::IsReadOnly(pComponent->component, nullptr, true) &&
        (CUtil::GetHandlerFlags(pComponent) & SUPPORT_WRITE))
        return true;
    const bool isEvent = icalcomponent_isa(pComponent->component) == ICAL_VEVENT_COMPONENT;
    const wxString title = isEvent ? _("This is a read only event.") : _("This is a read only task.");
    const wxString message = isEvent ? _("It's not possible to edit this event with Toskavelin.")
                                     : _("It's not possible to edit this task with Toskavelin.");
    (void)CUtil::ShowUserMessage(CUtil::USER_MESSAGE_WARNING, title, message);
    return false;
}

// A single item is rewritten in place. For a series, the occurrence is split off: dragging the 10
// June occurrence of a weekly 10:00 meeting to 14:00 stages a new item for 10 June at 14:00 and
// adds 10 June 10:00 to the series' exception dates.
bool CScheduleSupport::WriteMove(CalendarComponent* pComponent, const wxDateTime& newStart, const wxDateTime& newEnd,
                                 bool bAllDay, const wxDateTime& occurrenceStart)
{
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store || !pComponent || !pComponent->component)
        return false;
    const wxDateTime now = CClock::Now();
    const bool task = icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT;
    icaltimezone* displayZone = CTimeConverter::FindTimeZone(pComponent);
    const icalproperty_kind endKind = task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY;
    icaltimezone* ownZone = CTimeConverter::GetTimeZoneFromDateTime(pComponent->component, ICAL_DTSTART_PROPERTY);
    // An item without a zoned start, such as a task with only a due time, takes its zone from its
    // end. The TZID text below follows the same order.
    if (!ownZone)
        ownZone = CTimeConverter::GetTimeZoneFromDateTime(pComponent->component, endKind);
    wxString ownTzid = OwnTzid(pComponent->component, ICAL_DTSTART_PROPERTY);
    if (ownTzid.empty())
        ownTzid = OwnTzid(pComponent->component, endKind);
    // Zone and TZID were read above from the untouched component, because WriteTime replaces the
    // very properties they come from.
    auto setDates = [&](icalcomponent* ical) {
        WriteTime(ical, ICAL_DTSTART_PROPERTY, newStart, bAllDay, displayZone, ownZone, ownTzid);
        WriteTime(ical, endKind, newEnd, bAllDay, displayZone, ownZone, ownTzid);
    };

    // The clone is handed to the store by AddComponent below and isn't freed here.
    icalcomponent* series = icalcomponent_new_clone(pComponent->component);
    if (CCalendarManager::IsRecurring(series))
    {
        icalcomponent* exception = icalcomponent_new_clone(series);
        wxString uid;
        Toskavelin_CreateGUID(uid);
        // The clone still has the series' UID. Without a new one, staging it with ADD_OVERWRITE
        // would address the series itself.
        icalcomponent_set_uid(exception, uid.utf8_str().data());
        // Without these three removals the split-off item would go on repeating by itself.
        CUtil::RemoveProperty(exception, ICAL_RRULE_PROPERTY);
        CUtil::RemoveProperty(exception, ICAL_EXDATE_PROPERTY);
        CUtil::RemoveProperty(exception, ICAL_RDATE_PROPERTY);
        for (const char* id : c_ServiceIds)
            CUtil::RemoveXProperty(exception, id);
        setDates(exception);
        SetLastModified(exception, now);
        if (!store->AddComponent(exception, pComponent->handlers, ADD_WRITE | ADD_OVERWRITE))
            CLog::WarningArgs("The moved occurrence of %s could not be staged", CUtil::GetGUID(pComponent->component));
        // The exception date is the dragged occurrence's own start (its day for an all-day one),
        // of the start's own type.
        icalproperty* exdate = icalproperty_new_exdate(
            CTimeConverter::IcalTimeFromDateTime(occurrenceStart, bAllDay, bAllDay ? nullptr : displayZone));
        if (!bAllDay)
        {
            // At 10:00 in a zone two hours ahead of UTC, the exception is stored as 08:00 UTC. An
            // all-day exception skips this, as a plain date has no zone to convert from.
            icaltimetype value = icalproperty_get_exdate(exdate);
            value = icaltime_convert_to_zone(value, icaltimezone_get_utc_timezone());
            icalproperty_set_exdate(exdate, value);
        }
        // The series owns the property from here on.
        icalcomponent_add_property(series, exdate);
    }
    else
        setDates(series);
    SetLastModified(series, now);
    if (!store->AddComponent(series, pComponent->handlers, ADD_WRITE | ADD_OVERWRITE))
        return false;
    bool success = false;
    (void)store->FlushComponents(success);
    if (!success)
        CLog::Warning("The moved item could not be written to every calendar");
    // True means that the change was staged. A calendar that failed to write it only leaves the
    // warning above.
    return true;
}
