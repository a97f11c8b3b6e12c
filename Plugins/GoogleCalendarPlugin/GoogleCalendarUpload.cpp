// CGoogleCalendarThread's writes: a new or changed event sent to Google and the server's copy
// taken back, and an event deleted at Google.
#include <cstdint>
#include <set>

#include <wx/datetime.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

namespace
{
// The most pages read to find the event an unanswered POST made without its UID.
const int c_FindPages = 11;

// What the mark of a new event's unanswered POST is made of, as sent and as Google lists the
// event it made: its summary, description and location.
wxString ListedText(const CJSONValue& event)
{
    const auto text = [&](const char* name) {
        wxString value = event[name].IsString() ? event[name].AsText() : wxString();
        value.Replace("\r\n", "\n");
        return value.Trim(true).Trim(false);
    };
    return "summary:" + text("summary") + "\ndescription:" + text("description") + "\nlocation:" + text("location") +
           "\n";
}

// The milliseconds since 1970 of one of Google's times ("created"); -1 when it is none.
int64_t Millis(const CJSONValue& value)
{
    if (!value.IsString())
        return -1;
    const icaltimetype time = CGoogleCalendarConvert::ParseTime(value.AsText(), nullptr, wxString(), wxString());
    if (icaltime_is_null_time(time) || time.is_date)
        return -1;
    return static_cast<int64_t>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone())) * 1000;
}
}   // namespace

uint32_t CGoogleCalendarThread::Upload(icalcomponent* pIcalComponent, COffline* pOffline,
                                      bool bNoErrorOnExpiredSession)
{
    return UploadEvent(pIcalComponent, pOffline, bNoErrorOnExpiredSession);
}

uint32_t CGoogleCalendarThread::Delete(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    return DeleteEvent(pIcalComponent, bNoErrorOnExpiredSession);
}

