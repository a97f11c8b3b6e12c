#pragma once
// A skin with nothing of its own: the readers' operations answer "none", so a test sees only
// what the skin base does.
#include "Application/Skins/Skin.h"

class CTestSkin : public CSkin
{
public:
    explicit CTestSkin(const wxString& name = "Test Skin") : CSkin(name) {}

    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}
};
