// The editor's attachment row in real windows on a local calendar file: a picked picture is
// stored by the calendar with a thumbnail (a placeholder for a picture too large to decode);
// the stored attachment opens from a private copy handed to the desktop's opener (a stand-in
// "xdg-open" on PATH records what it was given), saves to a chosen file, and is removed.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/base64.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>

#include "EditorWindowFixture.h"
#include "LogCapture.h"

namespace
{
// The settings' context with the file dialog answered by the test.
class CFileDialogContext : public CTestAppContext
{
public:
    wxString ChooseFile(const wxString& strMessage, const wxString& strFolder, const wxString& strFile,
                        const wxString&, long) override
    {
        asked.push_back(strMessage + "|" + strFolder + "|" + strFile);
        return answer;
    }
    std::vector<wxString> asked;   // "message|folder|file" of each dialog
    wxString answer;               // empty: cancelled
};

mode_t ModeOf(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Png(int width, int height)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(width, height);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(static_cast<size_t>(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class EditorAttachmentTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        ShareWith(m_Files);
        CAppContext::Install(&m_Files);
        OpenWith("Home", {"UID:anchor\r\nDTSTAMP:20270101T080000Z\r\nDTSTART;VALUE=DATE:20270101\r\n"})
            ->SetTimeZone("Europe/Helsinki");
        ASSERT_TRUE(WaitFor([&] { return m_Store->GetComponent("anchor") != nullptr; }));
        // The desktop's opener: a script that writes the argument it got into a file.
        const wxString bin = m_Dir.File("bin");
        ASSERT_TRUE(wxFileName::Mkdir(bin));
        ASSERT_TRUE(CTempDir::WriteFile(bin + "/xdg-open",
                                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_Dir.File("opened").ToStdString() +
                                            ".part'\nmv '" + m_Dir.File("opened").ToStdString() + ".part' '" +
                                            m_Dir.File("opened").ToStdString() + "'\n"));
        ASSERT_EQ(::chmod((bin + "/xdg-open").fn_str(), 0700), 0);
        const char* path = std::getenv("PATH");
        m_OldPath = path ? path : "";
        setenv("PATH", (bin.ToStdString() + ":" + m_OldPath).c_str(), 1);
        CDialogComponent::c_ChooseFromMenu = [](wxMenu&) { return 0; };
    }
    void TearDown() override
    {
        CDialogComponent::c_ChooseFromMenu = nullptr;
        setenv("PATH", m_OldPath.c_str(), 1);
        CAppContext::Install(&m_Context);
        EditorWindowFixture::TearDown();
    }
    static CDialogComponent* NewEvent()
    {
        const wxDateTime start(22, wxDateTime::Mar, 2027, 10, 0);
        return CControlWindow::OpenEventDialog(wxString(), &start, false, "Vevavo4::Month");
    }
    static wxWindow* Link(CDialogComponent* editor) { return editor->FindWindow(CDialogComponent::ID_ATTACHMENT_ADD); }
    static void Click(CDialogComponent* editor) { Command(editor, wxEVT_BUTTON, CDialogComponent::ID_ATTACHMENT_ADD); }
    // A new event with the file attached through the link, saved; its UID.
    std::string SaveWith(const wxString& file)
    {
        CDialogComponent* editor = NewEvent();
        EXPECT_NE(editor, nullptr);
        Field<wxTextCtrl>(editor, 1000)->SetValue("With a picture");
        m_Files.answer = file;
        Click(editor);
        EXPECT_EQ(Link(editor)->GetLabel(), wxFileName(file).GetFullName());
        EXPECT_FALSE(Link(editor)->IsEnabled()) << "a file not stored yet cannot be fetched";
        EXPECT_TRUE(editor->IsModified());
        Press(editor, CDialogComponent::ID_OK);
        const std::string uid = editor->GetID().ToStdString();
        PumpEvents(10);
        EXPECT_TRUE(WaitFor([&] { return Holds("Home", "UID:" + uid) && Holds("Home", "ATTACH"); })) << FileOf("Home");
        return uid;
    }
    // The thumbnail the event was written with, decoded; invalid when it has none.
    wxImage Thumbnail(const std::string& uid)
    {
        icalcomponent* event = EventIn("Home", uid);
        wxImage image;
        for (icalproperty* p = event ? icalcomponent_get_first_property(event, ICAL_X_PROPERTY) : nullptr; p;
             p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
        {
            if (std::string(icalproperty_get_x_name(p)) != "X-TOSKAVELIN-THUMBNAIL")
                continue;
            const wxMemoryBuffer png = wxBase64Decode(wxString::FromUTF8(icalproperty_get_x(p)));
            wxMemoryInputStream in(png.GetData(), png.GetDataLen());
            EXPECT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_PNG));
        }
        if (event)
            icalcomponent_free(event);
        return image;
    }

    CFileDialogContext m_Files;
    std::string m_OldPath;
};
}   // namespace

