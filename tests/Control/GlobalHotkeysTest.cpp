// Global hotkeys on the test's X11 display: a combination pressed in the hotkey field is stored
// in the settings file, registered after a restart of the settings, and pressing it (through
// xdotool, as a keyboard would) runs its function wherever the focus is; a combination another
// program holds is refused with a message; released grabs give the keys back.
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "ShellCommand.h"
#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "Application/Control/GlobalHotkeys.h"
#include "Application/Control/HotkeyControl.h"

// Last: Xlib's macros (None, Bool, Status) would meet names of the headers above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
TEST(GlobalHotkeys, KeyCodesAndModifiersHaveTheirX11Forms)
{
    struct Case
    {
        int code;
        unsigned long sym;
    } cases[] = {
        {'A', XK_a},         {'z', XK_z},          {'0', XK_0},           {WXK_F1, XK_F1},
        {WXK_F24, XK_F24},   {WXK_NUMPAD3, XK_KP_3}, {WXK_PAGEUP, XK_Prior}, {WXK_PAGEDOWN, XK_Next},
        {WXK_RETURN, XK_Return}, {WXK_NUMPAD_DECIMAL, XK_KP_Decimal},       {WXK_SHIFT, 0},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sym, CGlobalHotkeys::KeySymOf(c.code)) << c.code;
    EXPECT_EQ(static_cast<unsigned>(ControlMask | Mod1Mask), CGlobalHotkeys::ModifierMaskOf(wxMOD_CONTROL | wxMOD_ALT));
    EXPECT_EQ(static_cast<unsigned>(ShiftMask | Mod4Mask), CGlobalHotkeys::ModifierMaskOf(wxMOD_SHIFT | wxMOD_META));
}

class GlobalHotkeysTest : public ControlWindowFixture
{
protected:
    void TearDown() override
    {
        m_Window->UnregisterHotkeys();
        if (m_Other)
            XCloseDisplay(m_Other);
        ControlWindowFixture::TearDown();
        m_Restarted.reset();
    }
    // Presses the keys as a keyboard would and lets the program see them.
    // Presses the keys on the display's keyboard and waits until done() holds; without it the
    // events run for a moment, for what must not happen.
    static void Press(const char* keys, const std::function<bool()>& done = nullptr)
    {
        ASSERT_TRUE(ShellSucceeds(std::string("xdotool key ") + keys));
        if (done)
            EXPECT_TRUE(PumpUntil(done)) << keys;
        else
            PumpEvents(300);
    }
    // Whether the log has the action's line that many times.
    static bool Executed(CLogCapture& log, const char* action, int times)
    {
        log.Flush();
        return log.Count(wxString("Executing the action ") + action) >= times;
    }
    // The settings file read again, as at a start of the program.
    CConfig& Restart()
    {
        delete wxConfigBase::Set(CConfig::CreateFileConfig(SettingsFile()));
        m_Restarted = std::make_unique<CConfig>(false);
        m_Restarted->Load(true);
        m_Context.config = m_Restarted.get();
        return *m_Restarted;
    }
    void Store(const HotkeyDefinition& hotkey)
    {
        CHotkeyArray hotkeys;
        hotkeys.push_back(std::make_unique<HotkeyDefinition>(hotkey));
        m_Config->SaveHotkeys(hotkeys);
        ASSERT_TRUE(m_Config->Flush());
    }
    static unsigned long XidOf(wxWindow* window)
    {
        GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
        return gdkWindow ? GDK_WINDOW_XID(gdkWindow) : 0;
    }

    std::unique_ptr<CConfig> m_Restarted;
    Display* m_Other = nullptr;   // another program's connection
};

