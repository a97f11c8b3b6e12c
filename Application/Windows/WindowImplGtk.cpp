/*
 * Puts a desktop window's finished picture on the screen through a bare GTK window and hands GTK's
 * signals to the owning CWindowBase as wx events. A picture enters through SetBitmap, which works
 * out what differs from the one before; RefreshChanged queues just that area, and OnDraw paints
 * m_Surface, which lies in process memory or, where possible, on the display's side once the
 * window is realised. The region, surface and digest belong to the object and go in Delete. Sound,
 * the machine identifier and the desktop queries at the end use no window state.
 */
#include "Application/Windows/WindowImplGtk.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

#include <canberra.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/region.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/XlibPicture.h"

namespace
{
// The drop target's one accepted kind: URI lists.
const guint c_UriListInfo = 100;

// ---- Sound --------------------------------------------------------------------------------

// libcanberra: one context for the whole program, made on the first sound, which loads the
// library (CanberraLibrary.cpp).
class CCanberraSound : public CSoundOutput
{
public:
    // Works in two stages: the context is made once and kept in m_Context, then each call builds a
    // fresh property list for its one sound. A failure at either stage is handled here and the
    // method returns nothing, so the caller is not told that no sound will be heard.
    void Play(const wxString& strFilename, bool) override
    {
        // This player plays a file once; the alarm window stops a looping alarm itself.
        if (!m_Context)
        {
            ca_context* context = nullptr;
            const int result = ca_context_create(&context);
            if (result != CA_SUCCESS)
            {
                // insert() reports true only for a code not yet in the set, so the same failure on
                // ten alarms gives one log line and a different code gives one more. Failures to
                // play share the set, so a code logged there stays silent here too.
                if (m_ReportedFailures.insert(result).second)
                    CLog::ErrorArgs("CWindowImplGtk::PlaySound() Creating context failed: %i (%s); the same failure "
                                    "is not logged again",
                                    result, ca_strerror(result));
                return;   // the next call tries again
            }
            ca_proplist* names = nullptr;
            // The names only describe the program to the sound server. Without them the context
            // still plays, so a failure here is passed over. The context keeps its own copy, which
            // is why the list can be destroyed at once.
            if (ca_proplist_create(&names) == CA_SUCCESS)
            {
                ca_proplist_sets(names, CA_PROP_APPLICATION_NAME, "toskavelin");
                ca_proplist_sets(names, CA_PROP_APPLICATION_ID, "org.toskavelin.Toskavelin");
                ca_context_change_props_full(context, names);
                ca_proplist_destroy(names);
            }
            // Stored only after the context exists, so a non-null m_Context is the one test that
            // Play and Stop need.
            m_Context = context;
        }
        ca_proplist* properties = nullptr;
        int result = ca_proplist_create(&properties);
        if (result != CA_SUCCESS)
        {
            CLog::ErrorArgs("CWindowImplGtk::PlaySound() Creating proplist failed: %i", result);
            return;
        }
        // The temporary UTF-8 buffer lives until the end of this statement; that is enough because
        // the property list copies the string.
        ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, strFilename.utf8_str());
        ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
        ca_proplist_sets(properties, CA_PROP_MEDIA_ROLE, "event");
        // After a successful start the property list belongs to Finished, which may already have
        // run on the library's thread by the time this call returns, so it must not be touched
        // again here. The id 1 is the one Stop cancels; the two must stay equal.
        result = ca_context_play_full(m_Context, 1, properties, &CCanberraSound::Finished, properties);
        if (result != CA_SUCCESS)
        {
            // The callback comes only for a sound that started: the list is still ours. A
            // machine without a sound server fails every alarm the same way: each kind of
            // failure is logged once.
            if (m_ReportedFailures.insert(result).second)
                CLog::ErrorArgs("CWindowImplGtk::PlaySound() ca_context_play_full failed: %i (%s); the same failure "
                                "is not logged again",
                                result, ca_strerror(result));
            ca_proplist_destroy(properties);
        }
    }

    void Stop() override
    {
        // Without a context no sound was ever started, so there is nothing to cancel, and stopping
        // does not make one.
        if (!m_Context)
            return;
        const int result = ca_context_cancel(m_Context, 1);
        if (result != CA_SUCCESS)
            CLog::ErrorArgs("CWindowImplGtk::PlaySound() ca_context_cancel failed: %i", result);
    }

private:
    // Runs on the library's own thread: it only logs and frees the sound's property list.
    static void Finished(ca_context*, uint32_t, int errorCode, void* userdata)
    {
        static std::atomic<bool> c_Reported{false};   // a failed sound is logged once
        // exchange() returns the old value in one step, so even when two sounds fail at the same
        // moment on the library's side just one callback sees false and logs.
        if (errorCode < 0 && !c_Reported.exchange(true))
            CLog::ErrorArgs("CWindowImplGtk::PlaySound() callback failed: %i; later failures are not logged",
                            errorCode);
        // Frees the list that Play handed over as userdata. This is the only place that frees it
        // for a sound that started, whatever its outcome.
        ca_proplist_destroy(static_cast<ca_proplist*>(userdata));
    }

    ca_context* m_Context = nullptr;   // lives to the end of the process
    std::set<int> m_ReportedFailures;   // play results already logged (GUI thread)
};

CSoundOutput& CanberraSound()
{
    // Built at the first call, so a program that installs its own output through SetSoundOutput
    // before any sound never makes this player.
    static CCanberraSound player;
    return player;
}

CSoundOutput* c_SoundOutput = nullptr;   // GUI thread; null: libcanberra

// ---- Machine identifier -----------------------------------------------------------------------

wxCriticalSection c_ThreadGuard;   // guards c_MachineID and c_MachineIDFilled
// 1024 is the reserved capacity, not the length: the buffer starts empty, so the identifier
// appended in GetMachineID begins at its first byte.
wxMemoryBuffer c_MachineID(1024);
bool c_MachineIDFilled = false;

// ---- Events -----------------------------------------------------------------------------------

void FillModifiers(wxMouseEvent& event, guint state)
{
    event.SetShiftDown((state & GDK_SHIFT_MASK) != 0);
    event.SetControlDown((state & GDK_CONTROL_MASK) != 0);
    event.SetAltDown((state & GDK_MOD1_MASK) != 0);
    event.SetMetaDown((state & GDK_MOD2_MASK) != 0);
    // GDK packs the modifiers and the held buttons into one state word; its buttons 1, 2 and 3 are
    // left, middle and right.
    event.SetLeftDown((state & GDK_BUTTON1_MASK) != 0);
    event.SetMiddleDown((state & GDK_BUTTON2_MASK) != 0);
    event.SetRightDown((state & GDK_BUTTON3_MASK) != 0);
}

void FillMouse(wxMouseEvent& event, double x, double y, guint state, guint32 time)
{
    // The cast cuts the fraction off towards zero, so a pointer at 12.9 is reported at pixel 12.
    event.m_x = static_cast<int>(x);
    event.m_y = static_cast<int>(y);
    FillModifiers(event, state);
    event.SetTimestamp(time);
}

