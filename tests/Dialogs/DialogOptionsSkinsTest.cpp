// The options dialog's Skins page in a real window, on our two default skins and a test skin of
// its own: the two trees, activating skins and windows, numbering copies of a window, removing
// them, what OK stores as the active skins, and the skin's description page, whose texts are
// escaped, whose links open only on the web and whose picture must lie inside the skin.
#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlwin.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContext.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace
{
// The program's skins are our default skins where the source tree keeps them; the user's
// skins and the settings folder are the test's own.
class CSkinsPageSkinContext : public CDialogTestContext
{
public:
    wxString GetPath(PATH_TYPE type) override
    {
        switch (type)
        {
        case PATH_SKINS_PROGRAM: return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/skins/";
        case PATH_SKINS_CONFIG: return root + "/user/";
        case PATH_CONFIG: return root + "/settings/";
        default: return CDialogTestContext::GetPath(type);
        }
    }
    CConfig* GetConfig() override { return config; }
    wxString root;
    CConfig* config = nullptr;
};

class CSkinsPageAppContext : public CAppContext
{
public:
    CConfig* GetConfig() override { return config; }
    CSkinManager* GetSkinManager() override { return skins; }
    void LaunchBrowser(const wxString& url) override { opened.push_back(url); }
    CConfig* config = nullptr;
    CSkinManager* skins = nullptr;
    std::vector<wxString> opened;
};

class CSkinsPageWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    wxString GetApplicationTitle() override { return "Toskavelin"; }
    CConfig* config = nullptr;
};

void LoadLayouts()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/options.xrs");
    }();
    ASSERT_TRUE(loaded);
}

// The test skin: three windows of which "Agenda" is a default one, a tooltip, and texts that
// must never reach the description page as markup.
const char* const kTesterSkin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin version=\"1.0\">"
    "<info><version>2 &lt;beta&gt;</version><author>Ann &amp; Bob</author><email>ann@example.org</email>"
    "<homepage>javascript:alert(1)</homepage>"
    "<comment>&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=\"file:///etc/passwd\"&gt;look&lt;/a&gt;</comment>"
    "<history><version value=\"&lt;i&gt;1&lt;/i&gt;\">First &lt;img src=x&gt;</version></history>"
    "<screenshot>../outside.png</screenshot></info>"
    "<tooltip/>"
    "<window id=\"Agenda\" default=\"1\"/><window id=\"Clock\"/><window id=\"Notes\"/>"
    "</skin>\n";
}   // namespace

class DialogOptionsSkinsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadLayouts();
        m_SkinContext.root = m_Dir.Path();
        for (const char* folder : {"user/Tester", "settings"})
            wxFileName::Mkdir(m_Dir.Path() + "/" + folder, 0700, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(CTempDir::WriteFile(m_Dir.Path() + "/user/Tester/skin.xml", kTesterSkin));
        ASSERT_TRUE(m_Skins.RescanSkins());
        m_App.skins = &m_Skins;
        CAppContext::Install(&m_App);
        CWindowContext::Install(&m_Windows);
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Boxes.push_back(title + ": " + message);
            return m_Answer;
        };
    }
    void TearDown() override
    {
        EndDialogTest(m_Dialog);
        Unload();
    }
    void Unload()
    {
        m_App.config = m_Windows.config = m_SkinContext.config = nullptr;
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
    }
    void Load(const std::string& text)
    {
        Unload();
        if (!text.empty())
        {
            ASSERT_TRUE(CTempDir::WriteFile(m_Dir.Path() + "/settings.ini", text));
        }
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.Path() + "/settings.ini"));
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(true);
        m_App.config = m_Windows.config = m_SkinContext.config = m_Config.get();
    }
    void Open(const std::string& settings)
    {
        Load(settings);
        m_Dialog = new CDialogOptions();
        m_Dialog->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Dialog->GetHandle()); });
        Press(CDialogOptions::ID_PAGE_SKINS);
    }
    void Press(int id)
    {
        wxWindow* button = m_Dialog->FindWindow(id);
        ASSERT_NE(nullptr, button) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        PumpEvents(10);
    }
    void PressOk()
    {
        Press(CDialogOptions::ID_OK);
        m_Dialog = nullptr;
        PumpEvents(20);
    }
    // The active skins the settings file holds, as "skin::window".
    std::vector<wxString> StoredActiveSkins()
    {
        Load(std::string());
        std::vector<wxString> names;
        for (const auto& entry : m_Config->GetActiveSkins())
            names.push_back(entry->skin + "::" + entry->window);
        return names;
    }
    // A tree's rows below the row, depth first, each indented by two spaces a level.
    static std::vector<wxString> Rows(wxTreeCtrl* tree, wxTreeItemId row = wxTreeItemId(), int depth = 0)
    {
        std::vector<wxString> rows;
        if (!row.IsOk())
            row = tree->GetRootItem();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(row, cookie); child.IsOk(); child = tree->GetNextChild(row, cookie))
        {
            rows.push_back(wxString(' ', 2 * depth) + tree->GetItemText(child));
            for (const wxString& below : Rows(tree, child, depth + 1))
                rows.push_back(below);
        }
        return rows;
    }
    static wxTreeItemId Find(wxTreeCtrl* tree, const wxString& path)
    {
        wxTreeItemId row = tree->GetRootItem();
        for (const wxString& label : wxSplit(path, '/', 0))
        {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = tree->GetFirstChild(row, cookie);
            while (child.IsOk() && tree->GetItemText(child) != label)
                child = tree->GetNextChild(row, cookie);
            if (!child.IsOk())
                return child;
            row = child;
        }
        return row;
    }
    void SelectAvailable(const wxString& path)
    {
        wxTreeItemId row = Find(m_Dialog->GetAvailableSkins(), path);
        ASSERT_TRUE(row.IsOk()) << path;
        m_Dialog->GetAvailableSkins()->SelectItem(row);
        PumpEvents(10);
    }
    void SelectActive(std::initializer_list<const char*> paths)
    {
        wxTreeCtrl* tree = m_Dialog->GetActiveSkins();
        tree->UnselectAll();
        for (const char* path : paths)
        {
            wxTreeItemId row = Find(tree, path);
            ASSERT_TRUE(row.IsOk()) << path;
            tree->SelectItem(row);
        }
        PumpEvents(10);
    }
    // The windows group of the active tree and its rows.
    std::vector<wxString> WindowsGroup() const
    {
        const std::vector<wxString> rows = Rows(m_Dialog->GetActiveSkins());
        return std::vector<wxString>(std::find(rows.begin(), rows.end(), "Windows"), rows.end());
    }
    CTreeData* ActiveRecord(const wxString& path)
    {
        wxTreeItemId row = Find(m_Dialog->GetActiveSkins(), path);
        return row.IsOk() ? dynamic_cast<CTreeData*>(m_Dialog->GetActiveSkins()->GetItemData(row)) : nullptr;
    }
    bool Enabled(int id) { return m_Dialog->FindWindow(id) && m_Dialog->FindWindow(id)->IsEnabled(); }

    CTempDir m_Dir;
    CSkinsPageSkinContext m_SkinContext;
    CSkinsPageAppContext m_App;
    CSkinsPageWindowContext m_Windows;
    CSkinManager m_Skins;
    std::unique_ptr<CConfig> m_Config;
    CDialogOptions* m_Dialog = nullptr;
    std::vector<wxString> m_Boxes;
    int m_Answer = MESSAGE_BUTTON_YES;
};

