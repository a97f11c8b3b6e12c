// The new-calendar wizard in a real window, clicked through page by page: the source types it
// offers, a local file calendar made from a typed path, the checks of every kind of settings
// row and of the name, and the action button's thread: its result, its failure, and a wizard
// closed while the action hangs, which closes at once and never hears from the thread again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/ActionThread.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/WizardCalendar.h"
#include "Application/Dialogs/WizardPageCalendar.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/PluginManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoHandler.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/Office365Plugin/Office365Handler.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"

namespace
{
// What the test's source does in its action, and what it saw.
struct ActionScript
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = true;            // false: the action waits until Release()
    wxString error;                 // the action's failure; empty: it lists two calendars
    std::atomic<int> cancels{0};
    std::atomic<int> deleted{0};
    std::atomic<int> actions{0};
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        released.notify_all();
    }
};
ActionScript* c_Script = nullptr;

// A source with one row of each text kind the wizard checks, a hidden row, and an action
// button that fills a calendar list.
class CWizardTestHandler : public CCalendarHandler
{
public:
    enum
    {
        ROW_URL,
        ROW_FOLDER,
        ROW_MAIL,
        ROW_SECRET,
        ROW_HIDDEN,
        ROW_CALENDAR,
        ROWS
    };
    CWizardTestHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
        const std::pair<const char*, SETTING_TYPE> rows[ROWS] = {
            {"URL", SETTING_TYPE_URL},           {"Folder", SETTING_TYPE_URL_PATH},
            {"E-mail", SETTING_TYPE_EMAIL},      {"Password", SETTING_TYPE_PASSWORD},
            {"Poll", SETTING_TYPE_INT},          {"Calendar", SETTING_TYPE_STRING_LIST}};
        for (int i = 0; i < ROWS; ++i)
        {
            m_Rows[i].name = rows[i].first;
            m_Rows[i].type = rows[i].second;
            m_Rows[i].bWizard = i != ROW_HIDDEN && i != ROW_CALENDAR;
            m_Array[i] = &m_Rows[i];
        }
        m_Array[ROWS] = nullptr;
    }
    ~CWizardTestHandler() override
    {
        if (c_Script)
            ++c_Script->deleted;
    }
    CalendarHandlerSetting** GetSettings(bool) override { return m_Array; }
    void SetSettings(CalendarHandlerSetting**) override { ++settingsSet; }
    wxString GetWizardButtonText() override { return "Select calendar"; }
    wxString GetWizardDescription() override { return "Give the server's address and choose the calendar."; }
    wxString GetSuggestedName() override { return "team;calendar"; }
    bool RunPreSettingsAction(bool, wxWindow*) override { return true; }
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override
    {
        ++c_Script->actions;
        {
            std::unique_lock<std::mutex> lock(c_Script->mutex);
            c_Script->released.wait(lock, [] { return c_Script->release; });
        }
        if (!c_Script->error.empty())
        {
            strError = c_Script->error;
            return {};
        }
        m_Rows[ROW_CALENDAR].lstData = wxArrayString();
        m_Rows[ROW_CALENDAR].lstData.Add("Team");
        m_Rows[ROW_CALENDAR].lstData.Add("Private");
        m_Rows[ROW_CALENDAR].iData = 0;
        m_Rows[ROW_CALENDAR].bWizard = true;
        strSuccess = "Two calendars found.";
        return {ROW_CALENDAR};
    }
    void CancelSettingsAction() override { ++c_Script->cancels; }

    int settingsSet = 0;

private:
    CalendarHandlerSetting m_Rows[ROWS];
    CalendarHandlerSetting* m_Array[ROWS + 1];
};

CCalendarHandler* MakeTestHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CWizardTestHandler(config, name, plugin);
}

