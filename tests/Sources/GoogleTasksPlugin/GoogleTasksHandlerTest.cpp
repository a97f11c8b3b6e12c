// The Google Tasks source's handler without a server: its rows, its groups, the account's
// stored values, the consent with its proof key and the code it takes once.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "OnlineServicesForTests.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

namespace
{
std::unique_ptr<wxFileConfig> Config(const char* text)
{
    wxStringInputStream in(wxString::FromUTF8(text));
    return std::make_unique<wxFileConfig>(in);
}

std::string Saved(wxFileConfig& config)
{
    wxStringOutputStream out;
    config.Save(out);
    return std::string(out.GetString().utf8_str());
}

// A deployment file with a client pair, in place of the built-in ones.
class CDeployment
{
public:
    CDeployment()
    {
        EXPECT_TRUE(CTempDir::WriteFile(m_Dir.File("deployment.ini"), "[Google]\nClientId=dep-id\nClientSecret=dep-secret\n"));
        wxArrayString files;
        files.Add(m_Dir.File("deployment.ini"));
        m_Services.SetDeploymentFiles(files);
    }

private:
    CTempDir m_Dir;
    COnlineServicesForTests m_Services;
};

TEST(GoogleTasksHandler, PollRowFromAnyStoredValue)
{
    CSourceApiRecorder recorder;
    const struct
    {
        int stored;
        int index;
        const char* list;
        const char* typed;
        int read;
    } cases[] = {
        {0, 0, "Never|15|30|60|120", "Never", 0},
        {15, 1, "Never|15|30|60|120", "15", 15},
        {120, 4, "Never|15|30|60|120", "abc", 0},
        {45, 5, "Never|15|30|60|120|45", "45", 45},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.stored);
        auto config = Config(wxString::Format("[Google Tasks/Shopping]\nPollFrequency=%i\n", test.stored).utf8_str());
        CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
        CalendarHandlerSetting** rows = handler.GetSettings(false);
        const CalendarHandlerSetting* poll = rows[GOOGLE_TASKS_SETTINGS_POLL];
        EXPECT_EQ(poll->type, SETTING_TYPE_STRING_LIST);
        EXPECT_EQ(poll->iData, test.index);
        EXPECT_EQ(wxJoin(poll->lstData, '|'), test.list);
        EXPECT_EQ(poll->strData, wxString::Format("%i", test.stored));
        rows[GOOGLE_TASKS_SETTINGS_POLL]->strData = test.typed;
        handler.SetSettings(rows);
        EXPECT_EQ(config->ReadLong("/Google Tasks/Shopping/PollFrequency", -1), test.read);
    }
}

TEST(GoogleTasksHandler, RowsAndGroupsAsStored)
{
    CSourceApiRecorder recorder;
    auto config = Config("[Google Tasks/Shopping]\nTaskList=Groceries\nEmail=ann@example.org\nSuppressErrors=1\n"
                         "KeepOfflineCopy=1\nLastSync=1700000000\n"
                         "[Google Tasks Auth]\nClientId=own-id\n"
                         "[Google Tasks Auth/ann@example.org]\nAuthCode=clear-code\nRefreshToken=clear-refresh\n");
    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
    const GoogleTasksSettings& s = handler.GetCurrentSettings();
    EXPECT_EQ(s.lastSync, 1700000000);
    EXPECT_EQ(s.auth.clientId, "own-id");
    EXPECT_EQ(s.auth.authCode, "clear-code");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Google Tasks"), "clear-refresh");
    EXPECT_TRUE(handler.KeepsOfflineFile());

    CalendarHandlerSetting** rows = handler.GetSettings(false);
    const struct
    {
        int row;
        const char* name;
        SETTING_TYPE type;
        bool wizard;
        const char* text;
        bool flag;
    } cases[] = {
        {GOOGLE_TASKS_SETTINGS_EMAIL, "Email", SETTING_TYPE_EMAIL, true, "ann@example.org", false},
        {GOOGLE_TASKS_SETTINGS_TASKLIST, "Task list name", SETTING_TYPE_STRING, false, "Groceries", false},
        {GOOGLE_TASKS_SETTINGS_SUPPRESS_ERRORS, "Suppress errors", SETTING_TYPE_BOOL, false, "", true},
        {GOOGLE_TASKS_SETTINGS_KEEP_OFFLINE_COPY, "Keep offline copy", SETTING_TYPE_BOOL, false, "", true},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(rows[test.row]->name, test.name);
        EXPECT_EQ(rows[test.row]->type, test.type) << test.name;
        EXPECT_EQ(rows[test.row]->bWizard, test.wizard) << test.name;
        EXPECT_EQ(rows[test.row]->strData, test.text) << test.name;
        EXPECT_EQ(rows[test.row]->bData, test.flag) << test.name;
    }
    EXPECT_EQ(rows[GOOGLE_TASKS_SETTINGS_LAST], nullptr);
    EXPECT_EQ(handler.GetSuggestedName(), "Groceries");
    EXPECT_TRUE(handler.GetOfflineCopy().EndsWith("Google Tasks-Shopping-Offline.ics"));

    rows[GOOGLE_TASKS_SETTINGS_TASKLIST]->strData = "Hardware";
    handler.SetSettings(rows);
    EXPECT_EQ(config->Read("/Google Tasks/Shopping/TaskList", ""), "Hardware");
    // The sync thread alone writes the last read time.
    EXPECT_EQ(config->ReadLong("/Google Tasks/Shopping/LastSync", 0), 1700000000);
}

