// The native GTK window: window manager hints, opacity, event translation, dropped files, the
// machine identifier, sounds and the platform flags.
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "LogCapture.h"
#include "Application/Core/ForeignText.h"
#include "Application/Model/PasswordManager.h"
#include "WindowFixture.h"

using namespace WindowTestTools;

namespace
{
// Base of the native window tests. WindowTest installs the test's own context before each body, so
// a window made there reads its settings from Config(). A test calls Open first and then the
// senders below, which build a GDK event by hand and emit the matching GTK signal. The handlers
// run before the emission returns, so m_Events can be read straight afterwards.
class NativeWindowTest : public WindowTest
{
protected:
    // A shown window with an opaque picture, placed where no other test puts one.
    void Open(CTestWindow& window, const wxPoint& pos = wxPoint(900, 40))
    {
        // A failed ASSERT_TRUE returns from Open only, and it compiles only in a function that
        // returns void. That is why this helper gives no result.
        ASSERT_TRUE(window.Create());
        window.SetSize(wxSize(60, 40));
        window.Move(pos, true);
        // The picture has to be set before the redraw, because Draw returns without doing anything
        // while m_Picture is not valid. Its 60 by 40 pixels match the size set above.
        window.m_Picture = SolidBitmap(60, 40, 0, 120, 0, 255);
        window.Show(true);
        window.RedrawWindow(true, true);
        // Emit takes the GdkWindow from the widget, so the senders are of use only after the
        // window has been realised and mapped.
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window.GetImpl().GetGtkWindow()); }));
    }

    // Sends a GDK event through the window's signal, as GTK would, with a time of its own.
    gboolean Emit(CTestWindow& window, GdkEvent* event, const char* signal)
    {
        // The counter is static and therefore shared by all the tests: the first event gets 1001,
        // the next 1002. Distinct times matter because a button event repeated with the same type
        // and time is translated only once, as AnEventEmittedTwiceIsTranslatedOnce shows. With a
        // fixed time a second left press in a table would go missing.
        static guint32 time = 1000;
        switch (event->type)
        {
        case GDK_MOTION_NOTIFY: event->motion.time = ++time; break;
        case GDK_SCROLL: event->scroll.time = ++time; break;
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY: event->crossing.time = ++time; break;
        // Key events end up here as well. GdkEventKey and GdkEventButton both keep the time
        // directly after send_event, so writing through the button member sets it for either. A
        // crossing event has its subwindow in between and needs its own case.
        default: event->button.time = ++time; break;
        }
        GtkWidget* widget = window.GetImpl().GetGtkWindow();
        GdkWindow* gdkWindow = gtk_widget_get_window(widget);
        // The event owns a reference to its window, which gdk_event_free releases. Without the
        // extra reference each emission would take one away from the widget's own window.
        event->any.window = GDK_WINDOW(g_object_ref(gdkWindow));
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        // A new event carries no device, so it gets the default seat's pointer, as an event from a
        // real mouse would have one.
        gdk_event_set_device(event, gdk_seat_get_pointer(seat));
        gboolean handled = FALSE;
        // The signal returns a boolean, and its address goes last in the argument list. TRUE means
        // that a handler consumed the event.
        g_signal_emit_by_name(widget, signal, event, &handled);
        gdk_event_free(event);
        return handled;
    }

    // The default position has fractions on purpose: 5.7 and 6.2 must come out as 5,6, which shows
    // that coordinates are cut off and not rounded, since rounding would give 6,6. The root
    // position is the one that belongs to a window at Open's default place, 900,40.
    gboolean Button(CTestWindow& window, GdkEventType type, guint button, guint state, double x = 5.7, double y = 6.2)
    {
        GdkEvent* event = gdk_event_new(type);
        event->button.button = button;
        event->button.state = state;
        event->button.x = x;
        event->button.y = y;
        event->button.x_root = 900 + x;
        event->button.y_root = 40 + y;
        // GDK's double and triple presses arrive through the press signal too; only a release has
        // a signal of its own.
        return Emit(window, event, type == GDK_BUTTON_RELEASE ? "button-release-event" : "button-press-event");
    }

    // GDK uses the deltas only with GDK_SCROLL_SMOOTH; the other directions speak for themselves.
    // The position is always 3,4, and the wheel test checks for exactly that.
    void Scroll(CTestWindow& window, GdkScrollDirection direction, double dx = 0, double dy = 0)
    {
        GdkEvent* event = gdk_event_new(GDK_SCROLL);
        event->scroll.direction = direction;
        event->scroll.delta_x = dx;
        event->scroll.delta_y = dy;
        event->scroll.x = 3;
        event->scroll.y = 4;
        Emit(window, event, "scroll-event");
    }

    // The position stays 0,0, as the recorder writes crossings down without one.
    void Crossing(CTestWindow& window, bool enter)
    {
        GdkEvent* event = gdk_event_new(enter ? GDK_ENTER_NOTIFY : GDK_LEAVE_NOTIFY);
        Emit(window, event, enter ? "enter-notify-event" : "leave-notify-event");
    }

    void Motion(CTestWindow& window, double x, double y)
    {
        GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.x = x;
        event->motion.y = y;
        Emit(window, event, "motion-notify-event");
    }
};

