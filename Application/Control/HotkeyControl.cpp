#include "Application/Control/HotkeyControl.h"

#include <wx/intl.h>

#include "Application/Core/Log.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHotkeyControl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CHotkeyControl, wxTextCtrl)
    EVT_KEY_DOWN(CHotkeyControl::OnKeyDown)
    EVT_KEY_UP(CHotkeyControl::OnKeyUp)
wxEND_EVENT_TABLE()

namespace
{
constexpr int c_LeftWindowsKey = 393;
constexpr int c_RightWindowsKey = 394;

struct KeyName
{
    int code;
    const char* name;
};

// The named keys; their names are translated.
const KeyName c_KeyNames[] = {
    {8, wxTRANSLATE("Back")},       {9, wxTRANSLATE("Tab")},          {13, wxTRANSLATE("Return")},
    {27, wxTRANSLATE("Esc")},       {32, wxTRANSLATE("Space")},       {127, wxTRANSLATE("Delete")},
    {312, wxTRANSLATE("End")},      {313, wxTRANSLATE("Home")},       {314, wxTRANSLATE("Left")},
    {315, wxTRANSLATE("Up")},       {316, wxTRANSLATE("Right")},      {317, wxTRANSLATE("Down")},
    {322, wxTRANSLATE("Insert")},   {364, wxTRANSLATE("NumLock")},    {365, wxTRANSLATE("ScrollLock")},
    {366, wxTRANSLATE("Page Up")},  {367, wxTRANSLATE("Page Down")},
};

// The keypad's signs, from 387 (multiply) to 392 (divide); not translated.
const char* const c_KeypadSigns[] = {"*", "+", ".", "-", ",", "/"};
}   // namespace

CHotkeyControl::CHotkeyControl(wxWindow* pParent, int id) : wxTextCtrl(pParent, id, wxString())
{
}

void CHotkeyControl::SetHotkey(const HotkeyDefinition& hotkey)
{
    m_Hotkey = hotkey;
    ChangeValue(ConvertHotkeyDefinitionToString(&m_Hotkey));
}

wxString CHotkeyControl::ConvertHotkeyDefinitionToString(HotkeyDefinition* pHotkey)
{
    if (!pHotkey)
        return wxString();
    const wxString key = ConvertKeycode(pHotkey->keyCode);
    if (key.empty())
        return wxString();
    wxString text;
    const struct
    {
        int bit;
        const char* name;
    } modifiers[] = {{wxMOD_CONTROL, wxTRANSLATE("Ctrl")},
                     {wxMOD_ALT, wxTRANSLATE("Alt")},
                     {wxMOD_SHIFT, wxTRANSLATE("Shift")},
                     {wxMOD_META, wxTRANSLATE("Win")}};
    for (const auto& modifier : modifiers)
    {
        if (pHotkey->modifiers & modifier.bit)
            text += wxGetTranslation(modifier.name) + "+";
    }
    return text + key;
}

wxString CHotkeyControl::ConvertKeycode(int code)
{
    CLog::DebugArgs("Hotkey code: %i", code);
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9'))
        return wxString(static_cast<wxUniChar>(code));
    if (code >= 340 && code <= 363)
        return wxString::Format("F%i", code - 339);
    if (code >= 324 && code <= 333)
        return wxString(static_cast<wxUniChar>('0' + code - 324));
    if (code >= 387 && code <= 392)
        return c_KeypadSigns[code - 387];
    for (const KeyName& key : c_KeyNames)
    {
        if (key.code == code)
            return wxGetTranslation(key.name);
    }
    return wxString();
}

void CHotkeyControl::OnKeyDown(wxKeyEvent& event)
{
    // Consumed in every case: typing never puts characters in the field.
    const int code = event.GetKeyCode();
    if (code == c_LeftWindowsKey || code == c_RightWindowsKey)
    {
        m_WinDown = true;
        return;
    }
    if (ConvertKeycode(code).empty())
        return;   // a modifier key alone, or a key without a name
    HotkeyDefinition hotkey = m_Hotkey;
    hotkey.keyCode = code;
    hotkey.modifiers = (event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_META)) |
                       (m_WinDown ? wxMOD_META : 0);
    SetHotkey(hotkey);
}

void CHotkeyControl::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == c_LeftWindowsKey || event.GetKeyCode() == c_RightWindowsKey)
        m_WinDown = false;
}
