// The options dialog in a real window, on a settings file, store and source types of the test's
// own: its pages, what OK writes and asks of the control window, the calendar list's round trip
// through the settings file, the calendar settings grid, the authorisation code's way, and the
// Advanced page's search and write-back.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/propgrid/propgrid.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/CalendarListBox.h"
#include "Application/Dialogs/DialogCategories.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/WizardCalendar.h"
#include "Application/Dialogs/WizardPageCalendar.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "TestArrays.h"
#include "TempDir.h"

namespace
{
// A calendar source with one row of each kind the grid draws; it writes its rows to its own
// group when the dialog hands them back, and records the codes it is given.
class CRowsHandler : public CCalendarHandler
{
public:
    CRowsHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
        const wxString group = "/" + plugin + "/" + name;
        for (auto [label, type] : {std::make_pair("Account", SETTING_TYPE_STRING),
                                   std::make_pair("Password", SETTING_TYPE_PASSWORD),
                                   std::make_pair("Last sync", SETTING_TYPE_DATE),
                                   std::make_pair("Mode", SETTING_TYPE_STRING_TUPLELIST),
                                   std::make_pair("Poll", SETTING_TYPE_INT)})
        {
            auto row = std::make_unique<CalendarHandlerSetting>();
            row->name = label;
            row->type = type;
            m_Rows.push_back(std::move(row));
        }
        m_Rows[3]->lstData = Strings({"Fast||1", "Slow||2", "A||B||C"});
        config->Read(group + "/Account", &m_Rows[0]->strData);
        // The stand-in's stored form: "rs:" before the text.
        wxString stored, body;
        if (config->Read(group + "/Password", &stored) && stored.StartsWith("rs:", &body))
            m_Rows[1]->strData = body;
        config->Read(group + "/Poll", &m_Rows[4]->iData);
        for (auto& row : m_Rows)
            m_Array.push_back(row.get());
        m_Array.push_back(nullptr);
    }
    CalendarHandlerSetting** GetSettings(bool) override { return m_Array.data(); }
    void SetSettings(CalendarHandlerSetting** rows) override
    {
        if (IsTemporary())
            return;   // as every source: the wizard's handler writes no group
        const wxString group = "/" + m_Plugin + "/" + m_Name;
        m_Config->Write(group + "/Account", rows[0]->strData);
        // A real source encodes its secrets; the stand-in marks that it would.
        m_Config->Write(group + "/Password", "rs:" + rows[1]->strData);
        m_Config->Write(group + "/Poll", rows[4]->iData);
    }
    CCalendarHandler* Duplicate() override
    {
        auto* copy = new CRowsHandler(m_Config, m_Name, m_Plugin);
        copy->DuplicateData(this);
        return copy;
    }
    void SetAuthCode(const wxString& code) override { codes.push_back(code); }
    bool RunPreSettingsAction(bool, wxWindow*) override
    {
        ++authorisations;
        return false;
    }

    std::vector<wxString> codes;
    int authorisations = 0;

private:
    std::vector<std::unique_ptr<CalendarHandlerSetting>> m_Rows;
    std::vector<CalendarHandlerSetting*> m_Array;
};

CCalendarHandler* MakeRowsHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CRowsHandler(config, name, plugin);
}

// Answers the dialog's questions and hands out the test's settings, store and source types.
class COptionsAppContext : public CAppContext
{
public:
    CCalendarManager* GetCalendarManager() override { return store; }
    CConfig* GetConfig() override { return config; }
    CPluginManager* GetPluginManager() override { return types; }
    CCategoryManager* GetCategoryManager() override { return categories; }
    int ChooseOne(wxWindow*, const wxString&, const wxString&, const wxArrayString& choices) override
    {
        return choices.Index(choose);
    }
    CCalendarManager* store = nullptr;
    CConfig* config = nullptr;
    CPluginManager* types = nullptr;
    CCategoryManager* categories = nullptr;
    wxString choose;
};

class COptionsWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    wxWindow* GetControlWindow() override { return control; }
    wxString GetApplicationTitle() override { return "Toskavelin"; }
    CConfig* config = nullptr;
    wxWindow* control = nullptr;
};

void LoadLayouts()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/options.xrs") &&
               wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/customize.xrs") &&
               wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/categories.xrs");
    }();
    ASSERT_TRUE(loaded);
}

