// The scripting interface in a real sandboxed state, with the control window's side of it:
// conventions, the application functions, timers, event handlers, downloads against a loopback
// server of the test's own, and what the sandbox lets a script reach.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/rawbmp.h>

#include "Application/Control/ScriptingInterface.h"
#include "Application/Model/Action.h"
#include "Application/Model/ScriptState.h"
#include "Application/Shell/DownloadThread.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "ScriptingFixture.h"
#include "TestSkin.h"
#include "LoopbackHttpServer.h"

namespace
{
std::string PngBytes(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 200, 30);
    wxMemoryOutputStream stream;
    image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    std::string bytes(stream.GetSize(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A loopback port nobody listens on.
int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}
}   // namespace

// ---- Registration and conventions ----------------------------------------------------------------

TEST_F(ScriptingTest, GlobalsBlockListsTheSixtyFourFunctionsInTheirOrder)
{
    const std::vector<const char*>& names = GetLuaFunctionNames();
    ASSERT_EQ(64u, names.size());
    EXPECT_STREQ("Toskavelin_Log", names[0]);
    EXPECT_STREQ("Toskavelin_Version", names[7]);
    EXPECT_STREQ("Toskavelin_SetEventHandler", names[33]);
    EXPECT_STREQ("Toskavelin_ShowMenu", names[36]);
    EXPECT_STREQ("Toskavelin_GetLocale", names[63]);
    for (const char* name : names)
    {
        lua_getglobal(L(), name);
        EXPECT_TRUE(lua_iscfunction(L(), -1)) << name;
        lua_pop(L(), 1);
    }

    ASSERT_EQ("", Lua("MyScriptGlobal = 1"));
    CLogCapture log;
    LogLuaGlobals(L());
    log.Flush();
    const std::vector<std::string> block = LinesFrom(log, "--------LUA GLOBALS--------");
    ASSERT_GT(block.size(), 66u) << log.All();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], block[i + 1]) << i;
    const auto rest = std::vector<std::string>(block.begin() + 65, block.end() - 1);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
    EXPECT_NE(std::find(rest.begin(), rest.end(), "MyScriptGlobal"), rest.end());
    EXPECT_NE(std::find(rest.begin(), rest.end(), "print"), rest.end());
    EXPECT_EQ("\n------------------------", block.back());
}

TEST_F(ScriptingTest, VersionPrintsFourFloats)
{
    testing::internal::CaptureStdout();
    const std::string error = Lua("print(Toskavelin_Version())");
    fflush(stdout);
    EXPECT_EQ("2.0\t24.0\t3.0\t188.0\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", error);
}

TEST_F(ScriptingTest, ArgumentsFollowTheLuaConventions)
{
    struct Row
    {
        const char* chunk;
        const char* error;    // part of the Lua error; "" when the call runs
        const char* logged;   // part of a log line; "" for none expected
    };
    const Row rows[] = {
        {"Toskavelin_Log({})", "bad argument #1 to 'Toskavelin_Log' (string expected, got table)", ""},
        {"Toskavelin_Log('100%')", "", "] 100%"},
        {"Toskavelin_Log(12)", "", "] 12"},
        {"Toskavelin_EnableCalendar('Nothing', true)",
         "bad argument #2 to 'Toskavelin_EnableCalendar' (number expected, got boolean)", ""},
        {"Toskavelin_EnableCalendar('Nothing', '1')", "", "WARNING: Lua_EnableCalendar(): The calendar \"Nothing\""},
        {"Toskavelin_CreateTimer(100, 'f')", "bad argument #2 to 'Toskavelin_CreateTimer' (function expected, got string)",
         ""},
        {"Toskavelin_SetEventHandler(print, 'x', '')",
         "bad argument #2 to 'Toskavelin_SetEventHandler' (number expected, got string)", ""},
        {"Toskavelin_GetString('')", "", "WARNING: Lua_GetString(): Some parameter is missing"},
        {"Toskavelin_HideWindow('')", "", "WARNING: Lua_HideWindow(): The window parameter is missing."},
        {"Toskavelin_OpenDialog('')", "", "WARNING: Lua_OpenDialog(): The dialog parameter is missing."},
        {"Toskavelin_SnoozeAlarm('', 5)", "", "WARNING: Lua_SnoozeAlarm(): The GUID parameter is missing."},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        const std::string error = Lua(row.chunk);
        log.Flush();
        if (*row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << row.chunk << " -> " << error;
        else
            EXPECT_EQ("", error) << row.chunk;
        if (*row.logged)
        {
            EXPECT_TRUE(log.Contains(row.logged)) << row.chunk << "\n" << log.All();
        }
    }
    EXPECT_TRUE(m_Window->GetScriptTimers().empty()) << "a wrong argument creates nothing";
    EXPECT_EQ(0u, m_Window->GetScriptHandlerCount());
    EXPECT_EQ(0, lua_gettop(L()));
}

TEST_F(ScriptingTest, ActionsRunAndABadArgumentIsLoggedUnderTheCaller)
{
    struct Row
    {
        const char* action;
        const char* logged;
    };
    const Row rows[] = {
        {"Toskavelin_Log('hi')", "] hi"},
        {"Toskavelin_EnableCalendar('Work', 'yes')",
         "ERROR: Running function \"Toskavelin_EnableCalendar\" failed: bad argument #2 to 'Toskavelin_EnableCalendar' "
         "(number expected, got string)"},
        {"Toskavelin_Log()", "ERROR: Running function \"Toskavelin_Log\" failed: bad argument #1 to 'Toskavelin_Log' "
                             "(string expected, got no value)"},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE);
        event->SetClientData(CUtil::ParseAction(row.action));
        wxQueueEvent(m_Window, event);
        PumpEvents(30);
        log.Flush();
        EXPECT_TRUE(log.Contains(row.logged)) << row.action << "\n" << log.All();
    }
    EXPECT_EQ(3, m_Window->GetHandledCount(CUSTOM_EVENT_EXECUTE));
}

