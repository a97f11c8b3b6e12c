// Files handed to the running program: calendar files are imported into the calendar the user
// picks through the real iCalendar and CSV sources; zip archives and unknown files are refused.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/DropTarget.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Skins/SkinRecords.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "LogCapture.h"
#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestClock.h"
#include "ZipFixture.h"

namespace
{
// A local calendar that records what it is asked to write and remove instead of running a thread.
class CRecordingCalendar : public CiCalendarHandler
{
public:
    using CiCalendarHandler::CiCalendarHandler;
    // Nothing goes to disk: the UIDs are noted in the order received and success is reported at
    // once. Each component needs a UID, since libical answers null for a missing one and no
    // std::string can be built from that.
    bool Write(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
            written.push_back(icalcomponent_get_uid(component));
        return true;
    }
    // Kept apart from the writes so that a test can tell a copy from a move: a moved item would
    // show up here in its old calendar.
    bool Remove(const CIcalComponentArray& components) override
    {
        for (icalcomponent* component : components)
            removed.push_back(icalcomponent_get_uid(component));
        return true;
    }
    // The lists only grow, over the whole life of the calendar. The order of writes is not
    // promised, so a test sorts before it compares.
    std::vector<std::string> written, removed;
};

// SetUp registers this under "iCalendar Format", so the calendar manager builds recording
// calendars while everything around them runs as usual. The static_cast in AddCalendar depends on
// it.
CCalendarHandler* MakeRecordingCalendar(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CRecordingCalendar(config, name, plugin);
}

// Takes the application's place for the code under test. A test sets choice, answer and folders
// before the call; questions are answered from them without opening a window, and the boxes that
// would have been shown are read from boxes afterwards, in order.
class CImportContext : public CAppContext
{
public:
    CCalendarManager* GetCalendarManager() override { return store; }
    CConfig* GetConfig() override { return config; }
    CPluginManager* GetPluginManager() override { return table; }
    void RedrawAll(bool, bool) override { ++redraws; }
    // The count comes first because operator[] would add an empty entry for a folder that was not
    // set; such a folder is answered with an empty path.
    wxString GetPath(PATH_TYPE type) override { return folders.count(type) ? folders[type] : wxString(); }
    // The prefix tells a question from a plain box in the record. Every question gets the same
    // preset answer, so a test that needs two answers changes the field between two calls.
    int AskQuestion(wxWindow*, const wxString& title, const wxString& text, bool) override
    {
        Box("question: " + title, text);
        return answer;
    }
    // The result is an index into items, with -1 for a cancelled choice. With the items Work and
    // Home, a choice of 1 means Home, and the record ends in "Work,Home".
    int ChooseOne(wxWindow*, const wxString& message, const wxString&, const wxArrayString& items) override
    {
        boxes.push_back("choice: " + message + " " + wxJoin(items, ','));
        return choice;
    }
    // Information, warnings and errors are recorded alike: a test can check the wording and the
    // number of boxes, but not their kind.
    void ShowInformation(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    void ShowWarning(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    void ShowError(wxWindow*, const wxString& title, const wxString& text) override { Box(title, text); }
    // Title and text are joined by one blank, so "Toskavelin" and "Imported 2 items successfully."
    // give the single entry "Toskavelin Imported 2 items successfully."
    void Box(const wxString& title, const wxString& text) { boxes.push_back(title + " " + text); }

    // The three pointers are borrowed from the fixture, which sets them in SetUp before the
    // context is installed and owns the objects behind them.
    CCalendarManager* store = nullptr;
    CConfig* config = nullptr;
    CPluginManager* table = nullptr;
    int choice = -1;
    // No is the default, so a question that a test does not prepare for is declined. The tests for
    // replacing a skin and for a version mismatch rely on this.
    int answer = MESSAGE_BUTTON_NO;
    std::map<int, wxString> folders;
    int redraws = 0;
    std::vector<wxString> boxes;
};

// One event and one task, hence the "2 items" in the success box. The event's DTSTAMP, 1 January
// 2024, is later than that of the copy stored in ImportCopiesAndNeverMovesAnItem, which makes the
// file's copy the newer one.
const std::string c_Ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:shared\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240105T100000Z\r\n"
                          "SUMMARY:Imported\r\nEND:VEVENT\r\n"
                          "BEGIN:VTODO\r\nUID:task\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Todo\r\nEND:VTODO\r\n"
                          "END:VCALENDAR\r\n";
// The rows carry no UID, so the CSV test cannot look its items up by a known name and walks
// through all stored components instead.
const std::string c_Csv = "Subject,Start Date,Start Time,End Date,End Time\nLunch,1/5/2024,12:00,1/5/2024,13:00\n"
                          "Dinner,1/6/2024,18:00,1/6/2024,19:00\n";

// Joins the plugin table, the calendar manager and the configuration with the recording calendar
// and the context above, so an import runs through the program's own code and only storage and
// dialogs are replaced.
class DropTargetTest : public ::testing::Test
{
protected:
    // The order counts: the file configuration becomes wxWidgets' global one before CConfig is
    // built, and the context is installed only once the pointers it hands out are set.
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", &MakeRecordingCalendar);
        // The CSV source keeps its own constructor, so drop.CSV is parsed by the handler the
        // program uses.
        m_Table.RegisterHandlerConstructor("Comma Separated Values", &CCSVFormatHandler::Create);
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("furmxrccyz1.ini")));
        m_Config = std::make_unique<CConfig>(false);
        m_Store = std::make_unique<CCalendarManager>(&m_Table);
        m_Context.store = m_Store.get();
        m_Context.config = m_Config.get();
        m_Context.table = &m_Table;
        CAppContext::Install(&m_Context);
        CTempDir::WriteFile(m_Dir.File("drop.ics"), c_Ics);
        // The extension is in upper case on purpose: the CSV test thereby also shows that the file
        // type is recognised whatever the case.
        CTempDir::WriteFile(m_Dir.File("drop.CSV"), c_Csv);
    }
    // Undoes SetUp backwards. The context goes first, so that it cannot be asked for a store or a
    // configuration already destroyed. wxConfigBase::Set returns the previous global object, which
    // then belongs to the caller and is deleted here.
    void TearDown() override
    {
        CAppContext::Install(nullptr);
        m_Store.reset();
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
        CTimeConverter::Clear();
    }
    // The name must also enter the configuration's list of calendars. The cast is unchecked and
    // holds only for the plugin name that SetUp bound to MakeRecordingCalendar.
    CRecordingCalendar* AddCalendar(const wxString& name)
    {
        auto* calendar = static_cast<CRecordingCalendar*>(m_Store->CreateHandler(name, "iCalendar Format"));
        m_Config->GetCalendars().Add(name);
        return calendar;
    }
    // The calendars of the stored item, by name.
    std::vector<wxString> CalendarsOf(const wxString& uid)
    {
        // Sorted, so that the expected lists do not depend on the order of the handlers. An
        // unknown UID gives an empty list, the same as an item without calendars.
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
    // Declared before m_Store, which is given its address: members are destroyed in reverse order,
    // so the table outlives the store.
    CPluginManager m_Table;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CCalendarManager> m_Store;
    CImportContext m_Context;
};

TEST_F(DropTargetTest, DroppedCalendarFileGoesToTheOneWritableCalendarWithoutAQuestion)
{
    CRecordingCalendar* work = AddCalendar("Work");
    // A read-only and a disabled calendar are no candidates, which leaves Work alone. Had a choice
    // been asked for, it would have appeared in boxes and been cancelled by the default of -1.
    AddCalendar("Closed")->SetReadOnly(true);
    AddCalendar("Off")->SetEnabled(false);
    CDropTarget target;
    wxArrayString dropped;
    dropped.Add(m_Dir.File("drop.ics"));
    // Enters through OnDropFiles, the call wxWidgets makes for a drop; the other tests call
    // Install directly.
    EXPECT_TRUE(target.OnDropFiles(0, 0, dropped));
    EXPECT_EQ((std::vector<wxString>{"Toskavelin Imported 2 items successfully."}), m_Context.boxes);
    EXPECT_EQ((std::vector<wxString>{"Work"}), CalendarsOf("shared"));
    EXPECT_EQ((std::vector<wxString>{"Work"}), CalendarsOf("task"));
    std::sort(work->written.begin(), work->written.end());
    EXPECT_EQ((std::vector<std::string>{"shared", "task"}), work->written);
    // One redraw for the whole file, not one for each of its two items.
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
        // Without this the two items of the first row would still be in the store when the
        // cancelled row expects none.
        m_Store->Clear("", false);
        m_Context.boxes.clear();
        m_Context.choice = row.choice;
        // True also for the cancelled row: the result says that the file was taken as a calendar
        // file, not that anything was stored. The last argument, false, asks for the outcome to be
        // told in a box.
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
        // The loop above checks nothing when the store is empty, so the count is what proves the
        // cancelled row: 0 items there, 2 in the other.
        EXPECT_EQ(row.calendars.empty() ? 0u : 2u, found);
    }
}

