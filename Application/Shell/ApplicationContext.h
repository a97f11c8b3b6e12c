#pragma once
// CApplicationContext: the running application's answer to what the control window and the
// functions for calendar sources ask (CAppContext) and to what the skins ask (CSkinContext): it
// forwards to the application object that owns it and to the toolkit. CToskavelin registers it
// as both when it is made and clears it when it goes.

#include "Application/Control/AppContext.h"
#include "Application/Skins/SkinContext.h"

class CToskavelin;

class CApplicationContext : public CAppContext, public CSkinContext
{
public:
    explicit CApplicationContext(CToskavelin& app);

    bool HasApplication() override;
    CCalendarManager* GetCalendarManager() override;
    CCategoryManager* GetCategoryManager() override;
    CConfig* GetConfig() override;
    CControlWindow* GetControlWindow() override;
    CTrayIcon* GetTrayIcon() override;
    CPluginManager* GetPluginManager() override;
    CPasswordManager* GetPasswordManager() override;

    wxString GetPath(PATH_TYPE type) override;
    wxDateTime GetDisplayMonth() override;
    lua_State* GetLuaState() override;
    void ExecuteAction(const Action* pAction) override;
    SkinData* GetCurrentSkin() override;
    std::vector<CWindowContainer*> FindWindows(const wxString& strName) override;
    CDownloadResult* StartDownload(wxEvtHandler* pReceiver, const wxString& strUrl, int ref, const wxString& strID,
                                   const wxString& strSkin, const wxString& strData, int command) override;
    int64_t GetStartupTime() override;
    bool IsDarkMode() override;
    bool IsRightToLeft() override;
    double GetDPIScale() override;
    const wxLocale* GetLocale() override;
    void SetStartupTime(int64_t seconds) override;
    int GetStartupDelaySecs() override;

    void SetDisplayMonth(const wxDateTime& date) override;
    bool RefreshSettings(bool bReloadEvents) override;
    void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange) override;
    void RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground) override;
    void OrganizeBackups(const wxString& folder, int count) override;
    bool InstallFile(const wxString& strPath, bool bQuiet) override;
    bool LaunchAuthReceiver(wxWindow* pWindow, const wxString& strState) override;
    CTaskManager* GetTaskManager() override;
    CSkinManager* GetSkinManager() override;
    void ReloadConfig() override;
    bool ShowHelp(const wxString& strSection) override;

private:
    CToskavelin& m_App;   // owns this context
    // The layout direction of the locale it was found for: finding it searches the toolkit's
    // table of languages, too slow for every text drawn.
    bool m_DirectionKnown = false;
    const wxLocale* m_DirectionLocale = nullptr;
    int m_DirectionLanguage = -1;
    bool m_RightToLeft = false;
};
