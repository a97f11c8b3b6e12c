/*
 * Keeps a local copy of a calendar in an iCalendar file, together with the changes and removals
 * that still have to reach the server. The constructor fills two maps keyed by GetFullID, one of
 * components and one of waiting removals; later changes are made under one lock and set
 * m_FileChanged, without which SaveChanges writes nothing. A mark property tells a waiting change
 * from a server copy. MergeCalendars compares the maps with what was read online and leaves
 * uploads and dropped items in two lists. Maps and lists own their components, so items mostly go
 * in and out as clones.
 */
#include "Plugins/Common/Offline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <wx/ffile.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"

namespace
{
// The mark is written to the file with its component: UPLOAD-PENDING for a local change in
// m_Components, REMOVE-PENDING for an entry of m_Removals. Other values here would leave the
// waiting items of existing files unrecognised.
const char* const c_OfflineProperty = "X-TOSKAVELIN-OFFLINE";
const char* const c_UploadPending = "UPLOAD-PENDING";
const char* const c_RemovePending = "REMOVE-PENDING";
const char* const c_EtagProperty = "X-TOSKAVELIN-CALDAV-ETAG";
const char* const c_HrefProperty = "X-TOSKAVELIN-CALDAV-HREF";

bool IsPending(icalcomponent* component)
{
    return CPluginHandler::GetXProperty(component, c_OfflineProperty) == c_UploadPending;
}

bool IsRemoval(icalcomponent* component)
{
    return CPluginHandler::GetXProperty(component, c_OfflineProperty) == c_RemovePending;
}

// The LAST-MODIFIED time when the component has one with a value.
bool GetLastModified(icalcomponent* component, icaltimetype& time)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY);
    if (!property)
        return false;
    time = icalproperty_get_lastmodified(property);
    return !icaltime_is_null_time(time);
}

// LAST-MODIFIED, else DTSTAMP, else the null time.
icaltimetype ChangeTime(icalcomponent* component)
{
    icaltimetype time;
    if (component && GetLastModified(component, time))
        return time;
    if (component)
        if (icalproperty* stamp = icalcomponent_get_first_property(component, ICAL_DTSTAMP_PROPERTY))
        {
            time = icalproperty_get_dtstamp(stamp);
            if (!icaltime_is_null_time(time))
                return time;
        }
    return icaltime_null_time();
}

// The component's text without this program's own X-TOSKAVELIN- properties.
std::string TextWithoutMarks(icalcomponent* component)
{
    // Two copies that differ only in ETag, address or waiting mark give the same text, which is
    // how callers see that a change and the server's item are equal. The work is done on a clone,
    // so the component keeps its marks.
    icalcomponent* copy = icalcomponent_new_clone(component);
    for (icalproperty* property = icalcomponent_get_first_property(copy, ICAL_X_PROPERTY); property;)
    {
        icalproperty* next = icalcomponent_get_next_property(copy, ICAL_X_PROPERTY);
        const char* name = icalproperty_get_x_name(property);
        // 13 is the length of "X-TOSKAVELIN-"; X- properties of other programs stay in the text
        // and still count as a difference.
        if (name && std::strncmp(name, "X-TOSKAVELIN-", 13) == 0)
        {
            icalcomponent_remove_property(copy, property);
            icalproperty_free(property);
        }
        property = next;
    }
    char* text = icalcomponent_as_ical_string_r(copy);
    std::string result = text ? text : "";
    icalmemory_free_buffer(text);
    icalcomponent_free(copy);
    return result;
}

// Whether the server still holds the very version a waiting change was made from: the ETag the
// change carries is the server's (only CalDAV's items carry one).
bool MadeFromServersVersion(icalcomponent* change, icalcomponent* server)
{
    // Two items without an ETag are not taken as the same version: an empty base gives false.
    const wxString base = CPluginHandler::GetXProperty(change, c_EtagProperty);
    return !base.empty() && base == CPluginHandler::GetXProperty(server, c_EtagProperty);
}

// Keys in a fixed order, so the file is the same for the same copy.
std::vector<wxString> SortedKeys(const CIcalComponentMap& map)
{
    // The keys are copies, so callers can erase entries of the map while they walk them, as
    // MergeCalendars does through DropRemoval.
    std::vector<wxString> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}
}   // namespace

