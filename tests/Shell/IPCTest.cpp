// The local link between two starts of the program: a second start (ipc_send, a process of its
// own, or a bare socket client here) hands requests to the server of this process, which turns
// them into custom command events; only this user's processes get through.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ipcbase.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/Action.h"
#include "Application/Shell/IPCClient.h"
#include "Application/Shell/IPCConnection.h"
#include "Application/Shell/IPCServer.h"
#include "LogCapture.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestMain.h"
#include "Application/Shell/Toskavelin.h"
#include "WaitUntil.h"

extern char** environ;

namespace
{
struct Received
{
    int id;
    wxString text;
    int quiet;
    wxString action;   // the function and parameters of an execute event's action
};

// Stands in for the control window: records the custom command events it is sent.
class CRecorder : public wxEvtHandler
{
public:
    CRecorder() { Bind(wxEVT_CUSTOM_EVENT, &CRecorder::OnEvent, this); }
    std::vector<Received> m_Events;

private:
    void OnEvent(wxCommandEvent& event)
    {
        // Like the control window, the receiver owns an execute event's action.
        std::unique_ptr<Action> action(static_cast<Action*>(event.GetClientData()));
        wxString described;
        if (action)
            described = action->function + "(" + wxJoin(action->originalParameters, '|') + ")";
        m_Events.push_back({event.GetId(), event.GetString(), event.GetInt(), described});
    }
};

// Waits for a child process while this process keeps serving; its exit status, or -1.
int WaitPumping(pid_t pid)
{
    int status = 0;
    const bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs ipc_send with the service, the topic and the requests; its exit status.
int Send(const wxString& service, const wxString& topic, const std::vector<std::string>& requests)
{
    std::vector<std::string> args = {TOSKAVELIN_BIN_DIR "/ipc_send", service.ToStdString(), topic.ToStdString()};
    args.insert(args.end(), requests.begin(), requests.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -2;
    return WaitPumping(pid);
}

// The toolkit's IPC framing, written by hand: a message code byte, then for a connect the topic
// as a 32-bit little-endian length and its UTF-8 bytes, for an execute the format byte, the
// 32-bit little-endian size and the data.
void Append32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
std::string ConnectMessage(const std::string& topic)
{
    std::string out(1, '\x0A');
    Append32(out, static_cast<uint32_t>(topic.size()));
    return out + topic;
}
std::string ExecuteMessage(const std::string& data, int format)
{
    std::string out(1, '\x01');
    out.push_back(static_cast<char>(format));
    Append32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

// A bare socket client: connects to the path and writes the messages; -errno on failure.
int RawSend(const wxString& path, const std::string& messages)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -errno;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.utf8_str().data(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        const int error = errno;
        close(fd);
        return -error;
    }
    const bool written = write(fd, messages.data(), messages.size()) == static_cast<ssize_t>(messages.size());
    return written ? fd : (close(fd), -EIO);
}

// The bare client in a child process that has given up root for the user "nobody"; the child's
// exit status is the errno of its connect (0 when it got through and tried to write the messages).
int RawSendAsNobody(const wxString& path, const std::string& messages)
{
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const std::string target = path.ToStdString();
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Only system calls from here on: the child shares the parent's toolkit state.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(100);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, target.c_str(), sizeof(address.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            _exit(errno);
        // The server may close the link before it reads a byte (it refuses this peer): the
        // write can fail then, and the connect alone counts.
        signal(SIGPIPE, SIG_IGN);
        (void)!write(fd, messages.data(), messages.size());
        // Wait for the server to answer or drop the link before going.
        char byte = 0;
        pollfd wait = {fd, POLLIN, 0};
        if (poll(&wait, 1, 5000) > 0)
            (void)!read(fd, &byte, 1);
        _exit(0);
    }
    return WaitPumping(pid);
}

// A socket file as a process that died leaves it: bound, then closed without removing it.
bool LeaveStaleSocket(const wxString& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.utf8_str().data(), sizeof(address.sun_path) - 1);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}

uid_t NobodyUid()
{
    const passwd* nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 0;
}

class IPCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(geteuid(), 0u) << "these tests switch to another user and need root";
        m_HadRuntime = wxGetEnv("XDG_RUNTIME_DIR", &m_OldRuntime);
        m_HadTemp = wxGetEnv("TMPDIR", &m_OldTemp);
        m_HadHome = wxGetEnv("HOME", &m_OldHome);
        chmod(m_Runtime.Path().fn_str(), 0700);
        wxSetEnv("XDG_RUNTIME_DIR", m_Runtime.Path());
        wxSetEnv("TMPDIR", m_Temp.Path());
        wxSetEnv("HOME", m_UserHome.Path());
    }
    void TearDown() override
    {
        m_Server.reset();
        m_HadRuntime ? wxSetEnv("XDG_RUNTIME_DIR", m_OldRuntime) : wxUnsetEnv("XDG_RUNTIME_DIR");
        m_HadTemp ? wxSetEnv("TMPDIR", m_OldTemp) : wxUnsetEnv("TMPDIR");
        m_HadHome ? wxSetEnv("HOME", m_OldHome) : wxUnsetEnv("HOME");
    }

    bool StartServer()
    {
        m_Server = std::make_unique<CIPCServer>(&m_Recorder);
        return m_Server->Create(CIPCServer::GetServicePath());
    }
    wxString Service() const { return CIPCServer::GetServicePath(); }
    bool WaitForEvents(size_t count)
    {
        return PumpUntil([&] { return m_Recorder.m_Events.size() >= count; });
    }
    bool WaitForLog(const wxString& text)
    {
        return PumpUntil([&] { return m_Log.Contains(text); });
    }
    // Lets the server read whatever is still on its way (no event expected).
    void Settle() { PumpEvents(200); }
    // The captured lines that contain the text, in order.
    std::vector<wxString> LinesWith(const wxString& text)
    {
        std::vector<wxString> found;
        for (const wxString& line : m_Log.Lines())
            if (line.Contains(text))
                found.push_back(line);
        return found;
    }

    CTempDir m_Runtime;
    CTempDir m_Temp;
    CTempDir m_UserHome;
    CLogCapture m_Log;
    CRecorder m_Recorder;
    std::unique_ptr<CIPCServer> m_Server;
    bool m_HadRuntime = false, m_HadTemp = false, m_HadHome = false;
    wxString m_OldRuntime, m_OldTemp, m_OldHome;
};