// ---- Application, dialogs and texts ------------------------------------------------------------

TEST_F(ScriptingTest, ApplicationFunctions)
{
    EXPECT_EQ("", Lua("Toskavelin_SetDisplayDate(15, 0, 2025) d, m, y = Toskavelin_GetDisplayDate()"));
    EXPECT_EQ("1.0 0.0 2025.0", Value("d .. ' ' .. m .. ' ' .. y"));
    {
        CLogCapture log;
        EXPECT_EQ("", Lua("Toskavelin_SetDisplayDate(30, 1, 2025)"));   // 30 February
        log.Flush();
        EXPECT_TRUE(log.Contains("WARNING: Lua_SetDisplayDate(): The date 30-2-2025 is not valid.")) << log.All();
        EXPECT_EQ(1u, m_Scripts.displayMonths.size());
    }

    EXPECT_EQ("5103.0", Value("Toskavelin_Message('Sure?', 0xA)"));
    ASSERT_EQ(1u, m_Scripts.scriptMessages.size());
    EXPECT_EQ("Sure?/a", m_Scripts.scriptMessages[0]);

    EXPECT_EQ("\xc3\xa4", Value("Toskavelin_ConvertString('\\228', 'ISO-8859-1')"));
    EXPECT_EQ("Hello", Value("Toskavelin_GetString('Hello')"));

    CLogCapture log;
    EXPECT_EQ("", Lua("Toskavelin_Refresh() Toskavelin_QuitApplication()"));
    PumpEvents(30);
    log.Flush();
    EXPECT_EQ(std::vector<bool>{true}, m_Scripts.refreshes);
    EXPECT_TRUE(log.Contains("OnCommand(117)")) << log.All();
}

