#pragma once
// CMicrosoftToDoConvert: a Microsoft Graph To Do task (one "todoTask" JSON object) to a VTODO
// and back, and one checklist item of a task to a sub-task VTODO and back.
//
// Identity: a task or checklist item read from the service has the UID
// "MICROSOFT-TODO-<Graph id>"; a sub-task also carries RELATED-TO with its parent task's UID.
// The program's own data of a task (alarm sound, last alarm acknowledgement, URL, location,
// manual position) travels in the open extension "Net.Toskavelin", as for Office 365 events.
//
// Reminders: Graph keeps a task's reminder as a time of its own; the program keeps it as a
// trigger relative to the start of the due day. The reminder is written as the due day's
// midnight in the configured zone plus the trigger, as a wall clock in that zone, and read back
// as the difference of the two wall clocks there, so a trigger survives any number of writes
// and reads, across a clock change too.
//
// Times: as for Office 365 events, with the zone's UTC offset written after the wall clock.
//
// Threads: static, no state; called on the list's sync thread. Every component and JSON value
// returned belongs to the caller.

#include <string>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"

class CPluginHandler;

class CMicrosoftToDoConvert
{
public:
    CMicrosoftToDoConvert() = delete;

    static constexpr const char* c_TaskPrefix = "MICROSOFT-TODO-";
    static constexpr const char* c_TaskPosition = "X-TOSKAVELIN-TASK-POSITION";

    // ---- Tasks ------------------------------------------------------------------------------
    // A new VTODO for the task, or null (logged) when it has no usable id. configuredZone: the
    // list's Windows zone name (may be empty). Checklist items are not read here.
    [[nodiscard]] static icalcomponent* ToIcalEventComponent(const CJSONValue& task, CPluginHandler* handler,
                                                             const wxString& configuredZone);
    // The JSON object to upload. isNew: no "id" is written. "extensions" always holds the one
    // extension object; "isReminderOn" is written whenever it can be known.
    [[nodiscard]] static CJSONValue ToMicrosoftToDoEventComponent(icalcomponent* component, CPluginHandler* handler,
                                                                  bool isNew, const wxString& configuredZone);

    // ---- Checklist items --------------------------------------------------------------------
    // A new sub-task VTODO of the parent for the item at the position (decimal, the caller's
    // order), or null (logged) when the item has no usable id.
    [[nodiscard]] static icalcomponent* ToIcalCheckList(const CJSONValue& item, const wxString& parentUid,
                                                        CPluginHandler* handler, int position);
    // The JSON object to upload: "displayName" from SUMMARY when present, and "isChecked"
    // always, true only for a completed sub-task, so an update re-opens a re-opened item.
    [[nodiscard]] static CJSONValue ToMicrosoftToDoCheckList(icalcomponent* component);

    // ---- Identity ---------------------------------------------------------------------------
    // The Graph id after "MICROSOFT-TODO-" in the UID, or empty.
    [[nodiscard]] static wxString GetId(icalcomponent* component);
    // The Graph path ("/v1.0/...") of the task, or of the checklist item when the component has
    // a RELATED-TO; empty when the component (or its parent) has never been on the service.
    [[nodiscard]] static wxString GetMicrosoftToDoPath(icalcomponent* component, const wxString& listId);

    // ---- Times ------------------------------------------------------------------------------
    // As for Office 365 events, except that with zoneName "UTC" a text ending in "Z" after the
    // seconds ("2026-12-19T10:11:12Z") stays UTC and is not moved into configuredZone.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, bool allDay, CPluginHandler* handler,
                                                const wxString& zoneName, const wxString& configuredZone);
    // "YYYY-MM-DDThh:mm:ss+hhmm": the wall clock in the named zone and the zone's UTC offset
    // then; a date, "UTC" and a name the table does not know give +0000.
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time, const wxString& zoneName);
};