// GDK reports the buttons as they were before the press or release: the event's own button
// is turned over, so a down event shows it pressed and an up event released.
void InvertOwnButton(wxMouseEvent& event, guint button)
{
    // On a left press the state does not hold the left button yet, so false becomes true; on its
    // release the state still holds it, so true becomes false. Must run after FillMouse, which
    // sets the flags from the raw state and would overwrite the change.
    if (button == 1)
        event.SetLeftDown(!event.LeftIsDown());
    else if (button == 2)
        event.SetMiddleDown(!event.MiddleIsDown());
    else if (button == 3)
        event.SetRightDown(!event.RightIsDown());
}

// The toolkit's key code for a GDK key symbol, as its GTK port gives it: letters in upper
// case, other printable characters as themselves, named keys as WXK_ codes; 0 for a key the
// toolkit has no code for.
long KeyCodeFromKeySym(guint keyval)
{
    struct KeyMap
    {
        guint keyval;
        long code;
    };
    static const KeyMap c_Keys[] = {
        {GDK_KEY_BackSpace, WXK_BACK},      {GDK_KEY_Tab, WXK_TAB},
        {GDK_KEY_ISO_Left_Tab, WXK_TAB},    {GDK_KEY_Return, WXK_RETURN},
        {GDK_KEY_Escape, WXK_ESCAPE},       {GDK_KEY_Delete, WXK_DELETE},
        {GDK_KEY_Insert, WXK_INSERT},       {GDK_KEY_Home, WXK_HOME},
        {GDK_KEY_End, WXK_END},             {GDK_KEY_Left, WXK_LEFT},
        {GDK_KEY_Up, WXK_UP},               {GDK_KEY_Right, WXK_RIGHT},
        {GDK_KEY_Down, WXK_DOWN},           {GDK_KEY_Page_Up, WXK_PAGEUP},
        {GDK_KEY_Page_Down, WXK_PAGEDOWN},  {GDK_KEY_Shift_L, WXK_SHIFT},
        {GDK_KEY_Shift_R, WXK_SHIFT},       {GDK_KEY_Control_L, WXK_CONTROL},
        {GDK_KEY_Control_R, WXK_CONTROL},   {GDK_KEY_Alt_L, WXK_ALT},
        {GDK_KEY_Alt_R, WXK_ALT},           {GDK_KEY_Meta_L, WXK_WINDOWS_LEFT},
        {GDK_KEY_Meta_R, WXK_WINDOWS_RIGHT}, {GDK_KEY_Super_L, WXK_WINDOWS_LEFT},
        {GDK_KEY_Super_R, WXK_WINDOWS_RIGHT}, {GDK_KEY_Menu, WXK_WINDOWS_MENU},
        {GDK_KEY_Caps_Lock, WXK_CAPITAL},   {GDK_KEY_Num_Lock, WXK_NUMLOCK},
        {GDK_KEY_Scroll_Lock, WXK_SCROLL},  {GDK_KEY_Pause, WXK_PAUSE},
        {GDK_KEY_Print, WXK_PRINT},         {GDK_KEY_Help, WXK_HELP},
        {GDK_KEY_Clear, WXK_CLEAR},         {GDK_KEY_Select, WXK_SELECT},
        {GDK_KEY_Execute, WXK_EXECUTE},     {GDK_KEY_Cancel, WXK_CANCEL},
        {GDK_KEY_KP_0, WXK_NUMPAD0},        {GDK_KEY_KP_1, WXK_NUMPAD1},
        {GDK_KEY_KP_2, WXK_NUMPAD2},        {GDK_KEY_KP_3, WXK_NUMPAD3},
        {GDK_KEY_KP_4, WXK_NUMPAD4},        {GDK_KEY_KP_5, WXK_NUMPAD5},
        {GDK_KEY_KP_6, WXK_NUMPAD6},        {GDK_KEY_KP_7, WXK_NUMPAD7},
        {GDK_KEY_KP_8, WXK_NUMPAD8},        {GDK_KEY_KP_9, WXK_NUMPAD9},
        {GDK_KEY_KP_Space, WXK_NUMPAD_SPACE}, {GDK_KEY_KP_Tab, WXK_NUMPAD_TAB},
        {GDK_KEY_KP_Enter, WXK_NUMPAD_ENTER}, {GDK_KEY_KP_F1, WXK_NUMPAD_F1},
        {GDK_KEY_KP_F2, WXK_NUMPAD_F2},     {GDK_KEY_KP_F3, WXK_NUMPAD_F3},
        {GDK_KEY_KP_F4, WXK_NUMPAD_F4},     {GDK_KEY_KP_Home, WXK_NUMPAD_HOME},
        {GDK_KEY_KP_Left, WXK_NUMPAD_LEFT}, {GDK_KEY_KP_Up, WXK_NUMPAD_UP},
        {GDK_KEY_KP_Right, WXK_NUMPAD_RIGHT}, {GDK_KEY_KP_Down, WXK_NUMPAD_DOWN},
        {GDK_KEY_KP_Page_Up, WXK_NUMPAD_PAGEUP}, {GDK_KEY_KP_Page_Down, WXK_NUMPAD_PAGEDOWN},
        {GDK_KEY_KP_End, WXK_NUMPAD_END},   {GDK_KEY_KP_Begin, WXK_NUMPAD_BEGIN},
        {GDK_KEY_KP_Insert, WXK_NUMPAD_INSERT}, {GDK_KEY_KP_Delete, WXK_NUMPAD_DELETE},
        {GDK_KEY_KP_Equal, WXK_NUMPAD_EQUAL}, {GDK_KEY_KP_Multiply, WXK_NUMPAD_MULTIPLY},
        {GDK_KEY_KP_Add, WXK_NUMPAD_ADD},   {GDK_KEY_KP_Separator, WXK_NUMPAD_SEPARATOR},
        {GDK_KEY_KP_Subtract, WXK_NUMPAD_SUBTRACT}, {GDK_KEY_KP_Decimal, WXK_NUMPAD_DECIMAL},
        {GDK_KEY_KP_Divide, WXK_NUMPAD_DIVIDE},
    };
    // Both toolkits number F1 to F24 without gaps, so an offset replaces 24 table rows: GDK_KEY_F5
    // is 4 past F1 and gives WXK_F1 + 4, which is WXK_F5.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
        return WXK_F1 + static_cast<long>(keyval - GDK_KEY_F1);
    // The table must be searched before the Unicode fallback below: the keypad's 5 also has a
    // character, and would otherwise come out as a plain '5' and not as WXK_NUMPAD5.
    for (const KeyMap& key : c_Keys)
        if (key.keyval == keyval)
            return key.code;
    // Printable keys: the character of the unshifted key, letters in upper case.
    const guint32 unicode = gdk_keyval_to_unicode(gdk_keyval_to_upper(keyval));
    // Space to tilde, 0x20 to 0x7e, have key codes equal to their ASCII values: the key symbol for
    // 'a' is raised to 'A' first and gives 0x41.
    if (unicode >= 0x20 && unicode < 0x7f)
        return static_cast<long>(unicode);
    // A character beyond ASCII has no key code. It is not lost: OnKey passes it on separately in
    // m_uniChar.
    return unicode > 0x7f ? WXK_NONE : 0;
}

cairo_region_t* CairoRegionFromRegion(const wxRegion& region)
{
    // The caller owns the result and must destroy it. An empty wxRegion gives an empty region, not
    // null, and GTK treats the two differently; SetShape therefore sorts out the empty case before
    // it calls this.
    cairo_region_t* result = cairo_region_create();
    for (wxRegionIterator it(region); it; ++it)
    {
        const cairo_rectangle_int_t rect = {it.GetX(), it.GetY(), it.GetW(), it.GetH()};
        cairo_region_union_rectangle(result, &rect);
    }
    return result;
}
}   // namespace

