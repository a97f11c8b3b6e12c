#include "Application/Control/GlobalHotkeys.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <wx/defs.h>
#include <wx/intl.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "Application/Core/Log.h"

namespace
{
// The lock keys' states a grab is repeated for: Caps Lock (LockMask) and Num Lock (Mod2Mask on
// the usual X11 keyboard maps).
const unsigned int c_LockStates[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
const unsigned int c_ModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

struct NamedKey
{
    int code;
    unsigned long sym;
};

// The named keys of the hotkey field and their X11 symbols.
const NamedKey c_NamedKeys[] = {
    {WXK_BACK, XK_BackSpace},     {WXK_TAB, XK_Tab},           {WXK_RETURN, XK_Return},
    {WXK_ESCAPE, XK_Escape},      {WXK_SPACE, XK_space},       {WXK_DELETE, XK_Delete},
    {WXK_END, XK_End},            {WXK_HOME, XK_Home},         {WXK_LEFT, XK_Left},
    {WXK_UP, XK_Up},              {WXK_RIGHT, XK_Right},       {WXK_DOWN, XK_Down},
    {WXK_INSERT, XK_Insert},      {WXK_NUMLOCK, XK_Num_Lock},  {WXK_SCROLL, XK_Scroll_Lock},
    {WXK_PAGEUP, XK_Prior},       {WXK_PAGEDOWN, XK_Next},     {WXK_NUMPAD_MULTIPLY, XK_KP_Multiply},
    {WXK_NUMPAD_ADD, XK_KP_Add},  {WXK_NUMPAD_SEPARATOR, XK_KP_Separator},
    {WXK_NUMPAD_SUBTRACT, XK_KP_Subtract},                     {WXK_NUMPAD_DECIMAL, XK_KP_Decimal},
    {WXK_NUMPAD_DIVIDE, XK_KP_Divide},
};

Display* XDisplayOfToolkit()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return GDK_DISPLAY_XDISPLAY(display);
}

// Every event of the toolkit's display passes here first; key presses of a grab come to the
// root window.
GdkFilterReturn FilterEvent(GdkXEvent* native, GdkEvent*, gpointer data)
{
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type != KeyPress || event->xkey.window != event->xkey.root)
        return GDK_FILTER_CONTINUE;
    auto* hotkeys = static_cast<CGlobalHotkeys*>(data);
    return hotkeys->HandleKeyPress(event->xkey.keycode, event->xkey.state) ? GDK_FILTER_REMOVE
                                                                            : GDK_FILTER_CONTINUE;
}
}   // namespace

CGlobalHotkeys::CGlobalHotkeys(Handler handler) : m_Handler(std::move(handler))
{
}

CGlobalHotkeys::~CGlobalHotkeys()
{
    UnregisterAll();
}

unsigned long CGlobalHotkeys::KeySymOf(int keyCode)
{
    if (keyCode >= 'A' && keyCode <= 'Z')
        return XK_a + (keyCode - 'A');
    if (keyCode >= 'a' && keyCode <= 'z')
        return XK_a + (keyCode - 'a');
    if (keyCode >= '0' && keyCode <= '9')
        return XK_0 + (keyCode - '0');
    if (keyCode >= WXK_F1 && keyCode <= WXK_F24)
        return XK_F1 + (keyCode - WXK_F1);
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        return XK_KP_0 + (keyCode - WXK_NUMPAD0);
    for (const NamedKey& key : c_NamedKeys)
    {
        if (key.code == keyCode)
            return key.sym;
    }
    return 0;
}

unsigned int CGlobalHotkeys::ModifierMaskOf(int modifiers)
{
    unsigned int mask = 0;
    if (modifiers & wxMOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & wxMOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & wxMOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & wxMOD_META)
        mask |= Mod4Mask;
    return mask;
}

int CGlobalHotkeys::GrabAll(unsigned int keycode, unsigned int mask, bool grab)
{
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = XDisplayOfToolkit();
    const Window root = DefaultRootWindow(display);
    int failure = 0;
    for (unsigned int lock : c_LockStates)
    {
        // A grab that another client holds fails with BadAccess, which X11 reports later as an
        // error event; the trap waits for it and keeps it from ending the program.
        gdk_x11_display_error_trap_push(gdkDisplay);
        if (grab)
            XGrabKey(display, static_cast<int>(keycode), mask | lock, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, static_cast<int>(keycode), mask | lock, root);
        const int error = gdk_x11_display_error_trap_pop(gdkDisplay);
        if (error != 0 && failure == 0)
            failure = error;
    }
    return failure;
}

bool CGlobalHotkeys::Register(const HotkeyDefinition& hotkey, wxString& error)
{
    Display* display = XDisplayOfToolkit();
    if (!display)
    {
        error = _("global hotkeys need an X11 desktop");
        return false;
    }
    const unsigned long sym = KeySymOf(hotkey.keyCode);
    const unsigned int keycode = sym ? XKeysymToKeycode(display, sym) : 0;
    if (keycode == 0)
    {
        error = _("the keyboard has no such key");
        return false;
    }
    const unsigned int mask = ModifierMaskOf(hotkey.modifiers);
    const int failure = GrabAll(keycode, mask, true);
    if (failure != 0)
    {
        // Only this program's own grabs are released; the other program keeps its own.
        (void)GrabAll(keycode, mask, false);
        error = failure == BadAccess ? _("another program holds this key combination")
                                     : wxString::Format(_("the desktop refused it (X11 error %i)"), failure);
        return false;
    }
    if (!m_Filtering)
    {
        gdk_window_add_filter(nullptr, &FilterEvent, this);
        m_Filtering = true;
    }
    m_Grabs.push_back({keycode, mask, hotkey.function});
    CLog::DebugArgs("Hotkey registered: key %i, modifiers %i, function %s", hotkey.keyCode, hotkey.modifiers,
                    hotkey.function);
    return true;
}

void CGlobalHotkeys::UnregisterAll()
{
    if (!m_Grabs.empty() && XDisplayOfToolkit())
    {
        for (const Grab& grab : m_Grabs)
            (void)GrabAll(grab.keycode, grab.mask, false);
    }
    m_Grabs.clear();
    if (m_Filtering)
    {
        gdk_window_remove_filter(nullptr, &FilterEvent, this);
        m_Filtering = false;
    }
}

bool CGlobalHotkeys::HandleKeyPress(unsigned int keycode, unsigned int state)
{
    const unsigned int mask = state & c_ModifierMask;
    for (const Grab& grab : m_Grabs)
    {
        if (grab.keycode == keycode && grab.mask == mask)
        {
            // A copy: the handler may register the hotkeys again.
            const wxString function = grab.function;
            if (m_Handler)
                m_Handler(function);
            return true;
        }
    }
    return false;
}
