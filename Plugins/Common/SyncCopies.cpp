/*
 * Moves calendar components between what a server sent, the offline copy and the store, with
 * ownership deciding each step. Put collects a read in a map and HandOver passes it on;
 * ReplaceLocal and TakeServerCopies write server copies to the offline copy first and then to the
 * store. A component given to Toskavelin_AddComponent belongs to the store; one that goes no
 * further is freed here. WriteDump stands apart and saves raw text.
 */
#include "Plugins/Common/SyncCopies.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"

void CSyncCopies::WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text)
{
    const wxFileName dump(folder, name);
    const wxString part = dump.GetFullPath() + ".part";
    wxFFile file(part, "wb");
    const std::string bytes(text.utf8_str());
    // Close comes before the rename, since buffered bytes may fail to reach the disk only then.
    // After a failure the old file is still in place and the partial one is removed.
    if (file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close() &&
        wxRenameFile(part, dump.GetFullPath(), true))
    {
        if (handler)
            handler->Log(4, "File: " + dump.GetFullPath());
    }
    else
        wxRemoveFile(part);
}

wxString CSyncCopies::Summary(icalcomponent* component)
{
    const wxString summary = CIcalFields::GetText(component, ICAL_SUMMARY_PROPERTY);
    return summary.IsEmpty() ? wxString("*Empty*") : summary;
}

void CSyncCopies::Put(CIcalComponentMap& map, icalcomponent* component)
{
    if (!component)
        return;
    const char* uid = icalcomponent_get_uid(component);
    if (!uid || !*uid)
    {
        icalcomponent_free(component);
        return;
    }
    // A new key gives a null slot, so there is nothing to free. The same component must not be put
    // twice: the second call would free it and then keep the pointer.
    icalcomponent*& slot = map[wxString::FromUTF8(uid)];
    if (slot)
        icalcomponent_free(slot);
    slot = component;
}

void CSyncCopies::Free(CIcalComponentMap& map)
{
    for (auto& entry : map)
        icalcomponent_free(entry.second);
    map.clear();
}

void CSyncCopies::ReplaceLocal(CPluginHandler* handler, icalcomponent* sent, icalcomponent* received,
                               COffline* pOffline, int flags)
{
    if (!sent || !received)
    {
        if (received)
            icalcomponent_free(received);
        return;
    }
    const wxString oldUid = CPluginHandler::GetGuid(sent);
    if (!oldUid.IsSameAs(CPluginHandler::GetGuid(received), false))
    {
        if (handler)
            handler->LogArgs(4, "Removed old component since the new uid doesn't match. (%s)", oldUid);
        // The sent item stays the caller's, so the store gets a clone marked as deleted. The
        // offline copy is dealt with first, while the clone is still ours.
        icalcomponent* old = icalcomponent_new_clone(sent);
        // The copy may keep the change under the server's UID already.
        if (pOffline && pOffline->GetComponent(COffline::GetFullID(old)))
            pOffline->RemoveComponent(old);
        Toskavelin_AddComponent(old, handler, 0x8004);
    }
    if (pOffline)
    {
        // An item removed since the upload went stays removed: its removal waits to be sent.
        const bool stored = pOffline->WriteServerCopy(received);
        (void)pOffline->SaveChanges(false);
        // The store follows the offline copy: what the copy did not take is not shown in the
        // calendar either.
        if (!stored)
        {
            icalcomponent_free(received);
            return;
        }
    }
    Toskavelin_AddComponent(received, handler, flags);
}

void CSyncCopies::TakeServerCopies(CPluginHandler* handler, const CIcalComponentArray& copies, COffline* pOffline)
{
    for (icalcomponent* server : copies)
    {
        if (CPluginHandler::GetGuid(server).IsEmpty())
        {
            icalcomponent_free(server);
            continue;
        }
        if (pOffline)
        {
            // The server's copy, not a change of ours still to be sent; an item whose removal
            // waits to be sent stays removed.
            const bool stored = pOffline->WriteServerCopy(server);
            (void)pOffline->SaveChanges(false);
            if (!stored)
            {
                icalcomponent_free(server);
                continue;
            }
        }
        Toskavelin_AddComponent(server, handler, 0x8012);
    }
}

void CSyncCopies::HandOver(CPluginHandler* handler, CIcalComponentMap& online, CIcalComponentArray& deleted,
                           const std::function<bool()>& quit, COffline* pOffline)
{
    for (auto it = online.begin(); it != online.end();)
    {
        if (quit())
            break;
        // The user removed or changed it; the removal or the change has not reached the server
        // yet.
        if (pOffline && (pOffline->RemovalWaits(it->first) || pOffline->ChangeWaits(it->first)))
        {
            ++it;
            continue;
        }
        Toskavelin_AddComponent(it->second, handler, 0);
        // The store owns the component now, so its entry must go before Free runs over the rest,
        // which are those skipped or left by a quit.
        it = online.erase(it);
    }
    Free(online);
    for (icalcomponent* component : deleted)
    {
        if (quit())
            icalcomponent_free(component);
        else
            Toskavelin_AddComponent(component, handler, 0x8004);
    }
    deleted.clear();
}
