#include "Application/Items/ItemButton.h"

#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CItemButton::CItemButton(CSkin* pSkin, CWindowContainer* pWindow) : CItemImage(pSkin, pWindow)
{
    m_UpdateRate = 0;
}

CItemButton::CItemButton(const CItemButton* pSource) : CItemImage(pSource)
{
    m_UpdateRate = 0;
    if (!pSource)
        return;
    m_Clicked = pSource->m_Clicked;
    m_HasObject = pSource->m_HasObject;
    m_State = pSource->m_State;
    for (int i = 0; i < ACTION_COUNT; ++i)
        m_Actions[i].reset(CUtil::CopyAction(pSource->m_Actions[i].get()));
}

CItemButton::~CItemButton()
{
    // The window's hold timer may still point at one of this button's actions.
    if (m_Clicked && m_Window)
        m_Window->StopMouseHoldTimer();
}

void CItemButton::Create(bool bRecalculate)
{
    m_Frame = 1;
    CItemImage::Create(bRecalculate);
    if (m_Window)
        for (const std::unique_ptr<Action>& action : m_Actions)
            m_Window->ReplaceSubstitutes(action.get());
    m_HasObject = GetBitmap() != nullptr;
}

wxBitmap* CItemButton::GetBitmap()
{
    CElementBitmap* element =
        m_Skin && !m_Element.empty() ? dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element)) : nullptr;
    if (!element)
        return nullptr;
    for (int frame = int(m_State) + 1; frame >= 0; --frame)
        if (element->HasBitmap(frame))
            return element->GetBitmap(frame);
    return nullptr;
}

wxRect CItemButton::Draw(wxBitmap& destBitmap)
{
    m_Frame = int(m_State) + 1;
    return CItemImage::Draw(destBitmap);
}

void CItemButton::Post(const Action* pAction)
{
    if (pAction)
        CWindowContext::Get().QueueAction(CUtil::CopyAction(pAction));
}

eEventResult CItemButton::Press(const wxMouseEvent& event, Action* pHoldAction)
{
    if (!m_ItemRect.Contains(event.GetPosition()))
        return EVENT_RESULT_NONE;
    m_State = BUTTON_STATE_DOWN;
    m_Clicked = true;
    if (m_Window)
        m_Window->StartMouseHoldTimer(pHoldAction);
    return Changed();
}

eEventResult CItemButton::Release(const wxMouseEvent& event, Action* pClickAction)
{
    if (m_State != BUTTON_STATE_DOWN)
    {
        m_Clicked = false;
        if (m_Window)
            m_Window->StopMouseHoldTimer();
        return EVENT_RESULT_NONE;
    }
    if (m_Clicked && m_ItemRect.Contains(event.GetPosition()))
        Post(pClickAction);
    m_State = BUTTON_STATE_NORMAL;
    m_Clicked = false;
    if (m_Window)
        m_Window->StopMouseHoldTimer();
    return Changed();
}

eEventResult CItemButton::OnLeftDown(wxMouseEvent& event)
{
    return Press(event, m_Actions[LEFT_HOLD].get());
}

eEventResult CItemButton::OnRightDown(wxMouseEvent& event)
{
    return Press(event, m_Actions[RIGHT_HOLD].get());
}

eEventResult CItemButton::OnMiddleDown(wxMouseEvent& event)
{
    return Press(event, m_Actions[MIDDLE_HOLD].get());
}

eEventResult CItemButton::OnLeftUp(wxMouseEvent& event)
{
    return Release(event, m_Actions[LEFT_CLICK].get());
}

eEventResult CItemButton::OnRightUp(wxMouseEvent& event)
{
    return Release(event, m_Actions[RIGHT_CLICK].get());
}

eEventResult CItemButton::OnMiddleUp(wxMouseEvent& event)
{
    return Release(event, m_Actions[MIDDLE_CLICK].get());
}

eEventResult CItemButton::OnLeftDoubleClick(wxMouseEvent&)
{
    Post(m_Actions[LEFT_DOUBLE].get());
    return EVENT_RESULT_NONE;
}

eEventResult CItemButton::OnRightDoubleClick(wxMouseEvent&)
{
    Post(m_Actions[RIGHT_DOUBLE].get());
    return EVENT_RESULT_NONE;
}

eEventResult CItemButton::OnMiddleDoubleClick(wxMouseEvent&)
{
    Post(m_Actions[MIDDLE_DOUBLE].get());
    return EVENT_RESULT_NONE;
}

eEventResult CItemButton::OnMouseMove(wxMouseEvent& event)
{
    const bool inside = m_ItemRect.Contains(event.GetPosition());
    if (m_Clicked)
    {
        if (inside)
        {
            if (m_HasObject && m_Window)
                m_Window->SetCursor(wxCURSOR_HAND, false);
            if (m_State != BUTTON_STATE_NORMAL)
                return EVENT_RESULT_NONE;
            m_State = BUTTON_STATE_DOWN;   // back in: pressed again, the hold timer stays off
            return Changed();
        }
        if (m_State != BUTTON_STATE_DOWN)
            return EVENT_RESULT_NONE;
        m_State = BUTTON_STATE_NORMAL;
        if (m_Window)
        {
            m_Window->SetCursor(wxCURSOR_ARROW, false);
            m_Window->StopMouseHoldTimer();
        }
        return Changed();
    }
    if (inside)
    {
        if (m_HasObject && m_Window)
            m_Window->SetCursor(wxCURSOR_HAND, false);
        if (m_State == BUTTON_STATE_HOVER)
            return EVENT_RESULT_NONE;
        m_State = BUTTON_STATE_HOVER;
        return Changed();
    }
    if (m_State == BUTTON_STATE_NORMAL)
        return EVENT_RESULT_NONE;
    m_State = BUTTON_STATE_NORMAL;
    if (m_Window)
        m_Window->SetCursor(wxCURSOR_ARROW, false);
    return Changed();
}

int CItemButton::ActionSlot(const wxString& key, bool bForGet)
{
    if (key == "action" || key == "leftaction")
        return LEFT_CLICK;
    // Scripts read the left double click under its older, shorter key.
    if (key == "dblclkaction" || key == (bForGet ? "leftdblclaction" : "leftdblclkaction"))
        return LEFT_DOUBLE;
    if (key == "holdaction" || key == "leftholdaction")
        return LEFT_HOLD;
    if (key == "rightaction")
        return RIGHT_CLICK;
    if (key == "rightdblclkaction")
        return RIGHT_DOUBLE;
    if (key == "rightholdaction")
        return RIGHT_HOLD;
    if (key == "middleaction")
        return MIDDLE_CLICK;
    if (key == "middledblclkaction")
        return MIDDLE_DOUBLE;
    if (key == "middleholdaction")
        return MIDDLE_HOLD;
    return -1;
}

void CItemButton::Replace(int slot, Action* pAction)
{
    if (m_Clicked && m_Window)
        m_Window->StopMouseHoldTimer();
    m_Actions[slot].reset(pAction);
}

void CItemButton::Set(const wxString& strField, const wxString& strValue)
{
    const int slot = ActionSlot(strField.Lower(), false);
    if (slot < 0)
    {
        CItemImage::Set(strField, strValue);
        return;
    }
    Replace(slot, CUtil::ParseAction(strValue));
}

wxString CItemButton::Get(const wxString& strField)
{
    const int slot = ActionSlot(strField.Lower(), true);
    if (slot < 0)
        return CItemImage::Get(strField);
    return CUtil::ActionToString(m_Actions[slot].get());
}