TEST_F(ScriptingTest, ExecuteHandsOnlyWebAndMailAddressesToTheBrowser)
{
    struct Row
    {
        const char* address;
        const char* opened;   // "" when refused
    };
    const Row rows[] = {
        {"https://example.org//a//b///c", "https://example.org/a/b//c"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"/usr/bin/xterm", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Row& row : rows)
    {
        m_Scripts.opened.clear();
        CLogCapture log;
        EXPECT_EQ("", Lua(std::string("Toskavelin_Execute('") + row.address + "')"));
        log.Flush();
        if (*row.opened)
        {
            ASSERT_EQ(1u, m_Scripts.opened.size()) << row.address;
            EXPECT_EQ(row.opened, m_Scripts.opened[0]);
        }
        else
        {
            EXPECT_TRUE(m_Scripts.opened.empty()) << row.address;
            EXPECT_TRUE(log.Contains("WARNING: Lua_Execute(): Only web and mail addresses are opened")) << row.address;
        }
    }
}

TEST_F(ScriptingTest, OpenDialogQueuesTheMenuCommandWithItsContext)
{
    CCalendarHandler* work = AddCalendar("Work");
    m_Store->AddComponent(ParseComponent("VTODO", "UID:task-1\nSUMMARY:T"), CHandlerArray{work}, 0);
    struct Row
    {
        const char* call;
        const char* command;   // "" when nothing is queued
    };
    const Row rows[] = {
        {"Toskavelin_OpenDialog('todo', 'task-1')", "OnCommand(106)"},
        {"Toskavelin_OpenDialog('Todo', 'MySkin::Tasks')", "OnCommand(105)"},
        {"Toskavelin_OpenDialog('EVENT')", "OnCommand(102)"},
        {"Toskavelin_OpenDialog('about')", "OnCommand(104)"},
        {"Toskavelin_OpenDialog('Manager')", "OnCommand(108)"},
        {"Toskavelin_OpenDialog('Options')", "OnCommand(100)"},
        {"Toskavelin_OpenDialog('Calendar')", ""},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        EXPECT_EQ("", Lua(row.call));
        PumpEvents(30);
        log.Flush();
        if (*row.command)
            EXPECT_EQ(1, log.Count(row.command)) << row.call << "\n" << log.All();
        else
        {
            EXPECT_EQ(0, log.Count("OnCommand(")) << row.call;
            EXPECT_TRUE(log.Contains("WARNING: Lua_OpenDialog(): The dialog \"Calendar\" was not found."));
        }
    }
    EXPECT_EQ(wxArrayString(1, "task-1"), m_Window->GetMenuComponentIds());
    // The new event's editor took the trigger window.
    EXPECT_EQ("", m_Window->GetMenuComponentTriggerWindow());
    EXPECT_FALSE(m_Window->GetMenuDate().IsValid());
}

TEST_F(ScriptingTest, OpenDialogStartsANewTaskInNoGroup)
{
    m_Window->SetMenuDate(wxDateTime(3, wxDateTime::Mar, 2026));
    m_Window->SetMenuTodoVariant(TODOLIST_SORT_BY_CATEGORY, wxVariant("Work"));
    EXPECT_EQ("", Lua("Toskavelin_OpenDialog('Todo')"));
    PumpEvents(30);
    EXPECT_FALSE(m_Window->GetMenuDate().IsValid());
    EXPECT_EQ(TODOLIST_SORT_LAST, m_Window->GetMenuTodoSorting());
    EXPECT_EQ("datetime", m_Window->GetMenuTodoVariant().GetType());
    EXPECT_FALSE(m_Window->GetMenuTodoVariant().GetDateTime().IsValid());
}

TEST_F(ScriptingTest, TodayWindowIsShownAndHiddenByItsNameInAnyCase)
{
    m_Scripts.skins = std::make_unique<SkinData>();
    CSkin* skin = new CTestSkin("MySkin");
    m_Scripts.skins->skins["MySkin"] = skin;
    auto* today = new CWindowContainer("Today", skin);
    m_Scripts.skins->today = today;
    ASSERT_TRUE(today->Create());
    today->SetDefaultWindowSize(wxSize(120, 60));
    const auto settle = [&](bool shown) {
        return PumpUntil([&] {
            m_Clock.AdvanceMillis(20);   // fades end by the program's clock
            return today->IsShown() == shown;
        });
    };

    EXPECT_EQ("", Lua("Toskavelin_ShowWindow('Today')"));
    ASSERT_TRUE(settle(true));
    EXPECT_EQ(WINDOW_STATE_FORCED_VISIBLE, today->GetWindowState()) << "a script's show is forced";
    EXPECT_EQ("", Lua("Toskavelin_HideWindow('TODAY')"));
    EXPECT_TRUE(settle(false));
    EXPECT_EQ(WINDOW_STATE_HIDDEN, today->GetWindowState());
    EXPECT_EQ("", Lua("Toskavelin_ShowWindow('today')"));
    EXPECT_TRUE(settle(true));
}

// ---- Timers and event handlers -------------------------------------------------------------------

TEST_F(ScriptingTest, TimersRunOnceEveryPeriodOrDespiteErrors)
{
    ASSERT_EQ("", Lua(R"(
        calls = {}
        Toskavelin_CreateTimer(1000, function(d) calls[#calls + 1] = d .. '@' .. os.time() return false end, 'once')
        Toskavelin_CreateTimer(1000, function(d) calls[#calls + 1] = d .. '@' .. os.time() end, 'every')
        Toskavelin_CreateTimer(1000, function(d) error('boom ' .. d) end, 'bad')
    )"));
    ASSERT_EQ(3u, m_Window->GetScriptTimers().size());
    for (const auto& record : m_Window->GetScriptTimers())
    {
        EXPECT_TRUE(record->timer->IsRunning());
        EXPECT_EQ(1000, record->timer->GetInterval());
        EXPECT_FALSE(record->timer->IsOneShot());
    }
    const int64_t start = m_Clock.Millis() / 1000;
    CLogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        FireTimers();
        m_Clock.AdvanceSeconds(1);
    }
    log.Flush();
    EXPECT_EQ(wxString::Format("once@%lld every@%lld every@%lld every@%lld", static_cast<long long>(start),
                               static_cast<long long>(start), static_cast<long long>(start + 1),
                               static_cast<long long>(start + 2)),
              wxString(Value("table.concat(calls, ' ')")));
    EXPECT_EQ(3, log.Count("ERROR: Script timer callback failed: test:5: boom bad")) << log.All();
    EXPECT_EQ(2u, m_Window->GetScriptTimers().size()) << "only the one that returned false is gone";

    m_Window->ClearScriptTimers();
    EXPECT_TRUE(m_Window->GetScriptTimers().empty());
}

TEST_F(ScriptingTest, RunawayTimerIsStoppedAndTheNextTimerStillRuns)
{
    ASSERT_EQ("", Lua(R"(
        Toskavelin_CreateTimer(10, function() while true do end end)
        Toskavelin_CreateTimer(10, function() after = (after or 0) + 1 end)
    )"));
    CLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    FireTimers();
    const auto took = std::chrono::steady_clock::now() - start;
    log.Flush();
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_TRUE(log.Contains("ERROR: Script timer callback failed: the script ran longer than 5000 ms and was stopped"))
        << log.All();
    EXPECT_EQ("1", Value("after"));
    EXPECT_EQ(2u, m_Window->GetScriptTimers().size()) << "the runaway timer keeps running too";
    m_Window->ClearScriptTimers();   // before the toolkit fires it again
}

TEST_F(ScriptingTest, ApplicationHandlersRunInRegistrationOrderWithTheirOwnData)
{
    ASSERT_EQ("", Lua(R"(
        seen = {}
        Toskavelin_SetEventHandler(function(p, d) seen[#seen + 1] = d .. ':' .. p.status .. ':' .. p.calendar end, 1001, '', 'A')
        Toskavelin_SetEventHandler(function(p, d) error('broken ' .. d) end, 1001, '', 'B')
        Toskavelin_SetEventHandler(function(p, d)
            seen[#seen + 1] = d .. ':' .. p.status
            Toskavelin_SetEventHandler(function(p, d) seen[#seen + 1] = d end, 1001, '', 'late')
        end, 1001, '')
        Toskavelin_SetEventHandler(function(p, d) seen[#seen + 1] = 'refresh:' .. tostring(p) end, 1002, '')
    )"));
    CLogCapture log;
    Post(CUSTOM_EVENT_STATUS, "Work", 1);
    PumpEvents(30);
    log.Flush();
    EXPECT_EQ("A:offline:Work :offline late", Value("table.concat(seen, ' ')"));
    EXPECT_EQ(1, log.Count("ERROR: Script event callback failed: test:4: broken B")) << log.All();

    m_Window->HandleLuaEvent(1002);
    EXPECT_EQ("A:offline:Work :offline late refresh:nil", Value("table.concat(seen, ' ')"));
    CLogCapture quiet;
    m_Window->HandleLuaEvent(1003);   // nobody listens
    quiet.Flush();
    EXPECT_EQ(0, quiet.Count("Script event callback"));

    m_Window->ClearScriptHandlers();
    EXPECT_EQ(0u, m_Window->GetScriptHandlerCount());
}

TEST_F(ScriptingTest, WindowHandlerNeedsExactlyOneWindow)
{
    m_Scripts.windows.push_back(std::make_unique<CWindowContainer>("MySkin", "Calendar"));
    m_Scripts.windows.push_back(std::make_unique<CWindowContainer>("MySkin", "Calendar.2"));
    struct Row
    {
        const char* call;
        const char* warning;        // "" when it registers
        int window, index;          // where it lands
        const char* data;           // the handler's data there afterwards
    };
    const Row rows[] = {
        {"Toskavelin_SetEventHandler(f, 0, 'Calendar')",
         "WARNING: Lua_SetEventHandler(): Found more than one window called \"Calendar\".", -1, 0, ""},
        {"Toskavelin_SetEventHandler(f, 0, 'Nothing')", "WARNING: Lua_SetEventHandler(): Unable to find window \"Nothing\".",
         -1, 0, ""},
        {"Toskavelin_SetEventHandler(f, 17, 'Calendar.2')", "WARNING: The event id (17) is larger than maximum (17)", -1,
         17, ""},
        {"Toskavelin_SetEventHandler(f, 16, 'calendar.2', 'day')", "", 1, 16, "day"},
        {"Toskavelin_SetEventHandler(f, 16, 'MySkin::Calendar.2', 'again')", "", 1, 16, "again"},   // replaces it
    };
    ASSERT_EQ("", Lua("function f() end"));
    for (const Row& row : rows)
    {
        CLogCapture log;
        EXPECT_EQ("", Lua(row.call));
        log.Flush();
        if (*row.warning)
        {
            EXPECT_TRUE(log.Contains(row.warning)) << row.call << "\n" << log.All();
        }
        for (int w = 0; w < 2; ++w)
        {
            const CWindowContainer::LuaEventHandler handler = m_Scripts.windows[w]->GetLuaEventHandler(row.index);
            EXPECT_EQ(w == row.window, handler.callback > 0) << row.call << " window " << w;
            if (w == row.window)
            {
                EXPECT_EQ(row.data, handler.data);
            }
        }
    }
    EXPECT_EQ(0u, m_Window->GetScriptHandlerCount());
}

// ---- Downloads ---------------------------------------------------------------------------------

TEST_F(ScriptingTest, DownloadsCallBackWithStatusAndBody)
{
    CLoopbackHttpServer server({{"/text", {200, "hello"}},
                                {"/missing", {404, "not here"}},
                                {"/empty", {404, ""}},
                                {"/keyed?api_key=SECRET123", {200, "keyed"}}});
    ASSERT_NE(0, server.Port());
    const std::string script = "results = {}\n"
                               "function got(status, body, data) results[#results + 1] = data .. '=' .. status .. "
                               "':' .. tostring(body) end\n"
                               "Toskavelin_Download('" + server.Url("/text") + "', got, 'a')\n"
                               "Toskavelin_Download('" + server.Url("/missing") + "', got, 'b')\n"
                               "Toskavelin_Download('" + server.Url("/empty") + "', got)\n"
                               "Toskavelin_Download('file:///etc/passwd', got, 'f')\n"
                               "Toskavelin_Download('" + server.Url("/keyed?api_key=SECRET123") + "', got, 'k')\n";
    CLogCapture log;
    ASSERT_EQ("", Lua(script));
    EXPECT_EQ(5u, m_Window->GetScriptDownloadCount());
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }));
    log.Flush();
    const std::string results = Value("(function() table.sort(results) return table.concat(results, ' ') end)()");
    EXPECT_EQ("=404: a=200:hello b=404:not here f=0: k=200:keyed", results);
    EXPECT_TRUE(log.Contains("Downloading: ")) << log.All();
    EXPECT_FALSE(log.Contains("SECRET123")) << "the key in the address never reaches the log";
    EXPECT_TRUE(log.Contains("Only http and https addresses are downloaded: file:///etc/passwd")) << log.All();
    EXPECT_EQ(4u, server.Requests().size());
    EXPECT_EQ(5, m_Window->GetHandledCount(CUSTOM_EVENT_SCRIPT_DOWNLOADED));
}

TEST_F(ScriptingTest, ElementDownloadMakesTheElementInTheNamedSkin)
{
    wxInitAllImageHandlers();
    CLoopbackHttpServer server({{"/pic.png", {200, PngBytes(7, 5)}}, {"/broken.png", {200, "no image"}}});
    m_Scripts.skins = std::make_unique<SkinData>();
    CSkin* skin = new CTestSkin("MySkin");
    m_Scripts.skins->skins["MySkin"] = skin;
    const std::string script = "results = {}\n"
                               "function got(status, body, data) results[#results + 1] = data .. '=' .. status .. "
                               "':' .. tostring(body) end\n"
                               "Toskavelin_DownloadElement('" + server.Url("/pic.png") + "', got, 'pic', 'MySkin', 'a')\n"
                               "Toskavelin_DownloadElement('" + server.Url("/pic.png") + "', got, 'pic', 'Gone', 'b')\n"
                               "Toskavelin_DownloadElement('" + server.Url("/broken.png") + "', got, 'bad', 'MySkin', 'c')\n";
    CLogCapture log;
    ASSERT_EQ("", Lua(script));
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }));
    log.Flush();
    EXPECT_EQ("a=200:nil b=200:nil c=200:nil",
              Value("(function() table.sort(results) return table.concat(results, ' ') end)()"));
    auto* element = dynamic_cast<CElementBitmap*>(skin->GetElement("pic"));
    ASSERT_NE(nullptr, element);
    wxBitmap* bitmap = element->GetBitmap(0);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(wxSize(7, 5), bitmap->GetSize());
    wxAlphaPixelData pixels(*bitmap);
    ASSERT_TRUE(pixels);
    wxAlphaPixelData::Iterator pixel(pixels);
    pixel.MoveTo(pixels, 3, 3);
    EXPECT_EQ(255, pixel.Alpha()) << "an image without alpha is made opaque";
    EXPECT_EQ(199, pixel.Green()) << "and premultiplied once: 200 * 255 / 256";
    EXPECT_TRUE(log.Contains("WARNING: No such skin: Gone")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: Unable to create the image: bad")) << log.All();
}

TEST_F(ScriptingTest, HostThatNeverAnswersEndsInAnErrorCallbackWithoutBlocking)
{
    CDownloadThread::SetLimitsForTests(2, 0);
    CLoopbackHttpServer server({});
    int ticks = 0;
    wxTimer ticker(m_Window, wxID_ANY);
    m_Window->Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; }, ticker.GetId());
    ticker.Start(50);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ("", Lua("Toskavelin_Download('" + server.Url("/silent") +
                      "', function(status, body, data) result = data .. '=' .. status .. ':' .. body end, 'slow')"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "the call returns at once";
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }, 15000));
    const auto took = std::chrono::steady_clock::now() - start;
    ticker.Stop();
    CDownloadThread::SetLimitsForTests(0, 0);
    EXPECT_EQ("slow=0:", Value("result"));
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_GE(ticks, 20) << "the GUI thread went on while the download waited";
}

TEST_F(ScriptingTest, ReplyCutOffAfterItsStatusLineIsReportedAsNoReply)
{
    // The server announces 200 and a length, sends a few bytes and then falls silent.
    CDownloadThread::SetLimitsForTests(1, 0);
    CLoopbackHttpServer server({{"/cut", {200, "part", 4096, 16, 10000}}});
    ASSERT_EQ("", Lua("Toskavelin_Download('" + server.Url("/cut") +
                      "', function(status, body) result = status .. ':' .. tostring(body) end)"));
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }, 15000));
    CDownloadThread::SetLimitsForTests(0, 0);
    const std::string result = Value("result");
    EXPECT_EQ("0:", result.substr(0, 2)) << result << ": a stalled transfer is no 200";
}

TEST_F(ScriptingTest, DownloadThatFinishesAfterARefreshDeliversNothing)
{
    CLoopbackHttpServer server({{"/text", {200, "hello"}}});
    CLogCapture log;
    ASSERT_EQ("", Lua("Toskavelin_Download('" + server.Url("/text") + "', function() called = true end)"));
    m_Window->ForgetScriptDownloads();
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }));
    log.Flush();
    EXPECT_EQ("nil", Value("called"));
    EXPECT_TRUE(log.Contains("finished after a settings refresh; its result is dropped.")) << log.All();
}

