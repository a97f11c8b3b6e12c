#pragma once
// CDialogPrint: asks what to print (every item the manager lists, the selected items, or one
// month of events) and prints it: CPrintPage makes the page, which is written into the user's
// private temporary folder and handed to the desktop's opener (CUtil::OpenWithDesktop), which
// shows it in the browser, from where the user prints. The editors print their one item, as
// they show it, with PrintComponent. Modal, on the stack; GUI thread.
#include <wx/arrstr.h>
#include <wx/dialog.h>

struct CalendarComponent;
class wxChoice;
class wxRadioBox;
class wxSpinCtrl;

class CDialogPrint : public wxDialog
{
public:
    // What the radio box offers, by its items.
    enum
    {
        PRINT_ALL = 0,
        PRINT_SELECTED,
        PRINT_MONTH,
    };

    CDialogPrint(wxWindow* parent, bool events);
    // The UIDs of every item of the manager's view / of the selected ones; a selection makes
    // its choice available.
    void SetItems(const wxArrayString& uids) { m_AllItems = uids; }
    void SetSelected(const wxArrayString& uids);
    // Prints one item (the parent is not used); nothing without an item or its data. The item
    // need not be in the store.
    static void PrintComponent(CalendarComponent* item, wxWindow* parent);

    wxRadioBox* GetChoice() const { return m_Choise; }
    wxChoice* GetMonth() const { return m_Month; }
    wxSpinCtrl* GetYear() const { return m_Year; }

private:
    // Writes the page and opens it with the desktop's opener once it is written.
    static void OpenPage(const wxString& page);
    // The folder the page's templates are read from.
    static wxString GetResourceFolder();
    void OnChoise(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxArrayString m_Selected;
    wxArrayString m_AllItems;
    bool m_Events = true;
    wxRadioBox* m_Choise = nullptr;   // 1000
    wxChoice* m_Month = nullptr;      // 1001
    wxSpinCtrl* m_Year = nullptr;     // 1002

    wxDECLARE_EVENT_TABLE();
};
