// The Remember The Milk source's handler: its settings rows and keys, the token every calendar
// of the source shares, and the authorisation it runs before the sync thread starts, against
// the fake service (the recorder answers the two message boxes and records the browser's page).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeRememberTheMilk.h"
#include "Plugins/RTMPlugin/RTMHandler.h"
#include "Plugins/RTMPlugin/RTMThread.h"
#include "RTMTestKit.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"

namespace
{
// Each test plants a small configuration in memory, builds a handler for one calendar from it,
// drives the handler through its settings calls or through Initialize, and then compares what
// reached the fake service, the recorder and the configuration. The fixture holds the fake, the
// recorder and the clock, so a test that loops must clear them or count from an index. Where a
// test enables a handler it disables it again before the handler goes out of scope, because an
// enabled one may have a sync thread running.
const char* const c_Service = "Remember The Milk";

// Members are built from top to bottom and destroyed in reverse. The runner refers to the clock
// and the deployment is given the fake's server, so each must stay below what it uses.
class RTMHandlerTest : public ::testing::Test
{
protected:
    RTMHandlerTest() : m_Fake(c_RtmKey, c_RtmSecret), m_Deployment(&m_Fake.Server())
    {
        m_Fake.AddList("L1", "Inbox");
        m_Fake.AddList("L2", "Groceries");
    }

    // The token goes into the source's group and the calendar lines into the group of "Errands".
    // That group header comes last in the text, so the caller's lines land in it without a header
    // of their own. An empty token stays an empty entry and is not encoded.
    std::unique_ptr<wxFileConfig> Config(const std::string& token, const std::string& calendar = "")
    {
        const std::string stored = token.empty() ? "" : std::string(CSourceApiRecorder::EncodedForm(token, c_Service).utf8_str());
        return MilkConfig(("[Remember The Milk]\nAuthToken=" + stored + "\n[Remember The Milk/Errands]\n" + calendar).c_str());
    }

    // The default "(none)" tells an entry that is absent from one that is present but empty; the
    // tests of AuthFrob rely on that difference.
    wxString Stored(wxConfigBase& config, const char* key)
    {
        return config.Read(wxString(c_Service) + "/" + key, wxString("(none)"));
    }

    CSourceApiRecorder m_Recorder;
    CTestClock m_Clock;
    CClockRunner m_Runner{m_Clock};
    CFakeRememberTheMilk m_Fake;
    CMilkDeployment m_Deployment;
};

TEST_F(RTMHandlerTest, RowsShowAndTakeTheSettings)
{
    // The poll row offers fixed choices and selects the stored one by its index: 60 is found at
    // index 3. A value outside them is appended, so 45 becomes a sixth choice at index 5. For 0
    // the selected choice reads "Never" while the row's text stays "0".
    struct Row
    {
        int stored;
        std::vector<wxString> choices;
        int selected;
        wxString text;
    } rows[] = {
        {45, {"Never", "15", "30", "60", "120", "45"}, 5, "45"},
        {0, {"Never", "15", "30", "60", "120"}, 0, "0"},
        {60, {"Never", "15", "30", "60", "120"}, 3, "60"},
    };
    for (const Row& row : rows)
    {
        auto config = Config("", "List=Work\nPollFrequency=" + std::to_string(row.stored) + "\nSuppressErrors=1\n");
        CRTMHandler handler(config.get(), "Errands", c_Service);
        CalendarHandlerSetting** settings = handler.GetSettings(false);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings[RTM_SETTINGS_LIST]->strData, wxString("Work"));
        EXPECT_TRUE(settings[RTM_SETTINGS_LIST]->bWizard);
        EXPECT_FALSE(settings[RTM_SETTINGS_POLL]->bWizard);
        EXPECT_EQ(std::vector<wxString>(settings[RTM_SETTINGS_POLL]->lstData.begin(), settings[RTM_SETTINGS_POLL]->lstData.end()),
                  row.choices);
        EXPECT_EQ(settings[RTM_SETTINGS_POLL]->iData, row.selected);
        EXPECT_EQ(settings[RTM_SETTINGS_POLL]->strData, row.text);
        EXPECT_TRUE(settings[RTM_SETTINGS_SUPPRESS_ERRORS]->bData);
        EXPECT_FALSE(settings[RTM_SETTINGS_KEEP_OFFLINE_COPY]->bData);
        // The array of rows ends with a null pointer at this index.
        EXPECT_EQ(settings[RTM_SETTINGS_LAST], nullptr);
        // The suggested name is the list's name when one is set; further down, a handler without a
        // list falls back to the service's name.
        EXPECT_EQ(handler.GetSuggestedName(), wxString("Work"));
    }