// Loads the file into the two maps; a missing file leaves them empty. Text that is no calendar, an
// empty file included, sets m_LoadFailed, which makes SaveChanges move the file aside before it
// writes. Loading doesn't set m_FileChanged.
COffline::COffline(const wxFileName& file) : m_OfflineFile(file)
{
    const wxString path = m_OfflineFile.GetFullPath();
    LogArgs(4, "Reading offline file \"%s\"", path);
    if (!m_OfflineFile.FileExists())
    {
        Log(16, "The offline file doesn't exist.");
        return;
    }
    wxFFile input(path, "rb");
    wxString contents;
    std::string bytes;
    if (input.IsOpened())
    {
        char buffer[65536];
        size_t count;
        while ((count = input.Read(buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, count);
    }
    if (!input.IsOpened() || input.Error())
    {
        LogArgs(1, "Unable to open file \"%s\" for reading.", path);
        return;
    }
    input.Close();

    icalcomponent* root = bytes.empty() ? nullptr : icalparser_parse_string(bytes.c_str());
    icalcomponent* calendar = root;
    // The parser wraps several top-level components in an XROOT; the first VCALENDAR in it is used
    // then. calendar belongs to root, so freeing root frees it as well.
    if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        calendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    if (!calendar || icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
    {
        // Keep the user's file: it is set aside, not overwritten, when the copy is next saved.
        LogArgs(1, "The offline file \"%s\" is not an iCalendar file; it is kept as it is until the next save.", path);
        m_LoadFailed = true;
        if (root)
            icalcomponent_free(root);
        return;
    }
    for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
    {
        if (icalcomponent_isa(child) == ICAL_VTIMEZONE_COMPONENT)
        {
            Toskavelin_AddTimeZone(icalcomponent_new_clone(child));
            continue;
        }
        const wxString key = GetFullID(child);
        if (key.empty())
            continue;
        const bool removal = IsRemoval(child);
        LogArgs(16, removal ? "Offline removal waiting to be sent: %s" : "Offline component: %s", key);
        // Both maps use the same keys; the mark decides which one gets the component. When a key
        // comes twice in one map, the later component replaces the earlier one, which is freed
        // first.
        icalcomponent*& slot = (removal ? m_Removals : m_Components)[key];
        if (slot)
            icalcomponent_free(slot);
        slot = icalcomponent_new_clone(child);
    }
    icalcomponent_free(root);
}

COffline::~COffline()
{
    SaveChanges(false);
    wxCriticalSectionLocker lock(m_CritSect);
    for (CIcalComponentMap* map : {&m_Components, &m_Removals})
    {
        for (auto& entry : *map)
            if (entry.second)
                icalcomponent_free(entry.second);
        map->clear();
    }
    FreeLists();
}

// The caller holds m_CritSect. Both lists own their components: clones to upload in one, items
// taken out of m_Components in the other. Pointers taken from the lists are invalid after this.
void COffline::FreeLists()
{
    for (icalcomponent* component : m_ModifiedComponents)
        icalcomponent_free(component);
    for (icalcomponent* component : m_DeletedComponents)
        icalcomponent_free(component);
    m_ModifiedComponents.clear();
    m_DeletedComponents.clear();
}

void COffline::Log(int type, const wxString& text) const
{
    Toskavelin_Log(type, (m_OfflineFile.GetName() + ": " + text).wc_str());
}

// The key of both maps: the UID, and for a changed occurrence of a series also "-" and its
// RECURRENCE-ID. The series "abc" and its occurrence "abc-<time>" are thus separate entries. The
// methods that write a single item refuse an empty key.
wxString COffline::GetFullID(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return wxString();
    wxString id = CPluginHandler::GetGuid(pIcalComponent);
    if (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY))
    {
        const icaltimetype recurrence = icalproperty_get_recurrenceid(property);
        if (!icaltime_is_null_time(recurrence))
            id += "-" + wxString::FromUTF8(icaltime_as_ical_string(recurrence));
    }
    return id;
}

// Orders two versions by ChangeTime: negative when the first is older, positive when it is newer.
// A version with no time counts as older than one that has it, so no time against some time gives
// -1, and two without give 0.
int COffline::CompareComponents(icalcomponent* pOriginalComponent, icalcomponent* pAddedComponent)
{
    const icaltimetype first = ChangeTime(pOriginalComponent);
    const icaltimetype second = ChangeTime(pAddedComponent);
    const bool firstNull = icaltime_is_null_time(first);
    const bool secondNull = icaltime_is_null_time(second);
    if (firstNull || secondNull)
        return firstNull == secondNull ? 0 : (firstNull ? -1 : 1);
    return icaltime_compare(first, second);
}

// The set remembers the zones already handled for this calendar, so ten items in one zone bring a
// single VTIMEZONE.
void COffline::AddTimeZoneOf(icalcomponent* pIcalComponent, icalcomponent* pCalendar, std::set<icaltimezone*>& zones)
{
    if (icaltimezone* zone = Toskavelin_CheckForTimeZone(pIcalComponent))
        if (zones.insert(zone).second)
            if (icalcomponent* vtimezone = icaltimezone_get_component(zone))
                icalcomponent_add_component(pCalendar, icalcomponent_new_clone(vtimezone));
}

// The pointer stays the map's: the caller must not free it, and it is invalid once a write, merge
// or removal replaces that entry. The lock covers only the look-up.
icalcomponent* COffline::GetComponent(const wxString& key)
{
    wxCriticalSectionLocker lock(m_CritSect);
    auto it = m_Components.find(key);
    return it != m_Components.end() ? it->second : nullptr;
}

// match runs while the lock is held, so it must not wait for another thread that needs this
// object. The caller owns the clones and frees them.
CIcalComponentArray COffline::Copies(const std::function<bool(icalcomponent*)>& match)
{
    wxCriticalSectionLocker lock(m_CritSect);
    CIcalComponentArray copies;
    for (const auto& entry : m_Components)
        if (entry.second && match(entry.second))
            copies.push_back(icalcomponent_new_clone(entry.second));
    return copies;
}

size_t COffline::GetComponentCount()
{
    wxCriticalSectionLocker lock(m_CritSect);
    // Entries emptied by a merge stay in the map as null and are not counted.
    return std::count_if(m_Components.begin(), m_Components.end(), [](const auto& e) { return e.second != nullptr; });
}

bool COffline::IsChanged()
{
    wxCriticalSectionLocker lock(m_CritSect);
    return m_FileChanged;
}

// Writes a temporary file next to the target and renames it over the target, so the target is
// either the old file or the whole new one. On failure the old file is left as it was, the
// temporary one is removed and error holds the system's text.
bool COffline::WriteFile(const std::string& text, wxString& error)
{
    const wxString path = m_OfflineFile.GetFullPath();
    const wxString temporary = path + ".tmp";
    const wxScopedCharBuffer target = path.fn_str();
    const wxScopedCharBuffer name = temporary.fn_str();
    const int fd = ::open(name.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size())
    {
        // write may take fewer bytes than given: with 100 bytes and 60 written, the next round
        // starts at 60 with 40 left. An interrupted call is repeated.
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ok = false;
        else
            done += static_cast<size_t>(written);
    }
    // The data must be on disk before the rename makes it the copy.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // errno is read before close, which could overwrite it.
    if (!ok)
        error = wxString::FromUTF8(std::strerror(errno));
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = wxString::FromUTF8(std::strerror(errno));
    }
    if (ok && ::rename(name.data(), target.data()) != 0)
    {
        ok = false;
        error = wxString::FromUTF8(std::strerror(errno));
    }
    if (!ok)
        ::unlink(name.data());
    return ok;
}

// Returns true when there was nothing to write or the file was written. On failure m_FileChanged
// stays set, so a later call tries again. Completed tasks are stripped from the file only;
// m_Components still holds them.
bool COffline::SaveChanges(bool bStripCompletedTasks)
{
    wxCriticalSectionLocker lock(m_CritSect);
    if (!m_FileChanged)
        return true;
    const wxString path = m_OfflineFile.GetFullPath();
    LogArgs(4, "Writing offline file \"%s\"", path);
    const wxString folder = m_OfflineFile.GetPath();
    if (!folder.empty() && !wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0777);

    // Moving the unreadable file aside must succeed before anything is written, since WriteFile's
    // rename would replace it. If it fails, m_LoadFailed stays set and the next save tries the
    // move again.
    if (m_LoadFailed && m_OfflineFile.FileExists())
    {
        const wxString aside = path + ".damaged";
        if (::rename(path.fn_str(), aside.fn_str()) == 0)
            LogArgs(2, "The unreadable offline file was kept as \"%s\"", aside);
        else
        {
            LogArgs(1, "Unable to keep the unreadable offline file \"%s\" aside; it is not overwritten.", path);
            return false;
        }
    }
    m_LoadFailed = false;

    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Toskavelin/OfflineFile//EN"));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    std::set<icaltimezone*> zones;
    for (const wxString& key : SortedKeys(m_Components))
    {
        icalcomponent* component = m_Components[key];
        if (!component)
            continue;
        AddTimeZoneOf(component, calendar, zones);
        // A completion still waiting to be sent stays until it went, or a restart would lose it.
        if (bStripCompletedTasks && icalcomponent_get_status(component) == ICAL_STATUS_COMPLETED &&
            !IsPending(component))
        {
            LogArgs(4, "The task \"%s\" is completed -> ignored", CPluginHandler::GetGuid(component));
            continue;
        }
        icalcomponent_add_component(calendar, icalcomponent_new_clone(component));
    }
    // A removal waits until it went, completed task or not.
    for (const wxString& key : SortedKeys(m_Removals))
    {
        icalcomponent* removal = m_Removals[key];
        AddTimeZoneOf(removal, calendar, zones);
        icalcomponent_add_component(calendar, icalcomponent_new_clone(removal));
    }
    char* text = icalcomponent_as_ical_string_r(calendar);
    const std::string bytes = text ? text : "";
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);

    wxString error;
    if (!WriteFile(bytes, error))
    {
        // The copy in memory is complete; it stays marked changed so the next save tries again.
        LogArgs(1, "Unable to write offline file \"%s\": %s", path, error);
        return false;
    }
    m_FileChanged = false;
    return true;
}

