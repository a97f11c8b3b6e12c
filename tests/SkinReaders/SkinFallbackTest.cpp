// The skin manager's fallback when the active skins name no installed skin, in real windows.
#include <memory>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContext.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace
{
class CFallbackContext : public CSkinContext
{
public:
    explicit CFallbackContext(const wxString& root) : m_Root(root) {}
    wxString GetPath(PATH_TYPE type) override
    {
        if (type == PATH_SKINS_PROGRAM)
            return m_Root + "/program/";
        if (type == PATH_SKINS_CONFIG)
            return m_Root + "/user/";
        return type == PATH_CONFIG ? m_Root + "/" : wxString();
    }
    wxString m_Root;
};

class CQuietWindows : public CWindowContext
{
public:
    CQuietWindows() { Install(this); }
    ~CQuietWindows() override { Install(nullptr); }
    int ShowMessage(const wxString& text, const wxString&, long) override
    {
        shown = text;
        return wxOK;
    }
    wxString shown;
};
}   // namespace

// A legacy skin listed first that does not describe itself (it has neither a general nor a
// background section) is passed over for the first skin that can be made and described.
TEST(SkinFallbackTest, FallbackTakesTheFirstSkinThatCanBeMade)
{
    CTempDir dir;
    CFallbackContext context(dir.Path());
    CSkinContext::Install(&context);
    CQuietWindows windows;
    wxFileName::Mkdir(dir.Path() + "/program/Aaa", 0700, wxPATH_MKDIR_FULL);   // scanned first
    wxFileName::Mkdir(dir.Path() + "/user/Plain", 0700, wxPATH_MKDIR_FULL);
    CTempDir::WriteFile(dir.Path() + "/program/Aaa/old.ini", "[Calendar]\n");
    CTempDir::WriteFile(dir.Path() + "/user/Plain/skin.xml",
                        "<skin version=\"1\"><window id=\"W\" w=\"40\" h=\"30\"/></skin>");
    CSkinManager manager;
    ASSERT_TRUE(manager.RescanSkins());
    ASSERT_EQ("Aaa:old.ini", manager.GetAllSkins()[0]);
    CSkinConfigArray active;
    auto record = std::make_unique<SkinConfig>();
    record->skin = "Gone";
    record->window = "Calendar";
    active.push_back(std::move(record));
    CLogCapture log;
    std::unique_ptr<SkinData> data(manager.LoadSkin(active));
    log.Flush();
    EXPECT_EQ("The skin doesn't exist.\nClick OK to load the first available skin.", windows.shown);
    ASSERT_TRUE(data) << log.All();
    ASSERT_EQ(1u, data->windows.size());
    EXPECT_EQ(1u, data->skins.count("Plain"));
    EXPECT_TRUE(log.Contains("Loading the skin Aaa:old.ini failed.")) << log.All();
    data.reset();
    CSkinContext::Install(nullptr);
}