// The CalDAV source whose check, once its transfers are over, counts itself in the script's
// actions and is then held until the script releases it (for a minute at most): while it is
// held, its thread cannot have ended.
class CHeldCalDAVHandler : public CCalDAVHandler
{
public:
    using CCalDAVHandler::CCalDAVHandler;
    std::vector<int> RunSettingsAction(wxString& strError, wxString& strSuccess) override
    {
        std::vector<int> rows = CCalDAVHandler::RunSettingsAction(strError, strSuccess);
        ActionScript* script = c_Script;
        if (!script)
            return rows;
        ++script->actions;
        std::unique_lock<std::mutex> lock(script->mutex);
        (void)script->released.wait_for(lock, std::chrono::minutes(1), [script] { return script->release; });
        return rows;
    }
};

CCalendarHandler* MakeHeldCalDAVHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CHeldCalDAVHandler(config, name, plugin);
}

class CWizardAppContext : public CAppContext
{
public:
    CConfig* GetConfig() override { return config; }
    CPluginManager* GetPluginManager() override { return types; }
    CConfig* config = nullptr;
    CPluginManager* types = nullptr;
};

class CWizardWindowContext : public CWindowContext
{
public:
    wxString GetApplicationTitle() override { return "Toskavelin"; }
};
}   // namespace

class WizardCalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c_Script = &m_Script;
        m_Types.RescanPlugins();
        m_Types.RegisterHandlerConstructor("iCalendar Format", CiCalendarHandler::Create);
        m_Types.RegisterHandlerConstructor("Network Shared Calendar", CNetworkHandler::Create);
        m_Types.RegisterHandlerConstructor("CalDAV Calendar", MakeTestHandler);
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("settings.ini")));
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(false);
        m_App.config = m_Config.get();
        m_App.types = &m_Types;
        CAppContext::Install(&m_App);
        CWindowContext::Install(&m_Windows);
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Boxes.push_back(title + " " + message);
            return m_Answer;
        };
        for (const char* name : {"Home", "Google Tasks", "Google Tasks2"})
        {
            auto item = std::make_unique<CalendarItem>();
            item->name = name;
            m_Calendars.push_back(std::move(item));
        }
    }
    void TearDown() override
    {
        if (m_Wizard)
        {
            m_Wizard->AbandonAction();
            delete m_Wizard->GetCalendarHandler();
        }
        m_Script.Release();
        CActionThread::WaitForAbandoned();
        EndDialogTest(m_Wizard);
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
        c_Script = nullptr;
    }
    CWizardCalendar* Open()
    {
        m_Wizard = new CWizardCalendar(nullptr);
        m_Wizard->SetCalendars(m_Calendars);
        m_Wizard->Initialize();
        m_Wizard->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Wizard->GetHandle()); });
        PumpEvents(30);
        return m_Wizard;
    }
    void Press(int id)
    {
        wxWindow* button = m_Wizard->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsEnabled()) << id;
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
        PumpEvents(30);
    }
    void ChooseType(const wxString& type)
    {
        CWizardPageCalendarPlugin* page = m_Wizard->GetPluginPage();
        const int index = page->GetPluginNames().Index(type);
        ASSERT_NE(index, wxNOT_FOUND) << type;
        page->GetRadioBox()->SetSelection(index);
    }
    wxTextCtrl* Field(int row) const
    {
        return dynamic_cast<wxTextCtrl*>(m_Wizard->GetCustomPage()->FindControl(row));
    }
    void FillServerRows()
    {
        Field(CWizardTestHandler::ROW_URL)->SetValue("http://h/c.ics");
        Field(CWizardTestHandler::ROW_FOLDER)->SetValue("http://h/f");
        Field(CWizardTestHandler::ROW_MAIL)->SetValue("a@b");
    }
    void ClickAction()
    {
        wxButton* button = m_Wizard->GetCustomPage()->GetActionButton();
        wxCommandEvent click(wxEVT_BUTTON, CWizardPageCalendarCustom::ID_ACTION);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // Waits (up to 5 s) for the action thread's end to arrive.
    void WaitForAction()
    {
        (void)PumpUntil([&] { return !m_Wizard->GetCustomPage()->IsActionRunning(); });
    }

    CDialogTestContext m_Context;
    CTempDir m_Dir;
    ActionScript m_Script;
    CPluginManager m_Types;
    std::unique_ptr<CConfig> m_Config;
    CWizardAppContext m_App;
    CWizardWindowContext m_Windows;
    CCalendarArray m_Calendars;
    CWizardCalendar* m_Wizard = nullptr;
    std::vector<wxString> m_Boxes;
    int m_Answer = MESSAGE_BUTTON_YES;
};

