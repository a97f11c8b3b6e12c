// Calendars added through the options dialog's wizard in the started application, clicked and
// typed through with the real pointer and keyboard: an existing local file, and a shared file
// on a real Apache with mod_dav. After OK each one syncs without a restart: its items reach the
// store and the month window draws them, and the existing file is read, never overwritten.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/radiobox.h>

#include "Application/Dialogs/WizardCalendar.h"
#include "Application/Dialogs/WizardPageCalendar.h"
#include "Application/Model/CalendarHandler.h"
#include "NetworkServers.h"
#include "OptionsProgramFixture.h"

namespace
{
// What the user does on the wizard's pages: the type's entry, the text of each settings row
// (by row index), and the name the wizard then suggests.
struct WizardInput
{
    wxString type;
    wxString entry;
    std::vector<std::pair<int, wxString>> rows;
    wxString name;
};

class NewCalendarTest : public OptionsProgramTest
{
protected:
    // Clicks through the wizard, from the options dialog's Calendars page to OK.
    void AddThroughWizard(const WizardInput& input)
    {
        CDialogOptions* options = OpenOptions();
        ASSERT_NE(nullptr, options);
        Click(options->FindWindow(CDialogOptions::ID_PAGE_CALENDARS));
        ASSERT_TRUE(options->GetPage(CDialogOptions::ID_PAGE_CALENDARS)->IsShown());
        const size_t before = options->GetCalendarArray().size();

        CModalActor actor([&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<CWizardCalendar*>(dialog);
            ASSERT_NE(nullptr, wizard);
            ClickLabel(wizard->GetPluginPage()->GetRadioBox(), input.entry);
            ASSERT_EQ(input.type, wizard->GetPluginPage()->GetPlugin());
            Click(wizard->FindWindow(wxID_FORWARD));
            ASSERT_EQ(wizard->GetCustomPage(), wizard->GetCurrentPage());
            for (const auto& [row, text] : input.rows)
                TypeInto(dynamic_cast<wxTextCtrl*>(wizard->GetCustomPage()->FindControl(row)), text);
            SaveShot(wizard, "new-calendar-settings-" + input.name);
            Click(wizard->FindWindow(wxID_FORWARD));
            ASSERT_EQ(wizard->GetNamePage(), wizard->GetCurrentPage());
            EXPECT_EQ(input.name, wizard->GetNamePage()->GetNameEdit()->GetValue());
            SaveShot(wizard, "new-calendar-name-" + input.name);
            Click(wizard->FindWindow(wxID_FORWARD));   // Finish
        });
        Click(options->FindWindow(1202));   // Add: the wizard's modal loop runs inside
        EXPECT_EQ(1, actor.Opened());
        ASSERT_EQ(before + 1, options->GetCalendarArray().size());
        EXPECT_EQ(input.name, options->GetCalendarArray().back()->name);
        Click(options->FindWindow(CDialogOptions::ID_OK));
    }
};
}   // namespace

TEST_F(NewCalendarTest, ExistingLocalFileAndSharedFileSyncAfterTheWizard)
{
    ASSERT_TRUE(Start(Event("home-1", 5), {"home-1"}));
    wxImage emptyLocal, emptyShared;
    ASSERT_TRUE(PumpUntil([&] {
        emptyLocal = SteadyCell(Day(12));
        emptyShared = SteadyCell(Day(19));
        return emptyLocal.IsOk() && emptyShared.IsOk();
    }, 20000)) << "the month shows the days";
    // The day's cell as the month, made again by the refresh, draws it once it stands still.
    const auto drawn = [&](int day, const wxImage& empty) {
        return PumpUntil([&] {
            const wxImage now = SteadyCell(Day(day));
            return now.IsOk() && !SamePixels(now, empty);
        }, 20000);
    };

    // An existing local file: typed, found, named after the file, read as it is.
    CTempDir files;
    const wxString existing = files.File("existing.ics");
    const std::string existingText = Calendar(Event("local-1", 12) + Event("local-2", 12));
    ASSERT_TRUE(CTempDir::WriteFile(existing, existingText));
    AddThroughWizard({"iCalendar Format", "iCalendar Format (local)", {{0, existing}}, "Existing"});
    ASSERT_TRUE(InStore({"local-1", "local-2", "home-1"})) << "the new calendar and the old one are read";
    EXPECT_NE(nullptr, m_App->GetCalendarManager()->FindHandler("Existing"));
    EXPECT_EQ(existing, wxConfigBase::Get()->Read("/iCalendar Format/Existing/Filename"));
    // The month takes the new items at its next refresh, after the store has them.
    (void)PumpUntil([&] { return Month()->GetComponentsForDay(Day(12)).size() == 2u; }, 20000);
    EXPECT_EQ(2u, Month()->GetComponentsForDay(Day(12)).size());
    EXPECT_TRUE(drawn(12, emptyLocal)) << "the month draws the file's day";
    EXPECT_EQ(existingText, CTempDir::ReadFile(existing)) << "read, not written";
    ScreenShot("new-calendar-local-synced");

    // A shared file on Apache, with the account typed into the wizard.
    CTempDir served;
    CApacheServer apache(served.Path());
    ASSERT_TRUE(apache.Start());
    ASSERT_TRUE(apache.PutFile("shared.ics", Calendar(Event("shared-1", 19))));
    AddThroughWizard({"Network Shared Calendar",
                      "Network Shared Calendar",
                      {{0, apache.Url("dav", "shared.ics")},
                       {1, CApacheServer::c_User},
                       {2, CApacheServer::c_Password}},
                      "Shared"});
    ASSERT_TRUE(InStore({"shared-1", "local-1", "home-1"})) << "the shared file is fetched with the typed account";
    // The month takes the new items at its next refresh, after the store has them.
    (void)PumpUntil([&] { return Month()->GetComponentsForDay(Day(19)).size() == 1u; }, 20000);
    EXPECT_EQ(1u, Month()->GetComponentsForDay(Day(19)).size());
    EXPECT_TRUE(drawn(19, emptyShared)) << "the month draws the shared file's day";
    EXPECT_NE(wxConfigBase::Get()->Read("/Network Shared Calendar/Shared/Password"), CApacheServer::c_Password)
        << "the password is stored encoded";
    ScreenShot("new-calendar-shared-synced");
    EXPECT_TRUE(m_Shown.texts.empty()) << m_Shown.texts[0];
}
