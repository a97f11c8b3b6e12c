// Categories and appearances of XML skins: category appearances, the template with its
// settings, the setting values of custom categories put into the template, the pictures made
// for them and "[None]". No display.
#include <memory>

#include <gtest/gtest.h>

#include "SkinXMLFixture.h"

namespace
{
// Fixture for tests that need stored category values beside the skin. Categories() goes before
// Load(): the manager must hold the user's values when the skin is read. Load() then lets LoadSkin
// register the template's settings with the same manager, and ReadCategories joins both into
// appearances.
class SkinXMLCategoriesTest : public SkinXMLTest
{
protected:
    void SetUp() override
    {
        // The pointer is set after the base set-up and cleared in TearDown, before m_Manager dies
        // with the fixture, so the context is not left with a dangling pointer.
        SkinXMLTest::SetUp();
        m_Context.m_Categories = &m_Manager;
    }
    void TearDown() override { m_Context.m_Categories = nullptr; }

    // The custom categories of the skin "Glass" and their stored values, as the user left them.
    void Categories(const std::string& ini)
    {
        // ASSERT_TRUE returns from this helper alone: if the write fails, the reload is skipped
        // but the calling test runs on.
        ASSERT_TRUE(CTempDir::WriteFile(m_Settings.File("categories.ini"), ini));
        m_Manager.ReloadCustomCategories();
    }

    // Loads the skin of the body (registering the template's settings) and reads its categories.
    std::unique_ptr<CSkinXML> Load(const std::string& body)
    {
        Write("skin.xml", Skin(body));
        auto skin = FolderSkin();
        // EXPECT and not ASSERT, since the ASSERT macros can return only from a function whose
        // type is void.
        EXPECT_TRUE(skin->LoadSkin(false));
        skin->ReadCategories(false);
        return skin;
    }

    // Declared before m_Manager, which is built from its path. Members are destroyed in reverse
    // order, so the folder also outlives the manager.
    CTempDir m_Settings;
    CCategoryManager m_Manager{m_Settings.Path()};
};

// Three settings, of which the nameless one is dropped, and three appearances: two for target 1
// and one for target 2 that has no element. With Icon=work.png the text "day.#Icon#" becomes
// "day.work.png".
const char* const c_Template =
    "<categories><template>"
    "<setting name=\"TextColor\" type=\"color\" default=\"1,2,3,255\" description=\"Text\"/>"
    "<setting name=\"Icon\" type=\"image\" path=\"icons\"/>"
    "<setting default=\"unnamed\"/>"
    "<appearance target=\"1\" showalways=\"1\" element=\"#Icon#\"/>"
    "<appearance target=\"1\" element=\"day.#Icon#\" color=\"#TextColor#\" priority=\"10+5\"/>"
    "<appearance target=\"2\" color=\"#TextColor#\"/>"
    "</template></categories>";
}   // namespace

TEST_F(SkinXMLCategoriesTest, AppearanceAttributes)
{
    auto skin = Load("<categories><category id=\"Work\">"
                     "<appearance element=\"e\" priority=\"10+5\" visible=\"0\" padding=\"1,2\" offset=\"1,2,3\" "
                     "margins=\" 4, x,6,7,8\" align=\"bottom-right\" scaling=\"tile\" layer=\"\" indent=\"x\" "
                     "effect=\"Shadow\" window=\"Calendar\"/>"
                     "<appearance element=\"f\" priority=\"\" effect=\"border\" effectoffset=\"3\" effectblur=\"2\"/>"
                     "<appearance priority=\"1\"/>"
                     "</category><category id=\"Work\"><appearance element=\"g\"/></category></categories>");
    const CAppearanceItemArray items = skin->GetCategoryAppearances().FindCategory("Work");
    // Of the four appearances the one with nothing but a priority is dropped, as it has no
    // element, so "g" of the second node moves up to index 2.
    ASSERT_EQ(items.size(), 3u);
    const AppearanceItem& a = *items[0];
    EXPECT_EQ(a.priority, 15);
    EXPECT_EQ(a.visible, 0);
    // The node has no target attribute; -1 stands for that.
    EXPECT_EQ(a.target, -1);
    EXPECT_EQ(a.window, "Calendar");
    // Number lists are fitted to a fixed length. Padding "1,2" is filled up with zeros to four
    // numbers, offset "1,2,3" is cut to two, and in margins the blanks are skipped, "x" counts as
    // 0 and the fifth number is dropped.
    EXPECT_EQ(CUtil::CreateInts(a.padding), "1,2,0,0");
    EXPECT_EQ(CUtil::CreateInts(a.offset), "1,2");
    EXPECT_EQ(CUtil::CreateInts(a.margins), "4,0,6,7");
    EXPECT_EQ(a.align, ALIGN_BOTTOM_RIGHT);
    EXPECT_EQ(a.scaling, SCALING_TILE);
    // An empty attribute and a wrong one differ: layer="" gives 1, while indent="x" gives 0.
    EXPECT_EQ(a.layer, 1);
    EXPECT_EQ(a.indent, 0);
    EXPECT_EQ(a.effect, EFFECT_SHADOW);
    EXPECT_EQ(a.effectOffset, wxPoint(1, 1));
    EXPECT_EQ(a.color, "255,255,255,255");
    EXPECT_EQ(a.linkColor, "200,200,255,255");
    EXPECT_EQ(a.effectColor, "0,0,0,255");
    const AppearanceItem& b = *items[1];
    EXPECT_EQ(b.priority, 1);
    EXPECT_EQ(b.align, ALIGN_CENTER);
    EXPECT_EQ(b.effect, EFFECT_BORDER);
    // A given offset does not mix with the default (1,1) seen on the first item: "3" alone leaves
    // y at 0.
    EXPECT_EQ(b.effectOffset, wxPoint(3, 0));
    EXPECT_EQ(b.effectBlur, 2);
    EXPECT_EQ(items[2]->element, "g");   // a second category of the id adds to the slot
}

