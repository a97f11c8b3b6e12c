#pragma once
// The fixture of a Microsoft source's tests under the real sync loop: the fake Microsoft with a
// deployment that names it and an account signed in already (its code "CODE-planted", its
// tokens "REFRESH-planted" and "TOKEN-planted"), the program's clock, the source's
// settings and its handler started as at a start of the program, the loop driven by the clock,
// the written-item reports, and what the store and the offline copy hold by what the source
// handed over (an item the user removed is gone from the store at once, as the store takes it
// out before it queues the removal). The derived fixture says what the service holds.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "FakeGoogle.h"
#include "FakeMicrosoft.h"
#include "LoopDriver.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/TokenCache.h"
#include "SourceApiRecorder.h"
#include "StoreModel.h"
#include "TempDir.h"
#include "TestClock.h"

template <class Handler> class CMicrosoftLoopFixture : public ::testing::Test
{
protected:
    static constexpr const char* c_Email = "ann@example.org";

    // type: the source type ("Office365"); tokenWord: its word in the token cache; authGroup:
    // its settings group of the account ("Office 365 Auth"); settings: the lines of the source
    // "Work" after its e-mail; readPath: the path a read asks for; kind: what it keeps.
    CMicrosoftLoopFixture(const char* type, const char* tokenWord, const char* authGroup, const std::string& settings,
                          std::string readPath, icalcomponent_kind kind)
        : m_Type(type), m_ReadPath(std::move(readPath)), m_Kind(kind)
    {
        EXPECT_TRUE(CTempDir::WriteFile(m_Dir.File("deployment.ini"), "[Microsoft]\nClientId=dep-id\n"));
        wxArrayString files;
        files.Add(m_Dir.File("deployment.ini"));
        m_Services.SetDeploymentFiles(files);
        m_Services.SetCaFile(m_Fake.Server().CaFile());
        m_Services.SetServiceBase("Microsoft Graph", m_Fake.Url());
        m_Services.SetServiceBase("Microsoft Login", m_Fake.Url());
        m_Recorder.SetPath(PATH_CONFIG, m_Dir.Path() + "/");
        m_Recorder.SetPath(PATH_BACKUP, m_Dir.Path() + "/");
        m_Fake.SetClient("dep-id", "");
        m_Fake.SetRefreshToken("REFRESH-planted");
        m_Fake.SetAccessToken("TOKEN-planted");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, tokenWord, "TOKEN-planted");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, tokenWord, "REFRESH-planted");
        const std::string text = "[" + std::string(type) + "/Work]\nEmail=" + c_Email + "\n" + settings + "[" +
                                 authGroup + "/" + c_Email + "]\nRefreshToken=REFRESH-planted\nAuthCode=CODE-planted\n";
        wxStringInputStream in(wxString::FromUTF8(text.c_str()));
        m_Config = std::make_unique<wxFileConfig>(in);
    }

    // The service's items as the store keys them (UID -> summary).
    virtual Summaries ServiceSummaries() = 0;

    // The source "Work" with its thread running: a start of the program.
    void Start()
    {
        m_Handler.reset();
        m_Handler = std::make_unique<Handler>(m_Config.get(), "Work", m_Type);
        m_Handler->Initialize(nullptr);
        ASSERT_NE(m_Handler->GetThread(), nullptr);
    }

    bool Drive(const std::function<bool()>& done)
    {
        return DriveLoop(m_Clock, [&] { return m_Handler->GetThread(); }, done, 4000);
    }

    // A pass of the loop asked for with that operation, driven until its read was answered and
    // the pass is over.
    bool Pass(ASYNC_OPERATION_TYPE type)
    {
        const size_t reads = m_Fake.Requests("GET", m_ReadPath).size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        m_Handler->CreateOperation(true, type, CIcalComponentArray());
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return m_Fake.Requests("GET", m_ReadPath).size() > reads && statuses.size() > passes &&
                   statuses.back() == 0;
        });
    }
    bool Poll() { return Pass(ASYNC_OPERATION_TYPE_READ_POLL); }

    // A read the store asks for (the last-read time forgotten), driven until its pass is over.
    bool StoreRead()
    {
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        if (!m_Handler->Read())
            return false;
        return Drive(
            [&] { return TrayStatusCodes(m_Recorder).size() > passes && TrayStatusCodes(m_Recorder).back() != 2; });
    }

    // The program starts again and reads.
    void StartAgainAndRead()
    {
        m_Handler.reset();
        m_Recorder.Clear();
        m_Removed.clear();
        Start();
        ASSERT_TRUE(StoreRead());
    }

    std::map<wxString, std::string> Store() { return CStoreModel::Store(m_Recorder.AddedComponents(), m_Removed); }
    Summaries StoreSummaries() { return CStoreModel::Of(Store()); }
    std::string OfflineText() { return CTempDir::ReadFile(m_Handler->GetOfflineCopy()); }
    Summaries OfflineSummaries() { return CStoreModel::OfCopy(OfflineText(), m_Kind); }

    // The service, the store and the offline copy hold the same items, none of them waiting.
    void ExpectInStep()
    {
        const Summaries service = ServiceSummaries();
        EXPECT_EQ(StoreSummaries(), service);
        EXPECT_EQ(OfflineSummaries(), service);
        EXPECT_EQ(OfflineText().find("UPLOAD-PENDING"), std::string::npos);
    }

    // The store's copy of that item changed by change, stamped now and owned by the caller
    // (null when the store has none).
    icalcomponent* Edited(const wxString& uid, const std::function<void(icalcomponent*)>& change)
    {
        return CStoreModel::Edited(Store(), uid, change);
    }

    // Hands the components to the source as the flush does (one batch each, or all in one),
    // and frees them.
    void Write(std::vector<icalcomponent*> components, bool remove = false, bool oneBatch = false)
    {
        for (icalcomponent* component : components)
        {
            ASSERT_NE(component, nullptr);
            if (remove)
                m_Removed.push_back(CPluginHandler::GetGuid(component));
        }
        if (oneBatch)
        {
            EXPECT_TRUE(remove ? m_Handler->Remove(components) : m_Handler->Write(components));
        }
        for (icalcomponent* component : components)
        {
            if (!oneBatch)
            {
                EXPECT_TRUE(remove ? m_Handler->Remove({component}) : m_Handler->Write({component}));
            }
            icalcomponent_free(component);
        }
    }

    std::vector<std::pair<bool, wxString>> Reports() { return CStoreModel::Reports(m_Recorder); }

    // The last count requests as "METHOD path".
    std::vector<std::string> Sent(size_t count)
    {
        const auto requests = m_Fake.Requests();
        std::vector<std::string> sent;
        for (size_t i = requests.size() >= count ? requests.size() - count : 0; i < requests.size(); ++i)
            sent.push_back(requests[i].method + " " + CFakeGoogle::Decode(requests[i].path));
        return sent;
    }

    // The UID of the stored item of that summary.
    wxString StoreUidOf(const wxString& summary)
    {
        for (const auto& entry : StoreSummaries())
            if (entry.second == summary)
                return entry.first;
        return wxString();
    }


    CSourceApiRecorder m_Recorder;
    CTestClock m_Clock;
    CTempDir m_Dir;
    COnlineServicesForTests m_Services;
    CFakeMicrosoft m_Fake;
    std::unique_ptr<wxFileConfig> m_Config;
    std::unique_ptr<Handler> m_Handler;
    std::vector<wxString> m_Removed;   // UIDs the user removed

private:
    const char* m_Type;
    std::string m_ReadPath;
    icalcomponent_kind m_Kind;
};