const char* const kSettings =
    "[Calendars]\nCount=3\n"
    "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\nEnabled=1\n"
    "[Calendars/Calendar2]\nName=Chores\nPlugin=Google Tasks\nEnabled=0\nDefaultAlarm=10\nVisualCategory=Work\n"
    "[Calendars/Calendar3]\nName=Work\nPlugin=Google Calendar (v3)\n"
    "[Google Tasks/Chores]\nListId=abc\n"
    "[iCalendar Format/Home]\nAccount=me\nPassword=rs:secret\nPoll=5\n";
}   // namespace

class DialogOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadLayouts();
        m_Types.RescanPlugins();
        m_Types.RegisterHandlerConstructor("iCalendar Format", MakeRowsHandler);
        m_Types.RegisterHandlerConstructor("Google Calendar (v3)", MakeRowsHandler);
        Reload(kSettings);
        m_Control = new wxFrame(nullptr, wxID_ANY, "control");
        m_Control->Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& event) { m_Commands.push_back(event.GetId()); });
        m_Control->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            m_Menus.push_back(wxString::Format("%i ", event.GetId()) + event.GetString());
        });
        m_Windows.control = m_Control;
        CAppContext::Install(&m_App);
        CWindowContext::Install(&m_Windows);
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Boxes.push_back(title + ": " + message);
            return m_Answer;
        };
    }
    void TearDown() override
    {
        EndDialogTest(m_Dialog);
        m_Control->Destroy();
        Unload();
    }
    void Unload()
    {
        if (m_Store)
            m_Store->Clear("", true);
        m_Config.reset();
        m_Store.reset();
        delete wxConfigBase::Set(nullptr);
    }
    // Writes the text as the settings file (when given) and loads it as the program does.
    void Reload(const char* text = nullptr)
    {
        Unload();
        if (text)
            CTempDir::WriteFile(Path(), text);
        wxConfigBase::Set(CConfig::CreateFileConfig(Path()));
        m_Store = std::make_unique<CCalendarManager>(&m_Types);
        m_Config = std::make_unique<CConfig>(false);
        m_Config->SetCalendarHandlerFactory(m_Store.get());
        m_Config->Load(false);
        m_App.store = m_Store.get();
        m_App.config = m_Config.get();
        m_App.types = &m_Types;
        m_Windows.config = m_Config.get();
    }
    CDialogOptions* Open()
    {
        m_Dialog = new CDialogOptions();
        m_Dialog->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Dialog->GetHandle()); });
        PumpEvents(50);
        return m_Dialog;
    }
    void Press(int id)
    {
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(m_Dialog->FindWindow(id));
        m_Dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(press);
        PumpEvents(20);
    }
    // OK; the dialog is gone afterwards.
    void PressOk()
    {
        Press(CDialogOptions::ID_OK);
        m_Dialog = nullptr;
        PumpEvents(30);
    }
    void Select(int index)
    {
        m_Dialog->GetCalendarList()->SetSelection(index);
        m_Dialog->UpdateCalendarControls();
    }
    wxString FileText() const { return wxString::FromUTF8(CTempDir::ReadFile(Path())); }
    wxString Path() const { return m_Dir.File("furmxrccyz1.ini"); }
    wxArrayString Names() const
    {
        wxArrayString names;
        for (const auto& item : m_Dialog->GetCalendarArray())
            names.Add(item->name);
        return names;
    }
    // Changes a row of a grid as its editor would and tells the dialog.
    void ChangeRow(wxPropertyGrid* grid, const wxString& name, const wxVariant& value)
    {
        wxPGProperty* row = grid->GetPropertyByName(name);
        ASSERT_NE(nullptr, row) << name;
        grid->ChangePropertyValue(row, value);
        PumpEvents(10);
    }

    CDialogTestContext m_Context;
    CTempDir m_Dir;
    CPluginManager m_Types;
    std::unique_ptr<CCalendarManager> m_Store;
    std::unique_ptr<CConfig> m_Config;
    COptionsAppContext m_App;
    COptionsWindowContext m_Windows;
    wxFrame* m_Control = nullptr;
    CDialogOptions* m_Dialog = nullptr;
    std::vector<int> m_Commands;
    std::vector<wxString> m_Menus;
    std::vector<wxString> m_Boxes;
    int m_Answer = MESSAGE_BUTTON_OK;   // what every box answers
};