// The types with items of their own, the local file first; no CSV (import and export only).
TEST_F(WizardCalendarTest, OffersTheTypesThatHoldItems)
{
    Open();
    wxRadioBox* radio = m_Wizard->GetPluginPage()->GetRadioBox();
    EXPECT_EQ(radio->GetString(0), "iCalendar Format (local)");
    EXPECT_EQ(m_Wizard->GetPluginPage()->GetPluginNames()[0], "iCalendar Format");
    EXPECT_EQ(m_Wizard->GetPluginPage()->GetPluginNames().Index("Comma Separated Values"), wxNOT_FOUND);
    EXPECT_NE(m_Wizard->GetPluginPage()->GetPluginNames().Index("Network Shared Calendar"), wxNOT_FOUND);
    EXPECT_NE(radio->FindString("Office365 Calendar"), wxNOT_FOUND);
    EXPECT_EQ(m_Wizard->GetPluginPage()->GetPlugin(), "iCalendar Format");
    EXPECT_EQ(m_Wizard->GetTitle(), "Create a new calendar .:. Toskavelin");
    SaveShot(m_Wizard, "wizard-type");
}

// A local file calendar: the typed path without an extension gets ".ics" (logged), the name
// is suggested from the file, and Finish names the handler, which holds the path.
TEST_F(WizardCalendarTest, MakesALocalFileCalendarStepByStep)
{
    CLogCapture log;
    Open();
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    ASSERT_NE(page->GetCalendarHandler(), nullptr);
    EXPECT_TRUE(page->GetCalendarHandler()->IsTemporary());
    EXPECT_EQ(page->GetCalendarHandler()->GetName(), "Dummy");
    EXPECT_EQ(page->GetActionButton(), nullptr);
    // No sync thread runs on the empty settings of the calendar being made.
    auto* local = dynamic_cast<CiCalendarHandler*>(page->GetCalendarHandler());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetThread(), nullptr);
    ASSERT_NE(Field(0), nullptr);
    SaveShot(m_Wizard, "wizard-file");
    Field(0)->SetValue(m_Dir.File("birthdays"));
    Press(wxID_FORWARD);
    EXPECT_EQ(Field(0)->GetValue(), m_Dir.File("birthdays.ics"));
    log.Flush();
    EXPECT_TRUE(log.Contains("The extension is missing from the file name. Adding \".ics\" to the name."));
    EXPECT_EQ(m_Wizard->GetCurrentPage(), m_Wizard->GetNamePage());
    EXPECT_EQ(m_Wizard->GetNamePage()->GetNameEdit()->GetValue(), "Birthdays");
    SaveShot(m_Wizard, "wizard-name");
    Press(wxID_FORWARD);   // Finish
    EXPECT_FALSE(m_Wizard->IsShown());
    EXPECT_EQ(m_Wizard->GetReturnCode(), wxID_OK);
    CCalendarHandler* handler = m_Wizard->GetCalendarHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetName(), "Birthdays");
    EXPECT_FALSE(handler->IsTemporary());
    EXPECT_EQ(handler->GetSettings(false)[0]->strData, m_Dir.File("birthdays.ics"));
    EXPECT_TRUE(m_Boxes.empty());
}

