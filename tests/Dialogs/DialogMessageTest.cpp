// The common message box in real windows: its rows, titles and buttons, the keys that end it,
// the remembered "Don't ask again" answers and the boxes made from a text and style bits.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/stattext.h>

#include "Application/Dialogs/DialogMessage.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace
{
// The texts of a box's static texts, in window order.
std::vector<wxString> TextsOf(wxWindow* parent)
{
    std::vector<wxString> texts;
    for (wxWindow* child : parent->GetChildren())
    {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text->GetLabel());
        for (const wxString& inner : TextsOf(child))
            texts.push_back(inner);
    }
    return texts;
}

wxCheckBox* DontAskOf(wxWindow* box)
{
    for (wxWindow* child : box->GetChildren())
        if (auto* check = dynamic_cast<wxCheckBox*>(child))
            return check;
    return nullptr;
}

class DialogMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_File = new wxFileConfig(wxString(), wxString(), m_Folder.File("settings.ini"), wxString(),
                                  wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_File);
    }
    void TearDown() override
    {
        wxConfigBase::Set(m_Previous);
        delete m_File;
    }

    CTempDir m_Folder;
    CDialogTestContext m_Context;
    wxFileConfig* m_File = nullptr;
    wxConfigBase* m_Previous = nullptr;
};
}   // namespace

// Every style in a real window, each ended by a key: Esc answers No (or the box's own default),
// Enter presses the focused first button.
TEST_F(DialogMessageTest, EachStyleEndsByEscapeOrEnter)
{
    struct Case
    {
        const char* shot;
        std::function<int()> open;
        guint key;
        int expected;
    } cases[] = {
        {"information", [] { CDialogMessage::Information(nullptr, "Backup made", "The settings were saved in the backup folder."); return 0; },
         GDK_KEY_Escape, 0},
        {"warning", [] { CDialogMessage::Warning(nullptr, "Calendar is read-only", "Changes to \"Work\" are not saved."); return 0; },
         GDK_KEY_Return, 0},
        {"error", [] { CDialogMessage::Error(nullptr, "Unable to read the file", "/home/user/calendar.ics: permission denied"); return 0; },
         GDK_KEY_Return, 0},
        {"question-two", [] { return CDialogMessage::Question(nullptr, "Delete the event?", "\"Dentist\" is deleted from all calendars.", false); },
         GDK_KEY_Escape, MESSAGE_BUTTON_NO},
        {"question-two-enter", [] { return CDialogMessage::Question(nullptr, "Delete the event?", "\"Dentist\" is deleted.", false); },
         GDK_KEY_Return, MESSAGE_BUTTON_YES},
        {"question-three", [] {
             return CDialogMessage::Show(nullptr, wxString(), "Save the changes?", "The event was changed.",
                                         CDialogMessage::KIND_QUESTION,
                                         {{MESSAGE_BUTTON_YES, "&Save"}, {MESSAGE_BUTTON_NO, "&Discard"}, {MESSAGE_BUTTON_CANCEL, "&Cancel"}});
         },
         GDK_KEY_Escape, MESSAGE_BUTTON_CANCEL},
        {"question-three-enter", [] {
             return CDialogMessage::Show(nullptr, wxString(), "Save the changes?", "The event was changed.",
                                         CDialogMessage::KIND_QUESTION,
                                         {{MESSAGE_BUTTON_YES, "&Save"}, {MESSAGE_BUTTON_NO, "&Discard"}, {MESSAGE_BUTTON_CANCEL, "&Cancel"}});
         },
         GDK_KEY_Return, MESSAGE_BUTTON_YES},
        {"question-to-all", [] { return CDialogMessage::Question(nullptr, "Overwrite the file?", "\"Work.ics\" exists.", true); },
         GDK_KEY_Escape, MESSAGE_BUTTON_NO},
        {"question-dont-ask", [] { return CDialogMessage::Question(nullptr, "Quit Toskavelin?", "The windows close.", false, "QuitQuestion"); },
         GDK_KEY_Escape, MESSAGE_BUTTON_NO},
        {"question-three-dont-ask", [] {
             return CDialogMessage::Show(nullptr, wxString(), "Import the file?", "It holds 12 events.",
                                         CDialogMessage::KIND_QUESTION,
                                         {{MESSAGE_BUTTON_YES, "&Import"}, {MESSAGE_BUTTON_NO, "&Open"}, {MESSAGE_BUTTON_CANCEL, "&Cancel"}},
                                         "ImportQuestion");
         },
         GDK_KEY_Return, MESSAGE_BUTTON_YES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shot);
        CModalActor actor([&](wxDialog* dialog) {
            SaveShot(dialog, c.shot);
            SendKey(dialog, c.key);
        });
        const int answer = c.open();
        EXPECT_EQ(1, actor.Opened());
        if (c.expected != 0)
        {
            EXPECT_EQ(c.expected, answer);
        }
    }
    EXPECT_EQ(0, CDialogMessage::GetInstanceCount());
}

