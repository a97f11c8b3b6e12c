/*
 * Reads one Google calendar for the sync loop and lists the account's calendars for the settings
 * page. A pass first needs the calendar's id, which Lookup puts into m_GoogleCalendar, because
 * each events request carries it in its path. Download then builds the query, and DownloadItems
 * turns one page of JSON into components in a map keyed by UID. UpdateOffline takes that map over,
 * folds instances of recurring events into their masters, and passes the result on to the merge.
 * The settings page comes in through the GetCalendars overload with strError, which gets its token
 * itself and uses none of the pass state.
 */
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"

#include <algorithm>
#include <chrono>

#include <wx/datetime.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

namespace
{
// The values are matched to the members of GoogleSyncKind by position. Many neighbours are plain
// strings, so two swapped entries would still compile; keep the order in step with the struct.
const GoogleSyncKind c_CalendarKind = {
    "Google Calendar (v3)",
    "Google Calendar Auth",
    "Google Calendar",
    "/auth/calendar",
    CGoogleCalendarThread::c_Title,
    CGoogleCalendarThread::c_UserAgent,
    "Toskavelin-GoogleCalendarPlugin/1.0",
    "Unable to authenticate to Google. Toskavelin's access to the Google Calendar might have been revoked. Please go "
    "to Options->Calendars and run the authentication again for the calendar.",
    ICAL_VEVENT_COMPONENT,
    "events",
    "The calendar is not known yet; nothing is read.",
    "The event cannot be uploaded because the target calendar hasn't been defined.",
    true,
};

}   // namespace

// Puts the raw pointer into a unique_ptr before anything else runs, so the settings have an owner
// even if the construction of the base throws. Null becomes a default-constructed settings object,
// so m_Settings is not null in the other methods.
CGoogleCalendarThread::CGoogleCalendarThread(CGoogleCalendarHandler* handler, GoogleCalendarSettings* settings)
    : CGoogleCalendarThread(handler,
                            std::unique_ptr<GoogleCalendarSettings>(settings ? settings : new GoogleCalendarSettings))
{
}

// The base is constructed first and gets the plain pointer while the parameter still owns the
// object. The move into m_Settings changes the owner but not the address, so the pointer given to
// the base stays valid.
CGoogleCalendarThread::CGoogleCalendarThread(CGoogleCalendarHandler* handler,
                                             std::unique_ptr<GoogleCalendarSettings> settings)
    : CGoogleSync(handler, settings.get(), c_CalendarKind), m_Handler(handler),
      m_Settings(std::move(settings))
{
}

// ---- One pass -------------------------------------------------------------------------------

bool CGoogleCalendarThread::NeedsLookup() const
{
    return m_GoogleCalendar.url.IsEmpty();
}

// The polling flag is dropped: a failed listing is reported the same way in a polling pass as in
// one the user started.
uint32_t CGoogleCalendarThread::Lookup(bool bNoErrorOnExpiredSession, bool)
{
    return GetCalendarUrl(bNoErrorOnExpiredSession);
}

void CGoogleCalendarThread::Prepare()
{
    // The palette costs a request, so it is fetched only while the index map is empty and at least
    // one colour has a category name. The result is dropped on purpose: without the palette the
    // pass goes on, and the map, still empty, makes the next pass ask again.
    if (m_Settings->colorIndexMap.empty() &&
        std::any_of(m_Settings->colorMap.begin(), m_Settings->colorMap.end(),
                    [](const auto& entry) { return !entry.second.IsEmpty(); }))
        (void)GetColors();
}

// Asked separately from the result of Lookup, because that is 0 also when the list came but held
// no matching calendar. Only a filled url proves that there is something to read.
bool CGoogleCalendarThread::IsKnown() const
{
    return !m_GoogleCalendar.url.IsEmpty();
}

uint32_t CGoogleCalendarThread::Download(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                                         bool bNoErrorOnExpiredSession, bool bPolling)
{
    return DownloadCalendar(icalLastRead, mapOnline, bNoErrorOnExpiredSession, bPolling);
}