// An item of calendar A imported into calendar B is copied: A keeps it. A newer copy from the
// file replaces it only after a Yes.
TEST_F(DropTargetTest, ImportCopiesAndNeverMovesAnItem)
{
    CRecordingCalendar* a = AddCalendar("A");
    AddCalendar("B");
    // The same UID as the event in drop.ics but a DTSTAMP one month earlier, so the import meets
    // an older copy that only A holds.
    ASSERT_TRUE(m_Store->AddComponent(icalparser_parse_string("BEGIN:VEVENT\nUID:shared\nDTSTAMP:20231201T000000Z\n"
                                                              "DTSTART:20240105T100000Z\nSUMMARY:Kept\nEND:VEVENT\n"),
                                      {a}, 0));
    bool success = true;
    (void)m_Store->FlushComponents(success);
    // The calendars are offered as A, B, so index 1 imports into B.
    m_Context.choice = 1;
    // The file's copy is newer: it replaces the stored one only when the user says so.
    m_Context.answer = MESSAGE_BUTTON_NO;
    // After a No the stored event is left whole: its text is still "Kept" and B has not been added
    // to its calendars.
    EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("drop.ics")), wxFileName(), true));
    EXPECT_EQ((std::vector<wxString>{"A"}), CalendarsOf("shared"));
    EXPECT_EQ("Kept", wxString(icalcomponent_get_summary(m_Store->GetComponent("shared")->component)));
    m_Context.answer = MESSAGE_BUTTON_YES;
    // Cleared between the two runs, so the two boxes counted at the end belong to the second run
    // alone.
    m_Context.boxes.clear();
    EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("drop.ics")), wxFileName(), true));
    EXPECT_EQ((std::vector<wxString>{"A", "B"}), CalendarsOf("shared"));
    // This is the check for a copy: A was never asked to delete the item, although B now has it as
    // well.
    EXPECT_TRUE(a->removed.empty());
    // The item is looked up again instead of being kept in a pointer, because a replacement may
    // put another component in its place.
    EXPECT_EQ("Imported", wxString(icalcomponent_get_summary(m_Store->GetComponent("shared")->component)))
        << "the newer imported copy wins";
    ASSERT_EQ(2u, m_Context.boxes.size()) << "quiet: only the choice and the question";
    EXPECT_TRUE(m_Context.boxes[1].StartsWith("question: Toskavelin The file has a newer copy of \"Imported\""))
        << m_Context.boxes[1];
}

