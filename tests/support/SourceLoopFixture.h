#pragma once
// The fixture of an online source's tests under the real sync loop: the program's clock, the
// source's settings and its handler started as at a start of the program, the loop driven by
// the clock, the written-item reports, and what the store holds by what the source handed over
// (an item the user removed is gone from it at once, as the store takes it out before it
// queues the removal). A source's fixture derives from it and adds its fake service; the
// handler ends at TearDown, before the fake does.
#include <algorithm>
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
#include "LoopDriver.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "StoreModel.h"
#include "TempDir.h"
#include "TestClock.h"

template <class Handler> class CSourceLoopFixture : public ::testing::Test
{
protected:
    // name and type: the calendar's and its source type's; steps: the most clock steps a Drive
    // takes.
    CSourceLoopFixture(const char* name, const char* type, int steps = 4000) : m_Name(name), m_Type(type), m_Steps(steps)
    {
    }

    void TearDown() override { m_Handler.reset(); }

    // The calendar with its thread running: a start of the program (enabled first when the
    // fixture says so).
    void Start()
    {
        m_Handler.reset();
        m_Handler = std::make_unique<Handler>(m_Config.get(), m_Name, m_Type);
        if (m_EnableOnStart)
            m_Handler->SetEnabled(true);
        m_Handler->Initialize(nullptr);
        ASSERT_NE(m_Handler->GetThread(), nullptr);
    }

    bool Drive(const std::function<bool()>& done)
    {
        return DriveLoop(m_Clock, [&] { return m_Handler ? m_Handler->GetThread() : nullptr; }, done, m_Steps);
    }

    // A pass of the loop asked for with that operation, driven until reads() (the reads the
    // service was asked for) grew and the pass is over.
    bool Pass(ASYNC_OPERATION_TYPE type, const std::function<size_t()>& reads)
    {
        const size_t readsBefore = reads();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        m_Handler->CreateOperation(true, type, CIcalComponentArray());
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return reads() > readsBefore && statuses.size() > passes && statuses.back() == 0;
        });
    }

    // A read the store asks for (the last-read time forgotten), driven until its pass is over.
    bool StoreRead()
    {
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        if (!m_Handler->Read())
            return false;
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return statuses.size() > passes && statuses.back() != 2;
        });
    }

    // The program ends and starts again, and the calendar is read: driven until that pass is
    // over; the recorder and the store then hold only what came since.
    void StartAgainAndRead()
    {
        m_Handler.reset();
        m_Seen.clear();
        m_Forgotten.clear();
        m_Recorder.Clear();
        Start();
        ASSERT_TRUE(StoreRead());
    }

    // Forgets what was recorded but for the store.
    void ClearRecorder()
    {
        for (const auto& component : m_Recorder.AddedComponents())
            m_Seen.push_back(component);
        m_Recorder.Clear();
    }

    // What the store holds, by UID (CStoreModel::Store); a removed item that the source then
    // hands over as deleted through the store (0x8004) is the source's again.
    std::map<wxString, std::string> Store()
    {
        std::vector<CSourceApiRecorder::Component> all = m_Seen;
        for (const auto& component : m_Recorder.AddedComponents())
            all.push_back(component);
        for (const auto& component : all)
            if (component.flags == 0x8004)
                m_Forgotten.erase(component.uid);
        return CStoreModel::Store(all, std::vector<wxString>(m_Forgotten.begin(), m_Forgotten.end()));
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

    // The store's and the offline copy's items (of the fixture's kind) by their summaries.
    Summaries StoreSummaries() { return CStoreModel::Of(Store()); }
    Summaries OfflineSummaries() { return CStoreModel::OfCopy(OfflineText(), m_Kind); }

    std::string OfflineText() { return CTempDir::ReadFile(m_Handler->GetOfflineCopy()); }

    // The offline copy's items of that kind, each as describe sees it.
    template <class Seen> std::map<wxString, Seen> OfflineView(icalcomponent_kind kind, Seen (*describe)(icalcomponent*))
    {
        std::map<wxString, Seen> view;
        icalcomponent* calendar = icalparser_parse_string(OfflineText().c_str());
        for (icalcomponent* item = calendar ? icalcomponent_get_first_component(calendar, kind) : nullptr; item;
             item = icalcomponent_get_next_component(calendar, kind))
            view[wxString::FromUTF8(icalcomponent_get_uid(item))] = describe(item);
        if (calendar)
            icalcomponent_free(calendar);
        return view;
    }

    // Nothing in the offline copy waits for upload, nor any removal to be sent.
    void ExpectNothingWaiting()
    {
        EXPECT_EQ(OfflineText().find("UPLOAD-PENDING"), std::string::npos);
        EXPECT_EQ(OfflineText().find("REMOVE-PENDING"), std::string::npos);
    }

    // The service (its items by their summaries), the store and the offline copy hold the same
    // items, none of them waiting.
    void ExpectInStepWith(const Summaries& service)
    {
        EXPECT_EQ(StoreSummaries(), service);
        EXPECT_EQ(OfflineSummaries(), service);
        ExpectNothingWaiting();
    }

    // Changed now, as the editor leaves an item it saves.
    static icalcomponent* Touched(icalcomponent* component) { return CStoreModel::Touched(component); }

    // A task of the user's (last changed on 1 March 2024) with more content lines, each ended by
    // "\r\n".
    static icalcomponent* NewTask(const std::string& uid, const std::string& summary, const std::string& more = "")
    {
        return icalcomponent_new_from_string(("BEGIN:VTODO\r\nUID:" + uid + "\r\nSUMMARY:" + summary +
                                              "\r\nLAST-MODIFIED:20240301T000000Z\r\n" + more + "END:VTODO\r\n")
                                                 .c_str());
    }

    // The user's removal of the copy's item under the key, kept as the loop keeps it until it
    // went.
    static void KeepRemovalOf(COffline& offline, const wxString& key)
    {
        icalcomponent* removed = icalcomponent_new_clone(offline.GetComponent(key));
        offline.KeepRemoval(removed);
        icalcomponent_free(removed);
    }

    // The program's clock a second ago, in UTC: a last-read time before what changes now.
    static icaltimetype SecondAgo()
    {
        return icaltime_from_timet_with_zone(static_cast<time_t>(CClock::NowMillis() / 1000 - 1), 0,
                                             icaltimezone_get_utc_timezone());
    }

    // With the service away: driven until the tray shows the calendar offline and the item of
    // that UID waits in the offline copy.
    bool DriveUntilWaitingOffline(const std::string& uid)
    {
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return !statuses.empty() && statuses.back() == 1 && OfflineText().find("UID:" + uid) != std::string::npos;
        });
    }

    // The store's copy of that item, changed by change and stamped now, owned by the caller (null
    // when the store has none).
    icalcomponent* Edited(const wxString& uid, const std::function<void(icalcomponent*)>& change)
    {
        return CStoreModel::Edited(Store(), uid, change);
    }

    // Hands the components to the calendar as the flush does, one batch each (or all in one),
    // and frees them; a removed one leaves the store first.
    void Write(std::vector<icalcomponent*> components, bool remove = false, bool oneBatch = false)
    {
        for (icalcomponent* component : components)
        {
            ASSERT_NE(component, nullptr);
            if (remove)
                m_Forgotten.insert(CPluginHandler::GetGuid(component));
        }
        if (oneBatch)
        {
            EXPECT_TRUE(remove ? m_Handler->Remove(components) : m_Handler->Write(components));
        }
        for (icalcomponent* component : components)
        {
            if (!oneBatch)
            {
                EXPECT_TRUE(remove ? m_Handler->Remove({component}) : m_Handler->Write({component}));
            }
            icalcomponent_free(component);
        }
    }

    // A service of the tests as AwayAndBack sees it.
    struct CAwayService
    {
        std::function<bool()> stop, start;      // refuses connections; takes them again
        std::function<size_t()> requests;       // how many requests it was sent
        std::function<Summaries()> summaries;   // its items by their summaries
    };

    // The calendar shows the service's items oneUid and twoUid, in step with it. The program
    // starts again while the service cannot be reached: the copy shows the calendar. Meanwhile
    // one is edited ("One away"), a new item "Three" ("local-1") saved and two removed: they wait
    // in the copy, nothing is sent and no editor is told. Once the service is back each change
    // reaches it, reported written. edit(uid, summary): the store's item with a new summary;
    // make(uid, summary): a new item (both owned by the caller).
    void AwayAndBack(const CAwayService& service, const wxString& oneUid, const wxString& twoUid,
                     const std::function<icalcomponent*(const wxString&, const char*)>& edit,
                     const std::function<icalcomponent*(const char*, const char*)>& make)
    {
        const Summaries before = service.summaries();
        ExpectInStepWith(before);
        const size_t requests = service.requests();

        ASSERT_TRUE(service.stop());
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
        EXPECT_EQ(StoreSummaries(), before);

        Write({edit(oneUid, "One away"), make("local-1", "Three")});
        Write({edit(twoUid, "Two")}, true);
        const Summaries waiting = {{oneUid, "One away"}, {"local-1", "Three"}};
        ASSERT_TRUE(Drive([&] { return OfflineSummaries() == waiting; }));
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(service.requests(), requests);

        ASSERT_TRUE(service.start());
        ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
        for (const auto& report : Reports())
            EXPECT_TRUE(report.first) << report.second;
    }

    // The written-item reports: (success, UID) in order.
    std::vector<std::pair<bool, wxString>> Reports() { return CStoreModel::Reports(m_Recorder); }

    // The store shows editUid and removeUid. The service goes away (stop); an edit of the one
    // and the removal of the other are handed over and tried, and the program ends with them
    // unsent, its last try finding the service away too. It starts again with the service back
    // (start) and the calendar is read: the edit reaches the service, and the removed item is
    // gone from it (held: the service's items by their summaries), from the store, and from the
    // offline copy when there is one, with nothing left waiting there.
    void ExpectChangesAQuitCouldNotSendToArriveAfterARestart(const std::function<bool()>& stop,
                                                            const std::function<bool()>& start,
                                                            const std::function<Summaries()>& held,
                                                            const wxString& editUid, const wxString& removeUid,
                                                            bool clockBehind = false)
    {
        ASSERT_EQ(Store().count(editUid), 1u);
        ASSERT_EQ(Store().count(removeUid), 1u);
        ClearRecorder();
        ASSERT_TRUE(stop());
        // Edited after the items were last changed on the service (in 2026), or stamped by a
        // clock behind the service's.
        m_Clock.SetLocal(2026, 6, 1, 12, 0, 0);
        icalcomponent* edit =
            Edited(editUid, [](icalcomponent* item) { icalcomponent_set_summary(item, "Edited before the quit"); });
        icalproperty* stamp = icalcomponent_get_first_property(edit, ICAL_LASTMODIFIED_PROPERTY);
        if (clockBehind && stamp)
            icalproperty_set_lastmodified(stamp, icaltime_from_string("20250601T120000Z"));
        Write({edit});
        Write({Edited(removeUid, [](icalcomponent*) {})}, true);
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return !statuses.empty() && statuses.back() == 1 && m_Handler->GetOperationCount(false) == 0;
        }));
        const bool copy = !OfflineText().empty();
        m_Handler.reset();
        ASSERT_TRUE(start());
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        ASSERT_TRUE(Drive([&] {
            const Summaries service = held();
            return !service.count(removeUid) && service.count(editUid) && service.at(editUid) == "Edited before the quit";
        })) << ::testing::PrintToString(held());
        ASSERT_TRUE(StoreRead());
        const Summaries service = held();
        EXPECT_EQ(StoreSummaries(), service);
        if (copy)
        {
            EXPECT_EQ(OfflineSummaries(), service);
            ExpectNothingWaiting();
        }
    }

    // An edit of the item, then its removal, each handed over while the service is away (stop)
    // and driven through three tries, then with the service back (start) until it arrived: the
    // editor hears once that it is not written yet and then that it is, and the user is shown
    // nothing, or with shown one message per outage that holds that text. held: whether the
    // service holds the item.
    void ExpectEachChangeToldOnceThroughAnOutage(const wxString& uid, const std::function<bool()>& stop,
                                                 const std::function<bool()>& start, const std::function<bool()>& held,
                                                 const char* shown = nullptr)
    {
        typedef std::vector<std::pair<bool, wxString>> Told;
        for (const bool remove : {false, true})
        {
            SCOPED_TRACE(remove ? "a removal" : "an edit");
            ClearRecorder();
            ASSERT_TRUE(stop());
            Write({Edited(uid, [](icalcomponent* item) { icalcomponent_set_summary(item, "Changed while away"); })},
                  remove);
            ASSERT_TRUE(Drive([&] {
                const auto statuses = TrayStatusCodes(m_Recorder);
                return std::count(statuses.begin(), statuses.end(), 1) >= 3;
            }));
            EXPECT_EQ(Reports(), (Told{{false, uid}}));
            ASSERT_TRUE(start());
            ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
            EXPECT_EQ(Reports(), (Told{{false, uid}, {true, uid}}));
            EXPECT_EQ(held(), !remove);
            const auto messages = m_Recorder.Messages();
            ASSERT_EQ(messages.size(), shown ? 1U : 0U);
            if (shown)
            {
                EXPECT_TRUE(messages[0].text.Contains(shown)) << messages[0].text;
            }
        }
    }

    CSourceApiRecorder m_Recorder;
    CTestClock m_Clock;
    std::unique_ptr<wxFileConfig> m_Config;
    std::unique_ptr<Handler> m_Handler;
    std::vector<CSourceApiRecorder::Component> m_Seen;   // handed over before the last ClearRecorder
    std::set<wxString> m_Forgotten;                      // removed by the user, not yet by the source
    bool m_EnableOnStart = false;
    icalcomponent_kind m_Kind = ICAL_VEVENT_COMPONENT;   // what the offline copy's summaries are of

private:
    const char* m_Name;
    const char* m_Type;
    int m_Steps;
};