// The C callbacks of the GTK signals, each handing the event to the window it was connected for.
struct CWindowImplGtkSignals
{
    // The data pointer is the object that Create connected. It stays valid for as long as a signal
    // can arrive, because Delete destroys the widget and disconnects the screen handler before the
    // object goes.
    static CWindowImplGtk* Impl(gpointer data) { return static_cast<CWindowImplGtk*>(data); }

    static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer data) { return Impl(data)->OnDraw(cr); }
    static gboolean ButtonPress(GtkWidget*, GdkEventButton* event, gpointer data)
    {
        return Impl(data)->OnButtonPress(event);
    }
    static gboolean ButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data)
    {
        return Impl(data)->OnButtonRelease(event);
    }
    static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer data) { return Impl(data)->OnMotion(event); }
    static gboolean Enter(GtkWidget*, GdkEventCrossing* event, gpointer data)
    {
        return Impl(data)->OnCrossing(event, true);
    }
    static gboolean Leave(GtkWidget*, GdkEventCrossing* event, gpointer data)
    {
        return Impl(data)->OnCrossing(event, false);
    }
    static gboolean Scroll(GtkWidget*, GdkEventScroll* event, gpointer data) { return Impl(data)->OnScroll(event); }
    static gboolean KeyPress(GtkWidget*, GdkEventKey* event, gpointer data) { return Impl(data)->OnKey(event, true); }
    static gboolean KeyRelease(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        return Impl(data)->OnKey(event, false);
    }
    static gboolean Configure(GtkWidget*, GdkEventConfigure* event, gpointer data)
    {
        return Impl(data)->OnConfigure(event);
    }
    static void ScreenChanged(GtkWidget*, GdkScreen*, gpointer data) { Impl(data)->OnScreenChanged(); }
    static void SizeChanged(GdkScreen*, gpointer data) { Impl(data)->OnScreenSizeChanged(); }
    static void DataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                             guint time, gpointer data)
    {
        Impl(data)->OnDataReceived(context, selection, time);
    }
};

// The alpha flag is a first guess from the support flags until Create picks a real visual. The
// base window is not owned, and the event handlers call it without a null check, so it must be
// there for as long as the GTK window exists.
CWindowImplGtk::CWindowImplGtk(CWindowBase* pBaseWindow)
    : m_BaseWindow(pBaseWindow), m_SupportsAlpha((GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) != 0)
{
}

CWindowImplGtk::~CWindowImplGtk()
{
    Delete();
}

// ---- Lifetime -------------------------------------------------------------------------------

bool CWindowImplGtk::Create(ePosition)
{
    // Makes Create repeatable: a window from an earlier call goes first, with its picture, its
    // shape and its screen handler. After a second Create the picture and the shape have to be set
    // again.
    Delete();
    // A popup window bypasses the window manager, so requests made to the manager, such as keeping
    // above or below, have no one to answer them there. The setting is read once here; a change
    // takes effect at the next Create.
    const bool popup = CWindowContext::Get().GetSettings().CreatePopupWindowsOnLinux;
    m_Window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    if (!m_Window)
    {
        CLog::Error("Unable to create the gtk window.");
        return false;
    }
    GtkWindow* window = GTK_WINDOW(m_Window);

    m_Fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(m_Window), m_Fixed);
    gtk_widget_show(m_Fixed);

    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_deletable(window, FALSE);
    gtk_widget_set_app_paintable(m_Window, TRUE);   // no theme background under the picture
    // With static gravity a position given to Move means the window's own contents, with no
    // allowance for a frame the window manager might add.
    gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    // Set before the window is realised. Scrolling is asked for in both forms, steps and smooth,
    // and OnScroll translates either.
    gtk_widget_add_events(m_Window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                        GDK_LEAVE_NOTIFY_MASK);

    // Files dropped on the window: GTK handles motion and drop itself, without a highlight.
    static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, c_UriListInfo};
    // Only copying is offered, which matches OnDataReceived: it reads the list of names and leaves
    // the source's files in place.
    gtk_drag_dest_set(m_Window, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                      &uriList, 1, GDK_ACTION_COPY);

    // The visual must be chosen before the window is realised, since GTK creates the underlying
    // window with it and cannot change it afterwards.
    ChooseVisual();
    g_signal_connect(m_Window, "draw", G_CALLBACK(CWindowImplGtkSignals::Draw), this);
    g_signal_connect(m_Window, "screen-changed", G_CALLBACK(CWindowImplGtkSignals::ScreenChanged), this);
    g_signal_connect(m_Window, "key-press-event", G_CALLBACK(CWindowImplGtkSignals::KeyPress), this);
    g_signal_connect(m_Window, "key-release-event", G_CALLBACK(CWindowImplGtkSignals::KeyRelease), this);
    g_signal_connect(m_Window, "button-press-event", G_CALLBACK(CWindowImplGtkSignals::ButtonPress), this);
    g_signal_connect(m_Window, "button-release-event", G_CALLBACK(CWindowImplGtkSignals::ButtonRelease), this);
    g_signal_connect(m_Window, "motion-notify-event", G_CALLBACK(CWindowImplGtkSignals::Motion), this);
    g_signal_connect(m_Window, "enter-notify-event", G_CALLBACK(CWindowImplGtkSignals::Enter), this);
    g_signal_connect(m_Window, "leave-notify-event", G_CALLBACK(CWindowImplGtkSignals::Leave), this);
    g_signal_connect(m_Window, "configure-event", G_CALLBACK(CWindowImplGtkSignals::Configure), this);
    g_signal_connect(m_Window, "scroll-event", G_CALLBACK(CWindowImplGtkSignals::Scroll), this);
    g_signal_connect(m_Window, "drag-data-received", G_CALLBACK(CWindowImplGtkSignals::DataReceived), this);
    ConnectScreen();
    // The position asked for by the caller is not used here. The window starts as a normal one,
    // and SetZPosition compares against this value to see whether anything has to change.
    m_ZPosition = POSITION_NORMAL;
    return true;
}

// Can be called at any time and more than once, since each pointer is cleared after its object is
// released. Picture size and digest are reset together with the surface: a digest left behind
// would describe a picture that no longer exists.
void CWindowImplGtk::Delete()
{
    if (m_Region)
        cairo_region_destroy(m_Region);
    m_Region = nullptr;
    if (m_Surface)
        cairo_surface_destroy(m_Surface);
    m_Surface = nullptr;
    m_PictureSize = wxSize();
    m_Digest = PictureDigest();
    if (m_Window)
    {
        // Comes before the widget is destroyed and its pointer cleared. The screen is not part of
        // the window, so destroying the widget would leave the screen's handler pointing at this
        // object.
        DisconnectScreen();
        gtk_widget_destroy(m_Window);   // with its children
    }
    m_Window = nullptr;
    m_Fixed = nullptr;
    m_InsideWindow = false;
    m_IgnoreMotion = false;
}

// ---- Visibility, place and size ---------------------------------------------------------------

bool CWindowImplGtk::IsShown() const
{
    return m_Window && gtk_widget_get_visible(m_Window);
}