// Counts the unmaps and maps of a GTK window.
struct MapCounter
{
    explicit MapCounter(GtkWidget* widget)
    {
        // The unary plus turns the lambda, which captures nothing, into a plain function pointer
        // that G_CALLBACK can cast. The counter itself travels as the user data.
        g_signal_connect(widget, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer data) { ++*static_cast<int*>(data); }),
                         &unmaps);
    }
    int unmaps = 0;
};

// Takes the place of the sound player and writes each call down as text, so that one comparison of
// the list checks the files, the loop flag and the order together.
class RecordingSound : public CSoundOutput
{
public:
    void Play(const wxString& file, bool loop) override { calls.push_back("play " + file + (loop ? " loop" : "")); }
    void Stop() override { calls.push_back("stop"); }
    std::vector<wxString> calls;
};
}   // namespace

TEST_F(NativeWindowTest, SupportFlagsFollowTheFadingSetting)
{
    Config().AllowWindowFadingOnLinux = true;
    // The two expected values differ in one bit: 0xEF less 0x6F is 0x80, the bit that follows the
    // setting. It is worked out at each call, so changing the setting takes effect at once.
    EXPECT_EQ(CWindowBase::GetSupportFlags(), 0xEF);
    Config().AllowWindowFadingOnLinux = false;
    EXPECT_EQ(CWindowBase::GetSupportFlags(), 0x6F);
    // Without fading a window neither fades nor takes the configured opacities.
    Config().FadeDuration.Set("", "", 300);
    // Both settings come before the window is constructed, and the window is never created
    // natively: the values checked below are those it has after construction. The configured 300
    // becomes 0 and the configured 100 becomes 255, fully opaque.
    Config().TransparencyNormal.Set("", "", 100);
    CTestWindow window("Calendar");
    EXPECT_EQ(window.m_FadeDuration, 0);
    EXPECT_EQ(window.m_TransparencyNormal, 255);
}