// A file cannot bring a Google source's properties in: an edit path planted in it would send
// the next upload of the item to the address it names.
TEST_F(DropTargetTest, ImportedItemsKeepNoGoogleProperties)
{
    AddCalendar("Work");
    // Two of the properties sit on the event and one inside its alarm, so cleaning only the outer
    // component would not be enough. The last-alarm property has the same X-TOSKAVELIN- beginning
    // but must stay, so dropping everything with that prefix would be wrong too.
    CTempDir::WriteFile(m_Dir.File("planted.ics"),
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:planted\r\n"
                        "DTSTAMP:20240101T000000Z\r\nDTSTART:20240105T100000Z\r\nSUMMARY:Planted\r\n"
                        "X-TOSKAVELIN-GOOGLE-EDIT:cal|https://evil.example.org/x\r\nX-TOSKAVELIN-GOOGLE-PATCH-UPDATE:1\r\n"
                        "X-TOSKAVELIN-LASTALARMACK:20240105T090000Z\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\n"
                        "TRIGGER:-PT5M\r\nX-TOSKAVELIN-GOOGLE-STATUS:x\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_TRUE(CDropTarget::Install(wxFileName(m_Dir.File("planted.ics")), wxFileName(), true));
    CalendarComponent* stored = m_Store->GetComponent("planted");
    ASSERT_NE(stored, nullptr);
    // The _r form returns a buffer that the caller owns, so the text is copied and the buffer
    // freed before the checks.
    char* text = icalcomponent_as_ical_string_r(stored->component);
    const std::string ical = text;
    free(text);
    // The search runs over the whole serialised event, nested alarm included, and so covers names
    // at both levels.
    EXPECT_EQ(ical.find("GOOGLE"), std::string::npos) << ical;
    EXPECT_NE(ical.find("X-TOSKAVELIN-LASTALARMACK"), std::string::npos) << ical;
}

TEST_F(DropTargetTest, FilesThatAreNoCalendarsAreRefused)
{
    AddCalendar("Work");
    CTempDir::WriteFile(m_Dir.File("skin.zip"), "PK");
    CTempDir::WriteFile(m_Dir.File("notes.txt"), "text");
    // The right extension is not enough: a file whose content is no calendar gets the same
    // "Unknown file" box as notes.txt.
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
        // The last argument asks for quiet, yet each refusal still shows its one box: quiet leaves
        // out the success message, not the reason for a failure.
        EXPECT_EQ(row.result, CDropTarget::Install(wxFileName(m_Dir.File(row.file)), wxFileName(), true));
        ASSERT_EQ(1u, m_Context.boxes.size());
        EXPECT_TRUE(m_Context.boxes[0].StartsWith(row.box)) << m_Context.boxes[0];
    }
    EXPECT_TRUE(m_Store->GetAllComponents().empty());
}