TEST_F(SkinXMLCategoriesTest, AnAppearanceWithoutElementIsLeftOutOfACategoryOnly)
{
    // Work is known through this stored section alone; no node of the skin names it.
    Categories("[Glass/Work]\nTextColor=10,20,30,255\n");
    CLogCapture log;
    auto skin = Load("<categories><category id=\"Home\"><appearance color=\"1,1,1\"/></category></categories>" +
                     std::string(c_Template));
    log.Flush();
    EXPECT_TRUE(log.Contains("The appearance node for \"category\" () doesn't have any element.")) << log.All();
    EXPECT_FALSE(skin->GetCategoryAppearances().HasAppearance("Home"));
    // The template's appearance without element (target 2) stays.
    EXPECT_EQ(skin->GetCategoryAppearances().FindCategory("Work").size(), 3u);
}

TEST_F(SkinXMLCategoriesTest, TemplateSettingsAreRegisteredWhileLoading)
{
    Write("skin.xml", Skin(c_Template));
    auto skin = FolderSkin();
    ASSERT_TRUE(skin->LoadSkin(false));
    const CCustomCategorySettingArray& settings = m_Manager.GetAllCategorySettings("Glass");
    // The third setting of the template has no name and is not registered.
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0]->strName, "TextColor");
    EXPECT_EQ(settings[0]->strType, "color");
    EXPECT_EQ(settings[0]->strDefault, "1,2,3,255");
    EXPECT_EQ(settings[0]->strDescription, "Text");
    // The path ends in a slash in both cases: a missing path becomes "/", and "icons" becomes
    // "icons/".
    EXPECT_EQ(settings[0]->strPath, "/");
    EXPECT_EQ(settings[1]->strType, "image");
    EXPECT_EQ(settings[1]->strPath, "icons/");
    // Nothing is drawn from settings alone.
    EXPECT_TRUE(skin->GetCategoryAppearances().GetAllCategoryNames().empty());
}

TEST_F(SkinXMLCategoriesTest, ATemplateValueTakesTheCategorysSettingOrItsDefault)
{
    // Home stores no TextColor, so its color must come from the template's default, while Work
    // overrides it.
    Categories("[Glass/Work]\nTextColor=10,20,30,255\nIcon=work.png\n[Glass/Home]\nIcon=home.png\n");
    // Just work.png exists in the skin's folder. That makes the two pictures below take different
    // ways to their location.
    Write("work.png", "picture");
    auto skin = Load(c_Template);
    const CAppearanceItemArray work = skin->GetCategoryAppearances().FindCategory("Work");
    ASSERT_EQ(work.size(), 3u);
    EXPECT_EQ(work[0]->element, "work.png");
    EXPECT_EQ(work[1]->element, "day.work.png");
    EXPECT_EQ(work[1]->color, "10,20,30,255");
    EXPECT_EQ(work[1]->priority, 15);
    const CAppearanceItemArray home = skin->GetCategoryAppearances().FindCategory("Home");
    ASSERT_EQ(home.size(), 3u);
    EXPECT_EQ(home[1]->color, "1,2,3,255");
    // The pictures the skin lacks are made: from the skin's folder, else the icon folder.
    ASSERT_TRUE(skin->CheckElement("work.png"));
    const wxString location = skin->GetElement("work.png")->Get("file");
    EXPECT_TRUE(location.StartsWith("file:") && location.EndsWith(m_Dir.Path() + "/work.png")) << location;
    ASSERT_TRUE(skin->CheckElement("home.png"));
    EXPECT_EQ(skin->GetElement("home.png")->Get("file"), "file:///home.png");
}