void COffline::AddComponents(CCalendarHandler* pHandler)
{
    wxCriticalSectionLocker lock(m_CritSect);
    for (const wxString& key : SortedKeys(m_Components))
        if (icalcomponent* component = m_Components[key])
            Toskavelin_AddComponent(icalcomponent_new_clone(component), pHandler, 0);
}

// Stores a local change and marks it for upload. The clone keeps an ETag the component carries,
// which later tells which server version the change was made from. The old entry is freed before
// the clone is made, so pIcalComponent must not be the pointer GetComponent gave for it.
void COffline::WriteComponent(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    if (key.empty())
    {
        Log(1, "The UID is missing from the component.");
        return;
    }
    icalcomponent*& slot = m_Components[key];
    if (slot)
        icalcomponent_free(slot);
    slot = icalcomponent_new_clone(pIcalComponent);
    CPluginHandler::CreateXProperty(slot, c_OfflineProperty, c_UploadPending);
    // A new write means the item exists again; without this an upload and a removal would both
    // wait under one key.
    if (DropRemoval(key))
        LogArgs(16, "The waiting removal of \"%s\" is taken back by a new write", key);
    m_FileChanged = true;
}

void COffline::RemovePendingStatus(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    if (key.empty())
    {
        Log(1, "The UID is missing from the component.");
        return;
    }
    auto it = m_Components.find(key);
    if (it == m_Components.end() || !it->second)
    {
        LogArgs(2, "Unable to find component: %s", key);
        return;
    }
    CPluginHandler::RemoveXProperty(it->second, c_OfflineProperty);
    m_FileChanged = true;
}

