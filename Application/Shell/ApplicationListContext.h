#pragma once
// CApplicationListContext: the running application's answer to what the list items and the
// alarm window ask (CListContext): its component store, alarm store, window positions, program
// folder, full redraws and the control window's menu state. CToskavelin registers it when it
// is made and clears it when it goes.

#include "Application/Calendar/ListContext.h"

class CToskavelin;

class CApplicationListContext : public CListContext
{
public:
    explicit CApplicationListContext(CToskavelin& app);

    CCalendarManager* GetCalendarManager() override;
    CAlarmManager* GetAlarmManager() override;
    CWindowManager* GetWindowManager() override;
    wxString GetProgramFolder() override;
    void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange) override;
    void SetMenuComponentTriggerWindow(const wxString& strWindow) override;
    void SetMenuComponentIds(const wxArrayString& ids) override;
    void SetMenuDate(const wxDateTime& date) override;

private:
    CToskavelin& m_App;   // owns this context
};
