// Without a display no box can open: each is logged with its text and answers its default, so
// a start without a display never waits for a person.
#include <gtest/gtest.h>

#include "Application/Dialogs/DialogMessage.h"
#include "LogCapture.h"

TEST(DialogMessageNoDisplayTest, BoxesAnswerTheirDefaultAndAreLogged)
{
    CLogCapture log;
    EXPECT_EQ(MESSAGE_BUTTON_NO, CDialogMessage::Question(nullptr, "Start another instance?", "One runs.", false));
    EXPECT_EQ(MESSAGE_BUTTON_NO,
              CDialogMessage::Show(nullptr, wxString(), "Use the backup?", "The settings are damaged.",
                                   CDialogMessage::KIND_WARNING, {{MESSAGE_BUTTON_YES, "&Use"}, {MESSAGE_BUTTON_NO, "&Skip"}}));
    CDialogMessage::Warning(nullptr, "Skin missing", "The default skin is used.");
    CDialogMessage::ShowAsync("Sync failed\nNo answer.", wxOK | wxICON_ERROR);
    log.Flush();
    EXPECT_TRUE(log.Contains("A message box cannot be shown (there is no display): \"Start another instance?\" One runs.; it answers 5104"));
    EXPECT_TRUE(log.Contains("\"Use the backup?\" The settings are damaged.; it answers 5104"));
    EXPECT_TRUE(log.Contains("\"Skin missing\" The default skin is used."));
    EXPECT_TRUE(log.Contains("\"Sync failed\" No answer."));
    EXPECT_EQ(0, CDialogMessage::GetInstanceCount());
}
