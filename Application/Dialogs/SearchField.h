#pragma once
// CSearchField: a search box in the desktop theme's own look (GTK's search entry): the theme's
// magnifier before the text, a hint while it is empty, and the theme's clear icon after the
// text while there is any, which empties the box; each change of the text is a text event, as
// in any text field. It is wide enough for a few words and as high as a field at the screen's
// scale. GUI thread only.

#include <wx/srchctrl.h>

class CSearchField : public wxSearchCtrl
{
public:
    CSearchField(wxWindow* pParent, int id, const wxString& strHint);

    // The box's least width, in average characters of its font (its icons included).
    static constexpr int c_Characters = 30;

    // Whether the clear icon shows (the theme's, while the box holds text).
    bool ShowsClearIcon() const;

private:
    void OnCancel(wxCommandEvent& event);
};
