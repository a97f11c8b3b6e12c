#pragma once
// CGlobalHotkeys: key combinations that reach the program wherever the keyboard focus is. Each
// is grabbed on the X11 root window of the toolkit's display (with and without Caps Lock and
// Num Lock, which would otherwise make the combination a different one); a press of a grabbed
// combination calls the handler with the definition's function name. A combination another
// program has grabbed already cannot be had: Register says so instead of pretending.
//
// GUI thread only: the grabs and the key events live on the toolkit's display connection.
#include <functional>
#include <vector>

#include <wx/string.h>

#include "Application/Settings/Config.h"   // HotkeyDefinition

class CGlobalHotkeys
{
public:
    typedef std::function<void(const wxString& function)> Handler;

    explicit CGlobalHotkeys(Handler handler);
    ~CGlobalHotkeys();   // releases every grab
    CGlobalHotkeys(const CGlobalHotkeys&) = delete;
    CGlobalHotkeys& operator=(const CGlobalHotkeys&) = delete;

    // Grabs the definition's combination. False, with the reason in `error`, for a key without
    // an X11 key on this keyboard, a desktop that is no X11 one, or a combination another
    // program holds; nothing of it stays grabbed then.
    [[nodiscard]] bool Register(const HotkeyDefinition& hotkey, wxString& error);
    // Releases every grab.
    void UnregisterAll();
    size_t GetCount() const { return m_Grabs.size(); }

    // A key press on the root window: calls the handler of the grab it matches; false when it
    // matches none. Lock keys in the state are ignored.
    bool HandleKeyPress(unsigned int keycode, unsigned int state);

    // The X11 key symbol of a toolkit key code (0 when it has none) and the X11 modifier mask
    // of the toolkit's modifier bits (wxMOD_ALT, wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_META: the
    // Windows key).
    static unsigned long KeySymOf(int keyCode);
    static unsigned int ModifierMaskOf(int modifiers);

private:
    struct Grab
    {
        unsigned int keycode;
        unsigned int mask;
        wxString function;
    };
    // Grabs (or releases) the combination with every state of the lock keys; the X11 error
    // code of the first grab that failed, 0 when all were had.
    static int GrabAll(unsigned int keycode, unsigned int mask, bool grab);

    std::vector<Grab> m_Grabs;
    Handler m_Handler;
    bool m_Filtering = false;   // the event filter is installed
};
