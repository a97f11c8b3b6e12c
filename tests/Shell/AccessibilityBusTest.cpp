// The program on a desktop with a session bus: an assistive technology (a client of the
// accessibility bus, as a screen reader is) finds its windows, and the program set its bridge to
// that bus up only after the start's items were drawn.
#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramFixture.h"

namespace
{
// Three events of today's month: the start's read ends in a flush and its redraw.
const char* const c_Calendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Toskavelin tests//EN\r\n"
    "BEGIN:VEVENT\r\nUID:bus-1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:One\r\n"
    "RRULE:FREQ=DAILY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:bus-2\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260106T100000Z\r\nSUMMARY:Two\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:bus-3\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260107T100000Z\r\nSUMMARY:Three\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

// The windows the accessibility bus shows for the process ("role: name"), none while the
// process is not registered there. Asked anew each time: the client's cache is dropped.
std::vector<std::string> WindowsOnTheBus(pid_t pid)
{
    std::vector<std::string> windows;
    while (g_main_context_iteration(nullptr, FALSE))
        ;   // the bus's signals to the client
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return windows;
    atspi_accessible_clear_cache(desktop);
    const int applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < applications; ++i)
    {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!application)
            continue;
        if (static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid)
        {
            const int count = atspi_accessible_get_child_count(application, nullptr);
            for (int w = 0; w < count; ++w)
            {
                AtspiAccessible* window = atspi_accessible_get_child_at_index(application, w, nullptr);
                if (!window)
                    continue;
                gchar* role = atspi_accessible_get_role_name(window, nullptr);
                gchar* name = atspi_accessible_get_name(window, nullptr);
                windows.push_back(std::string(role ? role : "") + ": " + (name ? name : ""));
                g_free(role);
                g_free(name);
                g_object_unref(window);
            }
        }
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return windows;
}

// The address of the accessibility bus, as the session bus's launcher of it tells it.
std::string AccessibilityBus(const std::string& sessionAddress)
{
    GError* error = nullptr;
    GDBusConnection* session = g_dbus_connection_new_for_address_sync(
        sessionAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    std::string address;
    if (session)
    {
        if (GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                          "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                          G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error))
        {
            const gchar* text = nullptr;
            g_variant_get(reply, "(&s)", &text);
            address = text ? text : "";
            g_variant_unref(reply);
        }
        g_dbus_connection_close_sync(session, nullptr, nullptr);
        g_object_unref(session);
    }
    if (error)
    {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    return address;
}

class AccessibilityBusTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A session bus of the test's own, through which the accessibility bus is started.
        m_Bus = std::make_unique<CProcess>("/usr/bin/dbus-daemon",
                                           std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
                                           std::vector<std::string>{}, wxEmptyString, m_Output.File("bus.txt"));
        ASSERT_TRUE(m_Bus->WaitFor([&] { return Contains(m_Bus->Output(), "\n"); })) << m_Bus->Output();
        const std::string address = m_Bus->Output().substr(0, m_Bus->Output().find('\n'));
        m_Address = address;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    // A client of the accessibility bus in this process. It is told the bus itself: the bus
    // library of this process settled on no session bus at the toolkit's start. (Programs
    // started before this call find the bus through the session bus, as on a desktop.)
    bool StartClient()
    {
        const std::string accessibility = AccessibilityBus(m_Address);
        if (accessibility.empty())
            return false;
        setenv("AT_SPI_BUS_ADDRESS", accessibility.c_str(), 1);
        m_Client = atspi_init() == 0;
        return m_Client;
    }
    void TearDown() override
    {
        if (m_Client)
            atspi_exit();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("AT_SPI_BUS_ADDRESS");
        m_Bus.reset();
        // The bus's launcher names the bus on the display's root window: the tests after this
        // one start where no accessibility bus is named.
        if (GdkWindow* root = gdk_get_default_root_window())
        {
            gdk_property_delete(root, gdk_atom_intern_static_string("AT_SPI_BUS"));
            gdk_display_sync(gdk_window_get_display(root));
        }
    }

    std::unique_ptr<CProcess> m_Bus;
    std::string m_Address;
    bool m_Client = false;
};

TEST_F(AccessibilityBusTest, AClientFindsTheWindowsOnceTheItemsAreDrawn)
{
    wxMkdir(ConfigFolder());
    CTempDir::WriteFile(ConfigFolder() + "/Default.ics", c_Calendar);
    const wxString log = DefaultLog();
    auto program = Start({"--debug"});
    ASSERT_TRUE(program->WaitFor([&] { return LogOfThisStartHas(log, "Start-up completed"); })) << program->Output();
    ASSERT_TRUE(StartClient());

    std::vector<std::string> windows;
    EXPECT_TRUE(program->WaitFor([&] { return !(windows = WindowsOnTheBus(program->Pid())).empty(); }))
        << "the program's windows are not on the accessibility bus\n"
        << CTempDir::ReadFile(log) << m_Bus->Output();
    for (const std::string& window : windows)
        EXPECT_TRUE(Contains(window, "frame") || Contains(window, "window")) << window;
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(),
                            [](const std::string& window) { return Contains(window, ": Calendar"); }));

    const std::vector<std::string> lines = Lines(CTempDir::ReadFile(log));
    const int flushed = LineOf(lines, "Flushed the staged items in");
    const int drawn = flushed < 0 ? -1 : LineOf(lines, " windows in ", static_cast<size_t>(flushed) + 1);
    const int bridge = LineOf(lines, "Set the accessibility bridge up");
    EXPECT_GE(flushed, 0);
    EXPECT_GT(drawn, flushed);
    EXPECT_GT(bridge, drawn) << CTempDir::ReadFile(log);
    program->Terminate();
    EXPECT_EQ(program->Wait(), 0);
}
}   // namespace
