/*
 * Converts tasks between the XML the service returns and iCalendar VTODO components, in both
 * directions. ToIcalComponent walks a series element and builds a VTODO, while ToRTMFields reads a
 * VTODO back into plain text fields. Properties such as start, location, status and alarm travel
 * as "Key: value" lines in a note, written by DataNote and parsed by ReadDataNote, so the two must
 * agree on every key. The ids needed to find a task again are kept in the UID and in X-properties,
 * from which GetRTMIds recovers them. Times pass through ParseTime and FormatTime, which work in
 * UTC except for plain dates.
 */
#include "Plugins/RTMPlugin/RTMConvert.h"

#include <ctime>

#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/Common/PluginHandler.h"

namespace
{
// ReadDataNote stores values under these two property names and DataNote looks them up again, so
// both directions depend on the same spelling.
const char* const c_LastAck = "X-TOSKAVELIN-LASTALARMACK";
const char* const c_Position = "X-TOSKAVELIN-TASK-POSITION";
// Sunday comes first because libical numbers weekdays from 1 for Sunday to 7 for Saturday; WeekDay
// subtracts 1 to index this table.
const char* const c_WeekDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const c_Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The handler is optional: with a null one the message is dropped and the conversion carries on.
void Log(CPluginHandler* handler, int level, const wxString& text)
{
    if (handler)
        handler->Log(level, text);
}

// The leading decimal number of the text (a sign allowed), 0 when there is none.
long LeadingNumber(const wxString& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    // The bound stops the loop once nine significant digits are read, so the result is at most
    // 999999999 and fits a 32-bit long. "15 min" gives 15, because the first non-digit ends the
    // number.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The characters from..from+count of the text read as their leading number.
int Field(const wxString& text, size_t from, size_t count)
{
    // Mid returns a shorter or empty string when the range passes the end of the text, so a
    // missing field reads as 0.
    return static_cast<int>(LeadingNumber(text.Mid(from, count)));
}

// The local zone's offset from UTC in seconds at the local wall-clock time named by the fields.
long LocalOffsetAt(const icaltimetype& fields)
{
    struct tm local = {};
    // struct tm counts years from 1900 and months from 0, while icaltimetype holds the full year
    // and months from 1.
    local.tm_year = fields.year - 1900;
    local.tm_mon = fields.month - 1;
    local.tm_mday = fields.day;
    local.tm_hour = fields.hour;
    local.tm_min = fields.minute;
    local.tm_sec = fields.second;
    // A negative value lets mktime work out whether daylight saving time applies at that moment; 0
    // would force standard time and shift summer results.
    local.tm_isdst = -1;
    const time_t moment = mktime(&local);
    struct tm back = {};
    // A moment that cannot be computed counts as offset 0, which leaves the caller's time
    // unshifted.
    if (moment == static_cast<time_t>(-1) || !localtime_r(&moment, &back))
        return 0;
    return back.tm_gmtoff;
}

// A date-time as UTC: a zoned one converted, a floating one read as local wall-clock time.
icaltimetype ToUtc(const icaltimetype& time)
{
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    // A plain date names a day and not a moment, so it is returned without any shift.
    if (time.is_date || icaltime_is_utc(time))
        return time;
    if (time.zone)
        return icaltime_convert_to_zone(time, utc);
    icaltimetype result = time;
    // Local time is UTC plus the offset, so the offset is subtracted. At two hours ahead of UTC it
    // is 7200 seconds, and 14:00 becomes 12:00; icaltime_adjust carries over into the day, month
    // and year if needed.
    icaltime_adjust(&result, 0, 0, 0, static_cast<int>(-LocalOffsetAt(time)));
    result.zone = utc;
    return result;
}

// ParseTime copies numbers without checking their ranges, so this test is what keeps out a text
// with, say, month 13 as well as the null time.
bool IsSet(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

wxString Text(const char* text)
{
    return CPluginHandler::ConvertString(text);
}

// The returned pointer refers to the buffer inside keep, so it is valid until keep is changed or
// destroyed. Callers can reuse one keep for many properties because the libical constructors copy
// the string they are given.
const char* Utf8(const wxString& text, std::string& keep)
{
    keep = std::string(text.utf8_str());
    return keep.c_str();
}

// The child elements of the node, in document order.
template <typename Visit> void ForEachChild(const CXMLNode& node, Visit visit)
{
    const int count = node.ChildCount();
    for (int i = 0; i < count; ++i)
        visit(node.Child(i));
}

// The status numbers a "Status: " line may carry.
bool IsStatusNumber(int number)
{
    // The 0 that ReadDataNote returns without a status line falls outside this range, and so does
    // ICAL_STATUS_NONE, which DataNote writes for a task that has no status.
    return number >= ICAL_STATUS_TENTATIVE && number <= ICAL_STATUS_FINAL;
}

// The short packs a weekday together with a position, as in 2TU; this takes the weekday part. A
// value without a weekday gives an empty string instead of an index outside the table.
wxString WeekDay(short byDay)
{
    const int day = static_cast<int>(icalrecurrencetype_day_day_of_week(byDay));
    return day >= 1 && day <= 7 ? wxString(c_WeekDays[day - 1]) : wxString();
}

// libical marks the end of a BY... list with ICAL_RECURRENCE_ARRAY_MAX. The size check comes first
// so that a completely filled array, which has no end mark, is not read past its end.
size_t CountOf(const short* values, size_t size)
{
    size_t count = 0;
    while (count < size && values[count] != ICAL_RECURRENCE_ARRAY_MAX)
        ++count;
    return count;
}

// Chooses the wording from BYDAY first, and from BYMONTHDAY or the due date when there is no
// BYDAY. An empty result means there is no phrase, and ConvertRecurrencyToRepeat then sends no
// repeat at all.
wxString MonthlyPhrase(const icalrecurrencetype& rule, const icaltimetype& due)
{
    const size_t days = CountOf(rule.by_day, ICAL_BY_DAY_SIZE);
    if (days == 0)
    {
        if (CountOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) == 0)
            return wxString::Format("Every month on the %i", due.day);   // the day of the due date
        if (rule.by_month_day[0] == -1)
            return "Every month on the last day";
        return wxString::Format("Every month on the %i", static_cast<int>(rule.by_month_day[0]));
    }
    // The position is the number in front of the weekday: 2 for 2TU, -1 for -1FR, and 0 for a bare
    // TU. So -1FR becomes "Every month on the last Friday".
    const int position = icalrecurrencetype_day_position(rule.by_day[0]);
    if (days == 1 && position == -1)
        return wxString::Format("Every month on the last %s", WeekDay(rule.by_day[0]));
    // True when the first five entries are Monday to Friday in that order, which are libical's
    // weekday numbers 2 to 6, hence the i + 2. The same days in another order do not match.
    bool workdays = days >= 5;
    for (size_t i = 0; workdays && i < 5; ++i)
        workdays = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i])) == static_cast<int>(i) + 2;
    if (workdays)
    {
        // The first or last workday can be expressed in two ways: by BYSETPOS=1 or -1 next to the
        // five days, or by a position on the days themselves.
        const bool setPos = CountOf(rule.by_set_pos, ICAL_BY_SETPOS_SIZE) > 0;
        if ((setPos && rule.by_set_pos[0] == 1) || position == 1)
            return "month on the first weekday";
        if ((setPos && rule.by_set_pos[0] == -1) || position == -1)
            return "month on the last weekday";
        return wxString();
    }
    if (position == 0)
        return "Every " + WeekDay(rule.by_day[0]);   // every such weekday of the month
    return wxString::Format("Every month on the %i %s", position, WeekDay(rule.by_day[0]));
}

