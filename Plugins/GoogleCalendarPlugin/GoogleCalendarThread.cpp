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

GoogleTransferRequest CGoogleCalendarThread::Request(const wxString& path, const wxString& query,
                                                     bool bNoErrorOnExpiredSession) const
{
    GoogleTransferRequest request;
    request.url = CGoogleRequest::ApiRoot() + path;
    request.query = query;
    request.apiKey = CGoogleRequest::ChooseApiKey(m_Settings->auth.apiKey);
    request.accessToken = CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Account.GetService());
    request.userAgent = c_UserAgent;
    request.gzip = true;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    return request;
}

wxString CGoogleCalendarThread::CalendarName() const
{
    return m_Handler ? m_Handler->GetName() : wxString();
}

uint32_t CGoogleCalendarThread::GetCalendars(CGoogleCalendarArray& calendars, bool bNoErrorOnExpiredSession)
{
    const GoogleTransferRequest request =
        Request("/calendar/v3/users/me/calendarList", "&pp=0&showHidden=true&maxResults=250", bNoErrorOnExpiredSession);
    GoogleTransferReply reply;
    const uint32_t result = CGoogleTransfer::Perform(request, reply, m_Handler, nullptr);
    if (result == SOURCE_RESULT_OK)
    {
        calendars = ParseCalendars(reply.items);
        return calendars.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    if (result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED && !m_Settings->suppressErrors)
        CGoogleRequest::ShowFailure(c_Title, CalendarName(),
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
    CGoogleRequest::ShowFailure(c_Title, CalendarName(), body + available);
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleCalendarThread::GetColors()
{
    GoogleTransferReply reply;
    if (CGoogleTransfer::Perform(Request("/calendar/v3/colors", "&pp=0", false), reply, m_Handler, nullptr) !=
        SOURCE_RESULT_OK)
        return SOURCE_RESULT_FAILED;
    ParseColors(reply.items);
    return SOURCE_RESULT_OK;
}

void CGoogleCalendarThread::ParseColors(const CJSONValue& items)
{
    static const struct
    {
        const char* background;
        const char* name;
    } c_Backgrounds[] = {
        {"#a4bdfc", "Blue"},      {"#7ae7bf", "Green"},     {"#dbadff", "Purple"},    {"#ff887c", "Red"},
        {"#fbd75b", "Yellow"},    {"#ffb878", "Orange"},    {"#46d6db", "Turquoise"}, {"#e1e1e1", "Gray"},
        {"#5484ed", "Bold blue"}, {"#51b749", "Bold green"}, {"#dc2127", "Bold red"},
    };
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
                m_Settings->colorIndexMap[color.name] = id;
                known = true;
                break;
            }
        }
        if (!known && m_Handler)
            m_Handler->Log(16, "Unknown color definition: " + background);
    }
}