TEST_F(NativeWindowTest, HiddenFromTaskbarAndPager)
{
    CTestWindow window("Calendar");
    Open(window);
    std::string state;
    // The window manager handles the state in its own time, so the property is read again until
    // both hints are there. The last reading is kept outside the lambda to be printed if the wait
    // fails.
    EXPECT_TRUE(PumpUntil([&] {
        state = Property(window, "_NET_WM_STATE");
        return state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
               state.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos;
    })) << state;
    EXPECT_EQ(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
}

TEST_F(NativeWindowTest, TitleDesktopsAndTransientParent)
{
    CTestWindow parent("Parent");
    Open(parent, wxPoint(1000, 40));
    // The exception is made for the id Calendar only, before that window is constructed. The
    // window List keeps the default, so the test sees both outcomes side by side.
    Config().ShowInAllDesktops.Set("", "Calendar", false);
    CTestWindow alone("Calendar");
    Open(alone, wxPoint(1000, 120));
    CTestWindow window("List");   // on all desktops by default
    Open(window, wxPoint(1000, 200));
    window.SetTitle(wxString::FromUTF8("Toskavelin – List"));
    window.KeepAbove(&parent);

    std::string desktop;
    EXPECT_TRUE(PumpUntil([&] {
        desktop = Property(window, "_NET_WM_DESKTOP");
        // 4294967295 is 0xFFFFFFFF, the value by which the window manager specification marks a
        // window as being on all desktops. Desktops are counted from 0, so the window held to one
        // desktop shows "= 0" on the first.
        return desktop.find("4294967295") != std::string::npos;
    })) << desktop;
    EXPECT_TRUE(PumpUntil([&] {
        desktop = Property(alone, "_NET_WM_DESKTOP");
        return desktop.find("= 0") != std::string::npos;
    })) << desktop;
    EXPECT_NE(Property(window, "_NET_WM_NAME").find("Toskavelin – List"), std::string::npos);
    // xprop prints a window id in lower-case hexadecimal, so the parent's id is put in the same
    // form: 4194307 is looked for as 0x400003.
    EXPECT_NE(Property(window, "WM_TRANSIENT_FOR").find(wxString::Format("0x%lx", XidOf(parent)).ToStdString()),
              std::string::npos);
}

TEST_F(NativeWindowTest, PopupWindowsAreLeftToThemselves)
{
    Config().CreatePopupWindowsOnLinux = true;
    CTestWindow window("Calendar");
    Open(window, wxPoint(1000, 280));
    EXPECT_EQ(gtk_window_get_window_type(GTK_WINDOW(window.GetImpl().GetGtkWindow())), GTK_WINDOW_POPUP);
    // Override redirect tells the X server to map the window without asking the window manager,
    // which therefore does not manage it.
    EXPECT_NE(Shell("xwininfo -id " + std::to_string(XidOf(window))).find("Override Redirect State: yes"),
              std::string::npos);
}

TEST_F(NativeWindowTest, StackingPositionsSetTheirHints)
{
    struct Row
    {
        ePosition position;
        const char* present;   // in _NET_WM_STATE or _NET_WM_WINDOW_TYPE
        const char* absent;
    };
    // Each row names one hint that must be there and one that must not. The second catches a hint
    // that is merely added while a contradicting one stays.
    const Row rows[] = {
        {POSITION_ONTOP, "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"},
        {POSITION_NORMAL, "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_ABOVE"},
        {POSITION_ONBOTTOM, "_NET_WM_STATE_BELOW", "_NET_WM_STATE_ABOVE"},
        {POSITION_ONDESKTOP, "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NORMAL"},
    };
    for (const Row& row : rows)
    {
        // The position is set before the window is made, and each row has a window of its own that
        // is destroyed at the end of the round, so no hint is carried over to the next row.
        Config().WindowPosition.Set("", "", row.position);
        CTestWindow window("Calendar");
        Open(window, wxPoint(900, 120));
        window.SetZPosition();
        std::string text;
        EXPECT_TRUE(PumpUntil([&] {
            text = Property(window, "_NET_WM_STATE") + Property(window, "_NET_WM_WINDOW_TYPE");
            // Both conditions must hold in the same reading. A moment in which the new hint has
            // come but the old one has not yet gone does not count, and the wait continues.
            return text.find(row.present) != std::string::npos && text.find(row.absent) == std::string::npos;
        })) << row.position << ": " << text;
    }
}

TEST_F(NativeWindowTest, OnDesktopChangesTheTypeOnceWithOneUnmap)
{
    Config().WindowPosition.Set("", "", POSITION_ONDESKTOP);
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 200));
    // The counter is connected only after Open, so it sees just the unmaps caused by the calls
    // that follow.
    MapCounter counter(window.GetImpl().GetGtkWindow());

    window.SetZPosition();
    EXPECT_EQ(counter.unmaps, 1);   // hidden for the new type hint and shown again
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(PumpUntil([&] { return Property(window, "_NET_WM_WINDOW_TYPE").find("_DOCK") != std::string::npos; }));

    window.SetZPosition();
    // Gives a delayed unmap time to arrive; a count read immediately could miss one.
    PumpEvents(200);
    EXPECT_EQ(counter.unmaps, 1);   // the same position again changes nothing
    EXPECT_TRUE(window.IsShown());
    // The window manager maps the window it was given back in its own time.
    std::string state;
    // IsShown is already true here, but the X server reports IsViewable only when the window and
    // all its ancestors are mapped, so this has to be waited for.
    EXPECT_TRUE(PumpUntil([&] {
        state = Shell("xwininfo -id " + std::to_string(XidOf(window)));
        return state.find("IsViewable") != std::string::npos;
    })) << state;
}

