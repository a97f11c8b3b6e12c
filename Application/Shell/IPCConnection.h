#pragma once
// CIPCConnection: one end of the local link between two starts of the program. On the running
// instance it turns each execute request of a second start into a custom command event for the
// control window; on the second start it is the handle through which the requests are sent.
// The framing on the wire is the toolkit's socket IPC.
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

    // Whether the process at the other end of the socket runs under this process's user id,
    // as the kernel recorded it when the socket was connected.
    [[nodiscard]] bool IsPeerSameUser() const;

private:
    // Queues a custom command event; it takes pAction over (the event's client data).
    void Queue(int id, const wxString& text, bool quiet, Action* pAction = nullptr);

    wxEvtHandler* m_Target;   // where request events are queued; may be null
};
