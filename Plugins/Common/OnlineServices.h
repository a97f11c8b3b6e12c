#pragma once
// COnlineServices: what the online sources take as built in: the authorities that vouch for
// servers (the system's), the base address of each service, the lists of server host names
// that select server-specific behaviour, and the transfers' stall time-out. The product reads
// them only; no setting, file or environment variable changes them. Test support alone may put
// other values in place (tests/support/OnlineServicesForTests.h): a loopback server's own
// authority, a fake service's address, a short stall time-out, its own deployment file.
//
// Threads: any; the values are read under a lock and returned as copies.

#include <map>
#include <mutex>

#include <wx/arrstr.h>
#include <wx/string.h>

class COnlineServices
{
public:
    // Host lists, each entry matched as a text inside a URL.
    enum HostList
    {
        // Servers that need an application-specific password and are read with a
        // calendar-query REPORT.
        HOSTS_CALENDAR_QUERY = 0,
        // Servers whose updates of existing items are sent without a conditional header.
        HOSTS_UNCONDITIONAL_UPDATE = 1,
    };

    // The file of authorities that transfers trust; empty: the system's.
    static wxString GetCaFile();
    // The stall time-out of a transfer in seconds (less than one byte a second for so long).
    static long GetStallSeconds();
    // The base address ("scheme://host") of the named service; builtIn unless a test set one.
    static wxString GetServiceBase(const wxString& service, const wxString& builtIn);
    static wxArrayString GetHostList(HostList list);
    // Whether the URL contains a host of the list.
    static bool UrlHasHost(HostList list, const wxString& url);
    // The deployment files that test support put in place of the built-in ones; empty: none.
    static wxArrayString GetDeploymentFiles();

private:
    friend class COnlineServicesForTests;

    static std::mutex c_Mutex;   // guards everything below
    static wxString c_CaFile;
    static long c_StallSeconds;  // 0: the built-in value
    static std::map<wxString, wxString> c_ServiceBases;
    static std::map<int, wxArrayString> c_HostLists;   // replaces a built-in list when present
    static wxArrayString c_DeploymentFiles;
};