TEST_F(NativeWindowTest, OpacityAppliesOnlyWhenFadingIsAllowed)
{
    // The window paints through an alpha visual, so GTK applies the opacity to its picture
    // (the compositor test shows the result on the screen).
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 280));
    GtkWidget* widget = window.GetImpl().GetGtkWindow();

    window.GetImpl().SetTrueTransparency(true, 128);
    // The alpha goes from 0 to 255 and GTK's opacity from 0 to 1, so 128 becomes about 0.502. The
    // next two steps show the limits: 300 is held at 1.0, and with transparency switched off 128
    // is ignored and the result is 1.0 again.
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget), 128 / 255.0);
    window.GetImpl().SetTrueTransparency(true, 300);
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget), 1.0);
    window.GetImpl().SetTrueTransparency(false, 128);
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget), 1.0);

    // The setting changes while the window is open and is obeyed at the next call. The same
    // arguments that gave 0.502 above now leave the opacity at 1.0.
    Config().AllowWindowFadingOnLinux = false;
    window.GetImpl().SetTrueTransparency(true, 128);
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget), 1.0);
}

TEST_F(NativeWindowTest, ButtonPressesBecomeToolkitEvents)
{
    struct Row
    {
        const char* name;
        GdkEventType type;
        guint button;
        guint state;   // as GDK reports it: the buttons before the press or release
        std::vector<wxString> events;
        gboolean handled;
    };
    // GDK reports the buttons as they were before the event, whereas the toolkit wants them as
    // they are after it. A left press with state 0 must therefore show L, and a left release with
    // GDK_BUTTON1_MASK must show nothing. In the modifiers row MOD1 appears as "a" (Alt) and MOD2
    // as "m" (Meta); the order of the letters is that of Record. Only the right press that opens
    // the menu is reported as handled.
    const Row rows[] = {
        {"left press", GDK_BUTTON_PRESS, 1, 0, {"LEFT_DOWN 5,6 L"}, FALSE},
        {"left release", GDK_BUTTON_RELEASE, 1, GDK_BUTTON1_MASK, {"LEFT_UP 5,6"}, FALSE},
        {"left double press", GDK_2BUTTON_PRESS, 1, 0, {"LEFT_DCLICK 5,6 L"}, FALSE},
        {"a triple press follows a press: nothing more", GDK_3BUTTON_PRESS, 1, 0, {}, FALSE},
        {"middle press", GDK_BUTTON_PRESS, 2, 0, {"MIDDLE_DOWN 5,6 M"}, FALSE},
        {"middle release", GDK_BUTTON_RELEASE, 2, GDK_BUTTON2_MASK, {"MIDDLE_UP 5,6"}, FALSE},
        {"right press opens the menu", GDK_BUTTON_PRESS, 3, 0, {"RIGHT_DOWN 5,6 R", "CONTEXT_MENU"}, TRUE},
        {"right double press: no menu", GDK_2BUTTON_PRESS, 3, 0, {"RIGHT_DCLICK 5,6 R"}, FALSE},
        {"right release", GDK_BUTTON_RELEASE, 3, GDK_BUTTON3_MASK, {"RIGHT_UP 5,6"}, FALSE},
        {"left press with right held", GDK_BUTTON_PRESS, 1, GDK_BUTTON3_MASK, {"LEFT_DOWN 5,6 LR"}, FALSE},
        {"modifiers", GDK_BUTTON_PRESS, 1, GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_MOD2_MASK,
         {"LEFT_DOWN 5,6 Lscam"}, FALSE},
        {"button 8 is ignored", GDK_BUTTON_PRESS, 8, 0, {}, FALSE},
        {"its release too", GDK_BUTTON_RELEASE, 8, 0, {}, FALSE},
    };
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 360));
    for (const Row& row : rows)
    {
        // All rows share one window, so what earlier rows or the real pointer left behind has to
        // go first.
        window.m_Events.clear();
        EXPECT_EQ(Button(window, row.type, row.button, row.state), row.handled) << row.name;
        EXPECT_EQ(window.m_Events, row.events) << row.name;
    }
}

TEST_F(NativeWindowTest, AnEventEmittedTwiceIsTranslatedOnce)
{
    // GTK emits an unhandled button event's signal twice on a toplevel.
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 400));
    GtkWidget* widget = window.GetImpl().GetGtkWindow();
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // The event is built here and not through Emit, which would give each emission a new time and
    // free the event after the first. The reference is again the one gdk_event_free releases.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    event->button.button = 1;
    event->button.time = 777;
    gboolean handled = FALSE;
    window.m_Events.clear();
    g_signal_emit_by_name(widget, "button-press-event", event, &handled);
    g_signal_emit_by_name(widget, "button-press-event", event, &handled);
    // The position is 0,0 because a new event is filled with zeros.
    EXPECT_EQ(window.m_Events, std::vector<wxString>{"LEFT_DOWN 0,0 L"});
    // The next press, even at the same moment, is a new one.
    event->type = GDK_2BUTTON_PRESS;
    // The time is still 777 and only the type has changed, which is enough to make it a different
    // event: the double click becomes the second entry.
    g_signal_emit_by_name(widget, "button-press-event", event, &handled);
    EXPECT_EQ(window.m_Events.size(), 2u);
    gdk_event_free(event);
}

