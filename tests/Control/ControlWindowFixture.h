/*
 * Builds a real control window over a temporary folder, settings file, calendar store and plugin
 * table, and puts a recording application behind it. What the window asks for goes through the
 * installed context into vectors that a test reads back. SetUp fills and installs the context
 * before it makes the window, and TearDown takes the window away first, because the context holds
 * plain pointers it does not own. Events sent with Post wait in the queue until the test pumps
 * them, so a test can look at the state before and after they are handled.
 */
#pragma once
// A control window on a store, settings file and folders of the test's own, reached through an
// installed CAppContext that records what the window asks of the application and answers its
// boxes. The tick timer is stopped: tests drive the tick and the timers themselves.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Settings/Config.h"
#include "Plugins/Common/API.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestMain.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Model/TimeConverter.h"

// A calendar whose reads are counted (from the GUI thread only).
class CCountingHandler : public CCalendarHandler
{
public:
    CCountingHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
    }
    bool Read() override
    {
        ++reads;
        return true;
    }
    int reads = 0;
};

// SetUp registers this for the plugin name that AddCalendar passes, which is what makes the
// static_cast there valid.
inline CCalendarHandler* MakeCountingHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCountingHandler(config, name, plugin);
}

// One component from its property lines ("UID:a\nSUMMARY:b").
inline icalcomponent* ParseComponent(const std::string& kind, const std::string& lines)
{
    // The last property line needs no newline of its own: kind VEVENT and lines UID:a give
    // BEGIN:VEVENT, UID:a and END:VEVENT on three lines. The caller gets a new component.
    const std::string text = "BEGIN:" + kind + "\n" + lines + "\nEND:" + kind + "\n";
    return icalparser_parse_string(text.c_str());
}

inline std::string PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    // A null component and an absent property both end as the same placeholder text, so a
    // comparison fails readably instead of crashing.
    icalproperty* property = component ? icalcomponent_get_first_property(component, kind) : nullptr;
    const char* text = property ? icalproperty_get_value_as_string(property) : nullptr;
    return text ? text : "<none>";
}

class CTestAppContext : public CAppContext
{
public:
    struct Redraw
    {
        bool background, monthOnly;
    };
    struct Box
    {
        wxString title, message;
    };

    bool HasApplication() override { return hasApplication; }
    CCalendarManager* GetCalendarManager() override { return store; }
    CConfig* GetConfig() override { return config; }
    CCategoryManager* GetCategoryManager() override { return categories; }
    CControlWindow* GetControlWindow() override { return window; }
    CTrayIcon* GetTrayIcon() override { return tray; }
    // Looks before it indexes, because operator[] on the map would insert an empty entry for a
    // folder that was not set.
    wxString GetPath(PATH_TYPE type) override { return folders.count(type) ? folders[type] : wxString(); }
    int64_t GetStartupTime() override { return startupTime; }
    void SetStartupTime(int64_t seconds) override { startupTime = seconds; }
    int GetStartupDelaySecs() override { return config ? config->StartupDelaySecs.GetValue() : 0; }
    void SetDisplayMonth(const wxDateTime& date) override { displayMonths.push_back(date); }
    void RedrawAll(bool background, bool monthOnly) override { redraws.push_back({background, monthOnly}); }
    bool RefreshSettings(bool reload) override
    {
        refreshes.push_back(reload);
        return true;
    }
    void OrganizeBackups(const wxString& folder, int count) override { backups.emplace_back(folder, count); }
    void ShowError(wxWindow*, const wxString& title, const wxString& message) override
    {
        errors.push_back({title, message});
    }
    void ShowInformation(wxWindow*, const wxString& title, const wxString& message) override
    {
        informations.push_back({title, message});
    }
    // Answers at once with modalAnswer, since a real box would hold the test until somebody closed
    // it.
    int ShowModalMessage(const wxString& text, long) override
    {
        modalMessages.push_back(text);
        return modalAnswer;
    }
    void ShowAsyncMessage(const wxString& text, long style) override
    {
        asyncMessages.push_back({text, wxString::Format("%lx", style)});
        if (!wxIsMainThread())
            ++offGuiThread;
    }
    void LaunchBrowser(const wxString& url) override { browsed.push_back(url); }

