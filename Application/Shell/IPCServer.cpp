#include "Application/Shell/IPCServer.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/socket.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Shell/IPCConnection.h"

namespace
{
const char* const c_Topic = "Furmxrccyz1";
const char* const c_SocketName = "qx-ipc";

// lstat of a path; false when it does not exist or cannot be read.
bool GetLinkStatus(const wxString& path, struct stat& status)
{
    return lstat(path.fn_str(), &status) == 0;
}

bool IsPrivateFolder(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// The toolkit's IPC message codes that the server reads or answers with.
const unsigned char c_Execute = 1;
const unsigned char c_Fail = 9;
const unsigned char c_Connect = 10;
const unsigned char c_Disconnect = 11;

uint32_t Little32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
}   // namespace

// One accepted socket of the server: what it has read so far and, once the peer asked for the
// topic, its connection. The toolkit's framing, read as it arrives:
//   connect: 10, the topic's length (32 bits, little-endian), the topic in UTF-8;
//            answered 10 (accepted) or 9 (refused);
//   execute: 1, the format byte, the data's length (32 bits, little-endian), the data;
//   disconnect: 11.
class CIPCLink
{
public:
    CIPCLink(CIPCServer& server, wxSocketBase* socket) : m_Server(server), m_Socket(socket) {}
    ~CIPCLink()
    {
        m_Connection.reset();   // before the socket: its closer names it
        Close();
    }

    // Reads what has arrived and handles every whole message in it.
    void OnInput()
    {
        char chunk[65536];
        while (m_Socket)
        {
            m_Socket->Read(chunk, sizeof(chunk));
            const size_t got = m_Socket->LastReadCount();
            if (got == 0)
                break;
            m_Bytes.append(chunk, got);
            // Whole messages are handled at once, so the buffer never holds more than one
            // message of the allowed size and one chunk.
            HandleMessages();
        }
    }
    void Close()
    {
        if (m_Connection)
            m_Connection->SetConnected(false);
        if (!m_Socket)
            return;
        m_Socket->SetClientData(nullptr);   // events still on their way find no link
        m_Socket->Notify(false);
        m_Socket->Destroy();                // the toolkit deletes it once no event is pending
        m_Socket = nullptr;
    }
    bool IsClosed() const { return m_Socket == nullptr; }
    CIPCConnection* GetConnection() const { return m_Connection.get(); }

private:
    void HandleMessages()
    {
        while (m_Socket && !m_Bytes.empty())
        {
            const unsigned char code = static_cast<unsigned char>(m_Bytes[0]);
            if (!m_Connection && code != c_Connect)
                return Refuse(wxString::Format("a message (code %u) came before the connect request", code));
            if (m_Connection && code == c_Disconnect)
                return Close();
            if (m_Connection && code != c_Execute)
                return Refuse(wxString::Format("the message code %u is not one the server takes", code));
            const size_t header = code == c_Execute ? 6 : 5;
            if (m_Bytes.size() < header)
                return;
            const uint32_t length = Little32(m_Bytes, header - 4);
            if (length > CIPCServer::c_MaxMessageSize)
                return Refuse(wxString::Format("a message of %lu bytes is longer than the limit of %lu bytes",
                                               static_cast<unsigned long>(length),
                                               static_cast<unsigned long>(CIPCServer::c_MaxMessageSize)));
            if (m_Bytes.size() < header + length)
                return;
            const std::string body = m_Bytes.substr(header, length);
            const wxIPCFormat format = static_cast<wxIPCFormat>(static_cast<unsigned char>(m_Bytes[1]));
            m_Bytes.erase(0, header + length);
            if (code == c_Connect)
                OnConnect(CForeignText::FromBytes(body.data(), body.size()));
            else
                (void)m_Connection->OnExecute(m_Topic, body.data(), body.size(), format);
        }
    }

    void OnConnect(const wxString& topic)
    {
        CIPCConnection* connection = dynamic_cast<CIPCConnection*>(m_Server.OnAcceptConnection(topic));
        if (!connection)
        {
            Answer(c_Fail);
            Close();
            return;
        }
        m_Connection.reset(connection);
        m_Topic = topic;
        m_Connection->SetCloser([this] { Close(); });
        Answer(c_Connect);
    }

    void Answer(unsigned char code)
    {
        if (m_Socket)
            m_Socket->Write(&code, 1);
    }

    void Refuse(const wxString& reason)
    {
        CLog::WarningArgs("CIPCServer: refused the request: %s; the connection is closed", reason);
        m_Bytes.clear();
        Close();
    }

