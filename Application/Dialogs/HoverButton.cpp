/*
 * Draws an image button and keeps the selection of the buttons that share its sizer. Mouse and
 * keyboard input meet in Activate, which updates this button's state, then its neighbours', and
 * last sends the button event. The flags set on the way are read by OnPaint, which picks the
 * images and colours from them. The group has no object of its own: it is found anew from the
 * containing sizer on each change, and the sizer's order decides which button comes next.
 */
#include "Application/Dialogs/HoverButton.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "Application/Dialogs/ControlKeys.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHoverButton, wxControl);

// The second press of a quick pair arrives as a double click, not as a button down, so both go to
// OnLeftDown and no press is lost.
wxBEGIN_EVENT_TABLE(CHoverButton, wxControl)
    EVT_PAINT(CHoverButton::OnPaint)
    EVT_ERASE_BACKGROUND(CHoverButton::OnEraseBackground)
    EVT_ENTER_WINDOW(CHoverButton::OnEnter)
    EVT_LEAVE_WINDOW(CHoverButton::OnLeave)
    EVT_LEFT_DOWN(CHoverButton::OnLeftDown)
    EVT_LEFT_DCLICK(CHoverButton::OnLeftDown)
    EVT_KEY_DOWN(CHoverButton::OnKeyDown)
    EVT_SET_FOCUS(CHoverButton::OnFocus)
    EVT_KILL_FOCUS(CHoverButton::OnFocus)
wxEND_EVENT_TABLE()

CHoverButton::CHoverButton(const wxString& strName, wxWindow* pParent, wxWindowID id, const wxString& strImage,
                           const wxString& strBg, bool bDummyAtBottom)
    : wxControl(pParent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                strName)
{
    // wxAutoBufferedPaintDC in OnPaint also requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);   // painted whole, from images
    SetToolTip(strName);
    // The images and the filler flag must be set before SetInitialSize below, because
    // DoGetBestSize computes the size from them.
    LoadBitmap(strImage, strBg);
    m_Name = strName;
    m_NoName = bDummyAtBottom;
    m_DummyAtBottom = bDummyAtBottom;
    const double s = CUtil::GetDPIScale();
    // Truncated to whole pixels: a scale of 1.5 gives 37 and 22.
    m_IconOffset = wxPoint(static_cast<int>(25 * s), static_cast<int>(15 * s));
    SetInitialSize(DoGetBestSize());
}

void CHoverButton::LoadBitmap(const wxString& strImage, const wxString& strBg)
{
    // Icons without a background are inverted on a dark theme when there is no dark variant.
    const bool invert = strBg.empty();
    // An empty name leaves the images of that kind as they are, so icon and background can be
    // replaced separately.
    if (!strImage.empty())
    {
        m_BitmapNormal = CImageTools::LoadImageFromResources(strImage + "-normal.png", true, invert);
        m_BitmapHover = CImageTools::LoadImageFromResources(strImage + "-hover.png", true, invert);
    }
    if (!strBg.empty())
    {
        m_BitmapNormalBg = CImageTools::LoadImageFromResources(strBg + "-normal.png", true, false);
        m_BitmapTopBg = CImageTools::LoadImageFromResources(strBg + "-top.png", true, false);
    }
}

wxSize CHoverButton::DoGetBestSize() const
{
    // A filler is as wide as its background but asks for only 10 pixels of height. Other buttons
    // take the background's size, or the icon's when there is no background.
    if (m_DummyAtBottom)
        return wxSize(m_BitmapNormalBg.IsOk() ? m_BitmapNormalBg.GetWidth() : 0, 10);
    if (m_BitmapNormalBg.IsOk())
        return m_BitmapNormalBg.GetSize();
    return m_BitmapNormal.IsOk() ? m_BitmapNormal.GetSize() : wxSize(0, 0);
}

void CHoverButton::SetActive()
{
    // Unlike Activate this sends no wxEVT_BUTTON, so code can mark a button without running its
    // handler.
    m_Selected = true;
    UpdateOtherButtonStates();
}

void CHoverButton::UpdateOtherButtonStates()
{
    // Without a sizer there is no group, and the other buttons keep their state.
    wxSizer* sizer = GetContainingSizer();
    if (!sizer)
        return;
    // True only between this button and the next hover button. With A, B, C, D and B active, C
    // gets the top background while A and D do not.
    bool previousSelected = false;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        auto* button = dynamic_cast<CHoverButton*>(item->GetWindow());
        // Spacers and other controls are passed over without clearing previousSelected, so the
        // next hover button after them still counts as the one below.
        if (!button)
            continue;
        if (button == this)
        {
            previousSelected = true;
            continue;
        }
        button->m_Selected = false;
        button->m_AsTop = previousSelected;
        button->Refresh();
        // Update paints at once, so the old selection is gone from the screen before Activate runs
        // the button's handler.
        button->Update();
        previousSelected = false;
    }
}