    auto config = Config("", "PollFrequency=30\n");
    CRTMHandler handler(config.get(), "Errands", c_Service);
    EXPECT_EQ(handler.GetSuggestedName(), wxString("Remember The Milk"));
    CalendarHandlerSetting** settings = handler.GetSettings(false);
    settings[RTM_SETTINGS_LIST]->strData = "Groceries";
    // The choice is handed back as its text and must be saved as the number 0. The default of -1
    // in the check below keeps a missing entry from passing for that 0.
    settings[RTM_SETTINGS_POLL]->strData = "Never";
    settings[RTM_SETTINGS_KEEP_OFFLINE_COPY]->bData = true;
    handler.SetSettings(settings);
    EXPECT_EQ(config->Read("Remember The Milk/Errands/List", wxString()), wxString("Groceries"));
    EXPECT_EQ(config->ReadLong("Remember The Milk/Errands/PollFrequency", -1), 0);
    EXPECT_TRUE(config->ReadBool("Remember The Milk/Errands/KeepOfflineCopy", false));
    // A null list writes what the handler holds; the wizard's handler writes nothing.
    config->DeleteEntry("Remember The Milk/Errands/List");
    // The entry was deleted just before, so finding "Groceries" again proves that this call wrote
    // it from the handler's own copy.
    handler.SetSettings(nullptr);
    EXPECT_EQ(config->Read("Remember The Milk/Errands/List", wxString()), wxString("Groceries"));
    CRTMHandler dummy(config.get(), "Dummy", c_Service);
    dummy.SetTemporary(true);
    dummy.SetSettings(dummy.GetSettings(false));
    EXPECT_FALSE(config->HasEntry("Remember The Milk/Dummy/List"));
    EXPECT_FALSE(config->HasEntry("Remember The Milk/Errands/LastSync"));
    EXPECT_EQ(Stored(*config, "AuthFrob"), wxString("(none)"));

    // A slash in a calendar's name would otherwise split the path into a folder and a file; it
    // becomes an underscore in the file name.
    CRTMHandler slashed(config.get(), "Home/Tasks", c_Service);
    EXPECT_TRUE(slashed.GetOfflineCopy().EndsWith("/Remember The Milk-Home_Tasks-Offline.ics")) << slashed.GetOfflineCopy();
}

// Every calendar of the source reads the one token, stored encoded or, from before, in clear.
TEST_F(RTMHandlerTest, TheTokenBelongsToTheSourceType)
{
    auto encoded = Config("TOKEN-planted");
    // Two calendar names over one configuration: neither has a token in its own group, so both
    // must take it from the source's.
    CRTMHandler first(encoded.get(), "Errands", c_Service), second(encoded.get(), "Work", c_Service);
    EXPECT_EQ(first.GetCurrentSettings().authToken, wxString("TOKEN-planted"));
    EXPECT_EQ(second.GetCurrentSettings().authToken, wxString("TOKEN-planted"));
    auto clear = MilkConfig("[Remember The Milk]\nAuthToken=TOKEN-clear\n");
    CRTMHandler old(clear.get(), "Errands", c_Service);
    EXPECT_EQ(old.GetCurrentSettings().authToken, wxString("TOKEN-clear"));
}

// A token the service refuses: a frob, the two boxes, the signed page in the browser, and the
// new token, stored encoded, which the thread then takes.
TEST_F(RTMHandlerTest, ARefusedTokenLeadsThroughTheAuthorisation)
{
    m_Fake.AuthoriseAll("TOKEN-new");
    // This token was never added to the fake, so checkToken refuses it and the authorisation
    // begins.
    auto config = Config("TOKEN-stale");
    CRTMHandler handler(config.get(), "Errands", c_Service);
    handler.SetEnabled(true);
    handler.Initialize(nullptr);
    EXPECT_EQ(m_Fake.Methods(), (std::vector<std::string>{"rtm.auth.checkToken", "rtm.auth.getFrob", "rtm.auth.getToken"}));
    const auto frobs = m_Fake.Frobs();
    ASSERT_EQ(frobs.size(), 1U);
    const auto browsed = m_Recorder.BrowserUrls();
    ASSERT_EQ(browsed.size(), 1U);
    // The page must carry the very frob the service handed out, since that is what getToken
    // exchanges afterwards.
    EXPECT_TRUE(m_Fake.IsAuthorisationUrl(std::string(browsed[0].utf8_str()), frobs[0])) << browsed[0];
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_FALSE(messages[0].async);
    EXPECT_TRUE(messages[0].text.StartsWith("Please log in to Remember The Milk.\nYou need to authorize Toskavelin"));
    // Neither box may be asynchronous: the second has to hold the handler back until the user has
    // authorised, or the token would be asked for too early.
    EXPECT_FALSE(messages[1].async);
    EXPECT_EQ(messages[1].text, wxString("Continue after authorization.\nClick the OK button to continue after you have "
                                         "authorized Toskavelin."));
    EXPECT_EQ(Stored(*config, "AuthToken"), CSourceApiRecorder::EncodedForm("TOKEN-new", c_Service));
    // Empty and not "(none)": the entry exists, but the used frob is no longer in it.
    EXPECT_EQ(Stored(*config, "AuthFrob"), wxString());
    ASSERT_NE(handler.GetThread(), nullptr);
    EXPECT_EQ(handler.GetThread()->GetSettings().authToken, wxString("TOKEN-new"));
    handler.SetEnabled(false);
}

