/*
 * Looks up a deployment's registration values in a short list of ini files, where the first
 * non-blank value wins. What the configured values do not settle goes to Get, which opens the
 * files afresh and keeps nothing between calls.
 */
#include "Plugins/Common/DeploymentKeys.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/OnlineServices.h"

wxArrayString CDeploymentKeys::GetFiles()
{
    // A list given here replaces both default places; it is not added to them.
    wxArrayString files = COnlineServices::GetDeploymentFiles();
    if (!files.IsEmpty())
        return files;
    const wxString settings = Toskavelin_GetPath(PATH_CONFIG);
    if (!settings.IsEmpty())
        files.Add(settings + "deployment.ini");
    files.Add("/etc/toskavelin/deployment.ini");
    return files;
}

wxString CDeploymentKeys::Get(const wxString& service, const wxString& key)
{
    // A slash would be read as a path separator and lead into another group.
    if (service.IsEmpty() || key.IsEmpty() || service.Contains("/") || key.Contains("/"))
        return wxString();
    for (const wxString& file : GetFiles())
    {
        if (!wxFileName::FileExists(file))
            continue;
        wxLogNull quiet;   // an unreadable file is one without values, not a dialog
        wxFileInputStream stream(file);
        if (!stream.IsOk())
            continue;
        wxFileConfig config(stream);
        config.SetExpandEnvVars(false);   // a secret may hold "$"
        wxString value;
        if (config.Read("/" + service + "/" + key, &value))
        {
            value.Trim().Trim(false);
            // A key that is present but blank does not end the search, so the next file is still
            // asked.
            if (!value.IsEmpty())
                return value;
        }
    }
    return wxString();
}

wxString CDeploymentKeys::Choose(const wxString& configured, const wxString& service, const wxString& key)
{
    return configured.IsEmpty() ? Get(service, key) : configured;
}

bool CDeploymentKeys::ChooseClient(const wxString& clientId, const wxString& clientSecret, const wxString& service,
                                   wxString& id, wxString& secret)
{
    // The pair is never mixed: with an id configured but no secret, both values come from the
    // deployment files.
    if (!clientId.IsEmpty() && !clientSecret.IsEmpty())
    {
        id = clientId;
        secret = clientSecret;
    }
    else
    {
        id = Get(service, "ClientId");
        secret = Get(service, "ClientSecret");
    }
    if (id.IsEmpty() || secret.IsEmpty())
    {
        id.clear();
        secret.clear();
        return false;
    }
    return true;
}