mode_t ModeOf(const wxString& path)
{
    struct stat status = {};
    lstat(path.fn_str(), &status);
    return status.st_mode;
}
}   // namespace

TEST_F(IPCTest, SocketIsPrivateInTheRuntimeFolder)
{
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Service(), m_Runtime.File("qx-ipc"));
    EXPECT_TRUE(S_ISSOCK(ModeOf(Service())));
    EXPECT_EQ(ModeOf(Service()) & 07777, 0600u);
    EXPECT_EQ(ModeOf(m_Runtime.Path()) & 07777, 0700u);
}

TEST_F(IPCTest, WithoutARuntimeFolderThePrivateFolderIsMadeInTheTemporaryFolder)
{
    wxUnsetEnv("XDG_RUNTIME_DIR");
    const wxString folder = m_Temp.File(wxString::Format("furmxrccyz1-%lu", (unsigned long)geteuid()));
    EXPECT_EQ(Service(), folder + "/qx-ipc");
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(Service()) & 07777, 0600u);
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a lunch"}), 0);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Recorder.m_Events[0].id, 2006);
}

TEST_F(IPCTest, RuntimeFolderOthersMayEnterIsNotUsed)
{
    chmod(m_Runtime.Path().fn_str(), 0755);
    EXPECT_TRUE(Service().StartsWith(m_Temp.Path())) << Service();
}

// A folder in the shared temporary folder that is not this user's private folder is never
// used: the socket and the lock go to the fallback in the home folder, which every start of this
// user finds the same way, and nothing is made in the foreign folder.
TEST_F(IPCTest, UnsafeTemporaryFolderIsRefused)
{
    wxUnsetEnv("XDG_RUNTIME_DIR");
    const wxString folder = m_Temp.File(wxString::Format("furmxrccyz1-%lu", (unsigned long)geteuid()));
    const wxString fallback = m_UserHome.File(".cache/furmxrccyz1");
    struct Case
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"open to others", [&] { mkdir(folder.fn_str(), 0700); chmod(folder.fn_str(), 0777); }},
        {"owned by another user", [&] { mkdir(folder.fn_str(), 0700); (void)!chown(folder.fn_str(), NobodyUid(), 0); }},
        {"a link to a private folder", [&] { (void)!symlink(m_Runtime.Path().fn_str(), folder.fn_str()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Server.reset();
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        remove(folder.fn_str());
        c.make();
        m_Log.Clear();
        EXPECT_EQ(Service(), fallback + "/qx-ipc");
        EXPECT_TRUE(m_Log.Contains("is not a private folder of this user")) << m_Log.All();
        EXPECT_EQ(CIPCServer::GetLockFile(), fallback + "/Furmxrccyz1-" + wxGetUserId());
        ASSERT_TRUE(StartServer());
        EXPECT_EQ(ModeOf(fallback) & 07777, 0700u);
        EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a via the fallback"}), 0);
        EXPECT_TRUE(WaitForEvents(1));
        m_Recorder.m_Events.clear();
        std::unique_ptr<wxSingleInstanceChecker> checker(CIPCServer::CreateInstanceChecker());
        ASSERT_TRUE(checker);
        EXPECT_FALSE(checker->IsAnotherRunning());
        EXPECT_TRUE(wxFileExists(CIPCServer::GetLockFile()));
        EXPECT_TRUE(S_ISLNK(ModeOf(folder)) || !wxFileExists(folder + "/qx-ipc")) << "nothing is made there";
    }
    m_Server.reset();
    remove(folder.fn_str());
}

// Another user's file where the lock goes, or a lock in the shared temporary folder as earlier
// versions kept it, never decides whether this user's instance runs.
TEST_F(IPCTest, ALockFileOfAnotherUserIsNeverUsed)
{
    const wxString old = m_Temp.File("Furmxrccyz1-" + wxGetUserId());
    ASSERT_TRUE(CTempDir::WriteFile(old, std::to_string(getpid()) + "\n"));   // a live process
    ASSERT_EQ(chown(old.fn_str(), NobodyUid(), 0), 0);
    {
        std::unique_ptr<wxSingleInstanceChecker> checker(CIPCServer::CreateInstanceChecker());
        ASSERT_TRUE(checker);
        EXPECT_FALSE(checker->IsAnotherRunning());
    }
    const wxString lock = CIPCServer::GetLockFile();
    ASSERT_TRUE(lock.StartsWith(m_Runtime.Path())) << lock;
    ASSERT_TRUE(CTempDir::WriteFile(lock, std::to_string(getpid()) + "\n"));
    ASSERT_EQ(chown(lock.fn_str(), NobodyUid(), 0), 0);
    EXPECT_EQ(CIPCServer::CreateInstanceChecker(), nullptr);
    EXPECT_TRUE(m_Log.Contains("ERROR: The single-instance lock " + lock + " is not a file of this user")) << m_Log.All();
}

TEST_F(IPCTest, QuietImportQueuesTheInstallEventWithItsPath)
{
    ASSERT_TRUE(StartServer());
    const wxString file = m_Temp.File("work.ics");
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {("qI" + file).ToStdString(), ("I" + file).ToStdString()}), 0);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_TRUE(m_Log.Contains("Executing: qI" + file));
    EXPECT_EQ(m_Recorder.m_Events[0].id, 2003);
    EXPECT_EQ(m_Recorder.m_Events[0].text, file);
    EXPECT_EQ(m_Recorder.m_Events[0].quiet, 1);
    EXPECT_EQ(m_Recorder.m_Events[1].id, 2003);
    EXPECT_EQ(m_Recorder.m_Events[1].quiet, 0);
}