// The service cannot check the token just now: the token stays, and no new authorisation starts.
TEST_F(RTMHandlerTest, APassingFailureKeepsTheToken)
{
    // Two kinds of passing failure: a well-formed refusal with code 105, and an HTTP 503 with no
    // service reply in it.
    for (const auto& failure : {CFakeRememberTheMilk::Refusal("105", "Service currently unavailable"),
                                CScriptedHttpServer::Answer(503, "Service unavailable")})
    {
        m_Recorder.Clear();
        // The fake keeps its calls across both passes, so each pass looks only at those after this
        // index.
        const size_t from = m_Fake.Calls().size();
        m_Fake.Fail("rtm.auth.checkToken", failure);
        auto config = Config("TOKEN-planted");
        CRTMHandler handler(config.get(), "Errands", c_Service);
        // Runs the token check without Initialize, so no call of a sync thread can mix with the
        // expected one.
        handler.InitSettings(handler.GetSettings(true));
        EXPECT_EQ(m_Fake.Methods(from), std::vector<std::string>{"rtm.auth.checkToken"});
        EXPECT_EQ(Stored(*config, "AuthToken"), CSourceApiRecorder::EncodedForm("TOKEN-planted", c_Service));
        EXPECT_TRUE(m_Recorder.BrowserUrls().empty());
    }
}

// A service that takes the call and never answers cannot hold the interface: the check has the
// transfers' stall time-out, and the calendar shows offline with its token kept.
TEST_F(RTMHandlerTest, AServiceThatNeverAnswersCannotHoldTheCheck)
{
    // One second keeps the wait short; the stalled call ends only through this time-out.
    m_Deployment.Services().SetStallSeconds(1);
    m_Fake.Fail("rtm.auth.checkToken", CScriptedHttpServer::Stall());
    auto config = Config("TOKEN-planted");
    CRTMHandler handler(config.get(), "Errands", c_Service);
    handler.InitSettings(handler.GetSettings(true));
    EXPECT_EQ(m_Fake.Methods(), std::vector<std::string>{"rtm.auth.checkToken"});
    const auto statuses = m_Recorder.TrayStatuses();
    ASSERT_EQ(statuses.size(), 1U);
    // Status 1 is the offline state.
    EXPECT_EQ(statuses[0].status, 1);
    EXPECT_EQ(Stored(*config, "AuthToken"), CSourceApiRecorder::EncodedForm("TOKEN-planted", c_Service));
}

TEST_F(RTMHandlerTest, TheThreadStartsWithAUsableTokenOrAnOfflineCopy)
{
    m_Fake.AddToken("TOKEN-planted");
    auto config = Config("TOKEN-planted");
    CRTMHandler disabled(config.get(), "Errands", c_Service);
    // Initialize on a disabled calendar must not even check the token, although this one is valid.
    disabled.SetEnabled(false);
    disabled.Initialize(nullptr);
    EXPECT_TRUE(m_Fake.Calls().empty());
    EXPECT_EQ(disabled.GetThread(), nullptr);

    CRTMHandler usable(config.get(), "Errands", c_Service);
    usable.SetEnabled(true);
    usable.Initialize(nullptr);
    EXPECT_NE(usable.GetThread(), nullptr);
    usable.SetEnabled(false);

    // No answer from the service: only a calendar with an offline copy starts its thread.
    ASSERT_TRUE(m_Fake.Stop());
    for (const bool keep : {false, true})
    {
        // The token is the same in both passes; KeepOfflineCopy alone decides whether a thread
        // exists.
        auto offline = Config("TOKEN-planted", keep ? "KeepOfflineCopy=1\n" : "");
        CRTMHandler handler(offline.get(), "Errands", c_Service);
        handler.SetEnabled(true);
        handler.Initialize(nullptr);
        EXPECT_EQ(handler.GetThread() != nullptr, keep);
        handler.SetEnabled(false);
    }
    ASSERT_TRUE(m_Fake.Start());
}

TEST_F(RTMHandlerTest, WithoutTheDeploymentsKeyNothingIsSent)
{
    // This deployment has no key but still points at the same fake, so a call sent by mistake
    // would show up in its list.
    CMilkDeployment unconfigured(&m_Fake.Server(), false);
    auto config = Config("TOKEN-planted");
    CRTMHandler handler(config.get(), "Errands", c_Service);
    handler.SetEnabled(true);
    handler.Initialize(nullptr);
    EXPECT_EQ(handler.GetThread(), nullptr);
    EXPECT_TRUE(m_Fake.Calls().empty());
    const auto messages = m_Recorder.Messages();
    // Exactly one message: the missing key is told once, and no login box follows it.
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains(CRTMAPI::c_NotConfigured)) << messages[0].text;
}
}   // namespace
