// The texts of calendar-item tooltips: one entry per event or task, its header the times, the
// summary, the location and the calendars, its body the description, the link, the task's
// fields, categories, recurrence, alarms and attendees, with the item's thumbnail and the
// appearances of its categories.
#include "Application/Calendar/WindowTooltip.h"

#include <wx/base64.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "Application/Calendar/ItemListTodo.h"
#include "Application/Core/Clock.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Bits of TooltipTodoItems.
enum
{
    // The values are combined in one number: 5 shows the start and the priority.
    TODO_START = 1,
    TODO_DUE = 2,
    TODO_PRIORITY = 4,
    TODO_STATUS = 8,
    TODO_CATEGORIES = 16,
    TODO_RECURRENCE = 32,
    TODO_ALARMS = 64,
};

// Bits of TooltipEventItems.
enum
{
    // The numbering differs from that of the task bits: categories are 1 here and 16 there, so the
    // two settings cannot be tested with each other's constants.
    EVENT_CATEGORIES = 1,
    EVENT_RECURRENCE = 2,
    EVENT_ALARMS = 4,
};

// Null gives an empty string, so results of libical getters can be passed in directly when a
// property may be absent. Bytes that are not valid UTF-8 give an empty string as well.
wxString Utf8(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// Appends "label: value" as a line of its own.
void AddLine(wxString& body, const wxString& label, const wxString& value)
{
    // The break goes in front of a new line and only when something is there already, so the body
    // neither starts nor ends with one.
    if (!body.empty())
        body += "\n";
    body += label + ": " + CUtil::IsolateText(value);
}

// Appends a finished line (a builder's result) unless it is empty.
void AddBuiltLine(wxString& body, const wxString& line)
{
    // The builders isolate their own values, so the line is added as it is. An empty result must
    // not leave a blank line behind.
    if (line.empty())
        return;
    if (!body.empty())
        body += "\n";
    body += line;
}

// The date, and the time unless the item is all-day.
wxString DateAndTime(const wxDateTime& time, bool bAllDay)
{
    wxString text = CUtil::FormatDate(time, true);
    if (!bAllDay)
        text += " " + CUtil::FormatTime(time);
    return text;
}

// The word of an attendee's role or answer; empty when there is none to give.
wxString AttendeeWord(const wxString& role, const wxString& partstat)
{
    // The role is tested first and wins over the answer: CHAIR with DECLINED gives "Organizer".
    // Case is ignored, and an answer not listed here, such as DELEGATED, gives an empty word.
    if (role.IsSameAs("CHAIR", false))
        return _("Organizer");
    if (partstat.IsSameAs("ACCEPTED", false))
        return _("Accepted");
    if (partstat.IsSameAs("DECLINED", false))
        return _("Declined");
    if (partstat.IsSameAs("TENTATIVE", false))
        return _("Tentative");
    if (partstat.IsSameAs("NEEDS-ACTION", false))
        return _("Needs action");
    return wxString();
}

// The value of the parameter as text ("CHAIR", "ACCEPTED", a CN).
wxString RoleText(icalproperty* property)
{
    // An absent parameter gives an empty string, not the default role that the iCalendar standard
    // assigns, so AttendeeWord can tell that nothing was stated.
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_ROLE_PARAMETER);
    return parameter ? Utf8(icalparameter_enum_to_string(icalparameter_get_role(parameter))) : wxString();
}

wxString PartstatText(icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    return parameter ? Utf8(icalparameter_enum_to_string(icalparameter_get_partstat(parameter))) : wxString();
}

wxString CnText(icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER);
    return parameter ? Utf8(icalparameter_get_cn(parameter)) : wxString();
}

