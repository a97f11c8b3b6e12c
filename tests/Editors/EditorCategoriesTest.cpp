// The editor's category box in real windows on a local calendar file: what it lists and shows
// first, that it takes the layout box's place, that every category of an item survives a
// save, and that a changed category counts as a change.
#include <wx/bmpcbox.h>
#include <wx/gbsizer.h>
#include <wx/textctrl.h>

#include "Application/Dialogs/AutoCompleteComboBox.h"
#include "Application/Model/CategoryManager.h"
#include "EditorWindowFixture.h"

namespace
{
class EditorCategories : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        m_Context.categories = &m_Categories;
        CDialogComponent::ClearCategoryBitmaps();
    }
    void TearDown() override
    {
        EditorWindowFixture::TearDown();
        m_Context.categories = nullptr;
    }
    void Known(const std::vector<const char*>& names)
    {
        CStringSet& known = m_Config->GetCategories();
        known.clear();
        for (const char* name : names)
            known.insert(name);
    }
    static wxBitmapComboBox* Box(wxWindow* editor) { return Ctrl<wxBitmapComboBox>(editor, 1067); }
    static wxString Entries(wxBitmapComboBox* box)
    {
        wxString entries;
        for (unsigned i = 0; i < box->GetCount(); ++i)
            entries += (i ? "|" : "") + box->GetString(i);
        return entries;
    }
    static CDialogComponent* Edit(const wxString& uid)
    {
        return CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    }

    CCategoryManager m_Categories{m_Dir.Path()};
};

const char c_Event[] = "DTSTAMP:20270101T080000Z\r\nDTSTART:20270312T100000Z\r\nDTEND:20270312T110000Z\r\n";
}   // namespace

// The box lists an empty entry, every category sorted with case counting, and "<Hidden>"; a
// "&" stays as it is, since the box shows its text as it is. It shows the first category of
// the last new item's categories, as listed when the box lists it (case ignored), else as typed.
TEST_F(EditorCategories, ListsTheCategoriesAndShowsTheLastOneUsed)
{
    const struct
    {
        std::vector<const char*> known;
        const char* remembered;
        const char* entries;
        int selection;
        const char* text;
    } cases[] = {
        {{}, "", "|<Hidden>", 0, ""},
        {{"Work", "R&D", "home", "Birthday"}, "Work;Home", "|Birthday|R&D|Work|home|<Hidden>", 3, "Work"},
        {{"Work", "R&D", "home", "Birthday"}, "work", "|Birthday|R&D|Work|home|<Hidden>", 3, "Work"},
        {{"Work", "R&D", "home", "Birthday"}, "HOME", "|Birthday|R&D|Work|home|<Hidden>", 4, "home"},
        {{"Work"}, "Elsewhere;Work", "|Work|<Hidden>", -1, "Elsewhere"},
    };
    for (const auto& c : cases)
    {
        Known(c.known);
        m_Config->SelectedCategories = c.remembered;
        CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        ASSERT_NE(editor, nullptr);
        wxBitmapComboBox* box = Box(editor);
        ASSERT_NE(dynamic_cast<CAutoCompleteComboBox*>(box), nullptr) << "the layout's box is replaced";
        EXPECT_EQ(Entries(box), c.entries) << c.remembered;
        EXPECT_EQ(box->GetSelection(), c.selection) << c.remembered;
        EXPECT_EQ(box->GetValue(), c.text) << c.remembered;
        EXPECT_FALSE(editor->IsModified()) << "filling the box is no change";
        editor->Destroy();
        PumpEvents(10);
    }
}