uint32_t CGoogleCalendarThread::UploadEvent(icalcomponent* component, COffline* pOffline, bool bNoErrorOnExpiredSession)
{
    // Only an address of this calendar's own events; anything else is created anew here, but for
    // a new event whose earlier POST Google may have carried out without its reply coming back:
    // the event Google made of it is changed, not made twice.
    wxString path = CGoogleCalendarConvert::GetGooglePath(component, m_GoogleCalendar.url, m_Handler);
    int64_t foundSequence = -1;
    const auto made = path.IsEmpty() ? m_Made.find(CPluginHandler::GetGuid(component)) : m_Made.end();
    if (made != m_Made.end())
    {
        path = made->second.path;
        foundSequence = made->second.sequence;
    }
    else if (path.IsEmpty())
    {
        const uint32_t found = FindUnanswered(component, bNoErrorOnExpiredSession, path, foundSequence);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    bool isNew = path.IsEmpty();
    GoogleTransferRequest request;
    GoogleTransferReply reply;
    int64_t sentAt = 0;
    uint32_t result =
        SendEvent(component, path, foundSequence, true, bNoErrorOnExpiredSession, request, reply, sentAt);
    const bool duplicate = isNew && CGoogleTransfer::IsDuplicate(reply);
    if (duplicate)
    {
        // Google holds an event of this UID already (made by a try whose reply was lost when the
        // lookup missed it, or brought in otherwise): the change goes to it. When only a deleted
        // event holds it, the event is made anew under a UID of Google's.
        MadeEvent held;
        const uint32_t found = FindByUid(component, bNoErrorOnExpiredSession, held);
        if (found == SOURCE_RESULT_NO_CONNECTION || found == SOURCE_RESULT_AUTH_REFUSED)
            return found;   // until Google can tell, the change waits
        if (found == SOURCE_RESULT_OK)
        {
            if (m_Handler)
                m_Handler->Log(4, "Google holds an event of the new event's UID already: " +
                                      CPluginHandler::GetGuid(component) + " is " +
                                      (held.uid.IsEmpty() ? wxString("a deleted one") : held.uid));
            isNew = held.path.IsEmpty();
            result = SendEvent(component, held.path, held.sequence, false, bNoErrorOnExpiredSession, request, reply,
                               sentAt);
        }
    }
    if (result == SOURCE_RESULT_OK)
    {
        for (size_t i = 0; i < reply.items.Size(); ++i)
        {
            icalcomponent* server = CGoogleCalendarConvert::ToIcalEventComponent(
                reply.items.Item(i), m_Handler, m_GoogleCalendar.url, *m_Settings, m_GoogleCalendar.timezone, CJSONValue());
            NoteMade(component, server, reply.items.Item(i));
            AddComponent(component, server, pOffline);
        }
    }
    else if (reply.transferCode == 0 && reply.status == 409 && !CGoogleTransfer::IsDuplicate(reply))
    {
        if (!m_Settings->suppressErrors)
            CServiceReply::ShowFailure(c_Title, CalendarName(),
                                        wxGetTranslation("The event cannot be uploaded to the Google Calendar due to a "
                                                         "conflict. The updated event will be reloaded from the Google "
                                                         "Calendar."));
        TakeConflictCopies(m_Handler, reply.text, pOffline, [this](const CJSONValue& event) {
            return CGoogleCalendarConvert::ToIcalEventComponent(event, m_Handler, m_GoogleCalendar.url, *m_Settings,
                                                                m_GoogleCalendar.timezone, CJSONValue());
        });
        if (m_Handler)
            m_Handler->Log(4, "Updated the conflicted item from Google Calendar.");
        result = SOURCE_RESULT_FAILED;
    }
    else
        TellFailure(result, reply,
                    wxGetTranslation("Unable to upload the event: ") + Summary(component) + "\n" + reply.failure);
    const wxString uid = CPluginHandler::GetGuid(component);
    if (result == SOURCE_RESULT_OK)
        ForgetUnanswered(uid);
    else if (isNew && CGoogleTransfer::MayHaveArrived(reply))
        MarkUnanswered(component, pOffline, sentAt, ListedText(CJSONValue::Parse(request.body)));
    ReportWritten(CalendarName(), result, uid);
    return result;
}

uint32_t CGoogleCalendarThread::SendEvent(icalcomponent* component, const wxString& path, int64_t foundSequence,
                                          bool withUid, bool bNoErrorOnExpiredSession, GoogleTransferRequest& request,
                                          GoogleTransferReply& reply, int64_t& sentAt)
{
    const bool isNew = path.IsEmpty();
    request = Request("/calendar/v3/calendars/" + m_GoogleCalendar.url + "/events", wxString(), bNoErrorOnExpiredSession);
    if (!isNew)
        request.url = path;
    const bool usePatch = CGoogleConvert::GetXProperty(component, "X-TOSKAVELIN-GOOGLE-PATCH-UPDATE") == "1";
    request.method = isNew ? "POST" : (usePatch ? "PATCH" : "PUT");
    request.body = CGoogleCalendarConvert::ToGoogleEventComponent(component, m_Handler, isNew, *m_Settings);
    CJSONValue body = CJSONValue::Parse(request.body);
    bool changed = !withUid && body.RemoveMember("iCalUID");
    if (foundSequence >= 0 && body.HasMember("sequence") && body["sequence"].AsInteger(0) <= foundSequence)
    {
        // A change of the event found comes after the version Google holds.
        body.SetMember("sequence", static_cast<long long>(foundSequence + 1));
        changed = true;
    }
    if (changed)
        request.body = body.Write(true);
    sentAt = CClock::NowMillis();
    reply = GoogleTransferReply();
    return Perform(request, reply);
}

uint32_t CGoogleCalendarThread::FindByUid(icalcomponent* component, bool bNoErrorOnExpiredSession, MadeEvent& found)
{
    found = MadeEvent();
    const wxString uid = CPluginHandler::GetGuid(component);
    if (uid.IsEmpty())
        return SOURCE_RESULT_OK;
    // Google keeps the UID a new event was sent with (a cancelled event is not looked at).
    GoogleTransferRequest request = Request("/calendar/v3/calendars/" + m_GoogleCalendar.url + "/events",
                                            "&iCalUID=" + EscapeToken(uid), bNoErrorOnExpiredSession);
    GoogleTransferReply reply;
    const uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK)
        return result;
    for (size_t i = 0; i < reply.items.Size(); ++i)
    {
        const CJSONValue event = reply.items.Item(i);
        if (event["iCalUID"].AsText() != uid || event["status"].AsText() == "cancelled" ||
            event.HasMember("recurringEventId"))
            continue;
        icalcomponent* made = CGoogleCalendarConvert::ToIcalEventComponent(
            event, m_Handler, m_GoogleCalendar.url, *m_Settings, m_GoogleCalendar.timezone, CJSONValue());
        if (!made)
            continue;
        found.path = CGoogleCalendarConvert::GetGooglePath(made, m_GoogleCalendar.url, m_Handler);
        found.uid = CPluginHandler::GetGuid(made);
        found.sequence = event["sequence"].AsInteger(0);
        icalcomponent_free(made);
        if (!found.path.IsEmpty())
            return SOURCE_RESULT_OK;
    }
    found = MadeEvent();
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleCalendarThread::FindUnanswered(icalcomponent* component, bool bNoErrorOnExpiredSession, wxString& path,
                                               int64_t& sequence)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    if (uid.IsEmpty() || UnansweredMarkOf(component).IsEmpty())
        return SOURCE_RESULT_OK;
    MadeEvent found;
    const uint32_t result = FindByUid(component, bNoErrorOnExpiredSession, found);
    if (result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED)
        return result;   // until Google can tell, the change waits
    if (result != SOURCE_RESULT_OK && m_Handler)
        m_Handler->Log(2, "Google could not tell whether it made the event whose upload went unanswered: " + uid);
    // One made anew without its UID (only a deleted event held it) is found by what it says.
    if (result == SOURCE_RESULT_OK && found.path.IsEmpty())
    {
        const uint32_t listed = FindByContent(component, bNoErrorOnExpiredSession, found);
        if (listed == SOURCE_RESULT_NO_CONNECTION || listed == SOURCE_RESULT_AUTH_REFUSED)
            return listed;
    }
    if (!found.path.IsEmpty())
    {
        if (m_Handler)
            m_Handler->Log(4, "The event whose upload went unanswered was made at Google: " + uid + " is " + found.uid);
        // Its mark stays until the change reaches it.
        path = found.path;
        sequence = found.sequence;
        return SOURCE_RESULT_OK;
    }
    ForgetUnanswered(uid);
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleCalendarThread::FindByContent(icalcomponent* component, bool bNoErrorOnExpiredSession,
                                              MadeEvent& found)
{
    found = MadeEvent();
    int64_t sentAt = 0;
    wxString digest;
    if (!CUnansweredMark::Read(UnansweredMarkOf(component), sentAt, digest))
        return SOURCE_RESULT_OK;
    std::set<wxString> madeHere;
    for (const auto& made : m_Made)
        madeHere.insert(made.second.uid);
    // The events changed since the POST went, by the program's clock less a margin: Google's
    // clock is known only from its reply.
    const int64_t margin = 10 * 60 * 1000;
    const icaltimetype after = icaltime_from_timet_with_zone(static_cast<time_t>((sentAt - margin) / 1000), 0,
                                                             icaltimezone_get_utc_timezone());
    GoogleTransferRequest request =
        Request("/calendar/v3/calendars/" + m_GoogleCalendar.url + "/events",
                "&updatedMin=" + CGoogleCalendarConvert::FormatTime(after, nullptr), bNoErrorOnExpiredSession);
    const wxString firstQuery = request.query;
    int64_t since = -1;
    for (int page = 0; page < c_FindPages; ++page)
    {
        GoogleTransferReply reply;
        const uint32_t result = Perform(request, reply);
        if (result != SOURCE_RESULT_OK)
            return result;
        if (since < 0)
            since = CUnansweredMark::Since(sentAt, GetServerTime(reply.headers));
        for (size_t i = 0; i < reply.items.Size(); ++i)
        {
            const CJSONValue event = reply.items.Item(i);
            if (event["status"].AsText() == "cancelled" || event.HasMember("recurringEventId") ||
                Millis(event["created"]) < since || CUnansweredMark::Digest(ListedText(event)) != digest)
                continue;
            icalcomponent* made = CGoogleCalendarConvert::ToIcalEventComponent(
                event, m_Handler, m_GoogleCalendar.url, *m_Settings, m_GoogleCalendar.timezone, CJSONValue());
            if (!made)
                continue;
            const wxString uid = CPluginHandler::GetGuid(made);
            const wxString path = CGoogleCalendarConvert::GetGooglePath(made, m_GoogleCalendar.url, m_Handler);
            icalcomponent_free(made);
            if (path.IsEmpty() || madeHere.count(uid))
                continue;
            found.uid = uid;
            found.path = path;
            found.sequence = event["sequence"].AsInteger(0);
            return SOURCE_RESULT_OK;
        }
        if (reply.pageToken.IsEmpty())
            break;
        request.query = firstQuery + "&pageToken=" + EscapeToken(reply.pageToken);
    }
    return SOURCE_RESULT_OK;
}

void CGoogleCalendarThread::NoteMade(icalcomponent* component, icalcomponent* server, const CJSONValue& event)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    if (!server || uid.IsEmpty() || uid.IsSameAs(CPluginHandler::GetGuid(server), false))
        return;
    const wxString path = CGoogleCalendarConvert::GetGooglePath(server, m_GoogleCalendar.url, m_Handler);
    if (path.IsEmpty())
        return;
    MadeEvent& made = m_Made[uid];
    made.uid = CPluginHandler::GetGuid(server);
    made.path = path;
    made.sequence = event["sequence"].AsInteger(0);
}

