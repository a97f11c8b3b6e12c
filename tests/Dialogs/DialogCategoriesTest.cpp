// The categories dialog in a real window, on a skin folder, a zipped skin, a categories file and
// settings of the test's own: the pictures its image settings offer (and those it refuses), the
// category list and its buttons, what each kind of value row shows and stores, and what OK and
// Cancel hand back to the opener.
#include <memory>
#include <unistd.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogCategories.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContext.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ZipFixture.h"

namespace
{
class CCategoriesAppContext : public CAppContext
{
public:
    CCategoryManager* GetCategoryManager() override { return categories; }
    CConfig* GetConfig() override { return config; }
    CSkinManager* GetSkinManager() override { return skins; }
    CCategoryManager* categories = nullptr;
    CConfig* config = nullptr;
    CSkinManager* skins = nullptr;
};

class CCategoriesWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    wxString GetApplicationTitle() override { return "Toskavelin"; }
    CConfig* config = nullptr;
};

std::unique_ptr<CustomCategorySetting> Setting(const char* name, const char* type, const char* defaultValue,
                                               const char* values = "", const char* path = "")
{
    auto setting = std::make_unique<CustomCategorySetting>();
    setting->strName = name;
    setting->strType = type;
    setting->strDefault = defaultValue;
    setting->strValues = values;
    setting->strPath = path;
    setting->strDescription = "What the " + wxString(name) + " is";
    return setting;
}

// The alpha of the thumbnail's pixel.
int Alpha(const wxBitmap& bitmap, int x, int y)
{
    wxImage image = bitmap.ConvertToImage();
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}
}   // namespace

class DialogCategoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/categories.xrs");
        }();
        ASSERT_TRUE(loaded);
        m_Skins = m_Dir.Path() + "/skins";
        ASSERT_TRUE(wxFileName::Mkdir(m_Skins + "/Pics/icons", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(CTempDir::WriteFile(m_Skins + "/Pics/skin.xml", "<skin/>"));
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("settings.ini")));
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(false);
        m_Config->GetCategories() = {"Work", "Home"};
        m_Categories = std::make_unique<CCategoryManager>(m_Dir.Path());
        m_Categories->ReloadCustomCategories();
        m_App.categories = m_Categories.get();
        m_App.config = m_Config.get();
        m_App.skins = &m_SkinManager;
        m_Windows.config = m_Config.get();
        CAppContext::Install(&m_App);
        CWindowContext::Install(&m_Windows);
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Boxes.push_back(title + " " + message);
            return wxID_OK;
        };
    }
    void TearDown() override
    {
        EndDialogTest(m_Dialog);
        m_Categories.reset();
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
    }
    CDialogCategories* Open(const wxString& skin, CStringMapMap* values = nullptr, CStringSet* removed = nullptr)
    {
        EXPECT_TRUE(m_SkinManager.RescanSkins(m_Skins));
        m_Dialog = CDialogCategories::Open(nullptr, wxString(), skin, values, removed);
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Dialog->GetHandle()); });
        PumpEvents(30);
        return m_Dialog;
    }
    wxArrayString Rows() const
    {
        wxArrayString rows;
        for (int i = 0; i < m_Dialog->GetList()->GetItemCount(); ++i)
            rows.Add(m_Dialog->GetList()->GetItemText(i) +
                     (m_Dialog->GetList()->GetItemFont(i).GetWeight() == wxFONTWEIGHT_BOLD ? "*" : ""));
        return rows;
    }
    void Press(int id)
    {
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(m_Dialog->FindWindow(id));
        m_Dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(press);
        PumpEvents(20);
    }
    // Gives the row the value as the grid's editor does, with the change event it sends.
    void Change(const wxString& row, const wxVariant& value)
    {
        CPropertyGrid* grid = m_Dialog->GetGrid();
        wxPGProperty* property = grid->GetPropertyByName(row);
        ASSERT_NE(property, nullptr) << row;
        property->SetValue(value);
        wxPropertyGridEvent event(wxEVT_PG_CHANGED, CDialogCategories::ID_VALUES);
        event.SetPropertyGrid(grid);
        event.SetProperty(property);
        grid->GetEventHandler()->ProcessEvent(event);
    }

    CDialogTestContext m_Context;
    CTempDir m_Dir;
    wxString m_Skins;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CCategoryManager> m_Categories;
    CSkinManager m_SkinManager;
    CCategoriesAppContext m_App;
    CCategoriesWindowContext m_Windows;
    CDialogCategories* m_Dialog = nullptr;
    std::vector<wxString> m_Boxes;
};

