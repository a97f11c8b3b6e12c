#pragma once
// CItemButton: an image whose frame follows the pointer (1 normal, 2 pressed, 3 hovered,
// 4 disabled) and which runs actions for clicks, double clicks and long presses of the left,
// right and middle buttons. Click and double-click actions travel as copies queued to the
// control window, never run inside the input handling; a hold action is run by the window's
// hold timer once the press has lasted 500 ms, and a release inside the button afterwards runs
// the click action too. GUI thread only.

#include <memory>

#include "Application/Items/ItemImage.h"
#include "Application/Model/Action.h"

enum eButtonState
{
    BUTTON_STATE_NORMAL = 0,
    BUTTON_STATE_DOWN = 1,
    BUTTON_STATE_HOVER = 2,
    BUTTON_STATE_DISABLED = 3,
};

class CItemButton : public CItemImage
{
public:
    CItemButton(CSkin* pSkin, CWindowContainer* pWindow);
    // The flags, the state and a copy of every action.
    explicit CItemButton(const CItemButton* pSource);
    ~CItemButton() override;

    CItem* Duplicate() override { return new CItemButton(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    eEventResult OnRightDown(wxMouseEvent& event) override;
    eEventResult OnRightUp(wxMouseEvent& event) override;
    eEventResult OnRightDoubleClick(wxMouseEvent& event) override;
    eEventResult OnMiddleDown(wxMouseEvent& event) override;
    eEventResult OnMiddleUp(wxMouseEvent& event) override;
    eEventResult OnMiddleDoubleClick(wxMouseEvent& event) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // Each takes the action over (null allowed) and deletes the one it held.
    void SetLeftAction(Action* pAction) { Replace(LEFT_CLICK, pAction); }
    void SetLeftDblClkAction(Action* pAction) { Replace(LEFT_DOUBLE, pAction); }
    void SetLeftHoldAction(Action* pAction) { Replace(LEFT_HOLD, pAction); }
    void SetRightAction(Action* pAction) { Replace(RIGHT_CLICK, pAction); }
    void SetRightDblClkAction(Action* pAction) { Replace(RIGHT_DOUBLE, pAction); }
    void SetRightHoldAction(Action* pAction) { Replace(RIGHT_HOLD, pAction); }
    void SetMiddleAction(Action* pAction) { Replace(MIDDLE_CLICK, pAction); }
    void SetMiddleDblClkAction(Action* pAction) { Replace(MIDDLE_DOUBLE, pAction); }
    void SetMiddleHoldAction(Action* pAction) { Replace(MIDDLE_HOLD, pAction); }
    Action* GetLeftAction() const { return m_Actions[LEFT_CLICK].get(); }
    Action* GetLeftDblClkAction() const { return m_Actions[LEFT_DOUBLE].get(); }
    Action* GetLeftHoldAction() const { return m_Actions[LEFT_HOLD].get(); }
    Action* GetRightAction() const { return m_Actions[RIGHT_CLICK].get(); }
    Action* GetRightDblClkAction() const { return m_Actions[RIGHT_DOUBLE].get(); }
    Action* GetRightHoldAction() const { return m_Actions[RIGHT_HOLD].get(); }
    Action* GetMiddleAction() const { return m_Actions[MIDDLE_CLICK].get(); }
    Action* GetMiddleDblClkAction() const { return m_Actions[MIDDLE_DOUBLE].get(); }
    Action* GetMiddleHoldAction() const { return m_Actions[MIDDLE_HOLD].get(); }

    eButtonState GetState() const { return m_State; }
    bool HasObject() const { return m_HasObject; }

private:
    // Slots of m_Actions: click, double click and hold of each mouse button.
    enum
    {
        LEFT_CLICK,
        LEFT_DOUBLE,
        LEFT_HOLD,
        RIGHT_CLICK,
        RIGHT_DOUBLE,
        RIGHT_HOLD,
        MIDDLE_CLICK,
        MIDDLE_DOUBLE,
        MIDDLE_HOLD,
        ACTION_COUNT
    };

    // Takes the action over for the slot; a held press's hold timer is stopped first, since it
    // may point at the action deleted here.
    void Replace(int slot, Action* pAction);
    // The first frame from the state's down to 0 that the element has; null otherwise.
    wxBitmap* GetBitmap();
    eEventResult Press(const wxMouseEvent& event, Action* pHoldAction);
    eEventResult Release(const wxMouseEvent& event, Action* pClickAction);
    // A copy of the action, if any, queued to the control window.
    void Post(const Action* pAction);
    eEventResult Changed() const { return m_HasObject ? EVENT_RESULT_REDRAW : EVENT_RESULT_NONE; }
    // The action slot of a key for Set (bForGet false) or Get; -1 when the key names none.
    static int ActionSlot(const wxString& key, bool bForGet);

    bool m_Clicked = false;     // a press began here and was not released
    bool m_HasObject = false;   // the element has a bitmap for the button
    eButtonState m_State = BUTTON_STATE_NORMAL;
    std::unique_ptr<Action> m_Actions[ACTION_COUNT];
};
