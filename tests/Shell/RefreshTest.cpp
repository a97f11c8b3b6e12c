// The application object started in this process on a settings folder of the test's own, the
// way the program starts (command line, settings file, managers, the first settings refresh):
// the first run's defaults, the questions of a refresh that never finished, a restore of the
// settings, skins that cannot be shown, where windows are placed and found, a settings change
// brought in by the refresh event, and the tray icon across skin sets.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/Shell/Toskavelin.h"
#include "../Dialogs/DialogTestSupport.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowBase.h"
#include "Plugins/Common/API.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Plugins/Common/API.h"
#include "SettingsBackup.h"
#include "StartedApplication.h"
#include "TempDir.h"
#include "TestMain.h"
#include "TestTranslation.h"
#include "WaitUntil.h"

namespace
{
const char* const c_CrashTitle = "Startup error!";
const char* const c_CrashText =
    "Toskavelin was not able to refresh the settings correctly. Do you want to reset all settings and try again or "
    "use one of the backed up versions?";
const char* const c_SkinLoadText =
    "Toskavelin was not able to load the selected skin. Do you want to use the default skin instead?";

// The skin a first run selects on this desktop: the dark one in a dark theme.
wxString DefaultSkin()
{
    return CWindowBase::IsDarkMode() ? "Zorerararid" : "Vevavo4";
}

// The active skins a first run writes: the default skin's special windows, then its default ones
// (or those of the skin named).
std::vector<wxString> DefaultActiveSkins(const wxString& name = wxString())
{
    const wxString skin = name.empty() ? DefaultSkin() : name;
    return {skin + "/Alarm",    skin + "/Tooltip",    skin + "/TrayIcon", skin + "/Today",
            skin + "/Calendar", skin + "/Event List", skin + "/Todo List"};
}

// Settings lines that make a start show exactly the named windows of the default skin.
std::string ActiveSkins(const std::vector<std::string>& windows, const std::string& skin = std::string())
{
    const std::string name = skin.empty() ? DefaultSkin().ToStdString() : skin;
    std::string text = "[ActiveSkins]\nCount=" + std::to_string(windows.size()) + "\n";
    for (size_t i = 0; i < windows.size(); ++i)
        text += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=" + name + "\nName=" + windows[i] + "\n";
    return text;
}

// The settings file as the toolkit reads it, from disk.
class CWrittenSettings
{
public:
    explicit CWrittenSettings(const wxString& path)
        : m_File(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
    {
    }
    wxString Read(const wxString& key) { return m_File.Read(key, "<missing>"); }
    long ReadLong(const wxString& key) { return m_File.ReadLong(key, -1); }
    // The active-skin entries as "skin/window", in order.
    std::vector<wxString> ActiveSkins()
    {
        std::vector<wxString> entries;
        const long count = m_File.ReadLong("/ActiveSkins/Count", 0);
        for (long i = 1; i <= count; ++i)
        {
            const wxString group = wxString::Format("/ActiveSkins/Window%ld/", i);
            entries.push_back(m_File.Read(group + "Skin", "") + "/" + m_File.Read(group + "Name", ""));
        }
        return entries;
    }

private:
    wxFileConfig m_File;
};


// Answers the boxes the toolkit shows while it lives, from a timer that also runs inside their
// modal loops: a choice takes its first entry, a toolkit message box its OK, and a box with
// labelled buttons the button labelled m_Press. Every box is recorded: its title, then (for a
// box with labelled buttons) its texts and its buttons' labels in order.
// A choice is answered as soon as it is shown, before it can take the focus: a key that a test
// running beside this one sends to the focused window would answer it otherwise (unrecorded),
// or cancel it.
class CBoxAnswerer : public wxTimer, public wxEventFilter
{
public:
    explicit CBoxAnswerer(const wxString& press = wxString()) : m_Press(press)
    {
        wxEvtHandler::AddFilter(this);
        Start(50);
    }
    ~CBoxAnswerer() override
    {
        Stop();
        wxEvtHandler::RemoveFilter(this);
    }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_SHOW)
            return Event_Skip;
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(event.GetEventObject());
        if (!choice)
            return Event_Skip;
        if (!static_cast<wxShowEvent&>(event).IsShown())
            m_Answered.erase(choice);
        else if (m_Answered.insert(choice).second)
        {
            m_Seen.push_back("choice: " + choice->GetTitle());
            choice->CallAfter([choice] {
                if (choice->IsModal())
                    choice->EndModal(wxID_OK);
            });
        }
        return Event_Skip;
    }

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            // The toolkit's message boxes are native: answered below.
            if (!dialog || !dialog->IsModal() || dynamic_cast<wxMessageDialog*>(dialog))
                continue;
            if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog))
            {
                if (m_Answered.insert(choice).second)
                    m_Seen.push_back("choice: " + choice->GetTitle());
                choice->EndModal(wxID_OK);
                return;
            }
            wxString texts, labels;
            int press = wxID_NONE;
            RecordChildren(dialog, texts, labels, press);
            m_Seen.push_back("box: " + texts + "| " + labels);
            if (press != wxID_NONE)
                dialog->EndModal(press);
            return;
        }
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next)
        {
            if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data)))
                continue;
            const gchar* title = gtk_window_get_title(GTK_WINDOW(item->data));
            m_Seen.push_back(wxString("message: ") + wxString::FromUTF8(title ? title : ""));
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
            break;
        }
        g_list_free(windows);
    }

    const std::vector<wxString>& Seen() const { return m_Seen; }

private:
    void RecordChildren(wxWindow* parent, wxString& texts, wxString& labels, int& press)
    {
        for (wxWindow* child : parent->GetChildren())
        {
            if (auto* button = dynamic_cast<wxButton*>(child))
            {
                labels += button->GetLabel() + " ";
                if (button->GetLabel() == m_Press)
                    press = button->GetId();
            }
            else if (auto* text = dynamic_cast<wxStaticText*>(child))
            {
                wxString label = text->GetLabel();
                label.Replace("\n", " ");   // the message is wrapped to the box's width
                texts += label + " ";
            }
            RecordChildren(child, texts, labels, press);
        }
    }

    wxString m_Press;
    std::vector<wxString> m_Seen;
    std::set<wxDialog*> m_Answered;   // the choices shown and recorded
};

