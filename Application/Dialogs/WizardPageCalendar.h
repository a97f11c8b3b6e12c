#pragma once
// The three pages of the new-calendar wizard (CWizardCalendar):
//
// - CWizardPageCalendarPlugin: the source type, one radio entry per type of the source-type
//   table that holds events or tasks of its own (the local iCalendar file first; CSV, an import
//   and export format, is not offered).
// - CWizardPageCalendarCustom: the settings the chosen source marks for the wizard, drawn from
//   its rows without knowing the source, and, for sources that have one, the action button
//   (list an account's calendars, check a server), whose work runs on a CActionThread. The page
//   makes the source's handler (named "Dummy" and marked temporary until it is named) and
//   hands it to the wizard's opener.
// - CWizardPageCalendarName: the calendar's name, suggested by the source, kept unique.
//
// Every check shows its message in the common message box and keeps the page. A URL is
// completed with ".ics" only at the end of its path, never in its host. While an action runs,
// Back and Next are disabled; Cancel always closes at once (the action is abandoned, see
// CActionThread). GUI thread only.
#include <vector>

#include <wx/wizard.h>

#include "Application/Settings/Config.h"

class CActionThread;
class CCalendarHandler;
class wxActivityIndicator;
class wxButton;
class wxFlexGridSizer;
class wxRadioBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
struct CalendarHandlerSetting;

class CWizardPageCalendarPlugin : public wxWizardPageSimple
{
public:
    explicit CWizardPageCalendarPlugin(wxWizard* parent);
    // The chosen type's name; empty when none is chosen.
    wxString GetPlugin() const;
    wxRadioBox* GetRadioBox() const { return m_PluginsRadioBox; }
    const wxArrayString& GetPluginNames() const { return m_PluginNames; }

private:
    void OnWizardPageChanging(wxWizardEvent& event);

    wxRadioBox* m_PluginsRadioBox = nullptr;
    wxArrayString m_PluginNames;   // in the order of the radio entries
};

class CWizardPageCalendarCustom : public wxWizardPageSimple
{
public:
    enum
    {
        ID_ACTION = 124,
        ID_BROWSE = 6000,
    };

    CWizardPageCalendarCustom(wxWizard* parent, CWizardPageCalendarPlugin* pluginPage);
    ~CWizardPageCalendarCustom() override;

    // The handler made for the chosen type, or null. The wizard's opener takes it.
    CCalendarHandler* GetCalendarHandler() const { return m_CalendarHandler; }
    // Ends a running action (its thread and the handler go to CActionThread::Abandon, and
    // GetCalendarHandler is null afterwards); nothing when none runs.
    void AbandonAction();
    bool IsActionRunning() const { return m_ActionThread != nullptr; }

    // Reads every shown row back and checks it; false (after the row's message) when one is
    // refused. bActionValidation: for the action button, which does not ask for a calendar.
    bool ValidateAndSetSettings(bool bActionValidation);
    // The input control of the row index; null when the row has none.
    wxWindow* FindControl(int id) const;
    wxButton* GetActionButton() const { return m_pActionButton; }
    wxStaticText* GetActionLabel() const { return m_pActionLabel; }
    wxStaticText* GetActionLabel2() const { return m_pActionLabel2; }

    // ".ics" appended to a URL that holds no "." at all, at the end of its path (before a query
    // or fragment); a URL without a path is left alone, so nothing lands in its host.
    static wxString CompleteUrl(const wxString& url);

private:
    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardPageChanging(wxWizardEvent& event);
    void Build();
    void Clear();
    void CreateControl(wxSizer* sizer, int i);
    void OnBrowse(wxCommandEvent& event);
    void OnComboSelect(wxCommandEvent& event);
    void OnActionButtonClicked(wxCommandEvent& event);
    void OnOAuthCode(wxCommandEvent& event);
    void OnThreadQuit(wxCommandEvent& event);
    void StartActionThread();
    void SetNavigation(bool enabled);
    // Empties each list control and fills it again from its row.
    void FillList(wxWindow* control, const CalendarHandlerSetting& row);

    CWizardPageCalendarPlugin* m_PluginPage;
    CCalendarHandler* m_CalendarHandler = nullptr;
    CalendarHandlerSetting** m_Settings = nullptr;   // the handler's rows; owned by it
    std::vector<wxWindow*> m_Controls;               // window id = row index
    wxFlexGridSizer* m_Grid = nullptr;
    wxButton* m_pActionButton = nullptr;
    wxActivityIndicator* m_pActionAnimation = nullptr;
    CActionThread* m_ActionThread = nullptr;
    wxStaticText* m_pActionLabel = nullptr;
    wxStaticText* m_pActionLabel2 = nullptr;
    wxStaticText* m_pDummyLabel1 = nullptr;
    wxStaticText* m_pDummyLabel2 = nullptr;
    wxStaticText* m_pDummyLabel3 = nullptr;
    wxStaticText* m_pDummyLabel4 = nullptr;
};

class CWizardPageCalendarName : public wxWizardPageSimple
{
public:
    CWizardPageCalendarName(wxWizard* parent, CWizardPageCalendarCustom* customPage);
    // The calendars already configured (not owned), against which the name must be new.
    void SetCalendars(const CCalendarArray& calendars);
    wxTextCtrl* GetNameEdit() const { return m_NameEdit; }
    // The suggestion made unique: first letter upper case, "/", "\" and ";" as "_", and 2, 3...
    // appended while a configured calendar has the name (ignoring case).
    wxString UniqueName(wxString suggestion) const;

private:
    void OnWizardPageChanged(wxWizardEvent& event);
    void OnWizardPageChanging(wxWizardEvent& event);
    bool IsUsed(const wxString& name) const;

    CWizardPageCalendarCustom* m_CustomPage;
    wxTextCtrl* m_NameEdit = nullptr;
    std::vector<const CalendarItem*> m_CalendarArray;
};