// Returns whether the visibility changed: showing a hidden window or hiding a visible one gives
// true, repeating the current state gives false, and so does a call without a window.
bool CWindowImplGtk::Show(bool show)
{
    if (!m_Window)
        return false;
    const bool wasShown = IsShown();
    if (show)
    {
        // Realising first creates the window on the display's side, so that it exists before it is
        // mapped and the shape can be applied below.
        gtk_widget_realize(m_Window);
        gtk_widget_show(m_Window);
        ApplyShape();   // GTK shapes only a realised window
        return !wasShown;
    }
    // The loop below runs the handlers of whatever events are waiting, also those of other
    // windows, before this method returns. Callers must be ready for such calls while they hide a
    // window.
    gtk_widget_hide(m_Window);
    // The window must have left the screen when this returns: copy mode copies the desktop next.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return wasShown;
}

wxPoint CWindowImplGtk::Move(const wxPoint& pos)
{
    if (m_Window)
        gtk_window_move(GTK_WINDOW(m_Window), pos.x, pos.y);
    return pos;
}

void CWindowImplGtk::SetSize(const wxSize& size)
{
    if (!m_Window)
        return;
    // The window is not resizable by the user, and GTK sizes such a window by its request, so the
    // request has to be set along with the default and current size.
    gtk_widget_set_size_request(m_Window, size.x, size.y);
    gtk_window_set_default_size(GTK_WINDOW(m_Window), size.x, size.y);
    // GTK refuses a width or height below 1 here, so an empty size such as 0 x 0 becomes 1 x 1.
    gtk_window_resize(GTK_WINDOW(m_Window), std::max(size.x, 1), std::max(size.y, 1));
}

void CWindowImplGtk::SetZPosition(ePosition pos)
{
    if (!m_Window)
        return;
    GtkWindow* window = GTK_WINDOW(m_Window);
    // At most one of the two flags is true, and for the other positions both are false. Going from
    // on top to normal thus clears the old state instead of leaving it set.
    if (pos != m_ZPosition)
    {
        const bool above = pos == POSITION_ONTOP;
        const bool below = pos == POSITION_ONBOTTOM || pos == POSITION_ONDESKTOP;
        gtk_window_set_keep_below(window, below);
        gtk_window_set_keep_above(window, above);
    }
    // The window manager reads the type hint only when a window is mapped.
    const GdkWindowTypeHint hint = pos == POSITION_ONDESKTOP ? GDK_WINDOW_TYPE_HINT_DOCK : GDK_WINDOW_TYPE_HINT_NORMAL;
    // Only the desktop position uses the dock hint, so only a move to or from it has to hide and
    // show the window. Changing between on top, normal and on bottom leaves a visible window
    // mapped.
    if (gtk_window_get_type_hint(window) != hint)
    {
        const bool visible = IsShown();
        if (visible)
            gtk_widget_hide(m_Window);
        gtk_window_set_type_hint(window, hint);
        if (visible)
        {
            gtk_widget_show(m_Window);
            ApplyShape();
        }
    }
    m_ZPosition = pos;
}

void CWindowImplGtk::KeepAbove(CWindowImplGtk* pWindowImpl)
{
    if (!m_Window)
        return;
    // Being transient for the other window asks the window manager to keep this one above it.
    // Without a usable other window the old relation stays, and this one is only brought forward.
    if (pWindowImpl && pWindowImpl->m_Window)
        gtk_window_set_transient_for(GTK_WINDOW(m_Window), GTK_WINDOW(pWindowImpl->m_Window));
    gtk_window_present(GTK_WINDOW(m_Window));
}

void CWindowImplGtk::SetInAllDesktops()
{
    if (m_Window)
        gtk_window_stick(GTK_WINDOW(m_Window));
}

void CWindowImplGtk::SetNoFocus()
{
    if (m_Window)
        gtk_window_set_accept_focus(GTK_WINDOW(m_Window), FALSE);
}

void CWindowImplGtk::SetTitle(const wxString& strTitle)
{
    if (m_Window)
        gtk_window_set_title(GTK_WINDOW(m_Window), strTitle.utf8_str());
}

// ---- Picture, shape, opacity ---------------------------------------------------------------------

void CWindowImplGtk::SetBitmap(const wxBitmap& bitmap)
{
    // An invalid or empty bitmap leaves the previous picture, digest and changed area as they
    // were, so the window goes on showing what it had.
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
    {
        CLog::DebugArgs("CWindowImplGtk::SetBitmap() %s not valid", m_BaseWindow ? m_BaseWindow->GetID() : wxString());
        return;
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo does not return null when memory runs out: it returns a surface in an error state,
    // which still has to be destroyed. The old picture stays in use.
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS)
    {
        CLog::WarningArgs("No memory for the picture of window %s (%i x %i)",
                          m_BaseWindow ? m_BaseWindow->GetID() : wxString(), width, height);
        cairo_surface_destroy(picture);
        return;
    }
    // A row may be longer in memory than width * 4 bytes, so each row is found through the stride
    // and not by running on from the one before.
    unsigned char* const pixels = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);

    // Memory order blue, green, red, alpha. The colours are premultiplied already and are
    // copied as they are; a colour above its alpha (which premultiplied data cannot hold)
    // is capped at it, so cairo never sees an invalid pixel.
    const auto put = [](unsigned char* out, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
        out[0] = std::min(b, a);
        out[1] = std::min(g, a);
        out[2] = std::min(r, a);
        out[3] = a;
    };
    // Pixel access takes a non-const bitmap; the pixels are only read.
    wxBitmap& source = const_cast<wxBitmap&>(bitmap);
    wxAlphaPixelData data(source);
    // The access object tests false when the bitmap's pixels cannot be reached in this layout, in
    // which case the slower path through an image is taken.
    if (bitmap.HasAlpha() && data)
    {
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < height; ++y, row.OffsetY(data, 1))
        {
            unsigned char* out = pixels + static_cast<size_t>(y) * stride;
            wxAlphaPixelData::Iterator p = row;
            for (int x = 0; x < width; ++x, ++p, out += 4)
                put(out, p.Red(), p.Green(), p.Blue(), p.Alpha());
        }
    }
    else
    {
        // Any other kind of bitmap goes through an image; without alpha it is opaque.
        const wxImage image = bitmap.ConvertToImage();
        for (int y = 0; y < height; ++y)
        {
            unsigned char* out = pixels + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x, out += 4)
                put(out, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                    image.HasAlpha() ? image.GetAlpha(x, y) : 255);
        }
    }
    // The pixels were written behind cairo's back. This tells it to drop anything it has cached
    // about the surface before the picture is used as a source.
    cairo_surface_mark_dirty(picture);

    // Only what differs from the picture shown before needs sending and painting again.
    PictureDigest digest = Digest(pixels, width, height, stride);
    const bool sameSize = m_Surface && m_PictureSize == wxSize(width, height);
    // Replaces the area from the previous call and does not add to it, so a visible window needs a
    // RefreshChanged after each SetBitmap, before the next. Without a picture before, or after a
    // change of size, the whole picture counts as changed.
    m_Changed = sameSize ? ChangedArea(m_Digest, digest) : wxRect(0, 0, width, height);
    m_Digest = std::move(digest);
    if (sameSize && m_Changed.IsEmpty())
    {
        cairo_surface_destroy(picture);   // the same picture: the surface stays as it is
        return;
    }
    // When the old picture is still an image in this process, the new one simply takes its place
    // below. Only a surface on the display's side is kept and updated in part.
    if (sameSize && cairo_surface_get_type(m_Surface) != CAIRO_SURFACE_TYPE_IMAGE)
    {
        // The picture on the display's side: the changed part goes over.
        SendToDisplay(picture, m_Changed);
        cairo_surface_destroy(picture);
        return;
    }
    if (m_Surface)
        cairo_surface_destroy(m_Surface);
    // The surface takes over the new picture, so it must not be destroyed here.
    // KeepPictureOnDisplay relies on m_PictureSize and therefore comes last.
    m_Surface = picture;
    m_PictureSize = wxSize(width, height);
    KeepPictureOnDisplay();
}