// Stores a version that came from the server, without the waiting mark, over whatever the key
// held, a waiting change included. Callers that must spare such a change check first, as
// WriteReadCopy and WriteSentCopy do. False means that a removal waits under the key; a missing
// UID gives true with nothing stored.
bool COffline::WriteServerCopy(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    if (key.empty())
    {
        Log(1, "The UID is missing from the component.");
        return true;
    }
    if (m_Removals.count(key))
    {
        LogArgs(16, "The server's copy of \"%s\" is left out: its removal waits to be sent", key);
        return false;
    }
    icalcomponent*& slot = m_Components[key];
    if (slot)
        icalcomponent_free(slot);
    slot = icalcomponent_new_clone(pIcalComponent);
    CPluginHandler::RemoveXProperty(slot, c_OfflineProperty);
    m_FileChanged = true;
    return true;
}

// Decides between an item just read and a change waiting here. If the change loses, or the texts
// are equal apart from the marks, the server's copy is stored and the waiting mark goes. basedOn
// gets the ETag the change carried before this call, and is empty when no change stays.
COffline::eReadCopy COffline::WriteReadCopy(icalcomponent* pIcalComponent, wxString& basedOn)
{
    wxCriticalSectionLocker lock(m_CritSect);
    basedOn.clear();
    const wxString key = GetFullID(pIcalComponent);
    auto it = key.empty() ? m_Components.end() : m_Components.find(key);
    icalcomponent* change = it != m_Components.end() ? it->second : nullptr;
    if (change && IsPending(change) && TextWithoutMarks(change) != TextWithoutMarks(pIcalComponent))
    {
        const bool unchanged = MadeFromServersVersion(change, pIcalComponent);
        // With the change stamped 10:05 and the server's item 10:00, or both 10:00, the comparison
        // is 1 or 0 and the change stays. With the server at 10:10 it stays only if the ETags
        // match.
        if (unchanged || CompareComponents(change, pIcalComponent) >= 0)
        {
            basedOn = CPluginHandler::GetXProperty(change, c_EtagProperty);
            if (unchanged)
                LogArgs(16, "The server holds the version the waiting change of \"%s\" was made from: the change stays",
                        key);
            else
            {
                LogArgs(16, "The waiting change of \"%s\" is newer than the server's: the change stays, to go over it",
                        key);
                // The change now counts as made from the version just read, so a later merge that
                // finds the same ETag on the server sends the change whatever the times say.
                const wxString etag = CPluginHandler::GetXProperty(pIcalComponent, c_EtagProperty);
                if (etag.empty())
                    CPluginHandler::RemoveXProperty(change, c_EtagProperty);
                else
                    CPluginHandler::CreateXProperty(change, c_EtagProperty, etag);
                m_FileChanged = true;
            }
            return READ_COPY_CHANGE_WAITS;
        }
        LogArgs(16, "The server's version of \"%s\" is newer than the waiting change: it replaces the change", key);
    }
    // The lock is taken again inside, so the critical section has to be recursive.
    return WriteServerCopy(pIcalComponent) ? READ_COPY_STORED : READ_COPY_REMOVAL_WAITS;
}

