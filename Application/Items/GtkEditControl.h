#pragma once
// CGtkEditControl: the GTK entry behind an edit item, a child of the native window's fixed
// container. It shows the item's hint by putting it into the entry as centred text in the hint
// colour while the entry is empty and not focused; focusing the entry takes the hint out again.
// While the hint shows, GetText answers "" and the hint going in or out is not reported as a
// change, so the item's actions only ever see what the user entered. "changed" and "activate"
// (Enter) go to the item. GUI thread only.

#include "Application/Items/NativeEditControl.h"

class CItemEdit;
class CWindowImplGtk;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkCssProvider GtkCssProvider;

class CGtkEditControl : public CNativeEditControl
{
public:
    // A control for the native window with its entry made; null (logged) when GTK gives none.
    static CGtkEditControl* CreateControl(const wxRect& rect, CItemEdit* pEdit, CWindowImplGtk* pParent);

    explicit CGtkEditControl(CWindowImplGtk* pParent);
    ~CGtkEditControl() override;
    CGtkEditControl(const CGtkEditControl&) = delete;
    CGtkEditControl& operator=(const CGtkEditControl&) = delete;

    bool Create(const wxRect& rectEdit, CItemEdit* pEdit);

    void Show(bool bShow) override;
    void SetFocus(bool bFocus) override;
    bool HasFocus() override;
    void SetRect(wxRect rectNew) override;
    void SetText(wxString strText) override;
    void SetInfoText(wxString strText) override;
    wxString GetText() override;
    wxString GetInfoText() override { return m_strInfo; }
    void SetColors(wxColour textColor, wxColour infoColor, wxColour bgColor) override;
    void SetFont(wxFont* pFont) override;

    // The entry's text colour and its alignment: centred, or at the left.
    void SetTextFormat(wxColour textColor, bool bCenter);
    void FocusIn();
    void FocusOut();
    // Whether the entry shows the hint now.
    bool IsShowingInfo() const { return m_bShowInfo; }
    GtkWidget* GetWidget() const { return m_Edit; }

    // Signal handlers.
    static int OnFocusIn(GtkWidget*, void*, void* data);
    static int OnFocusOut(GtkWidget*, void*, void* data);
    static void OnChanged(GtkWidget*, void* data);
    static void OnActivate(GtkWidget*, void* data);
    static void OnDestroy(GtkWidget*, void* data);

private:
    // The entry's style: background and text colour.
    void ApplyStyle(const wxColour& textColor);
    // The entry's text; bHint marks the hint going in or out, which the item does not hear of.
    void PutText(const wxString& strText, bool bHint);

    CWindowImplGtk* m_Parent;            // not owned
    GtkWidget* m_Edit = nullptr;         // destroyed with the control (or with the window)
    GtkCssProvider* m_Style = nullptr;   // owned reference
    wxString m_strInfo;
    wxRect m_Rect;
    CItemEdit* m_pItemEdit = nullptr;    // not owned
    wxColour m_ColorBg, m_ColorInfo, m_ColorText;
    bool m_bShowInfo = false;
    bool m_bHintChange = false;          // the text changing is the hint going in or out
};
