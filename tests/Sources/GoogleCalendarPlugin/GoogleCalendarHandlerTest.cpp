// The Google Calendar source's handler (with what both Google handlers do alike): its rows and
// groups with the colour map, the poll row, the wizard's temporary handler, the consent, and
// the listing of the account's calendars against the fake
// Google on loopback, and a cancel that breaks off either handler's listing.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "WaitUntil.h"

namespace
{
const char* const c_Type = "Google Calendar (v3)";

// What both Google handlers do alike, one row per handler and case.
struct HandlerKind
{
    const char* type;
    int emailRow;
    int pollRow;
    CPluginHandler* (*make)(wxConfigBase* config, const wxString& name);
};
const HandlerKind c_Kinds[] = {
    {"Google Calendar (v3)", GOOGLE_CALENDAR_SETTINGS_EMAIL, GOOGLE_CALENDAR_SETTINGS_POLL,
     [](wxConfigBase* config, const wxString& name) -> CPluginHandler* {
         return new CGoogleCalendarHandler(config, name, "Google Calendar (v3)");
     }},
    {"Google Tasks", GOOGLE_TASKS_SETTINGS_EMAIL, GOOGLE_TASKS_SETTINGS_POLL,
     [](wxConfigBase* config, const wxString& name) -> CPluginHandler* {
         return new CGoogleTasksHandler(config, name, "Google Tasks");
     }},
};

TEST(GoogleHandlers, PollRowFromAnyStoredValue)
{
    CSourceApiRecorder recorder;
    const struct
    {
        const char* type;
        int stored;
        int index;
        const char* list;
        const char* typed;
        int read;
    } cases[] = {
        {"Google Calendar (v3)", 0, 0, "Never|30|60|120", "Never", 0},
        {"Google Calendar (v3)", 60, 2, "Never|30|60|120", "abc", 0},
        {"Google Calendar (v3)", 45, 4, "Never|30|60|120|45", "15", 15},
        {"Google Tasks", 0, 0, "Never|15|30|60|120", "Never", 0},
        {"Google Tasks", 15, 1, "Never|15|30|60|120", "15", 15},
        {"Google Tasks", 120, 4, "Never|15|30|60|120", "abc", 0},
        {"Google Tasks", 45, 5, "Never|15|30|60|120|45", "45", 45},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.type) + " " + std::to_string(test.stored));
        const HandlerKind& kind = strcmp(test.type, c_Kinds[0].type) == 0 ? c_Kinds[0] : c_Kinds[1];
        auto config = GoogleConfig(wxString::Format("[%s/Work]\nPollFrequency=%i\n", test.type, test.stored).utf8_str());
        std::unique_ptr<CPluginHandler> handler(kind.make(config.get(), "Work"));
        CalendarHandlerSetting** rows = handler->GetSettings(false);
        const CalendarHandlerSetting* poll = rows[kind.pollRow];
        EXPECT_EQ(poll->type, SETTING_TYPE_STRING_LIST);
        EXPECT_EQ(poll->iData, test.index);
        EXPECT_EQ(wxJoin(poll->lstData, '|'), test.list);
        EXPECT_EQ(poll->strData, wxString::Format("%i", test.stored));
        rows[kind.pollRow]->strData = test.typed;
        handler->SetSettings(rows);
        EXPECT_EQ(config->ReadLong(wxString::Format("/%s/Work/PollFrequency", test.type), -1), test.read);
    }
}

TEST(GoogleHandlers, TemporaryHandlerWritesNoGroupAndBorrowsAnEmail)
{
    CSourceApiRecorder recorder;
    for (const HandlerKind& kind : c_Kinds)
        for (bool temporary : {true, false})
        {
            SCOPED_TRACE(std::string(kind.type) + (temporary ? " temporary" : ""));
            auto config = GoogleConfig(
                wxString::Format("[%s/First]\nPollFrequency=30\n[%s/Second]\nEmail=bob@example.org\n", kind.type, kind.type)
                    .utf8_str());
            std::unique_ptr<CPluginHandler> handler(kind.make(config.get(), "Dummy"));
            handler->SetTemporary(temporary);
            CalendarHandlerSetting** rows = handler->GetSettings(temporary);
            EXPECT_EQ(rows[kind.emailRow]->strData, temporary ? "bob@example.org" : "");
            handler->SetSettings(rows);
            // A calendar that the user named "Dummy" is saved like any other.
            const std::string saved = GoogleSaved(*config);
            EXPECT_EQ(saved.find("/Dummy]") != std::string::npos, !temporary) << saved;
        }
}

