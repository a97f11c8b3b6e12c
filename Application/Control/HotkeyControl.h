#pragma once
// CHotkeyControl: the text field in which a key combination for a hotkey is pressed. It swallows
// the keys pressed in it: a key with a name, with the modifier keys held at the time (Ctrl, Alt,
// Shift and the Windows key), becomes the field's definition, and the field shows the
// combination ("Ctrl+Alt+K"), never the typed characters. The modifier keys alone change
// nothing. Its conversions give the display names of the toolkit's key codes.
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
    // Holds a copy of the definition and shows its combination.
    void SetHotkey(const HotkeyDefinition& hotkey);
    bool IsWinDown() const { return m_WinDown; }

    // The display text of a definition: its modifiers and its key, "Ctrl+Alt+Shift+Win+K";
    // empty for a key without a display name.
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