TEST_F(DropTargetTest, NoCalendarCanStoreTheItems)
{
    AddCalendar("Closed")->SetReadOnly(true);
    // True although nothing is stored, because the file was recognised as a calendar; the failure
    // is told only by the box.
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
    // The archive's path reaches the script as an argument, so only the entries have to be written
    // into the program text.
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    // Python's escapes for the texts of the entries; each byte above ASCII as it is (the
    // text is made bytes again one to one).
    const auto quoted = [](std::string text) {
        // An example: the byte E9 in "Jos\xE9" becomes the four characters \xe9 in the script.
        // Python reads them as one character, and encode('latin-1') turns that back into the
        // single byte E9.
        std::string out;
        for (char c : text)
        {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\'' || c == '\\')
                out += std::string("\\") + c;
            else if (static_cast<unsigned char>(c) >= 0x80)
            {
                char escape[8];
                // The cast keeps the value between 80 and ff. Where char is signed, the plain byte
                // would be widened to a negative int and printed with eight digits, which neither
                // Python's two-digit escape nor the buffer allows for.
                std::snprintf(escape, sizeof(escape), "\\x%02x", static_cast<unsigned char>(c));
                out += escape;
            }
            else
                out += c;
        }
        return out;
    };
    // The first '=' ends the name, so the text may hold more of them, as in skin.xml=<skin
    // version="2">. Names and link targets are not quoted and must be free of quotes and
    // backslashes.
    for (const std::string& entry : entries)
    {
        // The arrow is looked for in the whole entry, so the text of an ordinary entry must not
        // contain it. For a link the target is stored as the content, and the Unix file mode in
        // the upper 16 bits of external_attr marks the entry as a symbolic link.
        const size_t link = entry.find("->");
        if (link != std::string::npos)
            script += "i = zipfile.ZipInfo('" + entry.substr(0, link) + "'); i.create_system = 3; "
                      "i.external_attr = 0o120777 << 16; z.writestr(i, '" + entry.substr(link + 2) + "')\n";
        else
            script += "z.writestr('" + entry.substr(0, entry.find('=')) + "', '" +
                      quoted(entry.substr(entry.find('=') + 1)) + "'.encode('latin-1'))\n";
    }
    script += "z.close()\n";
    const wxString file = path + ".py";
    const ::testing::AssertionResult made =
        CTempDir::WriteFile(file, script)
            ? ShellSucceeds("/usr/bin/python3 '" + file.ToStdString() + "' '" + path.ToStdString() + "'", 60)
            : ::testing::AssertionFailure() << "could not write " << file;
    // A non-fatal check, so that the script is removed after a failure too; a fatal one could not
    // be used in a function that returns a value. Callers stop on the returned bool.
    EXPECT_TRUE(made);
    wxRemoveFile(file);
    return static_cast<bool>(made);
}

// Adds the user's skin and language folders to the import fixture. The teardown is inherited
// unchanged.
class PackageTest : public DropTargetTest
{
protected:
    void SetUp() override
    {
        // The base must be called by name, since this override hides its set-up; without it there
        // would be no context, store or configuration.
        DropTargetTest::SetUp();
        // The closing slash is needed, as the tests append file names directly. The folder is only
        // named here, not created, so the tests that install into it without wxMkdir also show
        // that the installer makes it.
        m_Context.folders[PATH_SKINS_CONFIG] = m_UserFolder.Path() + "/skins/";
        m_Context.folders[PATH_LANGUAGES_CONFIG] = m_UserFolder.Path() + "/locale/";
    }
    // Separate from m_Dir, where the packages are built, so that the files found in it can be
    // counted to see what an installation left behind.
    CTempDir m_UserFolder;
};

