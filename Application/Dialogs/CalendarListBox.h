#pragma once
// CCalendarListBox: the owner-drawn list of calendars on the options dialog's Calendars page:
// one row per entry of the dialog's working list, the calendar's name at the left (grey when it
// is disabled) and its source type in a pill at the right. A virtual list: rows are drawn on
// demand from the dialog's array, which is never copied. Selection and double-click events are
// the toolkit's. GUI thread only; the array must not change while the list paints.
#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include "Application/Settings/Config.h"   // CCalendarArray

class CCalendarListBox : public wxVListBox
{
public:
    CCalendarListBox() = default;   // for the toolkit's object factory
    CCalendarListBox(CCalendarArray* pCalendars, wxWindow* pParent, wxWindowID id);

    // Takes the array's current length as the row count and repaints every row.
    void Update() override;
    int GetItemHeight() const { return m_ItemHeight; }

protected:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void DrawType(wxDC& dc, const wxString& strType, const wxRect& rect) const;

    int m_ItemHeight = 20;
    CCalendarArray* m_Calendars = nullptr;   // the dialog's; not owned
    wxBitmap m_BitmapLeft;
    wxBitmap m_BitmapRight;

    wxDECLARE_DYNAMIC_CLASS(CCalendarListBox);
};