wxString Phrase(const icalrecurrencetype& rule, const icaltimetype& due)
{
    // An interval of zero or less counts as 1, so the phrase never says "Every 0 day".
    const int interval = rule.interval > 0 ? rule.interval : 1;
    const size_t days = CountOf(rule.by_day, ICAL_BY_DAY_SIZE);
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return wxString::Format("Every %i day", interval);
    case ICAL_WEEKLY_RECURRENCE:
    {
        // INTERVAL=2 gives "Every 2 weeks", whether the rule names one weekday or none.
        if ((interval > 1 && days == 1) || (days == 0 && interval > 1))
            return wxString::Format("Every %i weeks", interval);
        if (days == 0)
            return "Every week";
        wxString phrase = "Every ";
        for (size_t i = 0; i < days; ++i)
            phrase += WeekDay(rule.by_day[i]) + " ";
        return phrase;
    }
    case ICAL_MONTHLY_RECURRENCE:
        return MonthlyPhrase(rule, due);
    case ICAL_YEARLY_RECURRENCE:
        return wxString::Format("Every %i year", interval);
    default:
        return wxString();   // finer than daily: the service has no phrase for it
    }
}

// Accepts a null component, which lets DataNote ask for the trigger of an alarm that may not
// exist.
icalproperty* FirstProperty(icalcomponent* component, icalproperty_kind kind)
{
    return component ? icalcomponent_get_first_property(component, kind) : nullptr;
}
}   // namespace