    CIPCServer& m_Server;
    wxSocketBase* m_Socket;   // owned (destroyed through the toolkit), null once closed
    std::string m_Bytes;      // read, not handled yet
    std::unique_ptr<CIPCConnection> m_Connection;
    wxString m_Topic;
};

CIPCServer::CIPCServer(wxEvtHandler* pTarget)
    : m_Connection(nullptr), m_Events(std::make_unique<wxEvtHandler>()), m_Target(pTarget), m_SocketDevice(0),
      m_SocketInode(0)
{
    m_Events->Bind(wxEVT_SOCKET, &CIPCServer::OnSocketEvent, this);
}

CIPCServer::~CIPCServer()
{
    Disconnect();
    // The event handler goes with this object; the listening socket goes with the toolkit's part.
    if (m_server)
        m_server->Notify(false);
    // The toolkit removes the socket file when the server goes; leave it to the instance that
    // has replaced it since.
    if (!m_filename.empty())
    {
        struct stat status;
        if (!GetLinkStatus(m_filename, status) || status.st_dev != m_SocketDevice || status.st_ino != m_SocketInode)
            m_filename.clear();
    }
}

wxString CIPCServer::GetTopic()
{
    return c_Topic;
}

wxString CIPCServer::GetSocketFolder()
{
    wxString runtime;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxIsAbsolutePath(runtime))
    {
        struct stat status;
        if (GetLinkStatus(runtime, status) && IsPrivateFolder(status))
            return runtime;
    }
    wxString temp = wxStandardPaths::Get().GetTempDir();
    if (!temp.EndsWith("/"))
        temp += "/";
    const wxString folder = temp + wxString::Format("furmxrccyz1-%lu", static_cast<unsigned long>(geteuid()));
    struct stat status;
    if (!GetLinkStatus(folder, status) || IsPrivateFolder(status))
        return folder;
    // Someone else made that name first (the shared temporary folder lets anybody): it is never
    // used. The fallback in the home folder is one that every start of this user finds too.
    const wxString fallback = wxGetHomeDir() + "/.cache/furmxrccyz1";
    CLog::WarningArgs("The IPC folder %s is not a private folder of this user (owner %lu, mode %o); %s is used "
                      "instead",
                      folder, static_cast<unsigned long>(status.st_uid), static_cast<unsigned>(status.st_mode & 07777),
                      fallback);
    return fallback;
}

wxString CIPCServer::GetServicePath()
{
    wxString folder = GetSocketFolder();
    if (!folder.EndsWith("/"))
        folder += "/";
    return folder + c_SocketName;
}

bool CIPCServer::CheckSocketFolder(const wxString& folder, bool bCreate)
{
    struct stat status;
    if (!GetLinkStatus(folder, status))
    {
        if (!bCreate)
            return false;
        // The parent of the home fallback (".cache") may be missing too; it is made private.
        const wxString parent = wxFileName(folder).GetPath();
        if (!parent.empty() && !wxDirExists(parent))
            (void)mkdir(parent.fn_str(), 0700);
        if (mkdir(folder.fn_str(), 0700) != 0 && errno != EEXIST)
        {
            CLog::ErrorArgs("Unable to create the IPC folder %s: %s", folder, wxString(std::strerror(errno)));
            return false;
        }
        if (!GetLinkStatus(folder, status))
            return false;
    }
    if (!IsPrivateFolder(status))
    {
        CLog::ErrorArgs("The IPC folder %s is not a private folder of this user (owner %lu, mode %o); "
                        "no other instance can be reached",
                        folder, static_cast<unsigned long>(status.st_uid),
                        static_cast<unsigned>(status.st_mode & 07777));
        return false;
    }
    return true;
}