// A box of only an OK button closed with Esc answers No; Enter and Space press the focused OK.
TEST_F(DialogMessageTest, OkBoxAnswersNoOnEscapeAndOkOnEnter)
{
    for (const auto& [key, expected] : {std::pair<guint, int>{GDK_KEY_Escape, MESSAGE_BUTTON_NO},
                                        std::pair<guint, int>{GDK_KEY_Return, MESSAGE_BUTTON_OK},
                                        std::pair<guint, int>{GDK_KEY_space, MESSAGE_BUTTON_OK}})
    {
        std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, wxOK | wxICON_INFORMATION, "Title\nText"));
        CModalActor actor([key = key](wxDialog* dialog) { SendKey(dialog, key); });
        EXPECT_EQ(expected, box->ShowModal());
        CModalActor again([key = key](wxDialog* dialog) { SendKey(dialog, key); });
        EXPECT_EQ(expected, CDialogMessage::Information2(nullptr, "Title", "Text"));
    }
}

// A button's letter presses it in a box made from style bits; a question's buttons have no
// letters, so a letter does nothing there.
TEST_F(DialogMessageTest, LettersPressButtonsThatHaveThem)
{
    std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, wxYES_NO | wxICON_QUESTION, "Go on?\nReally."));
    {
        CModalActor actor([](wxDialog* dialog) { SendKey(dialog, GDK_KEY_n); });
        EXPECT_EQ(MESSAGE_BUTTON_NO, box->ShowModal());
    }
    {
        CModalActor actor([](wxDialog* dialog) { SendKey(dialog, GDK_KEY_y); });
        EXPECT_EQ(MESSAGE_BUTTON_YES, box->ShowModal());
    }
    {
        // "y" does nothing in a question; the box is still open for the Escape that follows.
        CModalActor actor([](wxDialog* dialog) {
            SendKey(dialog, GDK_KEY_y);
            EXPECT_TRUE(dialog->IsModal());
            SendKey(dialog, GDK_KEY_Escape);
        });
        EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Go on?", "Really.", false));
    }
}

