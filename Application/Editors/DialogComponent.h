#pragma once
// CDialogComponent: the base of the event and task editors. The editors are not built yet; only
// the release of their cached category icons is called.

#include <wx/string.h>

class CDialogComponent
{
public:
    // The UID of the item the editor shows.
    wxString GetID() const;
    // A calendar reports whether it wrote the editor's item; the editor stops waiting for it.
    void SetEventWritten(bool bSuccess, const wxString& strCalendar);

    // Frees the cached category icons of the editors.
    static void ClearCategoryBitmaps();
};
