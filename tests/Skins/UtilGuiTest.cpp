// The GUI members of CUtil: opening links and reading icons of the resource archive.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "TestMain.h"
#include "Application/Model/Util.h"

namespace
{
// Puts a stand-in "xdg-open" first on PATH that writes its argument count and arguments,
// one a line, to a file; restores PATH afterwards.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = wxGetenv("PATH");
        m_Record = m_Dir.File("opened.txt");
        ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("xdg-open"),
                                        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" +
                                            m_Record.ToStdString() + ".part\"\nmv \"" + m_Record.ToStdString() +
                                            ".part\" \"" + m_Record.ToStdString() + "\"\n"));
        ASSERT_TRUE(wxFileName(m_Dir.File("xdg-open")).SetPermissions(wxS_IRUSR | wxS_IWUSR | wxS_IXUSR));
        wxSetEnv("PATH", m_Dir.Path() + ":" + m_Path);
    }
    void TearDown() override { wxSetEnv("PATH", m_Path); }

    // What the opener was given; empty when it did not run within a few seconds.
    std::string WaitForOpener()
    {
        (void)PumpUntil([&] { return wxFileExists(m_Record); });
        std::string text = CTempDir::ReadFile(m_Record);
        wxRemoveFile(m_Record);
        return text;
    }

    CTempDir m_Dir;
    wxString m_Path;
    wxString m_Record;
};
}   // namespace

TEST_F(LinkTest, TheTargetIsOneArgumentAndNoShellSeesIt)
{
    const wxString canary = m_Dir.File("pwned");
    LinkItem link;
    link.link = "http://example.com/?a=1&b=$(touch " + canary + ");touch " + canary + " 'x' \"y\"";
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "1\n" + link.link.ToStdString() + "\n");
    EXPECT_FALSE(wxFileExists(canary));
}

// The skin page's "Open containing folder" goes through the same opener: a folder whose name
// begins with "-" cannot pass for an option, and an opener missing from PATH is a failure.
TEST_F(LinkTest, FoldersOpenAndAMissingOpenerIsAFailure)
{
    EXPECT_TRUE(CUtil::OpenWithDesktop(m_Dir.Path()));
    EXPECT_EQ(WaitForOpener(), "1\n" + m_Dir.Path().ToStdString() + "\n");
    EXPECT_TRUE(CUtil::OpenWithDesktop("-skins"));
    EXPECT_EQ(WaitForOpener(), "1\n./-skins\n");
    wxSetEnv("PATH", m_Dir.File("nowhere"));
    EXPECT_FALSE(CUtil::OpenWithDesktop(m_Dir.Path()));
}

TEST_F(LinkTest, FilesAndMissingFilesOpenToo)
{
    const wxString existing = m_Dir.File("notes with blanks.txt");
    ASSERT_TRUE(CTempDir::WriteFile(existing, "x"));
    LinkItem link;
    link.link = existing;
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "1\n" + existing.ToStdString() + "\n");

    // A missing file in an existing folder: without an answer of Yes it is not created, and
    // the target is still handed to the opener.
    link.link = m_Dir.File("missing.txt");
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "1\n" + link.link.ToStdString() + "\n");
    EXPECT_FALSE(wxFileExists(link.link));

    // The user is asked; Yes creates the file empty, then it opens.
    std::vector<wxString> asked;
    CUtil::c_ShowUserMessage = [&asked](CUtil::eUserMessage kind, const wxString& title, const wxString& message) {
        asked.push_back(wxString::Format("%i|%s|%s", int(kind), title, message));
        return 5103;
    };
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "1\n" + link.link.ToStdString() + "\n");
    EXPECT_TRUE(wxFileExists(link.link));
    // In a folder where no file can be made (not even by root): the error box, nothing opened.
    link.link = "/proc/toskavelin-link-test.txt";
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], wxString::Format("1|Unable to create the file \"%s\".|The folder does not have write "
                                         "permissions.", link.link));
    CUtil::c_ShowUserMessage = nullptr;
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0], "2|Do you want to create the file?|The file does not exist:\n" + m_Dir.File("missing.txt"));

    // A name that looks like an option stays a file name.
    link.link = "--manual";
    CUtil::ExecuteLink(&link);
    EXPECT_EQ(WaitForOpener(), "1\n./--manual\n");

    CUtil::ExecuteLink(nullptr);   // nothing happens
}

namespace
{
// A program folder whose resources archive holds one good and one damaged icon; the test
// runs in it, as the program does.
class IconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered)
        {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            wxImage::AddHandler(new wxPNGHandler);
            registered = true;
        }
        ASSERT_TRUE(wxFileName::Mkdir(m_Dir.File("resources")));
        wxFFileOutputStream file(m_Dir.File("resources/resources.zrc"));
        wxZipOutputStream zip(file);
        wxImage image(5, 3);
        image.SetRGB(0, 0, 200, 10, 20);
        wxMemoryOutputStream png;
        ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
        zip.PutNextEntry("res/icons/good.png");
        wxMemoryInputStream pngIn(png);
        zip.Write(pngIn);
        zip.PutNextEntry("res/icons/bad.png");
        zip.Write("not a picture", 13);
        ASSERT_TRUE(zip.Close());
        ASSERT_TRUE(file.Close());
        m_Previous = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(m_Dir.Path()));
    }
    void TearDown() override { wxSetWorkingDirectory(m_Previous); }

    CTempDir m_Dir;
    wxString m_Previous;
};
}   // namespace

TEST_F(IconTest, ReadsFromTheArchiveAndWarnsOnFailures)
{
    CLogCapture log;
    const wxBitmap good = CUtil::ReadIcon("good.png");
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.GetWidth(), 5);
    EXPECT_EQ(good.GetHeight(), 3);

    EXPECT_FALSE(CUtil::ReadIcon("missing.png").IsOk());
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: Failed to load the icon: file:")) << log.All();
    EXPECT_TRUE(log.Contains("resources.zrc#zip:/res/icons/missing.png")) << log.All();

    EXPECT_FALSE(CUtil::ReadIcon("bad.png").IsOk());
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: Failed to create the icon: ")) << log.All();
}

// Every menu asks for its icons again; a missing one is reported the first time only.
TEST_F(IconTest, AMissingIconIsReportedOnce)
{
    CLogCapture log;
    for (int menu = 0; menu < 3; ++menu)
        EXPECT_FALSE(CUtil::ReadIcon("gone.png").IsOk());
    log.Flush();
    EXPECT_EQ(log.Count("res/icons/gone.png"), 1) << log.All();
}
