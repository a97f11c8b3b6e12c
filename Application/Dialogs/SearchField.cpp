#include "Application/Dialogs/SearchField.h"

#include <algorithm>

#include <gtk/gtk.h>

#include "Application/Dialogs/ControlScale.h"

CSearchField::CSearchField(wxWindow* pParent, int id, const wxString& strHint)
    : wxSearchCtrl(pParent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0)
{
    ShowSearchButton(true);
    ShowCancelButton(true);
    SetDescriptiveText(strHint);
    // Room for a few words beside the icons, and a field's height at the screen's scale: the
    // theme gives that in pixels, and at 200 % the box would be no higher than its text.
    SetMinSize(wxSize(GetCharWidth() * c_Characters, std::max(GetBestSize().y, CControlScale::FieldHeight())));
    Bind(wxEVT_SEARCH_CANCEL, &CSearchField::OnCancel, this);
}

bool CSearchField::ShowsClearIcon() const
{
    GtkWidget* widget = GetHandle();
    if (!widget || !GTK_IS_ENTRY(widget))
        return false;
    GtkEntry* entry = GTK_ENTRY(widget);
    return gtk_entry_get_icon_storage_type(entry, GTK_ENTRY_ICON_SECONDARY) != GTK_IMAGE_EMPTY;
}

void CSearchField::OnCancel(wxCommandEvent& event)
{
    if (!GetValue().empty())
        SetValue(wxString());
    event.Skip();
}