// Each refused file path keeps the page with its message; going back and forward again keeps
// what was typed, another type makes a fresh handler.
TEST_F(WizardCalendarTest, RefusesFilePathsAndKeepsTypedValues)
{
    Open();
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    const struct
    {
        const char* path;
        const char* box;
    } cases[] = {
        {"file:///tmp/a.ics", "No urls allowed! Only local files can be defined as the file name."},
        {"\\\\server\\share\\a.ics", "No UNC paths allowed!"},
        {"", "No filename defined!"},
        {"/tmp/folder/", "The file name is missing."},
    };
    for (const auto& c : cases)
    {
        m_Boxes.clear();
        Field(0)->SetValue(c.path);
        Press(wxID_FORWARD);
        EXPECT_EQ(m_Wizard->GetCurrentPage(), page) << c.path;
        ASSERT_EQ(m_Boxes.size(), 1u) << c.path;
        EXPECT_TRUE(m_Boxes[0].StartsWith(c.box)) << m_Boxes[0];
    }
    Field(0)->SetValue("/tmp/kept.ics");
    CCalendarHandler* first = page->GetCalendarHandler();
    Press(wxID_BACKWARD);
    Press(wxID_FORWARD);
    EXPECT_EQ(page->GetCalendarHandler(), first);
    EXPECT_EQ(Field(0)->GetValue(), "/tmp/kept.ics");
    Press(wxID_BACKWARD);
    ChooseType("Network Shared Calendar");
    Press(wxID_FORWARD);
    auto* shared = dynamic_cast<CNetworkHandler*>(page->GetCalendarHandler());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetThread(), nullptr) << "nothing is fetched from the empty address";
    Press(wxID_BACKWARD);
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    ASSERT_NE(page->GetCalendarHandler(), nullptr);
    EXPECT_EQ(page->GetCalendarHandler()->GetPlugin(), "CalDAV Calendar");
    EXPECT_NE(page->GetActionButton(), nullptr);
}

// A URL gets ".ics" only at the end of its path and never in its host; URLs, folders and
// e-mail addresses are checked as the rows say.
TEST_F(WizardCalendarTest, ChecksUrlsFoldersAndAddresses)
{
    const std::pair<const char*, const char*> completions[] = {
        {"ftp://host", "ftp://host"},                       // a host alone stays as it is
        {"http://localhost:8080", "http://localhost:8080"},
        {"http://localhost/cal", "http://localhost/cal.ics"},
        {"http://localhost/cal?x=1#y", "http://localhost/cal.ics?x=1#y"},
        {"http://localhost/dir/", "http://localhost/dir/"},
        {"http://example.org/cal", "http://example.org/cal"},   // a dot anywhere: left alone
    };
    for (const auto& [url, completed] : completions)
        EXPECT_EQ(CWizardPageCalendarCustom::CompleteUrl(url), completed) << url;

    Open();
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    const struct
    {
        const char* url;
        const char* folder;
        const char* mail;
        int answer;
        bool accepted;
        const char* box;   // the first message, or null
    } cases[] = {
        {"", "http://h/f", "a@b", MESSAGE_BUTTON_YES, false, "The url is empty!"},
        {"host/cal", "http://h/f", "a@b", MESSAGE_BUTTON_YES, false, "The protocol is missing!"},
        {"ftp://host/path/", "http://h/f", "a@b", MESSAGE_BUTTON_NO, false, "The file name is missing from the url!"},
        {"ftp://host/path/", "http://h/f", "a@b", MESSAGE_BUTTON_YES, true, "The file name is missing from the url!"},
        {"ftp://host", "http://h/f", "a@b", MESSAGE_BUTTON_YES, true, nullptr},
        {"http://h/c", "", "a@b", MESSAGE_BUTTON_YES, false, "The url is empty!"},
        {"http://h/c", "h/f", "a@b", MESSAGE_BUTTON_YES, false, "The protocol is missing!"},
        {"http://h/c", "http://h/f/", "a@b", MESSAGE_BUTTON_YES, true, nullptr},
        {"http://h/c", "http://h/f", "me", MESSAGE_BUTTON_YES, false, "Incorrect email!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.url) + " " + c.folder + " " + c.mail);
        m_Boxes.clear();
        m_Answer = c.answer;
        Field(CWizardTestHandler::ROW_URL)->SetValue(c.url);
        Field(CWizardTestHandler::ROW_FOLDER)->SetValue(c.folder);
        Field(CWizardTestHandler::ROW_MAIL)->SetValue(c.mail);
        EXPECT_EQ(page->ValidateAndSetSettings(true), c.accepted);
        if (c.box)
        {
            ASSERT_FALSE(m_Boxes.empty());
            EXPECT_TRUE(m_Boxes[0].StartsWith(c.box)) << m_Boxes[0];
        }
        else
            EXPECT_TRUE(m_Boxes.empty()) << m_Boxes[0];
    }
    EXPECT_EQ(Field(CWizardTestHandler::ROW_URL)->GetValue(), "http://h/c.ics");
    EXPECT_EQ(page->GetCalendarHandler()->GetSettings(false)[CWizardTestHandler::ROW_URL]->strData, "http://h/c.ics");

    // Leaving forward before the calendar was chosen asks; No stays.
    Field(CWizardTestHandler::ROW_MAIL)->SetValue("a@b");
    m_Boxes.clear();
    m_Answer = MESSAGE_BUTTON_NO;
    Press(wxID_FORWARD);
    EXPECT_EQ(m_Wizard->GetCurrentPage(), page);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], "Please select the calendar. You have not selected any calendar. Are you sure you want to "
                          "continue?");
}