// A start of the application object on a settings folder of its own, with its questions
// answered by the test (by their titles, in order) and the toolkit's plain boxes recorded.
class RefreshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_WorkingFolder = wxGetCwd();
        wxGetEnv("HOME", &m_OldHome);
        wxSetEnv("HOME", m_Home.Path());
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Asked.push_back(title + ": " + message);
            std::vector<int>& answers = m_Answers[title];
            if (answers.empty())
                return static_cast<int>(MESSAGE_BUTTON_OK);
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        CToskavelin::c_MessageBox = [this](const wxString& message, const wxString&, long) {
            m_Asked.push_back("plain: " + message);
            return static_cast<int>(wxOK);
        };
    }

    void TearDown() override
    {
        Stop();
        CDialogMessage::c_TestAnswer = nullptr;
        CToskavelin::c_MessageBox = nullptr;
        wxSetEnv("HOME", m_OldHome);
        wxSetWorkingDirectory(m_WorkingFolder);
    }

    wxString SettingsFile() const { return m_Config.File("furmxrccyz1.ini"); }
    bool WriteSettings(const std::string& text) const { return CTempDir::WriteFile(SettingsFile(), text); }

    // A local calendar "Home" of one item, read at a start that first asks about the last
    // start's skin (a refresh left at its first step), once the reading has begun.
    bool WriteOneItemCalendarAskedAboutTheSkin() const
    {
        const wxString calendar = m_Config.File("home.ics");
        return CTempDir::WriteFile(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                             "BEGIN:VEVENT\r\nUID:dentist\r\nDTSTAMP:20240101T000000Z\r\n"
                                             "DTSTART:20240102T093000Z\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
                                             "END:VCALENDAR\r\n") &&
               WriteSettings("[GlobalSettings]\nFirstRun=0\nRefreshStep=1\nStartupDelaySecs=0\n"
                             "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                             "[iCalendar Format/Home]\nFilename=" + calendar.ToStdString() + "\n" +
                             ActiveSkins({"Calendar"}));
    }

    // A local calendar "Home" with a dentist's appointment tomorrow at 9:30, shown by the default
    // skin's month, event list and task list.
    bool StartWithTomorrowsDentist(const std::vector<std::string>& windows = {"Calendar", "Event List", "Todo List"})
    {
        const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
        const wxString day = tomorrow.Format("%Y%m%d");
        const wxString calendar = m_Config.File("home.ics");
        return CTempDir::WriteFile(calendar, ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                              "BEGIN:VEVENT\r\nUID:dentist\r\nDTSTAMP:20240101T000000Z\r\n"
                                              "DTSTART:" + day + "T093000\r\nDTEND:" + day + "T103000\r\n"
                                              "SUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n").ToStdString()) &&
               WriteSettings("[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\nTimeFormat=%H:%M\n"
                             "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                             "[iCalendar Format/Home]\nFilename=" + calendar.ToStdString() + "\n" +
                             ActiveSkins(windows)) &&
               Start();
    }
    // Starts the application object as the program's entry does: its command line (its own
    // settings folder, no single-instance lock), then its start-up.
    bool Start() { return m_App.Start(m_Config.Path()); }

    // Shuts the started application down as the program's end does.
    void Stop() { m_App.Stop(); }

    // The settings the application wrote, read from disk once it has flushed them.
    CWrittenSettings WrittenSettings() const
    {
        if (wxConfigBase* file = wxConfigBase::Get(false))
            file->Flush();
        return CWrittenSettings(SettingsFile());
    }

    // The questions asked with the title.
    int Asked(const wxString& title) const
    {
        int count = 0;
        for (const wxString& question : m_Asked)
            count += question.StartsWith(title + ": ") ? 1 : 0;
        return count;
    }

    // The current skin's window of exactly this id.
    CWindowContainer* ById(const wxString& id) const
    {
        for (CWindowContainer* window : m_App->GetCurrentSkin()->windows)
            if (window->GetID() == id)
                return window;
        return nullptr;
    }

    // The one window the name finds; null when it finds none or several.
    CWindowContainer* Window(const wxString& name) const
    {
        const std::vector<CWindowContainer*> found = m_App->FindWindows(name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    // Sends the control window an event the way the options dialog does, and runs it.
    void SendRefresh(int id)
    {
        wxCommandEvent event(wxEVT_CUSTOM_EVENT, id);
        m_App->GetControlWindow()->GetEventHandler()->ProcessEvent(event);
    }

    CTempDir m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
    std::vector<wxString> m_Asked;
    std::map<wxString, std::vector<int>> m_Answers;
    wxString m_OldHome;
    wxString m_WorkingFolder;
};
}   // namespace