TEST_F(NativeWindowTest, WheelTurnsAreVerticalOnly)
{
    struct Row
    {
        const char* name;
        GdkScrollDirection direction;
        double dx, dy;
        std::vector<wxString> events;
    };
    // A smooth turn of whatever size counts as one full step, and only the sign of dy matters:
    // -0.5 gives 120 and 2 gives -120. The dx of 0.3 beside it is ignored, and with dy 0 there is
    // no event at all.
    const Row rows[] = {
        {"up", GDK_SCROLL_UP, 0, 0, {"WHEEL 120"}},
        {"down", GDK_SCROLL_DOWN, 0, 0, {"WHEEL -120"}},
        {"smooth up", GDK_SCROLL_SMOOTH, 0, -0.5, {"WHEEL 120"}},
        {"smooth down", GDK_SCROLL_SMOOTH, 0.3, 2, {"WHEEL -120"}},
        {"smooth sideways", GDK_SCROLL_SMOOTH, 1, 0, {}},
        {"left", GDK_SCROLL_LEFT, 0, 0, {}},
        {"right", GDK_SCROLL_RIGHT, 0, 0, {}},
    };
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 440));
    // The toolkit calls the handler bound last first, so this one runs ahead of the window's
    // recorder. Without Skip the recorder would never see the event and the comparisons below
    // would fail.
    window.Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) {
        EXPECT_EQ(e.GetWheelDelta(), 120);
        EXPECT_EQ(e.GetLinesPerAction(), 3);
        EXPECT_EQ(e.GetPosition(), wxPoint(3, 4));
        e.Skip();
    });
    for (const Row& row : rows)
    {
        window.m_Events.clear();
        Scroll(window, row.direction, row.dx, row.dy);
        EXPECT_EQ(window.m_Events, row.events) << row.name;
    }
}

TEST_F(NativeWindowTest, MotionWaitsForThePendingRepaintAndAMissedLeaveIsDelivered)
{
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 520));
    // Lets the repaints that Open caused finish, as a pending one would make the window drop the
    // first motion too.
    PumpEvents(100);
    window.m_Events.clear();

    Motion(window, 1, 2);
    window.Refresh(true, nullptr);
    Motion(window, 3, 4);   // dropped: the repaint has not been drawn
    // The motion is sent again at every attempt, because each one that arrives before the repaint
    // is dropped. The first to get through ends the wait.
    ASSERT_TRUE(PumpUntil([&] {
        Motion(window, 7, 8);
        return !window.m_Events.empty() && window.m_Events.back() == "MOTION 7,8";
    }));
    EXPECT_EQ(window.m_Events.front(), "MOTION 1,2");
    // The early motion must be lost for good and not merely delayed, so it may not turn up even
    // after the repaint.
    EXPECT_EQ(std::count(window.m_Events.begin(), window.m_Events.end(), "MOTION 3,4"), 0);

    window.m_Events.clear();
    // The leave depends on an enter that has not been answered yet. Of the three calls only the
    // one right after Crossing finds such an enter, which leaves exactly one ENTER and one LEAVE.
    window.GetImpl().SetMouseOutside();   // never entered: nothing to deliver
    Crossing(window, true);
    window.GetImpl().SetMouseOutside();
    window.GetImpl().SetMouseOutside();   // delivered once only
    EXPECT_EQ(window.m_Events, (std::vector<wxString>{"ENTER", "LEAVE"}));
}