// The dialog is one window named "Options" with three pages that the side bar switches, each
// shown in a screenshot; OK without a change asks for the refresh that keeps the calendars.
TEST_F(DialogOptionsTest, PagesAndOkWithoutChanges)
{
    Open();
    EXPECT_EQ(m_Dialog, wxWindow::FindWindowByName("Options"));
    EXPECT_EQ("Options .:. Toskavelin", m_Dialog->GetTitle());
    EXPECT_GE(m_Dialog->GetSize().x, 650);
    const wxString theme = CWindowBase::IsDarkMode() ? "dark" : "light";
    for (auto [id, name] : {std::make_pair(int(CDialogOptions::ID_PAGE_GENERAL), "general"),
                            std::make_pair(int(CDialogOptions::ID_PAGE_CALENDARS), "calendars"),
                            std::make_pair(int(CDialogOptions::ID_PAGE_ADVANCED), "advanced")})
    {
        Press(id);
        for (int other : {CDialogOptions::ID_PAGE_GENERAL, CDialogOptions::ID_PAGE_CALENDARS,
                          CDialogOptions::ID_PAGE_ADVANCED})
            EXPECT_EQ(other == id, m_Dialog->GetPage(other)->IsShown()) << name;
        if (id == CDialogOptions::ID_PAGE_CALENDARS)
            Select(0);
        SaveShot(m_Dialog, "options-" + wxString(name) + "-" + theme);
    }
    PressOk();
    EXPECT_EQ(std::vector<int>{CUSTOM_EVENT_REFRESH_NO_RELOAD}, m_Commands);
}

// Every setting of the General page reaches the settings file through OK.
TEST_F(DialogOptionsTest, GeneralPageWritesEverySetting)
{
    Open();
    auto find = [this](int id) { return m_Dialog->GetPage(CDialogOptions::ID_PAGE_GENERAL)->FindWindow(id); };
    dynamic_cast<wxChoice*>(find(1001))->SetSelection(3);            // Wednesday
    dynamic_cast<wxCheckBox*>(find(1003))->SetValue(true);
    dynamic_cast<wxCheckBox*>(find(1005))->SetValue(true);
    dynamic_cast<wxChoice*>(find(1008))->SetSelection(2);            // On Bottom
    dynamic_cast<wxCheckBox*>(find(1009))->SetValue(false);
    dynamic_cast<wxCheckBox*>(find(1010))->SetValue(false);
    dynamic_cast<wxSlider*>(find(1101))->SetValue(128);
    dynamic_cast<wxSlider*>(find(1103))->SetValue(64);
    dynamic_cast<wxCheckBox*>(find(1105))->SetValue(true);
    dynamic_cast<wxSlider*>(find(1106))->SetValue(150);
    m_Dialog->UpdateControls();
    EXPECT_EQ("50%", dynamic_cast<wxTextCtrl*>(find(1102))->GetValue());
    EXPECT_EQ("150%", dynamic_cast<wxTextCtrl*>(find(1107))->GetValue());
    EXPECT_FALSE(find(1004)->IsEnabled()) << "no click-through on this platform";
    EXPECT_FALSE(find(1006)->IsShown());
    PressOk();

    const struct
    {
        const char* line;   // as the settings file holds it
    } lines[] = {{"FirstWeekday=3"},       {"SmartWindows=1"},       {"LockWindows=1"},
                 {"WindowPosition=2"},     {"EventsInTray=0"},       {"AddYears=0"},
                 {"TransparencyNormal=128"}, {"TransparencyMouseOver=64"}, {"TransparencyApplyToAll=1"},
                 {"FontScale=150"},        {"ClickThrough=0"},       {"AddYearsCategoryList=Birthday;Anniversary"}};
    const wxString text = FileText();
    for (const auto& l : lines)
        EXPECT_NE(wxNOT_FOUND, text.Find(wxString("\n") + l.line + "\n")) << l.line;
    EXPECT_EQ(3, m_Config->FirstWeekday.Get("", ""));
}