// Reads by fixed columns, as in 2024-05-01T10:20:30.000+02:00: the date in the first 10
// characters, the time up to the 19th, the offset sign at index 23. A text under 10 characters
// gives the null time; one of 10 to 18 characters is read as a plain date. The separators between
// the numbers are not checked.
icaltimetype CRTMConvert::ParseTime(const wxString& text, CPluginHandler* handler)
{
    icaltimetype time = icaltime_null_time();
    if (text.length() < 10)
    {
        Log(handler, 1, "Unknown time format: " + text);
        return time;
    }
    time.year = Field(text, 0, 4);
    time.month = Field(text, 5, 2);
    time.day = Field(text, 8, 2);
    time.is_date = 1;
    if (text.length() < 19)
        return time;
    time.is_date = 0;
    time.hour = Field(text, 11, 2);
    time.minute = Field(text, 14, 2);
    time.second = Field(text, 17, 2);
    // A time without an offset part is taken as UTC. The zone is set before the offset is applied
    // because the adjustment below turns the fields into UTC.
    time.zone = icaltimezone_get_utc_timezone();
    if (text.length() >= 24 && text[23] != 'Z')
    {
        if (text.length() < 29)
        {
            Log(handler, 1, "Unknown time format: " + text);
            return time;
        }
        // For +02:00 this is 2 * 3600 + 0 * 60 = 7200 seconds, so 10:20:30 at that offset ends up
        // as 08:20:30 UTC.
        const int seconds = Field(text, 24, 2) * 3600 + Field(text, 27, 2) * 60;
        if (text[23] != '+' && text[23] != '-')
            Log(handler, 1, "Unknown time format: " + text);
        // The text names local time at that offset: UTC is the other way.
        icaltime_adjust(&time, 0, 0, 0, text[23] == '+' ? -seconds : seconds);
    }
    return time;
}

// Writes a plain date without a time part and any other time in UTC with a trailing Z, both of
// which ParseTime can read back.
wxString CRTMConvert::FormatTime(const icaltimetype& time)
{
    if (time.is_date)
        return wxString::Format("%04d-%02d-%02d", time.year, time.month, time.day);
    const icaltimetype utc = ToUtc(time);
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.year, utc.month, utc.day, utc.hour, utc.minute,
                            utc.second);
}

