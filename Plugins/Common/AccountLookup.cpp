/*
 * Returns the first non-empty Email among the subgroups of the type's settings group.
 */
#include "Plugins/Common/AccountLookup.h"

#include <wx/config.h>

wxString CAccountLookup::BorrowEmail(wxConfigBase* config, const wxString& typeName)
{
    // The group is tested first because SetPath on a file-based configuration creates the groups
    // it misses.
    if (!config || typeName.IsEmpty() || !config->HasGroup("/" + typeName))
        return wxString();
    const wxString old = config->GetPath();
    config->SetPath("/" + typeName);
    wxString found;
    wxString group;
    long index = 0;
    for (bool more = config->GetFirstGroup(group, index); more && found.IsEmpty();
         more = config->GetNextGroup(group, index))
        found = config->Read(group + "/Email", wxString());
    config->SetPath(old);
    return found;
}
