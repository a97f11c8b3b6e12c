#pragma once
// The manager window in tests: contexts that hand out a store of the test's own with the
// calendars "Work" and "Home", settings, the program's resources and its window layouts, and
// record the editors the window asks for; items are staged and flushed as a calendar would.
// The clock stands at Monday 15 September 2025, noon, in Helsinki.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/xrc/xmlres.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Control/AppContext.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Manager/DialogNewManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "../Dialogs/DialogTestSupport.h"
#include "TestClock.h"

class CManagerWindowContext : public CWindowContext
{
public:
    explicit CManagerWindowContext(CConfig& config) : m_Config(config) { Install(this); }
    ~CManagerWindowContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    CConfig& m_Config;
};

class CManagerCalendarContext : public CCalendarContext
{
public:
    explicit CManagerCalendarContext(CCalendarManager& store) : m_Store(store) { Install(this); }
    ~CManagerCalendarContext() override { Install(nullptr); }
    CCalendarManager* GetCalendarManager() override { return &m_Store; }
    void OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay, const wxString&) override
    {
        m_Opened.push_back("event '" + id + "'" + (date.IsValid() ? " dated" : "") + (bAllDay ? " allday" : ""));
    }
    void OpenTodoDialog(const wxString& id, eTodoListSorting, const wxString&, const wxString&,
                        const wxString&) override
    {
        m_Opened.push_back("task '" + id + "'");
    }
    CCalendarManager& m_Store;
    std::vector<wxString> m_Opened;
};

class CManagerAppContext : public CAppContext
{
public:
    CManagerAppContext(CConfig& config, CPluginManager& table) : m_Config(config), m_Table(table) { Install(this); }
    ~CManagerAppContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    CPluginManager* GetPluginManager() override { return &m_Table; }
    // Answers with the next of m_Answers while there are any, then with m_Answer.
    int AskQuestion(wxWindow*, const wxString&, const wxString& strMessage, bool) override
    {
        m_Questions.push_back(strMessage);
        if (m_Answers.empty())
            return m_Answer;
        const int answer = m_Answers.front();
        m_Answers.erase(m_Answers.begin());
        return answer;
    }
    // The choice dialog answers with the entry named m_Choice (cancelled when there is none).
    int ChooseOne(wxWindow*, const wxString& strMessage, const wxString&, const wxArrayString& choices) override
    {
        m_Questions.push_back(strMessage + " " + wxJoin(choices, ','));
        return choices.Index(m_Choice);
    }
    void ShowInformation(wxWindow*, const wxString& strTitle, const wxString& strMessage) override
    {
        m_Boxes.push_back(strTitle + " | " + strMessage);
    }
    void ShowWarning(wxWindow*, const wxString& strTitle, const wxString& strMessage) override
    {
        m_Boxes.push_back(strTitle + " | " + strMessage);
    }
    void ShowError(wxWindow*, const wxString& strTitle, const wxString& strMessage) override
    {
        m_Boxes.push_back(strTitle + " | " + strMessage);
    }
    // The file dialog answers with m_File (empty: cancelled).
    wxString ChooseFile(const wxString& strMessage, const wxString&, const wxString&, const wxString&, long) override
    {
        m_Questions.push_back(strMessage);
        return m_File;
    }
    void RedrawAll(bool, bool) override { ++m_Redraws; }
    void LaunchBrowser(const wxString& strUrl) override { m_Launched.push_back(strUrl); }
    void ReloadConfig() override { ++m_Reloads; }
    CCalendarManager* GetCalendarManager() override { return m_pStore; }
    CConfig& m_Config;
    CPluginManager& m_Table;
    std::vector<wxString> m_Questions;
    std::vector<wxString> m_Boxes;
    int m_Answer = 5104;
    std::vector<int> m_Answers;
    wxString m_Choice;
    wxString m_File;
    int m_Redraws = 0;
    std::vector<wxString> m_Launched;   // what the browser was asked to open
    int m_Reloads = 0;
    CCalendarManager* m_pStore = nullptr;
};

// A calendar that keeps what it is told to write, by UID, as iCalendar text; it refuses every
// write while m_bFail is set.
class CRecordingHandler : public CCalendarHandler
{
public:
    using CCalendarHandler::CCalendarHandler;
    bool Write(const CIcalComponentArray& components) override
    {
        if (m_bFail)
            return false;
        for (icalcomponent* component : components)
            m_Items[icalcomponent_get_uid(component)] = icalcomponent_as_ical_string(component);
        return true;
    }
    bool Remove(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
            m_Items.erase(icalcomponent_get_uid(component));
        return true;
    }
    // The UIDs it holds, joined by ",".
    std::string Uids() const
    {
        std::string uids;
        for (const auto& item : m_Items)
            uids += (uids.empty() ? "" : ",") + item.first;
        return uids;
    }
    std::map<std::string, std::string> m_Items;
    bool m_bFail = false;
};