// Adds what the note holds straight to the component, except the status, which is returned for
// ToIcalComponent to weigh against the completion state of the task. Lines with an unknown key are
// skipped, the last status line wins, and 0 means there was none.
int CRTMConvert::ReadDataNote(const wxString& body, icalcomponent* component, CPluginHandler* handler)
{
    int status = 0;
    wxString rest = body;
    while (!rest.IsEmpty())
    {
        wxString after;
        // BeforeFirst puts the text after the line break into after, or leaves it empty when there
        // is no break, and that ends the loop after the last line. A blank line in the middle does
        // not end it.
        wxString line = rest.BeforeFirst('\n', &after);
        rest = after;
        // Removes the carriage return so that a note with CRLF line ends does not leave one at the
        // end of each value.
        line.Replace("\r", "");
        wxString value;
        std::string keep;
        if (line.StartsWith("Start: ", &value))
        {
            const icaltimetype start = ParseTime(value, handler);
            if (IsSet(start))
                icalcomponent_add_property(component, icalproperty_new_dtstart(start));
        }
        else if (line.StartsWith("Location: ", &value))
            icalcomponent_add_property(component, icalproperty_new_location(Utf8(value, keep)));
        else if (line.StartsWith("Status: ", &value))
            status = static_cast<int>(LeadingNumber(value));
        else if (line.StartsWith("Percent: ", &value))
            icalcomponent_add_property(component,
                                       icalproperty_new_percentcomplete(static_cast<int>(LeadingNumber(value))));
        else if (line.StartsWith("LastAck: ", &value))
            CPluginHandler::CreateXProperty(component, c_LastAck, value);
        else if (line.StartsWith("Position: ", &value))
            CPluginHandler::CreateXProperty(component, c_Position, value);
        else if (line.StartsWith("Trigger: ", &value))
        {
            // The number is a lead in minutes, so "Trigger: 15" becomes a duration of -900
            // seconds, an alarm 15 minutes early.
            icalcomponent* alarm = icalcomponent_new_valarm();
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
            struct icaltriggertype trigger = {};
            // The null time tells libical that the trigger is a duration and not a fixed moment.
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_from_int(static_cast<int>(-LeadingNumber(value) * 60));
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            // From here on the component owns the alarm and frees it along with itself.
            icalcomponent_add_component(component, alarm);
        }
    }
    return status;
}

// Writes one line per value, each ended by a line break, with the keys that ReadDataNote expects.
// The status line is written even for a task without a status, so the result is not empty.
wxString CRTMConvert::DataNote(icalcomponent* component)
{
    wxString data;
    if (FirstProperty(component, ICAL_DTSTART_PROPERTY))
    {
        // With its zone, also one named only by its TZID.
        const icaltimetype time = icalcomponent_get_dtstart(component);
        if (IsSet(time))
            data += "Start: " + FormatTime(time) + "\n";
    }
    if (icalproperty* location = FirstProperty(component, ICAL_LOCATION_PROPERTY))
        data += "Location: " + Text(icalproperty_get_location(location)) + "\n";
    // Looks for the property first, so that a missing status is clearly ICAL_STATUS_NONE.
    const icalproperty_status status = FirstProperty(component, ICAL_STATUS_PROPERTY)
                                           ? icalcomponent_get_status(component)
                                           : ICAL_STATUS_NONE;
    // The number is libical's own enum value, so notes already stored depend on those values
    // staying the same.
    data += wxString::Format("Status: %i\n", static_cast<int>(status));
    if (status == ICAL_STATUS_INPROCESS)
        if (icalproperty* percent = FirstProperty(component, ICAL_PERCENTCOMPLETE_PROPERTY))
            data += wxString::Format("Percent: %i\n", icalproperty_get_percentcomplete(percent));
    const wxString lastAck = CPluginHandler::GetXProperty(component, c_LastAck);
    if (!lastAck.IsEmpty())
        data += "LastAck: " + lastAck + "\n";
    const wxString position = CPluginHandler::GetXProperty(component, c_Position);
    if (!position.IsEmpty())
        data += "Position: " + position + "\n";
    // Just the first alarm of the task is carried in the note.
    icalcomponent* alarm = component ? icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT) : nullptr;
    if (icalproperty* trigger = FirstProperty(alarm, ICAL_TRIGGER_PROPERTY))
    {
        const struct icaltriggertype value = icalproperty_get_trigger(trigger);
        // An alarm at a fixed time has no lead to carry.
        const int seconds = icaltime_is_null_time(value.time) ? icaldurationtype_as_int(value.duration) : 0;
        // Dividing by -60 turns the negative duration back into a lead in minutes: -900 gives 15.
        // Part minutes are cut off, so -90 gives 1.
        data += wxString::Format("Trigger: %i\n", seconds / -60);
    }
    return data;
}