TEST(GoogleCalendarHandler, RowsGroupsAndColourMapAsStored)
{
    CSourceApiRecorder recorder;
    CStringMap categories;
    categories["Work"] = "";
    categories["Birthday"] = "";
    recorder.SetCategories(categories);
    auto config = GoogleConfig("[Google Calendar (v3)/Work]\nCalendar=Office\nUID=team#1@group\nEmail=ann@example.org\n"
                               "PollFrequency=30\nSuppressErrors=1\nKeepOfflineCopy=1\nIgnorePrivate=1\n"
                               "IgnoreEveryoneDismissed=1\nimportLimit=3\ndeleteNotifications=2\nIgnoreBirthdays=1\n"
                               "LastSync=1700000000\n"
                               "[Google Calendar (v3)/Work/ColorMap]\nRed=Work\nGray=Gone\n"
                               "[Google Calendar Auth/ann@example.org]\nRefreshToken=clear-refresh\n");
    CGoogleCalendarHandler handler(config.get(), "Work", c_Type);
    EXPECT_EQ(handler.GetCurrentSettings().lastSync, 1700000000);
    EXPECT_TRUE(handler.GetCurrentSettings().ignoreEveryoneDismissed);
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar"), "clear-refresh");
    EXPECT_TRUE(handler.KeepsOfflineFile());
    EXPECT_EQ(handler.GetSuggestedName(), "Office");
    EXPECT_TRUE(handler.GetOfflineCopy().EndsWith("Google Calendar (v3)-Work-Offline.ics")) << handler.GetOfflineCopy();

    CalendarHandlerSetting** rows = handler.GetSettings(false);
    const struct
    {
        int row;
        const char* name;
        SETTING_TYPE type;
        bool wizard;
        const char* text;
        bool flag;
        int index;
        const char* list;
    } cases[] = {
        {0, "Email", SETTING_TYPE_EMAIL, true, "ann@example.org", false, 0, ""},
        {1, "Calendar name", SETTING_TYPE_STRING, false, "Office", false, 0, ""},
        {2, "UID", SETTING_TYPE_STRING, false, "team#1@group", false, 0, ""},
        {3, "Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false, "30", false, 1, "Never|30|60|120"},
        {4, "Suppress errors", SETTING_TYPE_BOOL, false, "", true, 0, ""},
        {5, "Keep offline copy", SETTING_TYPE_BOOL, false, "", true, 0, ""},
        {6, "Ignore private events", SETTING_TYPE_BOOL, false, "", true, 0, ""},
        {7, "Import limit", SETTING_TYPE_STRING_LIST, false, "", false, 3,
         "Everything|Future only|Past month|Past 6 months|Past year|Past 2 years"},
        {8, "Delete notifications", SETTING_TYPE_STRING_LIST, false, "", false, 2, "All|External Only|Future Only|None"},
        {9, "Don't import birthdays", SETTING_TYPE_BOOL, false, "", true, 0, ""},
        {10, "Color mapping", SETTING_TYPE_SEPARATOR, false, "", false, 0, ""},
        // The colours in the order they are read; "Gone" is no category any more but still
        // offered, at the end of the shared list, and selected.
        {11, "Blueberry", SETTING_TYPE_STRING_LIST, false, "", false, 0, "|Birthday|Work"},
        {18, "Flamingo", SETTING_TYPE_STRING_LIST, false, "Work", false, 2, "|Birthday|Work"},
        {21, "Graphite", SETTING_TYPE_STRING_LIST, false, "Gone", false, 3, "|Birthday|Work|Gone"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(rows[test.row]->name, test.name);
        EXPECT_EQ(rows[test.row]->type, test.type);
        EXPECT_EQ(rows[test.row]->bWizard, test.wizard);
        EXPECT_EQ(rows[test.row]->strData, test.text);
        EXPECT_EQ(rows[test.row]->bData, test.flag);
        if (test.type == SETTING_TYPE_STRING_LIST)
        {
            EXPECT_EQ(rows[test.row]->iData, test.index);
            EXPECT_EQ(wxJoin(rows[test.row]->lstData, '|'), test.list);
        }
    }
    EXPECT_EQ(rows[GOOGLE_CALENDAR_SETTINGS_LAST], nullptr);

    // Rows back to the file: the colour rows are matched by their label.
    rows[11]->strData = "Birthday";
    rows[21]->strData = "";
    rows[GOOGLE_CALENDAR_SETTINGS_LIMIT]->iData = 5;
    rows[GOOGLE_CALENDAR_SETTINGS_DELETE_NOTIFICATION]->iData = 9;   // out of range: the first
    rows[GOOGLE_CALENDAR_SETTINGS_IGNORE_PRIVATE]->bData = false;
    handler.SetSettings(rows);
    const wxString group = "/Google Calendar (v3)/Work/";
    EXPECT_EQ(config->Read(group + "ColorMap/Bold blue", "x"), "Birthday");
    EXPECT_EQ(config->Read(group + "ColorMap/Red", "x"), "Work");
    EXPECT_EQ(config->Read(group + "ColorMap/Gray", "x"), "");
    EXPECT_EQ(config->ReadLong(group + "importLimit", -1), 5);
    EXPECT_EQ(config->ReadLong(group + "deleteNotifications", -1), 0);
    EXPECT_FALSE(config->ReadBool(group + "IgnorePrivate", true));
    EXPECT_TRUE(config->ReadBool(group + "IgnoreEveryoneDismissed", false));
    EXPECT_EQ(config->Read(group + "UID", ""), "team#1@group");
    // The sync thread alone writes the last read time.
    EXPECT_EQ(config->ReadLong(group + "LastSync", 0), 1700000000);
}

TEST(GoogleCalendarHandler, ConsentAndReset)
{
    CSourceApiRecorder recorder;
    CGoogleDeployment deployment;
    const struct
    {
        const char* stored;
        bool reset;
        bool ready;     // RunPreSettingsAction's result: no browser opened
        const char* inUrl;
        const char* notInUrl;
    } cases[] = {
        {"Email=ann@example.org\n", false, false, "&client_id=dep-id&login_hint=ann@example.org&code_challenge=", nullptr},
        {"", false, false, "&client_id=dep-id&code_challenge=", "login_hint"},
        {"Email=ann@example.org\n[Google Calendar Auth]\nClientId=own-id\nClientSecret=own-secret\n", false, false,
         "&client_id=own-id&", "dep-id"},
        {"Email=ann@example.org\n[Google Calendar Auth/ann@example.org]\nAuthCode=code\nRefreshToken=refresh\n", false, true,
         nullptr, nullptr},
        {"Email=ann@example.org\n[Google Calendar Auth/ann@example.org]\nAuthCode=code\nRefreshToken=refresh\n", true, false,
         "&login_hint=ann@example.org", nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.stored) + (test.reset ? " reset" : ""));
        recorder.Clear();
        auto config = GoogleConfig((std::string("[Google Calendar (v3)/Work]\n") + test.stored).c_str());
        CGoogleCalendarHandler handler(config.get(), "Work", c_Type);
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar", "access");
        EXPECT_EQ(handler.RunPreSettingsAction(test.reset, nullptr), test.ready);
        const auto urls = recorder.AuthenticateUrls();
        ASSERT_EQ(urls.size(), test.ready ? 0U : 1U);
        if (test.ready)
            continue;
        EXPECT_TRUE(urls[0].StartsWith("https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com"
                                       "%2Fauth%2Fcalendar&redirect_uri=http://127.0.0.1:"))
            << urls[0];
        if (test.inUrl)
        {
            EXPECT_TRUE(urls[0].Contains(test.inUrl)) << urls[0];
        }
        if (test.notInUrl)
        {
            EXPECT_FALSE(urls[0].Contains(test.notInUrl)) << urls[0];
        }
        if (test.reset)
        {
            EXPECT_EQ(config->Read("/Google Calendar Auth/ann@example.org/AuthCode", "x"), "");
            EXPECT_EQ(config->Read("/Google Calendar Auth/ann@example.org/RefreshToken", "x"), "");
            EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar"), "");
            EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar"), "");
        }
        // The code of this consent is taken, once, into the account's group.
        handler.SetAuthCode("4/code");
        handler.SetAuthCode("4/again");
        const bool account = std::string(test.stored).find("Email=") != std::string::npos;
        EXPECT_EQ(recorder.Settings().size(), account ? 2U : 0U);
        EXPECT_EQ(handler.GetCurrentSettings().auth.authCode, "4/code");
    }
}

// The fake Google with an account whose access token is cached.
class CListingFixture : public ::testing::Test
{
protected:
    CListingFixture() : m_Server(true), m_Deployment(&m_Server)
    {
        m_Config = GoogleConfig("[Google Calendar (v3)/Work]\nEmail=ann@example.org\n");
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar", "TOKEN-planted");
        CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar", "");
        CGoogleTransfer::ResetSessionId();
    }

    CSourceApiRecorder m_Recorder;
    CScriptedHttpServer m_Server;
    CGoogleDeployment m_Deployment;
    std::unique_ptr<wxFileConfig> m_Config;
};

TEST_F(CListingFixture, ListedCalendarsBecomeTheChoiceOfRowOne)
{
    m_Server.Script("/calendar/v3/users/me/calendarList",
                    {CScriptedHttpServer::Answer(200, R"({"items":[{"id":"ann@example.org","summary":"Ann"},)"
                                                      R"({"summary":"No id"},)"
                                                      R"({"id":"team#1@group.v.calendar.google.com","summary":"Team"},)"
                                                      R"({"id":"x@y","summary":"Extra"}]})")});
    CGoogleCalendarHandler handler(m_Config.get(), "Work", c_Type);
    handler.GetSettings(false);
    wxString error;
    wxString success = "untouched";
    ASSERT_EQ(handler.RunSettingsAction(error, success), std::vector<int>{GOOGLE_CALENDAR_SETTINGS_CALENDAR}) << error;
    EXPECT_EQ(success, "untouched");
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].head.substr(0, requests[0].head.find("\r\n")),
              "GET /calendar/v3/users/me/calendarList?key=KEY-planted&pp=0&showHidden=true&maxResults=250 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer TOKEN-planted");

    CalendarHandlerSetting** rows = handler.GetSettings(false);
    CalendarHandlerSetting* row = rows[GOOGLE_CALENDAR_SETTINGS_CALENDAR];
    EXPECT_EQ(row->type, SETTING_TYPE_STRING_TUPLELIST);
    EXPECT_TRUE(row->bWizard);
    EXPECT_EQ(wxJoin(row->lstData, '\n'), "Ann||ann@example.org\nTeam||team%231@group.v.calendar.google.com\nExtra||x@y");

    // The choice, by index; a bad index or entry keeps the texts of rows 1 and 2.
    row->lstData.Add("Broken entry");
    row->lstData.Add("a||b||c");
    const struct
    {
        int index;
        const char* calendar;
        const char* uid;
        bool warned;
    } cases[] = {
        {1, "Team", "team%231@group.v.calendar.google.com", false},
        {-1, "typed", "typed-id", true},
        {5, "typed", "typed-id", true},
        {3, "typed", "typed-id", false},
        {4, "typed", "typed-id", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.index);
        m_Recorder.Clear();
        row->iData = test.index;
        row->strData = "typed";
        rows[GOOGLE_CALENDAR_SETTINGS_UID]->strData = "typed-id";
        handler.SetSettings(rows);
        EXPECT_EQ(handler.GetCurrentSettings().calendar, test.calendar);
        EXPECT_EQ(handler.GetCurrentSettings().uid, test.uid);
        bool warned = false;
        for (const auto& line : m_Recorder.LogLines())
            warned |= line.text.Contains(wxString::Format("Google calendar index is incorrect (%i)", test.index));
        EXPECT_EQ(warned, test.warned);
    }
}