// The calendars record; the importers and exporters, made without a name, are the real ones.
inline CCalendarHandler* MakeManagerTestHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    if (name.empty())
        return CiCalendarHandler::Create(config, name, plugin);
    return new CRecordingHandler(config, name, plugin);
}

class ManagerFixture : public ::testing::Test
{
protected:
    ManagerFixture()
    {
        static const bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/newmanager.xrs");
        }();
        EXPECT_TRUE(loaded);
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeManagerTestHandler);
        m_Table.RegisterHandlerConstructor("Comma Separated Values", &CCSVFormatHandler::Create);
        m_App.m_pStore = &m_Store;
        m_Work = static_cast<CRecordingHandler*>(m_Store.CreateHandler("Work", "iCalendar Format"));
        m_Home = static_cast<CRecordingHandler*>(m_Store.CreateHandler("Home", "iCalendar Format"));
        m_Config.GetCalendars().Add("Work");
        m_Config.GetCalendars().Add("Home");
        m_Clock.SetLocal(2025, 9, 15, 12, 0);
    }
    ~ManagerFixture() override
    {
        if (CDialogNewManager* window = CDialogNewManager::Find())
            delete window;
        m_Store.Clear("", true);
        CTimeConverter::Clear();
    }

    // Stages the item (property lines of a VEVENT or VTODO; a UID line is added when missing)
    // in the calendars and flushes.
    void Add(const std::string& kind, const std::string& lines, const CHandlerArray& calendars = {})
    {
        std::string text = "BEGIN:" + kind + "\n" + lines + "\n";
        if (lines.find("UID:") == std::string::npos)
            text += "UID:item-" + std::to_string(++m_Made) + "\n";
        text += "END:" + kind + "\n";
        ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(text.c_str()),
                                         calendars.empty() ? CHandlerArray{m_Work} : calendars, ADD_OVERWRITE));
        bool success = false;
        (void)m_Store.FlushComponents(success);
    }
    void AddEvent(const std::string& lines, const CHandlerArray& calendars = {}) { Add("VEVENT", lines, calendars); }
    void AddTask(const std::string& lines, const CHandlerArray& calendars = {}) { Add("VTODO", lines, calendars); }

    CDialogNewManager* Open()
    {
        CDialogNewManager* window = CDialogNewManager::Open();
        // The window answers its first activation by giving the search box the focus in a
        // queued call: a focus the test gave before that would be taken away again.
        (void)WaitUntilActive(window);
        return window;
    }
    // The window showing tasks.
    CDialogNewManager* OpenTasks()
    {
        CDialogNewManager* window = Open();
        wxCommandEvent event(wxEVT_BUTTON, 101);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        return window;
    }
    // The index of the shown row with the summary (a failure when none).
    static size_t IndexOf(const CComponentListBox* list, const char* summary)
    {
        for (size_t i = 0; i < list->GetShownCount(); ++i)
            if (std::string(list->GetShownRow(i)->summary) == summary)
                return i;
        ADD_FAILURE() << summary << " is not shown";
        return 0;
    }
    // The summaries of the shown rows, joined by ",".
    static std::string Shown(const CComponentListBox* list)
    {
        std::string text;
        for (size_t i = 0; i < list->GetShownCount(); ++i)
            text += (i ? "," : "") + std::string(list->GetShownRow(i)->summary);
        return text;
    }
    // The questions or boxes the context recorded, joined by " / ".
    static std::string Recorded(const std::vector<wxString>& texts)
    {
        std::string joined;
        for (const wxString& text : texts)
            joined += (joined.empty() ? "" : " / ") + text.ToStdString();
        return joined;
    }
    static const ListBoxComponent* Row(const CComponentListBox* list, const char* summary)
    {
        for (size_t i = 0; i < list->GetShownCount(); ++i)
            if (std::string(list->GetShownRow(i)->summary) == summary)
                return list->GetShownRow(i);
        return nullptr;
    }

    CTestClock m_Clock;
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CConfig m_Config{false};
    CDialogTestContext m_Resources;
    CManagerWindowContext m_Windows{m_Config};
    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
    CManagerCalendarContext m_Calendars{m_Store};
    CManagerAppContext m_App{m_Config, m_Table};
    CRecordingHandler* m_Work = nullptr;
    CRecordingHandler* m_Home = nullptr;
    int m_Made = 0;
};
