#include "Application/Shell/AccessibilityBridge.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <atk-bridge.h>

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The session bus of this user at its usual place, as the bus library looks for it.
bool IsSessionSocket(const std::string& runtimeFolder)
{
    if (runtimeFolder.empty())
        return false;
    struct stat st;
    const std::string path = runtimeFolder + "/bus";
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// The accessibility bus's launcher names the bus on the root window of the display.
bool NamesBus(Display* display)
{
    // An atom the display never made cannot name a property.
    const Atom property = XInternAtom(display, "AT_SPI_BUS", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool named = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success)
        named = type != None && items > 0;
    if (data)
        XFree(data);
    return named;
}
}   // namespace

CAccessibilityBridge::CAccessibilityBridge()
{
    m_Buses.sessionAddress = Environment("DBUS_SESSION_BUS_ADDRESS");
    m_Buses.accessibilityAddress = Environment("AT_SPI_BUS_ADDRESS");
    m_Buses.runtimeFolder = Environment("XDG_RUNTIME_DIR");
    if (IsReachable(m_Buses))
        return;
    Display* display = XOpenDisplay(nullptr);
    m_Display = display;
    m_Buses.displayNamesBus = display && NamesBus(display);
}

CAccessibilityBridge::~CAccessibilityBridge()
{
    if (m_Display)
        XCloseDisplay(static_cast<Display*>(m_Display));
}

bool CAccessibilityBridge::IsReachable(const Buses& buses)
{
    return !buses.sessionAddress.empty() || !buses.accessibilityAddress.empty() ||
           IsSessionSocket(buses.runtimeFolder) || buses.displayNamesBus;
}

bool CAccessibilityBridge::Start()
{
    return atk_bridge_adaptor_init(nullptr, nullptr) == 0;
}
