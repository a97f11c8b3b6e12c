#include "Application/Shell/IPCConnection.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <wx/socket.h>
#include <wx/strconv.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Core/StringTypes.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"

namespace
{
// The request as text, by the toolkit's IPC format code; false for a format we do not read.
bool DecodeRequest(const void* data, size_t size, wxIPCFormat format, wxString& text)
{
    const char* bytes = static_cast<const char*>(data);
    switch (format)
    {
        case wxIPC_UTF8TEXT:
            text = wxString::FromUTF8(bytes, size);
            break;
        case wxIPC_UTF16TEXT:
            text = wxString(bytes, wxMBConvUTF16LE(), size);
            break;
        case wxIPC_UTF32TEXT:
            text = wxString(bytes, wxMBConvUTF32LE(), size);
            break;
        default:
            return false;
    }
    // The sender counts the terminating NUL in the size.
    while (!text.empty() && text.Last() == wxT('\0'))
        text.RemoveLast();
    return true;
}

// Whether the bytes are NULs alone (or none): what an empty request decodes from.
bool OnlyNuls(const char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
}   // namespace

CIPCConnection::CIPCConnection(wxEvtHandler* pTarget) : m_Target(pTarget) {}

CIPCConnection::~CIPCConnection()
{
    // The server's end has no toolkit socket: the toolkit's own teardown has nothing to do.
    if (m_Closer)
    {
        m_Closer = nullptr;
        SetConnected(false);
    }
}

bool CIPCConnection::Disconnect()
{
    if (!m_Closer)
        return wxTCPConnection::Disconnect();
    if (GetConnected())
        m_Closer();
    SetConnected(false);
    return true;
}

bool CIPCConnection::GetPeerUser(int fd, uid_t& uid)
{
    struct ucred peer = {};
    socklen_t length = sizeof(peer);
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer))
        return false;
    uid = peer.uid;
    return true;
}

bool CIPCConnection::IsPeerSameUser() const
{
    uid_t uid = 0;
    return m_sock && GetPeerUser(static_cast<int>(m_sock->GetSocket()), uid) && uid == geteuid();
}

bool CIPCConnection::OnExecute(const wxString& /*topic*/, const void* data, size_t size, wxIPCFormat format)
{
    // The server checked the peer before it read a byte of the request.
    wxString text;
    if (!DecodeRequest(data, size, format, text))
    {
        CLog::WarningArgs("The IPC format is unknown: %i", static_cast<int>(format));
        return false;
    }
    // The toolkit gives nothing for bytes that are not valid in their format, and takes a value
    // past U+10FFFF (in UTF-8 or UTF-32) that it then cannot write, to the log at the latest.
    if (text.empty() && !OnlyNuls(static_cast<const char*>(data), size))
    {
        CLog::ErrorArgs("The IPC request of %zu bytes is not valid text in its format (%i): it is dropped", size,
                        static_cast<int>(format));
        return false;
    }
    if (const size_t replaced = MakeUnicodeScalars(text))
        CLog::WarningArgs("%zu of the IPC request's characters are not valid text; each is read as U+FFFD", replaced);
    CLog::MessageArgs("Executing: %s", CLog::Excerpt(text, 400));
    if (text.empty())
        return true;

    bool quiet = false;
    if (text[0] == wxT('q'))
    {
        quiet = true;
        text.erase(0, 1);
    }
    const wxUniChar command = text.empty() ? wxUniChar(0) : text[0];
    const wxString value = text.Mid(1);
    if (command == wxT('i') || command == wxT('I'))
        Queue(CUSTOM_EVENT_INSTALL, value, quiet);
    else if (command == wxT('e'))
    {
        // The event owns the action; the control window deletes it after running it.
        if (Action* action = CUtil::ParseAction(value))
            Queue(CUSTOM_EVENT_EXECUTE, wxString(), quiet, action);
    }
    else if (command == wxT('a'))
        Queue(CUSTOM_EVENT_ADD, value, quiet);
    else
        CLog::Error("Unknown data from the client: " + CLog::Excerpt(text, 400));
    return true;
}

bool CIPCConnection::OnDisconnect()
{
    return true;
}

void CIPCConnection::Queue(int id, const wxString& text, bool quiet, Action* pAction)
{
    if (!m_Target)
    {
        // Only the running instance's end has a receiver; a request reaching the second
        // start's end of the link is not for it.
        CLog::WarningArgs("CIPCConnection: this end of the link has no receiver; request %i is dropped", id);
        delete pAction;
        return;
    }
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
    event->SetString(text.Clone());   // the event may be handled after this text is gone
    event->SetInt(quiet ? 1 : 0);
    event->SetClientData(pAction);
    wxQueueEvent(m_Target, event);
    CLog::DebugArgs("CIPCConnection: queued event %i with \"%s\" and integer %i", id, text, quiet ? 1 : 0);
}
