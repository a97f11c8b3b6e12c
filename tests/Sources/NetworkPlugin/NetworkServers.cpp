#include "NetworkServers.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "Plugins/Common/API.h"
#include "ShellCommand.h"
#include "TempDir.h"

namespace
{
std::string Narrow(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Gives the path to the web server's user when we are root (its workers run as that user).
void GiveToWebUser(const wxString& path)
{
    if (::geteuid() != 0)
        return;
    if (const passwd* user = ::getpwnam("www-data"))
        (void)::chown(path.fn_str(), user->pw_uid, user->pw_gid);
}

const std::string c_Realm = "toskavelin-digest";

std::string Md5Hex(const std::string& text)
{
    wxString digest;
    Toskavelin_CalculateMD5(text.data(), static_cast<unsigned int>(text.size()), digest);
    return Narrow(digest);
}
}   // namespace

// ---- Apache ---------------------------------------------------------------------------------

const char* const CApacheServer::c_User = "bob";
const char* const CApacheServer::c_Password = "Pl4nted-Dav-Secret";

CApacheServer::CApacheServer(const wxString& folder) : m_Folder(folder), m_Port(FreePort())
{
    ::chmod(folder.fn_str(), 0755);
    const std::string root = Narrow(folder);
    wxFileName::Mkdir(folder + "/davroot", 0755);
    wxFileName::Mkdir(folder + "/davlock", 0755);
    GiveToWebUser(folder + "/davroot");
    GiveToWebUser(folder + "/davlock");
    EXPECT_TRUE(ShellSucceeds("/usr/bin/htpasswd -bc '" + root + "/htpasswd' " + c_User + " " + c_Password));
    CTempDir::WriteFile(folder + "/htdigest",
                        std::string(c_User) + ":" + c_Realm + ":" + Md5Hex(std::string(c_User) + ":" + c_Realm + ":" + c_Password) + "\n");
}


void CApacheServer::WriteConfig()
{
    const std::string root = Narrow(m_Folder);
    std::ostringstream conf;
    conf << "ServerRoot \"" << root << "\"\nServerName 127.0.0.1\nListen 127.0.0.1:" << m_Port << "\n"
         << "PidFile " << root << "/httpd.pid\nErrorLog " << root << "/error.log\nLogLevel warn\n"
         << "User www-data\nGroup www-data\n";
    for (const char* module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic",
                               "auth_digest", "alias", "dav", "dav_fs"})
        conf << "LoadModule " << module << "_module /usr/lib/apache2/modules/mod_" << module << ".so\n";
    conf << "LogFormat \"%m %U %>s im=%{If-Match}i inm=%{If-None-Match}i if=%{If}i dest=%{Destination}i "
            "ow=%{Overwrite}i auth=%{Authorization}i\" probe\n"
         << "CustomLog " << root << "/access.log probe\n"
         << "DavLockDB " << root << "/davlock/DavLock\n";
    for (const char* location : {"dav", "digest", "ro"})
        conf << "Alias /" << location << " " << root << "/davroot\n";
    conf << "<Directory " << root << "/davroot>\n    Dav On\n</Directory>\n"
         << "<Location /dav>\n    AuthType Basic\n    AuthName \"toskavelin-basic\"\n    AuthUserFile " << root
         << "/htpasswd\n    Require valid-user\n</Location>\n"
         << "<Location /digest>\n    AuthType Digest\n    AuthName \"" << c_Realm
         << "\"\n    AuthDigestProvider file\n    AuthUserFile " << root << "/htdigest\n    Require valid-user\n</Location>\n"
         << "<Location /ro>\n    Require method GET HEAD OPTIONS PROPFIND\n</Location>\n";
    CTempDir::WriteFile(m_Folder + "/httpd.conf", conf.str());
}

