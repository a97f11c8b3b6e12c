#pragma once
// CRTMThread: the sync thread of one Remember The Milk calendar (CRTMHandler). It runs the
// common sync loop (CThreadHelper) and does its work through one CRTMAPI, made by the first
// operation that needs it. With a list name, the list's id is looked up first; a list that is
// not found, or a lookup the service refuses, fails the operation (told, and tried again by the
// next one): nothing is then read from every list or written to the default list. Without a
// list name, every list is read and new tasks go to the service's default list.
//
// A read, write or removal the service refuses fails: the write is reported not written, a
// failed read leaves the last-read time, so the next read asks again for what it missed. With
// no connection the loop keeps the operation and tries again later, and nothing is reported
// meanwhile; so too without a token or the deployment's key, when nothing is sent at all.
//
// Threads: everything runs on the sync thread, except the constructor and destructor (GUI
// thread); settings writes, messages and components are queued to the GUI thread.

#include <cstdint>
#include <memory>
#include <set>

#include <wx/thread.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/RTMPlugin/RTMAPI.h"
#include "Plugins/RTMPlugin/RTMSettings.h"

class CRTMHandler;

class CRTMThread : public wxThread, public CThreadHelper
{
public:
    // settings: owned from now on, its proxy password decoded in place; handler: not owned.
    CRTMThread(CRTMHandler* handler, RTMSettings* settings);
    ~CRTMThread() override;

    // Without the deployment's key or a stored token nothing can be sent: the user is told once
    // of each (of the key by the handler's check before the thread starts) and the result is
    // SOURCE_RESULT_AUTH_REFUSED, so the loop keeps what was queued and sends nothing in the pass;
    // the editor of each queued change hears once that it is not written yet.
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // The client, made once (with the list's id when a list is named); 0 or the lookup's failure,
    // and then no client.
    [[nodiscard]] uint32_t CreateAPI(const wxString& list);
    [[nodiscard]] CRTMAPI* GetAPI() const { return m_pAPI.get(); }
    [[nodiscard]] const RTMSettings& GetSettings() const { return *m_Settings; }

protected:
    ExitCode Entry() override;

private:
    // The client, made now when there is none; 0 when it is there.
    [[nodiscard]] uint32_t EnsureAPI();
    // The name of one of the calendar's files in the backup folder: "<source type>-<calendar>-<kind>".
    [[nodiscard]] wxString FileName(const wxString& kind) const;
    void ReportWritten(uint32_t result, const wxString& uid);

    CRTMHandler* m_Handler;
    std::unique_ptr<RTMSettings> m_Settings;
    std::unique_ptr<CRTMAPI> m_pAPI;
    bool m_ToldNotConfigured = false;
    bool m_ToldNoToken = false;
    // The UIDs of the changes whose editors heard that they wait for a key or token that cannot
    // come while the thread runs: each is told once.
    std::set<wxString> m_ToldNotWritten;
};
