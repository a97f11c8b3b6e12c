#pragma once
// Whether the toolkit's start should set its accessibility bridge up. The bridge finds the
// assistive technologies (a screen reader) through the accessibility bus, which the desktop
// names in the environment, on its display or through its session bus. Without any of these it
// can reach nothing, but it still looks for a session bus by starting dbus-launch, which forks
// this whole process (and, where dbus-launch is installed, leaves a new bus daemon running) on
// the way to the first window.
#include <string>

class CAccessibilityBridge
{
public:
    // What the process can see of the buses before the toolkit starts.
    struct Buses
    {
        std::string sessionAddress;         // $DBUS_SESSION_BUS_ADDRESS
        std::string accessibilityAddress;   // $AT_SPI_BUS_ADDRESS
        std::string runtimeFolder;          // $XDG_RUNTIME_DIR, whose "bus" socket is the session bus
        bool displayNamesBus = false;       // the display's root window names the accessibility bus
    };

    // Looks at the environment and this user's session bus socket; the display of $DISPLAY is
    // asked only when none of them is there. Its connection stays open while this object lives:
    // a display whose last client leaves resets itself, and the toolkit's own connection made
    // right after would wait for that.
    CAccessibilityBridge();
    ~CAccessibilityBridge();
    CAccessibilityBridge(const CAccessibilityBridge&) = delete;
    CAccessibilityBridge& operator=(const CAccessibilityBridge&) = delete;

    // True when one of the buses is there: the bridge can reach assistive technologies.
    bool IsReachable() const { return IsReachable(m_Buses); }
    static bool IsReachable(const Buses& buses);

    // Sets the bridge up for a toolkit that started without it (NO_AT_BRIDGE taken out again
    // since): the program registers on the accessibility bus, where assistive technologies find
    // its windows. Its start asks the session bus and the display for the accessibility bus and
    // connects to it, each a wait for another process. False when it could not.
    static bool Start();

private:
    Buses m_Buses;
    void* m_Display = nullptr;   // the X display asked, until this object goes
};
