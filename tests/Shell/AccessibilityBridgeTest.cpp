// Whether the toolkit's accessibility bridge is set up at the start: only where a bus could carry
// its messages to an assistive technology.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Application/Shell/AccessibilityBridge.h"
#include "TempDir.h"

namespace
{
// A folder whose "bus" is a listening socket, as the session bus's is.
class CBusSocket
{
public:
    CBusSocket()
    {
        // Folder() can be called here because m_Dir is declared before the other members and so is
        // already constructed.
        const std::string path = Folder() + "/bus";
        m_Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds; the zeroed address then supplies the
        // terminating null.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // The chain stops at the first call that fails, so m_Bound is true only once the socket
        // exists, has its path and listens. A constructor cannot use ASSERT_TRUE, so the tests
        // check IsBound() before they rely on the folder.
        m_Bound = m_Socket >= 0 && ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  ::listen(m_Socket, 1) == 0;
    }
    ~CBusSocket()
    {
        if (m_Socket >= 0)
            ::close(m_Socket);
    }
    bool IsBound() const { return m_Bound; }
    std::string Folder() const { return std::string(m_Dir.Path().utf8_str()); }

private:
    CTempDir m_Dir;
    int m_Socket = -1;
    bool m_Bound = false;
};

// An environment variable set or removed for one test, then as before.
class CScopedEnvironment
{
public:
    // A null value removes the variable, while an empty string sets it to empty.
    CScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer
        // getenv returned. m_Had tells a variable that was empty from one that was not set, so the
        // destructor restores either exactly.
        if (const char* old = std::getenv(name))
            m_Old = old, m_Had = true;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~CScopedEnvironment() { m_Had ? ::setenv(m_Name, m_Old.c_str(), 1) : ::unsetenv(m_Name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};
}   // namespace

TEST(AccessibilityBridgeTest, IsReachableWhereABusIsNamedOrListens)
{
    CBusSocket socket;
    ASSERT_TRUE(socket.IsBound());
    CTempDir plainFile;
    ASSERT_TRUE(CTempDir::WriteFile(plainFile.File("bus"), "not a socket"));
    CTempDir empty;
    const std::string plainFolder(plainFile.Path().utf8_str());
    const std::string emptyFolder(empty.Path().utf8_str());

    struct Case
    {
        const char* what;
        CAccessibilityBridge::Buses buses;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing at all", {}, false},
        {"the session bus named", {"unix:path=/run/user/1000/bus", "", "", false}, true},
        {"the accessibility bus named", {"", "unix:abstract=/tmp/dbus-a11y", "", false}, true},
        {"the session bus's socket in the runtime folder", {"", "", socket.Folder(), false}, true},
        {"a file that is no socket at the socket's place", {"", "", plainFolder, false}, false},
        {"a runtime folder without the socket", {"", "", emptyFolder, false}, false},
        {"the display names the accessibility bus", {"", "", "", true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAccessibilityBridge::IsReachable(c.buses), c.reachable) << c.what;
}

TEST(AccessibilityBridgeTest, ReadsTheBusesFromTheEnvironment)
{
    CBusSocket socket;
    ASSERT_TRUE(socket.IsBound());
    // Stands in for the runtime folder in the rows that must find no socket, so a bus of the
    // session running the tests cannot change their result.
    CTempDir empty;
    const std::string emptyFolder(empty.Path().utf8_str());
    // No display to ask: the environment alone decides.
    CScopedEnvironment display("DISPLAY", nullptr);

    struct Case
    {
        const char* what;
        const char* session;
        const char* accessibility;
        // A string rather than a pointer, because Folder() returns a temporary whose characters
        // would be gone before the loop reads them.
        std::string runtime;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing", nullptr, nullptr, emptyFolder, false},
        {"an empty session address", "", nullptr, emptyFolder, false},
        {"the session bus named", "unix:path=/run/user/1000/bus", nullptr, emptyFolder, true},
        {"the accessibility bus named", nullptr, "unix:abstract=/tmp/dbus-a11y", emptyFolder, true},
        {"the runtime folder's socket", nullptr, nullptr, socket.Folder(), true},
    };
    for (const Case& c : cases)
    {
        // The three guards last for one pass and are undone in reverse order, so no row sees the
        // values of the row before. The bridge is constructed after them, with the row's
        // environment already in place.
        CScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", c.session);
        CScopedEnvironment accessibility("AT_SPI_BUS_ADDRESS", c.accessibility);
        CScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
        EXPECT_EQ(CAccessibilityBridge().IsReachable(), c.reachable) << c.what;
    }
}