size_t CWindowImplGtk::GetPictureBytesInProcess() const
{
    // Counts only pixels held by this process: a picture of 300 x 200 has rows of 1200 bytes and
    // gives 240000, and the same picture on the display's side gives 0.
    if (!m_Surface || cairo_surface_get_type(m_Surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(m_Surface)) * cairo_image_surface_get_height(m_Surface);
}

// Moves the picture from this process to a surface of the display and frees the local copy. It
// does nothing once that has happened, or while the window is not realised, so SetBitmap and
// OnDraw can both call it freely; the call in OnDraw catches a picture set too early.
void CWindowImplGtk::KeepPictureOnDisplay()
{
    if (!m_Surface || cairo_surface_get_type(m_Surface) != CAIRO_SURFACE_TYPE_IMAGE || !m_Window ||
        !gtk_widget_get_realized(m_Window))
        return;
    GdkWindow* window = gtk_widget_get_window(m_Window);
    // A scaled screen would scale the picture on its way over; it stays here there.
    if (!window || gdk_window_get_scale_factor(window) != 1)
        return;
    cairo_surface_t* shown =
        gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR_ALPHA, m_PictureSize.x, m_PictureSize.y);
    // GDK may answer with an ordinary image surface. Moving the picture there would only copy it
    // within the process, so the one at hand is kept.
    if (!shown || cairo_surface_status(shown) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(shown) == CAIRO_SURFACE_TYPE_IMAGE)
    {
        if (shown)
            cairo_surface_destroy(shown);   // no display-side surface here: the picture stays
        return;
    }
    cairo_surface_t* picture = m_Surface;
    // m_Surface has to be switched before sending, because SendToDisplay writes into m_Surface.
    // The local picture is still needed as the source and is destroyed after that.
    m_Surface = shown;
    SendToDisplay(picture, wxRect(wxPoint(0, 0), m_PictureSize));
    cairo_surface_destroy(picture);
}

void CWindowImplGtk::SendToDisplay(cairo_surface_t* picture, const wxRect& area)
{
    // The direct way is tried first; when it reports false, cairo copies the same area below.
    if (CXlibPicture::Put(m_Surface, picture, area.x, area.y, area.width, area.height))
        return;
    cairo_t* cr = cairo_create(m_Surface);
    // The source operator replaces the target's pixels, alpha included. cairo's default would
    // blend, and a pixel that became transparent would keep its old colour.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// Boils a picture down to one hash per row and one per column, gathered in a single pass.
// SetBitmap can so compare with the previous picture after its pixels have left the process, at
// the price of 8 bytes per row and column.
CWindowImplGtk::PictureDigest CWindowImplGtk::Digest(const unsigned char* pixels, int width, int height, int stride)
{
    // FNV-1a over whole pixels: each step is a bijection of the hash, so two rows (or columns)
    // that differ in one pixel always differ in their hashes.
    constexpr uint64_t c_Basis = 14695981039346656037ULL;
    constexpr uint64_t c_Prime = 1099511628211ULL;
    PictureDigest digest;
    digest.rows.assign(static_cast<size_t>(std::max(height, 0)), c_Basis);
    digest.columns.assign(static_cast<size_t>(std::max(width, 0)), c_Basis);
    uint64_t* const columns = digest.columns.data();
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* in = pixels + static_cast<size_t>(y) * stride;
        uint64_t row = c_Basis;
        for (int x = 0; x < width; ++x, in += 4)
        {
            uint32_t pixel;
            // Reads the four bytes as one number; copying them avoids an access through a pointer
            // of another type.
            std::memcpy(&pixel, in, 4);
            row = (row ^ pixel) * c_Prime;
            columns[x] = (columns[x] ^ pixel) * c_Prime;
        }
        digest.rows[y] = row;
    }
    return digest;
}

// The result is the smallest rectangle around all differences. If only the pixels (10, 20) and
// (12, 21) differ, rows 20 to 21 and columns 10 to 12 do, which gives x 10, y 20 and 3 x 2 pixels.
// Two small changes in opposite corners give nearly the whole picture.
wxRect CWindowImplGtk::ChangedArea(const PictureDigest& before, const PictureDigest& after)
{
    // Digests of different sizes cannot be matched line by line, so the whole new picture counts
    // as changed.
    if (before.rows.size() != after.rows.size() || before.columns.size() != after.columns.size())
        return wxRect(0, 0, static_cast<int>(after.columns.size()), static_cast<int>(after.rows.size()));
    const auto span = [](const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, int& first, int& last) {
        first = 0;
        last = static_cast<int>(a.size()) - 1;
        // With equal lists first runs past last, so the span is empty and the lambda returns
        // false; two empty lists do the same, as last starts at -1.
        while (first <= last && a[first] == b[first])
            ++first;
        // Stops at first without comparing it, since that entry is already known to differ. A
        // single changed row thus gives first == last and a height of 1.
        while (last > first && a[last] == b[last])
            --last;
        return first <= last;
    };
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!span(before.rows, after.rows, top, bottom) || !span(before.columns, after.columns, left, right))
        return wxRect();
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect CWindowImplGtk::ChangedArea(const unsigned char* before, const unsigned char* after, int width, int height,
                                   int stride)
{
    return ChangedArea(Digest(before, width, height, stride), Digest(after, width, height, stride));
}

// The counterpart of SetBitmap: queues the area found there and then forgets it, so a second call
// without a new picture counts as skipped. A hidden window queues nothing, as showing it paints it
// anyway.
void CWindowImplGtk::RefreshChanged()
{
    if (!IsShown())
        return;
    if (m_Changed.IsEmpty())
    {
        ++m_RepaintsSkipped;
        return;
    }
    const wxRect whole(wxPoint(0, 0), m_PictureSize);
    if (m_Changed == whole)
        ++m_FullRepaints;
    else
        ++m_PartialRepaints;
    m_LastRepaint = m_Changed;
    gtk_widget_queue_draw_area(m_Window, m_Changed.x, m_Changed.y, m_Changed.width, m_Changed.height);
    m_Changed = wxRect();
    // Holds motion events back until OnDraw has run for the area just queued; OnMotion reads this
    // flag.
    m_IgnoreMotion = true;
}

void CWindowImplGtk::SetShape(const wxRegion& region)
{
    // The list describes a shape set by the other overload. If it stayed, that overload would
    // later take an equal list for the current shape and leave this region in place.
    m_ShapeRectangles.clear();
    if (!m_Region && region.IsEmpty())
        return;   // no shape before, none now
    if (m_Region)
        cairo_region_destroy(m_Region);
    // Null means no shape, so the full rectangle shows and takes input. An empty region would be
    // the opposite: a window of which nothing is visible or can be clicked.
    m_Region = region.IsEmpty() ? nullptr : CairoRegionFromRegion(region);
    if (IsShown())
        ApplyShape();
}

