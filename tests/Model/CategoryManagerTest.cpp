/*
 * Checks how categories are kept per skin in categories.ini, where a group such as [Glass/Home]
 * holds the values of one category and the reserved group [Glass/RemovedCategories] lists the ones
 * taken away. The fixture gives each test its own folder and a manager working on it; a test
 * writes the file, reloads, and then queries or writes through the manager. The reload has to come
 * first, even without a file, because writes fail before it. Writing a skin's values also drops
 * its removed set, so that set is written second. The last two tests merge known, skin and custom
 * categories and subtract the removed ones.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "Application/Model/CategoryManager.h"
#include "Application/Settings/Config.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace
{
class CategoryManagerTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    void WriteIni(const std::string& text) { ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("categories.ini"), text)); }
    std::string ReadIni() { return CTempDir::ReadFile(m_Dir.File("categories.ini")); }

    // Builds one template entry for AddCategorySetting. The temporary unique_ptr hands its
    // ownership over in the call, so a test keeps no pointer to the setting.
    static std::unique_ptr<CustomCategorySetting> Setting(const wxString& name, const wxString& def,
                                                          const wxString& values = "")
    {
        auto setting = std::make_unique<CustomCategorySetting>();
        setting->strName = name;
        setting->strType = "text";
        setting->strDefault = def;
        setting->strValues = values;
        return setting;
    }

    // Must stay above m_Manager: members are built in the order of declaration, and the manager's
    // initializer asks this one for its path.
    CTempDir m_Dir;
    CCategoryManager m_Manager{m_Dir.Path()};
};

// wxArrayString compares element by element, so the order of the names counts in every comparison
// with this list.
wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString list;
    for (const char* name : names)
        list.Add(name);
    return list;
}
}   // namespace

TEST_F(CategoryManagerTest, ReloadListsCustomCategoriesInFileOrderButNeverRemovedCategories)
{
    // Zeta stands before Alpha, so the expected list shows that the sorted order wins over the
    // order in the file. The deeper group must not turn up as a category of its own.
    WriteIni("[Glass/Zeta]\nColor=1,2,3,255\n"
             "[Glass/RemovedCategories]\nWork=1\n"
             "[Glass/Alpha]\nColor=4,5,6,255\n"
             "[Glass/Alpha/Deeper]\nX=1\n"
             "[Paper/RemovedCategories]\nTV=1\n");
    // The capture has to exist before the reload, whose message is looked for below.
    CLogCapture capture;
    m_Manager.ReloadCustomCategories();
    EXPECT_TRUE(capture.Contains("Category file: " + m_Manager.GetFilePath()));

    // The toolkit lists groups sorted by name.
    EXPECT_EQ(m_Manager.GetCustomCategories("Glass"), Names({"Alpha", "Zeta"}));
    // Paper has nothing but its removed list, and that reserved group does not count as a
    // category.
    EXPECT_TRUE(m_Manager.GetCustomCategories("Paper").IsEmpty());
    EXPECT_TRUE(m_Manager.GetCustomCategories("Unknown").IsEmpty());
    EXPECT_EQ(m_Manager.GetRemovedCategories("Glass"), CStringSet({"Work"}));
    EXPECT_EQ(m_Manager.GetAllCategoryValues("Glass").count("RemovedCategories"), 0u);
}

TEST_F(CategoryManagerTest, MissingOrGarbledFileGivesNoCategories)
{
    m_Manager.ReloadCustomCategories();
    EXPECT_TRUE(m_Manager.GetCustomCategories("Glass").IsEmpty());
    EXPECT_TRUE(m_Manager.GetRemovedCategories("Glass").empty());

    // Control characters, a group header without its closing bracket and a line without an equals
    // sign come before one sound group. Only that group may survive, so "Ok" is not listed.
    WriteIni("\x01\x02garbage\n[Glass/Ok\nno equals sign\n[Glass/Fine]\nA=1\n");
    CLogCapture capture;
    m_Manager.ReloadCustomCategories();
    EXPECT_EQ(m_Manager.GetValue("Glass", "Fine", "A"), "1") << capture.All();
    EXPECT_EQ(m_Manager.GetCustomCategories("Glass"), Names({"Fine"}));
}

TEST_F(CategoryManagerTest, BeforeTheFirstReloadQueriesAreEmptyAndWritesFail)
{
    // The template is filled in but the file has not been loaded, and the query below gives an
    // empty text instead of the template's default.
    m_Manager.AddCategorySetting("Glass", Setting("Color", "0,0,0,255"));
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Color"), "");
    EXPECT_TRUE(m_Manager.GetCategoryValues("Glass", "Home").empty());
    EXPECT_TRUE(m_Manager.GetRemovedCategories("Glass").empty());
    EXPECT_FALSE(m_Manager.SetRemovedCategories("Glass", {"Work"}));
    EXPECT_FALSE(m_Manager.SetAllCategoryValues("Glass", {}));
    // A refused write must not leave a file behind either.
    EXPECT_FALSE(wxFileExists(m_Manager.GetFilePath()));
}

TEST_F(CategoryManagerTest, GetValueDefaults)
{
    WriteIni("[Glass/Home]\nColor=9,9,9,255\n");
    m_Manager.ReloadCustomCategories();
    m_Manager.AddCategorySetting("Glass", Setting("Color", "0,0,0,255"));
    m_Manager.AddCategorySetting("Glass", Setting("Icon", "home.png", "\\.png$"));
    const wxString explicitDefault = "mine.png";

    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Color"), "9,9,9,255");          // stored
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Icon"), "home.png");            // template default
    // A default passed by the caller beats the template's "home.png". The full order is stored
    // value, caller's default, template default, empty text.
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Icon", &explicitDefault), "mine.png");
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Unknown"), "");
    EXPECT_EQ(m_Manager.GetSettingValues("Glass", "Icon"), "\\.png$");
    // Setting names are case-sensitive.
    EXPECT_EQ(m_Manager.GetSettingValues("Glass", "icon"), "");

    m_Manager.ClearCategorySettings("Glass");
    EXPECT_TRUE(m_Manager.GetAllCategorySettings("Glass").empty());
    EXPECT_TRUE(m_Manager.GetAllCategorySettings("NoTemplate").empty());
    // "home.png" came from the template alone, so it disappears with the template; nothing was
    // stored for Home.
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Icon"), "");
}

TEST_F(CategoryManagerTest, OverridesRoundTripThroughTheFile)
{
    m_Manager.ReloadCustomCategories();
    CStringMapMap values;
    values["Home"] = {{"Color", "10,20,30,255"}, {"Icon", "house.png"}};
    values["Work/Office"] = {{"Color", "1,1,1,255"}};   // a "/" stays inside the name
    ASSERT_TRUE(m_Manager.SetAllCategoryValues("Glass", values));
    ASSERT_TRUE(m_Manager.SetRemovedCategories("Glass", {"TV", "Calls/Phone"}));
    ASSERT_TRUE(m_Manager.SetAllCategoryValues("Paper", {{"Trips", {{"Color", "5,5,5,255"}}}}));

    // A second manager on the same folder can know the data only from the file, which proves that
    // the writes reached it.
    CCategoryManager reread(m_Dir.Path());
    reread.ReloadCustomCategories();
    wxArrayString glass = reread.GetCustomCategories("Glass");
    // The order of the groups is not under test here, so the list is sorted before the comparison.
    glass.Sort();
    EXPECT_EQ(glass, Names({"Home", "Work/Office"}));
    EXPECT_EQ(reread.GetAllCategoryValues("Glass"), values);
    EXPECT_EQ(reread.GetRemovedCategories("Glass"), CStringSet({"TV", "Calls/Phone"}));
    EXPECT_EQ(reread.GetCustomCategories("Paper"), Names({"Trips"}));
    EXPECT_EQ(reread.GetValue("Paper", "Trips", "Color"), "5,5,5,255");
    // The raw text is checked too, because reading back with the same class would succeed under
    // any group name.
    EXPECT_NE(ReadIni().find("[Glass/RemovedCategories]"), std::string::npos) << ReadIni();
}

TEST_F(CategoryManagerTest, ValuesFirstThenRemovedSetAsTheDialogDoes)
{
    WriteIni("[Glass/Home]\nColor=1,2,3,255\n[Glass/RemovedCategories]\nWork=1\n[Paper/RemovedCategories]\nTV=1\n");
    m_Manager.ReloadCustomCategories();

    // Writing the values replaces the skin's whole group, removed categories included ...
    ASSERT_TRUE(m_Manager.SetAllCategoryValues("Glass", {{"Home", {{"Color", "7,7,7,255"}}}}));
    EXPECT_TRUE(m_Manager.GetRemovedCategories("Glass").empty());
    // Only the skin being written loses its removed set.
    EXPECT_EQ(m_Manager.GetRemovedCategories("Paper"), CStringSet({"TV"}));
    // ... until the removed set is written again.
    ASSERT_TRUE(m_Manager.SetRemovedCategories("Glass", {"Work", "Exam"}));
    EXPECT_EQ(m_Manager.GetRemovedCategories("Glass"), CStringSet({"Work", "Exam"}));
    EXPECT_EQ(m_Manager.GetValue("Glass", "Home", "Color"), "7,7,7,255");
    // An empty set is a real value: it replaces the two names instead of leaving them in place.
    ASSERT_TRUE(m_Manager.SetRemovedCategories("Glass", {}));
    EXPECT_TRUE(m_Manager.GetRemovedCategories("Glass").empty());
}

TEST_F(CategoryManagerTest, FailedWriteIsReported)
{
    // Without this reload the write would fail for another reason and the test would prove nothing
    // about the file.
    m_Manager.ReloadCustomCategories();
    ASSERT_TRUE(wxMkdir(m_Manager.GetFilePath()));   // a folder where the file should go
    CLogCapture capture;
    EXPECT_FALSE(m_Manager.SetRemovedCategories("Glass", {"Work"}));
    EXPECT_TRUE(capture.Contains("ERROR: Unable to write the category file"));
}

TEST_F(CategoryManagerTest, AllCategoriesMerge)
{
    WriteIni("[Glass/RemovedCategories]\nWork=1\n"
             "[Glass/Garden]\nColor=1,1,1,255\n"
             "[Paper/RemovedCategories]\nSport=1\n"
             "[Other/RemovedCategories]\nBusiness=1\n");
    m_Manager.ReloadCustomCategories();
    // The merge starts from these names, adds skin and custom categories, then subtracts what the
    // given skins removed. With both skins, Glass takes out Work, even though Paper declares it,
    // and Paper takes out Sport. Business stays, because the skin "Other" is not among those
    // passed.
    const CStringSet known = {"Work", "Business", "Holidays", "Sport"};
    CCategorySkinArray skins(2);
    skins[0].strName = "Glass";
    skins[0].appearanceCategories = Names({"Holidays", "Glass only"});
    skins[1].strName = "Paper";
    skins[1].appearanceCategories = Names({"Work", "Paper only"});   // declares Work, Glass removed it

    struct Row
    {
        const char* label;
        // Switches off only the categories a skin declares itself; custom and removed ones from
        // the file still count.
        bool readSkinCategories;
        size_t skinCount;
        CStringSet expected;
    };
    const Row rows[] = {
        {"no skins", true, 0, {"Work", "Business", "Holidays", "Sport"}},
        {"both skins", true, 2, {"Business", "Holidays", "Glass only", "Paper only", "Garden"}},
        {"skin categories off", false, 2, {"Business", "Holidays", "Garden"}},
        {"Glass only", true, 1, {"Business", "Holidays", "Sport", "Glass only", "Garden"}},
    };
    for (const Row& row : rows)
    {
        // Takes the first skinCount skins, so 1 means Glass alone: Sport then stays, since only
        // Paper removed it.
        CCategorySkinArray set(skins.begin(), skins.begin() + row.skinCount);
        CStringMap all = m_Manager.GetAllCategories(known, row.readSkinCategories, set);
        CStringSet got;
        for (const auto& [translated, english] : all)
        {
            EXPECT_EQ(translated, english) << "no catalogue is loaded";
            got.insert(english);
        }
        EXPECT_EQ(got, row.expected) << row.label;
    }
}

TEST_F(CategoryManagerTest, AllCategoriesFromTheSettings)
{
    WriteIni("[Glass/RemovedCategories]\nWork=1\n");
    m_Manager.ReloadCustomCategories();
    CConfig config(false);
    config.AddCategory("Work");
    config.AddCategory("Party");
    CCategorySkinArray skins(1);
    skins[0].strName = "Glass";
    skins[0].appearanceCategories = Names({"Glass only"});

    CStringMap all = m_Manager.GetAllCategories(config, skins);
    // Work is removed by Glass, which leaves Party from the settings and "Glass only" from the
    // skin. The size also shows that a new settings object adds no names of its own.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.count("Party"), 1u);
    EXPECT_EQ(all.count("Glass only"), 1u);
    config.ReadSkinCategories = false;
    all = m_Manager.GetAllCategories(config, skins);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all.count("Party"), 1u);
}
