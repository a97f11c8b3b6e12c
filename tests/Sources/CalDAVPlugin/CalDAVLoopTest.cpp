// A CalDAV calendar on Radicale under the real sync loop, driven by the program's clock: what
// an editor waiting for a change hears while the server is away and once it is back.
#include <string>

#include <gtest/gtest.h>

#include "CalDAVTestCalendar.h"
#include "SourceLoopFixture.h"

namespace
{
class CalDAVLoopTest : public CSourceLoopFixture<CCalDAVHandler>
{
protected:
    CalDAVLoopTest() : CSourceLoopFixture("Work", c_Type) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start()) << m_Server.Log();
        ASSERT_TRUE(m_Server.MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO"));
        ASSERT_TRUE(m_Server.StoreItem("/alice/work/", "one.ics", Item("one", "VEVENT", "One")));
        CCalendar::Options o;
        o.url = m_Server.Url("/");
        o.calendar = "Work";
        // Radicale never answers "Expect: 100-continue": without this each upload waits a second.
        o.dontSendContinue = true;
        m_Config = CCalendar::Config(o);
    }

    CRadicaleServer m_Server;
};
}   // namespace

// Radicale stopped while an edit, and then a removal, waits: it is tried again at every pass,
// its editor hears once that it is not written yet, and then that it is, once it arrives.
TEST_F(CalDAVLoopTest, AChangeWaitingForTheServerIsToldOnceAndAgainWhenItArrives)
{
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return Store().count("one") == 1; }));
    ExpectEachChangeToldOnceThroughAnOutage(
        "one",
        [&] {
            m_Server.Stop();
            return true;
        },
        [&] { return m_Server.Start(); }, [&] { return !m_Server.GetItem("/alice/work/one.ics").empty(); });
}

// An edit and a removal wait while Radicale is stopped, and the program ends before it is back,
// with an offline copy and without one. At the next start, with Radicale back, both reach it
// and the removed item stays removed everywhere; also an edit stamped by a clock behind the
// server's, as nobody changed the item there since the version it was made from.
TEST_F(CalDAVLoopTest, ChangesTheQuitCouldNotSendArriveAfterARestart)
{
    auto held = [&] {
        Summaries items;
        for (const std::string& name : m_Server.StoredNames("/alice/work/"))
            for (const auto& item : CStoreModel::OfCopy(m_Server.GetItem("/alice/work/" + name)))
                items.insert(item);
        return items;
    };
    struct Case
    {
        const char* name;
        bool copy;
        bool clockBehind;
    };
    for (const Case& c : {Case{"without an offline copy", false, false}, Case{"with an offline copy", true, false},
                          Case{"with an offline copy, by a clock behind the server's", true, true}})
    {
        SCOPED_TRACE(c.name);
        const bool copy = c.copy;
        ASSERT_TRUE(m_Server.PutItem("/alice/work/one.ics", Item("one", "VEVENT", "One")));
        ASSERT_TRUE(m_Server.PutItem("/alice/work/two.ics", Item("two", "VEVENT", "Two")));
        m_Config->Write("CalDAV Calendar/Work/KeepOfflineCopy", copy);
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        ASSERT_TRUE(Drive([&] { return Store().count("one") == 1 && Store().count("two") == 1; }));
        ExpectChangesAQuitCouldNotSendToArriveAfterARestart(
            [&] {
                m_Server.Stop();
                return true;
            },
            [&] { return m_Server.Start(); }, held, "one", "two", c.clockBehind);
        m_Handler.reset();
    }
}
