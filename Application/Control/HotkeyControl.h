#pragma once
// CHotkeyControl: the text field in which a key combination for a hotkey is pressed. Global
// hotkeys are not registered on this desktop, so the field only swallows the keys pressed in it
// (its text never changes) and holds a definition nothing fills; its conversions give the
// display names of the toolkit's key codes.
//
// GUI thread only.
#include <wx/string.h>
#include <wx/textctrl.h>

#include "Application/Settings/Config.h"   // HotkeyDefinition

class CHotkeyControl : public wxTextCtrl
{
public:
    CHotkeyControl() = default;   // for creation by class name
    CHotkeyControl(wxWindow* pParent, int id);
    ~CHotkeyControl() override = default;

    HotkeyDefinition* GetHotkey() { return &m_Hotkey; }
    bool IsWinDown() const { return m_WinDown; }

    // The display text of a definition: always empty, as hotkeys have no effect here.
    static wxString ConvertHotkeyDefinitionToString(HotkeyDefinition* pHotkey);
    // The display name of a toolkit key code ("A", "F2", "Page Up", ","); empty for a key
    // without one (a modifier key, 0).
    static wxString ConvertKeycode(int code);
    static int ConvertKeycodeToVK(int code) { return code; }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    HotkeyDefinition m_Hotkey;
    bool m_WinDown = false;   // a Windows (super) key is held down

    wxDECLARE_DYNAMIC_CLASS(CHotkeyControl);
    wxDECLARE_EVENT_TABLE();
};
