// Files handed to the running program: calendar files are imported into the calendar the user
// picks through the real iCalendar and CSV sources; zip archives and unknown files are refused.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/utils.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/DropTarget.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// A local calendar that records what it is asked to write and remove instead of running a thread.
class CRecordingCalendar : public CiCalendarHandler
{
public:
    using CiCalendarHandler::CiCalendarHandler;
    bool Write(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
            written.push_back(icalcomponent_get_uid(component));
        return true;
    }
    bool Remove(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
            removed.push_back(icalcomponent_get_uid(component));
        return true;
    }
    std::vector<std::string> written, removed;
};

CCalendarHandler* MakeRecordingCalendar(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CRecordingCalendar(config, name, plugin);
}

class CImportContext : public CAppContext
{
public:
    CCalendarManager* GetCalendarManager() override { return store; }
    CConfig* GetConfig() override { return config; }
    CPluginManager* GetPluginManager() override { return table; }
    void RedrawAll(bool, bool) override { ++redraws; }
    wxString GetPath(PATH_TYPE type) override { return folders.count(type) ? folders[type] : wxString(); }
    int AskQuestion(wxWindow*, const wxString& title, const wxString& text, bool) override
    {
        Box("question: " + title, text);
        return answer;
    }
    int ChooseOne(wxWindow*, const wxString& message, const wxString&, const wxArrayString& items) override
    {
        boxes.push_back("choice: " + message + " " + wxJoin(items, ','));
        return choice;
    }
    void ShowInformation(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    void ShowWarning(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    void ShowError(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    void Box(const wxString& title, const wxString& text) { boxes.push_back(title + " " + text); }

    CCalendarManager* store = nullptr;
    CConfig* config = nullptr;
    CPluginManager* table = nullptr;
    int choice = -1;
    int answer = MESSAGE_BUTTON_NO;
    std::map<int, wxString> folders;
    int redraws = 0;
    std::vector<wxString> boxes;
};

const std::string c_Ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:shared\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240105T100000Z\r\n"
                          "SUMMARY:Imported\r\nEND:VEVENT\r\n"
                          "BEGIN:VTODO\r\nUID:task\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Todo\r\nEND:VTODO\r\n"
                          "END:VCALENDAR\r\n";
const std::string c_Csv = "Subject,Start Date,Start Time,End Date,End Time\nLunch,1/5/2024,12:00,1/5/2024,13:00\n"
                          "Dinner,1/6/2024,18:00,1/6/2024,19:00\n";

class DropTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", &MakeRecordingCalendar);
        m_Table.RegisterHandlerConstructor("Comma Separated Values", &CCSVFormatHandler::Create);
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("furmxrccyz1.ini")));
        m_Config = std::make_unique<CConfig>(false);
        m_Store = std::make_unique<CCalendarManager>(&m_Table);
        m_Context.store = m_Store.get();
        m_Context.config = m_Config.get();
        m_Context.table = &m_Table;
        CAppContext::Install(&m_Context);
        CTempDir::WriteFile(m_Dir.File("drop.ics"), c_Ics);
        CTempDir::WriteFile(m_Dir.File("drop.CSV"), c_Csv);
    }
    void TearDown() override
    {
        CAppContext::Install(nullptr);
        m_Store.reset();
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
        CTimeConverter::Clear();
    }
    CRecordingCalendar* AddCalendar(const wxString& name)
    {
        auto* calendar = static_cast<CRecordingCalendar*>(m_Store->CreateHandler(name, "iCalendar Format"));
        m_Config->GetCalendars().Add(name);
        return calendar;
    }
    // The calendars of the stored item, by name.
    std::vector<wxString> CalendarsOf(const wxString& uid)
    {
        std::vector<wxString> names;
        CalendarComponent* component = m_Store->GetComponent(uid);
        if (component)
            for (CCalendarHandler* handler : component->handlers)
                names.push_back(handler->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CTempDir m_Dir;
    CPluginManager m_Table;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CCalendarManager> m_Store;
    CImportContext m_Context;
};

TEST_F(DropTargetTest, DroppedCalendarFileGoesToTheOneWritableCalendarWithoutAQuestion)
{
    CRecordingCalendar* work = AddCalendar("Work");
    AddCalendar("Closed")->SetReadOnly(true);
    AddCalendar("Off")->SetEnabled(false);
    CDropTarget target;
    wxArrayString dropped;
    dropped.Add(m_Dir.File("drop.ics"));
    EXPECT_TRUE(target.OnDropFiles(0, 0, dropped));
    EXPECT_EQ((std::vector<wxString>{"Toskavelin Imported 2 items successfully."}), m_Context.boxes);
    EXPECT_EQ((std::vector<wxString>{"Work"}), CalendarsOf("shared"));
    EXPECT_EQ((std::vector<wxString>{"Work"}), CalendarsOf("task"));
    std::sort(work->written.begin(), work->written.end());
    EXPECT_EQ((std::vector<std::string>{"shared", "task"}), work->written);
    EXPECT_EQ(1, m_Context.redraws);
}

TEST_F(DropTargetTest, CsvGoesToTheChosenCalendar)
{
    struct Row
    {
        const char* name;
        int choice;   // -1: cancelled
        std::vector<wxString> calendars;
        const char* lastBox;
    };
    const Row rows[] = {
        {"second chosen", 1, {"Home"}, "Toskavelin Imported 2 items successfully."},
        {"cancelled", -1, {}, "Toskavelin You need to select at least one calendar for the imported events"},
    };
    AddCalendar("Work");
    AddCalendar("Home");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Store->Clear("", false);
        m_Context.boxes.clear();
        m_Context.choice = row.choice;
        EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("drop.CSV")), wxFileName(), false));
        ASSERT_EQ(2u, m_Context.boxes.size());
        EXPECT_EQ("choice: Select the calendar for the imported items: Work,Home", m_Context.boxes[0]);
        EXPECT_EQ(row.lastBox, m_Context.boxes[1]);
        size_t found = 0;
        for (auto& [uid, component] : m_Store->GetAllComponents())
        {
            EXPECT_EQ(row.calendars, CalendarsOf(uid));
            ++found;
        }
        EXPECT_EQ(row.calendars.empty() ? 0u : 2u, found);
    }
}