void CWindowImplGtk::SetShape(const std::vector<wxRect>& rectangles)
{
    if (rectangles.empty())
    {
        SetShape(wxRegion());   // nothing opaque enough: no shape, as an empty region gives
        return;
    }
    // The region is tested too, because Delete destroys it without clearing the remembered list:
    // after a new Create, equal rectangles must still build a region.
    if (m_Region && rectangles == m_ShapeRectangles)
        return;
    if (m_Region)
        cairo_region_destroy(m_Region);
    // The braces below fill the fields in cairo's order, x, y, width and height, the same as in
    // wxRect.
    std::vector<cairo_rectangle_int_t> cairo;
    cairo.reserve(rectangles.size());
    for (const wxRect& rect : rectangles)
        cairo.push_back({rect.x, rect.y, rect.width, rect.height});
    // One call for all: adding them one by one merges the region again at every rectangle.
    m_Region = cairo_region_create_rectangles(cairo.data(), static_cast<int>(cairo.size()));
    m_ShapeRectangles = rectangles;
    if (IsShown())
        ApplyShape();
}

void CWindowImplGtk::ApplyShape()
{
    // An early call loses nothing: m_Region is kept, and Show applies it once the window is
    // realised.
    if (!m_Window || !gtk_widget_get_realized(m_Window))
        return;
    // The first call cuts what is visible, the second where the pointer counts, so a click outside
    // the region reaches the window behind. A null region removes both.
    gtk_widget_shape_combine_region(m_Window, m_Region);
    gtk_widget_input_shape_combine_region(m_Window, m_Region);
}

void CWindowImplGtk::SetTrueTransparency(bool bEnabled, int alphaValue)
{
    if (!m_Window)
        return;
    const bool allowed = CWindowContext::Get().GetSettings().AllowWindowFadingOnLinux;
    // Values outside 0 to 255 are pulled to the nearer end; 51 gives 51 / 255 = 0.2. When fading
    // is switched off or not allowed, the window is fully opaque whatever the value.
    const double opacity = bEnabled && allowed ? std::clamp(alphaValue, 0, 255) / 255.0 : 1.0;
    gtk_widget_set_opacity(m_Window, opacity);
}

void CWindowImplGtk::Refresh(bool, const wxRect* rect)
{
    if (!IsShown())
        return;
    // Repaints from m_Surface without looking at m_Changed, for callers who need an area painted
    // though the picture is the same. Only a repaint of the whole window is counted.
    if (rect)
        gtk_widget_queue_draw_area(m_Window, rect->x, rect->y, rect->width, rect->height);
    else
    {
        gtk_widget_queue_draw(m_Window);
        ++m_FullRepaints;
    }
    m_IgnoreMotion = true;
}

bool CWindowImplGtk::OnDraw(cairo_t* cr)
{
    if (m_Window && m_Surface)
    {
        KeepPictureOnDisplay();   // a picture set before the window was realised
        cairo_save(cr);
        cairo_set_source_surface(cr, m_Surface, 0, 0);
        // Replaces what is there, so transparent parts of the picture reach the screen as
        // transparent. The surrounding save and restore keep the operator from leaking into what
        // GTK draws next.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        // Start-up timing reads this line: the moment the user first sees a window.
        static bool c_FirstDrawn = false;
        if (!c_FirstDrawn)
        {
            c_FirstDrawn = true;
            CLog::Verbose("First window drawn");
        }
    }
    // Motion is let through again after any draw, even one without a picture; otherwise a window
    // with no picture yet would stay deaf to the pointer.
    m_IgnoreMotion = false;
    // False lets GTK carry on and draw the window's children, which lie in the fixed container.
    return false;
}

// ---- Pointer and coordinates ---------------------------------------------------------------------

void CWindowImplGtk::CaptureMouse()
{
    // A GTK grab directs the events of this program to the window; it does not take the pointer
    // away from other programs.
    if (m_Window)
        gtk_grab_add(m_Window);
}

void CWindowImplGtk::ReleaseMouse()
{
    if (m_Window)
        gtk_grab_remove(m_Window);
}

bool CWindowImplGtk::HasCapture() const
{
    // True only while this window holds the newest grab. When something else in the program grabs
    // on top of it, this answers false until that grab ends.
    return m_Window && gtk_grab_get_current() == m_Window;
}

// Subtracts the window's origin: with the window at (100, 50), the screen point (130, 70) becomes
// (30, 20). A window that is not realised has no origin, and the point comes back unchanged.
wxPoint CWindowImplGtk::ScreenToClient(const wxPoint& pt) const
{
    GdkWindow* window = m_Window ? gtk_widget_get_window(m_Window) : nullptr;
    if (!window)
        return pt;
    gint x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    return wxPoint(pt.x - x, pt.y - y);
}

// The inverse of ScreenToClient, with the same fallback: client point (30, 20) in a window at
// (100, 50) gives (130, 70).
wxPoint CWindowImplGtk::ClientToScreen(const wxPoint& pt) const
{
    GdkWindow* window = m_Window ? gtk_widget_get_window(m_Window) : nullptr;
    if (!window)
        return pt;
    gint x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    return wxPoint(pt.x + x, pt.y + y);
}

void CWindowImplGtk::SetCursor(const wxCursor& cursor)
{
    GdkWindow* window = m_Window ? gtk_widget_get_window(m_Window) : nullptr;
    // The cursor is set on the realised window and is not remembered, so a call before that has no
    // effect and must be repeated later.
    if (window && cursor.IsOk())
        gdk_window_set_cursor(window, cursor.GetCursor());
}

bool CWindowImplGtk::CompareWindowUnderPointer(CWindowBase* otherWindow) const
{
    // Compares the pointer with the other window's rectangle only. Shape, stacking order and
    // whether that window is shown play no part.
    return otherWindow && otherWindow->GetRect().Contains(wxGetMousePosition());
}

void CWindowImplGtk::SetMouseOutside()
{
    if (!m_InsideWindow)
        return;
    // Cleared before the event goes out, so a handler that calls this again finds the pointer
    // outside and sends no second leave event.
    m_InsideWindow = false;
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    m_BaseWindow->ProcessEvent(leave);
}

// CreateEditControl is in Application/Items/GtkEditControl.cpp, beside the entry it makes.

// ---- Event translation ---------------------------------------------------------------------------

bool CWindowImplGtk::IsRepeat(const void* event, int type, unsigned int time)
{
    // Filters an event that GTK delivers to this window twice in a row. The address alone is not
    // enough, as a later event can be placed in the same memory, so type and time must match too.
    // The pointer is only compared and never followed, as the event may be gone by then.
    if (event == m_LastEvent && type == m_LastEventType && time == m_LastEventTime)
        return true;
    m_LastEvent = event;
    m_LastEventType = type;
    m_LastEventTime = time;
    return false;
}

