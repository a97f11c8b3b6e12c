#pragma once
// The tests' way to put their own servers in the place of what the online sources take as built
// in (Plugins/Common/OnlineServices.h): the authority of a loopback server, a fake service's
// base address, host lists, a short stall time-out, deployment files. While the object lives its values hold;
// when it goes, the built-in ones are back. One at a time per test binary.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Plugins/Common/OnlineServices.h"

class COnlineServicesForTests
{
public:
    COnlineServicesForTests();
    ~COnlineServicesForTests();
    COnlineServicesForTests(const COnlineServicesForTests&) = delete;
    COnlineServicesForTests& operator=(const COnlineServicesForTests&) = delete;

    void SetCaFile(const wxString& path);
    void SetStallSeconds(long seconds);
    void SetServiceBase(const wxString& service, const wxString& base);
    void SetHostList(COnlineServices::HostList list, const wxArrayString& hosts);
    // The deployment files asked for client ids, secrets and keys, in order.
    void SetDeploymentFiles(const wxArrayString& files);

private:
    static void Reset();
};
