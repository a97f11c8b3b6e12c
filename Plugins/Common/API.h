#pragma once
// The functions for calendar sources. Source code (handlers and their sync threads) reaches the
// rest of the application only through these free functions: they hand components and time
// zones to the component store, report status, written items and messages to the control
// window, write the sources' own settings, and give the sources the network parameters,
// folders, log level, GUIDs and password encoding they need.
//
// Threads: every function may be called from any thread unless its note says "GUI thread".
// The reporting functions only queue an event to the control window and return at once.
//
// The application defines them beside the control window; tests of the sources link the
// recording double of the test-support folder (SourceApiRecorder.h) in their place.

#include <memory>

#include <wx/string.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarProblems.h"
#include "Application/Model/Util.h"

class wxMemoryBuffer;
class wxWindow;
typedef struct _icaltimezone icaltimezone;

// The application's folders by kind.
enum PATH_TYPE
{
    PATH_PROGRAM = 0,
    PATH_RESOURCES = 1,
    PATH_SKINS_PROGRAM = 2,
    PATH_SKINS_CONFIG = 3,
    PATH_PLUGINS = 4,
    PATH_LANGUAGES_PROGRAM = 5,
    PATH_LANGUAGES_CONFIG = 6,
    PATH_SCRIPTS_PROGRAM = 7,
    PATH_SCRIPTS_CONFIG = 8,
    PATH_CONFIG = 9,
    PATH_LOG = 10,
    PATH_BACKUP = 11,
};

enum eProxyType
{
    PROXY_TYPE_HTTP = 0,
    PROXY_TYPE_SOCKS4 = 1,
    PROXY_TYPE_SOCKS5 = 2,
};

// The network settings a source takes over when its handler is built.
// The size limit of a calendar download when the settings give none.
const size_t c_DefaultMaxDownloadBytes = 64u * 1024u * 1024u;

struct ProxyParams
{
    wxString strProxyServer;                 // host and optional port; empty for no proxy
    wxString strProxyUser;                   // URL-encoded
    wxString strProxyPassword;               // stored-password form; decode with service "Proxy"
    eProxyType iProxyType = PROXY_TYPE_HTTP;
    bool bRetryIfFailed = false;             // without a connection, retry without the proxy
    int httpPort = 0;                        // port of the local OAuth redirect receiver
    size_t maxDownloadBytes = c_DefaultMaxDownloadBytes;   // the largest download a source takes
};