// The calendar whose source type is missing is listed in its place, greyed, cannot be removed
// or edited, and OK writes it and its settings back unchanged.
TEST_F(DialogOptionsTest, ACalendarWithoutItsSourceTypeSurvivesOk)
{
    Open();
    EXPECT_EQ(Strings({"Home", "Chores", "Work"}), Names());
    Press(CDialogOptions::ID_PAGE_CALENDARS);
    Select(1);
    EXPECT_TRUE(m_Dialog->GetCalendarArray()[1]->inert);
    EXPECT_FALSE(m_Dialog->FindWindow(1203)->IsEnabled()) << "remove";
    EXPECT_FALSE(m_Dialog->GetCalendarGrid()->IsEnabled());
    Press(1203);
    EXPECT_EQ(3u, m_Dialog->GetCalendarArray().size());
    PressOk();
    const wxString text = FileText();
    for (const char* line : {"Name=Chores\nPlugin=Google Tasks\nEnabled=0\n", "DefaultAlarm=10\nVisualCategory=Work\n",
                             "[Google Tasks/Chores]\nListId=abc\n", "[Calendars/Calendar2]\nName=Chores\n"})
        EXPECT_NE(wxNOT_FOUND, text.Find(line)) << line << "\n" << text;
}

// Adding, renaming (through a duplicate), disabling, reordering and removing calendars goes to
// the settings file and back; a change of the calendars asks for the refresh that reloads them.
TEST_F(DialogOptionsTest, CalendarsRoundTripThroughTheSettingsFile)
{
    Open();
    Press(CDialogOptions::ID_PAGE_CALENDARS);
    // Add: the wizard, clicked through: the source type, its settings page (this source shows
    // no rows there), then the name; a used name in other letter case is refused first.
    int wizards = 0;
    CModalActor actor([&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CWizardCalendar*>(dialog);
        ASSERT_NE(nullptr, wizard);
        ++wizards;
        auto next = [wizard] {
            wxWindow* button = wizard->FindWindow(wxID_FORWARD);
            wxCommandEvent press(wxEVT_BUTTON, wxID_FORWARD);
            press.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(press);
            PumpEvents(20);
        };
        CWizardPageCalendarPlugin* types = wizard->GetPluginPage();
        types->GetRadioBox()->SetSelection(types->GetPluginNames().Index("iCalendar Format"));
        next();
        next();
        wizard->GetNamePage()->GetNameEdit()->SetValue("home");
        next();
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->GetNamePage());
        wizard->GetNamePage()->GetNameEdit()->SetValue("Travel");
        next();
    });
    Press(1202);
    EXPECT_EQ(1, wizards);
    EXPECT_EQ(Strings({"Home", "Chores", "Work", "Travel"}), Names());
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ("The calendar already exists!: Please choose some other name for the calendar.", m_Boxes[0]);
    EXPECT_TRUE(m_Dialog->CalendarsChanged());

    // The new calendar's rows: a date row has none, a tuple shows its label.
    wxPropertyGrid* grid = m_Dialog->GetCalendarGrid();
    EXPECT_EQ(nullptr, grid->GetPropertyByName("Last sync"));
    ChangeRow(grid, "Account", wxVariant("traveller"));
    ChangeRow(grid, "Enabled", wxVariant(false));
    wxPGProperty* mode = grid->GetPropertyByName("Mode");
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ("Fast", mode->GetValueAsString());
    const wxPGChoices& modes = mode->GetChoices();
    EXPECT_EQ(Strings({"Fast", "Slow", "A||B||C"}), modes.GetLabels());

    // Move Travel up before Work, remove Home.
    Press(1206);
    EXPECT_EQ(Strings({"Home", "Chores", "Travel", "Work"}), Names());
    Select(0);
    Press(1203);
    EXPECT_EQ(Strings({"Chores", "Travel", "Work"}), Names());
    PressOk();
    EXPECT_EQ(std::vector<int>{CUSTOM_EVENT_REFRESH}, m_Commands);

    Reload();
    EXPECT_EQ(Strings({"Travel", "Work"}), m_Config->GetCalendars());
    ASSERT_EQ(1u, m_Config->GetUnloadedCalendars().size());
    EXPECT_EQ(0u, m_Config->GetUnloadedCalendars()[0].position);
    CCalendarHandler* travel = m_Store->FindHandler("Travel");
    ASSERT_NE(nullptr, travel);
    EXPECT_FALSE(travel->IsEnabled());
    EXPECT_EQ("traveller", travel->GetSettings(false)[0]->strData);
    EXPECT_EQ(wxNOT_FOUND, FileText().Find("[iCalendar Format/Home]")) << "a removed calendar loses its settings";
}

