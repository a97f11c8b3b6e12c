#pragma once
// CApplicationWindowContext: the running application's answer to what the desktop windows ask
// (CWindowContext): its settings, its control window, the windows of the current skin, running
// actions on its Lua state and installing dropped files. CToskavelin registers it when it is
// made and clears it when it goes.

#include "Application/Windows/WindowContext.h"

class CToskavelin;

class CApplicationWindowContext : public CWindowContext
{
public:
    explicit CApplicationWindowContext(CToskavelin& app);

    CConfig* GetConfig() override;
    wxWindow* GetControlWindow() override;
    std::vector<CWindowBase*> GetAllWindows() override;
    CWindowBase* GetTodayWindow() override;
    void ExecuteAction(const Action* pAction) override;
    void QueueAction(Action* pAction) override;
    wxDateTime GetDisplayMonth() override;
    bool InstallDroppedFile(const wxString& path) override;
    lua_State* GetLuaState() override;
    CWindowManager* GetWindowManager() override;
    wxString GetApplicationTitle() override;
    bool IsRedrawing() override;
    void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange) override;
    void RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground, const wxPoint& defaultPlace) override;
    void SendCommand(int id) override;
    wxMenu* CreateMenu(CWindowContainer* pWindow, const wxPoint& pos) override;
    void DeleteMenu(wxMenu* pMenu) override;
    int ShowMessage(const wxString& strMessage, const wxString& strCaption, long style) override;
    CTrayIcon* GetTrayIcon() override;
    void SetDefaultTrayIcon(CSkin& skin) override;
    void SetDisplayMonth(const wxDateTime& month) override;
    CWindowBase* GetAlarmWindow() override;
    CTooltipControl* GetTooltip() override;

private:
    CToskavelin& m_App;   // owns this context
};
