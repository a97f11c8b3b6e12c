#pragma once
// CIPCServer: the running instance's end of the local link. A second start of the program
// connects to its socket and hands over its command (install, import, execute, add); each
// request becomes a custom command event for the control window.
//
// The socket is per user: it lives in the user's runtime folder or in a folder of the
// temporary folder named with the user id, which only the user may enter (checked before every
// use), and is itself readable and writable by its owner only.
//
// The server reads the toolkit's framing itself, without blocking the GUI thread: a connection
// from a process of another user (peer credentials of the socket) is closed before a byte of
// it is read, and a message longer than c_MaxMessageSize is refused and its connection closed
// before anything of that size is allocated.
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/types.h>

#include <wx/sckipc.h>

class CIPCConnection;
class CIPCLink;
class wxSingleInstanceChecker;
class wxSocketEvent;

class CIPCServer : public wxTCPServer
{
public:
    // pTarget: the handler the request events are queued to (not owned; outlives the server).
    explicit CIPCServer(wxEvtHandler* pTarget);
    ~CIPCServer() override;

    // Listens on the socket path: checks (and creates) the socket's folder, removes a stale
    // socket left by an instance that ended, and makes the new socket mode 0600.
    bool Create(const wxString& service) override;
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;
    // Disconnects and deletes the accepted connections.
    void Disconnect();

    // The IPC topic.
    static wxString GetTopic();
    // The longest message (topic or request) the server reads: a quick-add text or a path is
    // far shorter.
    static constexpr uint32_t c_MaxMessageSize = 1024 * 1024;
    // The socket path of this user: "qx-ipc" in the socket folder. Create and the client check
    // the folder before they use it.
    static wxString GetServicePath();
    // The folder of the socket and the lock: $XDG_RUNTIME_DIR when it is this user's private
    // folder, else "furmxrccyz1-<uid>" in the temporary folder unless someone else made that
    // name, then "furmxrccyz1" in the home folder's ".cache".
    static wxString GetSocketFolder();
    // Whether the folder is a real folder (not a link) owned by this user that nobody else may
    // read, write or enter; with bCreate a missing folder is made with mode 0700 first.
    [[nodiscard]] static bool CheckSocketFolder(const wxString& folder, bool bCreate);
    // Whether the path is a socket owned by this user in a folder CheckSocketFolder accepts.
    [[nodiscard]] static bool CheckSocket(const wxString& path);

    // The single-instance lock: its name and folder (the socket's folder), and the lock file's
    // full path.
    static wxString GetLockName();
    static wxString GetLockFolder();
    static wxString GetLockFile();
    // A single-instance checker on the lock, created with the toolkit's log messages
    // suppressed; the caller owns it and asks it IsAnotherRunning(). Null (with an error
    // logged) when the folder is not private or the lock file is not this user's.
    static wxSingleInstanceChecker* CreateInstanceChecker();

private:
    void OnSocketEvent(wxSocketEvent& event);
    // Takes the waiting connection if its peer is this user; refuses it otherwise.
    void Accept();

    CIPCConnection* m_Connection;   // the connection accepted last (its link owns it), or null
    // The open sockets with what each has read so far and its connection; a closed one is
    // deleted at the next accept or with the server.
    std::vector<std::unique_ptr<CIPCLink>> m_Links;
    std::unique_ptr<wxEvtHandler> m_Events;   // receives the socket events of the server and links
    wxEvtHandler* m_Target;
    // The socket file this server made; on exit it is removed only if it is still that file
    // (a later instance started with "-m" may have replaced it).
    dev_t m_SocketDevice;
    ino_t m_SocketInode;
};
