/*
 * Sets the static overrides of COnlineServices for a test and clears them when the object is
 * created and again when it is destroyed. Each setter takes the same mutex that guards the
 * clearing. The settings are shared by the whole process, so a second object alive at the same
 * time would wipe the first one's.
 */
#include "OnlineServicesForTests.h"

COnlineServicesForTests::COnlineServicesForTests()
{
    Reset();
}

COnlineServicesForTests::~COnlineServicesForTests()
{
    // Leaves no override behind for the tests that follow.
    Reset();
}

void COnlineServicesForTests::Reset()
{
    // The mutex is not recursive, so a caller must not hold it already.
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    COnlineServices::c_CaFile.clear();
    COnlineServices::c_StallSeconds = 0;
    COnlineServices::c_ServiceBases.clear();
    COnlineServices::c_HostLists.clear();
    COnlineServices::c_DeploymentFiles.Clear();
}

void COnlineServicesForTests::SetCaFile(const wxString& path)
{
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    COnlineServices::c_CaFile = path;
}

void COnlineServicesForTests::SetStallSeconds(long seconds)
{
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    COnlineServices::c_StallSeconds = seconds;
}

void COnlineServicesForTests::SetServiceBase(const wxString& service, const wxString& base)
{
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    // Replaces an earlier base of the same service and keeps the others.
    COnlineServices::c_ServiceBases[service] = base;
}

void COnlineServicesForTests::SetHostList(COnlineServices::HostList list, const wxArrayString& hosts)
{
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    COnlineServices::c_HostLists[list] = hosts;
}

void COnlineServicesForTests::SetDeploymentFiles(const wxArrayString& files)
{
    std::lock_guard<std::mutex> lock(COnlineServices::c_Mutex);
    COnlineServices::c_DeploymentFiles = files;
}
