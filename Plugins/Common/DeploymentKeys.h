#pragma once
// CDeploymentKeys: the client ids, secrets and keys with which a deployment registered itself
// at the online services (Google, Microsoft, ...). They are no part of the program: the
// repository and the binary hold none. A deployment puts them into the file "deployment.ini"
// in the user's settings folder, or for every user of the machine into
// "/etc/toskavelin/deployment.ini"; the settings folder's file is asked first, key by key.
// One group per service, one key per value:
//
//     [Google]
//     ClientId=...
//     ClientSecret=...
//     ApiKey=...
//
// A service whose values are in neither file is not configured: its sources say so and send
// nothing. The files are only read; a value is never logged.
//
// Threads: any; every call reads the files anew.

#include <wx/arrstr.h>
#include <wx/string.h>

class CDeploymentKeys
{
public:
    CDeploymentKeys() = delete;

    // The files asked, in order.
    [[nodiscard]] static wxArrayString GetFiles();
    // The deployment's value of service/key; empty when no file has one.
    [[nodiscard]] static wxString Get(const wxString& service, const wxString& key);
    // configured when it is not empty, else the deployment's value.
    [[nodiscard]] static wxString Choose(const wxString& configured, const wxString& service, const wxString& key);
    // The client id and secret to send: both configured ones when both are set, else both of
    // the service's "ClientId" and "ClientSecret". False (and both empty) when the pair is not
    // complete.
    [[nodiscard]] static bool ChooseClient(const wxString& clientId, const wxString& clientSecret,
                                           const wxString& service, wxString& id, wxString& secret);
};
