// Printing from the editor's File menu in a real window: the page holds the item as the fields
// show it, unsaved changes included, every text escaped where it lands and no text read as a
// placeholder; it is written into the user's private folder and handed to the desktop's opener
// (a stand-in "xdg-open" on PATH); nothing is saved, and nothing asked.
#include <string>

#include <sys/stat.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "../support/StandInOpener.h"
#include "Application/Print/PrintPage.h"
#include "EditorWindowFixture.h"

namespace
{
class EditorPrintTest : public EditorWindowFixture
{
protected:
    CStandInOpener m_Opener;
};
}   // namespace

TEST_F(EditorPrintTest, PrintsTheItemAsTheEditorShowsIt)
{
    ASSERT_TRUE(m_Opener.IsReady());
    OpenWith("Home", {"UID:print\r\nSUMMARY:Stored summary\r\nDTSTAMP:20270101T080000Z\r\n"
                      "DTSTART:20270322T080000Z\r\nDTEND:20270322T090000Z\r\n"});
    ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("print") != nullptr; }));
    CDialogComponent* editor = CControlWindow::OpenEventDialog("print", nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    const wxString summary = "<b id=\"x\">Typed</b> & 'more' {{CONTENT}} {{DATA}}";
    Field<wxTextCtrl>(editor, 1000)->SetValue(summary);
    Field<wxTextCtrl>(editor, 1012)->SetValue("Agenda </script><!-- first");
    Command(editor, wxEVT_MENU, CDialogComponent::ID_MENU_PRINT);

    const wxString output = CPrintPage::GetOutputFolder() + "/" + CPrintPage::c_OutputName;
    EXPECT_EQ(m_Opener.WaitForRun(), CUtil::MakeFileURI(wxFileName(output)).ToStdString() + "\n");
    const std::string page = CTempDir::ReadFile(output);
    // The summary as text in its cell and in the data; the description in the data only.
    EXPECT_NE(page.find("<td class=\"title\">&lt;b id=&quot;x&quot;&gt;Typed&lt;/b&gt; &amp; &#39;more&#39; "
                        "&#123;&#123;CONTENT}} &#123;&#123;DATA}}</td>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("\"title\": \"\\u003cb id=\\\"x\\\"\\u003eTyped\\u003c\\/b\\u003e \\u0026 'more' {{CONTENT}} "
                        "{{DATA}}\""),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("Agenda \\u003c\\/script\\u003e\\u003c!-- first"), std::string::npos) << page;
    for (const char* raw : {"<b id", "</script><!--", "Stored summary"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;

    struct stat folder {};
    struct stat file {};
    ASSERT_EQ(::lstat(CPrintPage::GetOutputFolder().fn_str(), &folder), 0);
    ASSERT_EQ(::lstat(output.fn_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 07777, 0600u);

    // Printing saved nothing: the editor keeps its changes, the calendar its summary.
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(Holds("Home", "SUMMARY:Stored summary"));
}

// Printing a new birthday, or keeping it as a draft, only looks at the item: neither asks
// whether it repeats every year (a question for its save), so the fields stay as they were.
TEST_F(EditorPrintTest, ANewBirthdayIsPrintedAndKeptWithoutTheYearlyQuestion)
{
    ASSERT_TRUE(m_Opener.IsReady());
    OpenWith("Home", {});
    CDialogComponent* editor = NewEvent(wxDateTime(1, wxDateTime::May, 2027));
    ASSERT_NE(editor, nullptr);
    Field<wxTextCtrl>(editor, 1000)->SetValue("Ann");
    Field<wxComboBox>(editor, 1067)->SetValue("Birthday");
    m_Answers = {MESSAGE_BUTTON_NO, MESSAGE_BUTTON_NO};   // each would ask again
    Command(editor, wxEVT_MENU, CDialogComponent::ID_MENU_PRINT);
    EXPECT_FALSE(m_Opener.WaitForRun().empty());
    EXPECT_FALSE(editor->KeepDraft().empty());
    EXPECT_TRUE(m_Asked.empty()) << m_Asked.size() << " asked: " << m_Asked.front();
    auto* repeat = Ctrl<wxCheckBox>(editor, 1017);
    EXPECT_FALSE(repeat->IsChecked());

    // The build for a save still asks.
    m_Answers = {MESSAGE_BUTTON_YES};
    icalcomponent_free(editor->CreateComponent(ICAL_VEVENT_COMPONENT, nullptr));
    EXPECT_EQ(m_Asked.size(), 1u);
    EXPECT_TRUE(repeat->IsChecked());
}