TEST_F(IPCTest, RequestsAreHandledInTheOrderSent)
{
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"i/skins/a.zip", "qeShow(\"a b\", 2)", "aLunch äö 12:00"}), 0);
    ASSERT_TRUE(WaitForEvents(3));
    const std::vector<wxString> executed = LinesWith("Executing: ");
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_TRUE(executed[0].EndsWith("Executing: i/skins/a.zip"));
    EXPECT_TRUE(executed[1].EndsWith("Executing: qeShow(\"a b\", 2)"));
    EXPECT_TRUE(executed[2].EndsWith(wxString::FromUTF8("Executing: aLunch äö 12:00")));
    ASSERT_EQ(m_Recorder.m_Events.size(), 3u);
    EXPECT_EQ(m_Recorder.m_Events[0].id, 2003);
    EXPECT_EQ(m_Recorder.m_Events[0].text, "/skins/a.zip");
    EXPECT_EQ(m_Recorder.m_Events[1].id, 2000);
    EXPECT_EQ(m_Recorder.m_Events[1].action, "Show(a b|2)");
    EXPECT_EQ(m_Recorder.m_Events[1].quiet, 1);
    EXPECT_EQ(m_Recorder.m_Events[2].id, 2006);
    EXPECT_EQ(m_Recorder.m_Events[2].text, wxString::FromUTF8("Lunch äö 12:00"));
}

// An execute request whose action does not parse queues nothing.
TEST_F(IPCTest, ActionThatDoesNotParseIsDropped)
{
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"eNoParentheses", "e", "a after"}), 0);
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_EQ(m_Recorder.m_Events.size(), 1u);
    EXPECT_EQ(m_Recorder.m_Events[0].id, 2006);
}

TEST_F(IPCTest, UnknownOrEmptyCommandIsLoggedAndQueuesNothing)
{
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"q", "x1", "qz", ""}), 0);
    ASSERT_TRUE(PumpUntil([&] { return LinesWith("Executing: ").size() == 4; }));
    Settle();
    const std::vector<wxString> unknown = LinesWith("Unknown data from the client: ");
    ASSERT_EQ(unknown.size(), 3u) << m_Log.All();
    EXPECT_TRUE(unknown[0].EndsWith("ERROR: Unknown data from the client: "));
    EXPECT_TRUE(unknown[1].EndsWith("ERROR: Unknown data from the client: x1"));
    EXPECT_TRUE(unknown[2].EndsWith("ERROR: Unknown data from the client: z"));
    EXPECT_TRUE(m_Recorder.m_Events.empty());
}

// A server made without a receiver answers the requests but drops each, with its action, and
// says so.
TEST_F(IPCTest, ServerWithoutAReceiverDropsTheRequests)
{
    m_Server = std::make_unique<CIPCServer>(nullptr);
    ASSERT_TRUE(m_Server->Create(Service()));
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"eGlobal_ShowMonth()", "a lunch"}), 0);
    ASSERT_TRUE(WaitForLog("request 2006 is dropped")) << m_Log.All();
    EXPECT_TRUE(m_Log.Contains("WARNING: CIPCConnection: this end of the link has no receiver; request 2000 is dropped"));
    EXPECT_TRUE(m_Recorder.m_Events.empty());
}