void CGoogleCalendarThread::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    CGoogleSync::BeforeOfflineWrite(pIcalComponent);
    const auto made = m_Made.find(CPluginHandler::GetGuid(pIcalComponent));
    if (made == m_Made.end() || made->second.uid.IsEmpty() || m_GoogleCalendar.url.IsEmpty())
        return;
    icalcomponent_set_uid(pIcalComponent, made->second.uid.utf8_str());
    CPluginHandler::RemoveXProperty(pIcalComponent, "X-TOSKAVELIN-GOOGLE-EDIT");
    CGoogleConvert::CreateXProperty(pIcalComponent, "X-TOSKAVELIN-GOOGLE-EDIT",
                                    m_GoogleCalendar.url + "|" + made->second.path);
    // The upload sends the stored sequence one higher: not below the one Google gave.
    icalproperty* sequence = icalcomponent_get_first_property(pIcalComponent, ICAL_SEQUENCE_PROPERTY);
    if (sequence && icalproperty_get_sequence(sequence) < made->second.sequence)
        icalproperty_set_sequence(sequence, static_cast<int>(made->second.sequence));
}

void CGoogleCalendarThread::AddComponent(icalcomponent* sent, icalcomponent* received, COffline* pOffline)
{
    // The stored calendar list stays with the server's copy.
    ReplaceLocal(m_Handler, sent, received, pOffline, 0x12);
}