TEST_F(NativeWindowTest, KeysBecomeToolkitKeyEvents)
{
    struct Row
    {
        guint keyval;
        long code;
    };
    // Key-down events name the key and not the character: both a and A give 'A', recorded as
    // "KEY_DOWN 65".
    const Row rows[] = {
        {GDK_KEY_a, 'A'},        {GDK_KEY_A, 'A'},           {GDK_KEY_5, '5'},          {GDK_KEY_space, ' '},
        {GDK_KEY_F5, WXK_F5},    {GDK_KEY_Left, WXK_LEFT},   {GDK_KEY_Return, WXK_RETURN},
        {GDK_KEY_Escape, WXK_ESCAPE}, {GDK_KEY_KP_Add, WXK_NUMPAD_ADD}, {GDK_KEY_Page_Down, WXK_PAGEDOWN},
    };
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 680));
    for (const Row& row : rows)
    {
        window.m_Events.clear();
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // Only the key value is filled in; the hardware key code stays 0, so the translation has
        // to work from the value alone.
        event->key.keyval = row.keyval;
        Emit(window, event, "key-press-event");
        EXPECT_EQ(window.m_Events, std::vector<wxString>{wxString::Format("KEY_DOWN %i", static_cast<int>(row.code))}) << row.keyval;
    }
}

TEST_F(NativeWindowTest, AShapeSetWhileHiddenAppliesWhenShown)
{
    CTestWindow window("Calendar");
    ASSERT_TRUE(window.Create());
    window.SetSize(wxSize(60, 40));
    window.Move(wxPoint(900, 760), true);
    // The region leaves out the first 10 columns and covers x from 10 to 59. The points tested lie
    // on either side of that edge: 5,5 outside and 15,5 inside. Open cannot be used here, since it
    // shows the window before a shape could be set.
    window.SetShape(wxRegion(10, 0, 50, 40));
    window.Show(true);
    // The toolkit hands the shape to the X server once the window manager has mapped the
    // window, which on a busy display takes seconds.
    std::vector<wxRect> rects;
    EXPECT_TRUE(PumpUntil([&] {
        rects = ShapeRectangles(window, ShapeBounding);
        return XidOf(window) && !Inside(rects, 5, 5) && Inside(rects, 15, 5);
    }));
    // The input shape has to follow the visible one, so that a click on the part cut away goes to
    // whatever lies beneath.
    EXPECT_TRUE(Inside(ShapeRectangles(window, ShapeInput), 15, 5));
    EXPECT_FALSE(Inside(ShapeRectangles(window, ShapeInput), 5, 5));
    // An empty region removes the shape.
    window.SetShape(wxRegion());
    EXPECT_TRUE(PumpUntil([&] { return Inside(ShapeRectangles(window, ShapeBounding), 5, 5); }));
}

TEST_F(NativeWindowTest, AScreenSizeChangeReachesTheControlWindowWhileTheWindowLives)
{
    wxFrame control(nullptr, wxID_ANY, "control");
    int changes = 0;
    control.Bind(wxEVT_DISPLAY_CHANGED, [&](wxDisplayChangedEvent&) { ++changes; });
    m_Context.m_Control = &control;
    GdkScreen* screen = gdk_screen_get_default();
    {
        // The inner block ends the window's life while the screen lives on. A handler left
        // connected would be called for a destroyed window at the second signal.
        CTestWindow window("Calendar");
        ASSERT_TRUE(window.Create());
        g_signal_emit_by_name(screen, "size-changed");
        EXPECT_EQ(changes, 1);
    }
    g_signal_emit_by_name(screen, "size-changed");   // the window is gone: its handler too
    EXPECT_EQ(changes, 1);
    // The frame is a local of this test, while the context lives until the fixture is destroyed,
    // so the pointer must not stay behind.
    m_Context.m_Control = nullptr;
}

TEST_F(NativeWindowTest, InvalidBitmapsAreRefused)
{
    CTestWindow window("Calendar");
    Open(window, wxPoint(900, 600));
    CLogCapture log;
    window.GetImpl().SetBitmap(wxBitmap());
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: CWindowImplGtk::SetBitmap() Calendar not valid"));
}

TEST_F(NativeWindowTest, OperationsWithoutANativeWindowDoNothing)
{
    CTestWindow window("Calendar");   // never created
    EXPECT_FALSE(window.GetImpl().Show(true));
    EXPECT_FALSE(window.IsShown());
    window.SetZPosition();
    window.SetShape(wxRegion(0, 0, 4, 4));
    window.GetImpl().SetBitmap(SolidBitmap(4, 4, 1, 2, 3, 255));
    window.Refresh(true, nullptr);
    // With no native window there is no origin to subtract, so the point comes back unchanged.
    // Likewise Move returns the position it was asked for.
    EXPECT_EQ(window.ScreenToClient(wxPoint(7, 9)), wxPoint(7, 9));
    EXPECT_EQ(window.GetImpl().Move(wxPoint(3, 4)), wxPoint(3, 4));
    EXPECT_FALSE(window.HasCapture());
}