TEST_F(IPCTest, TopicMustMatchExactly)
{
    ASSERT_TRUE(StartServer());
    for (const char* topic : {"furmxrccyz1", "FURMXRCCYZ1", "Furmxrccyz", ""})
    {
        SCOPED_TRACE(topic);
        EXPECT_EQ(Send(Service(), topic, {"a refused"}), 3);
        EXPECT_TRUE(m_Log.Contains(wxString::Format("CIPCServer::OnAcceptConnection(\"%s\")", topic)));
    }
    Settle();
    EXPECT_EQ(m_Log.Count("Executing: "), 0);
    EXPECT_TRUE(m_Recorder.m_Events.empty());
}

// A topic whose bytes are not UTF-8 is refused and logged as it came, byte by byte (one past
// U+10FFFF too, which the toolkit would take and then fail to write to the log).
TEST_F(IPCTest, ATopicThatIsNotUtf8IsRefusedAndLoggedAsItCame)
{
    ASSERT_TRUE(StartServer());
    const struct
    {
        const char* topic;
        const char* logged;   // UTF-8
    } cases[] = {
        {"Furmxrccyz\xE9", "Furmxrccyz\xC3\xA9"},
        {"Furmxrccyz\xF4\x90\x80\x80", "Furmxrccyz\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        const int fd = RawSend(Service(), ConnectMessage(c.topic));
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(WaitForLog(wxString::Format("CIPCServer::OnAcceptConnection(\"%s\")", wxString::FromUTF8(c.logged))))
            << m_Log.All();
        close(fd);
    }
    Settle();
    EXPECT_TRUE(m_Recorder.m_Events.empty());
}

TEST_F(IPCTest, NoServerMeansNoConnection)
{
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a nobody listens"}), 3);
    ASSERT_TRUE(LeaveStaleSocket(Service()));
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a nobody listens"}), 3);
}

// A socket or file left behind by an instance that ended does not keep the server from starting.
TEST_F(IPCTest, StaleSocketFileIsReplaced)
{
    ASSERT_TRUE(LeaveStaleSocket(Service()));
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a after a crash"}), 0);
    ASSERT_TRUE(WaitForEvents(1));

    m_Server.reset();
    EXPECT_FALSE(wxFileExists(Service()));
    ASSERT_TRUE(CTempDir::WriteFile(Service(), "left over"));
    EXPECT_TRUE(StartServer());
    EXPECT_TRUE(S_ISSOCK(ModeOf(Service())));
}

// With "-m" a later instance takes over the socket path; when the earlier one ends it leaves the
// later one's socket in place.
TEST_F(IPCTest, EndingEarlierServerKeepsTheLaterSocket)
{
    CRecorder later;
    ASSERT_TRUE(StartServer());
    auto second = std::make_unique<CIPCServer>(&later);
    ASSERT_TRUE(second->Create(Service()));
    m_Server.reset();
    EXPECT_TRUE(S_ISSOCK(ModeOf(Service())));
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a to the later one"}), 0);
    ASSERT_TRUE(PumpUntil([&] { return !later.m_Events.empty(); }));
    second.reset();
    EXPECT_FALSE(wxFileExists(Service()));
}

TEST_F(IPCTest, ManySecondStartsAreAllServed)
{
    ASSERT_TRUE(StartServer());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Send(Service(), "Furmxrccyz1", {wxString::Format("a%i", i).ToStdString()}), 0);
    ASSERT_TRUE(WaitForEvents(5));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_Recorder.m_Events[i].text, wxString::Format("%i", i));
    m_Server->Disconnect();
    EXPECT_TRUE(m_Log.Contains("CIPCServer::Disconnect()"));
}