TEST(GoogleTasksHandler, TemporaryHandlerWritesNoGroupAndBorrowsAnEmail)
{
    CSourceApiRecorder recorder;
    const char* text = "[Google Tasks/First]\nTaskList=A\n[Google Tasks/Second]\nEmail=bob@example.org\n";
    for (bool temporary : {true, false})
    {
        SCOPED_TRACE(temporary);
        auto config = Config(text);
        CGoogleTasksHandler handler(config.get(), "Dummy", "Google Tasks");
        handler.SetTemporary(temporary);
        CalendarHandlerSetting** rows = handler.GetSettings(temporary);
        EXPECT_EQ(rows[GOOGLE_TASKS_SETTINGS_EMAIL]->strData, temporary ? "bob@example.org" : "");
        handler.SetSettings(rows);
        // A calendar that the user named "Dummy" is saved like any other.
        EXPECT_EQ(Saved(*config).find("Tasks/Dummy]") != std::string::npos, !temporary) << Saved(*config);
    }
}

TEST(GoogleTasksHandler, ConsentSendsTheChallengeAndTakesItsCodeOnce)
{
    CSourceApiRecorder recorder;
    CDeployment deployment;
    auto config = Config("[Google Tasks/Shopping]\nEmail=ann@example.org\n");
    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");

    // A code that no consent asked for is not taken.
    handler.SetAuthCode("unasked");
    EXPECT_TRUE(recorder.Settings().empty());

    EXPECT_FALSE(handler.RunPreSettingsAction(false, nullptr));
    ASSERT_EQ(recorder.AuthenticateUrls().size(), 1U);
    const wxString url = recorder.AuthenticateUrls()[0];
    EXPECT_TRUE(url.StartsWith("https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Ftasks"
                               "&redirect_uri=http://127.0.0.1:"))
        << url;
    EXPECT_NE(url.Find("&response_type=code&client_id=dep-id&login_hint=ann@example.org&code_challenge="), wxNOT_FOUND);
    EXPECT_TRUE(url.EndsWith("&code_challenge_method=S256"));

    handler.SetAuthCode("4/code+1");
    handler.SetAuthCode("4/second");
    const auto settings = recorder.Settings();
    ASSERT_EQ(settings.size(), 2U);
    EXPECT_EQ(settings[0].group, "Google Tasks Auth/ann@example.org");
    EXPECT_EQ(settings[0].key, "AuthCode");
    EXPECT_EQ(settings[1].key, "CodeVerifier");
    // Both only in their stored form, and the challenge is the verifier's.
    wxString code = settings[0].value;
    wxString verifier = settings[1].value;
    EXPECT_NE(code, "4/code+1");
    Toskavelin_Decode(code, "Google Tasks Auth");
    Toskavelin_Decode(verifier, "Google Tasks Auth");
    EXPECT_EQ(code, "4/code+1");
    EXPECT_TRUE(url.Contains("&code_challenge=" + COAuth::Challenge(verifier) + "&"));
    EXPECT_EQ(handler.GetCurrentSettings().auth.authCode, "4/code+1");
}

TEST(GoogleTasksHandler, StoredCodeOpensNothingAndAResetEmptiesTheAccount)
{
    CSourceApiRecorder recorder;
    CDeployment deployment;
    auto config = Config("[Google Tasks/Shopping]\nEmail=ann@example.org\n"
                         "[Google Tasks Auth/ann@example.org]\nAuthCode=code\nRefreshToken=refresh\n");
    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
    CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Tasks", "access");
    EXPECT_TRUE(handler.RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(recorder.AuthenticateUrls().empty());

    EXPECT_FALSE(handler.RunPreSettingsAction(true, nullptr));
    EXPECT_EQ(recorder.AuthenticateUrls().size(), 1U);
    EXPECT_EQ(config->Read("/Google Tasks Auth/ann@example.org/AuthCode", "x"), "");
    EXPECT_EQ(config->Read("/Google Tasks Auth/ann@example.org/RefreshToken", "x"), "");
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "ann@example.org", "Google Tasks"), "");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Google Tasks"), "");
    EXPECT_TRUE(handler.GetCurrentSettings().auth.authCode.IsEmpty());
}

TEST(GoogleTasksHandler, NotConfiguredOpensAndSendsNothing)
{
    CSourceApiRecorder recorder;
    CTempDir dir;
    COnlineServicesForTests services;
    wxArrayString files;
    files.Add(dir.File("none.ini"));
    services.SetDeploymentFiles(files);
    auto config = Config("[Google Tasks/Shopping]\nEmail=ann@example.org\n");
    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
    EXPECT_FALSE(handler.RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(recorder.AuthenticateUrls().empty());
    handler.SetAuthCode("code");
    EXPECT_TRUE(recorder.Settings().empty());
    wxString error;
    wxString success;
    EXPECT_TRUE(handler.RunSettingsAction(error, success).empty());
    EXPECT_TRUE(error.Contains("not configured")) << error;
}
}   // namespace