// The attendee lines of the item.
void AddAttendees(wxString& body, icalcomponent* pIcalComponent)
{
    // libical keeps the position of this walk inside the component. Another first or next property
    // call on the same component within the loop would disturb it; the helpers called here only
    // look at the parameters of one property.
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_ATTENDEE_PROPERTY);
         property; property = icalcomponent_get_next_property(pIcalComponent, ICAL_ATTENDEE_PROPERTY))
    {
        wxString value = Utf8(icalproperty_get_attendee(property));
        value.Replace("mailto:", "");
        if (!body.empty())
            body += "\n";
        if (value.empty())
            continue;
        const wxString cn = CnText(property);
        body += AttendeeWord(RoleText(property), PartstatText(property));
        const wxString address = CUtil::IsolateText(value);
        // With a name the line reads "Accepted - name (address)", without one "Accepted -
        // address". Name and address are isolated separately, so the brackets and the dash keep
        // their places in right-to-left text.
        body += cn.empty() ? " - " + address : " - " + CUtil::IsolateText(cn) + " (" + address + ")";
    }
}

// The picture of "X-TOSKAVELIN-THUMBNAIL" (Base64 of a PNG), with an alpha channel; invalid
// when the item has none or it does not decode.
wxBitmap Thumbnail(icalcomponent* pIcalComponent)
{
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(property);
        // Other X- properties are passed over. The first one with this name decides: if its data
        // does not decode, no later one is tried.
        if (!name || wxString(name) != "X-TOSKAVELIN-THUMBNAIL")
            continue;
        const wxString text = Utf8(icalproperty_get_x(property));
        size_t errorPos = 0;
        // White space inside the text is accepted; any other character outside the Base64 alphabet
        // makes wxWidgets return an empty buffer, which ends in an invalid bitmap below.
        const wxMemoryBuffer bytes = wxBase64Decode(text, wxBase64DecodeMode_SkipWS, &errorPos);
        if (bytes.IsEmpty())
            return wxBitmap();
        // The handler is registered only once per process, since a lookup comes first; wxImage
        // owns it from then on.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // Undecodable data leaves the entry without a picture, unannounced; one beyond the
        // pixel budget is logged.
        wxImage image;
        if (!CImageTools::DecodePicture(bytes.GetData(), bytes.GetDataLen(), wxBITMAP_TYPE_PNG,
                                        "X-TOSKAVELIN-THUMBNAIL", image))
            return wxBitmap();
        // A picture without transparency gets an alpha channel, so every bitmap returned from here
        // has one and is built with a depth of 32 bits.
        if (!image.HasAlpha())
            image.InitAlpha();
        return wxBitmap(image, 32);
    }
    return wxBitmap();
}
}   // namespace

