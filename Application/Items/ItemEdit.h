#pragma once
// CItemEdit: lets the user type a line of text into a desktop window. It draws nothing into the
// window's bitmap: it places a native text entry over its rectangle and keeps the entry's
// place, visibility, colours and font in step with the item. Enter runs its action, a change of
// the text its change action; both see the text as the window substitute "#TEXT#". The item
// registers itself as its window's editor, so that keys typed into the entry are not taken for
// the window's shortcuts.
//
// The entry is made at the first layout and refilled (and hidden) at every layout; the drawing
// that follows shows it again at the item's place. Until an entry exists, Set does nothing and
// Get answers "". GUI thread only.

#include <memory>

#include "Application/Items/Item.h"
#include "Application/Model/Action.h"

class CNativeEditControl;

class CItemEdit : public CItem
{
public:
    CItemEdit(CSkin* pSkin, CWindowContainer* pWindow);
    // Every setting and copies of both actions; the copy makes its own entry at its first layout.
    explicit CItemEdit(const CItemEdit* pSource);
    ~CItemEdit() override;

    CItem* Duplicate() override { return new CItemEdit(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // There is an entry and it has the keyboard focus.
    bool HasFocus();
    // Called by the entry on Enter and when its text changes.
    void onEditEnter();
    void onEditUpdate();

    void SetText(const wxString& text) { m_strText = text; }
    void SetInfoText(const wxString& text) { m_strInfoText = text; }
    void SetElement(const wxString& element) { m_strElement = element; }
    void SetTextColor(const wxString& color) { m_strColorText = color; }
    void SetInfoColor(const wxString& color) { m_strColorInfo = color; }
    void SetBgColor(const wxString& color) { m_strColorBg = color; }
    // Both take the action over (null clears it).
    void SetAction(Action* pAction) { m_Action.reset(pAction); }
    void SetUpdateAction(Action* pAction) { m_UpdateAction.reset(pAction); }

    CNativeEditControl* GetEditControl() const { return m_EditControl.get(); }

private:
    // Colours and font into the entry; `where` names the caller in the log line of a missing
    // font element.
    void ApplyLook(const char* where);
    // The font of the element, or null with the message logged.
    bool ApplyFont(const char* where);
    // Sets "#TEXT#", fills in the action's substitutes and queues a copy to the control window.
    void Run(const Action* pAction);
    wxRect ScaledRect() const;

    std::unique_ptr<CNativeEditControl> m_EditControl;
    wxString m_strText;        // put into the entry at each layout (translated)
    wxString m_strInfoText;    // the hint (translated)
    wxString m_strElement;     // font element of the entry
    wxString m_strColorText;
    wxString m_strColorInfo;
    wxString m_strColorBg;
    std::unique_ptr<Action> m_Action;         // Enter
    std::unique_ptr<Action> m_UpdateAction;   // a change of the text
    bool m_HasFocus = false;                  // the last focus request made through Set
};