// No settings file yet: the first run writes the default skin's windows, one local calendar
// in the settings folder and the defaults, and a second start leaves the user's choice alone.
TEST_F(RefreshTest, FirstRunWritesTheDefaultSkinAndOneLocalCalendar)
{
    ASSERT_TRUE(Start());
    const wxString skin = DefaultSkin();
    {
        CWrittenSettings settings = WrittenSettings();
        EXPECT_EQ(settings.ActiveSkins(), DefaultActiveSkins());
        EXPECT_EQ(1, settings.ReadLong("/Calendars/Count"));
        EXPECT_EQ("Default", settings.Read("/Calendars/Calendar1/Name"));
        EXPECT_EQ("iCalendar Format", settings.Read("/Calendars/Calendar1/Plugin"));
        EXPECT_EQ(m_Config.File("Default.ics"), settings.Read("/iCalendar Format/Default/Filename"));
        EXPECT_EQ("0", settings.Read("/GlobalSettings/FirstRun"));
        EXPECT_EQ("0", settings.Read("/GlobalSettings/RefreshStep")) << "the refresh finished";
        EXPECT_EQ(CWindowBase::DoesDesktopSupportNativeTransparency() ? 2 : 1,
                  settings.ReadLong("/DefaultSettings/TransparencyType"));
        EXPECT_EQ("Hotkey_Toggle_Windows", settings.Read("/Variables/Vevavo4/TrayIcon/DoubleLeftClickAction"));
    }
    // The windows named are on the desktop.
    for (const char* name : {"Calendar", "Event List", "Todo List"})
    {
        CWindowContainer* window = Window(name);
        ASSERT_NE(nullptr, window) << name;
        EXPECT_EQ(skin, window->GetSkinName()) << name;
        EXPECT_TRUE(window->IsShown()) << name;
    }
    ASSERT_NE(nullptr, m_App->GetCurrentSkin());
    EXPECT_NE(nullptr, m_App->GetCurrentSkin()->tooltip);
    EXPECT_NE(nullptr, m_App->GetCurrentSkin()->alarm);
    EXPECT_NE(nullptr, m_App->GetCurrentSkin()->today);
    EXPECT_EQ(0, Asked(c_CrashTitle));

    // The defaults are written once: a user who keeps only the calendar keeps only it.
    Stop();
    {
        wxFileConfig file(wxEmptyString, wxEmptyString, SettingsFile(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        file.DeleteGroup("/ActiveSkins");
        file.Write("/ActiveSkins/Count", 1L);
        file.Write("/ActiveSkins/Window1/Skin", skin);
        file.Write("/ActiveSkins/Window1/Name", "Calendar");
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(WrittenSettings().ActiveSkins(), (std::vector<wxString>{skin + "/Calendar"}));
    EXPECT_EQ(1u, m_App->GetCurrentSkin()->windows.size());
}

// The refresh step left at 2 (a refresh that crashed after loading the skins) asks once per
// try what to do, with three buttons; each answer does what it says.
// A first run in the desktop's light theme selects the light skin and in its dark theme the
// dark one, whether or not the desktop draws windows with per-pixel transparency (which decides
// the transparency the windows get).
TEST_F(RefreshTest, FirstRunTakesTheSkinOfTheDesktopsTheme)
{
    const int themes = ForEachTheme([&](bool dark) {
        ASSERT_TRUE(!wxFileExists(SettingsFile()) || wxRemoveFile(SettingsFile()));
        ASSERT_TRUE(Start());
        const wxString skin = dark ? "Zorerararid" : "Vevavo4";
        CWrittenSettings settings = WrittenSettings();
        const std::vector<wxString> entries = settings.ActiveSkins();
        ASSERT_FALSE(entries.empty());
        for (const wxString& entry : entries)
            EXPECT_EQ(skin, entry.BeforeFirst('/')) << entry;
        EXPECT_EQ(CWindowBase::DoesDesktopSupportNativeTransparency() ? 2 : 1,
                  settings.ReadLong("/DefaultSettings/TransparencyType"));
        CWindowContainer* calendar = Window("Calendar");
        ASSERT_NE(nullptr, calendar);
        EXPECT_EQ(skin, calendar->GetSkinName());
        Stop();
    });
    EXPECT_EQ(2, themes) << "the theme could not be switched";
}

TEST_F(RefreshTest, UnfinishedRefreshAsksWhetherToResetRestoreOrKeep)
{
    const std::string kept = "[GlobalSettings]\nFirstRun=0\nRefreshStep=2\nDateFormat=kept\n" + ActiveSkins({"Calendar"});
    // The restored settings are the settings from then on, their calendars included.
    const wxString calendar = m_Config.File("home.ics");
    ASSERT_TRUE(CTempDir::WriteFile(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"));
    const std::string backup = "[GlobalSettings]\nFirstRun=0\nRefreshStep=0\nDateFormat=restored\nHideFromAlarmAfterDays=3\n"
                               "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                               "[iCalendar Format/Home]\nFilename=" + calendar.ToStdString() + "\n" +
                               ActiveSkins({"Calendar", "Event List"});
    const std::string unusable =
        "[GlobalSettings]\nFirstRun=0\nRefreshStep=2\nDateFormat=crashed too\n" + ActiveSkins({"Calendar"});
    struct Row
    {
        const char* name;
        std::vector<int> answers;
        const char* backup;           // the settings of the one backup; null: no backup at all
        int questions;                // how often the question was asked
        std::vector<wxString> boxes;  // the boxes the answers led to, in order ("chooser": the backup's)
        const char* dateFormat;       // afterwards; empty when the settings were reset
        size_t windows;
        bool restored;                // the restored calendar is there, and the alarms read the new settings
    };
    const Row rows[] = {
        {"keep", {MESSAGE_BUTTON_NO}, nullptr, 1, {}, "kept", 1, false},
        // A reset empties the settings: the first run's defaults come back.
        {"reset", {MESSAGE_BUTTON_YES}, nullptr, 1, {}, "", 3, false},
        {"backup", {MESSAGE_BUTTON_OK}, backup.c_str(), 1, {"chooser"}, "restored", 2, true},
        // No backup to use: the user is told (in our own box, answered like the questions) and
        // asked again.
        {"no backup", {MESSAGE_BUTTON_OK, MESSAGE_BUTTON_NO}, nullptr, 2, {}, "kept", 1, false},
        // A backup of settings whose own refresh never finished: asked again.
        {"backup crashed too", {MESSAGE_BUTTON_OK, MESSAGE_BUTTON_NO}, unusable.c_str(), 2,
         {"chooser"}, "crashed too", 1, false},
        // A box closed without an answer keeps the settings.
        {"closed", {MESSAGE_BUTTON_CANCEL}, nullptr, 1, {}, "kept", 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Stop();
        m_Asked.clear();
        m_Answers.clear();
        ASSERT_TRUE(WriteSettings(kept));
        // Each start makes a backup of its own: the folder holds only the row's.
        wxArrayString made;
        if (wxDirExists(m_Config.File("backups")))
            wxDir::GetAllFiles(m_Config.File("backups"), &made);
        for (const wxString& path : made)
            wxRemoveFile(path);
        if (row.backup)
        {
            wxMkdir(m_Config.File("backups"));
            WriteBackup(m_Config.File("backups/20240105-Furmxrccyz1Backup.zip"), row.backup);
        }
        m_Answers[c_CrashTitle] = row.answers;
        bool started = false;
        std::vector<wxString> boxes;
        {
            CBoxAnswerer answerer;
            started = Start();
            boxes = answerer.Seen();
        }
        ASSERT_TRUE(started);
        EXPECT_EQ(row.questions, Asked(c_CrashTitle));
        const wxString told = "No backups found!: ";
        EXPECT_EQ(row.name == std::string("no backup") ? 1 : 0, Asked("No backups found!"));
        for (const wxString& question : m_Asked)
            EXPECT_TRUE(question.StartsWith(told) || question == wxString(c_CrashTitle) + ": " + c_CrashText) << question;
        // The chooser of the backup carries the running application's title.
        std::vector<wxString> expected = row.boxes;
        for (wxString& box : expected)
            if (box == "chooser")
                box = "choice: " + CWindowContext::TitleOf("Select");
        EXPECT_EQ(expected, boxes);
        CWrittenSettings settings = WrittenSettings();
        EXPECT_EQ(row.dateFormat, settings.Read("/GlobalSettings/DateFormat"));
        EXPECT_EQ("0", settings.Read("/GlobalSettings/RefreshStep")) << "this refresh finished";
        EXPECT_EQ(row.windows, m_App->GetCurrentSkin()->windows.size());
        EXPECT_EQ(row.restored, m_App->GetCalendarManager()->FindHandler("Home") != nullptr);
        EXPECT_EQ(row.restored ? 3 : 7, m_App->GetAlarmManager()->GetHideFromAlarmAfterDays());
        struct stat status = {};
        ASSERT_EQ(0, stat(SettingsFile().fn_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 0777) << "the settings stay the owner's only";
    }
}

// A restore puts another settings file in place: the settings that follow are read from it,
// wired like the first ones, and the file object they replace writes nothing over it, not even
// a change it had not written yet.
TEST_F(RefreshTest, ReloadedSettingsReadTheRestoredFileAndKeepIt)
{
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nDateFormat=before\n" + ActiveSkins({"Calendar"})));
    ASSERT_TRUE(Start());
    wxConfigBase::Get()->Write("/GlobalSettings/DateFormat", "not written yet");
    const wxString backup = m_Config.File("restore.zip");
    WriteBackup(backup, "[GlobalSettings]\nFirstRun=0\nDateFormat=restored\nHideFromAlarmAfterDays=3\n" +
                            ActiveSkins({"Calendar", "Event List"}));
    ASSERT_TRUE(CBackupHelper::ExtractBackedUpSettings(backup, SettingsFile()));
    m_App->ReloadConfig();
    EXPECT_EQ("restored", CWrittenSettings(SettingsFile()).Read("/GlobalSettings/DateFormat"));
    SendRefresh(2019);
    EXPECT_EQ("restored", m_App->GetConfig()->DateFormat.GetValue());
    EXPECT_EQ(3, m_App->GetAlarmManager()->GetHideFromAlarmAfterDays());
    EXPECT_EQ(2u, m_App->GetCurrentSkin()->windows.size());
    EXPECT_EQ("restored", WrittenSettings().Read("/GlobalSettings/DateFormat"));
}

// The real box of that question: its title and text, and its three buttons in their order.
TEST_F(RefreshTest, UnfinishedRefreshQuestionShowsThreeButtons)
{
    CDialogMessage::c_TestAnswer = nullptr;
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nRefreshStep=2\n" + ActiveSkins({"Calendar"})));
    std::vector<wxString> boxes;
    {
        CBoxAnswerer answerer("&Keep");
        ASSERT_TRUE(Start());
        boxes = answerer.Seen();
    }
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(wxString("box: ") + c_CrashTitle + " " + c_CrashText + " | &Reset &Use backup &Keep ", boxes[0]);
    EXPECT_EQ("0", WrittenSettings().Read("/GlobalSettings/RefreshStep"));
}

// The refresh step left at 1 (a skin load that never finished) offers the default skin.
TEST_F(RefreshTest, UnfinishedSkinLoadOffersTheDefaultSkin)
{
    const wxString skin = DefaultSkin();
    struct Row
    {
        int answer;
        std::vector<wxString> skins;
    };
    const Row rows[] = {
        {MESSAGE_BUTTON_NO, {skin + "/Calendar"}},
        {MESSAGE_BUTTON_YES,
         DefaultActiveSkins()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.answer);
        Stop();
        m_Asked.clear();
        ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nRefreshStep=1\n" + ActiveSkins({"Calendar"})));
        m_Answers[c_CrashTitle] = {row.answer};
        ASSERT_TRUE(Start());
        ASSERT_EQ(1u, m_Asked.size());
        EXPECT_EQ(wxString(c_CrashTitle) + ": " + c_SkinLoadText, m_Asked[0]);
        EXPECT_EQ(row.skins, WrittenSettings().ActiveSkins());
        EXPECT_EQ(row.skins.size() - (row.skins.size() > 1 ? 4 : 0), m_App->GetCurrentSkin()->windows.size());
    }
}

// A source that finished its pass while start-up still ran (here: while the start-up asked its
// question) is heard before start-up ends, not once the toolkit has painted every window.
TEST_F(RefreshTest, PassEndToldDuringStartUpIsHandledByItsEnd)
{
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nRefreshStep=1\nStartupDelaySecs=0\n" +
                              ActiveSkins({"Calendar"})));
    CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString&) {
        m_Asked.push_back(title);
        std::thread source([] { Toskavelin_SetTrayStatus(0, "Home"); });
        source.join();
        return static_cast<int>(MESSAGE_BUTTON_NO);
    };
    ASSERT_TRUE(Start());
    ASSERT_EQ(std::vector<wxString>{c_CrashTitle}, m_Asked);
    EXPECT_EQ(1, m_App->GetControlWindow()->GetHandledCount(CUSTOM_EVENT_STATUS));
}

// A read that is over before start-up's own flush has its items put into the store by that
// flush, which writes the verbose line every flush that changed the store writes: the start's
// timing sees when the items arrived (the pass end finds nothing left to flush).
TEST_F(RefreshTest, StartUpsOwnFlushOfAReadThatIsOverIsLogged)
{
    ASSERT_TRUE(WriteOneItemCalendarAskedAboutTheSkin());
    // Start-up asks about the last start's skin once the reading has begun, before its flush:
    // the answer comes once the read has staged the item.
    CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString&) {
        m_Asked.push_back(title);
        CCalendarManager* store = m_App->GetCalendarManager();
        EXPECT_TRUE(WaitUntil([store] { return store->GetLastAddTime() != 0; }, 30000));
        return static_cast<int>(MESSAGE_BUTTON_NO);
    };
    const int mask = CLog::GetMask();
    CLog::SetMask(mask | LOG_VERBOSE);
    const bool started = Start();
    CLog::SetMask(mask);
    ASSERT_TRUE(started);
    ASSERT_EQ(std::vector<wxString>{c_CrashTitle}, m_Asked);
    EXPECT_EQ(1u, m_App->GetCalendarManager()->GetAllComponents().size());
    Stop();
    const std::string log = CTempDir::ReadFile(m_Config.File("furmxrccyz1.log"));
    const size_t flushed = log.find(": 1 items in the store");
    EXPECT_NE(std::string::npos, flushed) << log;
    EXPECT_LT(flushed, log.find("Start-up completed")) << log;
}

// A read still handing its items over when start-up flushes is left to its own end: start-up
// draws its windows first, and the items come with the flush that follows.
TEST_F(RefreshTest, StartUpLeavesAReadStillHandingOverToItsEnd)
{
    ASSERT_TRUE(WriteOneItemCalendarAskedAboutTheSkin());
    // Once the read has staged its item, a second calendar announces an item it has not
    // handed over yet: start-up's flush then finds a hand-over going on.
    CCalendarHandler other(nullptr, "Other", "iCalendar Format");
    CDialogMessage::c_TestAnswer = [this, &other](const wxString& title, const wxString&) {
        m_Asked.push_back(title);
        CCalendarManager* store = m_App->GetCalendarManager();
        EXPECT_TRUE(WaitUntil([store] { return store->GetLastAddTime() != 0; }, 30000));
        Toskavelin_ExpectComponents(&other, 1);
        return static_cast<int>(MESSAGE_BUTTON_NO);
    };
    const int mask = CLog::GetMask();
    CLog::SetMask(mask | LOG_VERBOSE);
    const bool started = Start();
    ASSERT_TRUE(started);
    ASSERT_EQ(std::vector<wxString>{c_CrashTitle}, m_Asked);
    EXPECT_TRUE(PumpUntil([this] { return m_App->GetCalendarManager()->GetAllComponents().size() == 1; }, 30000));
    CLog::SetMask(mask);
    Stop();
    const std::string log = CTempDir::ReadFile(m_Config.File("furmxrccyz1.log"));
    const size_t drawn = log.find("Drew ");
    ASSERT_NE(std::string::npos, drawn) << log;
    EXPECT_LT(drawn, log.find(": 1 items in the store")) << log;
}

// Active skins that cannot be shown as they are: the user is told once and the default skin
// comes back, with every window a first run shows.
TEST_F(RefreshTest, SkinThatCannotBeShownResetsToTheDefaultSkin)
{
    const wxString unloadable = "Unable to load the skin!: The selected skin could not be loaded. You can find more "
                                "details from the Toskavelin's log.";
    struct Row
    {
        const char* name;
        std::string skins;
        wxString told;
    };
    const Row rows[] = {
        {"retired window", ActiveSkins({"Event List", "Large Calendar"}, "Vevavo4"),
         "Skin error!: The 'Large Calendar' skin window in Vevavo4 has been replaced with a 'Large' option for the "
         "default 'Calendar' window. Click OK to reset the skin."},
        {"missing window", ActiveSkins({"No Such Window"}), unloadable},
        // A skin that is not there at all is replaced while the skins load.
        {"missing skin", ActiveSkins({"Calendar"}, "No Such Skin"),
         "plain: The skin doesn't exist.\nClick OK to load the first available skin."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Stop();
        m_Asked.clear();
        ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + row.skins));
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_Asked, std::vector<wxString>{row.told});
        // A skin that is not there gives way to the first skin found, the others to the default.
        const wxArrayString& found = m_App->GetSkinManager()->GetAllSkins();
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(WrittenSettings().ActiveSkins(),
                  row.told.StartsWith("plain:") ? DefaultActiveSkins(found[0]) : DefaultActiveSkins());
        EXPECT_EQ(3u, m_App->GetCurrentSkin()->windows.size());
        EXPECT_EQ("0", WrittenSettings().Read("/GlobalSettings/RefreshStep"));
    }
}

// Windows never placed stand side by side from the work area's top right; a stored window keeps its
// place, one linked to another hangs below it, one growing upwards carries the chain above it,
// and a place off every display is pulled back onto one.
TEST_F(RefreshTest, WindowsArePlacedByStoreLinksAndScreen)
{
    const wxString skin = DefaultSkin();
    const std::string name = skin.ToStdString();
    const std::string windows = "[Default/" + name + "::Todo List]\nX=40\nY=600\nLink=" + name + "::Calendar\n"
                                "[Default/" + name + "::Calendar.2]\nX=100000\nY=100000\n";
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("windows.ini"), windows));
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nKeepOnScreen=1\n[DefaultSettings]\nSaveWindowPosition=2\n" +
                              ActiveSkins({"Calendar", "Event List", "Todo List", "Calendar.2"})));
    ASSERT_TRUE(Start());
    CWindowContainer* calendar = ById("Calendar");
    CWindowContainer* events = ById("Event List");
    CWindowContainer* tasks = ById("Todo List");
    CWindowContainer* copy = ById("Calendar.2");
    ASSERT_TRUE(calendar && events && tasks && copy);
    const int display = wxDisplay::GetFromPoint(wxPoint(0, 0));
    ASSERT_NE(wxNOT_FOUND, display);
    const wxRect screen = wxDisplay(static_cast<unsigned>(display)).GetGeometry();

    // Never placed: the first at the top right of the work area, the second right below it.
    const wxRect work = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    EXPECT_EQ(wxPoint(work.GetRight() + 1 - calendar->GetSize().x, work.y), calendar->GetPosition());
    EXPECT_EQ(wxPoint(work.GetRight() + 1 - events->GetSize().x, work.y + calendar->GetSize().y), events->GetPosition());
    // Stored and linked: its own x, right below the window it hangs from.
    EXPECT_EQ(wxPoint(40, calendar->GetRect().GetBottom() + 1), tasks->GetPosition());
    // Stored far off the desktop: pulled onto the display.
    EXPECT_TRUE(screen.Contains(copy->GetRect())) << copy->GetPosition().x << "," << copy->GetPosition().y;

    // Stored with the screen edges it touched: put flush with those edges of its display's
    // work area again (the edges' display is display 0 here).
    Stop();
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("windows.ini"),
                                    "[Default/" + name + "::Calendar]\nX=300\nY=200\nEdge=12\n"
                                    "[Default/" + name + "::Event List]\nX=400\nY=300\nEdge=3\n"));
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nKeepOnScreen=1\n[DefaultSettings]\nSaveWindowPosition=2\n" +
                              ActiveSkins({"Calendar", "Event List"})));
    ASSERT_TRUE(Start());
    calendar = ById("Calendar");
    events = ById("Event List");
    ASSERT_TRUE(calendar && events);
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    EXPECT_EQ(area.GetRight(), calendar->GetRect().GetRight()) << "flush with the right edge";
    EXPECT_EQ(area.GetBottom(), calendar->GetRect().GetBottom()) << "flush with the bottom edge";
    EXPECT_EQ(area.GetTopLeft(), events->GetPosition());

    // Growing upwards: the stored point is the lower-left corner and the chain stands above it.
    Stop();
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("windows.ini"),
                                    "[Default/" + name + "::Event List]\nX=50\nY=900\nLink=" + name + "::Calendar\n"
                                    "[Default/" + name + "::Calendar]\nX=60\nY=20\n"));
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nKeepOnScreen=1\n[DefaultSettings]\nSaveWindowPosition=2\n"
                              "[OverriddenSettings/" + name + "/Event List]\nGrowUpwards=1\n" +
                              ActiveSkins({"Calendar", "Event List"})));
    ASSERT_TRUE(Start());
    calendar = Window("Calendar");
    events = Window("Event List");
    ASSERT_TRUE(calendar && events);
    EXPECT_EQ(wxPoint(50, 900 - events->GetSize().y), events->GetPosition());
    EXPECT_EQ(wxPoint(60, events->GetPosition().y - calendar->GetSize().y), calendar->GetPosition());
}

