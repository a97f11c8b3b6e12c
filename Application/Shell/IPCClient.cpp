/*
 * Makes the second start's link and keeps it in m_Connection only after two checks: the socket
 * file before connecting, the peer process after it.
 */
#include "Application/Shell/IPCClient.h"

#include <wx/log.h>

#include "Application/Core/Log.h"
#include "Application/Shell/IPCConnection.h"
#include "Application/Shell/IPCServer.h"

CIPCClient::CIPCClient() : m_Connection(nullptr) {}

CIPCClient::~CIPCClient()
{
    Disconnect();
}

bool CIPCClient::Connect(const wxString& host, const wxString& service, const wxString& topic)
{
    // The old link goes first, so a failed call leaves no link at all.
    Disconnect();
    if (!CIPCServer::CheckSocket(service))
        return false;
    CIPCConnection* connection = nullptr;
    {
        wxLogNull noLog;
        // MakeConnection gets its object from OnMakeConnection below, so the cast finds a
        // CIPCConnection; on failure it yields null.
        connection = dynamic_cast<CIPCConnection*>(MakeConnection(host, service, topic));
    }
    if (!connection)
        return false;
    if (!connection->IsPeerSameUser())
    {
        CLog::WarningArgs("The IPC socket %s is served by a process of another user; it is not used", service);
        connection->Disconnect();
        delete connection;
        return false;
    }
    m_Connection = connection;
    return true;
}

wxConnectionBase* CIPCClient::OnMakeConnection()
{
    return new CIPCConnection();
}

void CIPCClient::Disconnect()
{
    if (!m_Connection)
        return;
    m_Connection->Disconnect();
    delete m_Connection;
    m_Connection = nullptr;
}