// An item of calendar A imported into calendar B is copied: A keeps it.
TEST_F(DropTargetTest, ImportCopiesAndNeverMovesAnItem)
{
    CRecordingCalendar* a = AddCalendar("A");
    AddCalendar("B");
    ASSERT_TRUE(m_Store->AddComponent(icalparser_parse_string("BEGIN:VEVENT\nUID:shared\nDTSTAMP:20231201T000000Z\n"
                                                              "DTSTART:20240105T100000Z\nSUMMARY:Kept\nEND:VEVENT\n"),
                                      {a}, 0));
    bool success = true;
    (void)m_Store->FlushComponents(success);
    m_Context.choice = 1;
    EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("drop.ics")), wxFileName(), true));
    EXPECT_EQ((std::vector<wxString>{"A", "B"}), CalendarsOf("shared"));
    EXPECT_TRUE(a->removed.empty());
    EXPECT_EQ("Imported", wxString(icalcomponent_get_summary(m_Store->GetComponent("shared")->component)))
        << "the newer imported copy wins";
    EXPECT_EQ(1u, m_Context.boxes.size()) << "quiet: only the choice";
}

TEST_F(DropTargetTest, FilesThatAreNoCalendarsAreRefused)
{
    AddCalendar("Work");
    CTempDir::WriteFile(m_Dir.File("skin.zip"), "PK");
    CTempDir::WriteFile(m_Dir.File("notes.txt"), "text");
    CTempDir::WriteFile(m_Dir.File("broken.ics"), "not a calendar");
    struct Row
    {
        const char* file;
        bool result;
        const char* box;   // the start of the one box shown
    };
    const Row rows[] = {
        {"skin.zip", false, "Zip archives cannot be imported to Toskavelin. If you downloaded a .qxskin"},
        {"notes.txt", false, "Unknown file \""},
        {"broken.ics", false, "Unknown file \""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        m_Context.boxes.clear();
        EXPECT_EQ(row.result, CDropTarget::Install(wxFileName(m_Dir.File(row.file)), wxFileName(), true));
        ASSERT_EQ(1u, m_Context.boxes.size());
        EXPECT_TRUE(m_Context.boxes[0].StartsWith(row.box)) << m_Context.boxes[0];
    }
    EXPECT_TRUE(m_Store->GetAllComponents().empty());
}

TEST_F(DropTargetTest, NoCalendarCanStoreTheItems)
{
    AddCalendar("Closed")->SetReadOnly(true);
    EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("drop.ics")), wxFileName(), false));
    EXPECT_EQ((std::vector<wxString>{"Import failed. There are no calendars available that are able to store the item."}),
              m_Context.boxes);
    EXPECT_TRUE(m_Store->GetAllComponents().empty());
    EXPECT_EQ(nullptr, m_Store->GetComponent("shared"));
}
// Packages are zip archives made by Python's zipfile, which writes entry names as given: the
// crafted names reach the installer unchanged. Each entry is "name=text", or "name->target" for
// a symbolic link.
bool MakePackage(const wxString& path, const std::vector<std::string>& entries)
{
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    for (const std::string& entry : entries)
    {
        const size_t link = entry.find("->");
        if (link != std::string::npos)
            script += "i = zipfile.ZipInfo('" + entry.substr(0, link) + "'); i.create_system = 3; "
                      "i.external_attr = 0o120777 << 16; z.writestr(i, '" + entry.substr(link + 2) + "')\n";
        else
            script += "z.writestr('" + entry.substr(0, entry.find('=')) + "', '" + entry.substr(entry.find('=') + 1) +
                      "')\n";
    }
    script += "z.close()\n";
    const wxString file = path + ".py";
    return CTempDir::WriteFile(file, script) &&
           wxExecute("/usr/bin/python3 " + file + " " + path, wxEXEC_SYNC) == 0;
}