void CGoogleCalendarThread::OnReply(const GoogleTransferReply& reply)
{
    // The account may only read this calendar: nothing of it is to be changed here. It stays so
    // until the calendar is set up again.
    if (reply.reader && m_Handler && !m_Handler->IsReadOnly())
    {
        // The test for IsReadOnly above keeps this to one log line and one change of the setting,
        // however many later replies say the same.
        m_Handler->Log(4, "Google lets this account only read the calendar; it is read-only from now on.");
        m_Handler->SetReadOnly(true);
    }
}

// ---- Reading --------------------------------------------------------------------------------

namespace
{
// Today's local date less whole months, a day the month lacks becoming its last.
wxString MonthsBack(int months)
{
    const wxDateTime now = CClock::Now();
    int year = now.GetYear();
    // Example: 31 May less 6 months gives month 4 - 6 = -2, which the loop turns into 10
    // (November) of the year before. The loop rather than a single test also covers 24 months,
    // which goes back over two year ends.
    int month = static_cast<int>(now.GetMonth()) - months;   // 0-based
    while (month < 0)
    {
        month += 12;
        --year;
    }
    // Without the limit 31 May less 6 months would become 31 November, a date that does not exist;
    // the smaller of 31 and 30 gives 30 November. The month has to be brought into 0 to 11 first,
    // as the cast to wxDateTime::Month relies on it, and the year decides the length of February.
    const int day = std::min(static_cast<int>(now.GetDay()),
                             static_cast<int>(wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year)));
    return wxString::Format("%04d-%02d-%02dT00:00:00.000Z", year, month + 1, day);
}
}   // namespace

wxString CGoogleCalendarThread::EventsQuery(const icaltimetype& icalLastRead) const
{
    // The query starts with an ampersand because DownloadItems appends it to a path that already
    // has its question mark and first parameter.
    wxString query = "&pp=0&timeZone=UTC";
    if (m_Settings->ignoreBirthdays)
        query += "&eventTypes=default";
    // An incremental read returns here, so the import limit does not apply to it: a change to an
    // event older than the limit still arrives. showDeleted is needed because Google otherwise
    // leaves deleted events out, and their removal would go unnoticed.
    if (IsReadTime(icalLastRead))
        return query + "&updatedMin=" + CGoogleCalendarConvert::FormatTime(icalLastRead, nullptr) + "&showDeleted=true";
    // Indexed by eGoogleCalendarImportLimit: value 3 (6 months) picks 6, and value 1 (future only)
    // picks 0, which is the start of today. A new enum value needs an entry here and a new upper
    // bound in the test below.
    static const int c_Months[] = {0, 0, 1, 6, 12, 24};
    const int limit = static_cast<int>(m_Settings->importLimit);
    // Also guards the array index: a value outside the enum adds no timeMin, so everything is
    // read.
    if (limit > GOOGLE_CALENDAR_IMPORT_LIMIT_EVERYTHING && limit <= GOOGLE_CALENDAR_IMPORT_LIMIT_2_YEARS)
        query += "&timeMin=" + MonthsBack(c_Months[limit]);
    return query;
}

uint32_t CGoogleCalendarThread::DownloadCalendar(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                                                 bool bNoErrorOnExpiredSession, bool bPolling)
{
    return DownloadPages(EventsQuery(icalLastRead), mapOnline, bNoErrorOnExpiredSession, bPolling);
}

