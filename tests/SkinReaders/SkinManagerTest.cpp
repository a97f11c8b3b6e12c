// Skin discovery in the program's and the user's skin folders, and the description cache of
// zipped skins.
#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

#include <memory>

#include <wx/filename.h>

#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Skins/SkinRecords.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ZipFixture.h"

namespace
{
wxArrayString List(std::initializer_list<const char*> texts)
{
    wxArrayString list;
    for (const char* text : texts)
        list.push_back(text);
    return list;
}

// The two skin folders and the settings folder live in one temporary folder.
class CFolderContext : public CSkinContext
{
public:
    explicit CFolderContext(const wxString& root) : m_Root(root) {}
    wxString GetPath(PATH_TYPE type) override
    {
        switch (type)
        {
        case PATH_SKINS_PROGRAM: return m_Root + "/program/";
        case PATH_SKINS_CONFIG: return m_Root + "/user/";
        case PATH_CONFIG: return m_Root + "/settings/";
        default: return wxString();
        }
    }

private:
    wxString m_Root;
};

class SkinManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<CFolderContext>(m_Dir.Path());
        CSkinContext::Install(m_Context.get());
        for (const char* folder : {"program", "user", "settings"})
            wxFileName::Mkdir(m_Dir.Path() + "/" + folder, 0700, wxPATH_MKDIR_FULL);
    }
    void TearDown() override { CSkinContext::Install(nullptr); }

    // Writes a file below the temporary folder, making its folders; its modification time is
    // set when one is given.
    wxString Put(const wxString& relative, const std::string& bytes = "x", time_t modified = 0)
    {
        const wxString path = m_Dir.Path() + "/" + relative;
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(CTempDir::WriteFile(path, bytes));
        if (modified)
        {
            utimbuf times{modified, modified};
            utime(path.fn_str(), &times);
        }
        return path;
    }
    wxString Path(const wxString& relative) const { return m_Dir.Path() + "/" + relative; }

    CTempDir m_Dir;
    std::unique_ptr<CFolderContext> m_Context;
    CSkinManager m_Manager;
};
}   // namespace

TEST_F(SkinManagerTest, FindsEveryKindOfSkinAndNamesWhatIsNone)
{
    Put("program/Blue.Night/skin.xml");
    Put("program/Old/old.ini");
    Put("program/Pair/a.ini");
    Put("program/Pair/b.ini");
    Put("program/Shelf/Deep/Inner/skin.xml");
    Put("program/Glass.qxskin");
    Put("program/notes.txt");
    wxFileName::Mkdir(Path("program/Empty"), 0700);
    Put("program/.hidden/skin.xml");

    CLogCapture log;
    EXPECT_TRUE(m_Manager.RescanSkins());

    const struct { const char* name; const char* path; } expected[] = {
        {"Blue", "program/Blue.Night/skin.xml"},
        {"Old:old.ini", "program/Old/old.ini"},
        {"Pair:a.ini", "program/Pair/a.ini"},
        {"Pair:b.ini", "program/Pair/b.ini"},
        {"Inner", "program/Shelf/Deep/Inner/skin.xml"},
        {"Glass", "program/Glass.qxskin"},
    };
    EXPECT_EQ(m_Manager.GetAllSkins().size(), std::size(expected));
    for (const auto& skin : expected)
        EXPECT_EQ(m_Manager.GetSkinPath(skin.name), Path(skin.path)) << skin.name;

    EXPECT_TRUE(log.Contains("File/folder \"" + Path("program/Empty") + "\" is not a Toskavelin skin."));
    EXPECT_TRUE(log.Contains("File/folder \"" + Path("program/notes.txt") + "\" is not a Toskavelin skin."));
    // A folder whose name has nothing before its dot gives no plain name: it is no skin.
    EXPECT_TRUE(log.Contains("File/folder \"" + Path("program/.hidden") + "\" is not a Toskavelin skin."));
    EXPECT_TRUE(log.Contains("Found uncompressed skin: Blue"));
    EXPECT_TRUE(log.Contains("Found legacy skin: " + Path("program/Old/old.ini"))) << log.All();
    EXPECT_TRUE(log.Contains("Found skin: Glass"));

    // Names compare with case.
    EXPECT_TRUE(m_Manager.GetSkinPath("blue").empty());
    EXPECT_EQ(m_Manager.GetSkinInfo("blue"), nullptr);
    EXPECT_TRUE(log.Contains("Unable to find skin: blue"));
}