// Takes the version the server has just stored. If the entry was changed again since, its text
// differs: it stays waiting and only receives the ETag and address of the stored version. If the
// texts are equal, the stored copy replaces the entry and the mark goes. False means the entry was
// not replaced, because of a later change or a waiting removal.
bool COffline::WriteSentCopy(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    auto it = key.empty() ? m_Components.end() : m_Components.find(key);
    icalcomponent* later = it != m_Components.end() ? it->second : nullptr;
    if (later && IsPending(later) && !m_Removals.count(key) &&
        TextWithoutMarks(later) != TextWithoutMarks(pIcalComponent))
    {
        for (const char* name : {c_EtagProperty, c_HrefProperty})
        {
            const wxString value = CPluginHandler::GetXProperty(pIcalComponent, name);
            if (!value.empty())
                CPluginHandler::CreateXProperty(later, name, value);
        }
        m_FileChanged = true;
        LogArgs(16, "A later change of \"%s\" waits to be sent: it stays, made from the version just stored", key);
        return false;
    }
    return WriteServerCopy(pIcalComponent);
}

bool COffline::ChangeWaits(const wxString& key)
{
    wxCriticalSectionLocker lock(m_CritSect);
    auto it = m_Components.find(key);
    return it != m_Components.end() && it->second && IsPending(it->second);
}

bool COffline::RemovalWaits(const wxString& key)
{
    wxCriticalSectionLocker lock(m_CritSect);
    return m_Removals.count(key) > 0;
}

// Compares the full text, marks included, so an entry with a waiting mark differs from the same
// item without one.
bool COffline::HoldsUnchanged(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    auto it = m_Components.find(GetFullID(pIcalComponent));
    if (it == m_Components.end() || !it->second)
        return false;
    char* held = icalcomponent_as_ical_string_r(it->second);
    char* given = icalcomponent_as_ical_string_r(pIcalComponent);
    const bool same = held && given && std::strcmp(held, given) == 0;
    icalmemory_free_buffer(held);
    icalmemory_free_buffer(given);
    return same;
}