bool CWindowImplGtk::OnButtonPress(GdkEventButton* event)
{
    static const wxEventType c_Down[] = {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN};
    static const wxEventType c_Double[] = {wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK};
    // The button range is tested first: it protects the table lookups by button - 1 below, and
    // other buttons do not disturb the event remembered by IsRepeat.
    if (event->button < 1 || event->button > 3 || IsRepeat(event, event->type, event->time))
        return false;
    // GDK follows the plain press of a third quick click with a triple press. That press
    // already was the click's down event; a second one would stand without its up event.
    if (event->type == GDK_3BUTTON_PRESS)
        return false;
    const bool doublePress = event->type == GDK_2BUTTON_PRESS;
    wxMouseEvent mouse(doublePress ? c_Double[event->button - 1] : c_Down[event->button - 1]);
    FillMouse(mouse, event->x, event->y, event->state, event->time);
    InvertOwnButton(mouse, event->button);
    m_BaseWindow->ProcessEvent(mouse);

    // The menu event follows the button's own down event, so the window has handled the press
    // before its menu opens. A double press brings no second menu.
    if (event->button == 3 && !doublePress)
    {
        // Takes the position on the screen, unlike the mouse event above, which carries
        // coordinates within the window.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, 0,
                                wxPoint(static_cast<int>(event->x_root), static_cast<int>(event->y_root)));
        m_BaseWindow->ProcessEvent(menu);
        return true;
    }
    return false;
}

bool CWindowImplGtk::OnButtonRelease(GdkEventButton* event)
{
    static const wxEventType c_Up[] = {wxEVT_LEFT_UP, wxEVT_MIDDLE_UP, wxEVT_RIGHT_UP};
    if (event->button < 1 || event->button > 3 || IsRepeat(event, event->type, event->time))
        return false;
    wxMouseEvent mouse(c_Up[event->button - 1]);
    FillMouse(mouse, event->x, event->y, event->state, event->time);
    InvertOwnButton(mouse, event->button);
    m_BaseWindow->ProcessEvent(mouse);
    return false;
}

bool CWindowImplGtk::OnMotion(GdkEventMotion* event)
{
    // Dropped while a repaint is pending, so a window that redraws on motion cannot pile
    // redraws up behind the window system.
    if (IsRepeat(event, event->type, event->time) || m_IgnoreMotion)
        return false;
    wxMouseEvent mouse(wxEVT_MOTION);
    // No button is turned over here: for a motion, GDK's state already tells which buttons are
    // held, which is what dragging needs.
    FillMouse(mouse, event->x, event->y, event->state, event->time);
    m_BaseWindow->ProcessEvent(mouse);
    return false;
}

bool CWindowImplGtk::OnCrossing(GdkEventCrossing* event, bool bEnter)
{
    if (IsRepeat(event, event->type, event->time))
        return false;
    // Kept current for SetMouseOutside, which sends a leave event only while this says that the
    // pointer is inside.
    m_InsideWindow = bEnter;
    wxMouseEvent mouse(bEnter ? wxEVT_ENTER_WINDOW : wxEVT_LEAVE_WINDOW);
    m_BaseWindow->ProcessEvent(mouse);
    return false;
}

bool CWindowImplGtk::OnScroll(GdkEventScroll* event)
{
    if (IsRepeat(event, event->type, event->time))
        return false;
    int direction = 0;   // 1 a turn up, -1 a turn down
    if (event->direction == GDK_SCROLL_UP)
        direction = 1;
    else if (event->direction == GDK_SCROLL_DOWN)
        direction = -1;
    else if (event->direction == GDK_SCROLL_SMOOTH)
    {
        // Only the sign of a smooth movement counts, so a small step of -0.2 turns the wheel up by
        // one full notch, just as -1.0 does. GDK counts downward movement as positive, hence the
        // reversed signs.
        direction = event->delta_y < 0 ? 1 : (event->delta_y > 0 ? -1 : 0);
        CLog::DebugArgs("CWindowImplGtk::OnScroll(): %s (%f, %f) %i", m_BaseWindow->GetID(), event->delta_x,
                        event->delta_y, direction);
    }
    if (direction == 0)
        return false;   // left, right, or a purely horizontal smooth scroll

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch is 120 and the delta is 120 as well, so rotation / delta gives a handler exactly 1
    // or -1 per event.
    wheel.m_wheelRotation = 120 * direction;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    FillMouse(wheel, event->x, event->y, event->state, event->time);
    m_BaseWindow->ProcessEvent(wheel);
    return false;
}

bool CWindowImplGtk::OnKey(GdkEventKey* event, bool bDown)
{
    if (IsRepeat(event, event->type, event->time))
        return false;
    wxKeyEvent key(bDown ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    // The key code and the character differ on purpose: pressing 'a' without Shift gives code 65
    // ('A') and character 97 ('a').
    key.m_keyCode = KeyCodeFromKeySym(event->keyval);
    const guint32 unicode = gdk_keyval_to_unicode(event->keyval);
    // A key without a character falls back to its key code if that lies below WXK_START, where
    // codes are plain characters. F1 lies above it and gives WXK_NONE, so no one takes its code
    // for a letter.
    if (unicode)
        key.m_uniChar = static_cast<wxChar>(unicode);
    else
        key.m_uniChar = key.m_keyCode < WXK_START ? static_cast<wxChar>(key.m_keyCode) : static_cast<wxChar>(WXK_NONE);
    key.m_shiftDown = (event->state & GDK_SHIFT_MASK) != 0;
    key.m_controlDown = (event->state & GDK_CONTROL_MASK) != 0;
    key.m_altDown = (event->state & GDK_MOD1_MASK) != 0;
    key.m_metaDown = (event->state & GDK_META_MASK) != 0;   // as the toolkit does: Mod2 is usually Num Lock
    key.m_rawCode = event->keyval;
    key.m_rawFlags = event->hardware_keycode;
    key.SetTimestamp(event->time);
    m_BaseWindow->ProcessEvent(key);
    return false;
}

bool CWindowImplGtk::OnConfigure(GdkEventConfigure* event)
{
    // Sent for any change of place or size that GTK reports, with the position GTK gives. False is
    // returned so that GTK's own handling of the change still runs.
    wxMoveEvent move(wxPoint(event->x, event->y), 0);
    m_BaseWindow->ProcessEvent(move);
    return false;
}

void CWindowImplGtk::ChooseVisual()
{
    GdkScreen* screen = gtk_widget_get_screen(m_Window);
    GdkVisual* visual = screen ? gdk_screen_get_rgba_visual(screen) : nullptr;
    // True only with a visual that has an alpha channel. Without one the system's visual is used
    // and the picture's transparency cannot show through.
    m_SupportsAlpha = visual != nullptr;
    if (!visual && screen)
        visual = gdk_screen_get_system_visual(screen);
    if (visual)
        gtk_widget_set_visual(m_Window, visual);
}

void CWindowImplGtk::OnScreenChanged()
{
    if (!m_Window)
        return;
    if (m_Surface && cairo_surface_get_type(m_Surface) != CAIRO_SURFACE_TYPE_IMAGE)
    {
        // The picture belongs to the screen before: it comes back here and goes over to the
        // new one at the next draw.
        cairo_surface_t* kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_PictureSize.x, m_PictureSize.y);
        cairo_t* cr = cairo_create(kept);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, m_Surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(m_Surface);
        m_Surface = kept;
    }
    ChooseVisual();
    // The handler has to leave the old screen before ConnectScreen overwrites m_Screen and
    // m_ScreenHandler; after that the old connection could no longer be found.
    DisconnectScreen();
    ConnectScreen();
}