wxString CHoverButton::FitCaption(wxDC& dc, const wxString& strName, int width)
{
    // The widths depend on the font set in the dc, so the caller selects it first.
    wxString text = strName.Upper();
    if (dc.GetTextExtent(text).x <= width)
        return text;
    if (text.Find(' ') != wxNOT_FOUND)
    {
        // The false replaces the first blank only, and the result is not measured again: "One two
        // three" becomes "ONE", then "TWO THREE" on the second line.
        text.Replace(" ", "\n", false);
        return text;
    }
    // The dots are measured with the text, so the cut word fits together with them. If not even
    // one letter fits, "..." alone remains.
    while (!text.empty() && dc.GetTextExtent(text + "...").x > width)
        text.RemoveLast();
    return text + "...";
}

void CHoverButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Under the images the parent's colour shows, as the erase would have drawn it.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const wxSize bgSize = m_BitmapNormalBg.IsOk() ? m_BitmapNormalBg.GetSize() : size;

    // Tested before m_AsTop, so a selected button with a caption shows the plain face colour
    // whatever its place. One without a caption keeps its background image.
    if (m_Selected && !m_NoName)
    {
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetPen(wxPen(face));
        dc.SetBrush(wxBrush(face));
        dc.DrawRectangle(wxPoint(0, 0), bgSize);
    }
    else if (m_AsTop && m_BitmapTopBg.IsOk())
        dc.DrawBitmap(wxBitmap(m_BitmapTopBg), 0, 0, false);
    else if (m_BitmapNormalBg.IsOk())
        dc.DrawBitmap(wxBitmap(m_BitmapNormalBg), 0, 0, false);

    if (!m_DummyAtBottom)
    {
        // The hover image also serves as the selected icon, except on a button without a caption,
        // which shows it only under the mouse.
        const wxImage& icon = (m_Hover || (m_Selected && !m_NoName)) ? m_BitmapHover : m_BitmapNormal;
        if (icon.IsOk())
            dc.DrawBitmap(wxBitmap(icon), m_IconOffset, true);
    }

    if (!m_NoName)
    {
        dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT)));
        const wxString text = FitCaption(dc, m_Name, bgSize.x);
        // Measured on the unbroken caption, so one- and two-line captions start at the same
        // height. With a background 80 high and a line of 16, y is 80 - 16 - 15 = 49, and a second
        // line runs down from there.
        const int h = dc.GetTextExtent(m_Name.Upper()).y;
        const int y = bgSize.y - h - 15;
        const bool dark = CWindowBase::IsDarkMode();
        const wxRect area(0, y, bgSize.x, bgSize.y);
        // The engraved look comes from drawing the text twice: this shade first, then the
        // caption's colour one pixel higher, over it.
        dc.SetTextForeground(dark ? wxColour(0, 0, 0) : wxColour(200, 200, 200));
        dc.DrawLabel(text, area, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
        // The caption keeps 4.5:1 against the button in either theme (the dark one's grey of
        // 120 gave 2.9:1).
        dc.SetTextForeground(dark ? wxColour(200, 200, 200) : wxColour(80, 80, 80));
        dc.DrawLabel(text, wxRect(area.x, area.y - 1, area.width, area.height), wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
    }
    // Keyboard focus: the theme's focus rectangle inside the edge.
    if (HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(size).Deflate(2));
}

void CHoverButton::OnEnter(wxMouseEvent&)
{
    m_Hover = true;
    Refresh();
}

void CHoverButton::OnLeave(wxMouseEvent&)
{
    m_Hover = false;
    Refresh();
}

void CHoverButton::Activate()
{
    // A filler stops here, so it neither joins the selection nor sends an event.
    if (m_DummyAtBottom)
        return;
    m_Selected = true;
    UpdateOtherButtonStates();
    Refresh();
    if (GetParent())
        GetParent()->Refresh();
    // Sent last and handled before this call returns, so the handler already sees the new
    // selection. A click on the button that is already selected sends it again.
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CHoverButton::OnLeftDown(wxMouseEvent&)
{
    // Acts on the press; the release is not awaited.
    Activate();
}

void CHoverButton::OnKeyDown(wxKeyEvent& event)
{
    // Keys the helper does not take are passed on for the default handling.
    if (!HandleControlKey(this, event, [this] { Activate(); }))
        event.Skip();
}

void CHoverButton::OnFocus(wxFocusEvent& event)
{
    // Serves both gaining and losing the focus: OnPaint asks HasFocus() and draws or omits the
    // rectangle. Skip lets the toolkit finish its own focus handling.
    Refresh();
    event.Skip();
}