// Moving alone asks for the refresh that keeps the loaded calendars.
TEST_F(DialogOptionsTest, MovingOnlyKeepsTheLoadedCalendars)
{
    Open();
    Press(CDialogOptions::ID_PAGE_CALENDARS);
    Select(2);
    Press(1206);
    Press(1206);
    EXPECT_FALSE(m_Dialog->FindWindow(1206)->IsEnabled()) << "the first cannot move up";
    PressOk();
    EXPECT_EQ(std::vector<int>{CUSTOM_EVENT_REFRESH_NO_RELOAD}, m_Commands);
    Reload();
    EXPECT_EQ(Strings({"Work", "Home"}), m_Config->GetCalendars());
}

// A password row shows only its mask and the dialog logs neither it nor an OAuth code; the
// code goes to the calendar whose authorisation was started, whatever is selected when it
// arrives, and a code for a calendar removed meanwhile is dropped.
TEST_F(DialogOptionsTest, SecretsAndAuthorisationCodes)
{
    CLogCapture log;
    Open();
    Press(CDialogOptions::ID_PAGE_CALENDARS);
    Select(2);   // Work, a Google calendar
    EXPECT_TRUE(m_Dialog->FindWindow(CDialogOptions::ID_AUTHENTICATE)->IsShown());
    Press(CDialogOptions::ID_AUTHENTICATE);
    auto* work = static_cast<CRowsHandler*>(m_Store->FindHandler("Work"));
    EXPECT_EQ(1, work->authorisations);
    Select(0);   // Home is selected when the code comes
    auto* code = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_AUTH_CODE);
    code->SetString("c0de-S3CRET");
    wxQueueEvent(m_Dialog, code);
    PumpEvents(30);
    EXPECT_EQ(std::vector<wxString>{"c0de-S3CRET"}, work->codes);
    EXPECT_TRUE(static_cast<CRowsHandler*>(m_Store->FindHandler("Home"))->codes.empty());
    EXPECT_TRUE(m_Dialog->CalendarsChanged());

    // Started for a duplicate that is removed before its code arrives.
    Select(2);
    CModalActor name([](wxDialog* dialog) { dialog->EndModal(wxID_OK); });
    Press(1205);
    ASSERT_EQ(4u, m_Dialog->GetCalendarArray().size());
    Select(3);
    Press(CDialogOptions::ID_AUTHENTICATE);
    Press(1203);
    auto* late = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_AUTH_CODE);
    late->SetString("late-S3CRET");
    wxQueueEvent(m_Dialog, late);
    PumpEvents(30);
    EXPECT_EQ(std::vector<wxString>{"c0de-S3CRET"}, work->codes) << "the late code reaches no calendar";

    Select(0);
    wxPGProperty* password = m_Dialog->GetCalendarGrid()->GetPropertyByName("Password");
    ASSERT_NE(nullptr, password);
    EXPECT_EQ("me", m_Dialog->GetCalendarGrid()->GetPropertyByName("Account")->GetValueAsString());
    EXPECT_EQ("secret", password->GetValue().GetString()) << "the clear text is the row's value";
    EXPECT_EQ(wxString('*', 6), password->GetDisplayedString());
    EXPECT_TRUE(password->GetAttribute(wxPG_STRING_PASSWORD).GetBool());
    PressOk();
    log.Flush();
    for (const char* secret : {"c0de-S3CRET", "late-S3CRET", "secret"})
        EXPECT_EQ(wxNOT_FOUND, log.All().Find(secret)) << secret;
}

