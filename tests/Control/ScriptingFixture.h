#pragma once
// The scripting interface in a real sandboxed state on the control window's fixture: a context
// that hands out the test's skins, windows and managers, records the boxes, dialogs and
// browsers it is asked for, and helpers that run chunks and read Lua values.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "Application/Control/ScriptingInterface.h"
#include "Application/Model/ScriptState.h"
#include "Application/Model/Util.h"
#include "Application/Shell/DownloadThread.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "ControlWindowFixture.h"
#include "LogCapture.h"

class CTaskManager;

// The application as the scripting interface sees it: the test's state, skins and windows.
class CScriptContext : public CTestAppContext
{
public:
    lua_State* GetLuaState() override { return state ? state->Get() : nullptr; }
    SkinData* GetCurrentSkin() override { return skins.get(); }
    std::vector<CWindowContainer*> FindWindows(const wxString& name) override
    {
        // As the application names them: an optional skin name and "::", then an id; an id
        // without a copy number names the window and its copies.
        wxString skin;
        const wxString id = name.Contains("::") ? name.AfterFirst(':').AfterFirst(':') : name;
        if (name.Contains("::"))
            skin = name.BeforeFirst(':');
        std::vector<CWindowContainer*> found;
        for (const auto& window : windows)
        {
            wxString base;
            CUtil::SplitWindowID(window->GetID(), base, nullptr);
            if ((skin.empty() || skin.CmpNoCase(window->GetSkinName()) == 0) &&
                (window->GetID().CmpNoCase(id) == 0 || base.CmpNoCase(id) == 0))
                found.push_back(window.get());
        }
        return found;
    }
    CDownloadResult* StartDownload(wxEvtHandler* receiver, const wxString& url, int ref, const wxString& id,
                                   const wxString& skin, const wxString& data, int command) override
    {
        return CDownloadThread::Start(receiver, url, ref, id, skin, data, command);
    }
    int ShowScriptMessage(const wxString& text, long style) override
    {
        scriptMessages.push_back(wxString::Format("%s/%lx", text, style));
        return 5103;
    }
    void LaunchBrowser(const wxString& url) override { opened.push_back(url); }
    CTaskManager* GetTaskManager() override { return tasks; }
    CSkinManager* GetSkinManager() override { return skinManager; }
    void ReloadConfig() override { ++configReloads; }
    wxString ChooseFile(const wxString& message, const wxString& folder, const wxString& file, const wxString& wildcard,
                        long style) override
    {
        fileDialogs.push_back(wxString::Format("%s|%s|%s|%s|%lx", message, folder, file, wildcard, style));
        return chosenFile;
    }
    wxDateTime GetDisplayMonth() override { return displayMonth; }
    void SetDisplayMonth(const wxDateTime& date) override
    {
        CTestAppContext::SetDisplayMonth(date);
        displayMonth = wxDateTime(1, date.GetMonth(), date.GetYear());
    }

    std::unique_ptr<CScriptState> state;
    std::unique_ptr<SkinData> skins;
    std::vector<std::unique_ptr<CWindowContainer>> windows;
    std::vector<wxString> scriptMessages;
    std::vector<wxString> opened;
    CTaskManager* tasks = nullptr;
    CSkinManager* skinManager = nullptr;
    int configReloads = 0;
    std::vector<wxString> fileDialogs;   // message|folder|file|wildcard|style in hexadecimal
    wxString chosenFile;                 // what every file dialog answers; empty: cancelled
    wxDateTime displayMonth{1, wxDateTime::Dec, 2025};
};

class ScriptingTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_Scripts);
        m_Scripts.state = std::make_unique<CScriptState>();
        ASSERT_NE(nullptr, m_Scripts.state->Get());
        RegisterLuaFunctions(L());
        CAppContext::Install(&m_Scripts);
    }
    void TearDown() override
    {
        ControlWindowFixture::TearDown();   // the window tells its downloads to end
        EXPECT_TRUE(CDownloadThread::WaitForAll(5000));
        m_Scripts.state.reset();
    }

    lua_State* L() { return m_Scripts.state->Get(); }

    // Runs the chunk under the watchdog; the error message, or "" when it ran.
    std::string Lua(const std::string& chunk)
    {
        if (luaL_loadbufferx(L(), chunk.data(), chunk.size(), "=test", "t") != LUA_OK ||
            CScriptState::ProtectedCall(L(), 0, 0) != LUA_OK)
        {
            std::string message = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "(no message)";
            lua_pop(L(), 1);
            return message;
        }
        return "";
    }

    // The value of a Lua expression as text ("nil" for nil).
    std::string Value(const std::string& expression)
    {
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_loadstring(L(), chunk.c_str()) != LUA_OK || CScriptState::ProtectedCall(L(), 0, 1) != LUA_OK)
        {
            std::string message = lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return "error: " + message;
        }
        std::string value = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    // The real windows "Calendar" and its copy "Calendar.2" of the skin "MySkin", 100 x 80, in
    // the context's window list; false when one cannot be made.
    bool AddCalendarWindows()
    {
        for (const char* id : {"Calendar", "Calendar.2"})
        {
            auto window = std::make_unique<CWindowContainer>("MySkin", id);
            if (!window->Create())
                return false;
            window->SetSize(wxSize(100, 80));
            m_Scripts.windows.push_back(std::move(window));
        }
        return true;
    }

    // Fires every script timer there is now once, in order, as the toolkit would.
    void FireTimers()
    {
        std::vector<wxTimer*> timers;
        for (const auto& record : m_Window->GetScriptTimers())
            timers.push_back(record->timer.get());
        for (wxTimer* timer : timers)
        {
            wxTimerEvent event(*timer);
            m_Window->ProcessWindowEvent(event);
        }
    }

    CScriptContext m_Scripts;
};

// The text of the lines from the marker on, without their time prefix.
inline std::vector<std::string> LinesFrom(CLogCapture& log, const wxString& marker)
{
    std::vector<std::string> lines;
    bool found = false;
    for (const wxString& line : log.Lines())
    {
        const wxString text = line.AfterFirst(']').Mid(1);
        found = found || text == marker;
        if (found)
            lines.push_back(text.ToStdString());
    }
    return lines;
}