TEST(DroppedFilesTest, UriListsGiveLocalPaths)
{
    struct Row
    {
        const char* name;
        const char* data;
        std::vector<wxString> files;
    };
    // The lines may end in CRLF, in a bare LF or, for the last one, in nothing. Escapes are
    // decoded once only: a%23b%25c becomes a#b%c, and the percent sign that results does not start
    // another escape. The bytes F4 90 80 80 would stand for U+110000, one past the last code
    // point.
    const Row rows[] = {
        {"one file", "file:///home/a/skin.zip\r\n", {"/home/a/skin.zip"}},
        {"escaped space", "file:///tmp/My%20Skin.zip\r\n", {"/tmp/My Skin.zip"}},
        {"every escape is decoded", "file:///tmp/a%23b%25c.ics", {"/tmp/a#b%c.ics"}},
        {"UTF-8 path", "file:///tmp/ty%C3%B6.ics\n", {wxString::FromUTF8("/tmp/työ.ics")}},
        {"other schemes are skipped", "http://example.com/x.ics\r\nfile:///tmp/b.ics\r\n", {"/tmp/b.ics"}},
        {"empty lines are skipped", "\r\n\nfile:///tmp/c.ics\r\n\r\n", {"/tmp/c.ics"}},
        {"last line without an end", "file:///tmp/d.ics\r\nfile:///tmp/e.ics", {"/tmp/d.ics", "/tmp/e.ics"}},
        {"localhost is this machine", "file://localhost/tmp/f.ics", {"/tmp/f.ics"}},
        {"another host is not", "file://server/tmp/g.ics", {}},
        {"a relative path is no file URI", "file://tmp%2Fh.ics", {}},
        // A name the toolkit cannot hand back to the system is no file that can be opened.
        {"a path past U+10FFFF", "file:///tmp/\xF4\x90\x80\x80", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CWindowImplGtk::ParseDroppedFiles(row.data, static_cast<int>(std::strlen(row.data))), row.files)
            << row.name;
    // A null pointer gives an empty list even with a positive length, and so does a negative
    // length with valid data.
    EXPECT_TRUE(CWindowImplGtk::ParseDroppedFiles(nullptr, 5).empty());
    EXPECT_TRUE(CWindowImplGtk::ParseDroppedFiles("file:///x", -1).empty());

    // Another program's bytes are logged as they came, also when they are not UTF-8.
    CLogCapture log;
    // E9 followed by "st" is not valid UTF-8. The log must show it as the Latin-1 letter, whose
    // UTF-8 form is C3 A9, instead of losing the line or the byte.
    const char* latin1 = "file://h\xE9st/tmp/g.ics";
    EXPECT_TRUE(CWindowImplGtk::ParseDroppedFiles(latin1, static_cast<int>(std::strlen(latin1))).empty());
    log.Flush();
    EXPECT_TRUE(log.Contains(wxString::FromUTF8("file://h\xC3\xA9st/tmp/g.ics"))) << log.All();

    // The toolkit's reason names the URI too (in UTF-8 quotes): it is logged as it came as well.
    for (const char* uri : {"file://h\xE9st/tmp/g.ics", "file://tmp%2Fh.ics"})
    {
        // Without this, a line from the check above or from the previous URI could satisfy the
        // search.
        log.Clear();
        EXPECT_TRUE(CWindowImplGtk::ParseDroppedFiles(uri, static_cast<int>(std::strlen(uri))).empty());
        log.Flush();
        const wxString shown = CForeignText::FromBytes(uri, std::strlen(uri));
        bool reasonNamesIt = false;
        const wxString marker = "is not a file name: ";
        for (const wxString& line : log.Lines())
            if (line.Contains(marker))
                reasonNamesIt = line.Mid(line.Find(marker) + marker.length()).Contains(shown);
        EXPECT_TRUE(reasonNamesIt) << uri << "\n" << log.All();
    }
}

TEST(MachineIdTest, TwentyBytesTheSameOnEveryCallAndThread)
{
    const wxMemoryBuffer* first = CWindowBase::GetMachineID();
    ASSERT_EQ(first->GetDataLen(), 20u);
    const std::string bytes(static_cast<const char*>(first->GetData()), 20);
    if (!wxFileName::Exists("/dev/hda"))
    {
        EXPECT_EQ(bytes, std::string(20, '\0'));
    }

    // The one identifier of the program: the stored-password encoding's.
    const wxMemoryBuffer encoding = CPasswordManager::GetMachineID();
    // The strings are built with explicit lengths, so a zero byte within the identifier does not
    // cut the comparison short.
    EXPECT_EQ(std::string(static_cast<const char*>(encoding.GetData()), encoding.GetDataLen()), bytes);

    // The threads only count matches, in an atomic, and the assertion is made after they have
    // ended. The first call was made above, so they all ask for an identifier that already exists.
    std::atomic<int> same{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const wxMemoryBuffer* id = CWindowBase::GetMachineID();
            if (std::string(static_cast<const char*>(id->GetData()), id->GetDataLen()) == bytes)
                ++same;
        });
    // Joining comes before the count is read, and also before the locals that the threads use by
    // reference go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(same.load(), 8);
    // The pointer itself must be the same, not just the bytes: callers share one buffer.
    EXPECT_EQ(CWindowBase::GetMachineID(), first);
    EXPECT_EQ(first->GetDataLen(), 20u);
}