TEST_F(GlobalHotkeysTest, ACapturedHotkeyIsStoredAndAfterARestartItsKeysRunItsFunctionAnywhere)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hotkey", wxPoint(50, 50), wxSize(240, 60));
    auto* field = new CHotkeyControl(frame, wxID_ANY);
    frame->Show();
    frame->Raise();
    field->SetFocus();
    const std::string focus = "xdotool windowfocus --sync " + std::to_string(XidOf(frame)) + " >/dev/null 2>&1";
    ASSERT_TRUE(PumpUntil([&] {
        if (!frame->IsActive())
            Shell(focus);
        return frame->IsActive();
    }));
    PumpEvents(0);
    Press("ctrl+alt+k", [&] { return field->GetValue() == "Ctrl+Alt+K"; });
    ASSERT_EQ("Ctrl+Alt+K", field->GetValue()) << "the field takes the combination, not the letter";
    HotkeyDefinition captured = *field->GetHotkey();
    captured.function = "Hotkey_Toggle_Windows";
    Store(captured);

    CConfig& restarted = Restart();
    ASSERT_EQ(1u, restarted.GetHotkeys().size());
    EXPECT_EQ('K', restarted.GetHotkeys()[0]->keyCode);
    EXPECT_EQ(wxMOD_CONTROL | wxMOD_ALT, restarted.GetHotkeys()[0]->modifiers);
    CLogCapture log;
    m_Window->RegisterHotkeys();
    EXPECT_EQ(1u, m_Window->GetRegisteredHotkeyCount());
    EXPECT_TRUE(m_Context.asyncMessages.empty());

    // Grabbed: the press runs the function and the focused field never sees it, with Caps
    // Lock on too.
    field->SetHotkey(HotkeyDefinition());
    Press("ctrl+alt+k", [&] { return Executed(log, "Hotkey_Toggle_Windows", 1); });
    log.Flush();
    EXPECT_EQ(1, log.Count("Executing the action Hotkey_Toggle_Windows")) << log.All();
    EXPECT_EQ("", field->GetValue());
    Press("Caps_Lock ctrl+alt+k Caps_Lock", [&] { return Executed(log, "Hotkey_Toggle_Windows", 2); });
    log.Flush();
    EXPECT_EQ(2, log.Count("Executing the action Hotkey_Toggle_Windows")) << log.All();
    Press("ctrl+k");
    log.Flush();
    EXPECT_EQ(2, log.Count("Executing the action Hotkey_Toggle_Windows")) << "another combination";

    // Released: the keys reach the focused window again.
    m_Window->UnregisterHotkeys();
    EXPECT_EQ(0u, m_Window->GetRegisteredHotkeyCount());
    Shell(focus);
    Press("ctrl+alt+k", [&] { return field->GetValue() == "Ctrl+Alt+K"; });
    log.Flush();
    EXPECT_EQ(2, log.Count("Executing the action Hotkey_Toggle_Windows")) << log.All();
    EXPECT_EQ("Ctrl+Alt+K", field->GetValue());
    frame->Destroy();
    PumpEvents(20);
}

TEST_F(GlobalHotkeysTest, ACombinationAnotherProgramHoldsIsRefusedWithAMessage)
{
    m_Other = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, m_Other);
    const int keycode = XKeysymToKeycode(m_Other, XK_j);
    XGrabKey(m_Other, keycode, ControlMask | Mod1Mask, DefaultRootWindow(m_Other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(m_Other, False);

    HotkeyDefinition held;
    held.keyCode = 'J';
    held.modifiers = wxMOD_CONTROL | wxMOD_ALT;
    held.function = "Hotkey_Next_Month";
    HotkeyDefinition free = held;
    free.keyCode = 'M';
    free.function = "Hotkey_Previous_Month";
    CHotkeyArray hotkeys;
    hotkeys.push_back(std::make_unique<HotkeyDefinition>(held));
    hotkeys.push_back(std::make_unique<HotkeyDefinition>(free));
    m_Config->GetHotkeys() = std::move(hotkeys);

    CLogCapture log;
    m_Window->RegisterHotkeys();
    log.Flush();
    EXPECT_EQ(1u, m_Window->GetRegisteredHotkeyCount()) << "the free one is had";
    EXPECT_TRUE(log.Contains("The hotkey Ctrl+Alt+J for Hotkey_Next_Month could not be registered: another program "
                             "holds this key combination."))
        << log.All();
    ASSERT_EQ(1u, m_Context.asyncMessages.size());
    EXPECT_EQ("These hotkeys could not be registered:\nCtrl+Alt+J (Next Month): another program holds this key "
              "combination",
              m_Context.asyncMessages[0].title);

    Press("ctrl+alt+j ctrl+alt+m", [&] { return Executed(log, "Hotkey_Previous_Month", 1); });
    log.Flush();
    EXPECT_EQ(0, log.Count("Executing the action Hotkey_Next_Month")) << log.All();
    EXPECT_EQ(1, log.Count("Executing the action Hotkey_Previous_Month")) << log.All();

    // The other program lets go: the next registration has it.
    XUngrabKey(m_Other, keycode, ControlMask | Mod1Mask, DefaultRootWindow(m_Other));
    XSync(m_Other, False);
    m_Window->RegisterHotkeys();
    EXPECT_EQ(2u, m_Window->GetRegisteredHotkeyCount());
    EXPECT_EQ(1u, m_Context.asyncMessages.size());
}
}   // namespace