void COffline::RemoveComponent(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    if (key.empty())
    {
        Log(1, "The UID is missing from the component.");
        return;
    }
    DoRemoveComponent(key);
}

// Moves the item out of m_Components and puts a marked clone in m_Removals, which is saved, so the
// removal survives a restart. The whole item is kept, not just its key, so PendingRemovals can
// return it with the ETag and address it carries.
void COffline::KeepRemoval(icalcomponent* pIcalComponent)
{
    wxCriticalSectionLocker lock(m_CritSect);
    const wxString key = GetFullID(pIcalComponent);
    if (key.empty())
    {
        Log(1, "The UID is missing from the component.");
        return;
    }
    if (m_Components.count(key))
        DoRemoveComponent(key);
    icalcomponent*& slot = m_Removals[key];
    if (slot)
        icalcomponent_free(slot);
    slot = icalcomponent_new_clone(pIcalComponent);
    CPluginHandler::CreateXProperty(slot, c_OfflineProperty, c_RemovePending);
    m_FileChanged = true;
}

void COffline::ForgetRemoval(const wxString& key)
{
    wxCriticalSectionLocker lock(m_CritSect);
    (void)DropRemoval(key);
}

// The caller holds the lock. The result tells whether a removal was waiting; only then is the file
// marked changed.
bool COffline::DropRemoval(const wxString& key)
{
    auto it = m_Removals.find(key);
    if (it == m_Removals.end())
        return false;
    icalcomponent_free(it->second);
    m_Removals.erase(it);
    m_FileChanged = true;
    return true;
}

// The clones come without the waiting mark and are the caller's to free.
CIcalComponentArray COffline::PendingRemovals()
{
    wxCriticalSectionLocker lock(m_CritSect);
    CIcalComponentArray removals;
    for (const wxString& key : SortedKeys(m_Removals))
    {
        icalcomponent* copy = icalcomponent_new_clone(m_Removals[key]);
        CPluginHandler::RemoveXProperty(copy, c_OfflineProperty);
        removals.push_back(copy);
    }
    return removals;
}

void COffline::RemoveComponent(const wxString& strUID)
{
    wxCriticalSectionLocker lock(m_CritSect);
    DoRemoveComponent(strUID);
}

// Erases the entry itself, unlike MergeCalendars, which leaves a null one. The caller holds the
// lock.
void COffline::DoRemoveComponent(const wxString& key)
{
    auto it = m_Components.find(key);
    if (it != m_Components.end())
    {
        if (it->second)
            icalcomponent_free(it->second);
        m_Components.erase(it);
    }
    else
        LogArgs(2, "Unable to find component: %s", key);
    m_FileChanged = true;
}