// The Advanced page lists the settings, finds them by name, value and description, keeps the
// headings, and writes back only what the user changed; a value out of range keeps the old one
// and says why.
TEST_F(DialogOptionsTest, AdvancedSearchAndWriteBack)
{
    m_Config->TooltipTodoItems = -1;
    Open();
    Press(CDialogOptions::ID_PAGE_ADVANCED);
    CAdvancedSettingsGrid& rows = m_Dialog->GetAdvancedRows();
    const int all = rows.CountShown();
    EXPECT_GE(all, 110);
    const struct
    {
        const char* text;
        std::vector<const char*> keys;   // some of the rows it must show
        int shown;                       // rows shown; -1: not checked
    } searches[] = {
        {"SUNDAY", {"WeekendDays"}, -1},
        {"customize", {"CustomizedEvent", "CustomizedTodo"}, -1},
        {"editor fields", {}, 0},
        {"ProxyPassword", {"ProxyPassword"}, 1},   // by its key, in the description
        {"hour", {"ScheduleStartHour", "ScheduleEndHour"}, -1},
        {"", {}, all},
    };
    for (const auto& s : searches)
    {
        m_Dialog->GetSearchField()->SetValue(s.text);
        PumpEvents(10);
        EXPECT_EQ(*s.text != 0, m_Dialog->GetSearchField()->ShowsClearIcon()) << s.text;
        for (const char* key : s.keys)
            EXPECT_FALSE(rows.FindRow(key)->HasFlag(wxPG_PROP_HIDDEN)) << s.text << " " << key;
        if (s.shown >= 0)
        {
            EXPECT_EQ(s.shown, rows.CountShown()) << s.text;
        }
        // A heading shows while one of its rows does: a search that matches nothing leaves none.
        int headings = 0;
        for (wxPropertyGridIterator it = m_Dialog->GetAdvancedGrid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        {
            wxPGProperty* heading = *it;
            if (!heading->IsCategory())
                continue;
            bool rowShown = false;
            for (unsigned int i = 0; i < heading->GetChildCount(); ++i)
                rowShown = rowShown || !heading->Item(i)->HasFlag(wxPG_PROP_HIDDEN);
            EXPECT_EQ(rowShown, !heading->HasFlag(wxPG_PROP_HIDDEN)) << s.text << " " << heading->GetLabel();
            ++headings;
        }
        EXPECT_GE(headings, 5);
        if (s.shown == 0 || *s.text == 0)
        {
            EXPECT_EQ(s.shown == 0,
                      m_Dialog->GetAdvancedGrid()->GetPropertyByName("General")->HasFlag(wxPG_PROP_HIDDEN) != 0)
                << s.text;
        }
    }
    m_Dialog->GetSearchField()->SetValue("schedule");
    PumpEvents(10);
    SaveShot(m_Dialog, wxString("options-search-") + (CWindowBase::IsDarkMode() ? "dark" : "light"));
    ClickClearIcon(m_Dialog->GetSearchField());
    EXPECT_EQ("", m_Dialog->GetSearchField()->GetValue());
    EXPECT_FALSE(m_Dialog->GetSearchField()->ShowsClearIcon());
    EXPECT_EQ(all, rows.CountShown());

    m_Dialog->GetSearchField()->SetValue("snap");   // a hidden row is still read back
    wxPropertyGrid* grid = m_Dialog->GetAdvancedGrid();
    m_Boxes.clear();
    grid->ChangePropertyValue(rows.FindRow("ScheduleStartHour"), wxVariant(30L));   // out of range
    grid->ChangePropertyValue(rows.FindRow("ScheduleEndHour"), wxVariant(20L));
    grid->ChangePropertyValue(rows.FindRow("TimeFormat"), wxVariant("%H:%M (e.g. \"15:42\")"));
    wxPropertyGridEvent selected(wxEVT_PG_SELECTED, grid->GetId());
    selected.SetPropertyGrid(grid);
    selected.SetProperty(rows.FindRow("FadeDelay"));
    grid->GetEventHandler()->ProcessEvent(selected);
    EXPECT_TRUE(m_Dialog->GetAdvancedDescription()->GetLabel().StartsWith("FadeDelay: number, default 0"))
        << m_Dialog->GetAdvancedDescription()->GetLabel();
    PressOk();
    EXPECT_EQ(0, m_Config->ScheduleStartHour.Get("", ""));
    EXPECT_EQ(20, m_Config->ScheduleEndHour.Get("", ""));
    EXPECT_EQ("%H:%M", m_Config->TimeFormat.GetValue());
    EXPECT_EQ(-1, m_Config->TooltipTodoItems.GetValue()) << "untouched";
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_NE(wxNOT_FOUND, m_Boxes[0].Find("between 0 and 23")) << m_Boxes[0];
}

// Help asks the control window for the options page of the help at the anchor of the page
// shown; "Reset all settings" answered No changes nothing, answered Yes empties the settings,
// asks for the refresh that reloads everything and closes the dialog.
TEST_F(DialogOptionsTest, HelpAndResetAllSettings)
{
    Open();
    for (auto [page, anchor] : {std::make_pair(int(CDialogOptions::ID_PAGE_GENERAL), "general"),
                                std::make_pair(int(CDialogOptions::ID_PAGE_ADVANCED), "advanced")})
    {
        Press(page);
        m_Menus.clear();
        Press(CDialogOptions::ID_HELP);
        EXPECT_EQ(std::vector<wxString>{"116 user/options.html#" + wxString(anchor)}, m_Menus);
    }

    m_Answer = MESSAGE_BUTTON_NO;
    Press(CDialogOptions::ID_RESET_SETTINGS);
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_TRUE(m_Boxes[0].StartsWith("Do you want to reset all settings?: This will reset all settings")) << m_Boxes[0];
    EXPECT_EQ(m_Dialog, wxWindow::FindWindowByName("Options"));
    EXPECT_TRUE(m_Commands.empty());

    m_Answer = MESSAGE_BUTTON_YES;
    Press(CDialogOptions::ID_RESET_SETTINGS);
    m_Dialog = nullptr;
    PumpEvents(30);
    EXPECT_EQ(nullptr, wxWindow::FindWindowByName("Options"));
    EXPECT_EQ(std::vector<int>{CUSTOM_EVENT_REFRESH}, m_Commands);
    wxConfigBase::Get()->Flush();
    EXPECT_EQ(wxNOT_FOUND, FileText().Find("[Calendars]")) << FileText();
}

// A default alarm the calendar row cannot take is refused as it is typed, with the reason,
// and the calendar keeps its old one; a number of minutes is taken. Enter in the row's editor
// takes the value and leaves the dialog open.
TEST_F(DialogOptionsTest, TheDefaultAlarmIsANumberOfMinutes)
{
    Open();
    Press(CDialogOptions::ID_PAGE_CALENDARS);
    Select(0);
    wxPropertyGrid* grid = m_Dialog->GetCalendarGrid();
    const struct
    {
        const char* typed;
        const char* stored;   // the calendar's default alarm afterwards
        bool refused;
    } cases[] = {{"soon", "", true}, {"-5", "", true}, {"30", "30", false}, {"", "", false}};
    for (const auto& c : cases)
    {
        m_Boxes.clear();
        wxPGProperty* row = grid->GetPropertyByName("Default alarm (minutes)");
        ASSERT_NE(nullptr, row) << "Enter in the row must not close the dialog";
        grid->SelectProperty(row, true);
        PumpEvents(20);
        auto* field = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
        ASSERT_NE(nullptr, field);
        field->SetFocus();
        field->SetValue(c.typed);
        PumpEvents(10);
        SendKey(field, GDK_KEY_Return);
        PumpEvents(30);
        EXPECT_EQ(wxString(c.stored), m_Dialog->GetCalendarArray()[0]->defaultAlarm) << c.typed;
        EXPECT_EQ(c.refused ? 1u : 0u, m_Boxes.size()) << c.typed;
        if (c.refused && !m_Boxes.empty())
        {
            EXPECT_NE(wxNOT_FOUND, m_Boxes[0].Find("is not a number of minutes")) << m_Boxes[0];
        }
        if (c.refused)
            SendKey(grid->GetEditorControl(), GDK_KEY_Escape);
        PumpEvents(20);
    }
}

// The categories dialog that the options dialog opens edits the options' copies of a skin's
// categories, and only the options' OK stores them in the categories file; a skin without
// category settings is said to have none, and a second opening raises the open dialog.
TEST_F(DialogOptionsTest, CategoriesAreStoredByOK)
{
    CCategoryManager categories(m_Dir.Path());
    categories.ReloadCustomCategories();
    auto colour = std::make_unique<CustomCategorySetting>();
    colour->strName = "Colour";
    colour->strType = "color";
    colour->strDefault = "1,2,3";
    categories.AddCategorySetting("Glass", std::move(colour));
    m_App.categories = &categories;
    Open();
    m_Dialog->OpenCategories("Plain");
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_TRUE(m_Boxes[0].StartsWith("Custom categories are not supported.: The skin \"Plain\"")) << m_Boxes[0];

    m_Dialog->OpenCategories("Glass");
    auto* dialog = dynamic_cast<CDialogCategories*>(wxWindow::FindWindowByName("Categories"));
    ASSERT_NE(nullptr, dialog);
    m_Dialog->OpenCategories("Glass");
    EXPECT_EQ(dialog, wxWindow::FindWindowByName("Categories"));
    EXPECT_TRUE(dialog->AddCategory("Trips"));
    dialog->SelectItem(0);
    const wxString first = dialog->GetList()->GetItemText(0);
    wxCommandEvent remove(wxEVT_BUTTON, CDialogCategories::ID_REMOVE);
    dialog->GetEventHandler()->ProcessEvent(remove);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    PumpEvents(30);
    EXPECT_EQ(nullptr, wxWindow::FindWindowByName("Categories"));
    EXPECT_EQ(wxNOT_FOUND, wxString::FromUTF8(CTempDir::ReadFile(categories.GetFilePath())).Find("Trips"))
        << "nothing is stored before the options' OK";

    PressOk();
    CCategoryManager stored(m_Dir.Path());
    stored.ReloadCustomCategories();
    EXPECT_EQ(Strings({"Trips"}), stored.GetCustomCategories("Glass"));
    EXPECT_EQ("true", stored.GetCategoryValues("Glass", "Trips").at("CustomCategory"));
    EXPECT_EQ(CStringSet{first}, stored.GetRemovedCategories("Glass"));
    m_App.categories = nullptr;
}

// The category chooser of the General page is titled as every dialog of the program is: its
// name, " .:. " and the program's title.
TEST_F(DialogOptionsTest, TheCategoryChooserCarriesTheProgramsTitle)
{
    Open();
    wxString title;
    {
        CModalActor actor([&](wxDialog* dialog) {
            title = dialog->GetTitle();
            dialog->EndModal(wxID_CANCEL);
        });
        Press(1011);
        EXPECT_EQ(1, actor.Opened());
    }
    EXPECT_EQ("Categories .:. " + CWindowContext::Get().GetApplicationTitle(), title);
}

// The Advanced page's search box shows the theme's magnifier before its text.
TEST_F(DialogOptionsTest, TheSearchBoxShowsTheThemesMagnifier)
{
    Open();
    Press(CDialogOptions::ID_PAGE_ADVANCED);
    const std::string icon = LeadingIconName(m_Dialog->FindWindow(CDialogOptions::ID_SEARCH));
    EXPECT_TRUE(icon == "edit-find-symbolic" || icon == "system-search-symbolic") << "'" << icon << "'";
}

// At 100 % and at 200 % every shown control of every page lies inside the window (the General
// page's last check box was cut at the window's right edge at 200 %), and the percentages are
// shown whole in their fields.
TEST_F(DialogOptionsTest, EveryPageFitsTheWindowAtEveryScale)
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("at " + std::to_string(scale));
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
        Open();
        for (int page : {CDialogOptions::ID_PAGE_GENERAL, CDialogOptions::ID_PAGE_CALENDARS,
                         CDialogOptions::ID_PAGE_SKINS, CDialogOptions::ID_PAGE_ADVANCED})
        {
            Press(page);
            // The shown controls that stick out of the window, by class, id and label.
            const auto outside = [&] {
                const wxRect window(m_Dialog->ClientToScreen(wxPoint(0, 0)), m_Dialog->GetClientSize());
                std::vector<wxString> names;
                ForEachShownInside(m_Dialog, [&](wxWindow* control) {
                    // A check box or button narrower than its label cuts it.
                    const bool labelled = wxDynamicCast(control, wxCheckBox) || wxDynamicCast(control, wxButton);
                    if (!window.Contains(control->GetScreenRect()) ||
                        (labelled && control->GetSize().x < control->GetBestSize().x))
                        names.push_back(control->GetClassInfo()->GetClassName() +
                                        wxString::Format(" %d ", control->GetId()) + control->GetLabel());
                    return true;
                });
                return names;
            };
            (void)PumpUntil([&] { return outside().empty(); }, 10000);
            EXPECT_EQ(outside(), std::vector<wxString>()) << page;
        }
        Press(CDialogOptions::ID_PAGE_GENERAL);
        for (int id : {1102, 1104, 1107})
        {
            auto* field = dynamic_cast<wxTextCtrl*>(m_Dialog->FindWindow(id));
            ASSERT_NE(field, nullptr) << id;
            // The entry's own text area holds the widest percentage, the font size's "300%".
            GdkRectangle area{};
            gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &area);
            EXPECT_GE(area.width, field->GetTextExtent("300%").x) << id;
            // And the field is as high as the toolkit asks for its text.
            gint least = 0, natural = 0;
            gtk_widget_get_preferred_height(field->GetHandle(), &least, &natural);
            EXPECT_GE(field->GetSize().y, natural) << id;
        }
        EndDialogTest(m_Dialog);
        m_Dialog = nullptr;
        PumpEvents(50);
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}
