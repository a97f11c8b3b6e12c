#include "Application/Shell/IPCServer.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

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
}   // namespace

CIPCServer::CIPCServer(wxEvtHandler* pTarget)
    : m_Connection(nullptr), m_Target(pTarget), m_SocketDevice(0), m_SocketInode(0)
{
}

CIPCServer::~CIPCServer()
{
    Disconnect();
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
    return temp + wxString::Format("furmxrccyz1-%lu", static_cast<unsigned long>(geteuid()));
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
    CLog::DebugArgs("CIPCServer: listening on %s", service);
    return true;
}

wxConnectionBase* CIPCServer::OnAcceptConnection(const wxString& topic)
{
    CLog::DebugArgs("CIPCServer::OnAcceptConnection(\"%s\")", topic);
    if (topic != c_Topic)
        return nullptr;

    // Earlier connections that have closed are done with.
    for (auto it = m_Earlier.begin(); it != m_Earlier.end();)
        it = (*it)->GetConnected() ? it + 1 : m_Earlier.erase(it);
    if (m_Connection)
    {
        if (m_Connection->GetConnected())
            m_Earlier.emplace_back(m_Connection);
        else
            delete m_Connection;
    }
    m_Connection = new CIPCConnection(m_Target);
    return m_Connection;
}

void CIPCServer::Disconnect()
{
    m_Earlier.clear();
    if (!m_Connection)
        return;
    m_Connection->Disconnect();
    delete m_Connection;
    m_Connection = nullptr;
    CLog::Debug("CIPCServer::Disconnect()");
}

wxString CIPCServer::GetLockName()
{
    return wxString::Format("Furmxrccyz1-%s", wxGetUserId());
}

wxString CIPCServer::GetLockFolder()
{
    return wxStandardPaths::Get().GetTempDir();
}

wxString CIPCServer::GetLockFile()
{
    return GetLockFolder() + "/" + GetLockName();
}

wxSingleInstanceChecker* CIPCServer::CreateInstanceChecker()
{
    wxSingleInstanceChecker* checker = new wxSingleInstanceChecker();
    bool created = false;
    {
        wxLogNull noLog;
        created = checker->Create(GetLockName(), GetLockFolder());
    }
    if (!created)
        CLog::WarningArgs("Unable to take the single-instance lock %s", GetLockFile());
    return checker;
}
