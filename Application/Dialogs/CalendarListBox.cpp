#include "Application/Dialogs/CalendarListBox.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(CCalendarListBox, wxVListBox);

CCalendarListBox::CCalendarListBox(CCalendarArray* pCalendars, wxWindow* pParent, wxWindowID id)
    : wxVListBox(pParent, id), m_Calendars(pCalendars)
{
    m_BitmapLeft = CImageTools::LoadBitmapFromResources("manager-category-left.png", true, true);
    m_BitmapRight = CImageTools::LoadBitmapFromResources("manager-category-right.png", true, true);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    m_ItemHeight = std::max(dc.GetTextExtent("Mg").y + 4, 20);
    // The toolkit marks the focus only on a selected row; with none, the first row (where the
    // arrow keys start) carries the focus rectangle, so the focus is seen on arriving by Tab.
    auto refresh = [this](wxFocusEvent& event) {
        RefreshAll();
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, refresh);
    Bind(wxEVT_KILL_FOCUS, refresh);
}

void CCalendarListBox::Update()
{
    SetItemCount(m_Calendars ? m_Calendars->size() : 0);
    RefreshAll();
}

wxCoord CCalendarListBox::OnMeasureItem(size_t) const
{
    return m_ItemHeight;
}

void CCalendarListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (!m_Calendars || n >= m_Calendars->size())
        return;
    const CalendarItem& item = *(*m_Calendars)[n];
    dc.SetFont(GetFont());
    wxColour colour;
    // A calendar that is off, or whose source type is missing, is greyed.
    const bool active = item.enabled && !item.inert;
    if (!active)
        colour = wxColour(128, 128, 128);
    else
        colour = CWindowBase::IsDarkMode() ? wxColour(250, 250, 250) : wxColour(0, 0, 0);
    if (IsSelected(n))
    {
        // On the theme's selection the name takes the theme's selected text colour (a disabled
        // one halfway to the selection's background), so it stays readable in either theme.
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        colour = active ? text
                              : wxColour((text.Red() + back.Red()) / 2, (text.Green() + back.Green()) / 2,
                                         (text.Blue() + back.Blue()) / 2);
    }
    dc.SetTextForeground(colour);
    dc.DrawText(item.name, rect.x + 2, rect.y + 2);
    DrawType(dc, item.handler ? item.handler->GetPlugin() : item.plugin, rect);
    if (!HasFocus())
        return;
    if (n == 0 && GetSelection() == wxNOT_FOUND)
        wxRendererNative::Get().DrawFocusRect(const_cast<CCalendarListBox*>(this), dc, rect);
    else if (IsCurrent(n))
    {
        // The theme's own focus mark is faint on its selection colour: a solid line in the
        // selected text's colour inside the row shows where the focus is.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(rect).Deflate(1));
    }
}

void CCalendarListBox::DrawType(wxDC& dc, const wxString& strType, const wxRect& rect) const
{
    const wxSize text = dc.GetTextExtent(strType);
    const wxSize left = m_BitmapLeft.IsOk() ? m_BitmapLeft.GetSize() : wxSize(0, 0);
    const wxSize right = m_BitmapRight.IsOk() ? m_BitmapRight.GetSize() : wxSize(0, 0);
    const int y = rect.GetTop() + rect.height / 2 - left.y / 2;
    int x = rect.GetRight() - (text.x + left.x + right.x);
    if (m_BitmapLeft.IsOk())
        dc.DrawBitmap(m_BitmapLeft, x, y, true);
    x += left.x;
    const wxColour pill = CWindowBase::IsDarkMode() ? wxColour(124, 111, 97) : wxColour(131, 144, 158);
    dc.SetPen(wxPen(pill, 1));
    dc.SetBrush(wxBrush(pill));
    dc.DrawRectangle(x, y, text.x, right.y);
    if (m_BitmapRight.IsOk())
        dc.DrawBitmap(m_BitmapRight, x + text.x, y, true);
    const int textY = y + left.y / 2 - text.y / 2 + 1;
    dc.SetTextForeground(wxColour(111, 124, 138));
    dc.DrawText(strType, x, textY);
    dc.SetTextForeground(wxColour(222, 222, 222));
    dc.DrawText(strType, x, textY - 1);
}