// Windows whose links form a circle: the start still ends, each window placed below the other
// once.
TEST_F(RefreshTest, CircleOfLinksEnds)
{
    const std::string name = DefaultSkin().ToStdString();
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("windows.ini"),
                                    "[Default/" + name + "::Calendar]\nX=10\nY=10\nLink=" + name + "::Event List\n"
                                    "[Default/" + name + "::Event List]\nX=20\nY=20\nLink=" + name + "::Calendar\n"));
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n[DefaultSettings]\nSaveWindowPosition=2\n" +
                              ActiveSkins({"Calendar", "Event List"})));
    ASSERT_TRUE(Start());
    CWindowContainer* calendar = ById("Calendar");
    CWindowContainer* events = ById("Event List");
    ASSERT_TRUE(calendar && events);
    // The one placed last hangs below the other.
    const bool calendarLast = calendar->GetPosition().y == events->GetRect().GetBottom() + 1;
    const bool eventsLast = events->GetPosition().y == calendar->GetRect().GetBottom() + 1;
    EXPECT_TRUE(calendarLast != eventsLast) << calendar->GetPosition().y << " " << events->GetPosition().y;
    EXPECT_TRUE(calendar->IsShown() && events->IsShown());
}

// Every window hidden and no tray icon: the user is asked once per redraw whether that is meant.
// Yes keeps it so and never asks again; No shows every window and remembers that it is visible.
TEST_F(RefreshTest, EverythingHiddenAsksOnce)
{
    const wxString hidden = "Everything is hidden.: It looks like all the windows and the trayicon have been hidden. Was "
                            "this your purpose?\n\nClick 'Yes' if you want to keep everything hidden and never see "
                            "this dialog again. Click 'No' to make all windows visible again.";
    for (const int answer : {MESSAGE_BUTTON_YES, MESSAGE_BUTTON_NO})
    {
        SCOPED_TRACE(answer);
        Stop();
        m_Asked.clear();
        m_Answers["Everything is hidden."] = {answer};
        ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nShowTrayIcon=0\n[DefaultSettings]\nWindowVisible=0\n" +
                                  ActiveSkins({"Calendar", "Event List"})));
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_Asked, std::vector<wxString>{hidden});
        const bool keepHidden = answer == MESSAGE_BUTTON_YES;
        for (CWindowContainer* window : m_App->GetCurrentSkin()->windows)
        {
            EXPECT_EQ(!keepHidden, window->IsShown()) << window->GetID();
            EXPECT_EQ(!keepHidden, m_App->GetConfig()->WindowVisible.Get(window->GetSkinName(), window->GetID()))
                << window->GetID();
        }
        // The next redraw: nothing asked after Yes, and nothing hidden any more after No.
        m_Asked.clear();
        m_App->RedrawAll(false, false);
        EXPECT_TRUE(m_Asked.empty());
        Stop();
        EXPECT_EQ(keepHidden ? "0" : "1", CWrittenSettings(SettingsFile()).Read("/GlobalSettings/CheckHiddenWindows"));
    }
}