TEST_F(PackageTest, LanguagePackageInstallsOnlyItsPlainEntriesAndSaysWhy)
{
    CTempDir outside;
    // Points into a temporary folder of this test, so a file written to the absolute path would be
    // found by the check and removed with the folder.
    const std::string absolute = outside.File("abs").ToStdString();
    const wxString package = m_Dir.File("de.qxlang");
    // One plain entry and four to be left out. The last looks harmless at its start, but after de
    // and sub its three ".." lead one level above the target folder.
    ASSERT_TRUE(MakePackage(package, {"de/toskavelin.mo=catalog", "../../evil=x", absolute + "=x",
                                      "de/link->/etc/passwd", "de/sub/../../../up=x"}));
    // Skipped entries do not make a language package fail: the result is true as long as the plain
    // ones are installed, unlike for a skin.
    EXPECT_TRUE(CDropTarget::Install(wxFileName(package), wxFileName(), false));
    const wxString folder = m_Context.folders[PATH_LANGUAGES_CONFIG];
    EXPECT_EQ("catalog", CTempDir::ReadFile(folder + "de/toskavelin.mo"));
    EXPECT_FALSE(wxFileExists(folder + "de/link"));
    // wxFileExists follows a link and says no when the target is missing, so the link itself is
    // asked for here.
    EXPECT_FALSE(wxFileName::Exists(folder + "de/link", wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_FALSE(wxFileExists(absolute));
    EXPECT_FALSE(wxFileExists(folder + "../../evil"));
    // This name and "up" are where the entries would land if some of their ".." were dropped
    // instead of the entry being refused.
    EXPECT_FALSE(wxFileExists(folder + "../evil"));
    EXPECT_FALSE(wxFileExists(folder + "up"));
    wxArrayString left;
    // Lists files only; wxDIR_DIRS merely makes it descend into folders. The one file expected is
    // de/toskavelin.mo.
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
    // A skin must have skin.xml at its top level, so sub/skin.xml does not count. One bad entry
    // refuses the whole package, because a skin is copied as an archive and not unpacked entry by
    // entry.
    const Row rows[] = {
        {"Blue.QXSKIN", {"skin.xml=<skin/>", "images/a.png=png"}, true, "The installation was successful!"},
        {"NoXml.qxskin", {"images/a.png=png"}, false, "Unable to install the skin! The skin doesn't contain"},
        {"Sub.qxskin", {"sub/skin.xml=<skin/>"}, false, "Unable to install the skin! The skin doesn't contain"},
        {"Evil.qxskin", {"skin.xml=<skin/>", "../../evil=x"}, false,
         "Unable to install the skin! The package holds entries that are not plain relative paths:\n../../evil"},
        {"Link.qxskin", {"skin.xml=<skin/>", "l->/etc"}, false, "Unable to install the skin! The package holds"},
    };
    const wxString folder = m_Context.folders[PATH_SKINS_CONFIG];
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Context.boxes.clear();
        const wxString package = m_Dir.File(row.name);
        ASSERT_TRUE(MakePackage(package, row.entries));
        EXPECT_EQ(row.installed, CDropTarget::Install(wxFileName(package), wxFileName(), false));
        // The installed file gets the extension in lower case: Blue.QXSKIN is expected as
        // Blue.qxskin.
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
    // The answer is still No, so the result is false and the file keeps its text. The existing
    // skin is found although the package's extension is written in another case.
    EXPECT_FALSE(CDropTarget::Install(wxFileName(m_Dir.File("Blue.QXSKIN")), wxFileName(), false));
    EXPECT_EQ((std::vector<wxString>{"question: Toskavelin The file \"Blue.qxskin\" already exists.\nDo you want to "
                                     "replace it?"}),
              m_Context.boxes);
    EXPECT_EQ("mine", CTempDir::ReadFile(folder + "Blue.qxskin"));
    // The installed file itself cannot be installed again.
    m_Context.boxes.clear();
    // The box is a failure and not the question from before, so source and target are compared
    // before anything is asked.
    EXPECT_FALSE(CDropTarget::Install(wxFileName(folder + "Blue.qxskin"), wxFileName(), false));
    ASSERT_EQ(1u, m_Context.boxes.size());
    EXPECT_TRUE(m_Context.boxes[0].StartsWith("Installation failed!")) << m_Context.boxes[0];
}
// The entries of a zip archive with their texts.
std::map<wxString, std::string> Contents(const wxString& archive)
{
    // Reads an archive into a map so that a test can compare all of it at once, whatever the order
    // of its entries.
    std::map<wxString, std::string> entries;
    wxFFileInputStream in(archive);
    wxZipInputStream zip(in, wxConvUTF8);
    std::unique_ptr<wxZipEntry> entry;
    // GetNextEntry hands over a new object each time and null after the last; reset frees the
    // previous entry, and the part after the comma is the loop's condition.
    while (entry.reset(zip.GetNextEntry()), entry)
    {
        std::string bytes;
        char buffer[4096];
        // Read in pieces of up to 4096 bytes until nothing more comes. An empty entry ends at once
        // and stays in the map with an empty text, which the add-on's marker needs.
        while (zip.Read(buffer, sizeof(buffer)).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        entries[entry->GetName(wxPATH_UNIX)] = bytes;
    }
    return entries;
}

const std::string c_SkinXml = "<skin><version>1.0</version>\n<a>old</a>\n</skin>\n";
// The hunk covers all three lines of c_SkinXml, two of them as context. A change to one constant
// has to be matched in the other, or the patch no longer applies.
const std::string c_Patch = "--- a/skin.xml\n+++ b/skin.xml\n@@ -1,3 +1,3 @@\n <skin><version>1.0</version>\n-<a>old</a>\n"
                            "+<a>new</a>\n </skin>\n";

TEST_F(PackageTest, AddonIsMergedIntoTheSkinItNamesOnce)
{
    const wxString skins = m_Context.folders[PATH_SKINS_CONFIG];
    wxMkdir(skins);
    ASSERT_TRUE(MakePackage(skins + "Blue.qxskin", {"skin.xml=" + c_SkinXml, "images/a.png=a"}));
    // The patch is given DOS line ends while skin.xml has plain ones: it must still apply, and the
    // expected result has no carriage returns.
    std::string dosPatch;
    for (char c : c_Patch)
        dosPatch += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const wxString addon = m_Dir.File("More.qxskin-addon");
    // The skin entry names the target skin and then its version. The empty first line and the
    // blanks around Blue must be ignored; 1.0 equals the installed version, so no question is
    // asked.
    ASSERT_TRUE(MakePackage(addon, {"skin=\n Blue \n1.0\n", "images/b.png=b", "skin.xml.diff=" + dosPatch}));
    const std::string before = CTempDir::ReadFile(skins + "Blue.qxskin");

    EXPECT_TRUE(CDropTarget::Install(wxFileName(addon), wxFileName(), false));
    ASSERT_EQ(1u, m_Context.boxes.size());
    EXPECT_TRUE(m_Context.boxes[0].StartsWith("The installation was successful!")) << m_Context.boxes[0];
    // The whole merged archive: the old image stays, the new one is added, and the patch is
    // applied but not itself stored. The empty entry with the add-on's file name records that it
    // was merged, which is what the second attempt runs into.
    const std::map<wxString, std::string> expected = {
        {"skin.xml", "<skin><version>1.0</version>\n<a>new</a>\n</skin>\n"},
        {"images/a.png", "a"},
        {"images/b.png", "b"},
        {"skin", "\n Blue \n1.0\n"},
        {"More.qxskin-addon", ""},
    };
    EXPECT_EQ(expected, Contents(skins + "Blue.qxskin"));

    // Applied once only; the skin stays as the first merge left it.
    const std::string merged = CTempDir::ReadFile(skins + "Blue.qxskin");
    m_Context.boxes.clear();
    // True again although the merge is refused: for an add-on the outcome has to be read from the
    // boxes.
    EXPECT_TRUE(CDropTarget::Install(wxFileName(addon), wxFileName(), false));
    EXPECT_EQ((std::vector<wxString>{"Failed to install \"More\". The skin addon has been already applied to the "
                                     "skin.\nYou may apply the same addon only once to the skin.",
                                     "The installation failed! The installation of the file \"More.qxskin-addon\" "
                                     "failed!"}),
              m_Context.boxes);
    EXPECT_EQ(merged, CTempDir::ReadFile(skins + "Blue.qxskin"));
    // Guards the comparison above, which would also hold if the first merge had changed nothing.
    EXPECT_NE(before, merged);
}

TEST_F(PackageTest, AddonThatDoesNotFitChangesNothing)
{
    const wxString skins = m_Context.folders[PATH_SKINS_CONFIG];
    wxMkdir(skins);
    ASSERT_TRUE(MakePackage(skins + "Blue.qxskin", {"skin.xml=" + c_SkinXml}));
    const std::string before = CTempDir::ReadFile(skins + "Blue.qxskin");
    struct Row
    {
        const char* name;
        std::vector<std::string> entries;
        const char* firstBox;
    };
    // Only the first row gives a version, 2.0 against the installed 1.0, and gets the question,
    // answered with No. The others name a skin alone, so their first box is about the missing
    // skin, the patch or the entries.
    const Row rows[] = {
        {"version", {"skin=Blue\n2.0", "x=y"}, "question: Version mismatch! This skin addon is for version 2.0"},
        {"no skin", {"skin=Green", "x=y"}, "The skin Green doesn't exist. Unable to merge the addon."},
        {"skin outside", {"skin=../Blue", "x=y"}, "The skin ../Blue doesn't exist."},
        // The name's bytes are read as they are, also when they are not UTF-8.
        {"skin named in Latin-1", {"skin=Gr\xFCn", "x=y"}, "The skin Gr\xC3\xBCn doesn't exist."},
        {"patch that does not apply", {"skin=Blue", "skin.xml.diff=--- a\n+++ b\n@@ -1 +1 @@\n-nothing\n+x\n"},
         "The installation failed!"},
        {"evil entries", {"skin=Blue", "../../evil=x", "l->/etc"}, "Unable to merge the addon. The package holds"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Context.boxes.clear();
        const wxString addon = m_Dir.File("Fix.qxskin-addon");
        wxRemoveFile(addon);
        ASSERT_TRUE(MakePackage(addon, row.entries));
        (void)CDropTarget::Install(wxFileName(addon), wxFileName(), false);
        ASSERT_FALSE(m_Context.boxes.empty());
        // The expected texts are UTF-8: the byte FC in the package's skin name must appear in the
        // box as the letter written C3 BC here.
        EXPECT_TRUE(m_Context.boxes[0].StartsWith(wxString::FromUTF8(row.firstBox))) << m_Context.boxes[0];
        EXPECT_EQ(before, CTempDir::ReadFile(skins + "Blue.qxskin"));
        wxArrayString left;
        wxDir::GetAllFiles(m_UserFolder.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        // Exactly one file means that no half-written archive was left beside the skin.
        EXPECT_EQ(1u, left.size()) << wxJoin(left, ' ') << ": only the skin";
        EXPECT_FALSE(wxFileExists(m_Dir.Path() + "/../evil"));
        wxArrayString merges;
        wxDir::GetAllFiles(wxFileName::GetTempDir(), &merges, "QX*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        EXPECT_TRUE(merges.empty()) << wxJoin(merges, ' ') << ": the merge folder is removed";
    }
}
// The installed skin's version is read whatever other bytes its file holds: an add-on for
// another version still asks first.
TEST_F(PackageTest, AddonForAnotherVersionAsksAlsoWhenTheSkinIsNotUtf8)
{
    const wxString skins = m_Context.folders[PATH_SKINS_CONFIG];
    wxMkdir(skins);
    // The lone byte E9 is not valid UTF-8. Decoding the file strictly would lose its text, and
    // with it the version 1.0 that the question must name.
    ASSERT_TRUE(MakePackage(skins + "Blue.qxskin", {"skin.xml=<skin><author>Jos\xE9</author><version>1.0</version></skin>"}));
    const std::string before = CTempDir::ReadFile(skins + "Blue.qxskin");
    const wxString addon = m_Dir.File("Fix.qxskin-addon");
    ASSERT_TRUE(MakePackage(addon, {"skin=Blue\n2.0", "x=y"}));
    (void)CDropTarget::Install(wxFileName(addon), wxFileName(), false);
    ASSERT_FALSE(m_Context.boxes.empty());
    EXPECT_TRUE(m_Context.boxes[0].StartsWith("question: Version mismatch! This skin addon is for version 2.0 of the "
                                              "skin. The installed version is 1.0."))
        << m_Context.boxes[0];
    EXPECT_EQ(before, CTempDir::ReadFile(skins + "Blue.qxskin"));
}

// Bombs and names twice in each kind of package: refused, nothing installed, and the memory
// the program holds meanwhile stays far below what the package would inflate to.
TEST_F(PackageTest, BombsAndTwinsInPackagesAreRefusedInLittleMemory)
{
    constexpr uint64_t c_MiB = 1024 * 1024;
    // One block of 1 MiB serves all the oversized entries, so the test itself adds little to the
    // memory it measures.
    const std::string zeros(c_MiB, '\0');
    const wxString skins = m_Context.folders[PATH_SKINS_CONFIG];
    wxMkdir(skins);
    // The add-on rows need a skin to merge into. It is also the one file that may be there after
    // each row.
    ASSERT_TRUE(MakePackage(skins + "Blue.qxskin", {"skin.xml=" + c_SkinXml}));
    const std::string blue = CTempDir::ReadFile(skins + "Blue.qxskin");
    struct Row
    {
        const char* file;
        std::vector<ZipFixtureEntry> entries;
        const char* box;   // the start of the last box
    };
    // The second row spells one path in two ways, de/a.mo and de/./a.mo, so twins must be found by
    // the resulting path and not by the text of the name.
    const Row rows[] = {
        {"de.qxlang", {{"de/toskavelin.mo", zeros, 2200}}, "The installation failed!"},
        {"de.qxlang", {{"de/a.mo", "x"}, {"de/./a.mo", "y"}}, "The installation failed!"},
        {"Bomb.qxskin", {{"skin.xml", zeros, 2048}},
         "Unable to install the skin! The skin cannot be read: the entry skin.xml inflates to more than 64 MiB."},
        {"Twins.qxskin", {{"skin.xml", "<skin/>"}, {"skin.xml", "<skin/>"}}, "The installation failed!"},
        {"More.qxskin-addon", {{"skin", "Blue"}, {"images/b.png", zeros, 2048}}, "The installation failed!"},
        {"Twins.qxskin-addon", {{"skin", "Blue"}, {"x", "1"}, {"x", "2"}}, "The installation failed!"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        m_Context.boxes.clear();
        const wxString package = m_Dir.File(row.file);
        ASSERT_TRUE(WriteZipFixture(package, row.entries));
        // Reset after the package is written, so that only the installation counts towards the
        // peak.
        ResetPeakResident();
        (void)CDropTarget::Install(wxFileName(package), wxFileName(), false);
        // The bound is for the whole process, tests and libraries included, hence well above the
        // 64 MiB allowed for an entry.
        EXPECT_LT(PeakResidentBytes(), 200 * c_MiB);
        ASSERT_FALSE(m_Context.boxes.empty());
        // The last box is checked because a failed add-on may first show a box with the particular
        // reason.
        EXPECT_TRUE(m_Context.boxes.back().StartsWith(row.box)) << m_Context.boxes.back();
        wxArrayString left;
        wxDir::GetAllFiles(m_UserFolder.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        EXPECT_EQ(1u, left.size()) << wxJoin(left, ' ') << ": only the skin that was there";
        EXPECT_EQ(blue, CTempDir::ReadFile(skins + "Blue.qxskin"));
    }
}
}   // namespace

// The skin folders the skin manager scans, from the test's folders.
class CPackageSkinContext : public CSkinContext
{
public:
    // Keeps a reference to the fixture's map, so folders set later are seen too, but the map has
    // to outlive this object.
    explicit CPackageSkinContext(std::map<int, wxString>& folders) : m_Folders(folders) {}
    wxString GetPath(PATH_TYPE type) override { return m_Folders.count(type) ? m_Folders[type] : wxString(); }

private:
    std::map<int, wxString>& m_Folders;
};

TEST_F(PackageTest, InstalledSkinsAndAddonsAreFoundAndDescribedByTheSkinManager)
{
    const wxString skins = m_Context.folders[PATH_SKINS_CONFIG];
    // The skin manager keeps its cache file in this folder, which the last check looks for.
    m_Context.folders[PATH_CONFIG] = m_UserFolder.Path() + "/";
    CPackageSkinContext skinContext(m_Context.folders);
    CSkinContext::Install(&skinContext);
    wxMkdir(skins);

    // The version that add-ons are compared with is the version element, 1.0, not the attribute on
    // skin. With the default answer of No, a mismatch would keep the add-on out.
    const std::string skinXml = "<skin version=\"2\"><info><version>1.0</version><author>Us</author></info>"
                                "<window id=\"Calendar\" w=\"100\" h=\"80\"/></skin>\n";
    const wxString package = m_Dir.File("Green.qxskin");
    ASSERT_TRUE(MakePackage(package, {"skin.xml=" + skinXml}));
    EXPECT_TRUE(CDropTarget::Install(wxFileName(package), wxFileName(), false)) << (m_Context.boxes.empty() ? wxString() : m_Context.boxes.back());
    const wxString addon = m_Dir.File("Extra.qxskin-addon");
    // This add-on brings no patch but an addon.xml of its own, whose window must turn up in the
    // skin's description next to those of skin.xml.
    ASSERT_TRUE(MakePackage(addon, {"skin=Green\n1.0\n", "addon.xml=<skin><window id=\"Notes\" w=\"50\" h=\"50\"/></skin>"}));
    EXPECT_TRUE(CDropTarget::Install(wxFileName(addon), wxFileName(), false)) << (m_Context.boxes.empty() ? wxString() : m_Context.boxes.back());

    // Zipped skins are read through the toolkit's archive file system, as the program registers it.
    static const bool registered = [] {
        // The handler goes into a process-wide list that takes ownership of it. The static
        // variable makes this happen once, also when the test is repeated in the same process.
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    (void)registered;
    CLogCapture log;
    CSkinManager manager;
    // The folders are scanned first; the path and the description asked for below come from what
    // the scan found.
    ASSERT_TRUE(manager.RescanSkins());
    EXPECT_EQ(manager.GetSkinPath("Green"), skins + "Green.qxskin");
    std::unique_ptr<SkinInfo> info(manager.GetSkinInfo("Green"));
    ASSERT_TRUE(info) << log.All();
    EXPECT_EQ(info->author, "Us");
    EXPECT_NE(info->windows.Index("Calendar"), wxNOT_FOUND);
    EXPECT_NE(info->windows.Index("Notes"), wxNOT_FOUND) << "the add-on's window";
    EXPECT_NE(info->installedAddons.Index("Extra.qxskin-addon"), wxNOT_FOUND);
    // The description of an unchanged archive now comes from the cache.
    EXPECT_TRUE(wxFileExists(m_UserFolder.Path() + "/skincache.ini"));
    // The context is a local object of this test, so the global pointer to it is withdrawn while
    // it still exists.
    CSkinContext::Install(nullptr);
}