// Returns a new VTODO that the caller must free, or null when the series is empty or an id is
// missing. The child elements may come in any order: due time, completion, status and priority are
// gathered during the walk and applied after it.
icalcomponent* CRTMConvert::ToIcalComponent(const CXMLNode& series, const wxString& listId, CPluginHandler* handler)
{
    if (series.IsEmpty())
        return nullptr;
    // This method owns the component until it is returned, so an early exit after this point has
    // to free it.
    icalcomponent* todo = icalcomponent_new_vtodo();
    std::string keep;
    const wxString created = series.Attribute("created");
    if (!created.IsEmpty())
        icalcomponent_add_property(todo, icalproperty_new_created(ParseTime(created, handler)));
    const wxString modified = series.Attribute("modified");
    if (!modified.IsEmpty())
        icalcomponent_add_property(todo, icalproperty_new_lastmodified(ParseTime(modified, handler)));
    const wxString name = series.Attribute("name");
    if (!name.IsEmpty())
        icalcomponent_add_property(todo, icalproperty_new_summary(Utf8(name, keep)));
    const wxString url = series.Attribute("url");
    if (!url.IsEmpty())
        icalcomponent_add_property(todo, icalproperty_new_url(Utf8(url, keep)));

    int priority = 0;
    int status = 0;
    wxString taskId, due, completed;
    bool hasDueTime = false;
    bool open = false;
    // A return inside these lambdas ends the handling of one child and moves on to the next, not
    // out of the method.
    ForEachChild(series, [&](const CXMLNode& child) {
        const wxString element = child.Name().Lower();
        if (element == "tags")
            ForEachChild(child, [&](const CXMLNode& tag) {
                wxString text = tag.Text();
                if (text.IsEmpty())
                    return;
                // The reverse of ToRTMFields, which writes spaces as underscores; a tag that had
                // an underscore of its own therefore comes back with a space.
                text.Replace("_", " ");
                icalcomponent_add_property(todo, icalproperty_new_categories(Utf8(text, keep)));
            });
        else if (element == "notes")
            ForEachChild(child, [&](const CXMLNode& note) {
                const wxString id = note.Attribute("id");
                const wxString body = note.Text();
                if (id.IsEmpty() || body.IsEmpty())
                    return;
                const wxString title = note.Attribute("title");
                // Notes are recognised by title, ignoring case. The id of each is kept as an
                // X-property so that ToRTMFields can name the same note when the task is sent
                // back.
                if (title.IsSameAs(c_DataTitle, false))
                {
                    status = ReadDataNote(body, todo, handler);
                    CPluginHandler::CreateXProperty(todo, c_DataId, id);
                }
                else if (title.IsSameAs(c_DescriptionTitle, false))
                {
                    icalcomponent_add_property(todo, icalproperty_new_description(Utf8(body, keep)));
                    CPluginHandler::CreateXProperty(todo, c_DescriptionId, id);
                }
            });
        else if (element == "rrule")
        {
            const wxString rule = child.Text();
            if (rule.IsEmpty())
                return;
            const struct icalrecurrencetype recurrence = icalrecurrencetype_from_string(Utf8(rule, keep));
            // libical reports a rule it cannot parse as ICAL_NO_RECURRENCE; the task is still
            // created, without the repeat.
            if (recurrence.freq != ICAL_NO_RECURRENCE)
                icalcomponent_add_property(todo, icalproperty_new_rrule(recurrence));
            else
                Log(handler, 2, "Unreadable repeat rule: " + rule);
        }
        else if (element == "task" && !open)
        {
            // The first open task of the series; when none is open, the last one.
            taskId = child.Attribute("id");
            due = child.Attribute("due");
            hasDueTime = child.Attribute("has_due_time") == "1";
            completed = child.Attribute("completed");
            const wxString value = child.Attribute("priority");
            // The service's 1, 2 and 3 become 1, 5 and 9 on the iCalendar scale, where 0 means
            // undefined. ToRTMFields maps them back to the same three values.
            if (value == "1" || value == "2" || value == "3")
                priority = value == "1" ? 1 : (value == "2" ? 5 : 9);
            // Once a task that is neither completed nor deleted is found, the condition on this
            // branch ignores the tasks after it.
            open = completed.IsEmpty() && child.Attribute("deleted").IsEmpty();
        }
    });

    if (!due.IsEmpty())
    {
        icaltimetype dueTime = ParseTime(due, handler);
        // Without a due time the service still sends a moment. At two hours ahead of UTC,
        // 2024-04-30T22:00:00Z plus 7200 seconds is midnight on 1 May, so the due date is 1 May;
        // dropping the time without the shift would give 30 April.
        if (!hasDueTime && !dueTime.is_date)
        {
            // A day: the local date of the service's due moment.
            icaltime_adjust(&dueTime, 0, 0, 0, static_cast<int>(LocalOffsetAt(dueTime)));
            dueTime.is_date = 1;
            dueTime.hour = dueTime.minute = dueTime.second = 0;
            dueTime.zone = nullptr;
        }
        if (IsSet(dueTime))
            icalcomponent_add_property(todo, icalproperty_new_due(dueTime));
    }
    // The completion comes from the moment the task was completed, never from its due time.
    const icaltimetype completion = completed.IsEmpty() ? icaltime_null_time() : ParseTime(completed, handler);
    // The task's own completion outranks the status from the note. If its time cannot be read, the
    // status is still set to completed, just without a completion time.
    if (!completed.IsEmpty() && !icaltime_is_null_time(completion))
    {
        icalcomponent_add_property(todo, icalproperty_new_completed(completion));
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
    }
    else if (!completed.IsEmpty())
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
    else if (status == ICAL_STATUS_COMPLETED)
        icalcomponent_set_status(todo, ICAL_STATUS_NEEDSACTION);   // completed here, open there
    else if (IsStatusNumber(status))
        icalcomponent_set_status(todo, static_cast<icalproperty_status>(status));
    icalcomponent_add_property(todo, icalproperty_new_priority(priority));

    const wxString seriesId = series.Attribute("id");
    // All three ids are needed to address the task later, so a component lacking one is freed and
    // not returned.
    if (seriesId.IsEmpty() || taskId.IsEmpty() || listId.IsEmpty())
    {
        Log(handler, 1, "Unable to create the task because the ID is missing.");
        Log(handler, 1, "Parsing of the task failed.");
        icalcomponent_free(todo);
        return nullptr;
    }
    // List 12 and series 34 give the UID "12:34", which GetRTMIds splits at the first colon. The
    // task id is kept apart in an X-property.
    icalcomponent_add_property(todo, icalproperty_new_uid(Utf8(listId + ":" + seriesId, keep)));
    CPluginHandler::CreateXProperty(todo, c_TaskId, taskId);
    return todo;
}

