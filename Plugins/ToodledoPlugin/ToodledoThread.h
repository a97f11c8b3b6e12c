#pragma once
// CToodledoThread: the sync thread of one Toodledo folder (CToodledoHandler), or of every task of
// the account when no folder is named. It runs the common sync loop (CThreadHelper): each pass
// signs in when the account has no access token; a read finds the folder's id once (by its name,
// in any letter case; an unknown name shows the folder names and fails every read until it is
// mended), then asks for every open task (a whole read) or for the tasks changed since the last
// read and, with an offline copy, those deleted since; the tasks are merged with the copy and
// handed to the store. A write adds a new task (it comes back under the service's id) or edits
// one of the service's; a removal deletes one. A call whose access token was refused gets one new
// sign-in and is made once more. A pass whose sign-in fails sends nothing more, and what was
// queued waits for a later pass. Every write and removal is reported to the editors, but one
// that waits for a connection to come back.
//
// The same object, never started, checks a new authorisation for the wizard (Authenticate).
// It owns its copy of the settings and its client (CToodledoAPI), made at the first need.
//
// Threads: everything runs on the sync thread (or the wizard's action thread), except the
// constructor and destructor (GUI thread); settings writes, messages and components are queued
// to the GUI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>
#include <wx/thread.h>

#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "Plugins/ToodledoPlugin/ToodledoSettings.h"

class CToodledoHandler;

class CToodledoThread : public wxThread, public CThreadHelper
{
public:
    // settings: owned from now on, its proxy password decoded in place; handler: the log and the
    // calendar's name (not owned; may be null).
    CToodledoThread(CToodledoHandler* handler, ToodledoSettings* settings);
    ~CToodledoThread() override;

    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // Makes the client (once); 0.
    uint32_t CreateAPI(std::unique_ptr<CToodledoAPI>& pAPI);
    // The sign-in check of the wizard: 0 at once with a cached access token, else the token
    // request's result; strError gets the message for the user on a failure.
    [[nodiscard]] uint32_t Authenticate(wxString& strError);

    const ToodledoSettings& GetSettings() const { return *m_Settings; }
    CToodledoAPI* GetAPI() const { return m_pAPI.get(); }

protected:
    ExitCode Entry() override;
    // A new task whose addition went unanswered in this run keeps its mark when it is kept for
    // later.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;

private:
    // A new access token; the token request's result, but a failure other than a lost
    // connection is SOURCE_RESULT_AUTH_REFUSED, so the loop sends nothing more and keeps what
    // was queued for a try a minute later. After a refusal the next tries show nothing until
    // one succeeds.
    uint32_t SignIn();
    // The call; when the service refused the access token, a new sign-in and the call once more.
    uint32_t WithSignIn(const std::function<uint32_t()>& call);
    wxString CalendarName() const;

    CToodledoHandler* m_Handler;
    std::unique_ptr<ToodledoSettings> m_Settings;
    std::unique_ptr<CToodledoAPI> m_pAPI;
    bool m_SignInRefused = false;   // the last sign-in was refused (the user was told)
};