// Builds one TooltipClient with an entry for each usable component, in the order given. The caller
// owns the returned object. The result is null rather than an empty client when there are no
// components or none of them holds calendar data, so callers must expect null.
TooltipClient* CWindowTooltip::CreateTooltip(CComponentArray& components, CWindowContainer* pWindow,
                                             const wxRect& rect, const wxDateTime& dtTarget)
{
    if (components.empty())
        return nullptr;
    const CConfig& config = CWindowContext::Get().GetSettings();
    // Some settings are looked up by skin and window id, others are global; all of these are read
    // once, before the loop, and hold for every entry.
    const wxString skin = GetSkinName();
    const bool showDescription = config.TooltipShowDescription.Get(skin, m_ID);
    const bool plainLinks = config.DisableTextFormatting.Get(skin, m_ID);
    const int todoItems = config.TooltipTodoItems;
    const int eventItems = config.TooltipEventItems;
    const bool addYears = config.AddYears.Get(wxString(), wxString());

    auto client = std::make_unique<TooltipClient>(rect, pWindow);
    // A window's tooltip is about the day under the pointer; the tray's about today's events.
    if (pWindow && dtTarget.IsValid())
    {
        // Only the day matters here, so the time of day is cut off. For the tray the field is left
        // as the client's constructor set it.
        client->day = dtTarget;
        client->day.ResetTime();
    }
    for (CalendarComponent* component : components)
    {
        // Each entry takes a row at least: more than a list holds are never shown.
        if (client->tooltips.size() >= CItemList::RowLimit())
            break;
        // Null entries, and those without a libical component, are skipped and take no row.
        if (!component || !component->component)
            continue;
        icalcomponent* ical = component->component;
        // A component that is neither event nor task still gets an entry, but without times in the
        // header and without the lines chosen by the two bit settings.
        const bool isEvent = icalcomponent_isa(ical) == ICAL_VEVENT_COMPONENT;
        const bool isTask = icalcomponent_isa(ical) == ICAL_VTODO_COMPONENT;

        wxDateTime start, end;
        bool allDay = false;
        CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false);
        // A series shows its occurrence on the day, found as the day query finds it (the event
        // list and the Today window show the same): the first start converted is an occurrence
        // of another season, an hour off where its zone changes the clock in between.
        bool onTheDay = false;
        if (CCalendarManager::IsRecurring(ical) && dtTarget.IsValid())
        {
            // The query covers the target day from midnight to the next midnight: a target of 10
            // March 14:30 asks for 10 March 00:00 to 11 March 00:00.
            wxDateTime day = dtTarget;
            day.ResetTime();
            wxDateTime next = day;
            CUtil::AddDays(next, 1);
            // movedStart is read only after CheckComponent has succeeded for this day. If it
            // fails, the times converted above stay in use and onTheDay remains false.
            if (CCalendarManager::CheckComponent(day, next, component) && component->movedStart.IsValid())
            {
                start = component->movedStart;
                end = start + component->duration;
                onTheDay = true;
            }
        }

        wxString header;
        // Tasks and all-day events get no times in the header; a task's dates go into the body
        // further down.
        if (isEvent && !allDay && start.IsValid())
        {
            wxString times = CUtil::FormatTime(start);
            // An event without a valid end, or with an end equal to its start, shows its start
            // time alone.
            if (end.IsValid() && end != start)
            {
                times += " - " + CUtil::FormatTime(end);
                if (CCalendarManager::DifferenceInDays(start, end) > 0)
                {
                    // A series spanning midnight shows the dates of the occurrence nearest the day.
                    icalproperty* rrule =
                        onTheDay ? nullptr : icalcomponent_get_first_property(ical, ICAL_RRULE_PROPERTY);
                    // Reached only when the day query above gave no occurrence; otherwise start
                    // and end already belong to the right day and must not be moved again.
                    if (rrule)
                    {
                        const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
                        const wxDateTime nearest = CCalendarManager::CalculateNearestDate(ical, rule, start, dtTarget);
                        if (nearest.IsValid())
                        {
                            // The length must be taken before start is overwritten. For 22:00 to
                            // 02:00 it is four hours, so a nearest start on the 12th at 22:00
                            // gives an end on the 13th at 02:00.
                            const wxTimeSpan length = end - start;
                            start = nearest;
                            end = start + length;
                        }
                    }
                    // Replaces the short form built above instead of adding to it, because two
                    // clock times alone would not show that the event ends on another day.
                    times = CUtil::FormatDate(start, true) + " " + CUtil::FormatTime(start) + " - " +
                            CUtil::FormatDate(end, true) + " " + CUtil::FormatTime(end);
                }
            }
            header = times + " ";
        }

        // The calendar's texts are isolated runs, so that none reorders the times around them.
        const wxString summary = Utf8(icalcomponent_get_summary(ical));
        header += CUtil::IsolateText(summary);
        // The years are tied to the title, so an item without a summary does not get them even
        // when the setting is on.
        if (!summary.empty() && addYears)
            header += CUtil::GetYearsFromStart(component, dtTarget);
        // Keywords are replaced before the location and the calendar names are added, so text in
        // those two is shown literally.
        CUtil::ReplaceKeywords(header, dtTarget);

        const wxString location = Utf8(icalcomponent_get_location(ical));
        // Only tasks use the task list's setting; events and any other component follow the event
        // list's.
        const bool showLocation = isTask ? config.TodoListShowLocation.Get(wxString(), wxString())
                                         : config.EventListShowLocation.Get(wxString(), wxString());
        if (showLocation && !location.empty())
            header += " (" + CUtil::IsolateText(location) + ")";
        const bool showCalendar = isTask ? config.TodoListShowCalendar.Get(wxString(), wxString())
                                         : config.EventListShowCalendar.Get(wxString(), wxString());
        if (showCalendar)
        {
            wxString names;
            for (CCalendarHandler* handler : component->handlers)
                if (handler)
                    names += (names.empty() ? "" : ", ") + CUtil::IsolateText(handler->GetName());
            header += " [" + names + "]";
        }
        // The placeholder is needed only when nothing at all was collected. An untitled event with
        // times keeps its times as the header.
        if (header.empty())
            header = _("*Empty*");

        wxString body;
        // This setting governs the whole body, not just the description: without it the link, the
        // task fields, the categories, the alarms and the attendees are left out too.
        if (showDescription)
        {
            body = Utf8(icalcomponent_get_description(ical));
            // Carriage returns go, so that lines are separated by "\n" alone, as in the lines
            // added below.
            body.Replace("\r", "");
            CUtil::ReplaceKeywords(body, dtTarget);
            // Isolated before the other lines are added, so the description forms a run of its own
            // and cannot affect their direction.
            body = CUtil::IsolateText(body);

            if (icalproperty* url = icalcomponent_get_first_property(ical, ICAL_URL_PROPERTY))
            {
                const wxString link = Utf8(icalproperty_get_url(url));
                // The link is written as "[[target][text]]" markup. A link that itself contains
                // "][" would be split at the wrong place, so it is shown as plain text, as it is
                // when text formatting is turned off.
                if (plainLinks || link.Contains("]["))
                    AddLine(body, _("URL"), link);
                else
                    AddLine(body, _("URL"), "[[" + link + "][" + link + "]]");
            }

            if (isTask)
            {
                if (todoItems & TODO_START)
                {
                    // The start is calculated relative to the present moment, not to the target
                    // day of the tooltip.
                    const wxDateTime taskStart = CCalendarManager::CalculateTaskStartTime(component, CClock::Now());
                    if (taskStart.IsValid())
                        AddLine(body, _("Start"), DateAndTime(taskStart, allDay));
                }
                if (todoItems & TODO_DUE)
                {
                    // The due time is calculated in the item's own time zone. An invalid result,
                    // as for a task without a due date, adds no line.
                    const wxDateTime due = CCalendarManager::CalculateDueTime(ical, CTimeConverter::FindTimeZone(component));
                    if (due.IsValid())
                        AddLine(body, _("Due"), DateAndTime(due, allDay));
                }
                if (todoItems & TODO_PRIORITY)
                    if (icalproperty* priority = icalcomponent_get_first_property(ical, ICAL_PRIORITY_PROPERTY))
                        AddLine(body, _("Priority"),
                                CItemListTodo::GetPriorityText(icalproperty_get_priority(priority)));
                if (todoItems & TODO_STATUS)
                {
                    const icalproperty_status status = CCalendarManager::GetComponentStatus(component);
                    const wxString word = CItemListTodo::GetStatusText(status);
                    // A status without a word of its own adds no line, and then the completion
                    // date and the percentage are not shown either.
                    if (!word.empty())
                    {
                        wxString line = word;
                        icalproperty* completed = icalcomponent_get_first_property(ical, ICAL_COMPLETED_PROPERTY);
                        icalproperty* percent = icalcomponent_get_first_property(ical, ICAL_PERCENTCOMPLETE_PROPERTY);
                        // The extra text depends on the status: a completion date goes only with a
                        // completed task, a percentage only with one in process, where 40 adds "
                        // (40 %)". A leftover percentage on a completed task is thus not shown.
                        if (status == ICAL_STATUS_COMPLETED && completed)
                        {
                            const wxDateTime when = CTimeConverter::DateTimeFromIcalTime(
                                icalproperty_get_completed(completed), CTimeConverter::FindTimeZone(component));
                            if (when.IsValid())
                                line += " (" + CUtil::FormatDate(when, true) + ")";
                        }
                        else if (status == ICAL_STATUS_INPROCESS && percent)
                            line += wxString::Format(" (%i %%)", icalproperty_get_percentcomplete(percent));
                        AddLine(body, _("Status"), line);
                    }
                }
                if (todoItems & TODO_CATEGORIES)
                    AddBuiltLine(body, AddCategoriesText(ical));
                if (todoItems & TODO_RECURRENCE)
                    AddBuiltLine(body, AddRecurrencyText(ical));
                if (todoItems & TODO_ALARMS)
                    AddBuiltLine(body, AddNextAlarmText(component));
            }
            else if (isEvent)
            {
                if (eventItems & EVENT_CATEGORIES)
                    AddBuiltLine(body, AddCategoriesText(ical));
                if (eventItems & EVENT_RECURRENCE)
                    AddBuiltLine(body, AddRecurrencyText(ical));
                if (eventItems & EVENT_ALARMS)
                    AddBuiltLine(body, AddNextAlarmText(component));
            }
            // Attendees come last and for every kind of component; no bit in the settings turns
            // them off separately.
            AddAttendees(body, ical);
        }

        auto entry = std::make_unique<TooltipText>();
        entry->header = header;
        entry->text = body;
        entry->image = Thumbnail(ical);
        // Without a skin there are no category appearances, and the entry keeps its texts and
        // picture only.
        if (m_Skin)
        {
            entry->appearance = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(component, TARGET_TOOLTIP,
                                                                                          wxString());
            // The flag is set on the items just created for this entry.
            for (std::unique_ptr<AppearanceItem>& item : entry->appearance)
                item->showAlways = 1;
        }
        if (!entry->header.empty() || !entry->text.empty())
            client->tooltips.push_back(std::move(entry));
    }
    if (client->tooltips.empty())
        return nullptr;
    // Until this point the unique_ptr would free the client on an early return; from here on the
    // caller has to.
    return client.release();
}