// The lookup by name: a copy's id gives only that copy, the base name every copy, a skin name
// narrows the search, and the special windows are found by their names.
TEST_F(RefreshTest, FindWindowsTellsCopiesApart)
{
    const wxString skin = DefaultSkin();
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" +
                              ActiveSkins({"Calendar", "Calendar.2", "Event List", "Today", "Tooltip"})));
    ASSERT_TRUE(Start());
    const SkinData* data = m_App->GetCurrentSkin();
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(3u, data->windows.size());
    CWindowContainer* first = data->windows[0];
    CWindowContainer* copy = data->windows[1];
    ASSERT_EQ("Calendar.2", copy->GetID());
    struct Row
    {
        wxString name;
        std::vector<CWindowContainer*> expected;
    };
    const Row rows[] = {
        {"Calendar.2", {copy}},
        {"calendar.2", {copy}},
        {"Calendar", {first, copy}},
        {skin + "::Calendar", {first, copy}},
        {skin + "::Calendar.2", {copy}},
        {"Other Skin::Calendar", {}},
        {"Calendar::", {}},   // nothing after the colons: the whole name is the id
        {"Calendar.3", {}},
        {"Today", {data->today}},
        {"Tooltip", {static_cast<CWindowContainer*>(data->tooltip)}},
        {"Alarm", {}},   // not shown by these settings, and no window has that name
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, m_App->FindWindows(row.name)) << row.name;
}