uint32_t CGoogleCalendarThread::DownloadItems(const wxString& query, CIcalComponentMap& mapOnline,
                                              bool bNoErrorOnExpiredSession, wxString& strPageToken, bool bPolling)
{
    const auto started = std::chrono::steady_clock::now();
    // Cleared before the request so that a failed page cannot leave the token of the page before
    // it with the caller.
    strPageToken.clear();
    GoogleTransferRequest request =
        Request("/calendar/v3/calendars/" + m_GoogleCalendar.url + "/events?maxResults=10000", query,
                bNoErrorOnExpiredSession);
    GoogleTransferReply reply;
    const uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK)
    {
        // A polling pass shows no message for a failed page; the result still goes back to the
        // caller.
        if (!bPolling)
            TellFailure(result, reply, wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
        return result;
    }
    m_ServerTime = GetServerTime(reply.headers);
    if ((Toskavelin_GetLogLevel() & 0x10) && m_Handler)
        WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "GoogleCalendarDump.json",
                               reply.text);
    strPageToken = reply.pageToken;
    // A page without events comes as the list object itself.
    const bool empty = reply.items.Size() == 1 && reply.items.Item(0)["kind"].AsText() == "calendar#events";
    int count = 0;
    for (size_t i = 0; !empty && i < reply.items.Size() && !ShouldQuit(); ++i)
    {
        // A null component is an item the conversion yields nothing for; it is skipped and does
        // not fail the page.
        icalcomponent* component = CGoogleCalendarConvert::ToIcalEventComponent(
            reply.items.Item(i), m_Handler, m_GoogleCalendar.url, *m_Settings, m_GoogleCalendar.timezone,
            reply.defaultReminders);
        if (!component)
            continue;
        ++count;
        const char* uid = icalcomponent_get_uid(component);
        if (!uid || !*uid)
        {
            // The map is keyed by UID, so a component without one has no place in it and is freed
            // here, as nothing else owns it.
            icalcomponent_free(component);
            continue;
        }
        // The reference is to the map's own entry, newly made as null when the UID is not there
        // yet. If the UID came before, on this page or an earlier one, the later component wins
        // and the earlier one is freed, since the map owns what it holds.
        icalcomponent*& slot = mapOnline[wxString::FromUTF8(uid)];
        if (slot)
            icalcomponent_free(slot);
        slot = component;
    }
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i events from calendar: %s (took %i ms)", count, CalendarName(),
                           static_cast<int>(ms));
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleCalendarThread::UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead,
                                              CIcalComponentMap& mapOnline)
{
    // Has to run while the map is still keyed by plain UID, because an instance finds its master
    // by that key. The cancelled events leave the map here and go to the merge separately.
    CIcalComponentArray cancelled = CreateExceptions(mapOnline);
    // The merge keys an overriding instance by its UID and RECURRENCE-ID.
    CIcalComponentMap online;
    for (auto& entry : mapOnline)
        online[COffline::GetFullID(entry.second)] = entry.second;
    // Only the pointers are dropped, not freed: the same components are now held by the online
    // map.
    mapOnline.clear();
    MergeAndHandOver(pOffline, icalLastRead, online, cancelled);
    return SOURCE_RESULT_OK;
}

