// The editor field layout text and the dialog that edits it, in a real window.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/xrc/xmlres.h>

#include "Application/Dialogs/DialogCustomize.h"
#include "DialogTestSupport.h"

namespace
{
// The map as "name=index" lines in name order, the fields' defaults left out.
wxString Changes(const CIndexMap& map)
{
    CIndexMap defaults;
    CDialogCustomize::SetDefaults(defaults);
    std::set<wxString> lines;
    for (const auto& [name, index] : map)
    {
        const auto d = defaults.find(name);
        if (d == defaults.end() || d->second != index)
            lines.insert(wxString::Format("%s=%d", name, index));
    }
    for (const auto& [name, index] : defaults)
        if (map.find(name) == map.end())
            lines.insert(name + " missing");
    wxString text;
    for (const wxString& line : lines)
        text += line + " ";
    return text.Trim();
}

void LoadLayouts()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/customize.xrs");
    }();
    ASSERT_TRUE(loaded);
}
}   // namespace

// Reading the layout text: each case gives the text and what differs from the defaults.
TEST(LayoutTextTest, ReadsAsTheEditorsDo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},                                                  // empty: the defaults
        {";;;", ""},                                               // only separators
        {"Summary;0;StartEnd;0;Location;1;", ""},                  // the defaults written out
        {"Location;2;", "Location=2"},                             // hidden
        {"Url;-3;", "Url=0"},                                      // negative: the General page
        {"Summary;1;Url", "Summary=1"},                            // a lone last name is ignored
        {"Summary;1;Url;", "Summary=1"},                           // also with its separator
        {"Location;;Summary;1", "Location=0"},                     // a missing value: the next name is read as the index
        {"Location", ""},                                          // a name alone
        {"2;Location;", "2=0"},                                    // a number alone: read as a name
        {"Alarms;x;", "Alarms=0"},                                 // not a number: 0
        {"Alarms;2x;", "Alarms=2"},                                // leading digits count
        {"Alarms; 2;", "Alarms=2"},                                // a leading blank too
        {"Alarms;99999999999;", "Alarms=2147483647"},              // too large: the largest int
        {"Status;5;Priority;0;", "Priority=0 Status=5"},           // an index no combo offers is kept
        {"Bogus;1;summary;1;", "Bogus=1 summary=1"},               // unknown and wrongly cased names stay without effect
        {"Progress;0;", "Progress=0"},                             // the field the dialog cannot change
        {"Location;1;Location;0;", "Location=0"},                  // the last pair wins
        {"Summary;1", "Summary=1"},                                // no trailing separator
        {" Summary;1;", " Summary=1"},                             // pieces are not trimmed
    };
    for (const auto& [text, changes] : cases)
        EXPECT_EQ(wxString(changes), Changes(CDialogCustomize::StringToMap(text))) << '"' << text << '"';
}

// Writing: every entry as name;index; in map order, read back to the same map.
TEST(LayoutTextTest, WritesEveryEntryAndReadsBack)
{
    EXPECT_EQ("", CDialogCustomize::MapToString(CIndexMap()));
    EXPECT_EQ("Location;2;", CDialogCustomize::MapToString(CIndexMap{{"Location", 2}}));
    const CIndexMap map = CDialogCustomize::StringToMap("Location;2;Url;0;Bogus;7;");
    const wxString text = CDialogCustomize::MapToString(map);
    EXPECT_TRUE(text.EndsWith(";"));
    EXPECT_EQ(map.size() * 2, text.Freq(';'));
    EXPECT_EQ(map, CDialogCustomize::StringToMap(text));
}

class DialogCustomizeTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadLayouts(); }
    CDialogTestContext m_Context;
};

// The dialog for events shows eight choices and is 370 pixels high, for tasks ten and 435; the
// choices show the text's pages; Tab reaches every shown choice and both buttons; Down moves a
// choice to its next page; OK writes the ten fields, Status and Priority as they were shown;
// Escape leaves the text alone.
TEST_F(DialogCustomizeTest, EventsAndTasks)
{
    struct Case
    {
        const char* editor;
        const char* text;
        int shown;
        int height;
        guint key;                     // ends the dialog, pressed on OK
        std::vector<int> selections;   // of the ten choices, as shown
        const char* result;            // what GetChoices holds then, as changes from the defaults
    } cases[] = {
        // The Location choice is moved down one page by the keyboard in each case.
        {"Event", "Description;2;Status;0;", 8, 370, GDK_KEY_Return, {0, 0, 2, 1, 1, 1, 1, 1, 0, 1}, "Description=2 Location=2 Status=0"},
        {"Todo", "Url;-3;Alarms;5;Bogus;1;", 10, 435, GDK_KEY_Return, {0, 0, 0, 1, 0, 1, 1, 1, 1, 1}, "Location=2 Url=0"},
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
        EXPECT_EQ(c.height, dialog.GetSize().y);
        EXPECT_EQ(c.selections, selections);
        std::vector<wxWindow*> unreached;
        CModalActor actor([&](wxDialog* open) {
            SaveShot(open, wxString("customize-") + c.editor);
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
        EXPECT_TRUE(unreached.empty()) << unreached.size() << " controls never took the focus";
        if (!c.result)
        {
            EXPECT_EQ(wxString(c.text), dialog.GetChoices());
            continue;
        }
        const CIndexMap written = CDialogCustomize::StringToMap(dialog.GetChoices());
        EXPECT_EQ(wxString(c.result), Changes(written));
        EXPECT_EQ(20u, dialog.GetChoices().Freq(';')) << "ten pairs";
        EXPECT_TRUE(dialog.GetChoices().EndsWith(";"));
        EXPECT_EQ(wxNOT_FOUND, dialog.GetChoices().Find("Progress"));
    }
}
