// The functions for calendar sources, as the application defines them. They act in one of four
// ways: at once under a lock (components into the store's staging, zones into the time
// converter's table); by a custom command event queued to the control window and handled on
// the GUI thread (reloads, tray status, written items, asynchronous messages, setting writes);
// by reading settings or application state; or as pure functions.
#include "Plugins/Common/API.h"

#include <mutex>
#include <utility>

#include <libical/ical.h>
#include <wx/buffer.h>
#include <wx/filedlg.h>
#include <wx/thread.h>

#include "Application/Control/AnnouncedItems.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Core/md5.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"

namespace
{
// Queues the event to the control window, which takes it over; false (the event freed) when
// there is no control window (before start-up, after shutdown).
bool QueueToControlWindow(wxCommandEvent* event)
{
    CControlWindow* window = CAppContext::Get().GetControlWindow();
    if (!window)
    {
        CLog::DebugArgs("There is no control window for custom event %i; it is dropped", event->GetId());
        delete event;
        return false;
    }
    wxQueueEvent(window, event);
    return true;
}

wxCommandEvent* NewCustomEvent(int id, const wxString& text)
{
    auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
    // A deep copy: the event crosses to the GUI thread and must share no buffer with the poster.
    event->SetString(wxString(text.wc_str()));
    return event;
}

wxString DeepCopy(const wxString& text)
{
    return wxString(text.wc_str());
}

// The OAuth state handed to the redirect receiver with the last authorisation started.
std::mutex c_AuthStateGuard;   // guards c_AuthState
wxString c_AuthState;

// 16 random bytes as 32 lowercase hexadecimal digits; empty when no random bytes could be had.
wxString NewAuthState()
{
    unsigned char bytes[16];
    if (!CCipher::RandomBytes(bytes, sizeof(bytes)))
        return wxString();
    wxString state;
    for (unsigned char byte : bytes)
        state += wxString::Format("%02x", byte);
    return state;
}
// The consent URL with its "state" query value set to the state (added when it has none).
wxString WithAuthState(const wxString& url, const wxString& state)
{
    wxString fragment;
    const wxString beforeFragment = url.BeforeFirst('#', &fragment);
    wxString query;
    const wxString base = beforeFragment.BeforeFirst('?', &query);
    wxArrayString pieces = wxSplit(query, '&', 0);
    bool found = false;
    for (wxString& piece : pieces)
    {
        if (piece.StartsWith("state="))
        {
            piece = "state=" + state;
            found = true;
        }
    }
    if (!found)
        pieces.Add("state=" + state);
    wxString result = base + "?";
    bool first = true;
    for (const wxString& piece : pieces)
    {
        if (piece.empty())
            continue;
        result += (first ? "" : "&") + piece;
        first = false;
    }
    return url.Contains("#") ? result + "#" + fragment : result;
}
}   // namespace

void Toskavelin_AddComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags)
{
    if (!pIcalComponent || !pHandler)
        return;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
    {
        // The item is the store's from here on; without a store (shutdown) nobody else frees it.
        const char* uid = icalcomponent_get_uid(pIcalComponent);
        CLog::WarningArgs("There is no component store; the item %s of calendar %s is dropped.",
                          uid ? wxString::FromUTF8(uid) : wxString(), pHandler->GetName());
        icalcomponent_free(pIcalComponent);
        return;
    }
    const CHandlerArray handlers{pHandler};
    const int offset = pHandler->GetTimeOffset();
    if (offset != 0)
        CUtil::AddTimeOffset(pIcalComponent, offset);
    CAnnouncedItems::Staged(pHandler);
    store->AddComponent(pIcalComponent, handlers, iFlags);
}

// The store's record of the item when it could be made ready on the source's thread; without
// one (an overridden occurrence changes its series) the item itself, staged by AddComponent.
struct PreparedComponent
{
    std::unique_ptr<CalendarComponent> record;
    CItemUid uid;   // the record's key in the staging
    icalcomponent* component = nullptr;
    CCalendarHandler* handler = nullptr;
    int flags = 0;
};

void PreparedComponentDeleter::operator()(PreparedComponent* pPrepared) const
{
    if (!pPrepared)
        return;
    CCalendarManager::FreeComponent(pPrepared->record.release());
    if (pPrepared->component)
        icalcomponent_free(pPrepared->component);
    delete pPrepared;
}