TEST_F(SkinXMLCategoriesTest, NoneRemovesTheDayAppearance)
{
    struct Row
    {
        const char* name;
        const char* appearances;
        size_t left;
        // Expected ignoreDefault of the item whose element is "icon.png".
        int iconIgnoresDefault;   // -1: no icon among the appearances left
    };
    // Order decides. In the first row the icon is already there when the day appearance is
    // removed, so it gets ignoreDefault 1 and two items are left. In the second the icon comes
    // later and keeps 0. In the third "[None]" sits on target 2, so nothing is removed.
    const Row rows[] = {
        {"icon before the day",
         "<appearance target=\"1\" showalways=\"1\" element=\"icon.png\"/>"
         "<appearance target=\"1\" element=\"#Icon#\"/><appearance target=\"2\" element=\"row\"/>",
         2, 1},
        {"day before the icon",
         "<appearance target=\"1\" element=\"#Icon#\"/><appearance target=\"1\" showalways=\"1\" element=\"icon.png\"/>",
         1, 0},
        {"no day appearance",
         "<appearance target=\"1\" showalways=\"1\" element=\"icon.png\"/><appearance target=\"2\" element=\"#Icon#\"/>",
         2, 0},
    };
    for (const Row& row : rows)
    {
        Categories("[Glass/Work]\nIcon=[None]\n");
        CTempDir dir;
        Write("skin.xml",
              Skin("<categories><template><setting name=\"Icon\"/>" + std::string(row.appearances) +
                   "</template></categories>"),
              dir.Path());
        auto skin = FolderSkin(dir.Path());
        ASSERT_TRUE(skin->LoadSkin(false));
        skin->ReadCategories(false);
        const CAppearanceItemArray items = skin->GetCategoryAppearances().FindCategory("Work");
        EXPECT_EQ(items.size(), row.left) << row.name;
        // "[None]" is a marker and no picture: even where the appearance stays, as in the third
        // row, no element is made for it.
        EXPECT_FALSE(skin->CheckElement("[None]")) << row.name;
        EXPECT_TRUE(skin->CheckElement("icon.png")) << row.name;
        for (const AppearanceItem* item : items)
        {
            // Fails just when all three conditions meet in one item. The third row keeps an item
            // with the element "[None]", but its target is 2.
            EXPECT_NE(item->element == "[None]" && item->target == 1 && item->showAlways == 0, true) << row.name;
            if (item->element == "icon.png")
            {
                EXPECT_EQ(item->ignoreDefault, row.iconIgnoresDefault) << row.name;
            }
        }
    }
}

TEST_F(SkinXMLCategoriesTest, ZipPicturesAndTheLastTemplate)
{
    Categories("[Glass/Work]\nIcon=#zip:/icons/a.png\n");
    // The blank and the number sign must be escaped in the location; a bare "#" would be taken for
    // the start of the part inside the archive.
    const wxString archive = m_Dir.File("Glass #1.qxskin");
    WriteZip(archive,
             {{"skin.xml", Skin("<categories><template><setting name=\"Old\"/>"
                                "<appearance element=\"old\"/></template></categories>")},
              {"addon.xml", Skin("<categories><template><setting name=\"Icon\"/>"
                                 "<appearance target=\"4\" element=\"#Icon#\"/></template></categories>")},
              {"icons/a.png", "picture"}});
    CSkinXML skin(archive, "Glass", true);
    ASSERT_TRUE(skin.LoadSkin(false));
    skin.ReadCategories(false);
    const CCustomCategorySettingArray& settings = m_Manager.GetAllCategorySettings("Glass");
    // The add-on is read after skin.xml and its template replaces the first one whole: "Old" is
    // gone from the settings, and the appearance "old" from the category.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->strName, "Icon");
    const CAppearanceItemArray work = skin.GetCategoryAppearances().FindCategory("Work");
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0]->target, 4);
    ASSERT_TRUE(skin.CheckElement("#zip:/icons/a.png"));
    const wxString location = skin.GetElement("#zip:/icons/a.png")->Get("file");
    EXPECT_TRUE(location.EndsWith("Glass%20%231.qxskin#zip:/icons/a.png")) << location;
    wxFileSystem fileSystem;
    // Opening the location shows that the escaped name still leads to the entry. The caller owns
    // the returned file.
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location));
    EXPECT_TRUE(file) << location;
}
