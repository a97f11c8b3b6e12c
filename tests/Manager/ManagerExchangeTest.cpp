// The manager's File menu in a real window: a zip backup of the settings and its restore into
// a fresh settings folder, an archive with files that have no place here, and the export of
// the listed items to iCalendar and CSV files and their import into another calendar. The
// file dialogs answer with the test's paths; the calendars record what they are told to write.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Manager/DialogDayRange.h"
#include "Application/Shell/BackupHelper.h"
#include "ManagerFixture.h"
#include "TempDir.h"

namespace
{
void SendMenu(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// "KIND:value" of every property of the item that the format holds, in a set.
std::set<std::string> Properties(icalcomponent* item, const std::set<icalproperty_kind>& kinds)
{
    std::set<std::string> found;
    for (icalproperty* p = icalcomponent_get_first_property(item, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(item, ICAL_ANY_PROPERTY))
    {
        const icalproperty_kind kind = icalproperty_isa(p);
        if (!kinds.count(kind))
            continue;
        std::string value = icalproperty_get_value_as_string(p);
        if (kind == ICAL_DTSTART_PROPERTY || kind == ICAL_DTEND_PROPERTY)
        {
            // The instant: a CSV file holds the local wall time, which a floating time is read as.
            const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(p));
            static icaltimezone* local = icaltimezone_get_builtin_timezone("Europe/Helsinki");
            value = std::to_string(icaltime_as_timet_with_zone(time, time.zone ? time.zone : local));
        }
        found.insert(std::string(icalproperty_kind_to_string(kind)) + ":" + value);
    }
    return found;
}

// Answers the day range dialog with OK once it shows.
void AcceptDayRange()
{
    wxTheApp->CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* range = dynamic_cast<CDialogDayRange*>(window); range && range->IsModal())
            {
                range->EndModal(wxID_OK);
                return;
            }
        AcceptDayRange();
    });
}
}   // namespace

class ManagerExchangeTest : public ManagerFixture
{
protected:
    ManagerExchangeTest() { CBackupHelper::SetSettingsFolder(m_Dir.Path() + "/"); }
    ~ManagerExchangeTest() override { CBackupHelper::SetSettingsFolder(wxString()); }
    // The importers and exporters of the menu, by source type, are made in the table's order:
    // the iCalendar files first, the CSV files next.
    static constexpr int c_ICalendar = 0;
    static constexpr int c_CSV = 1;
    CTempDir m_Dir;
};

// A backup holds the settings files; restored into a fresh settings folder they are the same,
// the window closes and the settings are read again. An archive with a file that has no place
// here is named and nothing is reloaded.
TEST_F(ManagerExchangeTest, BackupAndRestore)
{
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File(CConfig::c_SettingsFileName), "[General]\nLanguage=fi\n"));
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("taskstates.ini"), "[States]\nt=1\n"));
    CDialogNewManager* window = Open();
    m_App.m_File = m_Dir.File("backup.zip");
    SendMenu(window, 2008);
    ASSERT_TRUE(wxFileExists(m_App.m_File));
    const std::string box = Recorded(m_App.m_Boxes);
    EXPECT_EQ(box.rfind("Backup was successful. | The backup contains these files:\n", 0), 0u) << box;
    EXPECT_NE(box.find("taskstates.ini"), std::string::npos);
    EXPECT_NE(box.find("Warning! The backup file does not contain any iCalendar files."), std::string::npos);
    EXPECT_EQ(m_Config.PreviousBackupPath.GetValue(), m_Dir.Path() + "/");

    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("missing/backup.zip");
    SendMenu(window, 2008);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Write error! | Unable to create the backup file.");

    // A file that names no place it came from is left out, and the window stays.
    {
        wxFFileOutputStream out(m_Dir.File("foreign.zip"));
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        zip.PutNextEntry("stray.txt");
        zip.Write("x", 1);
        zip.Close();
    }
    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("foreign.zip");
    SendMenu(window, 2009);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | The archive contains unknown files:\nstray.txt\n");
    PumpEvents(20);
    EXPECT_EQ(CDialogNewManager::Find(), window);
    EXPECT_EQ(m_App.m_Reloads, 0);

    CTempDir fresh;
    CBackupHelper::SetSettingsFolder(fresh.Path() + "/");
    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("backup.zip");
    SendMenu(window, 2009);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Restore was successful. | ");
    EXPECT_EQ(CTempDir::ReadFile(fresh.File(CConfig::c_SettingsFileName)), "[General]\nLanguage=fi\n");
    EXPECT_EQ(CTempDir::ReadFile(fresh.File("taskstates.ini")), "[States]\nt=1\n");
    EXPECT_EQ(m_App.m_Reloads, 1);
    EXPECT_TRUE(PumpUntil([] { return CDialogNewManager::Find() == nullptr; })) << "the window closes";

    // A file that is no archive restores nothing, and the user is told.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("broken.zip"), "no archive"));
    window = Open();
    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("broken.zip");
    SendMenu(window, 2009);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "There were problems during the restore. | ");
    EXPECT_EQ(CTempDir::ReadFile(fresh.File(CConfig::c_SettingsFileName)), "[General]\nLanguage=fi\n");
}