CPreparedComponent Toskavelin_PrepareComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler, int iFlags)
{
    if (!pIcalComponent || !pHandler)
        return nullptr;
    CPreparedComponent prepared(new PreparedComponent);
    prepared->handler = pHandler;
    prepared->flags = iFlags;
    const int offset = pHandler->GetTimeOffset();
    if (offset != 0)
        CUtil::AddTimeOffset(pIcalComponent, offset);
    prepared->record = CCalendarManager::PrepareComponent(pIcalComponent, CHandlerArray{pHandler}, iFlags);
    if (!prepared->record)
        prepared->component = pIcalComponent;
    else
        prepared->uid = CCalendarManager::StagingKey(pIcalComponent);
    return prepared;
}

void Toskavelin_AddPrepared(CPreparedComponent prepared)
{
    if (!prepared)
        return;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
    {
        CLog::WarningArgs("There is no component store; an item of calendar %s is dropped.",
                          prepared->handler->GetName());
        return;
    }
    // Counted first: once the last item is in the staging, nothing waits for it.
    CAnnouncedItems::Staged(prepared->handler);
    if (prepared->record)
        (void)store->AddPrepared(std::move(prepared->record), std::move(prepared->uid));
    else
        (void)store->AddComponent(std::exchange(prepared->component, nullptr), CHandlerArray{prepared->handler},
                                  prepared->flags);
}

void Toskavelin_ExpectComponents(CCalendarHandler* pHandler, size_t count)
{
    if (!pHandler || count == 0)
        return;
    CAnnouncedItems::Announce(pHandler, count);
    if (CCalendarManager* store = CAppContext::Get().GetCalendarManager())
        store->ExpectComponents(count);
}

void Toskavelin_RemoveComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler)
{
    Toskavelin_AddComponent(pIcalComponent, pHandler, ADD_OVERWRITE | ADD_DELETE);
}

void Toskavelin_AddTimeZone(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return;
    // Registers a zone around a copy unless the TZID is known, under one hold of the zone lock.
    CTimeConverter::RegisterTimeZone(pIcalComponent);
    icalcomponent_free(pIcalComponent);
}

icaltimezone* Toskavelin_CheckForTimeZone(icalcomponent* pIcalComponent)
{
    return pIcalComponent ? CTimeConverter::CheckForTimeZone(pIcalComponent) : nullptr;
}

icaltimezone* Toskavelin_FindTimeZone(const wxString& strTimeZone)
{
    return strTimeZone.empty() ? nullptr : CTimeConverter::FindTimeZone(strTimeZone, false);
}

void Toskavelin_Log(int type, const wchar_t* strTrace)
{
    const wxString text = strTrace ? wxString(strTrace) : wxString();
    switch (type)
    {
    case 1:
        CLog::Error(text);
        break;
    case 2:
        CLog::Warning(text);
        break;
    case 4:
        CLog::Message(text);
        break;
    case 8:
        CLog::Verbose(text);
        break;
    default:
        CLog::Debug(text);
        break;
    }
}

int Toskavelin_Message(const wxString& strMessage, long style, bool bAsync)
{
    if (!bAsync && !wxIsMainThread())
    {
        // A modal box from another thread would touch the toolkit off the GUI thread.
        CLog::Error("Toskavelin_Message: a modal message was asked for outside the GUI thread; it is shown "
                    "without waiting.");
        bAsync = true;
    }
    if (bAsync)
    {
        wxCommandEvent* event = NewCustomEvent(CUSTOM_EVENT_MESSAGE, strMessage);
        event->SetExtraLong(style);
        QueueToControlWindow(event);
        return 0;
    }
    return CAppContext::Get().ShowModalMessage(strMessage, style);
}

wxString* Toskavelin_ShowFileDialog(wxWindow* pParent, int iFlags, const wchar_t* szWildcard)
{
    wxFileDialog dialog(pParent, "Select a file", wxString(), wxString(),
                        szWildcard ? wxString(szWildcard) : wxString(wxFileSelectorDefaultWildcardStr), iFlags);
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    return new wxString(dialog.GetPath());
}

void Toskavelin_GetMachineID(wxMemoryBuffer* buffer)
{
    if (!buffer)
        return;
    buffer->SetDataLen(0);
    const wxMemoryBuffer id = CPasswordManager::GetMachineID();
    buffer->AppendData(id.GetData(), id.GetDataLen());
}

