#include "Plugins/Common/OnlineServices.h"

#include "Plugins/Common/ThreadHelper.h"

std::mutex COnlineServices::c_Mutex;
wxString COnlineServices::c_CaFile;
long COnlineServices::c_StallSeconds = 0;
std::map<wxString, wxString> COnlineServices::c_ServiceBases;
std::map<int, wxArrayString> COnlineServices::c_HostLists;
wxArrayString COnlineServices::c_DeploymentFiles;

wxArrayString COnlineServices::GetDeploymentFiles()
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    wxArrayString files;
    for (const wxString& file : c_DeploymentFiles)
        files.Add(wxString(file.wc_str()));
    return files;
}

wxString COnlineServices::GetCaFile()
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    return wxString(c_CaFile.wc_str());
}

long COnlineServices::GetStallSeconds()
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    return c_StallSeconds > 0 ? c_StallSeconds : CThreadHelper::c_StallSeconds;
}

wxString COnlineServices::GetServiceBase(const wxString& service, const wxString& builtIn)
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    const auto found = c_ServiceBases.find(service);
    return wxString((found == c_ServiceBases.end() ? builtIn : found->second).wc_str());
}

wxArrayString COnlineServices::GetHostList(HostList list)
{
    {
        std::lock_guard<std::mutex> lock(c_Mutex);
        const auto found = c_HostLists.find(list);
        if (found != c_HostLists.end())
            return found->second;
    }
    wxArrayString hosts;
    switch (list)
    {
    case HOSTS_CALENDAR_QUERY:
        hosts.Add("icloud.com");
        hosts.Add("me.com");
        break;
    case HOSTS_UNCONDITIONAL_UPDATE:
        hosts.Add("yandex.");
        break;
    }
    return hosts;
}

bool COnlineServices::UrlHasHost(HostList list, const wxString& url)
{
    const wxString lower = url.Lower();
    for (const wxString& host : GetHostList(list))
        if (!host.empty() && lower.Contains(host.Lower()))
            return true;
    return false;
}