// A picked picture goes into the calendar's attachment folder with a thumbnail of its
// proportions; one whose header claims too many pixels gets a placeholder and a log line.
TEST_F(EditorAttachmentTest, PickedPicturesAreStoredWithAThumbnail)
{
    const wxString wide = m_Dir.File("wide.png");
    ASSERT_TRUE(CTempDir::WriteFile(wide, Png(1000, 500)));
    const std::string uid = SaveWith(wide);
    EXPECT_EQ(m_Files.asked, (std::vector<wxString>{"Choose a file||"}));
    icalcomponent* event = EventIn("Home", uid);
    ASSERT_NE(event, nullptr);
    const wxString stored = CiCalendarHandler::AttachmentToPath(CiCalendarHandler::GetAttachValue(event));
    icalcomponent_free(event);
    EXPECT_EQ(stored, m_Dir.File("Home.ics-attachments/wide.png~" + uid));
    EXPECT_TRUE(wxFileName::FileExists(stored)) << stored;
    EXPECT_EQ(Thumbnail(uid).GetSize(), wxSize(64, 32));
    EXPECT_EQ(m_Config->GetDefaultPath("Attachment"), m_Dir.Path());

    std::string huge = Png(4, 4);
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0x01;
    huge[18] = huge[22] = static_cast<char>(0x86);
    huge[19] = huge[23] = static_cast<char>(0xA0);
    const wxString hugeFile = m_Dir.File("huge.png");
    ASSERT_TRUE(CTempDir::WriteFile(hugeFile, huge));
    CLogCapture log;
    const std::string hugeUid = SaveWith(hugeFile);
    EXPECT_EQ(Thumbnail(hugeUid).GetSize(), wxSize(64, 64)) << "the placeholder";
    log.Flush();
    EXPECT_TRUE(log.Contains("a placeholder stands for it")) << log.All();
}