// The simple view lists the skins alone, the first active entry's skin chosen; OK makes the
// chosen skin active with its special windows and its default ones, dropping every other
// window, and keeps the view.
TEST_F(DialogOptionsSkinsTest, SimpleViewActivatesTheChosenSkin)
{
    Open("[ActiveSkins]\nCount=2\n[ActiveSkins/Window1]\nSkin=Tester\nName=Notes\n"
         "[ActiveSkins/Window2]\nSkin=Vevavo4\nName=Calendar\n");
    EXPECT_FALSE(m_Dialog->IsAdvancedSkins());
    EXPECT_EQ((std::vector<wxString>{"Tester", "Vevavo4", "Zorerararid"}), Rows(m_Dialog->GetAvailableSkins()));
    wxTreeCtrl* available = m_Dialog->GetAvailableSkins();
    ASSERT_TRUE(available->GetSelection().IsOk());
    EXPECT_EQ("Tester", available->GetItemText(available->GetSelection()));
    EXPECT_FALSE(m_Dialog->GetActiveSkins()->IsShown());
    EXPECT_FALSE(m_Dialog->FindWindow(CDialogOptions::ID_SKINS_SETTINGS)->IsShown());
    SaveShot(m_Dialog, "options-skins-simple");
    PressOk();
    EXPECT_EQ((std::vector<wxString>{"Tester::Tooltip", "Tester::TrayIcon", "Tester::Agenda"}), StoredActiveSkins());
}

// In the advanced view each skin lists its special windows, then its windows by name; a window
// added again numbers every copy; removing one leaves the others' numbers until the next copy
// renumbers them all; a tray icon replaces the one before; OK stores the copies' numbers.
TEST_F(DialogOptionsSkinsTest, AdvancedViewNumbersTheCopiesOfAWindow)
{
    Open("[GlobalSettings]\nAdvancedSkin=1\n[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Vevavo4\nName=TrayIcon\n");
    ASSERT_TRUE(m_Dialog->IsAdvancedSkins());
    const std::vector<wxString> rows = Rows(m_Dialog->GetAvailableSkins());
    const std::vector<wxString> tester(rows.begin(), rows.begin() + 6);
    EXPECT_EQ((std::vector<wxString>{"Tester", "  Tooltip", "  TrayIcon", "  Agenda", "  Clock", "  Notes"}), tester);
    EXPECT_EQ((std::vector<wxString>{"Alarm", "Today", "Tooltip", "TrayIcon", "  Vevavo4 - TrayIcon", "Windows"}),
              Rows(m_Dialog->GetActiveSkins()));

    SelectAvailable("Tester/Notes");
    EXPECT_TRUE(Enabled(CDialogOptions::ID_SKINS_RIGHT));
    for (int i = 0; i < 3; ++i)
        Press(CDialogOptions::ID_SKINS_RIGHT);
    SelectAvailable("Tester/TrayIcon");
    Press(CDialogOptions::ID_SKINS_RIGHT);
    EXPECT_TRUE(m_Boxes.empty()) << "a window row is added without a question";
    EXPECT_EQ((std::vector<wxString>{"Alarm", "Today", "Tooltip", "TrayIcon", "  Tester - TrayIcon", "Windows",
                                     "  Tester - Notes.1", "  Tester - Notes.2", "  Tester - Notes.3"}),
              Rows(m_Dialog->GetActiveSkins()));
    for (int copy = 1; copy <= 3; ++copy)
    {
        CTreeData* data = ActiveRecord(wxString::Format("Windows/Tester - Notes.%i", copy));
        ASSERT_NE(nullptr, data) << copy;
        EXPECT_EQ(copy, data->count);
        EXPECT_EQ("Notes", data->window);
        EXPECT_TRUE(data->settings.visible);
    }
    SaveShot(m_Dialog, "options-skins-advanced");

    // Settings only for one window row.
    SelectActive({"Windows"});
    EXPECT_FALSE(Enabled(CDialogOptions::ID_SKINS_SETTINGS));
    SelectActive({"Windows/Tester - Notes.1", "Windows/Tester - Notes.3"});
    EXPECT_FALSE(Enabled(CDialogOptions::ID_SKINS_SETTINGS));
    SelectActive({"Windows/Tester - Notes.2"});
    EXPECT_TRUE(Enabled(CDialogOptions::ID_SKINS_SETTINGS));
    Press(CDialogOptions::ID_SKINS_LEFT);
    EXPECT_EQ((std::vector<wxString>{"Windows", "  Tester - Notes.1", "  Tester - Notes.3"}),
              WindowsGroup());
    SelectAvailable("Tester/Notes");
    Press(CDialogOptions::ID_SKINS_RIGHT);
    SelectAvailable("Tester/Clock");
    Press(CDialogOptions::ID_SKINS_RIGHT);
    EXPECT_EQ((std::vector<wxString>{"Windows", "  Tester - Notes.1", "  Tester - Notes.2", "  Tester - Notes.3",
                                     "  Tester - Clock"}),
              WindowsGroup());
    PressOk();
    EXPECT_EQ((std::vector<wxString>{"Tester::TrayIcon", "Tester::Notes.1", "Tester::Notes.2", "Tester::Notes.3",
                                     "Tester::Clock"}),
              StoredActiveSkins());
    EXPECT_TRUE(m_Config->AdvancedSkin.GetValue());
}

