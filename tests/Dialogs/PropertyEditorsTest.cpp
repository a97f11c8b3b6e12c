// The property grid's own rows in real windows: the folder row's chooser, the time-zone row's
// selector and where it opens, and every kind of row the dialogs use, edited through its
// editor and read back, with text the editor cannot read.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/choicdlg.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Dialogs/DialogCustomize.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Dialogs/DialogTimeZoneSelector.h"
#include "DialogTestSupport.h"
#include "TempDir.h"

namespace
{
// The fixture gives each test a new property grid inside a shown frame, with m_Changed collecting
// the names of the rows that report a change. A test appends a row, drives its editor through
// PressButton, TypeIntoRow or an event built by hand, and then reads the value back from the row.
// A press that opens a modal window does not return until that window closes, so a CChooserActor
// or CModalActor has to exist before the press; its timer answers from inside the window's own
// event loop. The time-zone selector is the exception: the press returns while it is still open.
class PropertyEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override { Make(wxPoint(60, 60)); }
    void TearDown() override
    {
        m_Frame->Destroy();
        // Destroying a top-level window only queues it for deletion. Handling events here lets
        // that happen while m_Context and the members the handlers refer to still exist.
        PumpEvents(20);
    }
    void Make(const wxPoint& at)
    {
        // SetUp has already made a frame when a test calls Make for another position. The old grid
        // goes with its frame as its child, so any row pointer taken before the call is dead;
        // m_Changed is not cleared.
        if (m_Frame)
            m_Frame->Destroy();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Grid", at, wxSize(460, 320));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxPG_DEFAULT_STYLE | wxTAB_TRAVERSAL);
        // The handler belongs to this grid alone. A test that puts another grid in its place gets
        // no entries in m_Changed unless it binds again.
        m_Grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
            m_Changed.push_back(event.GetPropertyName());
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        m_Frame->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Frame->GetHandle()); });
        PumpEvents(50);
    }
public:
    // Presses the "..." button of the row, as a click on it does.
    void PressButton(wxPGProperty* row)
    {
        // The editor's controls exist only for the selected row, so the selection must come before
        // asking for the button.
        m_Grid->SelectProperty(row, true);
        PumpEvents(30);
        wxWindow* button = m_Grid->GetEditorControlSecondary();
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore check afterwards that their window really opened.
        ASSERT_NE(button, nullptr) << row->GetName() << " has no button";
        // A row with buttons of its own: its first button.
        if (auto* buttons = dynamic_cast<wxPGMultiButton*>(button))
            button = buttons->GetButton(0);
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        // ProcessEvent runs the handler at once. For a row with a modal dialog it comes back only
        // when the dialog has been answered, so results can be read straight after PressButton.
        button->GetEventHandler()->ProcessEvent(press);
    }

protected:

    // Declared first, so it is constructed before the other members and destroyed after them.
    CDialogTestContext m_Context;
    // Plain pointers: the toolkit owns the windows, and destroying the frame also deletes the
    // grid.
    wxFrame* m_Frame = nullptr;
    wxPropertyGrid* m_Grid = nullptr;
    std::vector<wxString> m_Changed;
};
}   // namespace

