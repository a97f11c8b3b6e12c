#pragma once
// What the dialog tests share: a skin context that gives the program's resource folder and the
// desktop theme's darkness, keys sent into a window's own GTK event handling (so tests running
// side by side on one display never fight over the keyboard focus), the widget that has a
// window's focus, a click on a search box's clear icon, a timer that acts on the first modal
// dialog it finds, and screenshots taken when TOSKAVELIN_SHOT_DIR names a folder.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "ResourcesContext.h"
#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/SearchField.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowBase.h"
#include "ShellCommand.h"
#include "TestMain.h"

class CDialogTestContext : public CResourcesContext
{
public:
    bool IsDarkMode() override { return CWindowBase::IsDarkMode(); }
};

// The end of a dialog test: the dialog goes, its last events run, and the answer given to
// message boxes and the installed contexts are taken away again.
inline void EndDialogTest(wxWindow* dialog)
{
    if (dialog)
        dialog->Destroy();
    PumpEvents(30);
    CDialogMessage::c_TestAnswer = nullptr;
    CWindowContext::Install(nullptr);
    CAppContext::Install(nullptr);
}

// Presses and releases the key (a GDK key value such as GDK_KEY_Escape) in the window, as the
// keyboard would: through GTK's handling of the window's key events.
inline void SendKey(wxWindow* window, guint keyval, GdkModifierType state = GdkModifierType(0))
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdkWindow = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    guint16 hardware = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
        hardware = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
        event->key.send_event = FALSE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = hardware;
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// The name of the theme icon before the text of an entry (a search box's magnifier); empty
// for a window that is no entry or shows none.
inline std::string LeadingIconName(wxWindow* window)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !GTK_IS_ENTRY(widget))
        return std::string();
    const gchar* name = gtk_entry_get_icon_name(GTK_ENTRY(widget), GTK_ENTRY_ICON_PRIMARY);
    return name ? name : "";
}

// A click on the search box's clear icon, as GTK delivers it to the entry: a press and a
// release on the icon.
inline void ClickClearIcon(CSearchField* field)
{
    GtkWidget* entry = field->GetHandle();
    GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
    click->button.button = 1;
    click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(entry)));
    g_signal_emit_by_name(entry, "icon-press", GTK_ENTRY_ICON_SECONDARY, click);
    g_signal_emit_by_name(entry, "icon-release", GTK_ENTRY_ICON_SECONDARY, click);
    gdk_event_free(click);
    PumpEvents(20);
}

// Calls `visit` with every shown window inside `window` (not the window itself), each before
// what it holds; what a window for which it returns false holds is not visited.
inline void ForEachShownInside(wxWindow* window, const std::function<bool(wxWindow*)>& visit)
{
    std::vector<wxWindow*> pending(window->GetChildren().begin(), window->GetChildren().end());
    while (!pending.empty())
    {
        wxWindow* child = pending.back();
        pending.pop_back();
        if (child->IsShown() && visit(child))
            pending.insert(pending.end(), child->GetChildren().begin(), child->GetChildren().end());
    }
}

// Switches the desktop theme between Adwaita and its dark variant, as the desktop's settings
// do; false when the theme is forced (GTK_THEME) and stays as it is.
inline bool UseDarkTheme(bool dark)
{
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    // The toolkit reloads its colours when the theme's name changes.
    g_object_set(settings, "gtk-theme-name", "HighContrast", nullptr);
    g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
    PumpEvents(20);
    return CWindowBase::IsDarkMode() == dark;
}

// Runs the body in the light and then the dark theme, as far as the theme can be switched
// (each run traced by its theme's name); the number of runs. The light theme stays afterwards.
inline int ForEachTheme(const std::function<void(bool dark)>& body)
{
    int runs = 0;
    for (bool dark : {false, true})
    {
        if (!UseDarkTheme(dark))
            continue;
        ++runs;
        SCOPED_TRACE(dark ? "dark" : "light");
        body(dark);
    }
    (void)UseDarkTheme(false);
    return runs;
}

// Waits until the window manager has made the shown window the active one (on a busy display
// that takes seconds) and the events that answer the activation have run; whether it became
// active. Keys sent and a focus given before that can be undone by the activation.
inline bool WaitUntilActive(wxTopLevelWindow* window)
{
    const bool active = PumpUntil([&] {
        if (!window->IsActive())
            window->Raise();
        return window->IsActive();
    });
    PumpEvents(0);
    return active;
}

// Shows the window and waits until it is active, as WaitUntilActive does.
inline bool ShowActive(wxTopLevelWindow* window)
{
    window->Show();
    return WaitUntilActive(window);
}

// The GTK widget that has the focus inside the window.
inline GtkWidget* FocusedWidget(wxTopLevelWindow* window)
{
    return gtk_window_get_focus(GTK_WINDOW(window->GetHandle()));
}

// True when the GTK widget is the window's own or lies inside it (a wx window's focus is often
// on an inner widget).
inline bool Inside(GtkWidget* widget, wxWindow* window)
{
    return widget && (widget == window->GetHandle() || gtk_widget_is_ancestor(widget, window->GetHandle()));
}

// Calls the action once with the first modal dialog that opens while the object lives; the
// timer also runs inside the dialog's modal loop. The action must not delete the actor: it runs
// inside the actor's own timer call, and its captures die with it.
class CModalActor : public wxTimer
{
public:
    explicit CModalActor(std::function<void(wxDialog*)> action) : m_Action(std::move(action)) { Start(30); }
    ~CModalActor() override { Stop(); }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal() || !dialog->IsShown() || !gtk_widget_get_mapped(dialog->GetHandle()))
                continue;
            // Keys reach a window only once it is mapped, drawn and active (the toolkit's Tab
            // navigation follows the window that has the keyboard focus). The action does not
            // wait for the dialog to stay active: on a display shared by tests running side by
            // side, two dialogs each raised by their own actor take the activation from each
            // other, and both actors waited out their whole time.
            if (++m_Ticks < 3 || (!dialog->IsActive() && m_Ticks < 60))
            {
                dialog->Raise();
                return;
            }
            Stop();
            ++m_Opened;
            m_Action(dialog);
            // A failed expectation inside the action must not leave the test waiting.
            PumpEvents(20);
            if (dialog->IsModal())
            {
                ADD_FAILURE() << "the dialog is still open after the test's action";
                dialog->EndModal(wxID_ABORT);
            }
            return;
        }
    }
    int Opened() const { return m_Opened; }

private:
    std::function<void(wxDialog*)> m_Action;
    int m_Opened = 0;
    int m_Ticks = 0;
};

// Saves what the screen shows of the window (with its frame) as <TOSKAVELIN_SHOT_DIR>/<name>.png
// when that variable is set; nothing otherwise.
inline void SaveShot(wxWindow* window, const wxString& name)
{
    const char* folder = std::getenv("TOSKAVELIN_SHOT_DIR");
    if (!folder || !*folder)
        return;
    window->Raise();
    PumpEvents(300);
    const wxRect rect = window->GetScreenRect().Inflate(8, 8);
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d %s/%s.png", rect.width,
                                              rect.height, std::max(0, rect.x), std::max(0, rect.y), folder, name);
    // Not through the toolkit's process handling: it would run a loop of its own here.
    Shell(command.ToStdString(), 30);
}