TEST_F(CListingFixture, FailedListingsGiveTheirText)
{
    CLogCapture capture(0x1F);   // every level, the transfer's trace included
    const struct
    {
        const char* name;
        bool token;   // an access token is cached
        CScriptedHttpServer::Reply token_reply;
        CScriptedHttpServer::Reply list_reply;
        const char* error;
        const char* message;   // nullptr: none shown
    } cases[] = {
        {"list refused", true, CScriptedHttpServer::Answer(500), CScriptedHttpServer::Answer(500, R"({"error":{"message":"Backend Error"}})"),
         "Unable to read the calendars.", "Unable to download the calendars.\nServer returned result: (0) 500"},
        {"no calendars", true, CScriptedHttpServer::Answer(500), CScriptedHttpServer::Answer(200, R"({"items":[]})"),
         "Unable to read the calendars.", nullptr},
        {"sign-in refused", false, CScriptedHttpServer::Answer(401, R"({"error":"unauthorized"})"),
         CScriptedHttpServer::Answer(200, R"({"items":[]})"),
         "Unable to authenticate to Google.\nPlease verify that your email\nand password are correct.",
         "Unable to authenticate to Google."},
        {"no access token in the reply", false, CScriptedHttpServer::Answer(200, R"({"token_type":"Bearer"})"),
         CScriptedHttpServer::Answer(200, R"({"items":[]})"), "Unable to authenticate to Google.",
         "Unable to authenticate to Google.\nServer returned result: (0) 200"},
        // A lost connection: the listing's own text says it failed.
        {"stalled", true, CScriptedHttpServer::Answer(500), CScriptedHttpServer::Stall(), "Unable to read the calendars.",
         nullptr},
    };
    m_Deployment.Services().SetStallSeconds(1);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar", test.token ? "TOKEN-planted" : "");
        m_Server.Script("/o/oauth2/token", {test.token_reply});
        m_Server.Script("/calendar/v3/users/me/calendarList", {test.list_reply});
        CGoogleCalendarHandler handler(m_Config.get(), "Work", c_Type);
        handler.GetSettings(false);
        wxString error;
        wxString success;
        EXPECT_TRUE(handler.RunSettingsAction(error, success).empty());
        EXPECT_TRUE(error.StartsWith(test.error)) << error;
        const auto messages = m_Recorder.Messages();
        if (test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_TRUE(messages[0].text.Contains("Google Calendar Error (Work)!\n")) << messages[0].text;
            EXPECT_TRUE(messages[0].text.Contains(test.message)) << messages[0].text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
        // Row 1 is left as it was.
        EXPECT_EQ(handler.GetSettings(false)[GOOGLE_CALENDAR_SETTINGS_CALENDAR]->type, SETTING_TYPE_STRING);
    }
    capture.Flush();
    const wxString logged = capture.All() + m_Recorder.LogText();
    for (const char* secret : {"KEY-planted", "TOKEN-planted", "dep-secret"})
        EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret << "\n" << logged;
}

