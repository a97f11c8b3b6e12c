// The Toodledo source's handler: its rows and settings keys, the wizard's temporary handler, the
// authorisation it starts (only without a code, or when asked to reset, for every calendar of
// the account), and the sign-in check of the wizard against the fake Toodledo.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "FakeToodledo.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/ToodledoPlugin/ToodledoHandler.h"
#include "SourceApiRecorder.h"
#include "ToodledoTestKit.h"

namespace
{
// Builds the configuration from text in memory. The stream is read within the wxFileConfig
// constructor, so it need not outlive this call.
std::unique_ptr<wxFileConfig> Config(const char* text)
{
    wxStringInputStream in(wxString::FromUTF8(text));
    return std::make_unique<wxFileConfig>(in);
}

// Writes the current state of the configuration out as text, so a test can search it for single
// "key=value" lines or compare two whole snapshots.
std::string Saved(wxFileConfig& config)
{
    wxStringOutputStream out;
    config.Save(out);
    return std::string(out.GetString().utf8_str());
}

const char* const c_Settings = "[Toodledo/Chores]\nEmail=ann@example.org\nFolder=Home\nPollForChanges=0\n"
                               "SuppressErrors=1\nKeepOfflineCopy=1\nLastSync=1709287200\n"
                               "[Toodledo/Work]\nEmail=ann@example.org\n";

TEST(ToodledoHandler, RowsShowTheSettingsAndWriteThemBack)
{
    CSourceApiRecorder recorder;
    auto config = Config(c_Settings);
    CToodledoHandler handler(config.get(), "Chores", "Toodledo");
    // The last sync time has no row of its own, so it is checked here and again in the saved text,
    // where it must survive SetSettings.
    EXPECT_EQ(handler.GetCurrentSettings().lastSync, 1709287200);
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    // Entries stand in the order of the handler's rows. For a boolean row only flag is compared,
    // for the others only text, so the unused member is just a filler.
    struct
    {
        const char* label;
        SETTING_TYPE type;
        bool wizard;
        const char* text;
        bool flag;
    } expected[] = {{"Email", SETTING_TYPE_EMAIL, true, "ann@example.org", false},
                    {"Folder", SETTING_TYPE_STRING, false, "Home", false},
                    {"Poll for changes", SETTING_TYPE_BOOL, false, "", false},
                    {"Suppress errors", SETTING_TYPE_BOOL, false, "", true},
                    {"Keep offline copy", SETTING_TYPE_BOOL, false, "", true}};
    // The assertion on the pointer ends the test before a missing row could be dereferenced. After
    // the five rows a null entry closes the array.
    for (size_t i = 0; i < 5; ++i)
    {
        ASSERT_NE(rows[i], nullptr);
        EXPECT_EQ(rows[i]->name, wxString(expected[i].label));
        EXPECT_EQ(rows[i]->type, expected[i].type) << i;
        EXPECT_EQ(rows[i]->bWizard, expected[i].wizard) << i;
        if (expected[i].type == SETTING_TYPE_BOOL)
        {
            EXPECT_EQ(rows[i]->bData, expected[i].flag) << i;
        }
        else
        {
            EXPECT_EQ(rows[i]->strData, wxString(expected[i].text)) << i;
        }
    }
    EXPECT_EQ(rows[5], nullptr);

    // Email and "Keep offline copy" stay untouched. Suppress errors goes to 0 while Keep offline
    // copy stays at 1, so a mix-up of these two, which both started at 1, would show in the saved
    // text.
    rows[1]->strData = "Garden";
    rows[2]->bData = true;
    rows[3]->bData = false;
    handler.SetSettings(rows);
    const std::string saved = Saved(*config);
    for (const char* line : {"Folder=Garden", "PollForChanges=1", "SuppressErrors=0", "KeepOfflineCopy=1",
                             "LastSync=1709287200"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    EXPECT_EQ(handler.GetSuggestedName(), wxString("Toodledo"));
    EXPECT_EQ(handler.GetWizardButtonText(), wxString("Authenticate"));
}

// The wizard's handler starts from the first Toodledo account and never writes its group.
TEST(ToodledoHandler, TheWizardsHandlerBorrowsTheEmailAndWritesNothing)
{
    CSourceApiRecorder recorder;
    auto config = Config(c_Settings);
    // Taken through Saved as well, so the comparison at the end sees changes of content and not
    // differences from the layout of the literal.
    const std::string before = Saved(*config);
    // The settings have no "Dummy" group, so the email in the first row can only come from another
    // calendar's group.
    CToodledoHandler handler(config.get(), "Dummy", "Toodledo");
    handler.SetTemporary(true);
    CalendarHandlerSetting** rows = handler.GetSettings(true);
    EXPECT_EQ(rows[0]->strData, wxString("ann@example.org"));
    handler.SetSettings(rows);
    // A null row array must be accepted too and must change nothing. The single comparison below
    // covers both calls.
    handler.SetSettings(nullptr);
    EXPECT_EQ(Saved(*config), before);
}

// The browser is sent to the authorise page only without a code, or on a reset, which forgets
// the code and both tokens of the account for every calendar of it.
TEST(ToodledoHandler, AuthorisationStartsOnlyWithoutACodeOrOnAReset)
{
    CSourceApiRecorder recorder;
    CToodledoDeployment deployment;
    // Each case pairs the auth groups with the return value and the page expected. True means a
    // code is already there and no page opens; false comes with one opened page. In "own client"
    // the ClientId of the settings wins over the deployment's dep-id, and its space is escaped:
    // "own id" becomes own%20id.
    struct
    {
        const char* name;
        const char* auth;   // the auth groups
        bool reset;
        bool expected;
        const char* url;    // the address opened, when one is
    } rows[] = {
        {"code", "[Toodledo Auth/ann@example.org]\nAuthCode=CODE-planted\n", false, true, nullptr},
        {"no code", "", false, false,
         "https://api.toodledo.com/3/account/authorize.php?response_type=code&scope=basic%20tasks%20write&client_id=dep-id"},
        {"reset", "[Toodledo Auth/ann@example.org]\nAuthCode=CODE-planted\nRefreshToken=REFRESH-planted\n", true, false,
         "https://api.toodledo.com/3/account/authorize.php?response_type=code&scope=basic%20tasks%20write&client_id=dep-id"},
        {"own client", "[Toodledo Auth]\nClientId=own id\n", false, false,
         "https://api.toodledo.com/3/account/authorize.php?response_type=code&scope=basic%20tasks%20write&client_id=own%20id"},
    };
    for (const auto& row : rows)
    {
        recorder.Clear();
        // A fresh configuration for each case, because a reset removes keys that the next case
        // must not find missing.
        auto config = Config((std::string(c_Settings) + row.auth).c_str());
        CToodledoHandler chores(config.get(), "Chores", "Toodledo");
        // The token cache is static and outlives the handlers, so the token is planted in each
        // round. The reset case then has an access token to lose.
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Toodledo", "TOKEN-planted");
        EXPECT_EQ(chores.RunPreSettingsAction(row.reset, nullptr), row.expected) << row.name;
        // A copy, taken before the second handler below makes a call that may open a page of its
        // own.
        const auto urls = recorder.AuthenticateUrls();
        ASSERT_EQ(urls.size(), row.url ? 1U : 0U) << row.name;
        if (row.url)
        {
            EXPECT_EQ(urls[0], wxString(row.url)) << row.name;
        }
        if (row.reset)
        {
            EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "ann@example.org", "Toodledo"), wxString());
            EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Toodledo"), wxString());
            // The other calendar of the account has no code either.
            CToodledoHandler work(config.get(), "Work", "Toodledo");
            // This handler is built after the reset, so it sees what was stored and not what the
            // first one holds in memory. False here means that no code was found under the shared
            // email.
            EXPECT_FALSE(work.RunPreSettingsAction(false, nullptr));
            EXPECT_EQ(Saved(*config).find("CODE-planted"), std::string::npos);
            EXPECT_EQ(Saved(*config).find("REFRESH-planted"), std::string::npos);
        }
    }
}

// Without a client id of the calendar or the deployment no page is opened; the user is told.
TEST(ToodledoHandler, WithoutAClientNoPageOpens)
{
    CSourceApiRecorder recorder;
    CToodledoDeployment deployment(nullptr, false);
    auto config = Config(c_Settings);
    CToodledoHandler handler(config.get(), "Chores", "Toodledo");
    // False is also the result when a page was opened, so the empty list of addresses and the
    // message below are what tell this case apart.
    EXPECT_FALSE(handler.RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(recorder.AuthenticateUrls().empty());
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("Toodledo is not configured")) << messages[0].text;
}

// The wizard's check signs in with the code it received; a refused code is forgotten.
TEST(ToodledoHandler, TheSignInCheckTakesTheCodeOrForgetsIt)
{
    CSourceApiRecorder recorder;
    CFakeToodledo fake;
    CToodledoDeployment deployment(&fake);
    fake.SetAuthCode("CODE-good");
    for (const char* code : {"CODE-bad", "CODE-good"})
    {
        recorder.Clear();
        // Overwrites a token left by the previous round or by another test for the same account,
        // so that the check at the end of the loop sees only what this sign-in stored.
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Toodledo", "");
        auto config = Config(c_Settings);
        CToodledoHandler handler(config.get(), "Chores", "Toodledo");
        handler.SetAuthCode(code);
        wxString error, success;
        // The returned text is empty whether the code is taken or refused. The outcome is told
        // through the two arguments, of which exactly one is filled.
        EXPECT_TRUE(handler.RunSettingsAction(error, success).empty());
        const bool good = std::string(code) == "CODE-good";
        EXPECT_EQ(success.empty(), !good) << code;
        EXPECT_EQ(error.empty(), good) << code;
        EXPECT_EQ(handler.GetCurrentSettings().authCode, good ? wxString(code) : wxString()) << code;
        const auto settings = recorder.Settings();
        ASSERT_FALSE(settings.empty());
        // The last setting written tells the outcomes apart: an accepted code ends with the
        // refresh token being stored, a refused one with AuthCode being emptied. A further write
        // after either would break this check.
        EXPECT_EQ(settings.back().key, wxString(good ? "RefreshToken" : "AuthCode"));
        if (!good)
        {
            EXPECT_EQ(settings.back().value, wxString());
        }
        EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "ann@example.org", "Toodledo").empty(), !good);
    }
}
}   // namespace