// The suggested name is made unique; a name in use (in another case), an empty one, one with
// "/" or ";" and the program's own "Dummy" are refused.
TEST_F(WizardCalendarTest, NamesAreSuggestedUniqueAndChecked)
{
    Open();
    CWizardPageCalendarName* names = m_Wizard->GetNamePage();
    EXPECT_EQ(names->UniqueName("Google Tasks"), "Google Tasks3");
    EXPECT_EQ(names->UniqueName("work/home"), "Work_home");
    EXPECT_EQ(names->UniqueName("a\\b;c"), "A_b_c");
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    FillServerRows();
    Press(wxID_FORWARD);   // the question about the calendar is answered Yes
    ASSERT_EQ(m_Wizard->GetCurrentPage(), names);
    EXPECT_EQ(names->GetNameEdit()->GetValue(), "Team_calendar");
    for (const auto& [name, box] : {std::make_pair("HOME", "The calendar already exists!"),
                                    std::make_pair("", "The calendar name is empty!"),
                                    std::make_pair("a;b", "Illegal character!"),
                                    std::make_pair("a/b", "Illegal character!"),
                                    std::make_pair("dummy", "The name is reserved!")})
    {
        m_Boxes.clear();
        names->GetNameEdit()->SetValue(name);
        Press(wxID_FORWARD);
        EXPECT_TRUE(m_Wizard->IsShown()) << name;
        ASSERT_EQ(m_Boxes.size(), 1u) << name;
        EXPECT_TRUE(m_Boxes[0].StartsWith(box)) << m_Boxes[0];
    }
}

// The action runs on its own thread: Back and Next wait for it, its result adds the listed
// calendars' control below the action and hides the button; a failure shows its text and
// leaves the button for another try.
TEST_F(WizardCalendarTest, ActionThreadShowsItsResultOrItsFailure)
{
    Open();
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    FillServerRows();

    m_Script.error = "The server refused the account.";
    ClickAction();
    WaitForAction();
    EXPECT_EQ(page->GetActionLabel()->GetLabel(), "The server refused the account.");
    EXPECT_TRUE(page->GetActionButton()->IsShown());
    EXPECT_TRUE(page->GetActionButton()->IsEnabled());
    EXPECT_EQ(page->FindControl(CWizardTestHandler::ROW_CALENDAR), nullptr);

    m_Script.error.clear();
    m_Script.release = false;
    ClickAction();
    PumpEvents(50);
    EXPECT_TRUE(page->IsActionRunning());
    EXPECT_EQ(page->GetActionLabel()->GetLabel(), "Downloading...");
    EXPECT_FALSE(page->GetActionButton()->IsEnabled());
    EXPECT_FALSE(m_Wizard->FindWindow(wxID_FORWARD)->IsEnabled());
    EXPECT_FALSE(m_Wizard->FindWindow(wxID_BACKWARD)->IsEnabled());
    SaveShot(m_Wizard, "wizard-action-running");
    m_Script.Release();
    WaitForAction();
    EXPECT_FALSE(page->IsActionRunning());
    EXPECT_FALSE(page->GetActionButton()->IsShown());
    EXPECT_EQ(page->GetActionLabel()->GetLabel(), "Two calendars found.");
    EXPECT_TRUE(m_Wizard->FindWindow(wxID_FORWARD)->IsEnabled());
    auto* list = dynamic_cast<wxChoice*>(page->FindControl(CWizardTestHandler::ROW_CALENDAR));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetStringSelection(), "Team");
    SaveShot(m_Wizard, "wizard-action-done");
    m_Boxes.clear();
    Press(wxID_FORWARD);   // no question: the calendar was chosen
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(m_Wizard->GetCurrentPage(), m_Wizard->GetNamePage());
    EXPECT_EQ(m_Script.actions.load(), 2);
}