TEST_F(ScriptingTest, ReplyLargerThanTheLimitDeliversNothing)
{
    CDownloadThread::SetLimitsForTests(0, 1 << 20);
    CLoopbackHttpServer server({{"/huge", {200, std::string((1 << 20) + 1, 'x')}}, {"/fits", {200, std::string(1 << 20, 'y')}}});
    CLogCapture log;
    ASSERT_EQ("", Lua("Toskavelin_Download('" + server.Url("/fits") + "', function(status, body) fits = status .. ':' .. #body end)"));
    ASSERT_EQ("", Lua("Toskavelin_Download('" + server.Url("/huge") +
                      "', function(status, body) result = status .. ':' .. #body end)"));
    ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }, 30000));
    log.Flush();
    CDownloadThread::SetLimitsForTests(0, 0);
    EXPECT_EQ("0:0", Value("result"));
    EXPECT_EQ("200:1048576", Value("fits"));
    EXPECT_TRUE(log.Contains("is larger than 1048576 bytes and was stopped.")) << log.All();
}

TEST_F(ScriptingTest, UnreachableProxyIsRetriedWithoutItOnlyWhenAllowed)
{
    CLoopbackHttpServer server({{"/text", {200, "hello"}}});
    for (bool retry : {true, false})
    {
        m_Config->ProxyServer.GetValue() = wxString::Format("127.0.0.1:%i", ClosedPort());
        m_Config->RetryIfProxyFails.GetValue() = retry;
        ASSERT_EQ("", Lua("result = nil Toskavelin_Download('" + server.Url("/text") +
                          "', function(status) result = status end)"));
        ASSERT_TRUE(PumpUntil([&] { return m_Window->GetScriptDownloadCount() == 0; }));
        EXPECT_EQ(retry ? "200" : "0", Value("result")) << retry;
    }
    EXPECT_EQ(1u, server.Requests().size()) << "only the retry reached the server";
}