// Stages the component for this handler's calendar with the component store's flags (0 read,
// 0x12 just written, 0x8006 deleted by the source); ownership passes once both arguments are
// given. With either one null nothing happens and the caller keeps the component.
void Toskavelin_AddComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags);
// An item a source made ready for the store on a thread of its own, until it is staged with
// Toskavelin_AddPrepared; dropping it frees the item.
struct PreparedComponent;
struct PreparedComponentDeleter
{
    void operator()(PreparedComponent* pPrepared) const;
};
typedef std::unique_ptr<PreparedComponent, PreparedComponentDeleter> CPreparedComponent;
// Works out on the calling thread what staging the component for this handler's calendar works
// out from the item alone (flags as for Toskavelin_AddComponent), so that a source parsing its
// items on several threads does that work there too; ownership passes once both arguments
// are given, and with either one null the result is empty.
CPreparedComponent Toskavelin_PrepareComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags);
// Stages a prepared item as Toskavelin_AddComponent stages the component; the items of one
// calendar go in the order it gives them. An empty one does nothing.
void Toskavelin_AddPrepared(CPreparedComponent prepared);
// Says that about count components of this handler's calendar follow (a read of a whole file),
// so the store makes room for them at once; a hint only: nothing is staged or changed. With a
// null handler nothing happens.
void Toskavelin_ExpectComponents(CCalendarHandler* pHandler, size_t count);
// Takes a VTIMEZONE (ownership passes) and registers it unless its TZID is known already.
void Toskavelin_AddTimeZone(icalcomponent* pIcalComponent);
// The zone of the component's DTSTART, else DTEND, else DUE; owned by the time conversion.
icaltimezone* Toskavelin_CheckForTimeZone(icalcomponent* pIcalComponent);
// A zone by location name, then by TZID; null when none has that name.
icaltimezone* Toskavelin_FindTimeZone(const wxString& strTimeZone);
// Stages the component for removal from the handler's calendar (ownership passes).
void Toskavelin_RemoveComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler);
// Logs the text verbatim: 1 error, 2 warning, 4 message, 8 verbose, anything else debug.
void Toskavelin_Log(int type, const wchar_t* strTrace);
// With bAsync the message box is queued to the control window and 0 returned at once (the only
// form for source threads); without, GUI thread only: shown modally, the button's id returned.
int Toskavelin_Message(const wxString& strMessage, long style, bool bAsync);
// Tells the user of a calendar's trouble (kind: one bit of eCalendarProblem): the text, a title,
// a line feed and the message, is shown with the style as a non-modal message the first time
// the calendar meets that kind, and not again while the kind stays told. Queued like the
// asynchronous form above.
void Toskavelin_ReportProblem(const wxString& strCalendar, int kind, const wxString& strMessage, long style);
// The kinds (bits of eCalendarProblem) of the calendar's trouble are over: the next one of
// them is told again. Queued.
void Toskavelin_ClearProblems(const wxString& strCalendar, int kinds);
// GUI thread. A new text with the chosen path, owned by the caller; null when cancelled.
wxString* Toskavelin_ShowFileDialog(wxWindow* pParent, int iFlags, const wchar_t* szWildcard);
void Toskavelin_GetMachineID(wxMemoryBuffer* buffer);
// Asks for the calendar to be read again (empty: all calendars).
void Toskavelin_ReloadComponents(const wxString& strCalendar);
// The folder of that kind, ending with a path separator; the caller's own copy.
wxString Toskavelin_GetPath(PATH_TYPE eType);
// Sets the text to a new time-based GUID, lowercase 8-4-4-4-12.
void Toskavelin_CreateGUID(wxString& strGUID);
// Writes group/key = value in the settings file from the GUI thread; an empty value deletes
// the key. A part holding ";" cannot be written.
void Toskavelin_WriteSetting(const wxString& strPath, const wxString& strKey, const wxString& strValue);
// Replaces a non-empty password in place by its stored form for the service.
void Toskavelin_Encode(wxString& strPassword, const wxString& strService);
// Replaces a non-empty stored password in place by the clear one.
void Toskavelin_Decode(wxString& strPassword, const wxString& strService);
wxString Toskavelin_UrlEncode(wxString text);
// GUI thread. Either pointer may be null.
void Toskavelin_GetNetworkParameters(ProxyParams* params, bool* bSimultaneousTransfer);
// The logger's mask: 1 error, 2 warning, 4 message, 8 verbose, 0x10 debug.
int Toskavelin_GetLogLevel();
// 0 ok, 1 offline, 2 synchronising.
void Toskavelin_SetTrayStatus(int status, const wxString& strSource);
bool Toskavelin_HasStartupDelayPassed();
// Tells open editors whether their item (by id; empty: every editor) was written.
void Toskavelin_EventWritten(bool bSuccess, const wxString& strCalendar, const wxString& strId);
// 32 lowercase hexadecimal digits of the MD5 digest of the first len bytes.
void Toskavelin_CalculateMD5(const char* data, unsigned int len, wxString& checksum);
// GUI thread. Starts the OAuth redirect receiver for the window with a fresh random state,
// which it remembers (the receiver takes a code only with that state), and opens the browser;
// when the receiver cannot start, the user is told and no browser is opened.
void Toskavelin_Authenticate(const wxString& strAuthUrl, wxWindow* pWindow);
// The state of the last authorisation started (empty before the first); the redirect receiver
// compares it with the state of the redirect it receives.
wxString Toskavelin_GetAuthState();
// GUI thread. Opens the address in the desktop's default browser (no redirect receiver).
void Toskavelin_OpenBrowser(const wxString& strUrl);
// GUI thread. Translated category name to English name.
void Toskavelin_GetAllCategories(CStringMap& categoryMap);
