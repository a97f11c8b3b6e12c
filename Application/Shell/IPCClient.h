#pragma once
// CIPCClient: the second start's end of the local link. It connects to the running instance's
// socket, through which the second start sends its commands before it ends.
#include <wx/sckipc.h>

class CIPCConnection;

class CIPCClient : public wxTCPClient
{
public:
    CIPCClient();
    ~CIPCClient() override;

    // Connects to the service (the socket path) with the topic, with the toolkit's log messages
    // suppressed. Only a socket owned by this user, in a folder only this user may enter, and
    // served by a process of this user is used. True when a connection was made.
    [[nodiscard]] bool Connect(const wxString& host, const wxString& service, const wxString& topic);
    wxConnectionBase* OnMakeConnection() override;
    CIPCConnection* GetConnection() const { return m_Connection; }
    // Disconnects and deletes the connection, if there is one.
    void Disconnect();

private:
    CIPCConnection* m_Connection;   // owned
};