wxString CWindowTooltip::AddCategoriesText(icalcomponent* pIcalComponent)
{
    wxArrayString categories;
    // Each name is looked up in the translation catalogue; wxWidgets returns the text unchanged
    // when there is no translation, so the user's own categories appear as written.
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY);
         property; property = icalcomponent_get_next_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY))
        categories.Add(wxGetTranslation(Utf8(icalproperty_get_categories(property))));
    if (categories.empty())
        return wxString();
    wxString list;
    // Each name is isolated by itself, not the joined list, so the commas stay between the names
    // when scripts of different direction are mixed. Two categories give "Category: a, b".
    for (const wxString& category : categories)
        list += (list.empty() ? "" : ", ") + CUtil::IsolateText(category);
    return _("Category") + ": " + list;
}

wxString CWindowTooltip::AddRecurrencyText(icalcomponent* pIcalComponent)
{
    icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY);
    if (!property)
        return wxString();
    wxString word;
    // Only the frequency of the first rule chooses the word. Hourly, minutely and secondly rules
    // fall to the default and give an empty string, for which AddBuiltLine adds nothing.
    switch (icalproperty_get_rrule(property).freq)
    {
    case ICAL_DAILY_RECURRENCE:
        word = _("Daily");
        break;
    case ICAL_WEEKLY_RECURRENCE:
        word = _("Weekly");
        break;
    case ICAL_MONTHLY_RECURRENCE:
        word = _("Monthly");
        break;
    case ICAL_YEARLY_RECURRENCE:
        word = _("Yearly");
        break;
    default:
        return wxString();
    }
    return _("Recurrence") + ": " + word;
}

wxString CWindowTooltip::AddNextAlarmText(CalendarComponent* pComponent)
{
    wxString text;
    if (!pComponent)
        return text;
    for (const std::unique_ptr<CalendarComponentAlarm>& alarm : pComponent->alarms)
    {
        // An alarm without a valid time is passed over and leaves no empty line. When none remains
        // the text stays empty and the body gets no alarm line.
        if (!alarm || !alarm->alarm.IsValid())
            continue;
        // Several alarms make several lines in one string, which AddBuiltLine then adds to the
        // body as a single block.
        if (!text.empty())
            text += "\n";
        text += _("Next alarm:") + " " + CUtil::FormatDate(alarm->alarm, false) + " " + CUtil::FormatTime(alarm->alarm);
    }
    return text;
}
