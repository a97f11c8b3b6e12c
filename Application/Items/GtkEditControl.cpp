#include "Application/Items/GtkEditControl.h"

#include <gtk/gtk.h>

#include <wx/font.h>
#include <wx/fontutil.h>

#include "Application/Core/Log.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Windows/WindowImplGtk.h"

// The native window makes its entries here, beside the entry class: the window layer sits below
// the items and does not include them.
CNativeEditControl* CWindowImplGtk::CreateEditControl(const wxRect& rect, CItemEdit* pItemEdit)
{
    return CGtkEditControl::CreateControl(rect, pItemEdit, this);
}

namespace
{
wxString CssColour(const wxColour& colour)
{
    if (!colour.IsOk())
        return "rgb(0,0,0)";
    return wxString::Format("rgb(%d,%d,%d)", colour.Red(), colour.Green(), colour.Blue());   // opaque
}
}   // namespace

CGtkEditControl* CGtkEditControl::CreateControl(const wxRect& rect, CItemEdit* pEdit, CWindowImplGtk* pParent)
{
    CGtkEditControl* control = new CGtkEditControl(pParent);
    if (!control->Create(rect, pEdit))
    {
        delete control;
        return nullptr;
    }
    return control;
}

CGtkEditControl::CGtkEditControl(CWindowImplGtk* pParent) : m_Parent(pParent)
{
}

CGtkEditControl::~CGtkEditControl()
{
    if (m_Edit)
    {
        g_signal_handlers_disconnect_by_data(m_Edit, this);
        gtk_widget_destroy(m_Edit);
    }
    m_Edit = nullptr;
    if (m_Style)
        g_object_unref(m_Style);
}

bool CGtkEditControl::Create(const wxRect& rectEdit, CItemEdit* pEdit)
{
    m_Rect = rectEdit;
    m_pItemEdit = pEdit;
    GtkWidget* fixed = m_Parent ? m_Parent->GetFixed() : nullptr;
    m_Edit = fixed ? gtk_entry_new() : nullptr;
    if (!m_Edit)
    {
        CLog::Error("Unable to create the gtk edit control.");
        return false;
    }
    gtk_entry_set_has_frame(GTK_ENTRY(m_Edit), FALSE);
    gtk_editable_set_editable(GTK_EDITABLE(m_Edit), TRUE);
    m_Style = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_Edit), GTK_STYLE_PROVIDER(m_Style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_fixed_put(GTK_FIXED(fixed), m_Edit, rectEdit.x, rectEdit.y);   // hidden until Show(true)
    g_signal_connect(m_Edit, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_Edit, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_Edit, "changed", G_CALLBACK(OnChanged), this);
    g_signal_connect(m_Edit, "activate", G_CALLBACK(OnActivate), this);
    g_signal_connect(m_Edit, "destroy", G_CALLBACK(OnDestroy), this);
    return true;
}

void CGtkEditControl::Show(bool bShow)
{
    if (!m_Edit)
        return;
    if (bShow)
        gtk_widget_show(m_Edit);
    else
        gtk_widget_hide(m_Edit);
}

void CGtkEditControl::SetRect(wxRect rectNew)
{
    m_Rect = rectNew;
    if (!m_Edit)
        return;
    GtkWidget* fixed = m_Parent ? m_Parent->GetFixed() : nullptr;
    if (fixed)
        gtk_fixed_move(GTK_FIXED(fixed), m_Edit, rectNew.x, rectNew.y);
    // An entry asks for room for some characters by default; the item's width rules.
    gtk_entry_set_width_chars(GTK_ENTRY(m_Edit), 1);
    gtk_widget_set_size_request(m_Edit, rectNew.width, rectNew.height);
}

void CGtkEditControl::SetFocus(bool bFocus)
{
    if (!m_Edit)
        return;
    if (bFocus)
        gtk_widget_grab_focus(m_Edit);
    else if (GtkWidget* fixed = m_Parent ? m_Parent->GetFixed() : nullptr)
    {
        // The container takes the focus from the entry; a window without a focus widget
        // leaves the entry unfocused too.
        gtk_widget_set_can_focus(fixed, TRUE);
        gtk_widget_grab_focus(fixed);
        GtkWidget* top = gtk_widget_get_toplevel(m_Edit);
        if (GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == m_Edit)
            gtk_window_set_focus(GTK_WINDOW(top), nullptr);
    }
}

