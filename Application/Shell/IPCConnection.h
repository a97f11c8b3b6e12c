#pragma once
// CIPCConnection: one end of the local link between two starts of the program. On the running
// instance it turns each execute request of a second start into a custom command event for the
// control window; on the second start it is the handle through which the requests are sent.
// The framing on the wire is the toolkit's socket IPC; on the running instance the server reads
// it itself (CIPCServer), with limits, and hands each request to OnExecute.
#include <functional>

#include <sys/types.h>

#include <wx/event.h>
#include <wx/sckipc.h>

struct Action;

class CIPCConnection : public wxTCPConnection
{
public:
    // pTarget receives the events of the requests (the control window's event handler; not
    // owned, it outlives the server). The client end passes nothing.
    explicit CIPCConnection(wxEvtHandler* pTarget = nullptr);
    ~CIPCConnection() override;

    bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format) override;
    // The connection stays alive; whoever owns it deletes it.
    bool OnDisconnect() override;
    // On the running instance: closes the server's socket of this connection.
    bool Disconnect() override;

    // Whether the process at the other end of the socket runs under this process's user id,
    // as the kernel recorded it when the socket was connected (the client's end).
    [[nodiscard]] bool IsPeerSameUser() const;
    // The user id of the process at the other end of a connected Unix socket.
    [[nodiscard]] static bool GetPeerUser(int fd, uid_t& uid);

    // The server sets how its socket of this connection is closed.
    void SetCloser(std::function<void()> closer) { m_Closer = std::move(closer); }

private:
    // Queues a custom command event; it takes pAction over (the event's client data).
    void Queue(int id, const wxString& text, bool quiet, Action* pAction = nullptr);

    wxEvtHandler* m_Target;   // where request events are queued; may be null
    std::function<void()> m_Closer;   // the server's end: closes its socket (the server owns it)
};
