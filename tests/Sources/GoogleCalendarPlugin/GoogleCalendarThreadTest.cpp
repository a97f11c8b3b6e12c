// The Google Calendar source's sync thread against the fake Google on loopback: finding the
// configured calendar in the account's list and learning the palette of event colours.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"

namespace
{
const char* const c_Type = "Google Calendar (v3)";
const char* const c_ListPath = "/calendar/v3/users/me/calendarList";

std::string RequestLine(const CScriptedHttpServer::Request& request)
{
    return request.head.substr(0, request.head.find("\r\n"));
}

// The fake Google with an account whose access token is cached, and the calendar "Work" of
// that account with the settings it is given.
class CGoogleThreadFixture : public ::testing::Test
{
protected:
    CGoogleThreadFixture() : m_Server(true), m_Deployment(&m_Server)
    {
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", "Google Calendar", "TOKEN-planted");
        CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Calendar", "");
        CGoogleTransfer::ResetSessionId();
    }

    // A thread of the calendar "Work" whose group holds these lines besides the e-mail.
    std::unique_ptr<CGoogleCalendarThread> MakeThread(const std::string& lines)
    {
        m_Config = GoogleConfig(("[Google Calendar (v3)/Work]\nEmail=ann@example.org\n" + lines).c_str());
        m_Handler = std::make_unique<CGoogleCalendarHandler>(m_Config.get(), "Work", c_Type);
        return std::make_unique<CGoogleCalendarThread>(m_Handler.get(), m_Handler->DuplicateSettings());
    }

    CSourceApiRecorder m_Recorder;
    CScriptedHttpServer m_Server;
    CGoogleDeployment m_Deployment;
    std::unique_ptr<wxFileConfig> m_Config;
    std::unique_ptr<CGoogleCalendarHandler> m_Handler;
};

TEST_F(CGoogleThreadFixture, FindsTheConfiguredCalendarOrListsTheNames)
{
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(
                                    200, R"({"items":[{"id":"ann@example.org","summary":"Ann","timeZone":"Europe/Oslo"},)"
                                         R"({"id":"team#1@group.calendar.google.com","summary":"Team"},)"
                                         R"({"id":"w@example.org","summary":"Work"}]})")});
    const char* const names = "Ann\nTeam\nWork\n";
    const struct
    {
        const char* lines;
        const char* url;       // "" when the calendar stays unknown
        const char* message;   // what the user is told, after the title line; "" for nothing
    } cases[] = {
        {"", "ann@example.org", ""},
        {"Calendar=work\n", "w@example.org", ""},
        {"Calendar=Anything\nUID=TEAM%231@group.calendar.google.com\n", "team%231@group.calendar.google.com", ""},
        {"Calendar=Work\nUID=team#1@group.calendar.google.com\n", "", "Unable to find the chosen calendar (Work)."},
        {"Calendar=Home\nSuppressErrors=1\n", "",
         "Unable to find the chosen calendar (Home).\n\nAvailable calendars are:\n"},
        {"Calendar=https://calendar.google.com/calendar/u/0?cid=x\n", "",
         "It seems that you have entered a URL as the calendar name.\nYou need to use one of the names below "
         "instead:\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.lines);
        m_Recorder.Clear();
        auto thread = MakeThread(test.lines);
        EXPECT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread->GetGoogleCalendar().url, test.url);
        const auto messages = m_Recorder.Messages();
        if (*test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_EQ(messages[0].style, 260);
            const wxString text = messages[0].text;
            EXPECT_TRUE(text.Contains(wxString("] Google Calendar Error (Work)!\n") + test.message)) << text;
            EXPECT_TRUE(text.EndsWith(wxString(":\n") + names)) << text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
    }
    auto thread = MakeThread("Calendar=Ann\n");
    ASSERT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_OK);
    EXPECT_EQ(thread->GetGoogleCalendar().name, "Ann");
    EXPECT_EQ(thread->GetGoogleCalendar().timezone, "Europe/Oslo");

    // An account without calendars: a silent failure, the calendar unknown.
    m_Server.Script(c_ListPath, {CScriptedHttpServer::Answer(200, R"({"items":[]})")});
    m_Recorder.Clear();
    thread = MakeThread("");
    EXPECT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(thread->GetGoogleCalendar().url.IsEmpty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

TEST_F(CGoogleThreadFixture, PaletteColoursBecomeColourIds)
{
    CLogCapture capture(0x1F);
    m_Server.Script("/calendar/v3/colors",
                    {CScriptedHttpServer::Answer(
                         200, R"({"kind":"calendar#colors","calendar":{"1":{"background":"#ac725e"}},)"
                              R"("event":{"1":{"background":"#A4BDFC","foreground":"#1d1d1d"},)"
                              R"("5":{"background":"#123456"},"11":{"background":"#dc2127"},"4":{"background":"#ff887c"}}})"),
                     CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})")});
    auto thread = MakeThread("ColorMap/Blue=Work\n");
    EXPECT_EQ(thread->GetColors(), SOURCE_RESULT_OK);
    const CStringMap expected = {{"Blue", "1"}, {"Bold red", "11"}, {"Red", "4"}};
    EXPECT_EQ(thread->GetSettings().colorIndexMap, expected);
    bool unknown = false;
    for (const auto& line : m_Recorder.LogLines())
        unknown |= line.text.EndsWith(": Unknown color definition: #123456");
    EXPECT_TRUE(unknown);
    ASSERT_EQ(m_Server.Requests().size(), 1U);
    EXPECT_EQ(RequestLine(m_Server.Requests()[0]), "GET /calendar/v3/colors?key=KEY-planted&pp=0 HTTP/1.1");

    // A refused palette request only logs: no message, nothing mapped.
    m_Recorder.Clear();
    thread = MakeThread("ColorMap/Blue=Work\n");
    EXPECT_EQ(thread->GetColors(), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(thread->GetSettings().colorIndexMap.empty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}
}   // namespace