// A change written to the settings file and the refresh event reach every window and the model:
// the windows grow with the font scale, and the event list shows its header and times in the
// new formats.
TEST_F(RefreshTest, SettingsChangeReachesWindowsAndModelThroughTheRefreshEvent)
{
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    ASSERT_TRUE(StartWithTomorrowsDentist());

    // The texts of the event list's rows, as drawn: headers and event rows.
    const auto rows = [this]() {
        std::vector<wxString> texts;
        CWindowContainer* window = Window("Event List");
        if (!window)
            return texts;
        if (auto* list = dynamic_cast<CItemListEvent*>(window->FindItem("events")))
                for (const auto& row : list->GetGroupItems())
                    if (!row->GetText().empty())
                        texts.push_back(row->GetText());
        return texts;
    };
    const auto shows = [&rows](const wxString& text) {
        for (const wxString& row : rows())
            if (row.Contains(text))
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return shows("Dentist"); })) << "the calendar's event reaches the list";
    EXPECT_TRUE(shows("Tomorrow"));
    EXPECT_TRUE(shows("09:30"));
    std::map<wxString, int> widths;
    for (CWindowContainer* window : m_App->GetCurrentSkin()->windows)
        widths[window->GetID()] = window->GetSize().x;

    // What the options dialog does: the settings file gets the new values, then the event.
    wxConfigBase* file = wxConfigBase::Get();
    file->Write("/DefaultSettings/FontScale", 150);
    file->Write("/DefaultSettings/EventListHeaderFormat", "%Y-%m-%d");
    file->Write("/GlobalSettings/TimeFormat", "%H.%M h");
    file->Write("/GlobalSettings/DateFormat", "%d/%m/%Y");
    file->Flush();
    SendRefresh(2001);

    ASSERT_TRUE(PumpUntil([&] { return shows("Dentist"); })) << "the calendar is read again";
    EXPECT_TRUE(shows(tomorrow.Format("%Y-%m-%d")));
    EXPECT_FALSE(shows("Tomorrow"));
    EXPECT_TRUE(shows("09.30 h"));
    const wxDateTime later = tomorrow + wxDateSpan::Days(5);
    EXPECT_EQ(later.Format("%d/%m/%Y"), CUtil::FormatDate(later, false)) << "the model's date text";
    ASSERT_EQ(widths.size(), m_App->GetCurrentSkin()->windows.size());
    for (CWindowContainer* window : m_App->GetCurrentSkin()->windows)
    {
        EXPECT_GE(window->GetSize().x, widths[window->GetID()] * 14 / 10) << window->GetID();
        EXPECT_TRUE(window->IsShown()) << window->GetID();
    }

    // The other refresh event leaves the calendars alone: the same handler, and the store's
    // items shown again at once, in the newer time format.
    const CCalendarHandler* handler = m_App->GetCalendarManager()->FindHandler("Home");
    ASSERT_NE(nullptr, handler);
    file->Write("/GlobalSettings/TimeFormat", "%H:%M Uhr");
    file->Flush();
    SendRefresh(2019);
    EXPECT_EQ(handler, m_App->GetCalendarManager()->FindHandler("Home"));
    EXPECT_TRUE(shows("09:30 Uhr"));
    EXPECT_TRUE(shows("Dentist"));
}

// The categories the default skin declares looks for ("Meeting" is not among the settings' own)
// reach the store's category table and the scripting interface, unless the settings say not to.
TEST_F(RefreshTest, TheSkinsCategoriesAreAmongAllCategories)
{
    ASSERT_TRUE(Start());
    const auto listed = [this](const wxString& name) {
        CStringMap all;
        Toskavelin_GetAllCategories(all);
        const CStringMap& table = m_App->GetCalendarManager()->GetCategoryTable();
        const bool inTable = std::any_of(table.begin(), table.end(), [&](const auto& e) { return e.second == name; });
        const bool inAll = std::any_of(all.begin(), all.end(), [&](const auto& e) { return e.second == name; });
        EXPECT_EQ(inTable, inAll) << name;
        return inTable;
    };
    EXPECT_TRUE(listed("Meeting"));
    EXPECT_TRUE(listed("Business"));

    wxConfigBase* file = wxConfigBase::Get();
    file->Write("/GlobalSettings/ReadSkinCategories", 0);
    file->Flush();
    SendRefresh(2001);
    EXPECT_FALSE(listed("Meeting"));
    EXPECT_TRUE(listed("Business")) << "one of the settings' own";
}

// Emptying the store, or dropping one calendar, first tells the lists of the skin's windows to
// let go of the items they show, so none keeps a pointer to a freed item.
TEST_F(RefreshTest, StoreTellsTheListsBeforeItFreesTheirItems)
{
    ASSERT_TRUE(StartWithTomorrowsDentist());
    CItemListEvent* list = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        if (CWindowContainer* window = Window("Event List"))
                if (auto* found = dynamic_cast<CItemListEvent*>(window->FindItem("events")))
                    for (const CalendarComponent* component : found->GetTooltipComponents())
                        if (component)
                            list = found;
        return list != nullptr;
    })) << "the event reaches the list";
    const wxDateTime before = list->GetClearTime();
    m_App->GetCalendarManager()->Clear("Home", false);
    for (const CalendarComponent* component : list->GetTooltipComponents())
        EXPECT_EQ(nullptr, component) << "the dentist was held by Home alone; headers have none";
    EXPECT_TRUE(list->GetClearTime().IsValid() && (!before.IsValid() || list->GetClearTime() >= before));
    EXPECT_EQ(nullptr, m_App->GetCalendarManager()->GetComponent("dentist"));
}

// How often the window has handed a picture to the screen.
int Pictures(CWindowBase& window)
{
    CWindowImplGtk& impl = window.GetImpl();
    return impl.GetFullRepaints() + impl.GetPartialRepaints() + impl.GetSkippedRepaints();
}

