/*
 * Draws a text link and turns clicks and keys into one action. Update measures the label into
 * m_Size, which is also the control's best size, and OnPaint draws the label in the current
 * foreground colour, which the enter and leave handlers swap. Mouse presses, double clicks and the
 * keys HandleControlKey accepts all end in Activate, which alone decides from m_Url what happens.
 */
#include "Application/Dialogs/HyperLink.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "Application/Dialogs/ControlKeys.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Windows/WindowBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHyperLink, wxControl);

wxBEGIN_EVENT_TABLE(CHyperLink, wxControl)
    EVT_PAINT(CHyperLink::OnPaint)
    EVT_ENTER_WINDOW(CHyperLink::OnEnter)
    EVT_LEAVE_WINDOW(CHyperLink::OnLeave)
    EVT_LEFT_DOWN(CHyperLink::OnLeftDown)
    EVT_LEFT_DCLICK(CHyperLink::OnLeftDown)
    EVT_KEY_DOWN(CHyperLink::OnKeyDown)
    EVT_SET_FOCUS(CHyperLink::OnFocus)
    EVT_KILL_FOCUS(CHyperLink::OnFocus)
wxEND_EVENT_TABLE()

CHyperLink::CHyperLink(wxWindow* pParent, wxWindowID id, const wxString& strLabel, const wxString& strUrl)
    : wxControl(pParent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                strLabel)
{
    SetLabel(strLabel);
    // An empty URL makes the label itself the target.
    m_Url = strUrl.empty() ? strLabel : strUrl;
    // Fills m_Size from the label set above; SetInitialSize below depends on it.
    Update();
    SetForegroundColour(RestColour());
    SetInitialSize(m_Size);
}

wxColour CHyperLink::RestColour()
{
    return CWindowBase::IsDarkMode() ? wxColour(100, 100, 255) : wxColour(0, 0, 255);
}

wxFont CHyperLink::LinkFont()
{
    return wxFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT));
}

void CHyperLink::Update()
{
    wxClientDC dc(this);
    dc.SetFont(LinkFont());
    // Two pixels more each way leave room for the focus rectangle.
    m_Size = dc.GetTextExtent(GetLabel()) + wxSize(4, 4);
    InvalidateBestSize();
    Refresh();
}

void CHyperLink::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(LinkFont());
    // A disabled link reads as disabled text of the theme.
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetLabel(), 2, 2);
    if (HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(GetClientSize()));
}

void CHyperLink::OnEnter(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetForegroundColour(wxColour(128, 128, 255));
    Refresh();
}

void CHyperLink::OnLeave(wxMouseEvent&)
{
    if (!IsEnabled())
        return;
    // The null cursor drops the hand and brings back the default one.
    SetCursor(wxNullCursor);
    SetForegroundColour(RestColour());
    Refresh();
}

void CHyperLink::Activate()
{
    if (!IsEnabled())
        return;
    // The exact word is tested first, because the opener would only log and ignore it as no web or
    // mail link.
    if (m_Url == "save")
    {
        wxCommandEvent event(wxEVT_BUTTON, GetId());
        event.SetEventObject(this);
        ProcessWindowEvent(event);
        return;
    }
    (void)CHtmlWindow::OpenExternalLink(m_Url);
}

void CHyperLink::OnLeftDown(wxMouseEvent&)
{
    Activate();
}

void CHyperLink::OnKeyDown(wxKeyEvent& event)
{
    // A key that is not handled is skipped, so the toolkit can still act on it.
    if (!HandleControlKey(this, event, [this] { Activate(); }))
        event.Skip();
}

void CHyperLink::OnFocus(wxFocusEvent& event)
{
    // The focus rectangle is drawn only in OnPaint, so both gaining and losing the focus must
    // repaint.
    Refresh();
    event.Skip();
}