// Acts once on the toolkit's native folder chooser when it is on screen. The chooser is GTK's
// own dialog, so it is found among GTK's windows.
class CChooserActor : public wxTimer
{
public:
    // The timer repeats every 30 ms until a chooser has been handled. The object must live across
    // the press that opens the chooser.
    explicit CChooserActor(std::function<void(GtkFileChooser*)> action) : m_Action(std::move(action)) { Start(30); }
    ~CChooserActor() override { Stop(); }
    void Notify() override
    {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next)
        {
            GtkWidget* window = GTK_WIDGET(item->data);
            // The tick counter comes last in the condition, so it rises only when a visible
            // chooser is found. Sightings 1 and 2 are passed over and the third acts, about 60 ms
            // after the first, which gives the chooser time to settle.
            if (!GTK_IS_FILE_CHOOSER_DIALOG(window) || !gtk_widget_get_mapped(window) || ++m_Ticks < 3)
                continue;
            // Stopped before the action, because an action may handle events while it waits; a
            // timer still running could then enter Notify again and act twice.
            Stop();
            ++m_Opened;
            // Read before the action, which usually closes the chooser.
            m_Title = wxString::FromUTF8(gtk_window_get_title(GTK_WINDOW(window)));
            m_Action(GTK_FILE_CHOOSER(window));
            break;
        }
        // Only the list is ours to free, not the windows in it. The loop ends with break rather
        // than return so that this line is reached after an action too.
        g_list_free(windows);
    }
    int Opened() const { return m_Opened; }
    const wxString& Title() const { return m_Title; }

private:
    std::function<void(GtkFileChooser*)> m_Action;
    int m_Opened = 0;
    int m_Ticks = 0;
    wxString m_Title;
};

wxString CurrentFolder(GtkFileChooser* chooser)
{
    // GTK returns a newly allocated text, or null when the chooser has no current folder. Null
    // becomes an empty text, and g_free accepts it.
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    const wxString text = folder ? wxString::FromUTF8(folder) : wxString();
    g_free(folder);
    return text;
}

