// The property grid's own rows in real windows: the folder row's chooser, the time-zone row's
// selector and where it opens, and every kind of row the dialogs use, edited through its
// editor and read back, with text the editor cannot read.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Dialogs/DialogTimeZoneSelector.h"
#include "DialogTestSupport.h"
#include "TempDir.h"

namespace
{
class PropertyEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override { Make(wxPoint(60, 60)); }
    void TearDown() override
    {
        m_Frame->Destroy();
        PumpEvents(20);
    }
    void Make(const wxPoint& at)
    {
        if (m_Frame)
            m_Frame->Destroy();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Grid", at, wxSize(460, 320));
        m_Grid = new wxPropertyGrid(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxPG_DEFAULT_STYLE | wxTAB_TRAVERSAL);
        m_Grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
            m_Changed.push_back(event.GetPropertyName());
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        m_Frame->Show();
        for (int i = 0; i < 100 && !gtk_widget_get_mapped(m_Frame->GetHandle()); ++i)
            PumpEvents(10);
        PumpEvents(50);
    }
public:
    // Presses the "..." button of the row, as a click on it does.
    void PressButton(wxPGProperty* row)
    {
        m_Grid->SelectProperty(row, true);
        PumpEvents(30);
        wxWindow* button = m_Grid->GetEditorControlSecondary();
        ASSERT_NE(button, nullptr) << row->GetName() << " has no button";
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    }

protected:

    CDialogTestContext m_Context;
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
    explicit CChooserActor(std::function<void(GtkFileChooser*)> action) : m_Action(std::move(action)) { Start(30); }
    ~CChooserActor() override { Stop(); }
    void Notify() override
    {
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next)
        {
            GtkWidget* window = GTK_WIDGET(item->data);
            if (!GTK_IS_FILE_CHOOSER_DIALOG(window) || !gtk_widget_get_mapped(window) || ++m_Ticks < 3)
                continue;
            Stop();
            ++m_Opened;
            m_Title = wxString::FromUTF8(gtk_window_get_title(GTK_WINDOW(window)));
            m_Action(GTK_FILE_CHOOSER(window));
            break;
        }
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
    target.RemoveLast();
    wxPGProperty* row = m_Grid->Append(new wxFolderProperty("Custom category icon path", "Folder", "/usr"));
    row->SetAttribute("DialogTitle", "Pick the icons");
    EXPECT_EQ(CancelChooser(*this, row), (std::pair<wxString, wxString>("Pick the icons", "/usr")))
        << "the chooser starts at the row's folder";
    EXPECT_EQ(row->GetValueAsString(wxPG_FULL_VALUE), "/usr");
    EXPECT_TRUE(m_Changed.empty());
    {
        CChooserActor choose([&](GtkFileChooser* chooser) {
            gtk_file_chooser_set_current_folder(chooser, target.utf8_str());
            for (int i = 0; i < 200 && CurrentFolder(chooser) != target; ++i)
                PumpEvents(10);
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        });
        PressButton(row);
        ASSERT_EQ(choose.Opened(), 1);
        EXPECT_EQ(choose.Title(), "Pick the icons");
    }
    EXPECT_EQ(row->GetValueAsString(wxPG_FULL_VALUE), target);
    EXPECT_EQ(m_Changed, std::vector<wxString>{"Folder"});
}

TEST_F(PropertyEditorsTest, TheFolderChoosersTitleAndStartCanBeGivenByTheRow)
{
    wxPGProperty* row = m_Grid->Append(new wxFolderProperty("Skin folder", "Skin folder", "/usr"));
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
    CDialogTimeZoneSelector* selector = wxPGTimeZoneDialogAdapter::LastSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->IsShown());
    EXPECT_EQ(selector->GetParent(), m_Grid);
    EXPECT_TRUE(selector->GetList()->GetStringSelection().StartsWith("Asia/Tokyo - ["));
    const wxRect rowRect = m_Grid->GetPropertyRect(row, row);
    const wxPoint rowOnScreen = m_Grid->ClientToScreen(rowRect.GetTopLeft());
    const wxPoint expected(m_Grid->ClientToScreen(wxPoint(m_Grid->GetSplitterPosition(), 0)).x,
                           rowOnScreen.y + m_Grid->GetRowHeight());
    EXPECT_EQ(wxPGTimeZoneDialogAdapter::PlaceSelector(m_Grid, row, selector->GetSize()), expected);
    SaveShot(selector, "timezone-selector-row");
    selector->Close();
    PumpEvents(50);
    EXPECT_EQ(wxPGTimeZoneDialogAdapter::LastSelector(), nullptr);
    EXPECT_EQ(row->GetValueAsString(), "Asia/Tokyo");
}

TEST_F(PropertyEditorsTest, NearTheScreensBottomTheSelectorOpensAboveTheRow)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    Make(wxPoint(60, area.GetBottom() - 200));
    wxPGProperty* row = m_Grid->Append(new wxTimeZoneProperty("Time zone", "Time zone", ""));
    const wxSize selector(620, 430);
    const wxPoint rowOnScreen = m_Grid->ClientToScreen(m_Grid->GetPropertyRect(row, row).GetTopLeft());
    const wxPoint at = wxPGTimeZoneDialogAdapter::PlaceSelector(m_Grid, row, selector);
    EXPECT_EQ(at.y, rowOnScreen.y - selector.y);
    EXPECT_LT(at.y + selector.y, area.GetBottom());
}

