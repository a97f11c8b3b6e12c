#pragma once
// What the sync tests of the online sources read back from a run under the loop: the store as
// the source's hand-overs left it, the summaries of its items and of an offline copy's file,
// the written-item reports, and an item touched as the editor leaves one it saves.
// Header-only; every function takes what it reads.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <libical/ical.h>
#include <wx/string.h>

#include "Application/Core/Clock.h"
#include "SourceApiRecorder.h"

// UID -> SUMMARY.
typedef std::map<wxString, wxString> Summaries;

class CStoreModel
{
public:
    // UID -> item text: each component handed over replaces the one of its UID, one handed over
    // as deleted (or removed through the store) is gone; the UIDs the program itself took out
    // of the store when the user removed them go too.
    static std::map<wxString, std::string> Store(const std::vector<CSourceApiRecorder::Component>& handed,
                                                 const std::vector<wxString>& removed = {})
    {
        std::map<wxString, std::string> store;
        for (const auto& component : handed)
        {
            if (component.flags == -1 || (component.flags & 4))
                store.erase(component.uid);
            else
                store[component.uid] = component.ical;
        }
        for (const wxString& uid : removed)
            store.erase(uid);
        return store;
    }

    static Summaries Of(const std::map<wxString, std::string>& store)
    {
        Summaries summaries;
        for (const auto& entry : store)
        {
            icalcomponent* component = icalcomponent_new_from_string(entry.second.c_str());
            summaries[entry.first] = wxString::FromUTF8(component ? icalcomponent_get_summary(component) : "");
            if (component)
                icalcomponent_free(component);
        }
        return summaries;
    }

    // The items of that kind in an offline copy's text.
    // Whether an offline copy's component is a removal waiting to be sent.
    static bool IsWaitingRemoval(icalcomponent* item)
    {
        for (icalproperty* p = icalcomponent_get_first_property(item, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(item, ICAL_X_PROPERTY))
            if (std::string(icalproperty_get_x_name(p)) == "X-TOSKAVELIN-OFFLINE" &&
                std::string(icalproperty_get_x(p) ? icalproperty_get_x(p) : "") == "REMOVE-PENDING")
                return true;
        return false;
    }

    static Summaries OfCopy(const std::string& text, icalcomponent_kind kind = ICAL_VEVENT_COMPONENT)
    {
        Summaries summaries;
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        for (icalcomponent* item = calendar ? icalcomponent_get_first_component(calendar, kind) : nullptr; item;
             item = icalcomponent_get_next_component(calendar, kind))
            // A removal waiting to be sent is no item of the copy's.
            if (!IsWaitingRemoval(item))
                summaries[wxString::FromUTF8(icalcomponent_get_uid(item))] = wxString::FromUTF8(icalcomponent_get_summary(item));
        if (calendar)
            icalcomponent_free(calendar);
        return summaries;
    }

    // The written-item reports: (success, UID) in order.
    static std::vector<std::pair<bool, wxString>> Reports(CSourceApiRecorder& recorder)
    {
        std::vector<std::pair<bool, wxString>> reports;
        for (const auto& report : recorder.WrittenReports())
            reports.emplace_back(report.success, report.id);
        return reports;
    }

    // The store's copy of that item changed by change and stamped now, owned by the caller
    // (null when the store has none).
    static icalcomponent* Edited(const std::map<wxString, std::string>& store, const wxString& uid,
                                 const std::function<void(icalcomponent*)>& change)
    {
        const auto found = store.find(uid);
        if (found == store.end())
            return nullptr;
        icalcomponent* component = icalcomponent_new_from_string(found->second.c_str());
        change(component);
        return Touched(component);
    }

    // Changed now (LAST-MODIFIED of the program's clock), as the editor leaves an item it saves.
    static icalcomponent* Touched(icalcomponent* component)
    {
        const icaltimetype now = icaltime_from_timet_with_zone(static_cast<time_t>(CClock::NowSeconds()), 0,
                                                               icaltimezone_get_utc_timezone());
        while (icalproperty* old = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY))
        {
            icalcomponent_remove_property(component, old);
            icalproperty_free(old);
        }
        icalcomponent_add_property(component, icalproperty_new_lastmodified(now));
        return component;
    }
};
