// CGoogleCalendarThread's writes: a new or changed event sent to Google and the server's copy
// taken back, and an event deleted at Google.
#include <wx/datetime.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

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
    // Only an address of this calendar's own events; anything else is created anew here.
    const wxString path = CGoogleCalendarConvert::GetGooglePath(component, m_GoogleCalendar.url, m_Handler);
    const bool isNew = path.IsEmpty();
    GoogleTransferRequest request =
        Request("/calendar/v3/calendars/" + m_GoogleCalendar.url + "/events", wxString(), bNoErrorOnExpiredSession);
    if (!isNew)
        request.url = path;
    const bool usePatch = CGoogleConvert::GetXProperty(component, "X-TOSKAVELIN-GOOGLE-PATCH-UPDATE") == "1";
    request.method = isNew ? "POST" : (usePatch ? "PATCH" : "PUT");
    request.body = CGoogleCalendarConvert::ToGoogleEventComponent(component, m_Handler, isNew, *m_Settings);

    GoogleTransferReply reply;
    uint32_t result = Perform(request, reply);
    if (result == SOURCE_RESULT_OK)
    {
        for (size_t i = 0; i < reply.items.Size(); ++i)
            AddComponent(component,
                         CGoogleCalendarConvert::ToIcalEventComponent(reply.items.Item(i), m_Handler, m_GoogleCalendar.url,
                                                                      *m_Settings, m_GoogleCalendar.timezone, CJSONValue()),
                         pOffline);
    }
    else if (reply.transferCode == 0 && reply.status == 409)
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
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(component));
    return result;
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
    const wxString path = CGoogleCalendarConvert::GetGooglePath(component, m_GoogleCalendar.url, m_Handler);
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
    const uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK)
        TellFailure(result, reply,
                    wxGetTranslation("Unable to delete the event: ") + Summary(component) + "\n" + reply.failure);
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(component));
    return result;
}
