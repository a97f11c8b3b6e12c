/*
 * Keeps a native text entry in step with the item's stored settings and turns its signals into
 * queued actions. Create registers the item with its window and makes or refills the entry; Draw
 * then applies look, visibility and place from the item's current state. Set stores a setting and
 * passes some of them straight on to the entry, while colours wait for the next drawing. The entry
 * reports back through onEditEnter and onEditUpdate, which both end in Run.
 */
#include "Application/Items/ItemEdit.h"

#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Items/NativeEditControl.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CItemEdit::CItemEdit(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
}

CItemEdit::CItemEdit(const CItemEdit* pSource) : CItem(pSource)
{
    if (!pSource)
        return;
    m_strText = pSource->m_strText;
    m_strInfoText = pSource->m_strInfoText;
    m_strElement = pSource->m_strElement;
    m_strColorText = pSource->m_strColorText;
    m_strColorInfo = pSource->m_strColorInfo;
    m_strColorBg = pSource->m_strColorBg;
    m_Action.reset(CUtil::CopyAction(pSource->m_Action.get()));
    m_UpdateAction.reset(CUtil::CopyAction(pSource->m_UpdateAction.get()));
    m_HasFocus = pSource->m_HasFocus;
}

CItemEdit::~CItemEdit()
{
    // The entry goes first, so that no signal of it reaches this item while it is half gone.
    m_EditControl.reset();
    // Each edit item registers itself in Create, so a later one may have taken the place; only the
    // item that still holds it may empty it.
    if (m_Window && m_Window->GetEditor() == this)
        m_Window->SetEditor(nullptr);
}

wxRect CItemEdit::ScaledRect() const
{
    return CUtil::GetScaledRect(m_ItemRect, m_Window, false);
}

// Uses m_EditControl unchecked, so a caller must have tested it first.
bool CItemEdit::ApplyFont(const char* where)
{
    // dynamic_cast turns null into null, so no skin, a null element and an element of another kind
    // all end in the same log line, with the entry's font left as it was.
    CElementFont* element = m_Skin ? dynamic_cast<CElementFont*>(m_Skin->GetElement(m_strElement)) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemEdit::%s(): Unsupported element \"%s\"", where, m_strElement);
        return false;
    }
    wxFont font = element->GetFont();
    m_EditControl->SetFont(&font);
    return true;
}

void CItemEdit::ApplyLook(const char* where)
{
    if (!m_EditControl)
        return;
    if (m_Skin)
        m_EditControl->SetColors(m_Skin->GetColor(m_strColorText), m_Skin->GetColor(m_strColorInfo),
                                 m_Skin->GetColor(m_strColorBg));
    else
        m_EditControl->SetColors(CUtil::ParseColor(m_strColorText), CUtil::ParseColor(m_strColorInfo),
                                 CUtil::ParseColor(m_strColorBg));
    (void)ApplyFont(where);
}

void CItemEdit::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    if (!m_Window)
        return;
    m_Window->SetEditor(this);
    // An entry from an earlier layout is kept and only refilled.
    if (!m_EditControl)
        m_EditControl.reset(m_Window->CreateEditControl(ScaledRect(), this));
    if (!m_EditControl)
        return;   // tried again at the next layout
    m_EditControl->Show(false);
    // What the user types is not copied into m_strText, so a new layout puts the last stored text
    // back. An empty text skips the lookup because in gettext catalogues the empty message id
    // stands for the catalogue's header.
    m_EditControl->SetText(m_strText.empty() ? m_strText : wxGetTranslation(m_strText));
    m_EditControl->SetInfoText(m_strInfoText.empty() ? m_strInfoText : wxGetTranslation(m_strInfoText));
    ApplyLook("Create");
}

wxRect CItemEdit::Draw(wxBitmap&)
{
    if (!m_EditControl)
        return m_ItemRect;
    ApplyLook("Draw");
    m_EditControl->Show(m_Visible);
    // Inside a group the item's rectangle is in window coordinates only during calls such as this
    // one, so the place is worked out here and not kept from Create. With the group at (10,20) and
    // the item at (5,5) it starts at (15,25) before scaling.
    const wxRect rect = ScaledRect();
    m_EditControl->SetRect(rect);
    return rect;
}

bool CItemEdit::HasFocus()
{
    return m_EditControl && m_EditControl->HasFocus();
}

void CItemEdit::Set(const wxString& strField, const wxString& strValue)
{
    if (!m_EditControl)
        return;
    const wxString key = strField.Lower();
    if (key == "text")
    {
        m_strText = strValue;
        m_EditControl->SetText(strValue);
    }
    else if (key == "infotext")
    {
        m_strInfoText = strValue;
        m_EditControl->SetInfoText(strValue);
    }
    else if (key == "focus")
    {
        // Any value but "0" asks for the focus, the empty string included.
        m_HasFocus = strValue != "0";
        m_EditControl->SetFocus(m_HasFocus);
    }
    else if (key == "element")
    {
        m_strElement = strValue;
        (void)ApplyFont("Set");
    }
    else if (key == "textcolor")
        m_strColorText = strValue;   // taken at the next drawing
    else if (key == "infocolor")
        m_strColorInfo = strValue;
    else if (key == "bgcolor")
        m_strColorBg = strValue;
    else if (key == "action")
        m_Action.reset(CUtil::ParseAction(strValue));
    else if (key == "updateaction")
        m_UpdateAction.reset(CUtil::ParseAction(strValue));
    else
    {
        CItem::Set(strField, strValue);
        // A group does not draw its hidden children, so hiding has to reach the entry here;
        // otherwise it would stay on screen. m_Visible is read after the base has handled the
        // field.
        if (key == "visible" && m_Window && m_Window->IsShown())
            m_EditControl->Show(m_Visible);
    }
}

wxString CItemEdit::Get(const wxString& strField)
{
    if (!m_EditControl)
        return wxString();
    const wxString key = strField.Lower();
    // Comes from the entry, so it includes what the user has typed since the last Set.
    if (key == "text")
        return m_EditControl->GetText();
    if (key == "infotext")
        return m_EditControl->GetInfoText();
    // The live state, which can differ from the last request kept in m_HasFocus.
    if (key == "focus")
        return m_EditControl->HasFocus() ? "1" : "0";
    if (key == "textcolor")
        return m_strColorText;
    if (key == "infocolor")
        return m_strColorInfo;
    if (key == "bgcolor")
        return m_strColorBg;
    if (key == "element")
        return m_strElement;
    if (key == "action")
        return CUtil::ActionToString(m_Action.get());
    if (key == "updateaction")
        return CUtil::ActionToString(m_UpdateAction.get());
    return CItem::Get(strField);
}

void CItemEdit::Run(const Action* pAction)
{
    if (!pAction || !m_Visible || !m_EditControl || !m_Window)
        return;
    // The substitute must be current before ReplaceSubstitutes reads it. Only the copy is filled
    // in, so the item's own action keeps its placeholders and can take a different text next time.
    m_Window->SetSubstitute("#TEXT#", m_EditControl->GetText());
    Action* copy = CUtil::CopyAction(pAction);
    m_Window->ReplaceSubstitutes(copy);
    CWindowContext::Get().QueueAction(copy);
}

void CItemEdit::onEditEnter()
{
    Run(m_Action.get());
}

void CItemEdit::onEditUpdate()
{
    Run(m_UpdateAction.get());
}