// The formats a request may come in, sent by a bare client in the toolkit's framing.
TEST_F(IPCTest, RequestFormats)
{
    ASSERT_TRUE(StartServer());
    const std::string utf8 = wxString::FromUTF8("qaTyö").ToStdString(wxConvUTF8);
    // The same text in UTF-16 and UTF-32, little-endian, each with its terminating NUL.
    std::string utf16, utf32;
    for (char32_t c : std::u32string(U"qaTy\u00F6") + U'\0')
    {
        utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        utf32 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8), 0, 0};
    }
    // U+110000 (past the last Unicode character) as UTF-8 and as UTF-32, and a lone surrogate
    // as UTF-16.
    const std::string beyond8 = "qaTy\xF4\x90\x80\x80";
    const std::string beyond32 = utf32.substr(0, 16) + std::string("\0\0\x11\0", 4);
    const std::string lone16 = utf16.substr(0, 8) + std::string("\0\xD8", 2);
    const wxString replaced = "WARNING: 1 of the IPC request's characters are not valid text; each is read as U+FFFD";
    const auto dropped = [](size_t size, int format) {
        return wxString::Format("ERROR: The IPC request of %zu bytes is not valid text in its format (%i): it is dropped",
                                size, format);
    };
    struct Case
    {
        const char* name;
        std::string data;
        int format;
        const char* queued;   // the text the add event carries (UTF-8), or none
        wxString logged;
    } cases[] = {
        {"UTF-8 with its NUL", utf8 + std::string(1, '\0'), wxIPC_UTF8TEXT, "Työ", ""},
        {"UTF-8 without a NUL", utf8, wxIPC_UTF8TEXT, "Työ", ""},
        {"UTF-16", utf16, wxIPC_UTF16TEXT, "Työ", ""},
        {"UTF-32", utf32, wxIPC_UTF32TEXT, "Työ", ""},
        {"8-bit text", "qaplain", wxIPC_TEXT, nullptr, wxString::Format("WARNING: The IPC format is unknown: %i", wxIPC_TEXT)},
        {"private data", "qaplain", wxIPC_PRIVATE, nullptr,
         wxString::Format("WARNING: The IPC format is unknown: %i", wxIPC_PRIVATE)},
        {"UTF-8 past U+10FFFF", beyond8, wxIPC_UTF8TEXT, "Ty\xEF\xBF\xBD", replaced},
        {"UTF-32 past U+10FFFF", beyond32, wxIPC_UTF32TEXT, "Ty\xEF\xBF\xBD", replaced},
        {"bytes that are not UTF-8", "qaTy\xFF", wxIPC_UTF8TEXT, nullptr, dropped(5, wxIPC_UTF8TEXT)},
        {"a lone surrogate in UTF-16", lone16, wxIPC_UTF16TEXT, nullptr, dropped(10, wxIPC_UTF16TEXT)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Recorder.m_Events.clear();
        m_Log.Clear();
        const int fd = RawSend(Service(), ConnectMessage("Furmxrccyz1") + ExecuteMessage(c.data, c.format));
        ASSERT_GE(fd, 0);
        if (c.queued)
        {
            ASSERT_TRUE(WaitForEvents(1)) << m_Log.All();
            EXPECT_EQ(m_Recorder.m_Events[0].id, 2006);
            EXPECT_EQ(m_Recorder.m_Events[0].text, wxString::FromUTF8(c.queued));
            EXPECT_EQ(m_Recorder.m_Events[0].quiet, 1);
        }
        if (!c.logged.empty())
            EXPECT_TRUE(WaitForLog(c.logged)) << m_Log.All();
        if (!c.queued)
            EXPECT_TRUE(m_Recorder.m_Events.empty());
        close(fd);
    }
}

// A message claiming more than the limit (1 MiB) is refused before anything of its size is
// allocated, and its connection closed; the log names that cause. A message of the limit itself
// still gets through.
TEST_F(IPCTest, MessagesBeyondTheLimitAreRefusedAndTheConnectionClosed)
{
    ASSERT_TRUE(StartServer());
    const uint32_t limit = CIPCServer::c_MaxMessageSize;
    auto header = [](char code, int format, uint32_t size) {
        std::string out(1, code);
        if (format >= 0)
            out.push_back(static_cast<char>(format));
        Append32(out, size);
        return out;
    };
    const struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t claimed;
    } cases[] = {
        {"an execute claiming 4 GB", ConnectMessage("Furmxrccyz1") + header('\x01', 17, 0xFFFFFFFFu), 0xFFFFFFFFu},
        {"an execute one byte over", ConnectMessage("Furmxrccyz1") + header('\x01', 17, limit + 1), limit + 1},
        {"a topic claiming 4 GB", header('\x0A', -1, 0xFFFFFFF0u), 0xFFFFFFF0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        const int fd = RawSend(Service(), c.bytes);
        ASSERT_GE(fd, 0);
        const wxString refusal = wxString::Format("WARNING: CIPCServer: refused the request: a message of %lu bytes is "
                                                  "longer than the limit of %lu bytes; the connection is closed",
                                                  (unsigned long)c.claimed, (unsigned long)limit);
        EXPECT_TRUE(WaitForLog(refusal)) << m_Log.All();
        // The server has closed its end: everything it sent (the connect answer) and then the end.
        EXPECT_TRUE(PumpUntil([&] {
            char reply[8];
            return recv(fd, reply, sizeof(reply), MSG_DONTWAIT) == 0;
        }));
        EXPECT_FALSE(m_Log.Contains("another user")) << m_Log.All();
        close(fd);
    }
    EXPECT_TRUE(m_Recorder.m_Events.empty());

    // More than a socket buffer: written on a thread of its own while this one serves.
    const std::string text = "a" + std::string(limit - 2, 'x') + std::string(1, '\0');
    std::atomic<int> fd{-1};
    std::thread writer([&] { fd = RawSend(Service(), ConnectMessage("Furmxrccyz1") + ExecuteMessage(text, 17)); });
    EXPECT_TRUE(WaitForEvents(1)) << m_Log.All();
    writer.join();
    ASSERT_GE(fd.load(), 0);
    ASSERT_EQ(m_Recorder.m_Events.size(), 1u);
    EXPECT_EQ(m_Recorder.m_Events[0].text.length(), limit - 2);
    close(fd);
}

