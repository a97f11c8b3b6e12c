#pragma once
// CGoogleCalendarThread: the work of one Google calendar with Google's calendar interface. For
// now it lists the account's calendars for the wizard's settings action, signing in first when
// no access token is cached; keeping a calendar's events in step comes later. The object owns
// its copy of the calendar's settings.
//
// Threads: the thread that runs the listing (the wizard's action thread); it touches no
// settings object (settings writes and messages are queued to the GUI thread).

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTokenExchange.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

// One calendar of the account, as listed.
struct GoogleCalendar
{
    wxString name;       // its "summary"
    wxString url;        // its "id", every "#" written "%23": the calendar's segment of a path
    wxString timezone;   // its "timeZone", for event times without a zone of their own
    bool readOnly = false;
};
typedef std::vector<GoogleCalendar> CGoogleCalendarArray;

class CGoogleCalendarThread
{
public:
    // settings: owned from now on; handler: the log and the calendar's name (not owned).
    CGoogleCalendarThread(CGoogleCalendarHandler* handler, GoogleCalendarSettings* settings);

    // Source result codes (0, 0x80000001, 0x80000002, 0x80000003) of the token exchange.
    [[nodiscard]] uint32_t Authenticate(bool bPolling);
    // The account's calendars (the first 250) in the reply's order. 0 only when at least one
    // came; a failure is shown unless errors are suppressed or there was no connection.
    [[nodiscard]] uint32_t GetCalendars(CGoogleCalendarArray& calendars, bool bNoErrorOnExpiredSession);
    // The listing of the settings page: signs in when no access token is cached; strError
    // holds the text to show when something failed.
    [[nodiscard]] CGoogleCalendarArray GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession);
    // The calendars of a list reply's items; those without an id are dropped.
    [[nodiscard]] CGoogleCalendarArray ParseCalendars(const CJSONValue& items) const;
    // Finds the calendar this source keeps in step: the list's first one when no name is
    // configured, else the one of the configured id, or without an id the one of that name
    // (both in any letter case). Without a match the user is told (also when errors are
    // suppressed) which names the account has, and the calendar stays unknown. 0 also then;
    // the list's failure otherwise.
    [[nodiscard]] uint32_t GetCalendarUrl(bool bNoErrorOnExpiredSession);
    // Learns Google's palette of event colours into the colour index map; a failure is only
    // logged (the next pass asks again while the map is empty).
    [[nodiscard]] uint32_t GetColors();
    // Maps each colour of the palette's "event" member whose background is one of Google's
    // eleven event colours (any letter case) to its colour id.
    void ParseColors(const CJSONValue& items);

    const GoogleCalendar& GetGoogleCalendar() const { return m_GoogleCalendar; }
    const GoogleCalendarSettings& GetSettings() const { return *m_Settings; }

    // The user agent of REST requests.
    static constexpr const char* c_UserAgent = "Toskavelin-GoogleCalendarPlugin/1.0 (gzip)";
    static constexpr const char* c_Title = "Google Calendar Error (%s)!";

private:
    [[nodiscard]] GoogleTokenRequest TokenRequest() const;
    // A request to the path below the API root with the query after the key, bearing the
    // account's access token as cached now.
    [[nodiscard]] GoogleTransferRequest Request(const wxString& path, const wxString& query,
                                                bool bNoErrorOnExpiredSession) const;
    [[nodiscard]] wxString CalendarName() const;

    CGoogleCalendarHandler* m_Handler;
    std::unique_ptr<GoogleCalendarSettings> m_Settings;
    CGoogleAccount m_Account;
    GoogleCalendar m_GoogleCalendar;   // its url is empty until GetCalendarUrl found it
};