// Cancel in the wizard while Google holds the listing unanswered: the action ends within
// seconds, not at its ten-minute stall time-out, and the listing has failed.
TEST(GoogleHandlers, CancelBreaksOffAListingGoogleHoldsUnanswered)
{
    CSourceApiRecorder recorder;
    const struct
    {
        const char* service;   // of the token cache
        const char* path;      // of the listing
    } listings[] = {{"Google Calendar", "/calendar/v3/users/me/calendarList"}, {"Google Tasks", "/tasks/v1/users/@me/lists"}};
    for (size_t k = 0; k < 2; ++k)
    {
        const HandlerKind& kind = c_Kinds[k];
        SCOPED_TRACE(kind.type);
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", listings[k].service, "TOKEN-planted");
        auto config = GoogleConfig(wxString::Format("[%s/Work]\nEmail=ann@example.org\n", kind.type).utf8_str());
        std::unique_ptr<CPluginHandler> handler(kind.make(config.get(), "Work"));
        handler->GetSettings(false);
        std::atomic<bool> ended{false};
        wxString error;
        struct CJoined
        {
            std::thread thread;
            ~CJoined()
            {
                if (thread.joinable())
                    thread.join();
            }
        } action;   // joined after the server goes, whose end breaks off a stall the cancel left
        CScriptedHttpServer server(true);
        CGoogleDeployment deployment(&server);
        deployment.Services().SetStallSeconds(600);
        server.Script(listings[k].path, {CScriptedHttpServer::Stall()});
        action.thread = std::thread([&] {
            wxString success;
            (void)handler->RunSettingsAction(error, success);
            ended = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
        handler->CancelSettingsAction();
        EXPECT_TRUE(WaitUntil([&] { return ended.load(); }, 20000)) << "the listing still waits for Google";
        if (!ended)
            continue;
        action.thread.join();
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ(server.Requests().size(), 1U);
    }
}
}   // namespace
