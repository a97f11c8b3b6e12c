// Boxes raised once the program is quitting open no window: each is logged with its text and
// answers what closing it answers.
#include <gtest/gtest.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogMessage.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"

// Each way of raising a box runs with the quitting flag set; the answers, the count of opened
// dialogs and the log together show that no window came up.
TEST(DialogMessageQuittingTest, BoxesAnswerTheirDefaultAndAreLogged)
{
    CDialogTestContext context;
    CAppContext::SetQuitting();
    CLogCapture log;
    // Would answer Yes to a box that did open, which none of the answers expected below is.
    CModalActor actor([](wxDialog* dialog) { dialog->EndModal(MESSAGE_BUTTON_YES); });

    EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Delete it?", "The event goes.", false));
    EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Information2(nullptr, "Go on?", "Press OK."));
    CDialogMessage::Error(nullptr, "Write error", "Disk full.");
    // With a Cancel button among the choices, closing means Cancel (5101); the boxes without one
    // answer No (5104), even the one from Information2.
    EXPECT_EQ(MESSAGE_BUTTON_CANCEL,
              CDialogMessage::Show(nullptr, wxString(), "Keep the backup?", "It is old.", CDialogMessage::KIND_QUESTION,
                                   {{MESSAGE_BUTTON_YES, "&Restore"}, {MESSAGE_BUTTON_CANCEL, "&Keep"}}));
    std::unique_ptr<CDialogMessage> box(CDialogMessage::Create(nullptr, wxYES_NO, "Made\nFrom a text."));
    EXPECT_EQ(MESSAGE_BUTTON_NO, box->ShowModal());
    CDialogMessage::ShowAsync("Sync failed\nNo answer.", wxOK | wxICON_ERROR);

    // Gives a box opened late, from the event loop, time to appear before the count is read.
    PumpEvents(100);
    EXPECT_EQ(0, actor.Opened());
    EXPECT_EQ(1, CDialogMessage::GetInstanceCount());   // the one made by Create, never shown
    log.Flush();
    EXPECT_TRUE(log.Contains("A message box cannot be shown (the program is quitting): \"Delete it?\" The event goes.; it answers 5104"));
    // Error returns nothing, so only its texts are looked for.
    EXPECT_TRUE(log.Contains("\"Write error\" Disk full."));
    EXPECT_TRUE(log.Contains("\"Keep the backup?\" It is old.; it answers 5101"));
    EXPECT_TRUE(log.Contains("\"Made\" From a text.; it answers 5104"));
    EXPECT_TRUE(log.Contains("\"Sync failed\" No answer."));
}