// Brings the copy and a read of the server together in three passes: the copy's items against the
// server, the server's against the copy, then the reported deletions. With bDontRemoveMissing,
// mapOnline holds only changes, so an item missing from it says nothing and the first pass is
// skipped. Afterwards m_ModifiedComponents holds clones to upload and m_DeletedComponents the
// items the first pass dropped; both last until the next merge. mapOnline's components stay the
// caller's.
void COffline::MergeCalendars(const CIcalComponentMap& mapOnline, CIcalComponentArray arrayDeletedComponents,
                              bool bDontRemoveMissing, time_t lastSync,
                              const std::function<bool(icalcomponent*)>& stillQueued)
{
    wxCriticalSectionLocker lock(m_CritSect);
    LogArgs(16, "%i items in the online calendar", static_cast<int>(mapOnline.size()));
    LogArgs(16, "%i items in the offline calendar", static_cast<int>(m_Components.size()));
    FreeLists();

    // A whole read that no longer finds an item whose removal waits: the removal is done.
    if (!bDontRemoveMissing)
        for (const wxString& key : SortedKeys(m_Removals))
            if (!mapOnline.count(key) && DropRemoval(key))
                LogArgs(16, "The server no longer has \"%s\": its removal is done", key);

    // First pass: what the copy has, compared with the server.
    std::set<wxString> sending;   // changes of the copy this merge sends
    if (!bDontRemoveMissing)
        for (const wxString& key : SortedKeys(m_Components))
        {
            icalcomponent*& slot = m_Components[key];
            icalcomponent* component = slot;
            if (!component)
                continue;
            auto online = mapOnline.find(key);
            if (online != mapOnline.end())
            {
                const int comparison = CompareComponents(component, online->second);
                const bool newer = comparison > 0;
                // A local change still to be sent that is as new as the server's copy goes up
                // too (left alone, it would never reach the server); so does one made from the
                // version the server still holds, whatever the clocks stamped: nobody changed
                // it there. Otherwise a newer server version replaces it below, as the newer
                // change wins.
                const bool unchanged = IsPending(component) && MadeFromServersVersion(component, online->second);
                // Copy and server both stamped 10:00 give 0, and a waiting change is sent. Copy
                // 10:00 and server 10:10 give -1, and it is sent only if the ETags match.
                const bool waiting = IsPending(component) && !CPluginHandler::IsComponentReadOnly(component) &&
                                     (comparison == 0 || unchanged);
                if (waiting && TextWithoutMarks(component) == TextWithoutMarks(online->second))
                {
                    LogArgs(16, "Offline change \"%s\" is on the server already.", key);
                    CPluginHandler::RemoveXProperty(component, c_OfflineProperty);
                    m_FileChanged = true;
                }
                else if (IsPending(component) && (newer || waiting))
                {
                    // Made from the server's version: it goes over that one, as its ETag says.
                    if (!unchanged)
                        CPluginHandler::RemoveXProperty(component, c_EtagProperty);
                    // The list gets a clone because it is freed apart from the map. The entry
                    // keeps its mark, so a change whose upload fails is still waiting at the next
                    // merge.
                    m_ModifiedComponents.push_back(icalcomponent_new_clone(component));
                    // Keeps the second pass from putting the server's version over a change that
                    // is being sent.
                    sending.insert(key);
                    if (unchanged && !newer)
                        LogArgs(16, "Offline change \"%s\" was made from the version the server holds --> add it to "
                                    "the online.",
                                key);
                    else if (newer)
                        LogArgs(16, "Updated component from offline to online \"%s\"", key);
                    else
                        LogArgs(16, "Offline change \"%s\" is as new as the server's copy and waits to be sent "
                                    "--> add it to the online.",
                                key);
                }
                else if (newer)
                    LogArgs(16, "Offline component \"%s\" is newer but doesn't have the X-TOSKAVELIN-OFFLINE property", key);
                // The item is on both sides and done here; what follows is for items the server
                // did not return, which are either new here or gone there.
                continue;
            }

            LogArgs(16, "New component in offline file: \"%s\"", key);
            // UPLOAD sends the item, DROP takes it out of the copy, KEEP leaves it alone. A
            // waiting change ends as KEEP when it is read-only and as UPLOAD otherwise. An
            // unmarked item is dropped when the server returned nothing at all, or when it has an
            // ETag or a LAST-MODIFIED; one with neither keeps the default and is sent.
            enum { UPLOAD, DROP, KEEP } outcome = UPLOAD;
            icaltimetype lastModified;
            const bool hasLastModified = GetLastModified(component, lastModified);
            // The 0 for a missing time is not compared: the tests below check hasLastModified
            // first. With lastSync 1000, a waiting change of 1000 counts as after the sync, and an
            // unmarked item of 999 as before it.
            const int modified = hasLastModified ? static_cast<int>(icaltime_as_timet(lastModified)) : 0;
            const bool readOnly = CPluginHandler::IsComponentReadOnly(component);
            if (IsPending(component))
            {
                // A local change that has not reached the server is never dropped, whatever
                // the server returned.
                if (readOnly)
                {
                    Log(16, "The component is marked as read only so it won't be added to online.");
                    outcome = KEEP;
                }
                else if (hasLastModified && modified >= lastSync)
                    LogArgs(16, "The component was created after the last sync (%i > %i) --> add it to the online.",
                            modified, static_cast<int>(lastSync));
                else if (mapOnline.empty() || hasLastModified ||
                         !CPluginHandler::GetXProperty(component, c_EtagProperty).empty())
                    Log(16, "The component is waiting for upload --> add it to the online.");
            }
            else if (mapOnline.empty())
                outcome = DROP;
            else if (!CPluginHandler::GetXProperty(component, c_EtagProperty).empty())
            {
                Log(16, "The component has etag so it originates from online --> remove from offline.");
                outcome = DROP;
            }
            else if (hasLastModified && modified < lastSync)
            {
                LogArgs(16, "The component was created before the last sync (%i < %i) --> remove from offline.",
                        modified, static_cast<int>(lastSync));
                outcome = DROP;
            }
            else if (hasLastModified && readOnly)
            {
                Log(16, "The component is marked as read only so it won't be added to online.");
                outcome = DROP;
            }
            else if (hasLastModified)
            {
                Log(16, "The component doesn't have X-TOSKAVELIN-OFFLINE property so it won't be added to online");
                outcome = DROP;
            }
            if (outcome == UPLOAD)
            {
                // The server no longer has it: an old entity tag would make the upload fail.
                CPluginHandler::RemoveXProperty(component, c_EtagProperty);
                Log(16, "The component was added to the online calendar");
                m_ModifiedComponents.push_back(icalcomponent_new_clone(component));
            }
            else if (outcome == DROP)
            {
                Log(16, "The component was removed from the offline calendar");
                m_DeletedComponents.push_back(component);
                // Ownership has moved to m_DeletedComponents, so the entry must not keep the
                // pointer, or it would be freed twice. It stays as null, which SaveChanges leaves
                // out of the file.
                slot = nullptr;
                m_FileChanged = true;
            }
        }

    // Second pass: what the server has.
    for (const wxString& key : SortedKeys(mapOnline))
    {
        icalcomponent* online = mapOnline.at(key);
        if (!online)
            continue;
        if (m_Removals.count(key))
        {
            LogArgs(16, "Online component \"%s\" is removed here; its removal waits to be sent", key);
            continue;
        }
        auto it = m_Components.find(key);
        if (it != m_Components.end())
        {
            // Positive when the server's version is newer, the other way round from the first
            // pass. An entry emptied earlier has no time, so a server version with a time gives 1
            // and fills it again.
            const int result = CompareComponents(online, it->second);
            // A change made from the version the server still holds is no older than it, in a
            // read of changes too.
            const bool madeFromIt = it->second && IsPending(it->second) && MadeFromServersVersion(it->second, online);
            // A read of changes leaves a change still queued to be sent alone, newer server
            // version or not: it goes after the read, and until it went the calendar shows it.
            // One that is not queued any more (the server refused it) meets the rule above.
            const bool stays = bDontRemoveMissing && it->second && IsPending(it->second) &&
                               !CPluginHandler::IsComponentReadOnly(it->second) && stillQueued &&
                               stillQueued(it->second);
            if (stays && result > 0)
                LogArgs(16, "Offline change \"%s\" waits to be sent; the server's newer version is not taken in a read "
                            "of changes.",
                        key);
            // Equal times leave the entry alone. A newer server version is taken, and so is an
            // older one when the entry is unmarked: a local 10:05 against a server 10:00 gives -1
            // and is replaced, since without the mark it is no waiting change. With the mark it
            // stays.
            if (!sending.count(key) && !madeFromIt && !stays &&
                (result > 0 || (result < 0 && !(it->second && IsPending(it->second)))))
            {
                if (it->second)
                    icalcomponent_free(it->second);
                it->second = icalcomponent_new_clone(online);
                CPluginHandler::RemoveXProperty(it->second, c_OfflineProperty);
                m_FileChanged = true;
                LogArgs(16, "Updated component from online to offline: \"%s\"", key);
            }
        }
        else
        {
            LogArgs(16, "New component in online file: \"%s\"", key);
            m_Components[key] = icalcomponent_new_clone(online);
            m_FileChanged = true;
        }
    }

    // Third pass: what the server reported as deleted, by UID alone.
    for (icalcomponent* deleted : arrayDeletedComponents)
    {
        const wxString uid = CPluginHandler::GetGuid(deleted);
        if (DropRemoval(uid))
            LogArgs(16, "The server reported \"%s\" deleted: its removal is done", uid);
        auto it = m_Components.find(uid);
        if (it != m_Components.end())
        {
            if (it->second)
                icalcomponent_free(it->second);
            // The entry stays as null and is left out by the next save. Unlike the first pass,
            // this one adds nothing to m_DeletedComponents.
            it->second = nullptr;
            m_FileChanged = true;
            LogArgs(16, "Removed component from offline file: \"%s\"", uid);
        }
        else
            LogArgs(16, "Removed component was not found from offline file: \"%s\"", uid);
    }
}