class PackageTest : public DropTargetTest
{
protected:
    void SetUp() override
    {
        DropTargetTest::SetUp();
        m_Context.folders[PATH_SKINS_CONFIG] = m_UserFolder.Path() + "/skins/";
        m_Context.folders[PATH_LANGUAGES_CONFIG] = m_UserFolder.Path() + "/locale/";
    }
    CTempDir m_UserFolder;
};

TEST_F(PackageTest, LanguagePackageInstallsOnlyItsPlainEntriesAndSaysWhy)
{
    CTempDir outside;
    const std::string absolute = outside.File("abs").ToStdString();
    const wxString package = m_Dir.File("de.qxlang");
    ASSERT_TRUE(MakePackage(package, {"de/toskavelin.mo=catalog", "../../evil=x", absolute + "=x",
                                      "de/link->/etc/passwd", "de/sub/../../../up=x"}));
    EXPECT_TRUE(CDropTarget::Install(wxFileName(package), wxFileName(), false));
    const wxString folder = m_Context.folders[PATH_LANGUAGES_CONFIG];
    EXPECT_EQ("catalog", CTempDir::ReadFile(folder + "de/toskavelin.mo"));
    EXPECT_FALSE(wxFileExists(folder + "de/link"));
    EXPECT_FALSE(wxFileName::Exists(folder + "de/link", wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_FALSE(wxFileExists(absolute));
    EXPECT_FALSE(wxFileExists(folder + "../../evil"));
    EXPECT_FALSE(wxFileExists(folder + "../evil"));
    EXPECT_FALSE(wxFileExists(folder + "up"));
    wxArrayString left;
    wxDir::GetAllFiles(m_UserFolder.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    EXPECT_EQ(1u, left.size()) << wxJoin(left, ' ') << ": the temporary folder is gone";
    ASSERT_EQ(1u, m_Context.boxes.size());
    EXPECT_EQ("The installation was successful! The file \"de.qxlang\" was installed successfully..\nPlease refresh "
              "Toskavelin to see the changes.\n\nThese entries were not installed:\n../../evil (a path leading "
              "outside the folder)\n" + absolute + " (an absolute path)\nde/link (a symbolic link)\n"
              "de/sub/../../../up (a path leading outside the folder)\n",
              m_Context.boxes[0]);
}

TEST_F(PackageTest, SkinPackageIsCopiedWholeOrNotAtAll)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> entries;
        bool installed;
        const char* box;   // the start of the one box
    };
    const Row rows[] = {
        {"Blue.QXSKIN", {"skin.xml=<skin/>", "images/a.png=png"}, true, "The installation was successful!"},
        {"NoXml.qxskin", {"images/a.png=png"}, false, "Unable to install the skin! The skin doesn't contain"},
        {"Sub.qxskin", {"sub/skin.xml=<skin/>"}, false, "Unable to install the skin! The skin doesn't contain"},
        {"Evil.qxskin", {"skin.xml=<skin/>", "../../evil=x"}, false,
         "Unable to install the skin! The skin holds entries that are not plain relative paths:\n../../evil"},
        {"Link.qxskin", {"skin.xml=<skin/>", "l->/etc"}, false, "Unable to install the skin! The skin holds"},
    };
    const wxString folder = m_Context.folders[PATH_SKINS_CONFIG];
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Context.boxes.clear();
        const wxString package = m_Dir.File(row.name);
        ASSERT_TRUE(MakePackage(package, row.entries));
        EXPECT_EQ(row.installed, CDropTarget::Install(wxFileName(package), wxFileName(), false));
        const wxString installed = folder + wxFileName(row.name).GetName() + ".qxskin";
        EXPECT_EQ(row.installed, wxFileExists(installed));
        if (row.installed)
        {
            EXPECT_EQ(CTempDir::ReadFile(package), CTempDir::ReadFile(installed)) << "byte for byte";
        }
        ASSERT_EQ(1u, m_Context.boxes.size());
        EXPECT_TRUE(m_Context.boxes[0].StartsWith(row.box)) << m_Context.boxes[0];
    }
    // An installed skin is replaced only after the question.
    CTempDir::WriteFile(folder + "Blue.qxskin", "mine");
    m_Context.boxes.clear();
    EXPECT_FALSE(CDropTarget::Install(wxFileName(m_Dir.File("Blue.QXSKIN")), wxFileName(), false));
    EXPECT_EQ((std::vector<wxString>{"question: Toskavelin The file \"Blue.qxskin\" already exists.\nDo you want to "
                                     "replace it?"}),
              m_Context.boxes);
    EXPECT_EQ("mine", CTempDir::ReadFile(folder + "Blue.qxskin"));
    // The installed file itself cannot be installed again.
    m_Context.boxes.clear();
    EXPECT_FALSE(CDropTarget::Install(wxFileName(folder + "Blue.qxskin"), wxFileName(), false));
    ASSERT_EQ(1u, m_Context.boxes.size());
    EXPECT_TRUE(m_Context.boxes[0].StartsWith("Installation failed!")) << m_Context.boxes[0];
}
}   // namespace