void Toskavelin_ReloadComponents(const wxString& strCalendar)
{
    QueueToControlWindow(NewCustomEvent(CUSTOM_EVENT_RELOAD, strCalendar));
}

wxString Toskavelin_GetPath(PATH_TYPE eType)
{
    return DeepCopy(CAppContext::Get().GetPath(eType));
}

void Toskavelin_CreateGUID(wxString& strGUID)
{
    strGUID = CUtil::CreateGUID();
}

void Toskavelin_WriteSetting(const wxString& strPath, const wxString& strKey, const wxString& strValue)
{
    // Group, key and value travel apart, so a ";" inside one of them stays part of it.
    auto* write = new SettingWrite;
    write->group = DeepCopy(strPath);
    write->key = DeepCopy(strKey);
    write->value = DeepCopy(strValue);
    auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_WRITE_SETTING);
    event->SetClientObject(write);
    CControlWindow* window = CAppContext::Get().GetControlWindow();
    if (!window)
    {
        CLog::DebugArgs("There is no control window; the setting (%s) %s is not written", strPath, strKey);
        delete write;
        delete event;
        return;
    }
    wxQueueEvent(window, event);
}

void Toskavelin_Encode(wxString& strPassword, const wxString& strService)
{
    if (strPassword.empty())
        return;
    CPasswordManager* passwords = CAppContext::Get().GetPasswordManager();
    const wxString stored = passwords ? passwords->StorePassword(strPassword, strService) : wxString();
    if (stored.empty())
    {
        // Never fall back to the clear text: an empty value stores nothing.
        CLog::ErrorArgs("The secret for %s could not be encoded; it is not kept.", strService);
    }
    strPassword = stored;
}

void Toskavelin_Decode(wxString& strPassword, const wxString& strService)
{
    if (strPassword.empty())
        return;
    CPasswordManager* passwords = CAppContext::Get().GetPasswordManager();
    if (!passwords)
    {
        CLog::ErrorArgs("The secret for %s could not be decoded: the stored-password encoding is not available.",
                        strService);
        strPassword.clear();
        return;
    }
    strPassword = passwords->RestorePassword(strPassword, strService);
}

wxString Toskavelin_UrlEncode(wxString text)
{
    // The percent sign first: no replacement below holds a character that a later one replaces.
    text.Replace("%", "%25");
    static const char* const c_Codes[][2] = {
        {":", "%3A"}, {"/", "%2F"}, {"?", "%3F"}, {"#", "%23"}, {"[", "%5B"}, {"]", "%5D"}, {"@", "%40"},
        {"!", "%21"}, {"$", "%24"}, {"&", "%26"}, {"'", "%27"}, {"(", "%28"}, {")", "%29"}, {"*", "%2A"},
        {"+", "%2B"}, {",", "%2C"}, {";", "%3B"}, {"=", "%3D"}, {"\"", "%22"}, {"<", "%3C"}, {">", "%3E"},
        {"{", "%7B"}, {"}", "%7D"}, {"|", "%7C"}, {"\\", "%5C"}, {"^", "%5E"}, {"`", "%60"},
    };
    for (const auto& code : c_Codes)
        text.Replace(code[0], code[1]);
    return text;
}

void Toskavelin_GetNetworkParameters(ProxyParams* params, bool* bSimultaneousTransfer)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return;
    if (params)
    {
        params->strProxyServer = config->ProxyServer.GetValue();
        params->strProxyUser = Toskavelin_UrlEncode(config->ProxyUser.GetValue());
        params->strProxyPassword = config->ProxyPassword.GetValue();   // stored form, as kept
        const int type = config->ProxyType.GetValue();
        params->iProxyType = type == PROXY_TYPE_SOCKS4 || type == PROXY_TYPE_SOCKS5 ? static_cast<eProxyType>(type)
                                                                                    : PROXY_TYPE_HTTP;
        params->bRetryIfFailed = config->RetryIfProxyFails.GetValue();
        params->httpPort = config->HTTPServerPort.GetValue();
        const int megabytes = config->MaxDownloadMegabytes.GetValue();
        if (megabytes > 0 && megabytes <= 4096)
            params->maxDownloadBytes = static_cast<size_t>(megabytes) * 1024u * 1024u;
        else
            CLog::WarningArgs("The setting MaxDownloadMegabytes (%i) is not between 1 and 4096; downloads are limited to "
                              "%i MB.",
                              megabytes, static_cast<int>(c_DefaultMaxDownloadBytes / (1024u * 1024u)));
    }
    if (bSimultaneousTransfer)
        *bSimultaneousTransfer = config->SimultaneousTransfer.GetValue();
}

