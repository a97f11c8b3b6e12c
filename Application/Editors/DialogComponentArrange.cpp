// Which page of the editor shows each customisable field: every such control exists on the
// General page with id N and on the Additional page with id N + 1000; the user's arrangement
// decides which copy is shown and used.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogCustomize.h"
#include "Application/Editors/DialogComponent.h"

namespace
{
// Each field has two copies of its control, and this code shows one, hides the other and keeps a
// pointer to the chosen one in the editor's members. ArrangeWidgets reads the arrangement for
// tasks or events and passes the fields one by one through ToggleWidgetVisibility or HideWidget,
// which look both copies up with FindField. Visibility has to be settled before
// ResetWidgetPositions runs, because it packs the rows of each page by what is shown at that
// moment.
constexpr int ADDITIONAL_OFFSET = 1000;

// The page grid: the grid-bag sizer in the first item of the first item of the page's sizer.
wxGridBagSizer* PageGrid(wxWindow* pPage)
{
    wxSizer* sizer = pPage ? pPage->GetSizer() : nullptr;
    if (sizer == nullptr || sizer->GetItemCount() == 0)
        return nullptr;
    // The cast picks the index overload of GetItem; a plain 0 could also mean a null window or
    // sizer pointer.
    wxSizer* first = sizer->GetItem(static_cast<size_t>(0))->GetSizer();
    if (first == nullptr || first->GetItemCount() == 0)
        return nullptr;
    return dynamic_cast<wxGridBagSizer*>(first->GetItem(static_cast<size_t>(0))->GetSizer());
}

// The label is taken to be the sibling just before the control, so the order in which a page
// creates its children matters. With bContainer the control's whole parent is shown or hidden,
// along with everything else in it.
void ShowWithLabel(wxWindow* pControl, bool bShow, bool bLabel, bool bContainer)
{
    if (pControl == nullptr)
        return;
    pControl->Show(bShow);
    if (bLabel)
    {
        if (wxWindow* label = pControl->GetPrevSibling())
            label->Show(bShow);
    }
    if (bContainer && pControl->GetParent() != nullptr)
        pControl->GetParent()->Show(bShow);
}
}

wxWindow* CDialogComponent::FindField(int id) const
{
    for (wxWindow* page : {static_cast<wxWindow*>(m_CommonPanel), static_cast<wxWindow*>(m_AdditionalPanel)})
    {
        if (page == nullptr)
            continue;
        if (wxWindow* found = page->FindWindow(id))
            return found;
    }
    return nullptr;
}

// A group missing from the map counts as page 0. With "Location" mapped to 1, id 1001 is hidden,
// 2001 is shown and 2001 is returned. The result is null when the chosen copy does not exist or is
// not a T, so users of the members must check them.
template <typename T>
T* CDialogComponent::ToggleWidgetVisibility(const wxString& strGroup, const CIndexMap& map, int id, bool bLabel,
                                            bool bContainer)
{
    const auto found = map.find(strGroup);
    const int page = found != map.end() ? found->second : 0;
    wxWindow* common = FindField(id);
    wxWindow* additional = FindField(id + ADDITIONAL_OFFSET);
    ShowWithLabel(common, page == 0, bLabel, bContainer);
    ShowWithLabel(additional, page == 1, bLabel, bContainer);
    return dynamic_cast<T*>(page == 0 ? common : additional);
}

// Hides both copies but still returns the General one, so the member points to a real, hidden
// control wherever that page has it.
template <typename T> T* CDialogComponent::HideWidget(int id, bool bLabel)
{
    wxWindow* common = FindField(id);
    ShowWithLabel(common, false, bLabel, false);
    ShowWithLabel(FindField(id + ADDITIONAL_OFFSET), false, bLabel, false);
    return dynamic_cast<T*>(common);
}