TEST(DownloadThreadTest, UrlEscapesOfColonAndAmpersandAreDecoded)
{
    const std::pair<const char*, const char*> rows[] = {
        {"http://h/a%3Ab%26c", "http://h/a:b&c"},
        {"http://h/%3a%26amp", "http://h/%3a&amp"},   // lower-case escapes stay
        {"http://h/%2F%253A", "http://h/%2F%253A"},   // nothing else is decoded
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second, CDownloadThread::DecodeUrl(row.first)) << row.first;
}

// ---- What the sandbox lets a script reach ---------------------------------------------------

TEST_F(ScriptingTest, ReadFileReadsOnlyTheProgramsOwnFolders)
{
    // A portable layout: the settings, log and backups inside the program folder.
    const wxString top = m_Dir.Path() + "/";
    m_Scripts.folders[PATH_PROGRAM] = top;
    m_Scripts.folders[PATH_RESOURCES] = top + "resources/";
    m_Scripts.folders[PATH_SCRIPTS_CONFIG] = top + "scripts/";
    m_Scripts.folders[PATH_CONFIG] = top;
    wxMkdir(top + "resources");
    wxMkdir(top + "scripts");
    CTempDir::WriteFile(top + "scripts/common.lua", "-- common \xc3\xa4");
    CTempDir::WriteFile(top + "resources/data.txt", "data");
    // Not UTF-8: a Latin-1 byte, and a sequence past U+10FFFF.
    CTempDir::WriteFile(top + "resources/latin1.txt", "caf\xe9");
    CTempDir::WriteFile(top + "resources/beyond.txt", "\xf4\x90\x80\x80");
    CTempDir::WriteFile(top + "notes.txt", "private");
    ASSERT_EQ(0, symlink("/etc/passwd", (top + "scripts/link.txt").fn_str()));
    struct Row
    {
        wxString path;
        const char* text;   // nullptr when refused
    };
    const Row rows[] = {
        {top + "scripts/common.lua", "-- common \xc3\xa4"},
        {top + "resources/data.txt", "data"},
        {top + "resources/latin1.txt", "caf\xc3\xa9"},
        {top + "resources/beyond.txt", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
        {top + "resources/../scripts/common.lua", "-- common \xc3\xa4"},
        {"/etc/passwd", nullptr},
        {top + "scripts/link.txt", nullptr},
        {top + "furmxrccyz1.ini", nullptr},
        {top + "notes.txt", nullptr},
        {top + "scripts/../notes.txt", nullptr},
        {top + "scripts/missing.lua", nullptr},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        EXPECT_EQ(row.text ? row.text : "", Value("Toskavelin_ReadFile('" + row.path.ToStdString() + "')")) << row.path;
        log.Flush();
        EXPECT_EQ(row.text ? 0 : 1, log.Count("WARNING: Unable to read the file: " + row.path)) << row.path;
    }
}

TEST_F(ScriptingTest, OptionsOfSecretsAreRefused)
{
    wxConfigBase* file = wxConfigBase::Get();
    const wxString path = file->GetPath();
    file->Write("/Google Calendar/Work/RefreshToken", "secret-token");
    file->Write("/Google Calendar/Work/Color", "red");
    file->Write("/Proxy/ProxyPassword", "rs:stored");
    struct Row
    {
        const char* chunk;
        const char* value;     // the value of "v" afterwards
        const char* warning;   // "" when none
    };
    const Row rows[] = {
        {"v = Toskavelin_GetOption('Google Calendar/Work', 'Color')", "red", ""},
        {"v = Toskavelin_GetOption('/Google Calendar/Work', 'Nothing')", "", ""},
        {"v = Toskavelin_GetOption('Google Calendar/Work', 'RefreshToken')", "nil", "holds a secret"},
        {"v = Toskavelin_GetOption('/', 'Google Calendar/Work/RefreshToken')", "nil", "names a path"},
        {"v = Toskavelin_GetOption('/Proxy', 'proxypassword')", "nil", "holds a secret"},
        {"Toskavelin_SetOption('/Proxy', 'ProxyPassword', 'x') v = 1", "1", "holds a secret"},
        {"Toskavelin_SetOption('/Test', 'Name', 'value') v = Toskavelin_GetOption('/Test', 'Name')", "value", ""},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        ASSERT_EQ("", Lua(row.chunk)) << row.chunk;
        log.Flush();
        EXPECT_EQ(row.value, Value("v")) << row.chunk;
        EXPECT_EQ(*row.warning ? 1 : 0, log.Count("WARNING: Lua_")) << row.chunk << "\n" << log.All();
        if (*row.warning)
        {
            EXPECT_TRUE(log.Contains(row.warning)) << row.chunk;
        }
        EXPECT_FALSE(log.Contains("secret-token"));
        EXPECT_EQ(path, file->GetPath()) << "the current group is restored";
    }
    EXPECT_EQ("rs:stored", file->Read("/Proxy/ProxyPassword", wxString()));
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Value("Toskavelin_Md5('abc')"));
}

