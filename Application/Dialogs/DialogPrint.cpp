/*
 * Turns the user's choice of items into one page, which is written out and then opened on the
 * desktop. The constructor loads the layout, finds its controls by id and fills them. The UID
 * lists arrive through SetItems and SetSelected and must be in place before OnOK looks them up in
 * the calendar manager. A control the layout lacks stays a null pointer, so the code tests each
 * one before use. OK, Cancel and closing all save the window position before they end the modal
 * loop.
 */
#include "Application/Dialogs/DialogPrint.h"

#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Print/PrintPage.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// These ids must match the ones in the layout resource, since the event table finds the controls
// by them.
constexpr int c_IdChoice = 1000;
constexpr int c_IdOK = 5100;
constexpr int c_IdCancel = 5101;
}   // namespace

wxBEGIN_EVENT_TABLE(CDialogPrint, wxDialog)
    EVT_RADIOBOX(c_IdChoice, CDialogPrint::OnChoise)
    EVT_BUTTON(c_IdOK, CDialogPrint::OnOK)
    EVT_BUTTON(c_IdCancel, CDialogPrint::OnCancel)
    EVT_CLOSE(CDialogPrint::OnClose)
wxEND_EVENT_TABLE()

CDialogPrint::CDialogPrint(wxWindow* parent, bool events) : m_Events(events)
{
    if (!CLayoutResources::With("print")->LoadDialog(this, parent, "Print"))
        CLog::Warning("The print dialog is missing from the layout resources.");
    // The cast gives null both for a missing id and for a control of another type.
    m_Choise = dynamic_cast<wxRadioBox*>(FindWindow(c_IdChoice));
    m_Month = dynamic_cast<wxChoice*>(FindWindow(1001));
    m_Year = dynamic_cast<wxSpinCtrl*>(FindWindow(1002));
    const wxDateTime today = CClock::Now();
    if (m_Month)
    {
        // GetMonthName counts from 1, but the list and wxDateTime::Month count from 0: April is
        // appended for month 4 and selected by index 3.
        for (int month = 1; month <= 12; ++month)
            m_Month->Append(CUtil::GetMonthName(month, false));
        m_Month->SetSelection(static_cast<int>(today.GetMonth()));
    }
    if (m_Year)
        m_Year->SetValue(today.GetYear());
    if (m_Choise)
    {
        m_Choise->Enable(PRINT_SELECTED, false);
        if (!events)
        {
            // Without events a month has nothing to offer, so that choice is disabled and the
            // selection moves to one that stays enabled.
            m_Choise->Enable(PRINT_MONTH, false);
            m_Choise->SetSelection(PRINT_ALL);
        }
    }
    SetTitle(CWindowContext::TitleOf(_("Print items")));
    SetEscapeId(c_IdCancel);
    SetAffirmativeId(c_IdOK);
    // Setting a selection in code sends no event, so the handler is called by hand to bring the
    // month and year fields in line with the initial choice.
    wxCommandEvent apply;
    OnChoise(apply);
    Fit();
    CUtil::PlaceDialog(this, "Dialog", "Print", 0, GetSize(), true);
}

void CDialogPrint::SetSelected(const wxArrayString& uids)
{
    m_Selected = uids;
    if (m_Choise)
        m_Choise->Enable(PRINT_SELECTED, !uids.empty());
}

void CDialogPrint::OnChoise(wxCommandEvent&)
{
    const bool month = m_Choise && m_Choise->GetSelection() == PRINT_MONTH;
    if (m_Month)
        m_Month->Enable(month);
    if (m_Year)
        m_Year->Enable(month);
}

wxString CDialogPrint::GetResourceFolder()
{
    return CSkinContext::Get().GetPath(PATH_RESOURCES);
}

void CDialogPrint::OpenPage(const wxString& page)
{
    // Only a page just written is opened, never what an earlier print or anyone else left.
    bool written = false;
    const wxString uri = CPrintPage::SaveOutput(page, &written);
    if (written && !CUtil::OpenWithDesktop(uri))
        CLog::WarningArgs("Unable to open %s in the browser.", uri);
}

void CDialogPrint::OnOK(wxCommandEvent&)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CConfig* config = CWindowContext::Get().GetConfig();
    const int choice = m_Choise ? m_Choise->GetSelection() : PRINT_ALL;
    if (store && choice == PRINT_MONTH)
    {
        // Turns the list index back into a month from 1 to 12: index 3 gives 4.
        const int month = m_Month ? m_Month->GetSelection() + 1 : 1;
        OpenPage(CPrintPage::MonthPage(*store, m_Year ? m_Year->GetValue() : CClock::Now().GetYear(), month, config,
                                       GetResourceFolder()));
    }
    else if (store)
    {
        CComponentArray items;
        // A UID that no longer has an item, or whose item has no data, is left out of the page.
        for (const wxString& uid : choice == PRINT_SELECTED ? m_Selected : m_AllItems)
            if (CalendarComponent* item = store->GetComponent(uid); item && item->component)
                items.push_back(item);
        OpenPage(CPrintPage::ListPage(items, config, GetResourceFolder()));
    }
    CUtil::SaveWindowPosition("Dialog", "Print", this);
    EndModal(c_IdOK);
}

void CDialogPrint::OnCancel(wxCommandEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "Print", this);
    EndModal(c_IdCancel);
}

void CDialogPrint::OnClose(wxCloseEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "Print", this);
    EndModal(c_IdCancel);
}

void CDialogPrint::PrintComponent(CalendarComponent* item, wxWindow*)
{
    if (!item || !item->component)
        return;
    OpenPage(CPrintPage::ListPage(CComponentArray{item}, CWindowContext::Get().GetConfig(), GetResourceFolder()));
}