TEST(SoundTest, SoundsGoThroughTheOutput)
{
    RecordingSound recorder;
    // The output is shared by the whole program, so the one in use is kept and put back below,
    // before the recorder, a local, is destroyed.
    CSoundOutput* previous = CWindowImplGtk::SetSoundOutput(&recorder);
    CLogCapture log;
    CWindowBase::PlaySound("/sounds/alarm.wav", false);
    CWindowBase::PlaySound("/sounds/ring.ogg", true);
    CWindowBase::StopSound();
    CWindowImplGtk::SetSoundOutput(previous);
    log.Flush();
    EXPECT_EQ(recorder.calls,
              (std::vector<wxString>{"play /sounds/alarm.wav", "play /sounds/ring.ogg loop", "stop"}));
    // The debug line is written although the recorder has taken the player's place, so it does not
    // depend on which output is installed.
    EXPECT_TRUE(log.Contains("DEBUG: CWindowImplGtk::PlaySound() Playing file: /sounds/alarm.wav"));
}

TEST(SoundTest, TheLibraryReportsAFileItCannotPlay)
{
    CLogCapture log;
    CWindowBase::PlaySound("/nonexistent/folder/alarm.wav", false);
    CWindowBase::StopSound();
    log.Flush();
    // Whichever step fails first (context, driver or file), it is logged with a negative code.
    int failures = 0;
    // The minus sign belongs to the pattern: only a failure with a negative code counts. The
    // step's name is left out, as it varies with the machine.
    for (const wxString& line : log.Lines())
        if (line.Contains("ERROR: CWindowImplGtk::PlaySound() ") && line.Contains("failed: -"))
            ++failures;
    EXPECT_GE(failures, 1) << log.All();
}

TEST(PlatformTest, ScreenFacts)
{
    EXPECT_EQ(CWindowBase::GetPathSeparator(), "/");
    EXPECT_FALSE(CWindowBase::IsFullScreenApp());
    GdkScreen* screen = gdk_screen_get_default();
    const double old = gdk_screen_get_resolution(screen);
    // The scale is measured against 96 dots per inch, so 144 gives 1.5. The screen object is
    // shared by all the tests, hence the old value is put back.
    gdk_screen_set_resolution(screen, 144);
    EXPECT_DOUBLE_EQ(CWindowBase::GetDPI(), 1.5);
    gdk_screen_set_resolution(screen, old);
    // The theme under Xvfb is the light default.
    EXPECT_FALSE(CWindowBase::IsDarkMode());
}

// Without a sound server (or with a file that is not there) every alarm's sound fails the same
// way: the failure is logged once, not at every alarm.
TEST(SoundOutputTest, TheSameFailureIsLoggedOnce)
{
    CSoundOutput* previous = CWindowImplGtk::SetSoundOutput(nullptr);   // the real player
    CLogCapture log;
    for (int alarm = 0; alarm < 3; ++alarm)
        CWindowImplGtk::PlaySound("/nonexistent/alarm.wav", false);
    // Playing may fail after the call has returned, so late reports get time to arrive before the
    // sound is stopped and the log is counted.
    PumpEvents(200);
    CWindowImplGtk::StopSound();
    log.Flush();
    // The limit is at most one, not exactly one: the three alarms may add a single line or none,
    // but never one each.
    EXPECT_LE(log.Count("ERROR: CWindowImplGtk::PlaySound()"), 1) << log.All();
    CWindowImplGtk::SetSoundOutput(previous);
}
