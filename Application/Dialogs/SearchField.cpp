#include "Application/Dialogs/SearchField.h"

#include <gtk/gtk.h>

CSearchField::CSearchField(wxWindow* pParent, int id, const wxString& strHint)
    : wxSearchCtrl(pParent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0)
{
    ShowSearchButton(true);
    ShowCancelButton(true);
    SetDescriptiveText(strHint);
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
