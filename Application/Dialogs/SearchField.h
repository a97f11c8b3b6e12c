#pragma once
// CSearchField: a search box in the desktop theme's own look (GTK's search entry): the theme's
// magnifier before the text, a hint while it is empty, and the theme's clear icon after the
// text while there is any, which empties the box; each change of the text is a text event, as
// in any text field. GUI thread only.

#include <wx/srchctrl.h>

class CSearchField : public wxSearchCtrl
{
public:
    CSearchField(wxWindow* pParent, int id, const wxString& strHint);

    // Whether the clear icon shows (the theme's, while the box holds text).
    bool ShowsClearIcon() const;

private:
    void OnCancel(wxCommandEvent& event);
};