// Cancel while the action hangs closes the wizard at once: the source is asked to stop, the
// thread and the source go on their own and are deleted once the action returns, and the
// page, already gone, hears nothing from it.
TEST_F(WizardCalendarTest, CancelDuringAHungActionClosesAtOnce)
{
    Open();
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    FillServerRows();
    m_Script.release = false;
    ClickAction();
    (void)PumpUntil([&] { return m_Script.actions != 0; });
    ASSERT_TRUE(page->IsActionRunning());

    Press(wxID_CANCEL);
    EXPECT_FALSE(m_Wizard->IsShown());
    EXPECT_EQ(m_Wizard->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(m_Wizard->GetCalendarHandler(), nullptr);
    EXPECT_EQ(m_Script.cancels.load(), 1);
    EXPECT_EQ(m_Script.deleted.load(), 0);
    EXPECT_EQ(CActionThread::AbandonedCount(), 1u);
    m_Wizard->Destroy();
    m_Wizard = nullptr;
    PumpEvents(30);

    m_Script.Release();
    (void)PumpUntil([&] { return CActionThread::AbandonedCount() == 0; });
    EXPECT_EQ(CActionThread::AbandonedCount(), 0u);
    EXPECT_EQ(m_Script.deleted.load(), 1);
}

// The thread alone: a cancelled thread posts nothing even when its action succeeded; a failed
// action leaves no changed rows and its error, and posts all the same.
TEST_F(WizardCalendarTest, ThreadPostsOnlyWhenNotCancelled)
{
    for (bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel);
        m_Script.error = cancel ? "" : "It failed.";
        wxEvtHandler target;
        int posted = 0;
        target.Bind(wxEVT_CUSTOM_EVENT, [&](wxCommandEvent&) { ++posted; }, CUSTOM_EVENT_WIZARD_DONE);
        CWizardTestHandler handler(nullptr, "Dummy", "CalDAV Calendar");
        m_Script.release = false;
        CActionThread thread(&target, &handler);
        ASSERT_EQ(thread.Run(), wxTHREAD_NO_ERROR);
        if (cancel)
            thread.Cancel();
        m_Script.Release();
        (void)thread.Wait();
        PumpEvents(30);
        EXPECT_EQ(posted, cancel ? 0 : 1);
        EXPECT_EQ(thread.GetErrorString(), cancel ? "" : "It failed.");
        EXPECT_EQ(thread.GetUpdatedSettings().empty(), !cancel);
    }
    EXPECT_EQ(m_Script.cancels.load(), 1);
}

