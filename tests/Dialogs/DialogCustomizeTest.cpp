// The dialog that edits the editor field layout text, in a real window.
#include <set>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "Application/Dialogs/DialogCustomize.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"

namespace
{
void LoadLayouts()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/customize.xrs");
    }();
    ASSERT_TRUE(loaded);
}
}   // namespace

class DialogCustomizeTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadLayouts(); }
    CDialogTestContext m_Context;
};

// The dialog for events shows eight choices and is 370 pixels high on the screen, for tasks ten
// and 435; the choices show the text's pages; Tab reaches every shown choice and both buttons;
// Down moves a choice to its next page; OK writes the ten fields, Status and Priority as they
// were shown; Escape leaves the text alone.
TEST_F(DialogCustomizeTest, EventsAndTasks)
{
    // A window shown first teaches the toolkit the height of the window manager's title bar,
    // as any earlier window of the program does; the height must not depend on it.
    auto* before = new wxFrame(nullptr, wxID_ANY, "before");
    EXPECT_TRUE(ShowActive(before));
    before->Destroy();
    PumpEvents(20);
    struct Case
    {
        const char* editor;
        const char* text;
        int shown;
        int height;
        guint key;                     // ends the dialog, pressed on OK
        std::vector<int> selections;   // of the ten choices, as shown
        const char* result;            // what GetChoices holds then, read as a layout text
    } cases[] = {
        // The Location choice is moved down one page by the keyboard in each case.
        {"Event", "Description;2;Status;0;", 8, 370, GDK_KEY_Return, {0, 0, 2, 1, 1, 1, 1, 1, 0, 1}, "Description;2;Location;2;Status;0;"},
        {"Todo", "Url;-3;Alarms;5;Bogus;1;", 10, 435, GDK_KEY_Return, {0, 0, 0, 1, 0, 1, 1, 1, 1, 1}, "Location;2;Url;0;"},
        {"Todo", "Summary;2;", 10, 435, GDK_KEY_Escape, {2, 0, 0, 1, 1, 1, 1, 1, 1, 1}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.editor + wxString(" ") + c.text);
        CDialogCustomize dialog(nullptr, c.editor, c.text);
        EXPECT_TRUE(dialog.GetTitle().StartsWith("Customize .:. "));
        int shown = 0;
        std::vector<int> selections;
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_NE(nullptr, dialog.GetCombo(i));
            shown += dialog.GetCombo(i)->IsShown();
            selections.push_back(dialog.GetCombo(i)->GetSelection());
        }
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.selections, selections);
        std::vector<wxWindow*> unreached;
        int shownHeight = 0;
        CModalActor actor([&](wxDialog* open) {
            SaveShot(open, wxString("customize-") + c.editor);
            shownHeight = open->GetClientSize().y;
            std::set<wxWindow*> reached;
            for (int i = 0; i < 2 * (c.shown + 2); ++i)
            {
                for (wxWindow* child : open->GetChildren())
                    for (wxWindow* control : child->GetChildren())
                        if (Inside(FocusedWidget(open), control))
                            reached.insert(control);
                for (wxWindow* control : open->GetChildren())
                    if (Inside(FocusedWidget(open), control))
                        reached.insert(control);
                SendKey(open, GDK_KEY_Tab);
                PumpEvents(10);
            }
            for (int i = 0; i < 10; ++i)
                if (dialog.GetCombo(i)->IsShown() && !reached.count(dialog.GetCombo(i)))
                    unreached.push_back(dialog.GetCombo(i));
            for (int id : {wxID_OK, wxID_CANCEL})
                if (!reached.count(open->FindWindow(id)))
                    unreached.push_back(open->FindWindow(id));
            dialog.GetCombo(3)->SetFocus();
            PumpEvents(20);
            SendKey(open, GDK_KEY_Down);
            PumpEvents(20);
            if (c.key == GDK_KEY_Return)
                SaveShot(open, wxString("customize-") + c.editor + "-focus");
            open->FindWindow(wxID_OK)->SetFocus();
            PumpEvents(20);
            SendKey(open, c.key);
        });
        const int answer = dialog.ShowModal();
        EXPECT_EQ(c.key == GDK_KEY_Escape ? wxID_CANCEL : wxID_OK, answer);
        EXPECT_EQ(c.height, shownHeight) << "the window's height below the window manager's title bar";
        EXPECT_TRUE(unreached.empty()) << unreached.size() << " controls never took the focus";
        if (!c.result)
        {
            EXPECT_EQ(wxString(c.text), dialog.GetChoices());
            continue;
        }
        EXPECT_EQ(CDialogCustomize::StringToMap(c.result), CDialogCustomize::StringToMap(dialog.GetChoices()))
            << dialog.GetChoices();
        EXPECT_EQ(20u, dialog.GetChoices().Freq(';')) << "ten pairs";
        EXPECT_TRUE(dialog.GetChoices().EndsWith(";"));
        EXPECT_EQ(wxNOT_FOUND, dialog.GetChoices().Find("Progress"));
    }
}

// Without its layout the dialog logs an error and can only be closed, which keeps the text.
TEST_F(DialogCustomizeTest, MissingLayoutKeepsTheText)
{
    // Layouts with nothing loaded in place of the program's for the while.
    wxXmlResource* layouts = wxXmlResource::Set(new wxXmlResource());
    CLogCapture log;
    CDialogCustomize dialog(nullptr, "Todo", "Summary;2;");
    delete wxXmlResource::Set(layouts);
    log.Flush();
    EXPECT_TRUE(log.Contains("The dialog layout \"CustomiseEditor\" is missing")) << log.All();
    EXPECT_EQ(nullptr, dialog.GetCombo(0));
    CModalActor actor([](wxDialog* open) {
        SaveShot(open, "customize-missing");
        SendKey(open, GDK_KEY_Escape);
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ("Summary;2;", dialog.GetChoices());
}