bool CApacheServer::Start()
{
    // Another process may take the free port before Apache binds it: Apache then ends at once
    // and the next port is tried. Apache writes its pid file only once it listens, so a pid
    // file naming our child says the port is ours.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        WriteConfig();
        wxRemoveFile(m_Folder + "/httpd.pid");
        if (!m_Process.Start({"/usr/sbin/apache2", "-f", Narrow(m_Folder) + "/httpd.conf", "-DFOREGROUND"}))
            return false;
        const std::string pid = std::to_string(m_Process.Pid());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Process.Alive() && std::chrono::steady_clock::now() < until)
        {
            std::string written = CTempDir::ReadFile(m_Folder + "/httpd.pid");
            while (!written.empty() && (written.back() == '\n' || written.back() == '\r'))
                written.pop_back();
            if (written == pid && WaitForPort(m_Port))
            {
                m_Started = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_Process.Stop();
        if (m_Started)
            return false;   // a restart keeps its port
        m_Port = FreePort();
    }
    return false;
}

void CApacheServer::Stop()
{
    m_Process.Stop();
}

wxString CApacheServer::Url(const wxString& location, const wxString& name) const
{
    return wxString::Format("http://127.0.0.1:%d/%s/%s", m_Port, location, name);
}

wxString CApacheServer::FilePath(const wxString& name) const
{
    return m_Folder + "/davroot/" + name;
}

bool CApacheServer::PutFile(const wxString& name, const std::string& text, int ageSeconds)
{
    const wxString path = FilePath(name);
    if (!CTempDir::WriteFile(path, text))
        return false;
    GiveToWebUser(path);
    const time_t when = ::time(nullptr) - ageSeconds;
    utimbuf times{when, when};
    return ::utime(path.fn_str(), &times) == 0;
}

std::string CApacheServer::ReadFile(const wxString& name) const
{
    return CTempDir::ReadFile(FilePath(name));
}

bool CApacheServer::SetWritable(bool writable)
{
    const wxString folder = FilePath("");
    if (::chmod(folder.fn_str(), writable ? 0755 : 0555) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    if (writable)
    {
        GiveToWebUser(folder);
        return true;
    }
    return ::chown(folder.fn_str(), 0, 0) == 0;
}

std::vector<std::string> CApacheServer::Requests() const
{
    std::vector<std::string> lines;
    std::istringstream log(CTempDir::ReadFile(m_Folder + "/access.log"));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> CApacheServer::WaitForRequest(const std::string& text) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (true)
    {
        std::vector<std::string> lines = Requests();
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return lines;
        if (std::chrono::steady_clock::now() > until)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- FTP ------------------------------------------------------------------------------------

const char* const CFtpServer::c_User = "carol";
const char* const CFtpServer::c_Password = "Pl4nted-Ftp-Secret";

CFtpServer::CFtpServer(const wxString& root, bool bWritable)
    : m_Root(root), m_Log(root + (bWritable ? "-rw.log" : "-ro.log")), m_Writable(bWritable)
{
}

bool CFtpServer::Start()
{
    std::vector<std::string> argv = {"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0",
                                     "-d", Narrow(m_Root), "-u", c_User, "-P", c_Password};
    if (m_Writable)
        argv.push_back("-w");
    if (!m_Process.Start(argv, Narrow(m_Log)))
        return false;
    // ">>> starting FTP server on 127.0.0.1:<port>, pid=<pid> <<<"
    const std::string marker = "starting FTP server on 127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_Process.Alive() && std::chrono::steady_clock::now() < until)
    {
        const std::string log = CTempDir::ReadFile(m_Log);
        const size_t found = log.find(marker);
        if (found != std::string::npos && log.find(',', found) != std::string::npos)
        {
            m_Port = std::atoi(log.c_str() + found + marker.size());
            return m_Port > 0 && WaitForPort(m_Port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

wxString CFtpServer::Url(const wxString& name) const
{
    return wxString::Format("ftp://127.0.0.1:%d/%s", m_Port, name);
}
