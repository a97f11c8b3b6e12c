#pragma once
// CWizardCalendar: the new-calendar wizard (id 1208), which the options dialog's Calendars page
// opens to add a calendar: the source type, the source's settings and the name, in three
// pages (WizardPageCalendar.h). It builds the new calendar's handler and writes nothing to the
// settings: the opener takes the handler when the wizard ends with OK (5100) and deletes it
// otherwise. GUI thread only.
#include <wx/wizard.h>

#include "Application/Settings/Config.h"

class CCalendarHandler;
class CWizardPageCalendarCustom;
class CWizardPageCalendarName;
class CWizardPageCalendarPlugin;

class CWizardCalendar : public wxWizard
{
public:
    enum
    {
        ID_WIZARD = 1208,
    };

    explicit CWizardCalendar(wxWindow* parent);
    ~CWizardCalendar() override;

    // The calendars already configured, whose names the new one may not take (not owned).
    void SetCalendars(const CCalendarArray& calendars);
    // Shows the first page; the opener then shows the wizard.
    void Initialize();
    // The handler built on the settings page (named and holding the typed settings after OK);
    // null when none was made or a running action took it along when the wizard was cancelled.
    CCalendarHandler* GetCalendarHandler() const;
    // Ends an action that still runs (the wizard closes); see CWizardPageCalendarCustom.
    void AbandonAction();

    CWizardPageCalendarPlugin* GetPluginPage() const { return m_PluginPage; }
    CWizardPageCalendarCustom* GetCustomPage() const { return m_CustomPage; }
    CWizardPageCalendarName* GetNamePage() const { return m_NamePage; }

private:
    CWizardPageCalendarPlugin* m_PluginPage = nullptr;
    CWizardPageCalendarCustom* m_CustomPage = nullptr;
    CWizardPageCalendarName* m_NamePage = nullptr;
};