// Presses the row's button and cancels the chooser it opens: the chooser's title and the folder
// it started at (empty texts when none opened).
std::pair<wxString, wxString> CancelChooser(PropertyEditorsTest& test, wxPGProperty* row)
{
    wxString shown;
    // The folder must be copied out inside the action, since the chooser is gone by the time
    // PressButton returns.
    CChooserActor cancel([&](GtkFileChooser* chooser) {
        shown = CurrentFolder(chooser);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    test.PressButton(row);
    return {cancel.Title(), shown};
}

TEST_F(PropertyEditorsTest, TheFolderRowsChooserChangesTheRowOnlyWhenConfirmed)
{
    CTempDir dir;
    wxString target = dir.File("");
    // The last character goes because target is compared as plain text, both with the folder GTK
    // reports and with the row's value.
    target.RemoveLast();
    // The label and the name differ on purpose here: change events carry the name, so m_Changed is
    // expected to hold "Folder" and not the label.
    wxPGProperty* row = m_Grid->Append(new wxFolderProperty("Custom category icon path", "Folder", "/usr"));
    row->SetAttribute("DialogTitle", "Pick the icons");
    EXPECT_EQ(CancelChooser(*this, row), (std::pair<wxString, wxString>("Pick the icons", "/usr")))
        << "the chooser starts at the row's folder";
    EXPECT_EQ(row->GetValueAsString(wxPG_FULL_VALUE), "/usr");
    EXPECT_TRUE(m_Changed.empty());
    {
        CChooserActor choose([&](GtkFileChooser* chooser) {
            // GTK changes the folder asynchronously. Accepting before the chooser reports the new
            // folder could hand back the old one, hence the wait before the response.
            gtk_file_chooser_set_current_folder(chooser, target.utf8_str());
            (void)PumpUntil([&] { return CurrentFolder(chooser) == target; });
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        });
        PressButton(row);
        ASSERT_EQ(choose.Opened(), 1);
        EXPECT_EQ(choose.Title(), "Pick the icons");
    }
    EXPECT_EQ(row->GetValueAsString(wxPG_FULL_VALUE), target);
    // Comparing the whole vector also proves that one confirmed choice reports one change, and
    // that the cancelled one before it reported none.
    EXPECT_EQ(m_Changed, std::vector<wxString>{"Folder"});
}

TEST_F(PropertyEditorsTest, TheFolderChoosersTitleAndStartCanBeGivenByTheRow)
{
    wxPGProperty* row = m_Grid->Append(new wxFolderProperty("Skin folder", "Skin folder", "/usr"));
    // The attribute wins over the row's value: the chooser starts at /etc although the row holds
    // /usr. With no DialogTitle set, the title falls back to "Choose a directory".
    row->SetAttribute("InitialPath", "/etc");
    EXPECT_EQ(CancelChooser(*this, row), (std::pair<wxString, wxString>("Choose a directory", "/etc")));
}

TEST_F(PropertyEditorsTest, TheTimeZoneRowIsNotTypedAndOpensTheSelectorBelowIt)
{
    wxPGProperty* row = m_Grid->Append(new wxTimeZoneProperty("Time zone", "Time zone", "Asia/Tokyo"));
    m_Grid->SelectProperty(row, true);
    PumpEvents(30);
    auto* text = dynamic_cast<wxTextCtrl*>(m_Grid->GetEditorControl());
    EXPECT_TRUE(!text || !text->IsEditable()) << "only the button changes the zone";
    PressButton(row);
    PumpEvents(50);
    // No actor is needed: the press has returned and the selector is still on screen, reachable
    // through LastSelector.
    CDialogTimeZoneSelector* selector = wxPGTimeZoneDialogAdapter::LastSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->IsShown());
    EXPECT_EQ(selector->GetParent(), m_Grid);
    EXPECT_TRUE(selector->GetList()->GetStringSelection().StartsWith("Asia/Tokyo - ["));
    const wxRect rowRect = m_Grid->GetPropertyRect(row, row);
    const wxPoint rowOnScreen = m_Grid->ClientToScreen(rowRect.GetTopLeft());
    // The left edge is the splitter, where the value column begins, and the top is the row's lower
    // edge. A row whose top is at screen y 300 with a height of 25 gives y 325.
    const wxPoint expected(m_Grid->ClientToScreen(wxPoint(m_Grid->GetSplitterPosition(), 0)).x,
                           rowOnScreen.y + m_Grid->GetRowHeight());
    // The computed point is compared, not the window's real position, which a window manager may
    // alter.
    EXPECT_EQ(wxPGTimeZoneDialogAdapter::PlaceSelector(m_Grid, row, selector->GetSize()), expected);
    SaveShot(selector, "timezone-selector-row");
    selector->Close();
    PumpEvents(50);
    // Closing must also clear the remembered pointer, and closing without a choice leaves the
    // row's zone as it was.
    EXPECT_EQ(wxPGTimeZoneDialogAdapter::LastSelector(), nullptr);
    EXPECT_EQ(row->GetValueAsString(), "Asia/Tokyo");
}

TEST_F(PropertyEditorsTest, NearTheScreensBottomTheSelectorOpensAboveTheRow)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The frame starts 200 pixels above the bottom of the usable area, so a selector 430 pixels
    // high cannot fit below the row.
    Make(wxPoint(60, area.GetBottom() - 200));
    wxPGProperty* row = m_Grid->Append(new wxTimeZoneProperty("Time zone", "Time zone", ""));
    // Only a size is needed, as PlaceSelector is called directly and no selector is opened.
    const wxSize selector(620, 430);
    const wxPoint rowOnScreen = m_Grid->ClientToScreen(m_Grid->GetPropertyRect(row, row).GetTopLeft());
    const wxPoint at = wxPGTimeZoneDialogAdapter::PlaceSelector(m_Grid, row, selector);
    // The selector's lower edge meets the row's top. With the row's top at 850 and a height of 430
    // the selector starts at 420 and ends at 850.
    EXPECT_EQ(at.y, rowOnScreen.y - selector.y);
    EXPECT_LT(at.y + selector.y, area.GetBottom());
}


namespace
{
void LoadCustomizeLayout()
{
    // A function-local static runs its initialiser once per process, so the handlers and the
    // layout are loaded a single time however many tests call this. The result is kept, so a
    // failed load fails later calls as well.
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/customize.xrs");
    }();
    ASSERT_TRUE(loaded);
}
}   // namespace

