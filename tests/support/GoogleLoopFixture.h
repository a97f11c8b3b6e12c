#pragma once
// The fixture of a Google source's tests under the real sync loop: the fake Google with a
// deployment that names it, the program's clock, the source's settings and its handler started
// as at a start of the program, the loop driven by the clock, the written-item reports, and
// what the store holds by what the source handed over (an item the user removed is gone from
// it at once, as the store takes it out before it queues the removal).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/fileconf.h>

#include "Application/Core/Clock.h"
#include "FakeGoogle.h"
#include "GoogleTestKit.h"
#include "LoopDriver.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "StoreModel.h"
#include "TempDir.h"
#include "TestClock.h"

template <class Handler> class CGoogleLoopFixture : public ::testing::Test
{
protected:
    // name and type: the calendar's and its source type's; readPath: the path a read asks for.
    CGoogleLoopFixture(const char* name, const char* type, std::string readPath)
        : m_Deployment(&m_Google.Server()), m_Name(name), m_Type(type), m_ReadPath(std::move(readPath))
    {
    }

    // The calendar with its thread running: a start of the program.
    void Start()
    {
        m_Handler.reset();
        m_Handler = std::make_unique<Handler>(m_Config.get(), m_Name, m_Type);
        m_Handler->Initialize(nullptr);
        ASSERT_NE(m_Handler->GetThread(), nullptr);
    }

    bool Drive(const std::function<bool()>& done)
    {
        return DriveLoop(m_Clock, [&] { return m_Handler->GetThread(); }, done, 4000);
    }

    // A poll, driven until its read has been answered and the pass is over.
    bool Poll()
    {
        const size_t reads = m_Google.Requests("GET", m_ReadPath).size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return m_Google.Requests("GET", m_ReadPath).size() > reads && statuses.size() > passes &&
                   statuses.back() == 0;
        });
    }

    // Forgets what was recorded but for the store.
    void ClearRecorder()
    {
        for (const auto& component : m_Recorder.AddedComponents())
            m_Seen.push_back(component);
        m_Recorder.Clear();
    }

    // What the store holds, by UID: each component the source handed over replaces the one of
    // its UID; one handed over as deleted, or removed by the user, is gone.
    std::map<wxString, std::string> Store()
    {
        std::vector<CSourceApiRecorder::Component> all = m_Seen;
        for (const auto& component : m_Recorder.AddedComponents())
            all.push_back(component);
        std::map<wxString, std::string> store;
        for (const auto& component : all)
        {
            if (component.flags == -1 || (component.flags & 4))
                store.erase(component.uid);
            else
                store[component.uid] = component.ical;
            if (m_Forgotten.count(component.uid) && component.flags == 0x8004)
                m_Forgotten.erase(component.uid);
        }
        for (const wxString& uid : m_Forgotten)
            store.erase(uid);
        return store;
    }

    // The store's items, each as describe sees it.
    template <class Seen> std::map<wxString, Seen> StoreView(Seen (*describe)(icalcomponent*))
    {
        std::map<wxString, Seen> view;
        for (const auto& entry : Store())
        {
            icalcomponent* component = icalcomponent_new_from_string(entry.second.c_str());
            view[entry.first] = describe(component);
            icalcomponent_free(component);
        }
        return view;
    }

    // The offline copy's items of that kind, each as describe sees it.
    template <class Seen> std::map<wxString, Seen> OfflineView(icalcomponent_kind kind, Seen (*describe)(icalcomponent*))
    {
        std::map<wxString, Seen> view;
        const std::string text = CTempDir::ReadFile(m_Handler->GetOfflineCopy());
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        for (icalcomponent* item = calendar ? icalcomponent_get_first_component(calendar, kind) : nullptr; item;
             item = icalcomponent_get_next_component(calendar, kind))
            view[wxString::FromUTF8(icalcomponent_get_uid(item))] = describe(item);
        if (calendar)
            icalcomponent_free(calendar);
        return view;
    }

    // Nothing in the offline copy waits for upload.
    void ExpectNothingWaiting()
    {
        EXPECT_EQ(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);
    }

    // Changed now, as the editor leaves an item it saves.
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

    // The store's copy of that item, changed by change and stamped now, owned by the caller (null
    // when the store has none).
    icalcomponent* Edited(const wxString& uid, const std::function<void(icalcomponent*)>& change)
    {
        return CStoreModel::Edited(Store(), uid, change);
    }

    // Hands the components to the calendar one by one as the flush does, and frees them.
    void Write(std::vector<icalcomponent*> components, bool remove = false)
    {
        for (icalcomponent* component : components)
        {
            ASSERT_NE(component, nullptr);
            if (remove)
                m_Forgotten.insert(CPluginHandler::GetGuid(component));
            EXPECT_TRUE(remove ? m_Handler->Remove({component}) : m_Handler->Write({component}));
            icalcomponent_free(component);
        }
    }

    // The written-item reports: (success, UID) in order.
    std::vector<std::pair<bool, wxString>> Reports()
    {
        std::vector<std::pair<bool, wxString>> reports;
        for (const auto& report : m_Recorder.WrittenReports())
            reports.emplace_back(report.success, report.id);
        return reports;
    }

    CSourceApiRecorder m_Recorder;
    CTestClock m_Clock;
    CFakeGoogle m_Google;
    CGoogleDeployment m_Deployment;
    std::unique_ptr<wxFileConfig> m_Config;
    std::unique_ptr<Handler> m_Handler;
    std::vector<CSourceApiRecorder::Component> m_Seen;   // handed over before the last ClearRecorder
    std::set<wxString> m_Forgotten;                      // removed by the user, not yet by the source

private:
    const char* m_Name;
    const char* m_Type;
    std::string m_ReadPath;
};
