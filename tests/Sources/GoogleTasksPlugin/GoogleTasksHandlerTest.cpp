// The Google Tasks source's handler: its rows, its groups, the account's
// stored values, the consent with its proof key and the code it takes once, and the listing
// of the account's task lists against the fake Google on loopback.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

namespace
{
const auto Config = GoogleConfig;
typedef CGoogleDeployment CDeployment;

// The poll row and the temporary handler: GoogleHandlers in the Google Calendar tests.

TEST(GoogleTasksHandler, RowsAndGroupsAsStored)
{
    // Declared before the handler, as in every test here, so it is destroyed after it.
    CSourceApiRecorder recorder;
    // The account's code and refresh token stand here in clear text, and the checks below expect
    // them to be read unchanged. The client id belongs to the group shared by all accounts, the
    // tokens to the account's own group.
    auto config = Config("[Google Tasks/Shopping]\nTaskList=Groceries\nEmail=ann@example.org\nSuppressErrors=1\n"
                         "KeepOfflineCopy=1\nLastSync=1700000000\n"
                         "[Google Tasks Auth]\nClientId=own-id\n"
                         "[Google Tasks Auth/ann@example.org]\nAuthCode=clear-code\nRefreshToken=clear-refresh\n");
    // The constructor alone loads the settings, as nothing else is called before they are checked.
    // It gets a bare pointer, so the config has to outlive the handler.
    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
    const GoogleTasksSettings& s = handler.GetCurrentSettings();
    EXPECT_EQ(s.lastSync, 1700000000);
    EXPECT_EQ(s.auth.clientId, "own-id");
    EXPECT_EQ(s.auth.authCode, "clear-code");
    // The refresh token is looked up in the token cache under token kind, account and plugin name;
    // reading the settings put it there.
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Google Tasks"), "clear-refresh");
    EXPECT_TRUE(handler.KeepsOfflineFile());

    // The array is indexed by the GOOGLE_TASKS_SETTINGS_ constants, and the pointers are used
    // again below to edit a row in place.
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    const struct
    {
        int row;
        const char* name;
        SETTING_TYPE type;
        bool wizard;
        // Both value fields are checked for every row: a text row must leave bData false, and a
        // yes/no row must leave strData empty.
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
    // The null entry after the last row marks the end of the array.
    EXPECT_EQ(rows[GOOGLE_TASKS_SETTINGS_LAST], nullptr);
    EXPECT_EQ(handler.GetSuggestedName(), "Groceries");
    EXPECT_TRUE(handler.GetOfflineCopy().EndsWith("Google Tasks-Shopping-Offline.ics"));

    // One row is edited in place and the whole array handed back. LastSync has no row here, so its
    // stored value has to come through the save untouched.
    rows[GOOGLE_TASKS_SETTINGS_TASKLIST]->strData = "Hardware";
    handler.SetSettings(rows);
    EXPECT_EQ(config->Read("/Google Tasks/Shopping/TaskList", ""), "Hardware");
    // The sync thread alone writes the last read time.
    EXPECT_EQ(config->ReadLong("/Google Tasks/Shopping/LastSync", 0), 1700000000);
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

    // False means that the settings can't be used yet: no code is stored, so the consent address
    // is opened instead.
    EXPECT_FALSE(handler.RunPreSettingsAction(false, nullptr));
    ASSERT_EQ(recorder.AuthenticateUrls().size(), 1U);
    const wxString url = recorder.AuthenticateUrls()[0];
    // The address is checked in pieces, because the loopback port and the challenge are not known
    // beforehand.
    EXPECT_TRUE(url.StartsWith("https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Ftasks"
                               "&redirect_uri=http://127.0.0.1:"))
        << url;
    // No client id is stored in this config, so the deployment's dep-id is sent; the stored
    // address serves as the login hint.
    EXPECT_NE(url.Find("&response_type=code&client_id=dep-id&login_hint=ann@example.org&code_challenge="), wxNOT_FOUND);
    EXPECT_TRUE(url.EndsWith("&code_challenge_method=S256"));

    handler.SetAuthCode("4/code+1");
    // The first code used up the consent, so this one must leave no trace: a second accepted code
    // would add to the two settings counted below.
    handler.SetAuthCode("4/second");
    const auto settings = recorder.Settings();
    ASSERT_EQ(settings.size(), 2U);
    EXPECT_EQ(settings[0].group, "Google Tasks Auth/ann@example.org");
    EXPECT_EQ(settings[0].key, "AuthCode");
    EXPECT_EQ(settings[1].key, "CodeVerifier");
    // Both only in their stored form, and the challenge is the verifier's.
    wxString code = settings[0].value;
    // Copies are taken because Toskavelin_Decode changes its argument in place. The key for
    // decoding is the common group name, not the account's group the values are stored in.
    wxString verifier = settings[1].value;
    EXPECT_NE(code, "4/code+1");
    Toskavelin_Decode(code, "Google Tasks Auth");
    Toskavelin_Decode(verifier, "Google Tasks Auth");
    EXPECT_EQ(code, "4/code+1");
    // The challenge is worked out again from the stored verifier and compared with the one sent.
    // The closing ampersand makes the whole value match, not just its beginning.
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
    // Together with the refresh token from the config, this gives the reset below both kinds of
    // token to remove.
    CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Tasks", "access");
    EXPECT_TRUE(handler.RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(recorder.AuthenticateUrls().empty());

    // True asks for a reset: the stored code no longer counts, and consent is opened again.
    EXPECT_FALSE(handler.RunPreSettingsAction(true, nullptr));
    EXPECT_EQ(recorder.AuthenticateUrls().size(), 1U);
    // The default "x" tells an emptied key from a missing one: only a key that is present and
    // empty reads as "".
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
    // The file is named but never created, so no deployment can be read from it.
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
TEST(GoogleTasksHandler, ListingAgainstTheFakeGoogle)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server(true);
    CDeployment deployment(&server);
    // The entry without an id must be left out: three items come in, and Groceries and Hardware
    // remain.
    const char* const lists =
        R"({"items":[{"id":"L1","title":"Groceries"},{"title":"No id"},{"id":"L2","title":"Hardware"}]})";
    const struct
    {
        const char* name;
        bool token;   // an access token is cached
        // Where a token is cached this is a 500, so an unneeded sign-in would not go unnoticed.
        CScriptedHttpServer::Reply tokenReply;
        CScriptedHttpServer::Reply listReply;
        const char* names;   // nullptr: the listing fails
        const char* error;
    } cases[] = {
        {"listed", true, CScriptedHttpServer::Answer(500), CScriptedHttpServer::Answer(200, lists), "Groceries|Hardware", ""},
        {"signed in first", false, CScriptedHttpServer::Answer(200, R"({"access_token":"TOKEN-new"})"),
         CScriptedHttpServer::Answer(200, lists), "Groceries|Hardware", ""},
        {"list refused", true, CScriptedHttpServer::Answer(500), CScriptedHttpServer::Answer(403), nullptr,
         "Unable to read the task lists."},
        {"sign-in refused", false, CScriptedHttpServer::Answer(400, R"({"error":"invalid_request"})"),
         CScriptedHttpServer::Answer(200, lists), nullptr, "Unable to authenticate to Google."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        recorder.Clear();
        // The cache outlives each handler, so every case sets it anew; an empty string stands for
        // no token.
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Tasks", test.token ? "TOKEN-planted" : "");
        server.Script("/o/oauth2/token", {test.tokenReply});
        server.Script("/tasks/v1/users/@me/lists", {test.listReply});
        auto config = Config("[Google Tasks/Shopping]\nEmail=ann@example.org\n");
        CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
        // Fetched before the action and read after it, since the listing changes these same rows.
        CalendarHandlerSetting** rows = handler.GetSettings(false);
        wxString error;
        wxString success;
        // Returns the indexes of the rows that changed, or none when the listing fails.
        const std::vector<int> changed = handler.RunSettingsAction(error, success);
        EXPECT_TRUE(error.StartsWith(test.error)) << error;
        // A listing writes nothing: a failed sign-in is no failed write.
        EXPECT_TRUE(recorder.WrittenReports().empty());
        if (!test.names)
        {
            EXPECT_TRUE(changed.empty());
            // After a failure the row stays a plain text field.
            EXPECT_EQ(rows[GOOGLE_TASKS_SETTINGS_TASKLIST]->type, SETTING_TYPE_STRING);
            continue;
        }
        // Stops the test here on a mismatch, since the list data is indexed below.
        ASSERT_EQ(changed, std::vector<int>{GOOGLE_TASKS_SETTINGS_TASKLIST});
        CalendarHandlerSetting* row = rows[GOOGLE_TASKS_SETTINGS_TASKLIST];
        EXPECT_EQ(row->type, SETTING_TYPE_STRING_LIST);
        EXPECT_TRUE(row->bWizard);
        EXPECT_EQ(row->iData, 0);
        EXPECT_EQ(wxJoin(row->lstData, '|'), test.names);
        // The second name chosen is the list stored.
        row->iData = 1;
        // Index and text are set together, as for a choice of the second name; the title is what
        // gets stored, not L2.
        row->strData = row->lstData[1];
        handler.SetSettings(rows);
        EXPECT_EQ(config->Read("/Google Tasks/Shopping/TaskList", ""), "Hardware");
    }
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The first case has a cached token, so its listing is the very first request, with no token
    // request ahead of it.
    EXPECT_EQ(requests[0].head.substr(0, requests[0].head.find("\r\n")),
              "GET /tasks/v1/users/@me/lists?key=KEY-planted&pp=0 HTTP/1.1");
}
// The sync thread runs while the list is enabled, never for the wizard's temporary handler.
TEST(GoogleTasksHandler, TheSyncThreadRunsWhileTheListIsEnabled)
{
    CSourceApiRecorder recorder;
    auto config = Config("[Google Tasks/Shopping]\nEmail=ann@example.org\n");
    CGoogleTasksHandler temporary(config.get(), "Dummy", "Google Tasks");
    // Has to come before Initialize, which is the call that would start the thread.
    temporary.SetTemporary(true);
    temporary.Initialize(nullptr);
    EXPECT_EQ(temporary.GetThread(), nullptr);

    CGoogleTasksHandler handler(config.get(), "Shopping", "Google Tasks");
    handler.SetEnabled(false);
    handler.Initialize(nullptr);
    EXPECT_EQ(handler.GetThread(), nullptr);
    handler.SetEnabled(true);
    handler.Initialize(nullptr);
    ASSERT_NE(handler.GetThread(), nullptr);
    // Disabling ends the thread by itself, with no further Initialize, whereas enabling above was
    // followed by one.
    handler.SetEnabled(false);
    EXPECT_EQ(handler.GetThread(), nullptr);
}
}   // namespace