// The selection, or with none every listed item (those the search hides too), goes to an
// iCalendar or CSV file; imported into another calendar the items hold what the format
// holds of them. A file the importer cannot read changes nothing and says so.
TEST_F(ManagerExchangeTest, ExportAndImport)
{
    AddEvent("UID:a\nSUMMARY:Alpha\nLOCATION:Room 5\nDESCRIPTION:Plan the year\nCATEGORIES:Work\n"
             "DTSTART:20250916T100000Z\nDTEND:20250916T113000Z\nDTSTAMP:20250901T000000Z\nCLASS:PRIVATE");
    AddEvent("UID:b\nSUMMARY:Beta\nURL:https://beta.example\nDTSTART:20250917T080000Z\nDTEND:20250917T090000Z\n"
             "DTSTAMP:20250901T000000Z");
    std::map<std::string, std::string> originals;
    for (const char* uid : {"a", "b"})
        originals[uid] = icalcomponent_as_ical_string(m_Store.GetComponent(uid)->component);
    CDialogNewManager* window = Open();
    CComponentListBox* list = window->GetListBox();

    list->Select(0, true);   // Alpha
    m_App.m_File = m_Dir.File("alpha.ics");
    SendMenu(window, CDialogNewManager::c_IdExportFirst + c_ICalendar);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | Exported 1 events successfully.");
    const std::string alpha = CTempDir::ReadFile(m_App.m_File);
    EXPECT_NE(alpha.find("SUMMARY:Alpha"), std::string::npos);
    EXPECT_EQ(alpha.find("SUMMARY:Beta"), std::string::npos);

    window->GetSearchEdit()->SetValue("alpha");
    list->DeselectAll();
    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("all.ics");
    SendMenu(window, CDialogNewManager::c_IdExportFirst + c_ICalendar);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | Exported 2 events successfully.");
    AcceptDayRange();
    m_App.m_File = m_Dir.File("all.csv");
    SendMenu(window, CDialogNewManager::c_IdExportFirst + c_CSV);
    ASSERT_TRUE(wxFileExists(m_App.m_File));

    // What each format holds of an event (a CSV file no UID or stamp, a class only as private).
    const std::set<icalproperty_kind> icsKinds = {ICAL_UID_PROPERTY,       ICAL_SUMMARY_PROPERTY, ICAL_LOCATION_PROPERTY,
                                                  ICAL_DESCRIPTION_PROPERTY, ICAL_CATEGORIES_PROPERTY,
                                                  ICAL_DTSTART_PROPERTY,   ICAL_DTEND_PROPERTY,   ICAL_CLASS_PROPERTY,
                                                  ICAL_URL_PROPERTY,       ICAL_DTSTAMP_PROPERTY};
    const std::set<icalproperty_kind> csvKinds = {ICAL_SUMMARY_PROPERTY,  ICAL_LOCATION_PROPERTY, ICAL_DESCRIPTION_PROPERTY,
                                                  ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                                  ICAL_URL_PROPERTY};
    struct Round
    {
        const char* file;
        int importer;
        const std::set<icalproperty_kind>* kinds;
    } rounds[] = {{"all.ics", c_ICalendar, &icsKinds}, {"all.csv", c_CSV, &csvKinds}};
    for (const Round& round : rounds)
    {
        m_Store.Clear("", false);
        m_Home->m_Items.clear();
        m_App.m_Boxes.clear();
        m_App.m_Choice = "Home";
        m_App.m_File = m_Dir.File(round.file);
        SendMenu(window, CDialogNewManager::c_IdImportFirst + round.importer);
        EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | Imported 2 items successfully.") << round.file;
        ASSERT_EQ(m_Home->m_Items.size(), 2u) << round.file;
        // The items by summary: a CSV file holds no UIDs.
        for (const auto& [uid, text] : originals)
        {
            icalcomponent* original = icalparser_parse_string(text.c_str());
            const std::string summary = icalcomponent_get_summary(original);
            icalcomponent* imported = nullptr;
            for (const auto& [importedUid, importedText] : m_Home->m_Items)
            {
                icalcomponent* candidate = icalparser_parse_string(importedText.c_str());
                if (summary == icalcomponent_get_summary(candidate))
                    imported = candidate;
                else
                    icalcomponent_free(candidate);
            }
            ASSERT_NE(imported, nullptr) << summary << " from " << round.file;
            EXPECT_EQ(Properties(imported, *round.kinds), Properties(original, *round.kinds)) << round.file;
            icalcomponent_free(imported);
            icalcomponent_free(original);
        }
    }

    // A file that is no calendar: nothing changes, and the user is told.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("broken.ics"), "no calendar here\n"));
    m_App.m_Boxes.clear();
    m_App.m_File = m_Dir.File("broken.ics");
    SendMenu(window, CDialogNewManager::c_IdImportFirst + c_ICalendar);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | Import failed!");
    EXPECT_EQ(m_Home->m_Items.size(), 2u);
    EXPECT_EQ(m_Store.GetAllComponents().size(), 2u);
}

