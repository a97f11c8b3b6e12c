// Test helper: a second start's side of the local link in a process of its own. It connects
// with CIPCClient and sends each request given after the service and the topic.
//   ipc_send <service> <topic> <request>...
// Exit status: 0 sent, 3 no connection, 2 bad use.
#include <wx/init.h>
#include <wx/log.h>

#include "Application/Core/Log.h"
#include "Application/Shell/IPCClient.h"
#include "Application/Shell/IPCConnection.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    CLog::Initialize();
    delete wxLog::SetActiveTarget(new wxLogStderr());
    CIPCClient client;
    if (!client.Connect("localhost", wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2])))
        return 3;
    for (int i = 3; i < argc; ++i)
        if (!client.GetConnection()->Execute(wxString::FromUTF8(argv[i])))
            return 4;
    client.Disconnect();
    return 0;
}