CIndexMap CDialogComponent::ArrangeWidgets(wxWindow* pAdditionalButton)
{
    const CConfig* config = CAppContext::Get().GetConfig();
    const wxString text = config ? wxString(m_Todo ? config->CustomizedTodo : config->CustomizedEvent) : wxString();
    const CIndexMap map = CDialogCustomize::StringToMap(text);

    bool additionalUsed = false;
    for (const auto& [field, page] : map)
    {
        // These fields are hidden on both pages for an event, so an arrangement that puts only
        // them on the Additional page must not keep its button visible.
        if (!m_Todo && (field == "Progress" || field == "Status" || field == "Priority"))
            continue;
        if (page == 1)
            additionalUsed = true;
    }
    if (!additionalUsed && pAdditionalButton != nullptr)
        pAdditionalButton->Hide();

    m_Summary = ToggleWidgetVisibility<wxTextCtrl>("Summary", map, 1000, true, false);
    m_Location = ToggleWidgetVisibility<wxComboBox>("Location", map, 1001, true, false);
    m_Url = ToggleWidgetVisibility<wxTextCtrl>("Url", map, 1059, true, false);
    m_Sensitivity = ToggleWidgetVisibility<wxChoice>("Sensitivity", map, 1002, true, false);
    m_AttachmentLabel = ToggleWidgetVisibility<wxWindow>("Attachment", map, 1081, false, false);
    m_AttachmentDelete = ToggleWidgetVisibility<wxWindow>("Attachment", map, 1085, false, false);
    m_LinkDates = ToggleWidgetVisibility<wxButton>("StartEnd", map, 1079, false, false);
    m_StartDate = ToggleWidgetVisibility<wxDatePickerCtrl>("StartEnd", map, 1003, false, false);
    m_StartTime = ToggleWidgetVisibility<wxComboBox>("StartEnd", map, 1004, false, false);
    m_EndDate = ToggleWidgetVisibility<wxDatePickerCtrl>("StartEnd", map, 1005, false, false);
    m_EndTime = ToggleWidgetVisibility<wxComboBox>("StartEnd", map, 1006, false, false);
    m_TimeZoneLabel = ToggleWidgetVisibility<wxStaticText>("StartEnd", map, 1075, false, false);
    m_TimeZoneValue = ToggleWidgetVisibility<wxStaticText>("StartEnd", map, 1076, false, false);
    m_AddAlarm = ToggleWidgetVisibility<wxButton>("Alarms", map, 1064, false, true);
    m_AllDayEvent = ToggleWidgetVisibility<wxCheckBox>("StartEnd", map, 1007, false, false);
    if (m_Todo)
    {
        m_Progress = ToggleWidgetVisibility<wxComboBox>("Progress", map, 1048, false, false);
        // The progress caption has an id of its own and is toggled by it, so neither call asks for
        // the sibling label.
        m_ProgressLabel = ToggleWidgetVisibility<wxStaticText>("Progress", map, 1047, false, false);
        m_Status = ToggleWidgetVisibility<wxComboBox>("Status", map, 1045, true, false);
        m_Priority = ToggleWidgetVisibility<wxComboBox>("Priority", map, 1046, true, false);
        m_StartCheck = ToggleWidgetVisibility<wxCheckBox>("StartEnd", map, 1042, true, false);
        m_DueCheck = ToggleWidgetVisibility<wxCheckBox>("StartEnd", map, 1043, true, false);
        m_ShowInCalendar = ToggleWidgetVisibility<wxCheckBox>("StartEnd", map, 1049, false, false);
        m_Busy = HideWidget<wxCheckBox>(1058, false);
    }
    else
    {
        m_Busy = ToggleWidgetVisibility<wxCheckBox>("StartEnd", map, 1058, false, false);
        m_Progress = HideWidget<wxComboBox>(1048, false);
        m_ProgressLabel = HideWidget<wxStaticText>(1047, false);
        m_Status = HideWidget<wxComboBox>(1045, true);
        m_Priority = HideWidget<wxComboBox>(1046, true);
        m_StartCheck = HideWidget<wxCheckBox>(1042, false);
        m_DueCheck = HideWidget<wxCheckBox>(1043, false);
        m_ShowInCalendar = HideWidget<wxCheckBox>(1049, false);
        // The captions before the task's start and due boxes name the start and end rows.
        const auto startEnd = map.find("StartEnd");
        const int page = startEnd != map.end() ? startEnd->second : 0;
        // HideWidget was told to leave the captions alone, so they are set here through their
        // hidden boxes. With "StartEnd" on page 1, the captions before 1042 and 1043 are hidden
        // and those before 2042 and 2043 are shown.
        for (int id : {1042, 1043})
        {
            for (int copy = 0; copy < 2; ++copy)
            {
                wxWindow* box = FindField(id + copy * ADDITIONAL_OFFSET);
                if (wxWindow* caption = box ? box->GetPrevSibling() : nullptr)
                    caption->Show(page == copy);
            }
        }
    }
    m_Description = ToggleWidgetVisibility<wxTextCtrl>("Description", map, 1012, false, true);

    ResetWidgetPositions(PageGrid(m_CommonPanel));
    ResetWidgetPositions(PageGrid(m_AdditionalPanel));
    return map;
}

// Works in two passes because a grid-bag sizer refuses a position that another item occupies. The
// first pass parks each item on a row of its own from 100 on, keeping its column, which frees the
// top rows. The second brings the shown items back without gaps; hidden ones stay parked.
void CDialogComponent::ResetWidgetPositions(wxGridBagSizer* pSizer)
{
    if (pSizer == nullptr)
        return;
    wxSizerItemList& items = pSizer->GetChildren();
    int i = 0;
    for (wxSizerItem* item : items)
    {
        auto* cell = static_cast<wxGBSizerItem*>(item);
        (void)cell->SetPos(wxGBPosition(100 + i, cell->GetPos().GetCol()));
        ++i;
    }
    int row = -1;
    for (wxSizerItem* item : items)
    {
        auto* cell = static_cast<wxGBSizerItem*>(item);
        if (!cell->IsShown())
            continue;
        const int column = cell->GetPos().GetCol();
        // An item in column 0 opens a new row and the others join the current one, so the children
        // must be listed row by row. With three rows of label and field and the second hidden, the
        // third moves up to row 1. The test for row < 0 gives the first shown item row 0 even when
        // it is not in column 0.
        if (column == 0 || row < 0)
            ++row;
        (void)cell->SetPos(wxGBPosition(row, column));
    }
}