TEST_F(SkinManagerTest, TheUsersSkinWinsByKindAndTime)
{
    const time_t older = 1700000000, newer = 1800000000;
    Put("program/Same.qxskin", "p", older);
    Put("user/Same.qxskin", "u", older);         // equal times: the program's stays
    Put("program/Newer.qxskin", "p", older);
    Put("user/Newer.qxskin", "u", newer);        // newer: the user's
    Put("program/Folder.qxskin", "p", newer);
    Put("user/Folder/skin.xml", "u", older);     // a folder skin replaces whatever the times
    Put("program/Zip/skin.xml", "p", older);
    Put("user/Zip.qxskin", "u", older - 10);     // an older archive leaves the folder skin

    ASSERT_TRUE(m_Manager.RescanSkins());
    EXPECT_EQ(m_Manager.GetSkinPath("Same"), Path("program/Same.qxskin"));
    EXPECT_EQ(m_Manager.GetSkinPath("Newer"), Path("user/Newer.qxskin"));
    EXPECT_EQ(m_Manager.GetSkinPath("Folder"), Path("user/Folder/skin.xml"));
    EXPECT_EQ(m_Manager.GetSkinPath("Zip"), Path("program/Zip/skin.xml"));
    EXPECT_EQ(m_Manager.GetAllSkins().size(), 4u);
}

TEST_F(SkinManagerTest, NoSkinFolderMeansNoSkinAndALinkLoopEnds)
{
    EXPECT_FALSE(m_Manager.RescanSkins());
    // A folder that links back to an enclosing one is walked once.
    wxFileName::Mkdir(Path("program/Loop/inner"), 0700, wxPATH_MKDIR_FULL);
    ASSERT_EQ(symlink(Path("program").fn_str(), Path("program/Loop/inner/back").fn_str()), 0);
    Put("program/Loop/inner/Skin/skin.xml");
    EXPECT_TRUE(m_Manager.RescanSkins());
    EXPECT_EQ(m_Manager.GetSkinPath("Skin"), Path("program/Loop/inner/Skin/skin.xml"));
}

TEST_F(SkinManagerTest, DeletingAFolderSkinRemovesOnlyItsFile)
{
    Put("user/Blue/skin.xml");
    Put("user/Blue/back.png");
    ASSERT_TRUE(m_Manager.RescanSkins());
    EXPECT_FALSE(m_Manager.DeleteSkin("blue"));
    EXPECT_TRUE(m_Manager.DeleteSkin("Blue"));
    EXPECT_FALSE(wxFileExists(Path("user/Blue/skin.xml")));
    EXPECT_TRUE(wxFileExists(Path("user/Blue/back.png")));
    EXPECT_EQ(m_Manager.GetAllSkins().size(), 1u);
    EXPECT_FALSE(m_Manager.RescanSkins());
}