void CWindowImplGtk::ConnectScreen()
{
    m_Screen = gtk_widget_get_screen(m_Window);
    if (m_Screen)
        m_ScreenHandler = g_signal_connect(m_Screen, "size-changed", G_CALLBACK(CWindowImplGtkSignals::SizeChanged), this);
}

void CWindowImplGtk::DisconnectScreen()
{
    // The screen outlives the window: its handler must go with the window.
    if (m_Screen && m_ScreenHandler)
        g_signal_handler_disconnect(m_Screen, m_ScreenHandler);
    m_Screen = nullptr;
    m_ScreenHandler = 0;
}

void CWindowImplGtk::OnScreenSizeChanged()
{
    // Each created window listens to its screen by itself, so one change of resolution can reach
    // the control window once for every window. Its handler has to bear the repetition.
    wxWindow* control = CWindowContext::Get().GetControlWindow();
    if (!control)
        return;
    wxDisplayChangedEvent changed;
    control->GetEventHandler()->ProcessEvent(changed);
}

// ---- Dropped files ----------------------------------------------------------------------------------

std::vector<wxString> CWindowImplGtk::ParseDroppedFiles(const char* data, int length)
{
    std::vector<wxString> files;
    if (!data || length <= 0)
        return files;
    const std::string text(data, static_cast<size_t>(length));
    size_t start = 0;
    while (start < text.size())
    {
        // The last line may lack its line break. For the bytes "ab", CR, LF, "cd" the first end is
        // 3 and start moves to 4; the second search finds nothing, end becomes 6, and start 7 ends
        // the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string uri = text.substr(start, end - start);
        start = end + 1;
        // URI lists end their lines with CR and LF. The CR would otherwise become part of the file
        // name.
        if (!uri.empty() && uri.back() == '\r')
            uri.pop_back();
        if (uri.empty() || uri.compare(0, 7, "file://") != 0)
            continue;   // empty lines and other schemes
        // The list comes from another program: its bytes are logged as they are.
        const wxString shown = CForeignText::FromBytes(uri.data(), uri.size());
        CLog::DebugArgs("Dropped: %s", shown);

        gchar* hostname = nullptr;
        GError* error = nullptr;
        // Undoes the percent escapes and splits off the host name. The path and the host name are
        // ours to free, and a null path means that the URI was refused, with the reason in error.
        gchar* path = g_filename_from_uri(uri.c_str(), &hostname, &error);
        if (!path)
        {
            const char* reason = error && error->message ? error->message : "";
            CLog::WarningArgs("The dropped URI %s is not a file name: %s", shown,
                              CForeignText::FromBytes(reason, std::strlen(reason)));
        }
        else if (hostname && g_ascii_strcasecmp(hostname, "localhost") != 0)
        {
            // A file of another machine is not one we can open.
            CLog::WarningArgs("The dropped file %s is on another machine (%s)", shown,
                              CForeignText::FromBytes(hostname, std::strlen(hostname)));
        }
        else
        {
            // Converts with the encoding used for file names. If that gives nothing, the bytes are
            // tried as UTF-8, and a name that is still empty is left out silently.
            wxString name(path, wxConvFile);
            if (name.empty())
                name = wxString::FromUTF8(path);
            // The toolkit takes a sequence past U+10FFFF that it cannot give back as a name.
            const bool readable = std::none_of(name.begin(), name.end(), [](wxUniChar c) { return c.GetValue() > 0x10FFFF; });
            if (!readable)
                CLog::WarningArgs("The dropped file %s is not opened: its name cannot be read", shown);
            else if (!name.empty())
                files.push_back(name);
        }
        // g_free accepts null, so one clean-up serves all the branches above; g_error_free does
        // not, hence the test below.
        g_free(path);
        g_free(hostname);
        if (error)
            g_error_free(error);
    }
    return files;
}

void CWindowImplGtk::OnDataReceived(GdkDragContext* context, GtkSelectionData* selection, unsigned int time)
{
    CLog::Debug("CWindowImplGtk::OnDataReceived");
    // GTK reports a negative length when the source delivered no data, and a missing selection is
    // treated the same way. Both skip the list but still reach gtk_drag_finish, which the source
    // is waiting for.
    const int length = selection ? gtk_selection_data_get_length(selection) : -1;
    if (length > 0)
    {
        const char* data = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
        // Each file is handled on its own: one that fails is logged and the rest are still
        // installed.
        for (const wxString& path : ParseDroppedFiles(data, length))
            if (!CWindowContext::Get().InstallDroppedFile(path))
                CLog::WarningArgs("The dropped file %s was not installed", path);
    }
    // Never success with delete: the drag source must not remove the dropped files.
    gtk_drag_finish(context, FALSE, FALSE, time);
}

// ---- Platform services ---------------------------------------------------------------------------

int CWindowImplGtk::GetSupportFlags()
{
    // Click-through is never offered here; fading only when the user allows it.
    return CWindowContext::Get().GetSettings().AllowWindowFadingOnLinux ? 0xEF : 0x6F;
}

bool CWindowImplGtk::DoesDesktopSupportNativeTransparency()
{
    // A visual with alpha is not enough: without a running compositor no one blends the windows,
    // so both are asked for.
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_screen_get_rgba_visual(screen) && gdk_screen_is_composited(screen);
}

double CWindowImplGtk::GetDPI()
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return 1;
    // Returns a scale factor and not dots per inch, with 96 as 1: a resolution of 144 gives 1.5.
    // Without a screen the factor is 1.
    return gdk_screen_get_resolution(screen) / 96.0;
}

bool CWindowImplGtk::IsDarkMode()
{
    const wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(colour.Red(), colour.Green(), colour.Blue()));
    // The value is the largest of the three colour parts, from 0 to 1. A white window background
    // gives 1.0 and counts as light; one of (45, 45, 45) gives about 0.18 and counts as dark.
    return hsv.value < 0.5;
}

const wxMemoryBuffer* CWindowImplGtk::GetMachineID()
{
    // The identifier itself is read by the stored-password encoding (CPasswordManager), which
    // needs it without any window; this is the desktop windows' process-wide copy of it.
    wxCriticalSectionLocker lock(c_ThreadGuard);
    // Filled once under the lock and not changed afterwards, which is why callers may go on
    // reading through the returned pointer after the lock is released. The flag is set even for an
    // empty identifier, so that is not asked for again.
    if (!c_MachineIDFilled)
    {
        const wxMemoryBuffer id = CPasswordManager::GetMachineID();
        c_MachineID.AppendData(id.GetData(), id.GetDataLen());
        c_MachineIDFilled = true;
    }
    return &c_MachineID;
}

void CWindowImplGtk::PlaySound(const wxString& strFilename, bool bLoop)
{
    CLog::DebugArgs("CWindowImplGtk::PlaySound() Playing file: %s", strFilename);
    (c_SoundOutput ? *c_SoundOutput : CanberraSound()).Play(strFilename, bLoop);
}

void CWindowImplGtk::StopSound()
{
    (c_SoundOutput ? *c_SoundOutput : CanberraSound()).Stop();
}

CSoundOutput* CWindowImplGtk::SetSoundOutput(CSoundOutput* output)
{
    // The output is not owned and must live until it is replaced. Returning the previous one,
    // which may be null for libcanberra, lets a caller put it back later with a second call.
    CSoundOutput* previous = c_SoundOutput;
    c_SoundOutput = output;
    return previous;
}