TEST_F(PropertyEditorsTest, ACustomiseRowOpensTheDialogForItsEditorKindAndTakesItsTextOnOk)
{
    LoadCustomizeLayout();
    wxPGEditor* editor = CCustomizeEditor::Register();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CCustomizeEditor::Register(), editor) << "one editor for every row";
    struct Case
    {
        const char* name;
        bool tasks;   // the dialog shows the task fields (Status and Priority)
        int answer;
    } cases[] = {{"CustomizeEvent", false, wxID_OK}, {"CustomizeTodo", true, wxID_OK},
                 {"Anything", true, wxID_CANCEL}};
    for (const Case& c : cases)
    {
        // The row's name picks the kind of dialog: "CustomizeEvent" hides the task fields, while
        // "CustomizeTodo" and the unrelated "Anything" show them. The text "Location;2;" stands
        // for the entry Location with the value 2.
        wxPGProperty* row = m_Grid->Append(new wxCustomizeProperty(c.name, c.name, "Location;2;"));
        m_Grid->SetPropertyEditor(row, editor);
        EXPECT_EQ(row->GetDisplayedString(), "Click 'Customize' button");
        bool statusShown = false;
        int shownLocation = -1;
        CModalActor actor([&](wxDialog* dialog) {
            auto* customize = dynamic_cast<CDialogCustomize*>(dialog);
            ASSERT_NE(customize, nullptr);
            // Both states are copied to locals before the selection changes and the button is
            // pressed, because the dialog cannot be asked once it has closed.
            statusShown = customize->GetCombo(8)->IsShown();
            shownLocation = customize->GetCombo(3)->GetSelection();
            customize->GetCombo(3)->SetSelection(1);   // Location on the Additional page
            wxCommandEvent press(wxEVT_BUTTON, c.answer);
            dialog->FindWindow(c.answer)->GetEventHandler()->ProcessEvent(press);
        });
        PressButton(row);
        ASSERT_EQ(actor.Opened(), 1) << c.name;
        EXPECT_EQ(statusShown, c.tasks) << c.name;
        EXPECT_EQ(shownLocation, 2) << "the dialog shows the row's layout text";
        const CIndexMap layout = CDialogCustomize::StringToMap(row->GetValue().GetString());
        // The dialog changed Location from 2 to 1. OK brings the 1 into the row; Cancel must leave
        // the 2.
        EXPECT_EQ(layout.at("Location"), c.answer == wxID_OK ? 1 : 2) << c.name;
        EXPECT_EQ(row->GetDisplayedString(), "Click 'Customize' button") << "also after a change";
    }
}

// Types the text into the selected row's text field and presses Enter there.
void TypeIntoRow(wxPropertyGrid* grid, wxPGProperty* row, const wxString& text)
{
    grid->SelectProperty(row, true);
    PumpEvents(20);
    auto* field = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_NE(field, nullptr) << row->GetName();
    field->SetFocus();
    // Set, not typed: the number rows' fields let no letter be typed at all.
    field->SetValue(text);
    PumpEvents(20);
    // Enter makes the grid validate the text and store it in the row; setting the field alone
    // would leave the row's value untouched.
    SendKey(field, GDK_KEY_Return);
    PumpEvents(30);
}