TEST_F(SkinManagerTest, ZippedSkinsAreDescribedFromTheCacheWhileUnchanged)
{
    const wxString archive = Put("user/Glass.qxskin", "archive", 1750000000);
    SkinInfo info;
    info.version = "2.1";
    info.author = "Toskavelin";
    info.windows = List({"Calendar", "Events"});
    info.defaultWindows = List({"Calendar"});
    info.trayIconElements = List({"tray.light", "tray.dark"});
    info.support = SKIN_SUPPORT_XML | SKIN_SUPPORT_TOOLTIP | SKIN_SUPPORT_ALARM;
    Variable global;
    global.name = "Accent";
    global.value = "#2D7FF9";
    global.type = "color";
    global.hidden = true;
    info.variables[""]["Accent"] = global;
    Variable local;
    local.name = "Rows";
    local.defaultValue = "5";
    info.variables["Events"]["Rows"] = local;

    CLogCapture log;
    m_Manager.CacheSkinInfo(archive, "Glass", &info);
    EXPECT_TRUE(log.Contains("Caching skin Glass to file: " + Path("settings/skincache.ini")));
    const std::string cache = CTempDir::ReadFile(Path("settings/skincache.ini"));
    EXPECT_NE(cache.find("[Glass/Variables/<GLOBAL>/Accent]"), std::string::npos) << cache;
    EXPECT_NE(cache.find("filesize=7"), std::string::npos);
    EXPECT_NE(cache.find("filemodified=1750000000"), std::string::npos);

    std::unique_ptr<SkinInfo> read(m_Manager.CheckSkinInfo(archive, "Glass"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, "2.1");
    EXPECT_EQ(read->windows, info.windows);
    EXPECT_EQ(read->defaultWindows, info.defaultWindows);
    EXPECT_TRUE(read->installedAddons.empty());
    EXPECT_EQ(read->trayIconElements, info.trayIconElements);
    EXPECT_EQ(read->support, info.support);
    ASSERT_EQ(read->variables.size(), 2u);
    EXPECT_EQ(read->variables[""]["Accent"].value, "#2D7FF9");
    EXPECT_TRUE(read->variables[""]["Accent"].hidden);
    EXPECT_EQ(read->variables["Events"]["Rows"].defaultValue, "5");
    EXPECT_FALSE(read->variables["Events"]["Rows"].hidden);
    EXPECT_TRUE(log.Contains("Skin \"Glass\": The size (7) and modified (1750000000) match with the cached values."));

    // A new size or a new time makes the entry stale.
    Put("user/Glass.qxskin", "archive2", 1750000000);
    EXPECT_EQ(m_Manager.CheckSkinInfo(archive, "Glass"), nullptr);
    EXPECT_TRUE(log.Contains("\"Glass\": The size (8) and modified (1750000000) don't match with the cached values (7 and 1750000000)."));
    Put("user/Glass.qxskin", "archive", 1750000100);
    EXPECT_EQ(m_Manager.CheckSkinInfo(archive, "Glass"), nullptr);
    // A skin never described is not fresh either.
    EXPECT_EQ(m_Manager.CheckSkinInfo(archive, "Other"), nullptr);
}

TEST_F(SkinManagerTest, FolderAndLegacySkinsAreNeverCached)
{
    const wxString folderSkin = Put("user/Blue/skin.xml");
    const wxString legacy = Put("user/Old/old.ini");
    SkinInfo info;
    info.version = "1";
    m_Manager.CacheSkinInfo(folderSkin, "Blue", &info);
    m_Manager.CacheSkinInfo(legacy, "Old:old.ini", &info);
    EXPECT_FALSE(wxFileExists(Path("settings/skincache.ini")));
    EXPECT_EQ(m_Manager.CheckSkinInfo(folderSkin, "Blue"), nullptr);
}

// A zipped skin whose skin.xml inflates to 2 GiB is described as no skin, at once, and nothing
// of it reaches the description cache.
TEST_F(SkinManagerTest, ABombedZippedSkinIsNotDescribedNorCached)
{
    wxFileName::Mkdir(Path("user"), 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(WriteZipFixture(Path("user/Bomb.qxskin"), {{"skin.xml", std::string(1024 * 1024, ' '), 2048}}));
    ASSERT_TRUE(m_Manager.RescanSkins());
    CLogCapture log;
    ResetPeakResident();
    EXPECT_EQ(nullptr, m_Manager.GetSkinInfo("Bomb"));
    EXPECT_LT(PeakResidentBytes(), 200u * 1024 * 1024);
    log.Flush();
    EXPECT_TRUE(log.Contains("The skin file skin.xml of " + Path("user/Bomb.qxskin") +
                             " is refused: the entry skin.xml is larger than 8 MiB."))
        << log.All();
    EXPECT_TRUE(log.Contains("Loading the skin Bomb failed."));
    EXPECT_FALSE(wxFileExists(Path("settings/skincache.ini")));
}