// The arrow on a skin row asks first: Cancel changes nothing, "Default" empties every group
// and adds the skin's special windows and its default windows, "All" (and Escape) all of them.
// A group row removed with the left arrow loses its windows and stays.
TEST_F(DialogOptionsSkinsTest, ActivatingAWholeSkin)
{
    Open("[GlobalSettings]\nAdvancedSkin=1\n[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Vevavo4\nName=Calendar\n");
    const struct
    {
        int answer;
        std::vector<wxString> windows;
    } cases[] = {
        {MESSAGE_BUTTON_CANCEL, {"  Vevavo4 - Calendar"}},
        {MESSAGE_BUTTON_YES, {"  Tester - Agenda"}},
        {MESSAGE_BUTTON_YES_TO_ALL, {"  Tester - Agenda", "  Tester - Clock", "  Tester - Notes"}},
        {MESSAGE_BUTTON_NO, {"  Tester - Agenda", "  Tester - Clock", "  Tester - Notes"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_Boxes.clear();
        m_Answer = c.answer;
        SelectAvailable("Tester");
        Press(CDialogOptions::ID_SKINS_RIGHT);
        ASSERT_EQ(1u, m_Boxes.size());
        EXPECT_EQ("Activate only default windows?: Do you want to activate only the default windows or all windows? "
                  "Note that activating all windows can decrease the performance.",
                  m_Boxes[0]);
        const std::vector<wxString> windows = WindowsGroup();
        EXPECT_EQ(c.windows, std::vector<wxString>(windows.begin() + 1, windows.end()));
        if (c.answer != MESSAGE_BUTTON_CANCEL)
        {
            EXPECT_TRUE(Find(m_Dialog->GetActiveSkins(), "Tooltip/Tester - Tooltip").IsOk());
        }
    }
    SelectActive({"Windows", "Windows/Tester - Clock"});
    Press(CDialogOptions::ID_SKINS_LEFT);
    EXPECT_EQ((std::vector<wxString>{"Alarm", "Today", "Tooltip", "  Tester - Tooltip", "TrayIcon", "  Tester - TrayIcon",
                                     "Windows"}),
              Rows(m_Dialog->GetActiveSkins()));
}

// The description page shows the skin's texts as text: no markup of the skin's reaches the
// page, its home page is a link only when it is a web address, and a picture outside the skin
// is not shown. Links that reach the page open only when they are web addresses.
TEST_F(DialogOptionsSkinsTest, DescriptionShowsTheSkinsTextsAsText)
{
    CLogCapture log;
    Open("[GlobalSettings]\nAdvancedSkin=1\n");
    SelectAvailable("Tester/Clock");
    log.Flush();
    const wxString text = m_Dialog->GetSkinDetails()->ToText();
    for (const char* shown : {"2 <beta>", "Ann & Bob", "javascript:alert(1)", "<b>bold</b> & <a href=\"file:///etc/passwd\">look</a>",
                              "<i>1</i> - First <img src=x>"})
        EXPECT_NE(wxNOT_FOUND, text.Find(shown)) << shown << "\n" << text;
    EXPECT_TRUE(log.Contains("The file name \"../outside.png\" is refused")) << log.All();
    SaveShot(m_Dialog, "options-skins-details");

    SkinInfo info;
    info.author = "Ann";
    info.email = "ann@example.org";
    info.homepage = "https://example.org/?a=1&b=\"2\"";
    info.comment = "<script>alert(1)</script><br>next line";
    info.screenshot = "file:///etc/passwd";
    const wxString page = CDialogOptions::BuildSkinDetails("Glass<", info, m_Dir.Path() + "/user/Tester/skin.xml");
    EXPECT_NE(wxNOT_FOUND, page.Find("<a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\">"));
    EXPECT_NE(wxNOT_FOUND, page.Find("<a href=\"mailto:ann@example.org\">Ann</a>"));
    EXPECT_NE(wxNOT_FOUND, page.Find("&lt;script&gt;alert(1)&lt;/script&gt;<br>next line"));
    EXPECT_NE(wxNOT_FOUND, page.Find("<b>Glass&lt;</b>"));
    EXPECT_EQ(wxNOT_FOUND, page.Find("<img")) << "a picture outside the skin";
    EXPECT_EQ(wxNOT_FOUND, page.Find("<script"));
    EXPECT_EQ(wxNOT_FOUND, page.Find("This is an old Toskavelin skin"));

    SkinInfo old;
    old.comment = "Only a comment";
    EXPECT_NE(wxNOT_FOUND, CDialogOptions::BuildSkinDetails("Old", old, wxString()).Find("This is an old Toskavelin skin"));

    // A link the page is asked about: only a web address reaches the browser.
    for (const char* href : {"page.html", "https://example.org/", "file:///etc/passwd", "javascript:alert(1)"})
        m_Dialog->GetSkinDetails()->OnLinkClicked(wxHtmlLinkInfo(href));
    EXPECT_EQ(std::vector<wxString>{"https://example.org/"}, m_App.opened);
}

// A skin's picture is shown only from inside the skin's folder or archive, after "." and ".."
// steps and links are resolved.
TEST(SkinImageLocationTest, OnlyInsideTheSkin)
{
    CTempDir dir;
    const wxString root = dir.Path();
    wxFileName::Mkdir(root + "/Glass/images", 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(root + "/GlassOther", 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(CTempDir::WriteFile(root + "/Glass/images/shot.png", "png"));
    ASSERT_TRUE(CTempDir::WriteFile(root + "/GlassOther/shot.png", "png"));
    ASSERT_EQ(0, symlink("/etc/passwd", (root + "/Glass/images/link.png").fn_str()));
    auto url = [](const wxString& path) { return wxFileSystem::FileNameToURL(wxFileName(path)); };
    const wxString folderSkin = root + "/Glass/skin.xml";
    const wxString archive = root + "/Glass.qxskin";
    const struct
    {
        wxString location;
        wxString skin;
        bool shown;
    } cases[] = {
        {url(root + "/Glass/images/shot.png"), folderSkin, true},
        {url(root + "/Glass/images/../images/shot.png"), folderSkin, true},
        {"file://" + root + "/Glass/../GlassOther/shot.png", folderSkin, false},
        {url(root + "/GlassOther/shot.png"), folderSkin, false},
        {url("/etc/passwd"), folderSkin, false},
        {url(root + "/Glass/images/link.png"), folderSkin, false},
        {"http://example.org/shot.png", folderSkin, false},
        {"memory:shot.png", folderSkin, false},
        {"shot.png", folderSkin, false},
        {url(archive) + "#zip:/Glass/shot.png", archive, true},
        {url(archive) + "#zip:/Glass/../../outside.png", archive, false},
        {url(archive) + "#zip:/inner.zip#zip:/shot.png", archive, false},
        {url(root + "/Other.qxskin") + "#zip:/shot.png", archive, false},
        {url(root + "/Glass/images/shot.png"), wxString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown ? c.location : wxString(), CDialogOptions::SkinImageLocation(c.location, c.skin))
            << c.location;
}