bool CIPCServer::CheckSocket(const wxString& path)
{
    if (path.empty() || !CheckSocketFolder(wxFileName(path).GetPath(), false))
        return false;
    struct stat status;
    if (!GetLinkStatus(path, status))
        return false;
    if (!S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
    {
        CLog::WarningArgs("The IPC socket %s is not a socket of this user; it is not used", path);
        return false;
    }
    return true;
}

bool CIPCServer::Create(const wxString& service)
{
    if (service.empty() || !CheckSocketFolder(wxFileName(service).GetPath(), true))
        return false;
    // The toolkit removes an old file of that name first (a stale socket of an instance that
    // ended) and refuses to start when it cannot; it makes the socket with umask 077.
    if (!wxTCPServer::Create(service))
    {
        CLog::ErrorArgs("Unable to start the IPC server on %s", service);
        return false;
    }
    struct stat status;
    if (chmod(service.fn_str(), 0600) != 0 || !GetLinkStatus(service, status) || !S_ISSOCK(status.st_mode) ||
        status.st_uid != geteuid())
    {
        CLog::ErrorArgs("The IPC socket %s could not be made private; the server is stopped", service);
        m_server->SetClientData(nullptr);
        m_server->Destroy();
        m_server = nullptr;
        remove(service.fn_str());
        m_filename.clear();
        return false;
    }
    m_SocketDevice = status.st_dev;
    m_SocketInode = status.st_ino;
    // The connections come to this server, not to the toolkit's reader, which would allocate
    // whatever length a message claims before anyone could look at the peer.
    m_server->SetEventHandler(*m_Events);
    m_server->SetNotify(wxSOCKET_CONNECTION_FLAG);
    m_server->Notify(true);
    CLog::DebugArgs("CIPCServer: listening on %s", service);
    return true;
}

void CIPCServer::OnSocketEvent(wxSocketEvent& event)
{
    if (m_server && event.GetSocket() == m_server)
    {
        if (event.GetSocketEvent() == wxSOCKET_CONNECTION)
            Accept();
        return;
    }
    CIPCLink* link = static_cast<CIPCLink*>(event.GetSocket()->GetClientData());
    if (!link)
        return;   // a socket closed while this event was on its way
    if (event.GetSocketEvent() == wxSOCKET_INPUT)
        link->OnInput();
    else if (event.GetSocketEvent() == wxSOCKET_LOST)
        link->Close();
}

void CIPCServer::Accept()
{
    // Closed links are done with.
    for (auto it = m_Links.begin(); it != m_Links.end();)
    {
        if (!(*it)->IsClosed())
        {
            ++it;
            continue;
        }
        if (m_Connection == (*it)->GetConnection())
            m_Connection = nullptr;
        it = m_Links.erase(it);
    }
    wxSocketBase* socket = m_server->Accept(false);
    if (!socket)
        return;
    uid_t peer = 0;
    if (!CIPCConnection::GetPeerUser(static_cast<int>(socket->GetSocket()), peer) || peer != geteuid())
    {
        CLog::WarningArgs("CIPCServer: refused a connection from a process of another user (uid %lu)",
                          static_cast<unsigned long>(peer));
        socket->Destroy();
        return;
    }
    socket->SetFlags(wxSOCKET_NOWAIT);
    m_Links.push_back(std::make_unique<CIPCLink>(*this, socket));
    socket->SetClientData(m_Links.back().get());
    socket->SetEventHandler(*m_Events);
    socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    socket->Notify(true);
    // What arrived with the connection is read now.
    m_Links.back()->OnInput();
}

wxConnectionBase* CIPCServer::OnAcceptConnection(const wxString& topic)
{
    CLog::DebugArgs("CIPCServer::OnAcceptConnection(\"%s\")", topic);
    if (topic != c_Topic)
        return nullptr;
    // The link that asked takes the connection over.
    m_Connection = new CIPCConnection(m_Target);
    return m_Connection;
}

void CIPCServer::Disconnect()
{
    const bool any = m_Connection != nullptr;
    m_Connection = nullptr;
    m_Links.clear();   // closes every socket and deletes its connection
    if (any)
        CLog::Debug("CIPCServer::Disconnect()");
}

wxString CIPCServer::GetLockName()
{
    return wxString::Format("Furmxrccyz1-%s", wxGetUserId());
}

wxString CIPCServer::GetLockFolder()
{
    // The lock lives beside the socket, where no other user can make or change a file.
    return GetSocketFolder();
}

wxString CIPCServer::GetLockFile()
{
    return GetLockFolder() + "/" + GetLockName();
}

wxSingleInstanceChecker* CIPCServer::CreateInstanceChecker()
{
    const wxString folder = GetLockFolder();
    if (!CheckSocketFolder(folder, true))
        return nullptr;
    struct stat status;
    const wxString file = GetLockFile();
    if (GetLinkStatus(file, status) && (!S_ISREG(status.st_mode) || status.st_uid != geteuid()))
    {
        CLog::ErrorArgs("The single-instance lock %s is not a file of this user; it is not used", file);
        return nullptr;
    }
    wxSingleInstanceChecker* checker = new wxSingleInstanceChecker();
    bool created = false;
    {
        wxLogNull noLog;
        created = checker->Create(GetLockName(), folder);
    }
    if (!created)
    {
        CLog::WarningArgs("Unable to take the single-instance lock %s", file);
        delete checker;
        return nullptr;
    }
    return checker;
}