    bool hasApplication = true;
    CCalendarManager* store = nullptr;
    CConfig* config = nullptr;
    CCategoryManager* categories = nullptr;
    CControlWindow* window = nullptr;
    CTrayIcon* tray = nullptr;
    std::map<int, wxString> folders;
    int64_t startupTime = 0;
    int modalAnswer = 5104;
    std::vector<wxDateTime> displayMonths;
    std::vector<Redraw> redraws;
    std::vector<bool> refreshes;
    std::vector<std::pair<wxString, int>> backups;
    std::vector<Box> errors;
    std::vector<Box> informations;
    std::vector<wxString> modalMessages;
    std::vector<wxString> browsed;    // addresses handed to the browser
    std::vector<Box> asyncMessages;   // text, style in hexadecimal
    int offGuiThread = 0;
};

class ControlWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeCountingHandler);
        wxConfigBase::Set(CConfig::CreateFileConfig(SettingsFile()));
        m_Config = std::make_unique<CConfig>(false);
        m_Store = std::make_unique<CCalendarManager>(&m_Table);
        m_Context.config = m_Config.get();
        m_Context.store = m_Store.get();
        m_Context.tray = &m_Tray;
        m_Context.folders[PATH_CONFIG] = m_Dir.Path() + "/";
        m_Context.folders[PATH_BACKUP] = m_Dir.Path() + "/backup/";
        // Installed before the window is made, so whatever its constructor asks for already
        // reaches the recorder. GetControlWindow() still answers null at that time, as the pointer
        // is filled in below.
        CAppContext::Install(&m_Context);
        m_Window = new CControlWindow();
        m_Window->GetTimer(CControlWindow::TIMER_TICK).Stop();
        m_Context.window = m_Window;
    }
    void TearDown() override
    {
        // The hook is static and a test's lambda may have captured its fixture, so it must not
        // survive into the next test.
        CControlWindow::c_ParseQuickAdd = nullptr;
        PumpEvents(10);   // nothing queued may outlive the window
        m_Context.window = nullptr;
        // Deleted directly, because Destroy() on a top-level window puts the deletion off until
        // the event loop is idle, and the window has to be gone before the store and the settings
        // are.
        delete m_Window;
        CAppContext::Install(nullptr);
        m_Store->Clear("", true);
        m_Store.reset();
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
        CTimeConverter::Clear();
    }

    // Hands the fixture's store, settings, window, tray icon and folders to a context of a test's
    // own, which the test then installs.
    void ShareWith(CTestAppContext& context)
    {
        // Copies pointers, so both contexts act on the same objects. Categories, startup time and
        // the recorded calls stay the other context's own.
        context.store = m_Context.store;
        context.config = m_Context.config;
        context.window = m_Context.window;
        context.tray = m_Context.tray;
        context.folders = m_Context.folders;
    }

    // With listed false the store has the handler but the settings' calendar list does not name
    // it, a difference that reloading all calendars depends on.
    CCountingHandler* AddCalendar(const wxString& name, bool listed = true)
    {
        auto* handler = static_cast<CCountingHandler*>(m_Store->CreateHandler(name, "iCalendar Format"));
        if (listed)
            m_Config->GetCalendars().Add(name);
        return handler;
    }

    // wxQueueEvent takes over the event, so it is not deleted here; it is handled when the test
    // next pumps events.
    void Post(int id, const wxString& text, int integer = 0)
    {
        auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
        event->SetString(text);
        event->SetInt(integer);
        wxQueueEvent(m_Window, event);
    }

    wxString SettingsFile() const { return m_Dir.File("furmxrccyz1.ini"); }

    // Pins local time, so day changes do not depend on the machine: midnight on 22 December is
    // 22:00 UTC on the 21st. Members are destroyed in reverse order, so the zone outlasts the
    // others.
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CTempDir m_Dir;
    CPluginManager m_Table;
    CTrayIcon m_Tray{false};
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CCalendarManager> m_Store;
    CTestAppContext m_Context;
    CControlWindow* m_Window = nullptr;
};
