// The category field of the editors (and of the bulk change dialog): a box listing every
// category with a small picture of how a day with an item of that category looks in the
// current skin's month calendar, and the application-wide cache of those pictures.
//
// The pictures are drawn once per settings refresh by the calendar item that registered
// itself last (CItemCalendar::DrawSampleDay) and shared by every box filled afterwards; a box
// keeps the pictures it was filled with. Without a calendar in the skin every entry shows a
// blank picture. GUI thread only.
#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/wupdlock.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/AutoCompleteComboBox.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Plugins/Common/API.h"

std::map<wxString, wxBitmap> CDialogComponent::c_CategoryBitmaps;
wxBitmap CDialogComponent::c_DefaultCategoryBitmap;
CItemCalendar* CDialogComponent::c_CalendarItem = nullptr;

namespace
{
constexpr int c_PictureWidth = 18;
constexpr int c_PictureHeight = 16;
constexpr int c_BlankSize = 16;

// The names of every category the user can use now, sorted (case counts).
wxArrayString SortedCategoryNames()
{
    CStringMap categories;
    Toskavelin_GetAllCategories(categories);
    wxArrayString names;
    for (const auto& [shown, english] : categories)
        names.Add(shown);
    std::sort(names.begin(), names.end());
    return names;
}

// The picture of a sample day of the category, drawn by the calendar.
wxBitmap DrawSample(CItemCalendar& calendar, const wxString& strCategory)
{
    wxBitmap picture = CImageTools::CreateBitmap(c_PictureWidth, c_PictureHeight, 0);
    if (picture.IsOk())
        calendar.DrawSampleDay(&picture, CClock::Now().GetDay(), wxSize(c_PictureWidth, c_PictureHeight), strCategory);
    return picture;
}
}   // namespace

void CDialogComponent::SetCalendarItem(CItemCalendar* pCalendar)
{
    c_CalendarItem = pCalendar;
}

void CDialogComponent::ForgetCalendarItem(const CItemCalendar* pCalendar)
{
    if (c_CalendarItem == pCalendar)
        c_CalendarItem = nullptr;
}

void CDialogComponent::ClearCategoryBitmaps()
{
    c_CalendarItem = nullptr;
    c_CategoryBitmaps.clear();
    c_DefaultCategoryBitmap = wxBitmap();
}

void CDialogComponent::CreateCategoryBitmaps()
{
    if (!c_CategoryBitmaps.empty() || c_CalendarItem == nullptr)
        return;
    wxStopWatch watch;
    const wxArrayString names = SortedCategoryNames();
    for (const wxString& name : names)
        c_CategoryBitmaps[name] = DrawSample(*c_CalendarItem, name);
    c_DefaultCategoryBitmap = DrawSample(*c_CalendarItem, wxString());
    CLog::DebugArgs("Created %i category images in %i ms", static_cast<int>(names.size()) + 1,
                    static_cast<int>(watch.Time()));
}

wxBitmap CDialogComponent::GetCategoryBitmap(const wxString& strName)
{
    const auto found = c_CategoryBitmaps.find(strName);
    if (found != c_CategoryBitmaps.end() && found->second.IsOk())
        return found->second;
    if (!c_DefaultCategoryBitmap.IsOk())
        c_DefaultCategoryBitmap = CImageTools::CreateBitmap(c_BlankSize, c_BlankSize, 0);
    return c_DefaultCategoryBitmap;
}

void CDialogComponent::FillCategories(wxStaticText*, wxBitmapComboBox*& pBox)
{
    const wxArrayString names = SortedCategoryNames();
    if (pBox == nullptr)
        return;
    wxSizer* sizer = pBox->GetContainingSizer();
    if (dynamic_cast<CAutoCompleteComboBox*>(pBox) == nullptr && sizer != nullptr)
    {
        // The layout's plain box gives way to one that completes the names typed. It takes the
        // old box's place in its sizer (a cell of the page's grid) and in the tab order.
        wxBitmapComboBox* old = pBox;
        auto* box = new CAutoCompleteComboBox(old->GetParent(), old->GetId(), wxString(), wxDefaultPosition,
                                              wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "bitmapComboBox");
        box->MoveAfterInTabOrder(old);
        box->Enable(old->IsEnabled());
        (void)sizer->Replace(old, box);
        old->Destroy();
        pBox = box;
        sizer->Layout();
        box->GetParent()->Layout();
    }

    const CConfig* config = CAppContext::Get().GetConfig();
    const wxString remembered = config ? config->SelectedCategories.GetValue().BeforeFirst(';') : wxString();
    {
        wxWindowUpdateLocker frozen(pBox);
        pBox->Clear();
        pBox->Append(wxString(), GetCategoryBitmap(wxString()));
        for (const wxString& name : names)
            pBox->Append(name, GetCategoryBitmap(name));
        pBox->Append(_("<Hidden>"));
    }
    SelectCategory(pBox, remembered);
}

void CDialogComponent::SelectCategory(wxBitmapComboBox* pBox, const wxString& strCategories)
{
    const int index = pBox->FindString(strCategories, false);
    if (index != wxNOT_FOUND)
        pBox->SetSelection(index);
    else
        pBox->ChangeValue(strCategories);   // no change event: this is no typing to complete
}

wxString CDialogComponent::GetSelectedCategories() const
{
    return m_CategoriesCombo ? m_CategoriesCombo->GetValue() : wxString();
}

void CDialogComponent::SetSelectedCategories(const wxString& strCategories)
{
    if (m_CategoriesCombo == nullptr || !m_CategoriesCombo->IsEnabled())
        return;
    SelectCategory(m_CategoriesCombo, strCategories);
}

void CDialogComponent::OnCategoryChanged(wxCommandEvent& event)
{
    // The box keeps the event from the editor's own handlers; the change is the user's all the
    // same, so closing asks whether to save it.
    m_Modified |= MODIFIED_FIELDS;
    event.Skip();
}