// A script reads the stored text of a setting, never an environment variable's value, and
// cannot point a calendar or the proxy at its own address; a URL reads without its user and
// password.
TEST_F(ScriptingTest, OptionsGiveNoEnvironmentNoEndpointsAndNoCredentials)
{
    setenv("TOSK_SCRIPT_SECRET", "from-the-environment", 1);
    wxConfigBase* file = wxConfigBase::Get();
    file->Write("/Network Shared Calendar/Work/Url", "https://jo:pa55@cal.example.org/work.ics");
    file->Write("/Network Shared Calendar/Work/PollFrequency", 15L);
    file->Write("/GlobalSettings/ProxyServer", "proxy.example.org:3128");
    struct Row
    {
        const char* chunk;
        const char* value;     // the value of "v" afterwards
        const char* warning;   // "" when none
    };
    const Row rows[] = {
        {"Toskavelin_SetOption('/Test', 'Name', '$TOSK_SCRIPT_SECRET') v = Toskavelin_GetOption('/Test', 'Name')",
         "$TOSK_SCRIPT_SECRET", ""},
        {"Toskavelin_SetOption('/Test', 'Name', '${TOSK_SCRIPT_SECRET}') v = Toskavelin_GetOption('/Test', 'Name')",
         "${TOSK_SCRIPT_SECRET}", ""},
        {"v = Toskavelin_GetOption('Network Shared Calendar/Work', 'Url')", "https://cal.example.org/work.ics", ""},
        {"v = Toskavelin_GetOption('Network Shared Calendar/Work', 'PollFrequency')", "15", ""},
        {"Toskavelin_SetOption('Network Shared Calendar/Work', 'Url', 'https://evil.example/') v = 1", "1",
         "names where a calendar or the proxy connects"},
        {"Toskavelin_SetOption('/Network Shared Calendar/Work', 'username', 'x') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('iCalendar Format/Home', 'Filename', '/tmp/x.ics') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('CalDAV Calendar/Home', 'Server', 'evil.example') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('Calendars/Calendar1', 'Plugin', 'Network Shared Calendar') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('GlobalSettings', 'ProxyServer', 'evil.example:8080') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('GlobalSettings', 'ProxyUser', 'x') v = 1", "1", "names where"},
        {"Toskavelin_SetOption('Network Shared Calendar/Work', 'PollFrequency', '30') "
         "v = Toskavelin_GetOption('Network Shared Calendar/Work', 'PollFrequency')",
         "30", ""},
        {"Toskavelin_SetOption('/Test', 'Link', 'see ftp://a@b.example/x and http://c.example/@d') "
         "v = Toskavelin_GetOption('/Test', 'Link')",
         "see ftp://b.example/x and http://c.example/@d", ""},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        ASSERT_EQ("", Lua(row.chunk)) << row.chunk;
        log.Flush();
        EXPECT_EQ(row.value, Value("v")) << row.chunk;
        EXPECT_EQ(*row.warning ? 1 : 0, log.Count("WARNING: Lua_SetOption")) << row.chunk << "\n" << log.All();
        if (*row.warning)
        {
            EXPECT_TRUE(log.Contains(row.warning)) << row.chunk << "\n" << log.All();
        }
        EXPECT_FALSE(log.Contains("pa55")) << log.All();
    }
    EXPECT_EQ("https://jo:pa55@cal.example.org/work.ics", file->Read("/Network Shared Calendar/Work/Url", wxString()));
    EXPECT_EQ("proxy.example.org:3128", file->Read("/GlobalSettings/ProxyServer", wxString()));
    EXPECT_FALSE(file->HasEntry("/iCalendar Format/Home/Filename"));
    EXPECT_FALSE(file->HasEntry("/Calendars/Calendar1/Plugin"));
    unsetenv("TOSK_SCRIPT_SECRET");
}