// A null component gives the default fields, and a property the task lacks leaves its field at the
// default or empty.
RTMFields CRTMConvert::ToRTMFields(icalcomponent* component, CPluginHandler*)
{
    RTMFields fields;
    if (!component)
        return fields;
    if (icalproperty* summary = FirstProperty(component, ICAL_SUMMARY_PROPERTY))
        fields.name = Text(icalproperty_get_summary(summary));
    if (FirstProperty(component, ICAL_DUE_PROPERTY))
    {
        const icaltimetype due = icalcomponent_get_due(component);
        if (IsSet(due))
        {
            fields.due = FormatTime(due);
            // Tells the service whether the time of day counts, the same flag ToIcalComponent
            // reads to tell a day from a moment.
            fields.has_due_time = due.is_date ? "0" : "1";
        }
    }
    fields.data = DataNote(component);
    fields.completed = icalcomponent_get_status(component) == ICAL_STATUS_COMPLETED;
    fields.dataNoteId = CPluginHandler::GetXProperty(component, c_DataId);
    if (icalproperty* description = FirstProperty(component, ICAL_DESCRIPTION_PROPERTY))
        fields.description = Text(icalproperty_get_description(description));
    fields.descriptionNoteId = CPluginHandler::GetXProperty(component, c_DescriptionId);
    for (icalproperty* p = FirstProperty(component, ICAL_PRIORITY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_PRIORITY_PROPERTY))
    {
        // A priority property without a value is passed over; the first one that has a value
        // decides.
        if (!icalproperty_get_value(p))
            continue;
        const int priority = icalproperty_get_priority(p);
        // Folds the iCalendar range into three levels: 1 to 4 give "1", 5 gives "2" and anything
        // above gives "3", so 3 becomes "1" and 7 becomes "3".
        fields.priority = priority == 0 ? "0" : (priority < 5 ? "1" : (priority == 5 ? "2" : "3"));
        break;
    }
    // libical keeps the position of this walk inside the component, so starting another property
    // search on it within the loop would upset the iteration.
    for (icalproperty* p = FirstProperty(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
    {
        wxString tag = Text(icalproperty_get_categories(p));
        // Tags are joined by commas with spaces turned into underscores: "to do" and "home" become
        // "to_do,home".
        tag.Replace(" ", "_");
        fields.tags += (fields.tags.IsEmpty() ? "" : ",") + tag;
    }
    fields.repeat = ConvertRecurrencyToRepeat(component);
    if (icalproperty* url = FirstProperty(component, ICAL_URL_PROPERTY))
        fields.url = Text(icalproperty_get_url(url));
    return fields;
}

// Takes apart the UID built by ToIcalComponent. The three outputs are left untouched when it
// returns false. True means that the UID could be split; the task id is not checked.
bool CRTMConvert::GetRTMIds(icalcomponent* component, wxString& listId, wxString& seriesId, wxString& taskId,
                            CPluginHandler* handler)
{
    if (!component)
        return false;
    const wxString uid = CPluginHandler::GetGuid(component);
    if (uid.IsEmpty())
    {
        Log(handler, 1, "The task is missing an UID.");
        return false;
    }
    if (!uid.Contains(":"))
    {
        Log(handler, 1, wxString::Format("Unable to parse the task UID: %s.", uid));
        return false;
    }
    listId = uid.BeforeFirst(':');
    seriesId = uid.AfterFirst(':');
    taskId = CPluginHandler::GetXProperty(component, c_TaskId);
    return true;
}

// Builds the repeat text from the first RRULE. A valid due date is required, since a monthly rule
// that names no day takes it from there. With interval 2 and count 5, a daily rule gives "Every 2
// day for 5 times".
wxString CRTMConvert::ConvertRecurrencyToRepeat(icalcomponent* component)
{
    icalproperty* ruleProperty = FirstProperty(component, ICAL_RRULE_PROPERTY);
    if (!ruleProperty || !FirstProperty(component, ICAL_DUE_PROPERTY))
        return wxString();
    const icaltimetype due = icalcomponent_get_due(component);
    if (!IsSet(due))
        return wxString();
    const struct icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    const wxString phrase = Phrase(rule, due);
    if (phrase.IsEmpty())
        return wxString();
    if (rule.count > 0)
        return phrase + wxString::Format(" for %i times", rule.count);
    // The month is checked because it indexes c_Months, which has twelve entries. An end date of 3
    // June 2024 adds " until 3 Jun 2024".
    if (!icaltime_is_null_time(rule.until) && rule.until.month >= 1 && rule.until.month <= 12)
        return phrase + wxString::Format(" until %i %s %i", rule.until.day, c_Months[rule.until.month - 1],
                                         rule.until.year);
    return phrase;
}