// Another user cannot hand over a command: the folder keeps it out, and where the folder has been
// opened up the server still refuses the peer by its credentials.
TEST_F(IPCTest, AnotherUserCannotDeliverACommand)
{
    ASSERT_NE(NobodyUid(), 0u);
    ASSERT_TRUE(StartServer());
    const std::string request = ConnectMessage("Furmxrccyz1") + ExecuteMessage(std::string("qaintruder\0", 11), 17);

    const wxString service = Service();
    EXPECT_EQ(RawSendAsNobody(service, request), EACCES);

    chmod(m_Runtime.Path().fn_str(), 0777);
    chmod(service.fn_str(), 0666);
    EXPECT_EQ(RawSendAsNobody(service, request), 0);
    EXPECT_TRUE(WaitForLog("refused a connection from a process of another user (uid "));
    Settle();
    EXPECT_FALSE(m_Log.Contains("Executing: "));
    EXPECT_TRUE(m_Recorder.m_Events.empty());

    // The same bytes from this user get through, so the refusal above is the peer check.
    const int fd = RawSend(service, request);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WaitForEvents(1));
    close(fd);
}

// A client hands nothing to a socket that another user owns, even in this user's folder.
TEST_F(IPCTest, ClientRefusesASocketOwnedBySomeoneElse)
{
    ASSERT_TRUE(StartServer());
    ASSERT_EQ(chown(Service().fn_str(), NobodyUid(), 0), 0);
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"a to a stranger"}), 3);
    Settle();
    EXPECT_TRUE(m_Recorder.m_Events.empty());
    EXPECT_FALSE(m_Log.Contains("CIPCServer::OnAcceptConnection"));
    EXPECT_FALSE(CIPCServer::CheckSocket(Service()));

    // A plain file is not a socket either.
    m_Server.reset();
    ASSERT_TRUE(CTempDir::WriteFile(Service(), ""));
    EXPECT_FALSE(CIPCServer::CheckSocket(Service()));
}

TEST_F(IPCTest, LockNameAndFileFollowTheUserAndTheSocketFolder)
{
    EXPECT_EQ(CIPCServer::GetLockName(), "Furmxrccyz1-" + wxGetUserId());
    EXPECT_EQ(CIPCServer::GetLockFile(), m_Runtime.Path() + "/Furmxrccyz1-" + wxGetUserId());
    wxUnsetEnv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CIPCServer::GetLockFile(), wxString::Format("%s/furmxrccyz1-%lu/Furmxrccyz1-%s", m_Temp.Path(),
                                                          (unsigned long)geteuid(), wxGetUserId()));
}

// The lock taken by another process is found taken; a lock file whose process has ended is free.
TEST_F(IPCTest, SingleInstanceLock)
{
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0)
    {
        wxSingleInstanceChecker* checker = CIPCServer::CreateInstanceChecker();
        const char state = checker->IsAnotherRunning() ? 'n' : 'y';
        (void)!write(ready[1], &state, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0);   // the lock file stays: this process ends without releasing it, as after a crash
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'y');
    {
        std::unique_ptr<wxSingleInstanceChecker> second(CIPCServer::CreateInstanceChecker());
        EXPECT_TRUE(second->IsAnotherRunning());
    }
    EXPECT_TRUE(wxFileExists(CIPCServer::GetLockFile()));
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(wxFileExists(CIPCServer::GetLockFile()));

    std::unique_ptr<wxSingleInstanceChecker> after(CIPCServer::CreateInstanceChecker());
    EXPECT_FALSE(after->IsAnotherRunning());
    after.reset();
    EXPECT_FALSE(wxFileExists(CIPCServer::GetLockFile()));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

// ---- The built program ---------------------------------------------------------------------