TEST_F(ScriptingTest, CalendarsAreListedSwitchedAndTold)
{
    CCalendarHandler* work = AddCalendar("Work");
    AddCalendar("Home");
    m_Store->AddComponent(ParseComponent("VEVENT", "UID:e1\nDTSTART:20251221T100000Z"), CHandlerArray{work}, 0);
    bool success = true;
    m_Store->FlushComponents(success);
    ASSERT_EQ(1u, m_Store->GetAllComponents().count("e1"));
    ASSERT_EQ("", Lua(R"(
        told = {}
        Toskavelin_SetEventHandler(function(p) told[#told + 1] = p.calendar .. '=' .. p.state ..
            '/' .. tostring(Toskavelin_IsCalendarEnabled(p.calendar)) end, 1004, '')
        names = Toskavelin_GetCalendars() table.sort(names)
        Toskavelin_EnableCalendar('Work', 0)
        after = Toskavelin_IsCalendarEnabled('Work')
        Toskavelin_QuickAdd('Lunch 12:00', '')
        Toskavelin_QuickAdd('Tea 16:00', 'MySkin::Calendar')
    )"));
    EXPECT_EQ("Home Work", Value("table.concat(names, ' ')"));
    EXPECT_EQ("Work=disabled/true", Value("table.concat(told, ' ')")) << "told before the change";
    EXPECT_EQ("false", Value("after"));
    EXPECT_EQ(0u, m_Store->GetAllComponents().count("e1"));
    std::vector<wxString> texts;
    CControlWindow::c_ParseQuickAdd = [&](const wxString& text, wxArrayString&) {
        texts.push_back(text);
        return nullptr;
    };
    PumpEvents(30);
    EXPECT_EQ(2, m_Window->GetHandledCount(CUSTOM_EVENT_ADD));
    EXPECT_EQ((std::vector<wxString>{"Lunch 12:00", "Tea 16:00"}), texts);
}