int Toskavelin_GetLogLevel()
{
    return CLog::GetMask();
}

void Toskavelin_ReportProblem(const wxString& strCalendar, int kind, const wxString& strMessage, long style)
{
    wxCommandEvent* event = NewCustomEvent(CUSTOM_EVENT_PROBLEM, strCalendar + "\n" + strMessage);
    event->SetInt(kind);
    event->SetExtraLong(style);
    QueueToControlWindow(event);
}

void Toskavelin_ClearProblems(const wxString& strCalendar, int kinds)
{
    wxCommandEvent* event = NewCustomEvent(CUSTOM_EVENT_PROBLEMS_OVER, strCalendar);
    event->SetInt(kinds);
    QueueToControlWindow(event);
}

void Toskavelin_SetTrayStatus(int status, const wxString& strSource)
{
    // A pass that ended (ok or offline) has staged all it will.
    if (status == 0 || status == 1)
        CAnnouncedItems::PassEnded(strSource);
    wxCommandEvent* event = NewCustomEvent(CUSTOM_EVENT_STATUS, strSource);
    event->SetInt(status);
    QueueToControlWindow(event);
}

bool Toskavelin_HasStartupDelayPassed()
{
    CAppContext& app = CAppContext::Get();
    if (!app.HasApplication())
        return false;
    return CClock::NowSeconds() >= app.GetStartupTime() + app.GetStartupDelaySecs();
}

void Toskavelin_EventWritten(bool bSuccess, const wxString& strCalendar, const wxString& strId)
{
    wxCommandEvent* event = NewCustomEvent(CUSTOM_EVENT_EVENT_WRITTEN, strCalendar + "\n" + strId);
    event->SetExtraLong(bSuccess ? 1 : 0);
    QueueToControlWindow(event);
}

void Toskavelin_CalculateMD5(const char* data, unsigned int len, wxString& checksum)
{
    context_md5_t context;
    MD5Init(&context);
    if (data && len > 0)
        MD5Update(&context, reinterpret_cast<const unsigned char*>(data), len);
    unsigned char digest[16];
    MD5Final(digest, &context);
    checksum.clear();
    for (unsigned char byte : digest)
        checksum += wxString::Format("%02x", byte);
}

wxString Toskavelin_GetAuthState()
{
    std::lock_guard<std::mutex> lock(c_AuthStateGuard);
    return DeepCopy(c_AuthState);
}

void Toskavelin_OpenBrowser(const wxString& strUrl)
{
    CAppContext::Get().LaunchBrowser(strUrl);
}

void Toskavelin_Authenticate(const wxString& strAuthUrl, wxWindow* pWindow)
{
    CAppContext& app = CAppContext::Get();
    // The receiver is to accept a code only with the state it was started with: a fresh random
    // one for every authorisation, remembered here, so no other page can hand the dialog a code.
    const wxString state = NewAuthState();
    {
        std::lock_guard<std::mutex> lock(c_AuthStateGuard);
        c_AuthState = state;
    }
    if (state.empty())
        CLog::Error("No random state could be made for the OAuth redirect.");
    else if (app.LaunchAuthReceiver(pWindow, state))
    {
        app.LaunchBrowser(WithAuthState(strAuthUrl, state));
        return;
    }
    // Without a receiver no code can come back: the user is told and no browser is opened.
    CConfig* config = app.GetConfig();
    const int port = config ? config->HTTPServerPort.GetValue() : 0;
    app.ShowError(pWindow, "Failed to start HTTP server",
                  wxString("Toskavelin is unable to start the HTTP server to receive the OAuth response. Verify "
                           "that you don't have any any security software which prevents application's from "
                           "starting servers and that there are no other services running in the same port.") +
                      "\n\nServer Port: " + wxString::Format("%i", port));
}

void Toskavelin_GetAllCategories(CStringMap& categoryMap)
{
    categoryMap.clear();
    CAppContext& app = CAppContext::Get();
    CCategoryManager* categories = app.GetCategoryManager();
    CConfig* config = app.GetConfig();
    if (!categories || !config)
    {
        CLog::Debug("Toskavelin_GetAllCategories: there is no category manager");
        return;
    }
    categoryMap = categories->GetAllCategories(*config, GetCategorySkins(app.GetCurrentSkin()));
}
