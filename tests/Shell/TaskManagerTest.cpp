/*
 * Checks that the collapsed and expanded states of subtasks held by CTaskManager reach
 * taskstates.ini and come back from it. The fixture gives each test a temporary folder and a log
 * capture, and the tests compare what the manager answers from memory with the text on disk. A
 * state can be saved only after ReloadTaskStates and until Clear; in between, a change is written
 * at once. CollapseSubtasks returns false when nothing could be written, yet the state in memory
 * changes all the same.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "LogCapture.h"
#include "Application/Shell/TaskManager.h"
#include "TempDir.h"

namespace
{
class TaskManagerTest : public ::testing::Test
{
protected:
    std::string FileText() { return CTempDir::ReadFile(m_Dir.File("taskstates.ini")); }

    CTempDir m_Dir;
    CLogCapture m_Log;
};
}   // namespace

TEST_F(TaskManagerTest, CollapseWritesTheEscapedUidAndExpandKeepsTheEntry)
{
    // Held by pointer so that the test can destroy the manager at a chosen moment and then compare
    // the file once more.
    auto owned = std::make_unique<CTaskManager>(m_Dir.Path());
    CTaskManager& tasks = *owned;
    tasks.ReloadTaskStates();
    EXPECT_TRUE(m_Log.Contains("Task state file: " + m_Dir.File("taskstates.ini")));
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("a/b")) << "a task without a state is expanded";

    EXPECT_TRUE(tasks.CollapseSubtasks("a/b"));
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("a/b"));
    EXPECT_EQ(FileText(), "[TaskStates]\na_#FS#_b=1\n") << "written at once";

    EXPECT_TRUE(tasks.ExpandSubtasks("a/b"));
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("a/b"));
    EXPECT_EQ(FileText(), "[TaskStates]\na_#FS#_b=0\n");
    owned.reset();
    EXPECT_EQ(FileText(), "[TaskStates]\na_#FS#_b=0\n") << "closing the file writes nothing else";
}

// Uids holding characters that mean something in an ini file, such as the equals sign, brackets, a
// backslash or a hash, must come back unchanged through a second manager.
TEST_F(TaskManagerTest, StatesSurviveARestart)
{
    const wxString uids[] = {"a/b", "plain", "x/y/z", "uid with space", "a=b", "[group]", "b\\s", "#1;2",
                             wxString::FromUTF8("äö/€")};
    {
        // The inner scope destroys the first manager, so the second one can know the states only
        // from the file.
        CTaskManager tasks(m_Dir.Path());
        tasks.ReloadTaskStates();
        for (const wxString& uid : uids)
            ASSERT_TRUE(tasks.CollapseSubtasks(uid)) << uid;
        ASSERT_TRUE(tasks.ExpandSubtasks("plain"));
    }
    CTaskManager tasks(m_Dir.Path());
    tasks.ReloadTaskStates();
    for (const wxString& uid : uids)
        EXPECT_EQ(tasks.AreSubtasksCollapsed(uid), uid != "plain") << uid << "\n" << FileText();
    EXPECT_NE(FileText().find("\nx_#FS#_y_#FS#_z=1\n"), std::string::npos) << FileText();
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("never-collapsed"));
    // The slash is stored as _#FS#_, so a/b and a_b remain different keys and the state of one
    // does not show up for the other.
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("a_b"));
}

TEST_F(TaskManagerTest, ReadsAHandWrittenFile)
{
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("taskstates.ini"),
                                    "[Other]\nkept=1\n[TaskStates]\none=1\ntwo=0\nthree=abc\nfour_#FS#_five=1\n"));
    CTaskManager tasks(m_Dir.Path());
    tasks.ReloadTaskStates();
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("one"));
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("two"));
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("three")) << "a value that is not a boolean reads as expanded";
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("four/five"));
    EXPECT_FALSE(tasks.AreSubtasksCollapsed("kept")) << "only the TaskStates group holds states";

    ASSERT_TRUE(tasks.CollapseSubtasks("six"));
    EXPECT_NE(FileText().find("[Other]\nkept=1\n"), std::string::npos) << "other groups stay in the file";
}

TEST_F(TaskManagerTest, StatesMissingFromAReloadedFileKeepTheirValue)
{
    CTaskManager tasks(m_Dir.Path());
    tasks.ReloadTaskStates();
    ASSERT_TRUE(tasks.CollapseSubtasks("remembered"));
    // With the file gone, the reload finds no entry for the uid, and the state already in memory
    // has to stand.
    ASSERT_EQ(unlink(m_Dir.File("taskstates.ini").fn_str()), 0);
    tasks.ReloadTaskStates();
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("remembered"));
}

TEST_F(TaskManagerTest, TheFileIsReplacedNotRewrittenInPlace)
{
    CTaskManager tasks(m_Dir.Path());
    tasks.ReloadTaskStates();
    ASSERT_TRUE(tasks.CollapseSubtasks("first"));
    // A second name for the old file: a write in place would change it too.
    ASSERT_EQ(link(m_Dir.File("taskstates.ini").fn_str(), m_Dir.File("old.ini").fn_str()), 0);
    ASSERT_TRUE(tasks.CollapseSubtasks("second"));
    EXPECT_EQ(CTempDir::ReadFile(m_Dir.File("old.ini")), "[TaskStates]\nfirst=1\n");
    EXPECT_EQ(FileText(), "[TaskStates]\nfirst=1\nsecond=1\n");
}

TEST_F(TaskManagerTest, AFailedWriteIsReportedAndTheStateKeptInMemory)
{
    // The folder is never created, so the write fails while the change in memory goes through.
    CTaskManager tasks(m_Dir.File("missing-folder"));
    tasks.ReloadTaskStates();
    EXPECT_FALSE(tasks.CollapseSubtasks("a/b"));
    EXPECT_TRUE(m_Log.Contains("ERROR: Cannot write the task state file " + m_Dir.File("missing-folder/taskstates.ini")))
        << m_Log.All();
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("a/b"));
}

TEST_F(TaskManagerTest, NothingIsWrittenWhileTheFileIsClosed)
{
    // No reload yet: the change is held in memory only, and the false result says that it was not
    // saved.
    CTaskManager tasks(m_Dir.Path());
    EXPECT_FALSE(tasks.CollapseSubtasks("before-load"));
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("before-load"));
    tasks.ReloadTaskStates();
    tasks.Clear();
    EXPECT_FALSE(tasks.CollapseSubtasks("after-clear"));
    EXPECT_TRUE(tasks.AreSubtasksCollapsed("after-clear"));
    EXPECT_FALSE(wxFileExists(m_Dir.File("taskstates.ini")));
}
