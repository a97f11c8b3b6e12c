// The changes of a calendar without an offline copy that could not be sent before the program
// ended: one iCalendar file beside where the copy would be, each component marked with what was
// to be done with it, read back and queued again when the calendar's loop next starts. With an
// offline copy, the removals it keeps until they went. What of an operation stays queued when
// it stopped early, and the report of a change that waits.
#include "Plugins/Common/ThreadHelper.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <libical/ical.h>
#include <wx/filefn.h>

#include "Application/Core/SafeFile.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/PluginHandler.h"

namespace
{
const char* const c_UnsentProperty = "X-TOSKAVELIN-UNSENT";

const char* MarkOf(ASYNC_OPERATION_TYPE type)
{
    switch (type)
    {
    case ASYNC_OPERATION_TYPE_WRITE: return "WRITE";
    case ASYNC_OPERATION_TYPE_WRITE_SILENT: return "WRITE-SILENT";
    case ASYNC_OPERATION_TYPE_REMOVE: return "REMOVE";
    case ASYNC_OPERATION_TYPE_READ:
    case ASYNC_OPERATION_TYPE_READ_POLL: break;
    }
    return nullptr;
}

// Takes the mark off the component; false when it had none that names a change.
bool TakeMark(icalcomponent* component, ASYNC_OPERATION_TYPE& type)
{
    wxString mark;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;)
    {
        icalproperty* next = icalcomponent_get_next_property(component, ICAL_X_PROPERTY);
        if (const char* name = icalproperty_get_x_name(property); name && std::string(name) == c_UnsentProperty)
        {
            if (const char* value = icalproperty_get_x(property))
                mark = wxString::FromUTF8(value);
            icalcomponent_remove_property(component, property);
            icalproperty_free(property);
        }
        property = next;
    }
    for (ASYNC_OPERATION_TYPE candidate :
         {ASYNC_OPERATION_TYPE_WRITE, ASYNC_OPERATION_TYPE_WRITE_SILENT, ASYNC_OPERATION_TYPE_REMOVE})
        if (mark == MarkOf(candidate))
        {
            type = candidate;
            return true;
        }
    return false;
}
}   // namespace

wxFileName CThreadHelper::SideFile(const wxString& kind, const wxString& extension) const
{
    if (!m_OfflineFile.IsOk() || m_OfflineFile.GetName().empty())
        return wxFileName();
    wxFileName file(m_OfflineFile);
    wxString name = file.GetName();
    if (name.EndsWith("-Offline"))
        name.RemoveLast(8);
    file.SetName(name + "-" + kind);
    file.SetExt(extension);
    return file;
}

wxFileName CThreadHelper::GetUnsentFile() const
{
    return SideFile("Unsent", m_OfflineFile.GetExt());
}

void CThreadHelper::KeepUnsentChanges(CPluginHandler* pHandler,
                                      const std::vector<std::unique_ptr<AsyncOperation>>& operations)
{
    const wxFileName file = GetUnsentFile();
    size_t count = 0;
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Toskavelin/UnsentChanges//EN"));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    std::set<icaltimezone*> zones;
    for (const auto& operation : operations)
    {
        const char* mark = MarkOf(operation->type);
        if (!mark)
            continue;
        for (icalcomponent* component : operation->components)
        {
            if (!component)
                continue;
            COffline::AddTimeZoneOf(component, calendar, zones);
            icalcomponent* copy = icalcomponent_new_clone(component);
            BeforeOfflineWrite(copy);
            icalproperty* property = icalproperty_new_x(mark);
            icalproperty_set_x_name(property, c_UnsentProperty);
            icalcomponent_add_property(copy, property);
            icalcomponent_add_component(calendar, copy);
            ++count;
        }
    }
    if (count == 0)
    {
        icalcomponent_free(calendar);
        return;
    }
    if (!file.IsOk())
    {
        icalcomponent_free(calendar);
        pHandler->LogArgs(1, "%i changes queued before quitting could not be written; they are lost.",
                          static_cast<int>(count));
        return;
    }
    char* text = icalcomponent_as_ical_string_r(calendar);
    icalcomponent_free(calendar);
    const std::string bytes = text ? text : "";
    free(text);
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    wxString error;
    if (CSafeFile::Replace(file.GetFullPath(), bytes, error))
        pHandler->LogArgs(2, "%i changes queued before quitting could not be written; they are sent at the next start.",
                          static_cast<int>(count));
    else
        pHandler->LogArgs(1, "%i changes queued before quitting could not be written, nor kept for the next start "
                             "in \"%s\": %s",
                          static_cast<int>(count), file.GetFullPath(), error);
}