bool CGtkEditControl::HasFocus()
{
    if (!m_Edit)
        return false;
    GtkWidget* top = gtk_widget_get_toplevel(m_Edit);
    return GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == m_Edit;
}

void CGtkEditControl::PutText(const wxString& strText, bool bHint)
{
    // Putting the hint in or taking it out is no change of what the user entered.
    m_bHintChange = bHint;
    gtk_entry_set_text(GTK_ENTRY(m_Edit), strText.utf8_str());
    m_bHintChange = false;
}

void CGtkEditControl::SetText(wxString strText)
{
    if (!m_Edit)
        return;
    if (m_bShowInfo)
    {
        m_bShowInfo = false;
        PutText(wxString(), true);
        SetTextFormat(m_ColorText, false);
    }
    PutText(strText, false);
    if (strText.empty() && !HasFocus())
        FocusOut();
}

wxString CGtkEditControl::GetText()
{
    // The hint stands in the entry but is not its text.
    if (!m_Edit || m_bShowInfo)
        return wxString();
    return wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(m_Edit)));
}

void CGtkEditControl::SetInfoText(wxString strText)
{
    m_strInfo = strText;
    if (m_Edit && !HasFocus())
        FocusOut();
}

void CGtkEditControl::SetColors(wxColour textColor, wxColour infoColor, wxColour bgColor)
{
    m_ColorText = textColor;
    m_ColorInfo = infoColor;
    m_ColorBg = bgColor;
    if (m_bShowInfo)
        SetTextFormat(m_ColorInfo, true);
    else
        SetTextFormat(m_ColorText, false);
}

void CGtkEditControl::ApplyStyle(const wxColour& textColor)
{
    if (!m_Style)
        return;
    // The theme's own background image would cover a background colour, and its transitions
    // would fade the hint's colour into the text's instead of switching.
    const wxString css = wxString::Format("entry { background-color: %s; background-image: none; color: %s; "
                                          "caret-color: %s; transition: none; }",
                                          CssColour(m_ColorBg), CssColour(textColor), CssColour(textColor));
    gtk_css_provider_load_from_data(m_Style, css.utf8_str(), -1, nullptr);
}

void CGtkEditControl::SetTextFormat(wxColour textColor, bool bCenter)
{
    if (!m_Edit)
        return;
    ApplyStyle(textColor);
    gtk_entry_set_alignment(GTK_ENTRY(m_Edit), bCenter ? 0.5f : 0.0f);
}

void CGtkEditControl::SetFont(wxFont* pFont)
{
    if (!m_Edit || !pFont || !pFont->IsOk() || !pFont->GetNativeFontInfo())
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_widget_override_font(m_Edit, pFont->GetNativeFontInfo()->description);
#pragma GCC diagnostic pop
}

void CGtkEditControl::FocusIn()
{
    if (!m_bShowInfo)
        return;
    m_bShowInfo = false;
    PutText(wxString(), true);
    SetTextFormat(m_ColorText, false);
}

void CGtkEditControl::FocusOut()
{
    // A hint already showing is put in again, so that a new hint shows at once.
    if (!m_Edit || (!m_bShowInfo && !GetText().empty()))
        return;
    m_bShowInfo = true;
    PutText(m_strInfo, true);
    SetTextFormat(m_ColorInfo, true);
}

int CGtkEditControl::OnFocusIn(GtkWidget*, void*, void* data)
{
    static_cast<CGtkEditControl*>(data)->FocusIn();
    return FALSE;
}

int CGtkEditControl::OnFocusOut(GtkWidget*, void*, void* data)
{
    static_cast<CGtkEditControl*>(data)->FocusOut();
    return FALSE;
}

void CGtkEditControl::OnChanged(GtkWidget*, void* data)
{
    CGtkEditControl* control = static_cast<CGtkEditControl*>(data);
    if (control->m_pItemEdit && !control->m_bHintChange)
        control->m_pItemEdit->onEditUpdate();
}

void CGtkEditControl::OnActivate(GtkWidget*, void* data)
{
    CGtkEditControl* control = static_cast<CGtkEditControl*>(data);
    if (control->m_pItemEdit)
        control->m_pItemEdit->onEditEnter();
}

void CGtkEditControl::OnDestroy(GtkWidget*, void* data)
{
    // The native window went (or was made again) with the entry inside it.
    CGtkEditControl* control = static_cast<CGtkEditControl*>(data);
    control->m_Edit = nullptr;
}