CIcalComponentArray CGoogleCalendarThread::CreateExceptions(CIcalComponentMap& mapComponents)
{
    static const char* const c_ReadOnly = "X-TOSKAVELIN-READONLY";
    std::vector<wxString> cancelledKeys;
    for (auto& entry : mapComponents)
    {
        // Three cases follow: an ordinary event has no original and is only checked for being
        // cancelled; an instance with its master in the map changes that master; an instance
        // without it is linked by properties alone.
        icalcomponent* component = entry.second;
        icalcomponent* master = nullptr;
        const wxString original = CGoogleConvert::GetXProperty(component, "X-TOSKAVELIN-GOOGLE-ORIGINAL");
        if (!original.IsEmpty())
        {
            auto found = mapComponents.find(original);
            // An event that names itself as its original is treated like one whose master is
            // missing, so it cannot become an exception of itself.
            if (found != mapComponents.end() && found->second != component)
            {
                master = found->second;
                const wxString exdate = CGoogleConvert::GetXProperty(component, "X-TOSKAVELIN-GOOGLE-EXDATE");
                if (!exdate.IsEmpty())
                {
                    // The EXDATE takes the instance's original time out of the master's
                    // recurrence, so the occurrence does not show twice beside its exception. For
                    // a cancelled instance it is what removes the occurrence. A time that cannot
                    // be read adds no EXDATE.
                    const icaltimetype time = CGoogleCalendarConvert::ParseTime(exdate, m_Handler, wxString(), wxString());
                    if (!icaltime_is_null_time(time))
                        CGoogleConvert::AddTimeProperty(master, ICAL_EXDATE_PROPERTY, time, true);
                }
                CPluginHandler::RemoveXProperty(component, "X-TOSKAVELIN-GOOGLE-ORIGINAL");
                if (icalproperty* modified = icalcomponent_get_first_property(master, ICAL_LASTMODIFIED_PROPERTY))
                {
                    icaltimetype time = icalproperty_get_lastmodified(modified);
                    // Adds one second for each instance folded in: a master with three instances
                    // in this read ends up three seconds later than Google gave it. A master
                    // without LAST-MODIFIED is left without one.
                    icaltime_adjust(&time, 0, 0, 0, 1);
                    icalproperty_set_lastmodified(modified, time);
                }
            }
            else
            {
                if (m_Handler)
                    m_Handler->Log(2, "Unable to create an exception. The original event doesn't exist. " + original);
                const icaltimetype start = CGoogleConvert::GetTime(component, ICAL_DTSTART_PROPERTY);
                // The first property is fetched anew each time because removing one invalidates
                // the position. Removal only detaches the property, so it must be freed as well.
                while (icalproperty* old = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
                {
                    icalcomponent_remove_property(component, old);
                    icalproperty_free(old);
                }
                if (!icaltime_is_null_time(start))
                    CGoogleConvert::AddTimeProperty(component, ICAL_RECURRENCEID_PROPERTY, start, true);
                CUtil::SetProperty(component, ICAL_RELATEDTO_PROPERTY, original);
            }
        }
        if (CGoogleConvert::GetXProperty(component, "X-TOSKAVELIN-GOOGLE-STATUS").IsSameAs("cancelled", false))
            cancelledKeys.push_back(entry.first);
        else if (master)
        {
            // Reached only for instances that are not cancelled, so a cancelled occurrence alone
            // leaves its master editable. The test for "1" keeps a master with several exceptions
            // from collecting the property more than once.
            for (icalcomponent* readOnly : {master, component})
                if (CGoogleConvert::GetXProperty(readOnly, c_ReadOnly) != "1")
                    CGoogleConvert::CreateXProperty(readOnly, c_ReadOnly, "1");
        }
    }
    // Erased in a second step, since erasing inside the loop above would invalidate its iterator.
    // It also keeps a cancelled master available to its instances whatever the order of the map.
    CIcalComponentArray cancelled;
    for (const wxString& key : cancelledKeys)
    {
        auto it = mapComponents.find(key);
        cancelled.push_back(it->second);
        mapComponents.erase(it);
    }
    return cancelled;
}

uint32_t CGoogleCalendarThread::GetCalendars(CGoogleCalendarArray& calendars, bool bNoErrorOnExpiredSession)
{
    const GoogleTransferRequest request =
        Request("/calendar/v3/users/me/calendarList", "&pp=0&showHidden=true&maxResults=250", bNoErrorOnExpiredSession);
    GoogleTransferReply reply;
    const uint32_t result = Perform(request, reply);
    if (result == SOURCE_RESULT_OK)
    {
        calendars = ParseCalendars(reply.items);
        // A list without a usable calendar counts as a failure but shows no message here; the
        // overload for the settings page sets its own text.
        return calendars.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    TellFailure(result, reply, wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
    return result;
}

CGoogleCalendarArray CGoogleCalendarThread::GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession)
{
    CGoogleCalendarArray calendars;
    // A started thread has its token before it asks for anything, but the settings page uses an
    // object that was never started. A failure here returns an empty list with the text from
    // EnsureToken in strError.
    if (!CGoogleTokenExchange::EnsureToken(TokenRequest(), m_Settings->auth, m_Handler, GetStopFlag(), strError))
        return calendars;
    if (GetCalendars(calendars, bNoErrorOnExpiredSession) != SOURCE_RESULT_OK)
        strError = wxGetTranslation("Unable to read the calendars.");
    return calendars;
}

CGoogleCalendarArray CGoogleCalendarThread::ParseCalendars(const CJSONValue& items) const
{
    CGoogleCalendarArray calendars;
    for (size_t i = 0; i < items.Size(); ++i)
    {
        const CJSONValue item = items.Item(i);
        GoogleCalendar calendar;
        calendar.name = item.StringMember("summary");
        calendar.url = item.StringMember("id");
        // The id becomes part of a request path, where a bare "#" would start the fragment and cut
        // off the rest: "a#b" becomes "a%23b". The configured uid is stored in the same form, so
        // the two can be compared directly.
        calendar.url.Replace("#", "%23");
        calendar.timezone = item.StringMember("timeZone");
        if (calendar.url.IsEmpty())
            continue;
        if (m_Handler)
            m_Handler->Log(16, "Calendar: " + calendar.name);
        calendars.push_back(calendar);
    }
    return calendars;
}

uint32_t CGoogleCalendarThread::GetCalendarUrl(bool bNoErrorOnExpiredSession)
{
    CGoogleCalendarArray calendars;
    const uint32_t result = GetCalendars(calendars, bNoErrorOnExpiredSession);
    if (result != SOURCE_RESULT_OK)
        return result;
    wxString available;
    for (const GoogleCalendar& calendar : calendars)
    {
        available += calendar.name + "\n";
        bool match = false;
        // Once an id is configured the name is no longer compared, so a calendar renamed at Google
        // is still found. By name alone, the first of several calendars with the same name is
        // taken.
        if (m_Settings->calendar.IsEmpty())
            match = true;
        else if (m_Settings->uid.IsEmpty())
            match = calendar.name.IsSameAs(m_Settings->calendar, false);
        else
            match = calendar.url.IsSameAs(m_Settings->uid, false);
        if (match)
        {
            m_GoogleCalendar = calendar;
            return SOURCE_RESULT_OK;
        }
    }
    // Told also when errors are suppressed: nothing of this calendar is read until it is mended.
    const wxString body =
        m_Settings->calendar.Contains("://")
            ? wxGetTranslation("It seems that you have entered a URL as the calendar name.\nYou need to use one of "
                               "the names below instead:\n")
            : wxString::Format(wxGetTranslation("Unable to find the chosen calendar (%s).\n\nAvailable calendars are:\n"),
                               m_Settings->calendar);
    CServiceReply::ShowFailure(c_Title, CalendarName(), body + available);
    // The url stays empty, so IsKnown is false for this pass and NeedsLookup makes the next one
    // fetch the list again.
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleCalendarThread::GetColors()
{
    GoogleTransferReply reply;
    if (Perform(Request("/calendar/v3/colors", "&pp=0", false), reply) !=
        SOURCE_RESULT_OK)
        return SOURCE_RESULT_FAILED;
    ParseColors(reply.items);
    return SOURCE_RESULT_OK;
}

void CGoogleCalendarThread::ParseColors(const CJSONValue& items)
{
    // The names become the keys of colorIndexMap and must be spelled like the keys of colorMap, or
    // a category finds no colour id. The backgrounds are what identifies a colour in Google's
    // reply.
    static const struct
    {
        const char* background;
        const char* name;
    } c_Backgrounds[] = {
        {"#a4bdfc", "Blue"},      {"#7ae7bf", "Green"},     {"#dbadff", "Purple"},    {"#ff887c", "Red"},
        {"#fbd75b", "Yellow"},    {"#ffb878", "Orange"},    {"#46d6db", "Turquoise"}, {"#e1e1e1", "Gray"},
        {"#5484ed", "Bold blue"}, {"#51b749", "Bold green"}, {"#dc2127", "Bold red"},
    };
    // An empty reply and a root that is not an object are turned away here too, which leaves the
    // index map as it was.
    if (items.Size() != 1 || !items.Item(0).IsObject())
    {
        if (m_Handler)
            m_Handler->Log(16, "The reply contains more than one root element");
        return;
    }
    const CJSONValue event = items.Item(0)["event"];
    if (!event.IsObject())
        return;
    for (const wxString& id : event.MemberNames())
    {
        const wxString background = event[id]["background"].AsText();
        bool known = false;
        for (const auto& color : c_Backgrounds)
        {
            if (background.IsSameAs(color.background, false))
            {
                // Example: a member "5" with the background "#FBD75B" stores "5" under "Yellow". A
                // background that is not in the table is only logged and gets no entry.
                m_Settings->colorIndexMap[color.name] = id;
                known = true;
                break;
            }
        }
        if (!known && m_Handler)
            m_Handler->Log(16, "Unknown color definition: " + background);
    }
}