// A CalDAV server that never answers: the check ends after the stall time-out with the
// source's message and the button back for another try; Cancel during a second check, which
// would stall for ten minutes, closes the wizard without waiting for that check (still held
// when the wizard is gone) and ends its transfer.
TEST_F(WizardCalendarTest, ServerThatNeverAnswers)
{
    COnlineServicesForTests services;
    services.SetStallSeconds(1);
    CScriptedHttpServer server;
    server.Script("/dav/", {CScriptedHttpServer::Stall()});
    m_Types.RegisterHandlerConstructor("CalDAV Calendar", MakeHeldCalDAVHandler);
    Open();
    ChooseType("CalDAV Calendar");
    Press(wxID_FORWARD);
    CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
    ASSERT_NE(page->GetActionButton(), nullptr);
    Field(0)->SetValue(server.Url("/dav/"));
    ClickAction();
    EXPECT_TRUE(page->IsActionRunning());
    (void)PumpUntil([&] { return !page->IsActionRunning(); });
    EXPECT_FALSE(page->IsActionRunning());
    EXPECT_EQ(page->GetActionLabel()->GetLabel(), "Unable to read the calendars from the server.");
    EXPECT_TRUE(page->GetActionButton()->IsEnabled());

    const size_t asked = server.Requests().size();
    const int checked = m_Script.actions.load();
    services.SetStallSeconds(600);
    m_Script.release = false;
    ClickAction();
    (void)PumpUntil([&] { return server.Requests().size() > asked; });
    ASSERT_TRUE(page->IsActionRunning());
    Press(wxID_CANCEL);
    EXPECT_FALSE(m_Wizard->IsShown());
    EXPECT_EQ(m_Wizard->GetCalendarHandler(), nullptr);
    // The check is held, so a close that had waited for its thread would have found it ended.
    EXPECT_EQ(CActionThread::AbandonedCount(), 1u) << "closing waits for nobody";
    m_Wizard->Destroy();
    m_Wizard = nullptr;
    // The cancel ends the transfer, which would otherwise stall for ten minutes.
    (void)PumpUntil([&] { return m_Script.actions.load() != checked; }, 30000);
    EXPECT_EQ(m_Script.actions.load(), checked + 1) << "the cancelled transfer still waits for the server";
    m_Script.Release();
    (void)PumpUntil([&] { return CActionThread::AbandonedCount() == 0; });
    EXPECT_EQ(CActionThread::AbandonedCount(), 0u);
}

// An Office 365 calendar and a Microsoft To Do list in the wizard: the page asks for the e-mail
// address and the time zone, and with no client id anywhere "Select calendar" opens nothing and
// tells that Microsoft is not configured (a sign-in would have failed to connect instead).
TEST_F(WizardCalendarTest, MicrosoftSourcesWithoutAClientIdSayTheyAreNotConfigured)
{
    COnlineServicesForTests services;
    wxArrayString files;
    files.Add(m_Dir.File("no-deployment.ini"));
    services.SetDeploymentFiles(files);
    services.SetServiceBase("Microsoft Graph", "https://127.0.0.1:1");
    services.SetServiceBase("Microsoft Login", "https://127.0.0.1:1");
    m_Types.RegisterHandlerConstructor("Office365", COffice365Handler::Create);
    m_Types.RegisterHandlerConstructor("Microsoft To Do", CMicrosoftToDoHandler::Create);
    Open();
    for (const char* type : {"Office365", "Microsoft To Do"})
    {
        SCOPED_TRACE(type);
        ChooseType(type);
        Press(wxID_FORWARD);
        CWizardPageCalendarCustom* page = m_Wizard->GetCustomPage();
        EXPECT_NE(page->FindControl(GRAPH_SETTINGS_EMAIL), nullptr);
        EXPECT_NE(page->FindControl(GRAPH_SETTINGS_TIMEZONE), nullptr);
        EXPECT_EQ(page->FindControl(GRAPH_SETTINGS_POLL), nullptr);
        ASSERT_NE(page->GetActionButton(), nullptr);
        EXPECT_EQ(page->GetActionButton()->GetLabel(), "Select calendar");
        Field(GRAPH_SETTINGS_EMAIL)->SetValue("ann@example.org");
        ClickAction();
        WaitForAction();
        EXPECT_FALSE(page->IsActionRunning());
        EXPECT_EQ(page->GetActionLabel()->GetLabel(), CMicrosoftGraph::c_NotConfigured);
        EXPECT_EQ(page->FindControl(GRAPH_SETTINGS_CALENDAR), nullptr);
        EXPECT_TRUE(m_Boxes.empty()) << m_Boxes[0];
        Press(wxID_BACKWARD);
    }
}