void CThreadHelper::QueueUnsentChanges(CPluginHandler* pHandler)
{
    const wxFileName file = GetUnsentFile();
    if (!file.IsOk() || !file.FileExists())
        return;
    const wxString path = file.GetFullPath();
    std::string bytes;
    icalcomponent* root = CSafeFile::ReadAll(path, bytes) && !bytes.empty() ? icalparser_parse_string(bytes.c_str())
                                                                          : nullptr;
    icalcomponent* calendar = root;
    if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        calendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    if (!calendar || icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
    {
        // Kept as it is: the user's changes may still be read out of it by hand.
        const wxString aside = path + ".damaged";
        if (wxRenameFile(path, aside, false))
            pHandler->LogArgs(1, "The file of changes not sent before the last quit is not an iCalendar file; it "
                                 "was kept as \"%s\".",
                              aside);
        else
            pHandler->LogArgs(1, "The file of changes not sent before the last quit (\"%s\") is not an iCalendar "
                                 "file and could not be kept aside.",
                              path);
        if (root)
            icalcomponent_free(root);
        return;
    }
    std::vector<std::unique_ptr<AsyncOperation>> operations;
    for (icalcomponent* child = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
    {
        if (icalcomponent_isa(child) == ICAL_VTIMEZONE_COMPONENT)
        {
            Toskavelin_AddTimeZone(icalcomponent_new_clone(child));
            continue;
        }
        icalcomponent* copy = icalcomponent_new_clone(child);
        ASYNC_OPERATION_TYPE type = ASYNC_OPERATION_TYPE_WRITE;
        if (!TakeMark(copy, type))
        {
            icalcomponent_free(copy);
            continue;
        }
        operations.push_back(std::make_unique<AsyncOperation>(type, CIcalComponentArray{copy}));
    }
    icalcomponent_free(root);
    // Queued from the last to the first at the front, so they go out in their old order and
    // before the first read, which would otherwise bring back the calendar's older copy.
    for (auto it = operations.rbegin(); it != operations.rend(); ++it)
        pHandler->PrependOperation(true, it->release());
    // Should they fail again, the next quit writes them anew.
    if (!wxRemoveFile(path))
        pHandler->LogArgs(1, "Unable to remove \"%s\"; its changes may be sent twice.", path);
    pHandler->LogArgs(2, "%i changes not sent before the last quit are queued again.",
                      static_cast<int>(operations.size()));
}

void CThreadHelper::ReportWritten(const wxString& calendar, uint32_t result, const wxString& uid, bool bSignedInAgain)
{
    if (result == SOURCE_RESULT_AUTH_REFUSED && !bSignedInAgain)
        return;
    // Tried again at every pass of the outage; the editor heard of it at the first.
    if ((result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED) && m_Retrying)
        return;
    Toskavelin_EventWritten(result == SOURCE_RESULT_OK, calendar, uid);
}

void CThreadHelper::TellNotWrittenYet(const wxString& calendar, const wxString& uid)
{
    Toskavelin_EventWritten(false, calendar, uid);
}

std::string CThreadHelper::TextOf(const AsyncOperation* operation)
{
    std::string text;
    for (icalcomponent* component : operation->components)
        if (component)
        {
            char* part = icalcomponent_as_ical_string_r(component);
            text += part ? part : "";
            free(part);
        }
    return text;
}

void CThreadHelper::PutBack(CPluginHandler* pHandler, AsyncOperation* operation)
{
    if (!operation)
        return;
    m_PutBack = operation;
    m_PutBackText = TextOf(operation);
    if (!pHandler->PrependOperation(true, operation))
    {
        // A newer change of the item goes instead: it is no retry of this one.
        m_PutBack = nullptr;
        m_PutBackText.clear();
    }
}

void CThreadHelper::Take(const AsyncOperation* operation)
{
    // The handler may have replaced the change put back by a newer one of the item, which can
    // have its address: only the same text makes it the same change.
    m_Retrying = operation && operation == m_PutBack && TextOf(operation) == m_PutBackText;
    m_PutBack = nullptr;
    m_PutBackText.clear();
}

template <typename Each> uint32_t CThreadHelper::EachUntilFailure(const CIcalComponentArray& components, Each each)
{
    for (size_t i = 0; i < components.size(); ++i)
    {
        const uint32_t result = each(components[i]);
        if (result == SOURCE_RESULT_OK)
            continue;
        // Those before it are done. Without a connection or a sign-in it is tried again; the
        // ones after it wait for the next pass either way, as the service may refuse them too.
        const bool again = result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED;
        LeaveUnfinished(again ? components[i] : nullptr,
                        CIcalComponentArray(components.begin() + static_cast<std::ptrdiff_t>(i) + 1, components.end()),
                        result == SOURCE_RESULT_AUTH_REFUSED && m_TellUntriedOfRefusal);
        return result;
    }
    return SOURCE_RESULT_OK;
}

uint32_t CThreadHelper::WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent)
{
    return EachUntilFailure(components,
                            [&](icalcomponent* component) { return WriteItems(component, pOffline, bSilent); });
}

uint32_t CThreadHelper::RemoveItems(const CIcalComponentArray& components)
{
    return EachUntilFailure(components, [&](icalcomponent* component) { return RemoveItems(component); });
}

void CThreadHelper::LeaveUnfinished(icalcomponent* stopped, const CIcalComponentArray& untried, bool bSignInRefused)
{
    CUnfinished unfinished;
    unfinished.untried = untried;
    unfinished.signInRefused = bSignInRefused;
    unfinished.kept.insert(untried.begin(), untried.end());
    if (stopped)
        unfinished.kept.insert(stopped);
    m_Unfinished = std::move(unfinished);
}

AsyncOperation* CThreadHelper::Unfinished(CPluginHandler* pHandler, AsyncOperation* operation, bool bAgain)
{
    if (!m_Unfinished)
    {
        if (bAgain)
            return operation;
        delete operation;
        return nullptr;
    }
    // After a refused sign-in the editor of the change it stopped at heard so at its first try
    // of the outage (ReportWritten); those it left untried hear it with it.
    if (!bAgain || (m_Unfinished->signInRefused && !m_Retrying))
        for (icalcomponent* component : m_Unfinished->untried)
            TellNotWrittenYet(pHandler->GetName(), CPluginHandler::GetGuid(component));
    CIcalComponentArray kept;
    for (icalcomponent* component : operation->components)
        if (m_Unfinished->kept.count(component))
            kept.push_back(component);
        else
            icalcomponent_free(component);
    m_Unfinished.reset();
    operation->components = std::move(kept);
    if (!operation->components.empty())
        return operation;
    delete operation;
    return nullptr;
}

std::vector<wxString> CThreadHelper::RemovalKeys(icalcomponent* pIcalComponent)
{
    std::vector<wxString> keys{COffline::GetFullID(pIcalComponent)};
    icalcomponent* removal = icalcomponent_new_clone(pIcalComponent);
    BeforeOfflineWrite(removal);
    const wxString kept = COffline::GetFullID(removal);
    icalcomponent_free(removal);
    if (kept != keys.front())
        keys.push_back(kept);
    return keys;
}

void CThreadHelper::NoteRemovalsDone(const AsyncOperation* operation, uint32_t result, COffline* pOffline)
{
    if (!pOffline || operation->type != ASYNC_OPERATION_TYPE_REMOVE)
        return;
    // What Unfinished will keep of it is not done; a failure keeps nothing unless it was the
    // connection or the sign-in.
    const bool again = result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED;
    for (icalcomponent* component : operation->components)
    {
        const bool kept = result != SOURCE_RESULT_OK && (m_Unfinished ? m_Unfinished->kept.count(component) > 0 : again);
        if (!kept)
            for (const wxString& key : RemovalKeys(component))
                m_RemovalsDone.push_back(key);
    }
}

void CThreadHelper::ForgetRemovalsDone(COffline* pOffline, bool bPutBack)
{
    // A source that sends the pass's changes at its end has put them back when that failed.
    if (pOffline && !bPutBack)
        for (const wxString& key : m_RemovalsDone)
            pOffline->ForgetRemoval(key);
    m_RemovalsDone.clear();
    if (pOffline)
        pOffline->SaveChanges(m_RemoveCompletedTasks);
}

void CThreadHelper::QueuePendingRemovals(CPluginHandler* pHandler, COffline* pOffline)
{
    if (!pOffline)
        return;
    CIcalComponentArray removals = pOffline->PendingRemovals();
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
        pHandler->PrependOperation(true, new AsyncOperation(ASYNC_OPERATION_TYPE_REMOVE, CIcalComponentArray{*it}));
    if (!removals.empty())
        pHandler->LogArgs(2, "%i removals not sent before the last quit are queued again.",
                          static_cast<int>(removals.size()));
}
