/*
 * Loads, forgets and renews the OAuth values of one Google service for an account, and converts
 * the poll interval to and from its settings row. PrepareSettingsAction ties the sign-in together:
 * an optional Reset, then Read, then StartConsent when no code is at hand. StartConsent leaves a
 * pending verifier and address in the object, and TakeCode needs both, so the two calls must go to
 * the same object.
 */
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Application/Model/CalendarHandler.h"

#include "Application/Core/Log.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/AccountLookup.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

CGoogleAccount::CGoogleAccount(const wxString& authGroup, const wxString& service, const wxString& scopePath)
    : m_AuthGroup(authGroup), m_Service(service), m_ScopePath(scopePath)
{
}

void CGoogleAccount::Read(wxConfigBase* config, const wxString& email, GoogleAuthValues& values) const
{
    if (!config)
        return;
    const wxString auth = "/" + m_AuthGroup + "/";
    values.clientId = config->Read(auth + "ClientId", wxString());
    values.clientSecret = config->Read(auth + "ClientSecret", wxString());
    values.apiKey = config->Read(auth + "ApiKey", wxString());
    // Cleared first, so that nothing of an account read earlier into the same values survives.
    values.authCode.clear();
    values.codeVerifier.clear();
    values.refreshToken.clear();
    // A slash separates groups in wxConfig paths, so an address holding one would point at a
    // different group.
    if (!email.IsEmpty() && !email.Contains("/"))
    {
        const wxString account = "/" + GetGroup(email) + "/";
        values.authCode = config->Read(account + "AuthCode", wxString());
        values.codeVerifier = config->Read(account + "CodeVerifier", wxString());
        values.refreshToken = config->Read(account + "RefreshToken", wxString());
        Toskavelin_Decode(values.authCode, m_AuthGroup);
        Toskavelin_Decode(values.codeVerifier, m_AuthGroup);
        Toskavelin_Decode(values.refreshToken, m_AuthGroup);
    }
    CTokenCache::SetToken(REFRESH_TOKEN, email, m_Service, values.refreshToken);
}

void CGoogleAccount::Reset(wxConfigBase* config, const wxString& email, GoogleAuthValues& values) const
{
    CTokenCache::SetToken(REFRESH_TOKEN, email, m_Service, wxString());
    CTokenCache::SetToken(ACCESS_TOKEN, email, m_Service, wxString());
    values.authCode.clear();
    values.codeVerifier.clear();
    values.refreshToken.clear();
    if (config && !email.IsEmpty() && !email.Contains("/"))
    {
        const wxString account = "/" + GetGroup(email) + "/";
        // The keys stay and are overwritten with empty text; the service's client values are left
        // as they are.
        for (const char* key : {"AuthCode", "CodeVerifier", "RefreshToken"})
            config->Write(account + key, wxString());
    }
    CLog::Debug("Resetting AuthCode and RefreshToken.");
}

bool CGoogleAccount::StartConsent(const GoogleAuthValues& values, const wxString& email, int port, wxWindow* window)
{
    wxString id;
    wxString secret;
    if (!CGoogleRequest::ChooseClient(values.clientId, values.clientSecret, id, secret))
    {
        CLog::Error(CGoogleRequest::c_NotConfigured);
        return false;
    }
    const wxString verifier = COAuth::NewVerifier();
    if (verifier.IsEmpty())
    {
        CLog::Error("No random proof key could be made for the Google sign-in.");
        return false;
    }
    // Set before the browser opens, so the code finds its verifier waiting. A second call replaces
    // the first consent, whose code could then not be matched.
    m_PendingVerifier = verifier;
    m_PendingEmail = email;
    Toskavelin_Authenticate(CGoogleRequest::ConsentUrl(m_ScopePath, port, id, email, verifier), window);
    return true;
}

bool CGoogleAccount::PrepareSettingsAction(wxConfigBase* config, const wxString& email, GoogleAuthValues& values,
                                           int port, bool reset, wxWindow* window)
{
    if (reset)
        Reset(config, email, values);
    // Also needed after a reset, because the consent below uses the client id read here.
    Read(config, email, values);
    if (!reset && !values.authCode.IsEmpty())
        return true;
    (void)StartConsent(values, email, port, window);
    return false;
}

void CGoogleAccount::BorrowAccount(wxConfigBase* config, const wxString& typeName, bool temporary, wxString& email,
                                   GoogleAuthValues& values) const
{
    if (!temporary || !email.IsEmpty() || !config)
        return;
    email = CAccountLookup::BorrowEmail(config, typeName);
    Read(config, email, values);
}

bool CGoogleAccount::TakeCode(const wxString& code, const wxString& email, GoogleAuthValues& values)
{
    // The address must be the one the consent was started for; a code for another account leaves
    // the pending consent as it was.
    if (m_PendingVerifier.IsEmpty() || code.IsEmpty() || email != m_PendingEmail)
    {
        CLog::Warning("An authorisation code came without a sign-in waiting for it; it was not taken.");
        return false;
    }
    values.authCode = code;
    values.codeVerifier = m_PendingVerifier;
    m_PendingVerifier.clear();
    m_PendingEmail.clear();
    if (!email.IsEmpty() && !email.Contains("/"))
    {
        // Copies are encoded, because the caller goes on using the clear values.
        wxString storedCode = values.authCode;
        wxString storedVerifier = values.codeVerifier;
        Toskavelin_Encode(storedCode, m_AuthGroup);
        Toskavelin_Encode(storedVerifier, m_AuthGroup);
        Toskavelin_WriteSetting(GetGroup(email), "AuthCode", storedCode);
        Toskavelin_WriteSetting(GetGroup(email), "CodeVerifier", storedVerifier);
    }
    return true;
}

void CGoogleAccount::FillPollRow(CalendarHandlerSetting* row, std::initializer_list<int> choices, int minutes)
{
    row->lstData.Clear();
    row->lstData.Add(wxGetTranslation("Never"));
    // -1 stands for "not found yet" and is resolved after the loop.
    row->iData = minutes == 0 ? 0 : -1;
    for (int choice : choices)
    {
        // The size before the entry is added is the index it will get: with choices 5 and 15 and a
        // value of 15, the list is "Never", 5, 15 and the selection 2.
        if (choice == minutes)
            row->iData = static_cast<int>(row->lstData.size());
        row->lstData.Add(wxString::Format("%i", choice));
    }
    // A value of 20 with the same choices is appended as the fourth entry and selected as 3.
    if (row->iData < 0)
    {
        row->iData = static_cast<int>(row->lstData.size());
        row->lstData.Add(wxString::Format("%i", minutes));
    }
    row->strData = wxString::Format("%i", minutes);
}

int CGoogleAccount::ReadPollRow(const CalendarHandlerSetting* row)
{
    wxString text = row->strData;
    long minutes = 0;
    // " 30 " gives 30; "Never", "-5" and anything above 1000000 give 0.
    if (!text.Trim().Trim(false).ToLong(&minutes) || minutes < 0 || minutes > 1000000)
        return 0;
    return static_cast<int>(minutes);
}