// The stored attachment opens from a copy in a private folder, under its plain name, handed to
// the opener as one argument; Save copies it to the chosen file; a cancelled menu does nothing.
TEST_F(EditorAttachmentTest, StoredAttachmentOpensFromAPrivateCopyAndSaves)
{
    const wxString picked = m_Dir.File("plan.png");
    const std::string bytes = Png(40, 20);
    ASSERT_TRUE(CTempDir::WriteFile(picked, bytes));
    const std::string uid = SaveWith(picked);
    m_Files.asked.clear();

    CDialogComponent* editor = CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Link(editor)->GetLabel(), "plan.png");
    Press(editor, CDialogComponent::ID_PAGE_ADDITIONAL);
    EXPECT_GE(Link(editor)->GetSize().x, Link(editor)->GetBestSize().x) << "the whole name is shown";
    std::vector<wxString> labels;
    int choice = 0;
    CDialogComponent::c_ChooseFromMenu = [&](wxMenu& menu) {
        labels.clear();
        for (wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->GetItemLabelText());
        return choice;
    };
    Click(editor);
    EXPECT_EQ(labels, (std::vector<wxString>{"Open", "Save"}));
    EXPECT_TRUE(m_Files.asked.empty());
    EXPECT_FALSE(wxFileName::Exists(m_Dir.File("opened")));

    choice = 1;
    Click(editor);
    ASSERT_TRUE(WaitFor([&] { return wxFileName::FileExists(m_Dir.File("opened")); }));
    wxString opened = wxString::FromUTF8(CTempDir::ReadFile(m_Dir.File("opened")));
    opened.Trim();
    EXPECT_FALSE(opened.Contains("\n")) << "one argument: " << opened;
    EXPECT_EQ(wxFileName(opened).GetFullName(), "plan.png");
    EXPECT_TRUE(wxFileName(opened).GetDirs().Last().StartsWith("toskavelin-")) << opened;
    EXPECT_EQ(ModeOf(wxFileName(opened).GetPath()), 0700u);
    EXPECT_EQ(ModeOf(opened), 0600u);
    EXPECT_EQ(CTempDir::ReadFile(opened), bytes);
    wxFileName::Rmdir(wxFileName(opened).GetPath(), wxPATH_RMDIR_RECURSIVE);

    // Without an opener on PATH the open fails, and the log says so.
    const std::string withOpener = std::getenv("PATH");
    setenv("PATH", m_Dir.File("nowhere").utf8_str(), 1);
    CLogCapture missing;
    Click(editor);
    setenv("PATH", withOpener.c_str(), 1);
    missing.Flush();
    const std::string prefix = "Unable to start xdg-open for ";
    const std::string logged = missing.All().ToStdString();
    const size_t at = logged.find(prefix);
    ASSERT_NE(at, std::string::npos) << logged;
    const std::string copy = logged.substr(at + prefix.size(), logged.find('\n', at) - at - prefix.size());
    EXPECT_EQ(wxFileName(copy).GetFullName(), "plan.png");
    wxFileName::Rmdir(wxFileName(copy).GetPath(), wxPATH_RMDIR_RECURSIVE);

    choice = 2;
    m_Files.answer = m_Dir.File("saved.png");
    Click(editor);
    EXPECT_EQ(m_Files.asked, (std::vector<wxString>{"Save to a file|" + m_Dir.Path() + "|plan.png"}));
    EXPECT_EQ(CTempDir::ReadFile(m_Dir.File("saved.png")), bytes);
    EXPECT_FALSE(editor->IsModified());
}

// Removing the attachment brings the link back to "Add..." and the save drops ATTACH and the
// thumbnail.
TEST_F(EditorAttachmentTest, RemovingTheAttachment)
{
    const wxString picked = m_Dir.File("plan.png");
    ASSERT_TRUE(CTempDir::WriteFile(picked, Png(40, 20)));
    const std::string uid = SaveWith(picked);
    CDialogComponent* editor = CControlWindow::OpenEventDialog(uid, nullptr, false, wxString());
    ASSERT_NE(editor, nullptr);
    Press(editor, CDialogComponent::ID_PAGE_ADDITIONAL);
    SaveShot(editor, "editor-attachment");
    Command(editor, wxEVT_BUTTON, Field<wxWindow>(editor, 1085)->GetId());
    EXPECT_EQ(Link(editor)->GetLabel(), "Add...");
    EXPECT_TRUE(Link(editor)->IsEnabled());
    Field<wxTextCtrl>(editor, 1000)->SetValue("Without");
    Press(editor, CDialogComponent::ID_OK);
    PumpEvents(10);
    ASSERT_TRUE(WaitFor([&] { return Holds("Home", "SUMMARY:Without"); }));
    const std::vector<std::string> lines = LinesOf("Home", "VEVENT", uid);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("ATTACH", 0) != 0 && line.rfind("X-TOSKAVELIN-THUMBNAIL", 0) != 0) << line;
}