// The month calendar's "next month" button shows the next month and draws only the windows that
// show a month: the event and task lists are not drawn again.
TEST_F(RefreshTest, MonthButtonDrawsOnlyTheWindowsThatShowTheMonth)
{
    ASSERT_TRUE(StartWithTomorrowsDentist());
    CWindowContainer* calendar = Window("Calendar");
    CWindowContainer* events = Window("Event List");
    CWindowContainer* tasks = Window("Todo List");
    ASSERT_TRUE(calendar && events && tasks);
    auto* next = dynamic_cast<CItemButton*>(calendar->FindItem("next"));
    ASSERT_TRUE(next && next->GetLeftAction());
    ASSERT_TRUE(PumpUntil([&] { return m_App->GetCalendarManager()->GetAllComponents().count("dentist") == 1; }))
        << "flushed into the store";
    PumpEvents(100);
    const wxDateTime shown = *m_App->GetDisplayMonth();
    const int calendarBefore = Pictures(*calendar), eventsBefore = Pictures(*events), tasksBefore = Pictures(*tasks);
    m_App->ExecuteAction(next->GetLeftAction());
    EXPECT_EQ(shown + wxDateSpan::Month(), *m_App->GetDisplayMonth());
    EXPECT_GT(Pictures(*calendar), calendarBefore);
    EXPECT_EQ(eventsBefore, Pictures(*events));
    EXPECT_EQ(tasksBefore, Pictures(*tasks));
}

// A redraw of the month calendar makes no day tooltip; the tooltip of a day is made when it is
// asked for at a point of the day, and shows the day's items.
TEST_F(RefreshTest, DayTooltipIsMadeWhenAskedFor)
{
    ASSERT_TRUE(StartWithTomorrowsDentist({"Calendar", "Tooltip"}));
    CWindowContainer* calendar = Window("Calendar");
    ASSERT_TRUE(calendar && m_App->GetCurrentSkin()->tooltip);
    auto* month = dynamic_cast<CItemCalendar*>(calendar->FindItem("month"));
    ASSERT_NE(nullptr, month);
    ASSERT_TRUE(PumpUntil([&] { return m_App->GetCalendarManager()->GetAllComponents().count("dentist") == 1; }))
        << "flushed into the store";
    m_App->RedrawAll(false, false);
    EXPECT_EQ(0u, month->GetTooltipCount());
    const size_t unmade = month->GetUnmadeTooltipCount();
    EXPECT_GT(unmade, 0u);

    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    const wxRect area = month->GetItemRect();
    wxPoint inside(-1, -1);
    for (int y = area.GetTop(); y <= area.GetBottom() && inside.x < 0; y += 2)
        for (int x = area.GetLeft(); x <= area.GetRight() && inside.x < 0; x += 2)
        {
            const wxDateTime day = month->HitTest(wxPoint(x, y));
            if (day.IsValid() && day.IsSameDate(tomorrow))
                inside = wxPoint(x, y);
        }
    ASSERT_GE(inside.x, 0) << "tomorrow is shown";
    ASSERT_EQ(1u, month->GetComponentsForDay(tomorrow).size());
    TooltipClient* client = calendar->GetToolTip(inside);
    ASSERT_NE(nullptr, client);
    ASSERT_EQ(1u, client->tooltips.size());
    EXPECT_NE(wxNOT_FOUND, client->tooltips[0]->header.Find("Dentist"));
    EXPECT_EQ(1u, month->GetTooltipCount());
    EXPECT_EQ(unmade - 1, month->GetUnmadeTooltipCount());
    // Asked again: the same client, nothing made anew.
    EXPECT_EQ(client, calendar->GetToolTip(inside));
    EXPECT_EQ(1u, month->GetTooltipCount());
}

// The group of the task list row a menu opened on reaches the control window whole, for the
// menu's "new task": a category as its text, a day as its date.
TEST_F(RefreshTest, TaskListGroupReachesTheControlWindow)
{
    ASSERT_TRUE(Start());
    CControlWindow* control = m_App->GetControlWindow();
    ASSERT_NE(nullptr, control);
    CCalendarContext::Get().SetMenuTodoGroup(TODOLIST_SORT_BY_CATEGORY, wxVariant("Work"));
    EXPECT_EQ(TODOLIST_SORT_BY_CATEGORY, control->GetMenuTodoSorting());
    EXPECT_EQ("Work", control->GetMenuTodoVariant().GetString());

    const wxDateTime day(4, wxDateTime::Jan, 2027);
    CCalendarContext::Get().SetMenuTodoVariant(TODOLIST_SORT_BY_DUE_DATE, day);
    EXPECT_EQ(TODOLIST_SORT_BY_DUE_DATE, control->GetMenuTodoSorting());
    ASSERT_EQ("datetime", control->GetMenuTodoVariant().GetType());
    EXPECT_EQ(day, control->GetMenuTodoVariant().GetDateTime());
}

// The tray icon draws with the elements of the current skin set only: a refresh to a set
// without a tray entry gives it that set's first skin and its default element, and a set whose
// first skin failed leaves it with no skin at all.
TEST_F(RefreshTest, TrayIconFollowsTheCurrentSkinSet)
{
    const wxString skin = DefaultSkin();
    // A skin that sorts first and cannot be read.
    wxMkdir(m_Config.File("skins"));
    wxMkdir(m_Config.File("skins/Aaa Broken"));
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("skins/Aaa Broken/skin.xml"), "<skin><window id=\"Calendar\""));
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + ActiveSkins({"TrayIcon", "Calendar"})));
    ASSERT_TRUE(Start());
    CTrayIcon* tray = m_App->GetTrayIcon();
    ASSERT_NE(nullptr, tray);
    const auto currentSkins = [this]() {
        std::vector<CSkin*> skins;
        for (const auto& entry : m_App->GetCurrentSkin()->skins)
            skins.push_back(entry.second);
        return skins;
    };
    ASSERT_EQ(1u, currentSkins().size());
    EXPECT_EQ(currentSkins()[0], tray->GetSkin());
    EXPECT_EQ("tray.icon", tray->GetElement()) << "the skin's own tray element";

    struct Row
    {
        const char* name;
        std::vector<std::pair<wxString, wxString>> skins;   // the active skins of the next refresh
        bool firstSkinLoads;                                 // else the tray icon has no skin
        const char* element;
    };
    const Row rows[] = {
        {"no tray entry", {{skin, "Calendar"}, {skin, "Event List"}}, true, "default.trayicon"},
        {"tray entry again", {{skin, "TrayIcon"}, {skin, "Calendar"}}, true, "tray.icon"},
        {"first skin broken", {{"Aaa Broken", "Calendar"}, {skin, "Calendar"}}, false, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // What the options dialog does: the settings file gets the new skins, then the event.
        wxConfigBase* file = wxConfigBase::Get();
        file->DeleteGroup("/ActiveSkins");
        file->Write("/ActiveSkins/Count", static_cast<long>(row.skins.size()));
        for (size_t i = 0; i < row.skins.size(); ++i)
        {
            const wxString group = wxString::Format("/ActiveSkins/Window%zu/", i + 1);
            file->Write(group + "Skin", row.skins[i].first);
            file->Write(group + "Name", row.skins[i].second);
        }
        file->Flush();
        SendRefresh(2001);
        ASSERT_NE(nullptr, m_App->GetCurrentSkin());
        const std::vector<CSkin*> now = currentSkins();
        if (!row.firstSkinLoads)
        {
            EXPECT_EQ(nullptr, tray->GetSkin());
            continue;
        }
        ASSERT_FALSE(now.empty());
        ASSERT_EQ(now[0], tray->GetSkin()) << "a skin of the set that went";
        EXPECT_EQ(skin, tray->GetSkin()->GetSkinName());
        EXPECT_EQ(row.element, tray->GetElement());
    }
}