// An import never replaces a stored item with a newer copy from the file unless the user says
// so, once for each item or once for all; an older copy leaves the stored one as it is. The
// box says how many items the file held and which were skipped, and why.
TEST_F(ManagerExchangeTest, ImportAsksBeforeReplacing)
{
    const std::string file = m_Dir.File("newer.ics").ToStdString();
    ASSERT_TRUE(CTempDir::WriteFile(
        file, "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:test\n"
              "BEGIN:VEVENT\nUID:a\nSUMMARY:Alpha new\nDTSTART:20250916T100000Z\nDTSTAMP:20250910T000000Z\nEND:VEVENT\n"
              "BEGIN:VEVENT\nUID:b\nSUMMARY:Beta new\nDTSTART:20250917T100000Z\nDTSTAMP:20250910T000000Z\nEND:VEVENT\n"
              "BEGIN:VEVENT\nUID:c\nSUMMARY:Gamma old\nDTSTART:20250918T100000Z\nDTSTAMP:20250801T000000Z\nEND:VEVENT\n"
              "BEGIN:VEVENT\nUID:d\nSUMMARY:Delta\nDTSTART:20250919T100000Z\nDTSTAMP:20250910T000000Z\nEND:VEVENT\n"
              "BEGIN:VEVENT\nUID:e\nSUMMARY:Broken\nBEGIN:VALARM\nEND:VEVENT\n"
              "END:VCALENDAR\n"));
    const std::string question = "The file has a newer copy of \"%s\", which is already stored.\nDo you want to "
                                 "replace the stored item with the copy from the file?";
    const auto asked = [&question](std::initializer_list<const char*> summaries) {
        std::string text;
        for (const char* summary : summaries)
            text += (text.empty() ? "" : " / ") + wxString::Format(wxString(question), summary).ToStdString();
        return text;
    };
    const std::string holds = "\n\nItems in the file: 5\nSkipped: ";
    const std::string newer = "\n- newer copies of stored items, which you chose not to take: ";
    const struct
    {
        std::vector<int> answers;
        std::string questions, alpha, beta, box;
    } cases[] = {
        {{5103, 5104}, asked({"Alpha new", "Beta new"}), "Alpha new", "Beta",
         "Imported 3 items successfully." + holds +
             "2\n- could not be read: 1" + newer + "1"},
        {{5101, 5103}, asked({"Alpha new", "Beta new"}), "Alpha", "Beta new",
         "Imported 3 items successfully." + holds +
             "2\n- could not be read: 1" + newer + "1"},
        {{5113}, asked({"Alpha new"}), "Alpha new", "Beta new",
         "Imported 4 items successfully." + holds + "1\n- could not be read: 1"},
        {{5114}, asked({"Alpha new"}), "Alpha", "Beta",
         "Imported 2 items successfully." + holds +
             "3\n- could not be read: 1" + newer + "2"},
    };
    for (const auto& c : cases)
    {
        m_Store.Clear("", false);
        m_Work->m_Items.clear();
        m_Home->m_Items.clear();
        for (const char* lines : {"UID:a\nSUMMARY:Alpha\nDTSTART:20250916T100000Z\nDTSTAMP:20250901T000000Z",
                                  "UID:b\nSUMMARY:Beta\nDTSTART:20250917T100000Z\nDTSTAMP:20250901T000000Z",
                                  "UID:c\nSUMMARY:Gamma\nDTSTART:20250918T100000Z\nDTSTAMP:20250901T000000Z"})
            AddEvent(lines);
        CDialogNewManager* window = CDialogNewManager::Find() ? CDialogNewManager::Find() : Open();
        m_App.m_Questions.clear();
        m_App.m_Boxes.clear();
        m_App.m_Answers = c.answers;
        m_App.m_Choice = "Home";
        m_App.m_File = file;
        SendMenu(window, CDialogNewManager::c_IdImportFirst + c_ICalendar);
        std::vector<wxString> questions(m_App.m_Questions.begin() + 2, m_App.m_Questions.end());
        EXPECT_EQ(Recorded(questions), c.questions);
        EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | " + c.box);
        EXPECT_STREQ(icalcomponent_get_summary(m_Store.GetComponent("a")->component), c.alpha.c_str());
        EXPECT_STREQ(icalcomponent_get_summary(m_Store.GetComponent("b")->component), c.beta.c_str());
        // The older copy is not taken: the stored item joins the calendar as it is.
        EXPECT_STREQ(icalcomponent_get_summary(m_Store.GetComponent("c")->component), "Gamma");
        EXPECT_EQ(m_Store.GetComponent("e"), nullptr);
        // A replaced item is written to every calendar that holds it; a kept one to none.
        for (const auto& [uid, summary] : {std::pair<std::string, std::string>{"a", c.alpha}, {"b", c.beta}})
        {
            const bool replaced = summary.find(" new") != std::string::npos;
            EXPECT_EQ(m_Work->m_Items.count(uid), replaced ? 1u : 0u) << uid;
            EXPECT_EQ(m_Home->m_Items.count(uid), replaced ? 1u : 0u) << uid;
        }
        EXPECT_EQ(m_Home->m_Items.count("c") + m_Home->m_Items.count("d"), 2u);
    }

    // Items that the chosen calendar cannot hold are skipped and named.
    m_Table.RegisterHandlerConstructor("Google Tasks", MakeManagerTestHandler);
    auto* chores = static_cast<CRecordingHandler*>(m_Store.CreateHandler("Chores", "Google Tasks"));
    ASSERT_NE(chores, nullptr);
    m_Config.GetCalendars().Add("Chores");
    const std::string mixed = m_Dir.File("mixed.ics").ToStdString();
    ASSERT_TRUE(CTempDir::WriteFile(mixed, "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:test\n"
                                           "BEGIN:VTODO\nUID:t\nSUMMARY:Task\nEND:VTODO\n"
                                           "BEGIN:VEVENT\nUID:v\nSUMMARY:Event\nDTSTART:20250916T100000Z\nEND:VEVENT\n"
                                           "END:VCALENDAR\n"));
    m_App.m_Boxes.clear();
    m_App.m_Choice = "Chores";
    m_App.m_File = mixed;
    SendMenu(CDialogNewManager::Find(), CDialogNewManager::c_IdImportFirst + c_ICalendar);
    EXPECT_EQ(Recorded(m_App.m_Boxes), "Toskavelin | Imported 1 items successfully.\n\nItems in the file: 2\nSkipped: 1\n"
                                       "- events, which the calendar \"Chores\" cannot store: 1");
    EXPECT_EQ(chores->Uids(), "t");
    EXPECT_EQ(m_Store.GetComponent("v"), nullptr);
}
