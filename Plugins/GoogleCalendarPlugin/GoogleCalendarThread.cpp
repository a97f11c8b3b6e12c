#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"

#include <wx/intl.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

CGoogleCalendarThread::CGoogleCalendarThread(CGoogleCalendarHandler* handler, GoogleCalendarSettings* settings)
    : m_Handler(handler), m_Settings(settings), m_Account("Google Calendar Auth", "Google Calendar", "/auth/calendar")
{
}

GoogleTokenRequest CGoogleCalendarThread::TokenRequest() const
{
    GoogleTokenRequest request;
    request.account = &m_Account;
    request.userAgent = "Toskavelin-GoogleCalendarPlugin/1.0";
    request.title = c_Title;
    request.revokedMessage =
        "Unable to authenticate to Google. Toskavelin's access to the Google Calendar might have been revoked. Please "
        "go to Options->Calendars and run the authentication again for the calendar.";
    request.calendar = m_Handler ? m_Handler->GetName() : wxString();
    request.email = m_Settings->email;
    request.httpPort = m_Settings->httpPort;
    request.suppressErrors = m_Settings->suppressErrors;
    return request;
}

uint32_t CGoogleCalendarThread::Authenticate(bool bPolling)
{
    return CGoogleTokenExchange::Authenticate(TokenRequest(), m_Settings->auth, bPolling, m_Handler, nullptr);
}

uint32_t CGoogleCalendarThread::GetCalendars(CGoogleCalendarArray& calendars, bool bNoErrorOnExpiredSession)
{
    GoogleTransferRequest request;
    request.url = CGoogleRequest::ApiRoot() + "/calendar/v3/users/me/calendarList";
    request.query = "&pp=0&showHidden=true&maxResults=250";
    request.apiKey = CGoogleRequest::ChooseApiKey(m_Settings->auth.apiKey);
    request.accessToken = CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Account.GetService());
    request.userAgent = c_UserAgent;
    request.gzip = true;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GoogleTransferReply reply;
    const uint32_t result = CGoogleTransfer::Perform(request, reply, m_Handler, nullptr);
    if (result == SOURCE_RESULT_OK)
    {
        calendars = ParseCalendars(reply.items);
        return calendars.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    if (result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED && !m_Settings->suppressErrors)
        CGoogleRequest::ShowFailure(c_Title, m_Handler ? m_Handler->GetName() : wxString(),
                                    wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
    return result;
}

CGoogleCalendarArray CGoogleCalendarThread::GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession)
{
    CGoogleCalendarArray calendars;
    if (!CGoogleTokenExchange::EnsureToken(TokenRequest(), m_Settings->auth, m_Handler, nullptr, strError))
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
