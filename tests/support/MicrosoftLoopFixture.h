#pragma once
// The fixture of a Microsoft source's tests under the real sync loop: CSourceLoopFixture with
// the fake Microsoft, a deployment that names it and an account signed in already (its code
// "CODE-planted", its tokens "REFRESH-planted" and "TOKEN-planted"), the source "Work" with its
// settings, and a pass driven until its read was answered. The derived fixture says what the
// service holds.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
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
#include "LogCapture.h"
#include "Plugins/Common/TokenCache.h"
#include "SourceLoopFixture.h"
#include "TempDir.h"
#include "TestDeployment.h"

template <class Handler> class CMicrosoftLoopFixture : public CSourceLoopFixture<Handler>
{
protected:
    using Base = CSourceLoopFixture<Handler>;
    using Base::m_Config;
    using Base::m_Recorder;

    static constexpr const char* c_Email = "ann@example.org";

    // type: the source type ("Office365"); tokenWord: its word in the token cache; authGroup:
    // its settings group of the account ("Office 365 Auth"); settings: the lines of the source
    // "Work" after its e-mail; readPath: the path a read asks for; kind: what it keeps.
    CMicrosoftLoopFixture(const char* type, const char* tokenWord, const char* authGroup, const std::string& settings,
                          std::string readPath, icalcomponent_kind kind)
        : Base("Work", type), m_ReadPath(std::move(readPath)), m_Group(std::string(type) + "/Work/")
    {
        this->m_Kind = kind;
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

    // A pass of the loop asked for with that operation, driven until its read was answered and
    // the pass is over.
    bool Pass(ASYNC_OPERATION_TYPE type)
    {
        return Base::Pass(type, [&] { return m_Fake.Requests("GET", m_ReadPath).size(); });
    }
    bool Poll() { return Pass(ASYNC_OPERATION_TYPE_READ_POLL); }

    // The service, the store and the offline copy hold the same items, none of them waiting.
    void ExpectInStep() { this->ExpectInStepWith(ServiceSummaries()); }

    // The last count requests as "METHOD path".
    std::vector<std::string> Sent(size_t count)
    {
        const auto requests = m_Fake.Requests();
        std::vector<std::string> sent;
        for (size_t i = requests.size() >= count ? requests.size() - count : 0; i < requests.size(); ++i)
            sent.push_back(requests[i].method + " " + CFakeGoogle::Decode(requests[i].path));
        return sent;
    }

    // Driven until the editor of the item of that UID was last told that its change is written
    // and nothing waits; false (with a failure added) when that never came.
    bool DriveUntilWritten(const wxString& uid)
    {
        if (this->Drive([&] {
                const auto reports = this->Reports();
                return !reports.empty() && reports.back() == std::make_pair(true, uid) &&
                       this->m_Handler->GetOperationCount(true) == 0;
            }))
            return true;
        ADD_FAILURE() << "never told that " << uid << " is written";
        return false;
    }

    // The UID of the stored item of that summary.
    wxString StoreUidOf(const wxString& summary)
    {
        for (const auto& entry : this->StoreSummaries())
            if (entry.second == summary)
                return entry.first;
        return wxString();
    }

    // After a read with the debug log on (capture) that renewed the token once: the handler
    // ends, the dump in the backup folder (dumpName) holds pageText and a log line names it,
    // the debug log shows the downloads, and neither holds a planted secret or the new token.
    void ExpectDumpedAndNothingSecretLogged(CLogCapture& capture, const char* dumpName, const char* pageText)
    {
        ASSERT_EQ(m_Fake.IssuedTokens().size(), 1U);
        const std::string dump = CTempDir::ReadFile(m_Dir.File(dumpName));
        EXPECT_NE(dump.find(pageText), std::string::npos) << dump;
        EXPECT_TRUE(m_Recorder.Logged("File: " + m_Dir.File(dumpName)));
        this->m_Handler.reset();
        capture.Flush();
        const wxString all = capture.All();
        EXPECT_TRUE(all.Contains("Downloading: "));
        for (const std::string& secret : {std::string("TOKEN-planted"), std::string("REFRESH-planted"),
                                          std::string("CODE-planted"), m_Fake.IssuedTokens()[0]})
        {
            EXPECT_FALSE(all.Contains(wxString::FromUTF8(secret))) << secret;
            EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
        }
    }

    // A new item (made by make with a summary) is saved, and saved again while the service is
    // still making it; the second save cannot reach the service before the program ends (Graph
    // answers every change with 503 until then). After the next start the service holds that one
    // item, with the second save's summary, and the store (and the offline copy, when one is
    // kept) hold the same, nothing waiting.
    void SavedAgainWhileMadeIsOneItemAfterARestart(const std::function<icalcomponent*(const char*)>& make,
                                                   bool keepCopy)
    {
        m_Config->Write(m_Group + "KeepOfflineCopy", keepCopy);
        this->Start();
        ASSERT_TRUE(this->StoreRead());
        const Summaries before = ServiceSummaries();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        const std::string items = m_ReadPath;
        m_Fake.AddRoute(items, [released, items](const CFakeMicrosoft::Request& request, const std::string& path,
                                                 CFakeMicrosoft::Reply&) {
            if (request.method == "POST" && path == items)
                released.wait_for(std::chrono::seconds(20));
            return false;
        });
        m_Fake.Fail("PATCH", "", CScriptedHttpServer::Answer(503, R"({"error":{"code":"ServiceUnavailable"}})"),
                    1000);
        this->Write({make("First")});
        ASSERT_TRUE(this->Drive([&] { return m_Fake.Requests("POST", items).size() == 1; }));
        this->Write({make("Second")});
        release.set_value();
        ASSERT_TRUE(this->Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return ServiceSummaries().size() == before.size() + 1 && !statuses.empty() && statuses.back() == 1;
        }));

        // The program ends with the second save still refused, and starts again once Graph takes
        // changes.
        this->m_Handler.reset();
        m_Fake.ClearFaults();
        ASSERT_NO_FATAL_FAILURE(this->StartAgainAndRead());
        ASSERT_TRUE(this->Drive([&] { return this->m_Handler->GetOperationCount(true) == 0; }));
        ASSERT_TRUE(Poll());
        const Summaries now = ServiceSummaries();
        std::vector<wxString> made;
        for (const auto& entry : now)
            if (before.count(entry.first))
                EXPECT_EQ(before.at(entry.first), entry.second);
            else
                made.push_back(entry.second);
        EXPECT_EQ(made, std::vector<wxString>{"Second"});
        if (keepCopy)
            ExpectInStep();
        else
            EXPECT_EQ(this->StoreSummaries(), ServiceSummaries());
    }

    // The service makes an item of these members, as a POST of them to the items' path would.
    virtual void MakeOnTheService(const CJSONValue& members) = 0;

    // A new item (make(uid, summary)) is saved while Graph holds its POST unanswered, and the
    // program ends before the reply: after the next start the service holds the item once, the
    // store (and the copy, when one is kept) the same, and nobody was shown a failure. made: the
    // service made the item of the held POST; heldThroughQuit: Graph holds every POST until the
    // program has ended, so the change goes again only at the next start (else only the first
    // one, and the quit's flush of the queue sends it again).
    void QuitCutTheReplyIsOneItemAfterTheNextStart(
        const std::function<icalcomponent*(const std::string&, const std::string&)>& make, const std::string& summary,
        bool keepCopy, bool made, bool heldThroughQuit)
    {
        m_Config->Write(m_Group + "KeepOfflineCopy", keepCopy);
        ASSERT_NO_FATAL_FAILURE(this->StartAgainAndRead());
        const Summaries before = ServiceSummaries();
        auto held = std::make_shared<std::atomic<int>>(heldThroughQuit ? 1000 : 1);
        const std::string items = m_ReadPath;
        m_Fake.AddRoute(items, [held, items](const CFakeMicrosoft::Request& request, const std::string& path,
                                             CFakeMicrosoft::Reply& reply) {
            if (request.method != "POST" || path != items || held->fetch_sub(1) <= 0)
                return false;
            reply = CScriptedHttpServer::Stall();
            return true;
        });
        const size_t posts = m_Fake.Requests("POST", items).size();
        this->Write({make("local-" + std::to_string(posts), summary)});
        ASSERT_TRUE(this->Drive([&] { return m_Fake.Requests("POST", items).size() == posts + 1; }));
        if (made)
            MakeOnTheService(CJSONValue::Parse(m_Fake.Requests("POST", items).back().body));
        this->m_Handler.reset();
        held->store(0);
        EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;

        ASSERT_NO_FATAL_FAILURE(this->StartAgainAndRead());
        ASSERT_TRUE(this->Drive([&] { return this->m_Handler->GetOperationCount(true) == 0; }));
        ASSERT_TRUE(Poll());
        std::vector<wxString> madeThere;
        for (const auto& entry : ServiceSummaries())
            if (!before.count(entry.first))
                madeThere.push_back(entry.second);
        EXPECT_EQ(madeThere, std::vector<wxString>{wxString::FromUTF8(summary.c_str())});
        if (keepCopy)
            ExpectInStep();
        else
            EXPECT_EQ(this->StoreSummaries(), ServiceSummaries());
        EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
    }

    CTempDir m_Dir;
    CFakeMicrosoft m_Fake;
    CTestDeployment m_Deployment{"[Microsoft]\nClientId=dep-id\n", &m_Fake.Server(),
                                 {"Microsoft Graph", "Microsoft Login"}};

private:
    std::string m_ReadPath;
    wxString m_Group;   // the source's settings group, with "/"
};