// The notice about the retired calendar type comes once per settings file, and only for an
// enabled calendar of exactly that type; the check is marked done either way.
TEST_F(RefreshTest, ReleaseNotesAreShownOnceForAnEnabledRetiredCalendar)
{
    const wxString notice = "Google Calendar support has been changed: The Google Calender support uses now a "
                            "different calendar type. To show the Google events again you need to create a new "
                            "calendar and choose 'Google Calendar (v3)' as the calendar type.";
    struct Row
    {
        const char* name;
        const char* global;     // more global settings
        const char* calendar;   // the second calendar
        bool told;
    };
    const Row rows[] = {
        {"enabled", "", "Name=Old\nPlugin=Google Calendar\n", true},
        {"disabled", "", "Name=Old\nPlugin=Google Calendar\nEnabled=0\n", false},
        {"the new type", "", "Name=New\nPlugin=Google Calendar (v3)\n", false},
        {"checked before", "GoogleCalendarCheck=1\n", "Name=Old\nPlugin=Google Calendar\n", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Stop();
        m_Asked.clear();
        ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + std::string(row.global) + ActiveSkins({"Calendar"}) +
                                  "[Calendars]\nCount=2\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                  "[Calendars/Calendar2]\n" + row.calendar));
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_Asked, row.told ? std::vector<wxString>{notice} : std::vector<wxString>{});
        EXPECT_EQ("1", WrittenSettings().Read("/GlobalSettings/GoogleCalendarCheck"));
    }
}

// The languages the toolkit does not know are known after the start by their numbers, and by
// name and description where the toolkit has no language of its own under them.
TEST_F(RefreshTest, AddedLanguagesAreKnown)
{
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + ActiveSkins({"Calendar"})));
    ASSERT_TRUE(Start());
    const char* const canonical[] = {"bs", "ast_ES", "chr", "fil", "l33t", "de_DE2", "cv_RU", "sr_SR", "fur_IT"};
    for (int id = 911; id <= 919; ++id)
    {
        const wxLanguageInfo* info = wxLocale::GetLanguageInfo(id);
        ASSERT_NE(nullptr, info) << id;
        EXPECT_EQ(canonical[id - 911], info->CanonicalName) << id;
        EXPECT_EQ(wxLayout_LeftToRight, info->LayoutDirection) << id;
    }
    for (const char* lookup : {"l33t", "Leet-Speak", "de_DE2", "German (Sonnabend)"})
    {
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(lookup);
        ASSERT_NE(nullptr, info) << lookup;
        EXPECT_TRUE(info->Language == 915 || info->Language == 916) << lookup;
    }
}

// A refresh first closes every editor, dialog and tool window, all of them at once; other
// windows stay.
TEST_F(RefreshTest, RefreshClosesEveryOpenDialog)
{
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + ActiveSkins({"Calendar"})));
    ASSERT_TRUE(Start());
    const auto open = [](const char* name) {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, name, wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_DIALOG_STYLE, name);
        dialog->Show();
        return dialog;
    };
    for (const char* name : {"EventDialog", "EventDialog", "TodoDialog", "SkinSettings", "About", "Options"})
        open(name);
    wxDialog* other = open("SomethingElse");
    PumpEvents(50);
    SendRefresh(2019);
    PumpEvents(50);   // the tool windows go at the next idle time
    for (const char* name : {"EventDialog", "TodoDialog", "SkinSettings", "About", "Options"})
        EXPECT_EQ(nullptr, wxWindow::FindWindowByName(name)) << name;
    EXPECT_EQ(other, wxWindow::FindWindowByName("SomethingElse"));
    other->Destroy();
}

// The program's texts come from the catalogue of the language the settings name, found in the
// settings' language folder in either form of folder; a language without a catalogue there keeps
// the texts as written.
TEST_F(RefreshTest, TheCatalogueOfTheChosenLanguageTranslates)
{
    struct Row
    {
        const char* language;
        const char* folder;   // where the German catalogue is
        const char* expected;
    };
    const Row rows[] = {
        {"de", "de", "Startfehler!"},
        {"de_DE", "de_DE/LC_MESSAGES", "Startfehler!"},
        {"de_DE", "de", "Startfehler!"},
        {"fr", "de", "Startup error!"},
    };
    const std::string catalogue = CTestTranslation::Catalogue(
        {{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Startup error!", "Startfehler!"}});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.language) + " " + row.folder);
        Stop();
        const wxString folder = m_Config.File(wxString("locale/") + row.folder);
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(CTempDir::WriteFile(folder + "/furmxrccyz1.mo", catalogue));
        ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\nLanguageName=" + std::string(row.language) + "\n" +
                                  ActiveSkins({"Calendar"})));
        ASSERT_TRUE(Start());
        EXPECT_EQ(row.expected, wxGetTranslation("Startup error!"));
        Stop();
        ASSERT_TRUE(wxRemoveFile(folder + "/furmxrccyz1.mo"));
    }
}

// Translations in the settings folder that the program's own newer and larger copy replaces
// are removed; a larger one, or one without a twin in the program's folder, stays.
TEST_F(RefreshTest, OutdatedTranslationsInTheSettingsFolderGo)
{
    ASSERT_TRUE(WriteSettings("[GlobalSettings]\nFirstRun=0\n" + ActiveSkins({"Calendar"})));
    ASSERT_TRUE(Start());
    const wxString config = m_App->GetPath(PATH_LANGUAGES_CONFIG);
    const wxString program = m_App->GetPath(PATH_LANGUAGES_PROGRAM);
    const bool madeProgramFolder = !wxDirExists(program) && wxMkdir(program);
    ASSERT_TRUE(wxDirExists(program));
    wxMkdir(config);
    // Names of this process only: the program folder is the build's.
    const wxString tag = wxString::Format("%lu", wxGetProcessId());
    struct Row
    {
        wxString name;
        size_t configSize;
        size_t programSize;   // 0: no such language in the program's folder
        bool stays;
    };
    const Row rows[] = {
        {"xa" + tag, 10, 20, false},
        {"xb" + tag, 30, 20, true},   // larger, though older
        {"xc" + tag, 10, 0, true},
    };
    for (const Row& row : rows)
    {
        wxMkdir(config + row.name);
        ASSERT_TRUE(CTempDir::WriteFile(config + row.name + "/furmxrccyz1.mo", std::string(row.configSize, 'c')));
        ASSERT_TRUE(CTempDir::WriteFile(config + row.name + "/furmxrccyz1.po", "source"));
    }
    // The program's copies are made later: the file times count in whole seconds.
    wxMilliSleep(1100);
    for (const Row& row : rows)
        if (row.programSize > 0)
        {
            wxMkdir(program + row.name);
            ASSERT_TRUE(CTempDir::WriteFile(program + row.name + "/furmxrccyz1.mo", std::string(row.programSize, 'p')));
        }
    m_App->CleanOldLanguages();
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.stays, wxFileExists(config + row.name + "/furmxrccyz1.mo")) << row.name;
        EXPECT_EQ(row.stays, wxFileExists(config + row.name + "/furmxrccyz1.po")) << row.name;
        EXPECT_EQ(row.stays, wxDirExists(config + row.name)) << row.name;
        if (row.programSize > 0)
        {
            EXPECT_TRUE(wxFileExists(program + row.name + "/furmxrccyz1.mo")) << row.name;
            wxRemoveFile(program + row.name + "/furmxrccyz1.mo");
            wxRmdir(program + row.name);
        }
    }
    if (madeProgramFolder)
        wxRmdir(program);
}