TEST_F(PropertyEditorsTest, EveryKindOfRowWritesBackWhatItsEditorTakes)
{
    wxPGChoices choices;
    // The values equal the positions in the list, so index 2 in the event below means "Monthly"
    // either way.
    choices.Add("Daily", 0);
    choices.Add("Weekly", 1);
    choices.Add("Monthly", 2);
    wxArrayString labels;
    labels.Add("Work");
    labels.Add("Home");
    labels.Add("Travel");
    m_Grid->Append(new wxStringProperty("Text", "Text", "old"));
    wxPGProperty* number = m_Grid->Append(new wxIntProperty("Number", "Number", 5));
    number->SetAttribute(wxPG_ATTR_MIN, 0);
    number->SetAttribute(wxPG_ATTR_MAX, 100);
    m_Grid->Append(new wxFileProperty("File", "File", "/etc/hosts"))->SetAttribute("ShowFullPath", true);
    m_Grid->Append(new wxFolderProperty("Folder", "Folder", "/usr"));
    wxPGProperty* choice = m_Grid->Append(new wxEnumProperty("Choice", "Choice", choices, 0));
    wxPGProperty* several = m_Grid->Append(new wxMultiChoiceProperty("Several", "Several", labels, wxArrayString()));
    struct Case
    {
        const char* row;
        const char* typed;
        const char* written;
    } cases[] = {{"Text", "new text", "new text"},
                 {"Number", "42", "42"},
                 {"File", "/etc/passwd", "/etc/passwd"},
                 {"Folder", "/var", "/var"}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so the check after it sees only this row's change.
        m_Changed.clear();
        TypeIntoRow(m_Grid, m_Grid->GetPropertyByName(c.row), c.typed);
        EXPECT_EQ(m_Grid->GetPropertyByName(c.row)->GetValueAsString(wxPG_FULL_VALUE), c.written) << c.row;
        EXPECT_EQ(m_Changed, std::vector<wxString>{c.row});
    }

    // A choice row's list, as choosing its third entry does.
    m_Grid->SelectProperty(choice, true);
    PumpEvents(20);
    auto* list = dynamic_cast<wxOwnerDrawnComboBox*>(m_Grid->GetEditorControl());
    ASSERT_NE(list, nullptr);
    // Setting the selection from code sends no event, so the grid would not notice it. The event
    // below tells it, carrying the same index.
    list->SetSelection(2);
    wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
    picked.SetEventObject(list);
    picked.SetInt(2);
    list->GetEventHandler()->ProcessEvent(picked);
    PumpEvents(20);
    EXPECT_EQ(choice->GetValueAsString(), "Monthly");

    // A multiple-choice row's dialog, two entries ticked.
    CModalActor tick([](wxDialog* dialog) {
        auto* multi = dynamic_cast<wxMultiChoiceDialog*>(dialog);
        ASSERT_NE(multi, nullptr);
        wxArrayInt ticked;
        ticked.Add(1);
        ticked.Add(2);
        // The indexes count from 0: 1 is "Home" and 2 is "Travel". The row joins the ticked labels
        // into one text, each in quotes.
        multi->SetSelections(ticked);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    PressButton(several);
    ASSERT_EQ(tick.Opened(), 1);
    EXPECT_EQ(several->GetValueAsString(), "\"Home\" \"Travel\"");
}

TEST_F(PropertyEditorsTest, TextANumberRowCannotTakeKeepsTheOldValueAndSaysWhy)
{
    // The plain grid is replaced by the program's own class inside the same frame. m_Grid must
    // point to the new one, since the fixture's helpers use it.
    m_Grid->Destroy();
    auto* grid = new CPropertyGrid(m_Frame, wxID_ANY);
    m_Grid = grid;
    m_Frame->GetSizer()->Add(grid, 1, wxEXPAND);
    m_Frame->Layout();
    wxPGProperty* row = grid->Append(new wxIntProperty("Default alarm", "Number", 5));
    row->SetAttribute(wxPG_ATTR_MIN, 0);
    row->SetAttribute(wxPG_ATTR_MAX, 100);
    std::vector<wxString> boxes;
    // Message boxes are answered with OK by this function, without a user. Each is kept as "title:
    // message", the form the checks below take apart.
    CDialogMessage::c_TestAnswer = [&](const wxString& title, const wxString& message) {
        boxes.push_back(title + ": " + message);
        return int(MESSAGE_BUTTON_OK);
    };
    // The cases share one row and their order matters: the refused texts come first and expect the
    // starting 5, and 42 comes last because it replaces that value.
    struct Case
    {
        const char* typed;
        const char* value;   // the row's value afterwards
        const char* reason;  // a part of the message shown; null for none
    } cases[] = {
        {"abc", "5", "abc"},     // no number at all
        {"500", "5", "100"},     // above the row's range
        {"-3", "5", "0"},        // below it
        {"", "5", "number"},     // nothing
        {"42", "42", nullptr},   // taken
    };
    for (const Case& c : cases)
    {
        boxes.clear();
        TypeIntoRow(grid, row, c.typed);
        EXPECT_EQ(row->GetValueAsString(), c.value) << c.typed;
        if (!c.reason)
        {
            EXPECT_TRUE(boxes.empty()) << c.typed;
            continue;
        }
        // Exactly one box per refused text: a second one would mean that the same entry was
        // reported twice.
        ASSERT_EQ(boxes.size(), 1u) << c.typed << ": " << (boxes.empty() ? wxString() : boxes.back());
        EXPECT_TRUE(boxes[0].StartsWith("Invalid value: ")) << boxes[0];
        EXPECT_NE(boxes[0].Find(c.reason), wxNOT_FOUND) << boxes[0];
        // "Invalid value: " is 15 characters long, so Mid(15) leaves the message without its
        // title, which must equal the error the grid remembers.
        EXPECT_EQ(grid->GetLastError(), boxes[0].Mid(15));
        // Escape gives the editor the old value back.
        SendKey(grid->GetEditorControl(), GDK_KEY_Escape);
        PumpEvents(20);
    }
    CDialogMessage::c_TestAnswer = nullptr;
}

// The rows whose values the toolkit's own editors make: a colour and a font typed into their
// rows' fields, and a date chosen in the row's date picker, each read back from the row.
TEST_F(PropertyEditorsTest, ColourFontAndDateRowsWriteBackWhatTheirEditorsTake)
{
    wxPGProperty* colour = m_Grid->Append(new wxColourProperty("Colour", "Colour", *wxBLACK));
    wxFont initial(wxFontInfo(10).FaceName("Sans"));
    wxPGProperty* font = m_Grid->Append(new wxFontProperty("Font", "Font", initial));
    wxPGProperty* date = m_Grid->Append(new wxDateProperty("Date", "Date", wxDateTime(1, wxDateTime::Jan, 2026)));

    m_Changed.clear();
    TypeIntoRow(m_Grid, colour, "(10,20,30)");
    wxColour chosen;
    chosen << colour->GetValue();
    EXPECT_EQ(chosen, wxColour(10, 20, 30)) << colour->GetValueAsString();

    const wxString before = font->GetValueAsString(wxPG_FULL_VALUE);
    wxString typed = before;
    // Only the size inside the row's own text is changed, from the 10 set above to 14. The other
    // parts keep the form the row itself produced.
    typed.Replace("10", "14");
    TypeIntoRow(m_Grid, font, typed);
    wxFont written;
    written << font->GetValue();
    EXPECT_EQ(written.GetPointSize(), 14) << font->GetValueAsString(wxPG_FULL_VALUE);

    m_Grid->SelectProperty(date, true);
    PumpEvents(20);
    auto* picker = dynamic_cast<wxDatePickerCtrl*>(m_Grid->GetEditorControl());
    ASSERT_NE(picker, nullptr);
    // 2028 is a leap year, so 29 February is a real date and must come through without moving to 1
    // March.
    const wxDateTime leap(29, wxDateTime::Feb, 2028);
    picker->SetValue(leap);
    // SetValue on the picker sends no event, so the grid is told by hand, as a user's choice would
    // do.
    wxDateEvent changed(picker, leap, wxEVT_DATE_CHANGED);
    picker->GetEventHandler()->ProcessEvent(changed);
    PumpEvents(20);
    m_Grid->CommitChangesFromEditor();
    EXPECT_TRUE(date->GetValue().GetDateTime().IsSameDate(leap)) << date->GetValueAsString();
    // One entry per row, in the order of editing: the explicit commit after the date event must
    // not report the date a second time.
    EXPECT_EQ(m_Changed, (std::vector<wxString>{"Colour", "Font", "Date"}));
}