// Tab reaches every button and the "Don't ask again" choice; Space ticks it; the answer is
// then remembered in the settings, honoured without a box, and given back by ForgetAnswer.
TEST_F(DialogMessageTest, DontAskAgainIsKeyboardOperableRememberedAndReset)
{
    int tabbedOver = 0;
    CModalActor actor([&](wxDialog* dialog) {
        wxCheckBox* check = DontAskOf(dialog);
        ASSERT_NE(nullptr, check);
        std::set<GtkWidget*> seen;
        for (int i = 0; i < 6 && FocusedWidget(dialog) != check->GetHandle(); ++i)
        {
            seen.insert(FocusedWidget(dialog));
            SendKey(dialog, GDK_KEY_Tab);
            PumpEvents(20);
        }
        tabbedOver = static_cast<int>(seen.size());
        ASSERT_EQ(check->GetHandle(), FocusedWidget(dialog));
        SendKey(dialog, GDK_KEY_space);
        PumpEvents(20);
        EXPECT_TRUE(check->IsChecked());
        SaveShot(dialog, "question-dont-ask-focused");
        // Back to "No" with Shift+Tab and pressed with Enter.
        for (int i = 0; i < 6; ++i)
        {
            auto* no = dialog->FindWindow(MESSAGE_BUTTON_NO);
            if (FocusedWidget(dialog) == no->GetHandle())
                break;
            SendKey(dialog, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
            PumpEvents(20);
        }
        SendKey(dialog, GDK_KEY_Return);
    });
    EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Empty the trash?", "3 items.", false, "Trash"));
    EXPECT_EQ(2, tabbedOver);   // Yes and No before the choice
    EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::GetRememberedAnswer("Trash"));

    // Stored in the settings file, under its own group.
    m_File->Flush();
    EXPECT_NE(std::string::npos, CTempDir::ReadFile(m_Folder.File("settings.ini")).find("[DontAskAgain]\nTrash=5104"));

    // Honoured: no box opens.
    {
        CModalActor none([](wxDialog* dialog) { dialog->EndModal(MESSAGE_BUTTON_YES); });
        EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Empty the trash?", "3 items.", false, "Trash"));
        PumpEvents(60);
        EXPECT_EQ(0, none.Opened());
    }
    // Reset: asked again.
    CDialogMessage::ForgetAnswer("Trash");
    EXPECT_EQ(wxID_NONE, CDialogMessage::GetRememberedAnswer("Trash"));
    {
        CModalActor asked([](wxDialog* dialog) { SendKey(dialog, GDK_KEY_Return); });
        EXPECT_EQ(MESSAGE_BUTTON_YES, CDialogMessage::Question(nullptr, "Empty the trash?", "3 items.", false, "Trash"));
        EXPECT_EQ(1, asked.Opened());
    }
    // Without the tick nothing is remembered; Escape never is.
    EXPECT_EQ(wxID_NONE, CDialogMessage::GetRememberedAnswer("Trash"));
    {
        CModalActor escape([](wxDialog* dialog) {
            DontAskOf(dialog)->SetValue(true);
            SendKey(dialog, GDK_KEY_Escape);
        });
        EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Empty the trash?", "3 items.", false, "Trash"));
    }
    EXPECT_EQ(wxID_NONE, CDialogMessage::GetRememberedAnswer("Trash"));

    // ForgetAllAnswers empties the group.
    m_File->Write("/DontAskAgain/A", 5103L);
    m_File->Write("/DontAskAgain/B", 5104L);
    CDialogMessage::ForgetAllAnswers();
    EXPECT_EQ(wxID_NONE, CDialogMessage::GetRememberedAnswer("A"));
    EXPECT_EQ(wxID_NONE, CDialogMessage::GetRememberedAnswer("B"));
}

// Messages that differ only in spaces, line feeds and case share a row: the title is renewed.
// A text without a line feed is all title; a kind without an icon gives a title without a word.
TEST_F(DialogMessageTest, RowsTitlesAndRepeatedMessages)
{
    std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, wxOK | wxICON_ERROR, "12:00 Sync failed\nThe server did not answer."));
    EXPECT_TRUE(box->GetTitle().StartsWith("Error .:. "));
    box->AddMessage(MESSAGE_KIND_ERROR, "12:05 Sync failed", "the server  did not\nANSWER.");
    EXPECT_EQ((std::vector<wxString>{"12:05 Sync failed", "The server did not answer."}), TextsOf(box.get()));
    box->AddMessage(MESSAGE_KIND_WARNING, "Offline", "Working from the offline copy.");
    EXPECT_EQ(4u, TextsOf(box.get()).size());
    EXPECT_TRUE(box->GetTitle().StartsWith("Warning .:. "));

    std::unique_ptr<CDialogMessage> plain(CDialogMessage::Create(nullptr, wxOK, "Only a title"));
    EXPECT_EQ((std::vector<wxString>{"Only a title", ""}), TextsOf(plain.get()));
    EXPECT_TRUE(plain->GetTitle().StartsWith(" .:. "));

    // A long text is wrapped at 100 characters.
    std::unique_ptr<CDialogMessage> wrapped(CDialogMessage::Create(nullptr, wxOK, "T\n" + wxString(150, 'x')));
    EXPECT_EQ(wxString(100, 'x') + "\n" + wxString(50, 'x'), TextsOf(wrapped.get())[1]);

    // Above 600 pixels new messages are dropped.
    std::unique_ptr<CDialogMessage> full(CDialogMessage::Create(nullptr, wxOK | wxICON_WARNING, "First\nText 0"));
    for (int i = 1; i < 60; ++i)
        full->AddMessage(MESSAGE_KIND_WARNING, "More", wxString::Format("Text %i", i));
    EXPECT_LT(TextsOf(full.get()).size(), 120u);
    EXPECT_LE(full->GetSize().y, 700);
}