wxString CGoogleCalendarThread::DeleteQuery(icalcomponent* component) const
{
    switch (m_Settings->deleteNotifications)
    {
    case GOOGLE_CALENDAR_DELETE_NOTIFICATION_ALL: return "&sendUpdates=all";
    case GOOGLE_CALENDAR_DELETE_NOTIFICATION_EXTERNAL_ONLY: return "&sendUpdates=externalOnly";
    case GOOGLE_CALENDAR_DELETE_NOTIFICATION_NONE: return "&sendUpdates=none";
    case GOOGLE_CALENDAR_DELETE_NOTIFICATION_FUTURE_ONLY: break;
    }
    // The start's fields as local wall-clock time; a date starts at local midnight.
    const icaltimetype start = icalcomponent_get_dtstart(component);
    if (icaltime_is_null_time(start))
        return wxString();
    const wxDateTime local(static_cast<wxDateTime::wxDateTime_t>(start.day), static_cast<wxDateTime::Month>(start.month - 1),
                           start.year, static_cast<wxDateTime::wxDateTime_t>(start.is_date ? 0 : start.hour),
                           static_cast<wxDateTime::wxDateTime_t>(start.is_date ? 0 : start.minute),
                           static_cast<wxDateTime::wxDateTime_t>(start.is_date ? 0 : start.second));
    return local.IsValid() && local < CClock::Now() ? wxString("&sendUpdates=none") : wxString();
}

uint32_t CGoogleCalendarThread::DeleteEvent(icalcomponent* component, bool bNoErrorOnExpiredSession)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    wxString path = CGoogleCalendarConvert::GetGooglePath(component, m_GoogleCalendar.url, m_Handler);
    MadeEvent made;
    const auto madeHere = path.IsEmpty() ? m_Made.find(uid) : m_Made.end();
    if (madeHere != m_Made.end())
    {
        // Removed while its POST was under way: Google's copy has taken its place since.
        made = madeHere->second;
        path = made.path;
    }
    else if (path.IsEmpty())
    {
        // A new event whose POST went unanswered is deleted where Google made it.
        int64_t sequence = -1;
        const uint32_t found = FindUnanswered(component, bNoErrorOnExpiredSession, path, sequence);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    if (path.IsEmpty())
    {
        if (m_Handler)
            m_Handler->Log(1, "Unable to delete the event since the Google path is missing from it.");
        return SOURCE_RESULT_FAILED;
    }
    GoogleTransferRequest request = Request(wxString(), DeleteQuery(component), bNoErrorOnExpiredSession);
    request.url = path;
    request.method = "DELETE";
    GoogleTransferReply reply;
    uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK && WasGone(m_Handler, reply, uid))
        result = SOURCE_RESULT_OK;
    if (result == SOURCE_RESULT_OK)
    {
        ForgetUnanswered(uid);
        // The event stays known as made: the removal kept in the offline copy under Google's
        // UID (BeforeOfflineWrite) is forgotten by that name once this one is done.
        if (!made.uid.IsEmpty())
            DropServerCopy(component, made.uid);
    }
    if (result != SOURCE_RESULT_OK)
        TellFailure(result, reply,
                    wxGetTranslation("Unable to delete the event: ") + Summary(component) + "\n" + reply.failure);
    ReportWritten(CalendarName(), result, uid);
    return result;
}