// A skin folder's pictures: the pattern found anywhere in a name, in any case; a folder's files
// only (no subfolder); a later setting's picture of a name replaces an earlier one's, and one of
// the extra icon folder replaces both. Folders named with "..", absolute folders and folders or
// pictures that a link leads out of the skin are refused and logged; the thumbnails keep small
// pictures' size and shrink big ones, centred on 24 x 24.
TEST_F(DialogCategoriesTest, FolderSkinOffersItsOwnPicturesOnly)
{
    const wxString skin = m_Skins + "/Pics";
    const wxString outside = m_Dir.Path() + "/outside";
    ASSERT_TRUE(wxFileName::Mkdir(skin + "/flags", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(skin + "/icons/sub.png", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(outside, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(m_Dir.Path() + "/extra", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const auto& [file, width, height] : {std::make_tuple("icons/star.png", 10, 10),
                                              std::make_tuple("icons/Moon.PNG", 48, 24),
                                              std::make_tuple("icons/a.png.bak", 4, 4),
                                              std::make_tuple("icons/flag.png", 4, 4),
                                              std::make_tuple("flags/flag.png", 6, 6)})
        ASSERT_TRUE(CTempDir::WriteFile(skin + "/" + file, BlackPng(width, height)));
    ASSERT_TRUE(CTempDir::WriteFile(skin + "/icons/notes.txt", "no picture"));
    ASSERT_TRUE(CTempDir::WriteFile(skin + "/icons/broken.png", "no picture either"));
    ASSERT_TRUE(CTempDir::WriteFile(outside + "/secret.png", BlackPng(2, 2)));
    ASSERT_TRUE(CTempDir::WriteFile(outside + "/other.png", BlackPng(2, 2)));
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.Path() + "/extra/sun.png", BlackPng(3, 3)));
    ASSERT_EQ(symlink((outside + "/secret.png").fn_str(), (skin + "/icons/linked.png").fn_str()), 0);
    ASSERT_EQ(symlink(outside.fn_str(), (skin + "/away").fn_str()), 0);
    m_Categories->AddCategorySetting("Pics", Setting("Icon", "image", "", "", "icons/"));
    m_Categories->AddCategorySetting("Pics", Setting("Flag", "image", "", "flag", "flags\\"));
    m_Categories->AddCategorySetting("Pics", Setting("Up", "image", "", "", "../outside/"));
    m_Categories->AddCategorySetting("Pics", Setting("Root", "image", "", "", (outside + "/").c_str()));
    m_Categories->AddCategorySetting("Pics", Setting("Away", "image", "", "", "away/"));
    m_Categories->AddCategorySetting("Pics", Setting("Colour", "color", "1,2,3"));
    m_Config->CustomCategoryIconPath = m_Dir.Path() + "/extra";
    CLogCapture log;
    Open("Pics");

    wxArrayString found;
    for (const auto& [name, image] : m_Dialog->GetImages())
        found.Add(name + "=" + image->strFilePath + "@" + image->strSetting);
    EXPECT_EQ(wxJoin(found, ' '), "Moon.PNG=icons/Moon.PNG@Icon a.png.bak=icons/a.png.bak@Icon "
                                  "flag.png=flags/flag.png@Flag star.png=icons/star.png@Icon sun.png=sun.png@");
    log.Flush();
    for (const char* refused : {"\"../outside/\" of the category setting \"Up\" is refused",
                                "of the category setting \"Root\" is refused",
                                "\"away/\" of the category setting \"Away\" is refused", "linked.png is refused"})
        EXPECT_TRUE(log.Contains(refused)) << refused << "\n" << log.All();
    EXPECT_FALSE(log.Contains("other.png"));

    const CCategoryImageMap& images = m_Dialog->GetImages();
    const wxBitmap& moon = images.at("Moon.PNG")->bitmap;   // 48 x 24 -> 24 x 12, 6 from the top
    ASSERT_EQ(moon.GetWidth(), 24);
    ASSERT_EQ(moon.GetHeight(), 24);
    EXPECT_EQ(Alpha(moon, 12, 5), 0);
    EXPECT_EQ(Alpha(moon, 12, 6), 255);
    EXPECT_EQ(Alpha(moon, 12, 17), 255);
    EXPECT_EQ(Alpha(moon, 12, 18), 0);
    const wxBitmap& star = images.at("star.png")->bitmap;   // 10 x 10 kept, 7 from the left and top
    EXPECT_EQ(Alpha(star, 6, 12), 0);
    EXPECT_EQ(Alpha(star, 7, 7), 255);
    EXPECT_EQ(Alpha(star, 16, 16), 255);
    EXPECT_EQ(Alpha(star, 17, 12), 0);
}

// A zipped skin's pictures come from its archive, the first entry of a name winning, whether
// the setting's folder is written with "/" or "\"; an entry that is no plain name inside the
// archive (a link, a name with "..") is refused and logged.
TEST_F(DialogCategoriesTest, ZippedSkinOffersItsArchivePictures)
{
    ASSERT_TRUE(WriteZipFixture(m_Skins + "/Zipped.qxskin",
                                {{"skin.xml", "<skin/>"},
                                 {"icons/flag.png", BlackPng(4, 4)},
                                 {"icons/Ball.png", BlackPng(30, 60)},
                                 {"more/flag.png", BlackPng(5, 5)},
                                 {"icons/away.png", "/etc/passwd", 1, "", true},
                                 {"icons/../../up.png", BlackPng(2, 2)}}));
    m_Categories->AddCategorySetting("Zipped", Setting("One", "image", "", "", "icons\\"));
    m_Categories->AddCategorySetting("Zipped", Setting("Two", "image", "", "", "more/"));
    CLogCapture log;
    Open("Zipped");
    wxArrayString found;
    for (const auto& [name, image] : m_Dialog->GetImages())
        found.Add(name + "=" + image->strFilePath + "@" + image->strSetting);
    EXPECT_EQ(wxJoin(found, ' '), "Ball.png=#zip:/icons/Ball.png@One flag.png=#zip:/icons/flag.png@One");
    log.Flush();
    EXPECT_TRUE(log.Contains("\"icons/away.png\" of the skin")) << log.All();
    EXPECT_TRUE(log.Contains("\"icons/../../up.png\" of the skin")) << log.All();
    const wxBitmap& ball = m_Dialog->GetImages().at("Ball.png")->bitmap;   // 30 x 60 -> 12 x 24
    EXPECT_EQ(Alpha(ball, 5, 12), 0);
    EXPECT_EQ(Alpha(ball, 6, 12), 255);
    EXPECT_EQ(Alpha(ball, 17, 12), 255);
    EXPECT_EQ(Alpha(ball, 18, 12), 0);
}

// The list: every category of the settings, the skin's stored ones and the opener's pending
// ones, sorted, bold where a category has values of its own. Selecting a row shows one value
// row per setting; Remove selects the row at the same place (the last when the last went),
// and removing the last category empties the grid and disables both buttons; Clear empties a
// category's values. Names are refused when empty, with "/" or when listed in another case;
// adding a removed name brings it back. OK hands the lists back, Cancel leaves them.
TEST_F(DialogCategoriesTest, ListAddRemoveClearAndTheHandBack)
{
    m_Categories->AddCategorySetting("Pics", Setting("Colour", "color", "10,20,30"));
    m_Categories->AddCategorySetting("Pics", Setting("Day_size", "integer", "3"));
    CStringMapMap pending{{"Mine", {{"CustomCategory", "true"}}}, {"Work", {{"Colour", "1,2,3,4"}}}};
    CStringSet removed{"Gone"};
    Open("Pics", &pending, &removed);
    EXPECT_EQ(m_Dialog->GetTitle(), "Categories .:. Pics .:. Toskavelin");
    EXPECT_EQ(wxJoin(Rows(), ' '), "Home Mine* Work*");
    EXPECT_FALSE(m_Dialog->GetRemoveButton()->IsEnabled());
    EXPECT_EQ(m_Dialog->GetGrid()->GetRoot()->GetChildCount(), 0u);

    m_Dialog->SelectItem(1);   // Mine: only its mark, so the defaults show, and Clear is enabled
    EXPECT_EQ(m_Dialog->GetGrid()->GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(m_Dialog->GetGrid()->GetPropertyByName("Day_size")->GetLabel(), "Day size");
    EXPECT_EQ(m_Dialog->GetGrid()->GetPropertyByName("Day_size")->GetValue().GetLong(), 3);
    EXPECT_TRUE(m_Dialog->GetClearButton()->IsEnabled());
    Press(CDialogCategories::ID_CLEAR);
    EXPECT_TRUE(m_Dialog->GetValues().at("Mine").empty());
    EXPECT_FALSE(m_Dialog->GetClearButton()->IsEnabled());
    EXPECT_EQ(wxJoin(Rows(), ' '), "Home Mine Work*");

    for (const auto& [name, box] :
         {std::make_pair("", "You must give a name for the category."),
          std::make_pair("a/b", "It's not allowed to use the '/'-character in the name."),
          std::make_pair("work", "A category called \"work\" already exists.")})
    {
        m_Boxes.clear();
        EXPECT_FALSE(m_Dialog->AddCategory(name));
        ASSERT_EQ(m_Boxes.size(), 1u) << name;
        EXPECT_EQ(m_Boxes[0], wxString("Unable to create the category! ") + box);
    }
    EXPECT_TRUE(m_Dialog->AddCategory("Gone"));
    EXPECT_EQ(m_Dialog->GetRemoved().count("Gone"), 0u);
    EXPECT_EQ(m_Dialog->GetValues().at("Gone").at("CustomCategory"), "true");
    EXPECT_EQ(wxJoin(Rows(), ' '), "Home Mine Work* Gone");
    EXPECT_EQ(m_Dialog->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);

    m_Dialog->SelectItem(1);
    Press(CDialogCategories::ID_REMOVE);   // Mine goes; Work takes its place
    EXPECT_EQ(wxJoin(Rows(), ' '), "Home Work* Gone");
    EXPECT_EQ(m_Dialog->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_EQ(m_Dialog->GetRemoved().count("Mine"), 1u);
    m_Dialog->SelectItem(2);
    Press(CDialogCategories::ID_REMOVE);   // the last goes; the new last is selected
    EXPECT_EQ(m_Dialog->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    // The keyboard's Delete removes the selected row as the button does.
    m_Dialog->GetList()->SetFocus();
    PumpEvents(20);
    SendKey(m_Dialog->GetList(), GDK_KEY_Delete);
    PumpEvents(20);
    Press(CDialogCategories::ID_REMOVE);
    EXPECT_EQ(m_Dialog->GetList()->GetItemCount(), 0);
    EXPECT_EQ(m_Dialog->GetGrid()->GetRoot()->GetChildCount(), 0u);
    EXPECT_FALSE(m_Dialog->GetRemoveButton()->IsEnabled());
    EXPECT_FALSE(m_Dialog->GetClearButton()->IsEnabled());

    // Cancel: the opener's lists stay as they were.
    Press(wxID_CANCEL);
    m_Dialog = nullptr;
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_EQ(removed, CStringSet{"Gone"});

    // OK hands both back.
    Open("Pics", &pending, &removed);
    m_Dialog->SelectItem(0);
    Press(CDialogCategories::ID_REMOVE);
    EXPECT_TRUE(m_Dialog->AddCategory("Fresh"));
    Press(wxID_OK);
    m_Dialog = nullptr;
    EXPECT_EQ(removed, (CStringSet{"Home", "Gone"}));
    EXPECT_EQ(pending.count("Home"), 0u);
    EXPECT_EQ(pending.at("Fresh").at("CustomCategory"), "true");
    EXPECT_EQ(pending.at("Work").at("Colour"), "1,2,3,4");
    EXPECT_EQ(pending.count("Gone"), 0u);
}

// What each kind of value row shows first and stores after a change: a colour always with
// alpha 255, a list entry's value part ("High:3;Low:1" with 1 shows Low), a picture's file path
// or nothing for the empty entry, the text of a text row; the row turns bold but Clear waits
// for the row to be selected again.
TEST_F(DialogCategoriesTest, ValueRowsShowAndStore)
{
    ASSERT_TRUE(CTempDir::WriteFile(m_Skins + "/Pics/icons/star.png", BlackPng(4, 4)));
    m_Categories->AddCategorySetting("Pics", Setting("Colour", "color", "10,20,30,40"));
    m_Categories->AddCategorySetting("Pics", Setting("Weight", "list", "1", "High:3;Low:1;Plain"));
    m_Categories->AddCategorySetting("Pics", Setting("Picture", "image", "icons/star.png", "", "icons/"));
    m_Categories->AddCategorySetting("Pics", Setting("Note", "text", "hello"));
    m_Categories->AddCategorySetting("Pics", Setting("Size", "integer", "  -7px"));
    CStringMapMap pending;
    Open("Pics", &pending);
    m_Dialog->SelectItem(0);   // Home, without values of its own
    CPropertyGrid* grid = m_Dialog->GetGrid();
    EXPECT_EQ(CDialogCategories::GetRowColour(grid->GetPropertyByName("Colour")->GetValue()), wxColour(10, 20, 30));
    EXPECT_EQ(grid->GetPropertyByName("Weight")->GetValueAsString(), "Low");
    EXPECT_EQ(grid->GetPropertyByName("Picture")->GetValueAsString(), "star.png");
    EXPECT_EQ(grid->GetPropertyByName("Note")->GetValueAsString(), "hello");
    EXPECT_EQ(grid->GetPropertyByName("Size")->GetValue().GetLong(), -7);
    EXPECT_EQ(grid->GetPropertyByName("Note")->GetHelpString(), "What the Note is");

    wxVariant red;
    red << wxColour(200, 0, 0);
    Change("Colour", red);
    Change("Weight", 0L);    // High
    Change("Picture", 1L);   // the empty entry
    Change("Note", wxString("changed"));
    const CStringMap& values = m_Dialog->GetValues().at("Home");
    EXPECT_EQ(values.at("Colour"), "200,0,0,255");
    EXPECT_EQ(values.at("Weight"), "3");
    EXPECT_EQ(values.at("Picture"), "");
    EXPECT_EQ(values.at("Note"), "changed");
    EXPECT_EQ(wxJoin(Rows(), ' '), "Home* Work");
    EXPECT_FALSE(m_Dialog->GetClearButton()->IsEnabled());
    Change("Picture", 0L);
    EXPECT_EQ(m_Dialog->GetValues().at("Home").at("Picture"), "icons/star.png");
    m_Dialog->SelectItem(0);
    EXPECT_TRUE(m_Dialog->GetClearButton()->IsEnabled());
    SaveShot(m_Dialog, "categories");
}