// The test seam answers in place of a person; DestroyWindows ends a modal box with Cancel and
// destroys the modeless one.
TEST_F(DialogMessageTest, SeamAndDestroyWindows)
{
    CDialogMessage::c_TestAnswer = [](const wxString& title, const wxString& message) {
        return title == "Proceed?" && message == "Now." ? MESSAGE_BUTTON_YES_TO_ALL : MESSAGE_BUTTON_NO;
    };
    EXPECT_EQ(MESSAGE_BUTTON_YES_TO_ALL, CDialogMessage::Question(nullptr, "Proceed?", "Now.", true));
    CDialogMessage::c_TestAnswer = nullptr;

    CDialogMessage::ShowAsync("Sync failed\nNo answer.", wxOK | wxICON_ERROR);
    CDialogMessage::ShowAsync("Sync failed again\nNo  answer.", wxOK | wxICON_ERROR);
    PumpEvents(50);
    EXPECT_EQ(1, CDialogMessage::GetInstanceCount());
    int ended = 0;
    CModalActor actor([&](wxDialog*) {
        CDialogMessage::DestroyWindows();
        ++ended;
    });
    EXPECT_EQ(MESSAGE_BUTTON_CANCEL, CDialogMessage::Question(nullptr, "Wait?", "Long.", false));
    EXPECT_EQ(1, ended);
    PumpEvents(50);
    EXPECT_EQ(0, CDialogMessage::GetInstanceCount());
}

// Without a parent a box is centred on the screen.
TEST_F(DialogMessageTest, BoxWithoutParentIsCentredOnTheScreen)
{
    wxRect rect;
    CModalActor actor([&](wxDialog* dialog) {
        (void)PumpUntil([&] { return dialog->GetScreenRect().width >= 100; });
        rect = dialog->GetScreenRect();
        SendKey(dialog, GDK_KEY_Escape);
    });
    CDialogMessage::Error(nullptr, "Unknown file", "The file cannot be imported.");
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_NEAR(screen.GetWidth() / 2, rect.x + rect.width / 2, 20) << rect.x << "," << rect.y;
    EXPECT_NEAR(screen.GetHeight() / 2, rect.y + rect.height / 2, 40);
}

// A box with short texts is still wide enough for its whole caption and the title bar's
// buttons, so the window manager does not shorten it.
TEST_F(DialogMessageTest, NarrowBoxKeepsItsCaptionWhole)
{
    int width = 0;
    int caption = 0;
    CModalActor actor([&](wxDialog* dialog) {
        width = dialog->GetSize().x;
        wxClientDC dc(dialog);
        dc.SetFont(dialog->GetFont().Bold());
        caption = dc.GetTextExtent(dialog->GetTitle()).x;
        SendKey(dialog, GDK_KEY_Escape);
    });
    CDialogMessage::Question(nullptr, "Quit?", "Yes.", false, "NarrowQuestion");
    ASSERT_GT(caption, 0);
    EXPECT_GE(width, caption + 100);
}

// The modeless box shows every line of a long message: each text is as tall as it is shown
// and none reaches below the box's panel, which would cut its last lines off.
TEST_F(DialogMessageTest, ModelessBoxShowsEveryLineOfALongMessage)
{
    const wxString message = "Error downloading the data from the url:\nhttp://127.0.0.1:1/shared.ics\n\nServer returned "
                             "result: (7) 0 Unable to connect to the server. Make sure that your network is working and "
                             "that your firewall is not blocking the connection.";
    CDialogMessage::ShowAsync("[12:00:00] Network Error (Shared)!\n" + message, wxOK | wxICON_WARNING);
    PumpEvents(100);
    auto* box = dynamic_cast<CDialogMessage*>(wxWindow::FindWindowByName("MessageDialog0"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsShown());
    for (wxWindow* child : box->GetChildren())
        for (wxWindow* inner : child->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(inner))
            {
                EXPECT_LE(text->GetRect().GetBottom(), child->GetClientSize().y) << text->GetLabel();
                EXPECT_GE(text->GetSize().y, text->GetBestSize().y) << text->GetLabel();
            }
    CDialogMessage::DestroyWindows();
    PumpEvents(20);
}