// The new box stands where the layout's stood: the same cell of the page's grid, right after
// its caption among the page's children (so Tab reaches it after the calendar box), under the
// same id. The editor reads and writes it through the box it points at.
TEST_F(EditorCategories, ReplacedBoxKeepsItsPlace)
{
    Known({"Work", "Home"});
    Open("Home", m_Dir.File("Home.ics"));
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    wxBitmapComboBox* box = Box(editor);
    ASSERT_NE(box, nullptr);
    wxWindow* caption = editor->FindWindow(1066);
    ASSERT_NE(caption, nullptr);
    auto* grid = dynamic_cast<wxGridBagSizer*>(box->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, caption->GetContainingSizer());
    EXPECT_EQ(grid->GetItemPosition(box).GetRow(), grid->GetItemPosition(caption).GetRow());
    EXPECT_EQ(grid->GetItemPosition(box).GetCol(), 1);
    EXPECT_EQ(box->GetPrevSibling(), caption);
    EXPECT_EQ(editor->FindWindowByName("bitmapComboBox", editor), box);
    EXPECT_GT(box->GetSize().GetWidth(), 100);

    box->SetStringSelection("Home");
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Dentist");
    Press(editor, 5100);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "Dentist"); })) << FileOf("Home");
    EXPECT_TRUE(Holds("Home", "CATEGORIES:Home")) << FileOf("Home");
    EXPECT_EQ(m_Config->SelectedCategories.GetValue(), "Home");
}

// Every category of an item comes into the box and back into the file at a save, also those
// no list knows and those after the first; a name with "&" is written as it is.
TEST_F(EditorCategories, EveryCategoryOfAnItemSurvivesASave)
{
    Known({"Work", "R&D"});
    OpenWith("Home", {std::string("UID:two\r\nSUMMARY:Review\r\n") + c_Event +
                      "CATEGORIES:Work\r\nCATEGORIES:Their own,R&D\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("two") != nullptr; }));
    CDialogComponent* editor = Edit("two");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Box(editor)->GetValue(), "Work;Their own;R&D");
    Ctrl<wxTextCtrl>(editor, 1000)->SetValue("Review, moved");
    Press(editor, 5100);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "Review\\, moved"); })) << FileOf("Home");
    icalcomponent* event = EventIn("Home", "two");
    ASSERT_NE(event, nullptr);
    wxArrayString written;
    CUtil::GetAllProperties(event, ICAL_CATEGORIES_PROPERTY, written);
    icalcomponent_free(event);
    EXPECT_EQ(wxJoin(written, '|'), "Work|Their own|R&D");
}

// Choosing or typing another category is a change: closing asks whether to save it, and Save
// writes it.
TEST_F(EditorCategories, AChangedCategoryIsAskedAboutAtClose)
{
    Known({"Work", "Home"});
    OpenWith("Home", {std::string("UID:one\r\nSUMMARY:Gym\r\n") + c_Event + "CATEGORIES:Work\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("one") != nullptr; }));
    for (const bool typed : {false, true})
    {
        CDialogComponent* editor = Edit("one");
        ASSERT_NE(editor, nullptr);
        ASSERT_FALSE(editor->IsModified());
        wxBitmapComboBox* box = Box(editor);
        if (typed)
        {
            box->SetInsertionPointEnd();
            box->WriteText(";Outdoors");
        }
        else
        {
            box->SetSelection(box->FindString("Home"));
            wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
            chosen.SetEventObject(box);
            chosen.SetInt(box->GetSelection());
            box->GetEventHandler()->ProcessEvent(chosen);
        }
        EXPECT_TRUE(editor->IsModified()) << typed;
        m_Asked.clear();
        m_Answers = {MESSAGE_BUTTON_YES};
        editor->Close();
        PumpEvents(20);
        ASSERT_EQ(m_Asked.size(), 1u) << typed;
        EXPECT_TRUE(m_Asked[0].Contains("Do you want to save the changes?")) << m_Asked[0];
        const char* expected = typed ? "CATEGORIES:Home\r\nCATEGORIES:Outdoors" : "CATEGORIES:Home\r\n";
        ASSERT_TRUE(WaitFor([&] { return Holds("Home", expected); })) << FileOf("Home");
    }
}

// The box of a calendar that keeps no categories is disabled: showing a category leaves it
// as it is.
TEST_F(EditorCategories, ADisabledBoxIsLeftAsItIs)
{
    Known({"Work"});
    CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
    ASSERT_NE(editor, nullptr);
    wxBitmapComboBox* box = Box(editor);
    box->ChangeValue("Kept");
    box->Disable();
    editor->SetSelectedCategories("Work");
    EXPECT_EQ(box->GetValue(), "Kept");
    box->Enable();
    editor->SetSelectedCategories("work");
    EXPECT_EQ(box->GetValue(), "Work");
    EXPECT_EQ(box->GetSelection(), 1);
}