namespace
{
const std::string c_Program = TOSKAVELIN_BIN_DIR "/toskavelin";

// The program, started in a folder with its output in a file, quit with SIGTERM.
class CProgramRun
{
public:
    CProgramRun(const std::vector<std::string>& args, const wxString& folder, const wxString& output)
        : m_Output(output)
    {
        std::vector<std::string> argv = {c_Program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.fn_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.fn_str());
        if (posix_spawn(&m_Pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CProgramRun()
    {
        if (m_Pid > 0 && m_Status == c_Running)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    bool Ended()
    {
        int status = 0;
        if (m_Status == c_Running && m_Pid > 0 && waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_Status != c_Running;
    }
    // The exit status; -2 when it did not end within the time.
    int Wait(int timeoutMs = 20000) { return WaitUntil([&] { return Ended(); }, timeoutMs, 20) ? m_Status : -2; }
    void Kill(int signal) { kill(m_Pid, signal); }
    pid_t Pid() const { return m_Pid; }
    // What the run wrote to its output and, while it still runs, where each of its threads
    // waits: a start that did not end in time says where it hangs.
    std::string Report()
    {
        std::string report = "\nits output:\n" + CTempDir::ReadFile(m_Output);
        if (!Ended())
            report += "\nits threads:\n" +
                      RunShell("gdb -batch -nx -ex 'thread apply all bt' -p " + std::to_string(m_Pid) + " 2>&1", 60).output;
        return report;
    }

private:
    static constexpr int c_Running = -1;
    const wxString m_Output;
    pid_t m_Pid = -1;
    int m_Status = c_Running;
};

// One instance of the program runs with its own settings folder and the debug log; further
// starts are made beside it.
class ProgramIPCTest : public IPCTest
{
protected:
    void SetUp() override
    {
        IPCTest::SetUp();
        wxMkdir(m_Home.File(".config"));
        wxMkdir(m_Home.File("first"));   // "-c" takes a folder that exists
        wxSetEnv("HOME", m_Home.Path());
        m_First = Start({"--debug", "-c", m_Home.File("first").ToStdString()});
        ASSERT_TRUE(WaitUntil([&] { return FirstLog().find("DEBUG: Start-up completed") != std::string::npos; }, 20000, 20))
            << FirstLog();
        ASSERT_NE(FirstLog().find("CIPCServer: listening on " + Service().ToStdString()), std::string::npos);
    }
    void TearDown() override
    {
        if (m_First)
        {
            m_First->Kill(SIGTERM);
            EXPECT_EQ(m_First->Wait(), 0);
        }
        IPCTest::TearDown();
    }

    std::unique_ptr<CProgramRun> Start(const std::vector<std::string>& args)
    {
        return std::make_unique<CProgramRun>(args, m_Home.Path(),
                                             m_Home.File(wxString::Format("output%i.txt", m_Runs++)));
    }
    std::string FirstLog() const { return CTempDir::ReadFile(m_Home.File("first/furmxrccyz1.log")); }
    bool FirstLogHas(const std::string& text)
    {
        return WaitUntil([&] { return FirstLog().find(text) != std::string::npos; }, 20000, 20);
    }
    // The lines of the first instance's log that hold the text, in order.
    std::vector<std::string> FirstLogLines(const std::string& text) const
    {
        std::vector<std::string> found;
        const std::string log = FirstLog();
        for (size_t start = 0, end; start < log.size(); start = end + 1)
        {
            end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    CTempDir m_Home;
    std::unique_ptr<CProgramRun> m_First;
    int m_Runs = 0;
};
}   // namespace

TEST_F(ProgramIPCTest, QuietImportIsHandedToTheRunningInstance)
{
    EXPECT_EQ(ModeOf(Service()) & 07777, 0600u);
    EXPECT_EQ(ModeOf(wxFileName(Service()).GetPath()) & 07777, 0700u);

    // A relative path is made absolute against the folder the second start was made in.
    ASSERT_TRUE(CTempDir::WriteFile(m_Home.File("work.ics"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    const auto started = std::chrono::steady_clock::now();
    auto second = Start({"-q", "-I", "work.ics"});
    EXPECT_EQ(second->Wait(), 0) << second->Report();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "it ends at once";
    const std::string path = m_Home.File("work.ics").ToStdString();
    EXPECT_TRUE(FirstLogHas("] Executing: qI" + path + "\n")) << FirstLog();
    EXPECT_TRUE(FirstLogHas("CIPCConnection: queued event 2003 with \"" + path + "\" and integer 1"));
    EXPECT_TRUE(FirstLogHas("CControlWindow: custom event 2003 (text \"" + path + "\", integer 1)"));
    EXPECT_TRUE(FirstLogHas("CDropTarget::Install(" + path + ", quiet true)"));
    // The second start opened no settings of its own.
    EXPECT_FALSE(wxFileExists(m_Home.File(".config/.furmxrccyz1/furmxrccyz1.ini")));
}

TEST_F(ProgramIPCTest, InstallExecuteAndAddGoOverInThatOrder)
{
    auto second = Start({"-a", "Lunch 12:00", "-e", "Show()", "-i", "/skins/a.zip"});
    EXPECT_EQ(second->Wait(), 0) << second->Report();
    ASSERT_TRUE(FirstLogHas("Executing: aLunch 12:00"));
    const std::vector<std::string> executed = FirstLogLines("] Executing: ");
    ASSERT_EQ(executed.size(), 3u) << FirstLog();
    EXPECT_NE(executed[0].find("Executing: i/skins/a.zip"), std::string::npos);
    EXPECT_NE(executed[1].find("Executing: eShow()"), std::string::npos);
    EXPECT_NE(executed[2].find("Executing: aLunch 12:00"), std::string::npos);
    EXPECT_TRUE(FirstLogHas("CIPCConnection: queued event 2000 with \"\" and integer 0"));
    EXPECT_TRUE(FirstLogHas("CIPCConnection: queued event 2006 with \"Lunch 12:00\" and integer 0"));
}

// "-m" does not keep a command from going to the running instance.
TEST_F(ProgramIPCTest, MultipleSwitchStillHandsTheCommandOver)
{
    auto second = Start({"-m", "-a", "tea"});
    EXPECT_EQ(second->Wait(), 0) << second->Report();
    EXPECT_TRUE(FirstLogHas("Executing: atea"));
}

TEST_F(ProgramIPCTest, BareQuietPrefixAndOtherCaseTopic)
{
    EXPECT_EQ(Send(Service(), "Furmxrccyz1", {"q"}), 0);
    EXPECT_TRUE(FirstLogHas("] ERROR: Unknown data from the client: \n")) << FirstLog();
    EXPECT_EQ(Send(Service(), "furmxrccyz1", {"a refused"}), 3);
    EXPECT_TRUE(FirstLogHas("CIPCServer::OnAcceptConnection(\"furmxrccyz1\")"));
    EXPECT_EQ(FirstLog().find("Executing: a refused"), std::string::npos);
}

TEST_F(ProgramIPCTest, AnotherUserCannotReachTheRunningInstance)
{
    const std::string request = ConnectMessage("Furmxrccyz1") + ExecuteMessage(std::string("qaintruder\0", 11), 17);
    EXPECT_EQ(RawSendAsNobody(Service(), request), EACCES);
    const wxString service = Service();
    chmod(wxFileName(service).GetPath().fn_str(), 0777);
    chmod(service.fn_str(), 0666);
    EXPECT_EQ(RawSendAsNobody(service, request), 0);
    EXPECT_TRUE(FirstLogHas("refused a connection from a process of another user (uid "));
    EXPECT_EQ(FirstLog().find("Executing: qaintruder"), std::string::npos);
    chmod(wxFileName(service).GetPath().fn_str(), 0700);
}

// A second start without a command finds the lock taken: with "-q" it ends silently, otherwise it
// asks whether to start anyway.
TEST_F(ProgramIPCTest, SecondStartFindsTheLockTaken)
{
    auto quiet = Start({"-q", "-c", m_Home.File("second").ToStdString()});
    EXPECT_EQ(quiet->Wait(), 0) << quiet->Report();
    EXPECT_FALSE(wxFileExists(m_Home.File("second/furmxrccyz1.ini"))) << "it ended before the settings";

    struct Case
    {
        int answer;
        bool goesOn;
    } cases[] = {{MESSAGE_BUTTON_NO, false}, {MESSAGE_BUTTON_YES, true}, {MESSAGE_BUTTON_CANCEL, true}};
    for (const Case& c : cases)
    {
        std::vector<wxString> asked;
        CDialogMessage::c_TestAnswer = [&](const wxString& title, const wxString& message) {
            asked.push_back(title);
            asked.push_back(message);
            return c.answer;
        };
        wxAppConsole* previous = wxApp::GetInstance();
        auto second = std::make_unique<CToskavelin>();
        wxApp::SetInstance(previous);
        EXPECT_EQ(second->CheckSingleInstance(), c.goesOn);
        CDialogMessage::c_TestAnswer = nullptr;
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], "Do you want to start another instance?");
        EXPECT_EQ(asked[1], "Toskavelin seems to be already running. You can start another instance by selecting "
                            "'Yes'.\n\nIf this is not the case and this question pops up every time you start "
                            "Toskavelin please remove this file:\n" +
                                CIPCServer::GetLockFile());
        second.reset();
        wxApp::SetInstance(previous);
        // The lock stays the first instance's.
        EXPECT_EQ(CTempDir::ReadFile(CIPCServer::GetLockFile()).find(std::to_string(m_First->Pid())), 0u);
    }
}

// A command that cannot reach the running instance (its socket is gone) while that instance
// holds the lock is not swallowed: the start says so and ends with a status that is not 0.
TEST_F(ProgramIPCTest, CommandThatCannotBeHandedOverIsReported)
{
    ASSERT_EQ(remove(Service().fn_str()), 0);
    auto second = Start({"-q", "-a", "lost lunch"});
    EXPECT_EQ(second->Wait(), 1) << second->Report();
    EXPECT_NE(CTempDir::ReadFile(m_Home.File("output1.txt")).find("could not be handed to the running instance"),
              std::string::npos)
        << CTempDir::ReadFile(m_Home.File("output1.txt"));
    EXPECT_EQ(FirstLog().find("lost lunch"), std::string::npos);
}

// An instance that was killed leaves its lock and socket behind; the next start takes both over.
TEST_F(ProgramIPCTest, KilledInstanceDoesNotBlockTheNext)
{
    m_First->Kill(SIGKILL);
    EXPECT_EQ(m_First->Wait(), 128 + SIGKILL);
    m_First.reset();
    EXPECT_TRUE(wxFileExists(CIPCServer::GetLockFile()));
    EXPECT_TRUE(S_ISSOCK(ModeOf(Service())));

    ASSERT_TRUE(wxRemoveFile(m_Home.File("first/furmxrccyz1.log")));   // so the next start's lines are its own
    m_First = Start({"--debug", "-c", m_Home.File("first").ToStdString()});
    ASSERT_TRUE(FirstLogHas("DEBUG: Start-up completed"));
    auto second = Start({"-q", "-a", "after the crash"});
    EXPECT_EQ(second->Wait(), 0) << second->Report();
    EXPECT_TRUE(FirstLogHas("Executing: qaafter the crash"));

    // A clean end removes both.
    m_First->Kill(SIGTERM);
    EXPECT_EQ(m_First->Wait(), 0);
    m_First.reset();
    EXPECT_FALSE(wxFileExists(CIPCServer::GetLockFile()));
    EXPECT_FALSE(wxFileExists(Service()));
}
