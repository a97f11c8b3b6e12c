// The control window: the hidden frame, the one-second tick and its one-shot timers, and the
// custom command events queued to it, on a store and settings of the test's own.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>

#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "Application/Core/HeapTrim.h"
#include "Application/Model/QuickAdd.h"

namespace
{
class ControlWindowTest : public ControlWindowFixture
{
};

TEST_F(ControlWindowTest, FrameIsOnePixelFarOffScreenAndNeverShown)
{
    EXPECT_EQ(wxSize(1, 1), m_Window->GetSize());
    EXPECT_EQ(wxPoint(-10000, -10000), m_Window->GetPosition());
    EXPECT_FALSE(m_Window->IsShown());
    EXPECT_TRUE(m_Window->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_TRUE(m_Window->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_EQ("frame", m_Window->GetName());

    m_Window->UpdateTaskbarVisibility();
    EXPECT_FALSE(m_Window->IsShown());
    // A tick puts a moved frame back: from (20, 20) it returns to (-10000, -10000) and stays
    // hidden.
    m_Window->Move(20, 20);
    m_Window->Tick();
    EXPECT_EQ(wxPoint(-10000, -10000), m_Window->GetPosition());
    EXPECT_FALSE(m_Window->IsShown());
    EXPECT_TRUE(m_Window->GetTimer(CControlWindow::TIMER_RESOLUTION_CHECK).GetId() == 311);
}

TEST_F(ControlWindowTest, WithoutAStoreNoTimerDoesAnything)
{
    // Only the context's pointer is cleared. The fixture still owns the store through m_Store,
    // which TearDown uses, so nothing has to be put back.
    m_Context.store = nullptr;
    m_Config->Save(false);
    m_Clock.AdvanceSeconds(86400);   // a new day too
    // With a store, two ticks would be enough to write a single request: the first finds the count
    // at 1, the second finds it unchanged and writes. A count still at 1 after three ticks shows
    // that they did not get as far as the settings.
    for (int i = 0; i < 3; ++i)
        m_Window->HandleTimer(CControlWindow::TIMER_TICK);
    m_Window->HandleTimer(CControlWindow::TIMER_REDRAW);
    EXPECT_EQ(1, m_Config->GetSavePendingCount()) << "not saved";
    EXPECT_TRUE(m_Context.redraws.empty());
    EXPECT_TRUE(m_Context.displayMonths.empty());
}

TEST_F(ControlWindowTest, ComponentStagedInASecondIsFlushedByTheFirstTickOfTheNextSecond)
{
    CCalendarHandler* work = AddCalendar("Work");
    // Whole seconds are what decides here: .100 and .999 below lie in the same second, and the
    // flush is due at .000 of the next.
    const int64_t second = m_Clock.Millis() / 1000;
    m_Clock.SetMillis(second * 1000 + 100);
    Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:staged-1\nDTSTART:20251221T100000Z"), work, 0);
    // GetComponent also finds what is staged, while GetAllComponents holds what a flush has put in
    // the store; the two together tell the states apart.
    ASSERT_NE(nullptr, m_Store->GetComponent("staged-1")) << "staged";
    EXPECT_EQ(0u, m_Store->GetAllComponents().count("staged-1")) << "not in the store before a flush";

    CLogCapture log;
    m_Window->Tick();
    m_Clock.SetMillis(second * 1000 + 999);
    m_Window->Tick();
    log.Flush();
    EXPECT_FALSE(log.Contains("Flushing the components staged")) << "not in the second it was staged";

    // The first tick of the new second flushes. The second tick and the one five seconds later
    // find nothing staged, so the line is logged once, and it names the second of staging rather
    // than the second of the tick.
    m_Clock.SetMillis((second + 1) * 1000);
    m_Window->Tick();
    m_Window->Tick();
    m_Clock.AdvanceSeconds(5);
    m_Window->Tick();
    log.Flush();
    EXPECT_EQ(1, log.Count(wxString::Format("Flushing the components staged until %lld", (long long)second)))
        << log.All();
}

// The end of a source's pass (ok or offline, not the start of one) flushes what it staged at
// once, in the second it was staged, and draws the windows; no tick is waited for.
TEST_F(ControlWindowTest, PassThatEndedIsFlushedAtOnce)
{
    CCalendarHandler* work = AddCalendar("Work");
    struct Row
    {
        int status;
        bool flushed;
    };
    // Status 2 is a pass still synchronising; 0 is one that ended well and 1 one that ended
    // offline.
    const Row rows[] = {{2, false}, {0, true}, {1, true}};
    int n = 0;
    for (const Row& row : rows)
    {
        const std::string uid = "passed-" + std::to_string(n++);
        Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:" + uid + "\nDTSTART:20251221T100000Z"), work, 0);
        m_Context.redraws.clear();
        Toskavelin_SetTrayStatus(row.status, "Work");
        PumpEvents(50);
        EXPECT_EQ(row.flushed ? 1u : 0u, m_Store->GetAllComponents().count(uid)) << row.status;
        EXPECT_EQ(row.flushed, !m_Context.redraws.empty()) << row.status;
        if (!row.flushed)
        {
            // What the synchronising row left staged is flushed by hand, so the next row starts
            // with nothing waiting.
            bool success = true;
            (void)m_Store->FlushComponents(success);
        }
    }
}

// Made before its toolkit window (as the start makes it, so that the calendars read while the
// toolkit sets its theme up), the control window takes what a source's thread queues: the pass's
// end flushes and draws the items, and the tick waits for the window.
TEST_F(ControlWindowTest, WindowMadeBeforeItsFrameTakesWhatASourceQueues)
{
    CCalendarHandler* work = AddCalendar("Work");
    CControlWindow* early = new CControlWindow(CControlWindow::FRAME_LATER);
    // Reports are posted to the context's window, so the early one has to be in place before the
    // source thread starts.
    m_Context.window = early;
    EXPECT_FALSE(early->HasFrame());
    EXPECT_FALSE(early->GetTimer(CControlWindow::TIMER_TICK).IsRunning());
    std::thread source([work] {
        Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:early-1\nDTSTART:20251221T100000Z"), work, 0);
        Toskavelin_SetTrayStatus(0, "Work");
    });
    // After the join both calls are done and the status waits in the queue, so the outcome does
    // not depend on how fast the thread ran.
    source.join();
    EXPECT_TRUE(PumpUntil([&] { return m_Store->GetAllComponents().count("early-1") == 1; }, 30000));
    EXPECT_EQ(1, early->GetHandledCount(CUSTOM_EVENT_STATUS));
    EXPECT_FALSE(m_Context.redraws.empty()) << "the pass's items are drawn";
    EXPECT_FALSE(early->HasFrame());

    early->CreateFrame();
    EXPECT_TRUE(early->HasFrame());
    EXPECT_TRUE(early->GetTimer(CControlWindow::TIMER_TICK).IsRunning());
    EXPECT_EQ(wxSize(1, 1), early->GetSize());
    EXPECT_FALSE(early->IsShown());
    early->CreateFrame();   // once only
    EXPECT_TRUE(early->HasFrame());
    early->GetTimer(CControlWindow::TIMER_TICK).Stop();
    // The context points back to the fixture's window before the early one goes, so nothing
    // reaches a destroyed window through it.
    m_Context.window = m_Window;
    early->Destroy();
    // Destroy() leaves the deletion to the event loop; pumping here lets it happen while the store
    // and the context are still in place.
    PumpEvents(10);
}

// The start's backup waits for the start's items: it begins once, after the first flush that
// changed the store has been drawn, at the latest when its timer fires, or when the program quits
// before either.
TEST_F(ControlWindowTest, StartupBackupBeginsOnceTheStartsItemsAreDrawn)
{
    CCalendarHandler* work = AddCalendar("Work");
    wxTimer& latest = m_Window->GetTimer(CControlWindow::TIMER_STARTUP_BACKUP);
    m_Window->ScheduleStartupBackup(3);
    EXPECT_TRUE(latest.IsRunning());
    EXPECT_TRUE(latest.IsOneShot());
    EXPECT_EQ(CControlWindow::c_StartupBackupLatestMs, latest.GetInterval());
    // A flush with nothing staged and a tick in a later second are both no sign that items were
    // read, so neither may begin the backup.
    m_Window->FlushStagedItems();
    m_Clock.AdvanceSeconds(2);
    m_Window->Tick();
    EXPECT_TRUE(m_Context.backups.empty()) << "nothing was read yet";

    Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:read\nDTSTART:20251221T100000Z"), work, 0);
    m_Context.redraws.clear();
    m_Window->FlushStagedItems();
    EXPECT_EQ(1u, m_Context.redraws.size());
    ASSERT_EQ(1u, m_Context.backups.size());
    EXPECT_EQ(m_Dir.Path() + "/backup/", m_Context.backups[0].first);
    EXPECT_EQ(3, m_Context.backups[0].second);
    EXPECT_FALSE(latest.IsRunning());
    // Tries three ways in again after the backup has begun: a flush that changes the store, the
    // timer's handler and the direct call. The count has to stay at 1.
    Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:later\nDTSTART:20251222T100000Z"), work, 0);
    m_Window->FlushStagedItems();
    m_Window->HandleTimer(CControlWindow::TIMER_STARTUP_BACKUP);
    m_Window->BeginStartupBackup();
    EXPECT_EQ(1u, m_Context.backups.size()) << "one backup a start";

    // Scheduling again arms a new backup, which the loop sets off without a flush, once by the
    // timer's handler and once by the direct call.
    for (const bool byTimer : {true, false})
    {
        m_Context.backups.clear();
        m_Window->ScheduleStartupBackup(2);
        if (byTimer)
            m_Window->HandleTimer(CControlWindow::TIMER_STARTUP_BACKUP);
        else
            m_Window->BeginStartupBackup();   // the quit
        ASSERT_EQ(1u, m_Context.backups.size()) << byTimer;
        EXPECT_EQ(2, m_Context.backups[0].second);
        EXPECT_FALSE(latest.IsRunning());
    }

    m_Context.backups.clear();
    // With a count of 0 the timer is not started, and the direct call at quitting then has nothing
    // to begin.
    m_Window->ScheduleStartupBackup(0);   // automatic backups are off
    EXPECT_FALSE(latest.IsRunning());
    m_Window->BeginStartupBackup();
    EXPECT_TRUE(m_Context.backups.empty());
}

// Work kept off the way to the start's first items runs once, from the event loop: after a
// calendar's pass ended (ok or offline) and what it read was drawn, at once when one ended
// before, or when its latest time came; a pass still synchronising does not count.
TEST_F(ControlWindowTest, WorkAfterTheStartRunsOnceAPassEndedAndItsItemsWereDrawn)
{
    CCalendarHandler* work = AddCalendar("Work");
    wxTimer& latest = m_Window->GetTimer(CControlWindow::TIMER_AFTER_START);
    std::vector<std::string> runs;
    // The number of redraws seen at the moment the work ran, which is how the test learns whether
    // the drawing came first.
    size_t redrawsSeen = 0;
    const auto after = [&](const std::string& name) {
        // The name is copied into the inner lambda because the parameter is gone when the work
        // runs; the rest is captured by reference and lives as long as the test.
        return [&, name] {
            runs.push_back(name);
            redrawsSeen = m_Context.redraws.size();
        };
    };

    m_Window->AfterStartDrawn(after("by the latest time"));
    EXPECT_TRUE(latest.IsRunning());
    EXPECT_TRUE(latest.IsOneShot());
    EXPECT_EQ(CControlWindow::c_AfterStartLatestMs, latest.GetInterval());
    PumpEvents(10);
    EXPECT_TRUE(runs.empty()) << "no pass has ended";
    m_Window->HandleTimer(CControlWindow::TIMER_AFTER_START);
    EXPECT_TRUE(runs.empty()) << "run from the event loop";
    PumpEvents(10);
    EXPECT_EQ(std::vector<std::string>{"by the latest time"}, runs);
    EXPECT_FALSE(latest.IsRunning());

    runs.clear();
    m_Window->AfterStartDrawn(after("by a pass"));
    Toskavelin_SetTrayStatus(2, "Work");   // synchronising
    PumpEvents(10);
    EXPECT_TRUE(runs.empty()) << "the pass goes on";
    Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:read\nDTSTART:20251221T100000Z"), work, 0);
    m_Context.redraws.clear();
    Toskavelin_SetTrayStatus(1, "Work");   // ended offline
    PumpEvents(10);
    EXPECT_EQ(std::vector<std::string>{"by a pass"}, runs);
    // The count was cleared to 0 and the pass's flush adds 1 before the work runs; work that ran
    // ahead of the drawing would have noted 0.
    EXPECT_EQ(1u, redrawsSeen) << "after the pass's items were drawn";
    EXPECT_FALSE(latest.IsRunning());
    Toskavelin_SetTrayStatus(0, "Work");
    m_Window->HandleTimer(CControlWindow::TIMER_AFTER_START);
    PumpEvents(10);
    EXPECT_EQ(1u, runs.size()) << "once";

    runs.clear();
    // A pass has already ended in this window, so this work is queued at once instead of waiting
    // for another, and no timer is left running for it.
    m_Window->AfterStartDrawn(after("a pass ended before"));
    EXPECT_TRUE(runs.empty()) << "run from the event loop";
    PumpEvents(10);
    EXPECT_EQ(std::vector<std::string>{"a pass ended before"}, runs);
    EXPECT_FALSE(latest.IsRunning());
}

TEST_F(ControlWindowTest, SettingsAreSavedOnceTheyStoppedChangingForOneTick)
{
    m_Config->Save(false);
    m_Window->Tick();
    EXPECT_EQ(1, m_Config->GetSavePendingCount()) << "changed during the last tick";
    m_Config->Save(false);   // another request the next second
    m_Window->Tick();
    // Traced through the ticks: the count went from 1 to 2, which puts the writing off; the next
    // tick finds it still at 2, writes the file and brings the count to 0.
    EXPECT_EQ(2, m_Config->GetSavePendingCount());
    m_Window->Tick();
    EXPECT_EQ(0, m_Config->GetSavePendingCount()) << "one quiet tick: written";
    // Reads the file itself, since a count of 0 alone would not show that anything reached the
    // disk.
    EXPECT_NE(std::string::npos, CTempDir::ReadFile(SettingsFile()).find("EventsInTray"));
    m_Window->Tick();
    EXPECT_EQ(0, m_Config->GetSavePendingCount());
}

// The memory a load's flush and the work after it left free goes back to the system once, a
// tick after the tick that followed the flush (the alarm window's tick of that second has run
// too), whether the flush came from a source's end or from a tick; a flush that took nothing
// gives nothing back.
TEST_F(ControlWindowTest, MemoryFreedAfterALoadGoesBackOnceItsWorkIsOver)
{
    CCalendarHandler* work = AddCalendar("Work");
    struct Row
    {
        const char* name;
        bool flushedByTick;
        int ticksBefore;   // ticks after the flush's own that pass without a give-back
    };
    // A flush by a source's end lies outside a tick, so one tick passes quietly and the second
    // gives back. A flush by the tick counts its own tick as the quiet one, so the very next tick
    // gives back.
    const Row rows[] = {{"a source's end", false, 1}, {"the tick", true, 0}};
    int item = 0;
    for (const Row& row : rows)
    {
        m_Window->Tick();
        m_Window->Tick();   // whatever an earlier flush asked for is done
        const unsigned before = CHeapTrim::GivenBack();
        m_Clock.AdvanceSeconds(1);
        const std::string uid = "loaded-" + std::to_string(++item);
        Toskavelin_AddComponent(ParseComponent("VEVENT", "UID:" + uid + "\nDTSTART:20251221T100000Z"), work, 0);
        if (row.flushedByTick)
        {
            // The tick takes items staged in earlier seconds, so without this step it would flush
            // nothing.
            m_Clock.AdvanceSeconds(1);
            m_Window->Tick();
        }
        else
            m_Window->FlushStagedItems();
        ASSERT_EQ(1u, m_Store->GetAllComponents().count(uid)) << row.name;
        EXPECT_EQ(before, CHeapTrim::GivenBack()) << row.name << ": not at the flush";
        for (int i = 0; i < row.ticksBefore; ++i)
        {
            m_Window->Tick();
            EXPECT_EQ(before, CHeapTrim::GivenBack()) << row.name << ": not in the tick after the flush";
        }
        m_Window->Tick();
        EXPECT_EQ(before + 1, CHeapTrim::GivenBack()) << row.name;
        m_Window->Tick();
        m_Window->Tick();
        EXPECT_EQ(before + 1, CHeapTrim::GivenBack()) << row.name << ": once";
    }

    const unsigned before = CHeapTrim::GivenBack();
    m_Window->FlushStagedItems();   // nothing staged
    for (int i = 0; i < 3; ++i)
        m_Window->Tick();
    EXPECT_EQ(before, CHeapTrim::GivenBack()) << "a flush of nothing";
}

struct DayChangeRow
{
    // Also becomes the test's name in the instantiation below, so it has to be written as one word
    // without spaces.
    const char* name;
    int hour, minute;
    int backups;              // AutomaticBackups
    bool secondRedraw;        // the 15-second full redraw is started
};

class DayChangeTest : public ControlWindowFixture, public ::testing::WithParamInterface<DayChangeRow>
{
};

TEST_P(DayChangeTest, NewDayRedrawsAndOrganizesBackups)
{
    const DayChangeRow& row = GetParam();
    m_Config->AutomaticBackups.GetValue() = row.backups;
    // Lets the window take note of the present day, so the later tick is a change of day and not
    // its first look at the clock.
    m_Window->Tick();   // the first tick of the day
    m_Context.redraws.clear();
    m_Context.backups.clear();

    m_Clock.SetLocal(2025, 12, 22, row.hour, row.minute);
    m_Window->Tick();
    // The list was not cleared above, so a total of 1 also shows that the window's first tick did
    // not count as a change of day.
    ASSERT_EQ(1u, m_Context.displayMonths.size());
    EXPECT_EQ(22, m_Context.displayMonths[0].GetDay());
    ASSERT_EQ(1u, m_Context.redraws.size());
    EXPECT_FALSE(m_Context.redraws[0].background);
    EXPECT_EQ(22, m_Window->GetCurrentDate().GetDay());
    wxTimer& redraw = m_Window->GetTimer(CControlWindow::TIMER_REDRAW);
    // At 0:00 the single redraw is enough; at 0:01 and at 7:42 a second one follows, as for a
    // machine that was asleep at midnight.
    EXPECT_EQ(row.secondRedraw, redraw.IsRunning());
    if (redraw.IsRunning())
    {
        EXPECT_EQ(15000, redraw.GetInterval());
        EXPECT_TRUE(redraw.IsOneShot());
        redraw.Stop();
        m_Window->HandleTimer(CControlWindow::TIMER_REDRAW);
        ASSERT_EQ(2u, m_Context.redraws.size());
        EXPECT_TRUE(m_Context.redraws[1].background) << "the background is taken again";
    }
    if (row.backups > 0)
    {
        ASSERT_EQ(1u, m_Context.backups.size());
        EXPECT_EQ(m_Dir.Path() + "/backup/", m_Context.backups[0].first);
        EXPECT_EQ(row.backups, m_Context.backups[0].second);
    }
    else
        EXPECT_TRUE(m_Context.backups.empty());

    m_Clock.AdvanceSeconds(1);
    m_Window->Tick();
    EXPECT_EQ(1u, m_Context.displayMonths.size()) << "one change of day";
}

INSTANTIATE_TEST_SUITE_P(Times, DayChangeTest,
                         ::testing::Values(DayChangeRow{"Midnight", 0, 0, 10, false},
                                           DayChangeRow{"AfterSleep", 7, 42, 10, true},
                                           DayChangeRow{"OneMinutePastMidnight", 0, 1, 0, true}),
                         [](const ::testing::TestParamInfo<DayChangeRow>& info) { return info.param.name; });

TEST_F(ControlWindowTest, TodayWindowWaitsForEventsInTray)
{
    // While the setting is off the tick holds the showing back without giving it up: the first
    // tick after it is turned on starts the timer.
    m_Config->EventsInTray.GetValue() = false;
    m_Window->Tick();
    EXPECT_FALSE(m_Window->GetTimer(CControlWindow::TIMER_TOOLTIP).IsRunning());
    m_Config->EventsInTray.GetValue() = true;
    m_Window->Tick();
    EXPECT_TRUE(m_Window->GetTimer(CControlWindow::TIMER_TOOLTIP).IsRunning()) << "shown at the next tick";
    m_Window->GetTimer(CControlWindow::TIMER_TOOLTIP).Stop();
    m_Window->Tick();
    EXPECT_FALSE(m_Window->GetTimer(CControlWindow::TIMER_TOOLTIP).IsRunning()) << "only once";
}

// ---- Event 2005 -------------------------------------------------------------------------------

wxString ReadSetting(const wxString& path)
{
    // Read leaves the variable alone when the key is absent, so the default tells an absent key
    // from one stored as empty. The paths passed in start with a slash, which makes them
    // independent of the current group.
    wxString value = "<none>";
    wxConfigBase::Get()->Read(path, &value);
    return value;
}

TEST_F(ControlWindowTest, SettingWritesAreWrittenAndFlushedAndSecretsNeverLogged)
{
    CLogCapture log;
    // A current group other than the root, so the check further down can tell that the handler put
    // it back.
    wxConfigBase::Get()->SetPath("/Calendars");
    // The slash in the group name nests it, so the second part becomes a group inside the first.
    Toskavelin_WriteSetting("Office 365 Auth/someone@example.com", "LastSync", "1766318400");
    Toskavelin_WriteSetting("Office 365 Auth/someone@example.com", "RefreshToken", "rs:c2VjcmV0LXRva2Vu");
    Toskavelin_WriteSetting("Remember The Milk", "AuthFrob", "frob-9f8e7d");
    EXPECT_EQ("<none>", ReadSetting("/Office 365 Auth/someone@example.com/LastSync")) << "queued, not yet written";
    PumpEvents(20);
    log.Flush();

    EXPECT_EQ("1766318400", ReadSetting("/Office 365 Auth/someone@example.com/LastSync"));
    EXPECT_EQ("rs:c2VjcmV0LXRva2Vu", ReadSetting("/Office 365 Auth/someone@example.com/RefreshToken"));
    // Reads the file and not the configuration object, which would answer from memory whether or
    // not the change was flushed.
    const std::string file = CTempDir::ReadFile(SettingsFile());
    EXPECT_NE(std::string::npos, file.find("LastSync=1766318400")) << "flushed to disk at once";
    EXPECT_TRUE(log.Contains("Wrote setting (Office 365 Auth/someone@example.com) LastSync=1766318400"));
    EXPECT_TRUE(log.Contains("Wrote setting (Office 365 Auth/someone@example.com) RefreshToken=<REMOVED FROM LOG>"));
    EXPECT_TRUE(log.Contains("Wrote setting (Remember The Milk) AuthFrob=<REMOVED FROM LOG>"));
    EXPECT_FALSE(log.Contains("c2VjcmV0LXRva2Vu")) << log.All();
    EXPECT_FALSE(log.Contains("frob-9f8e7d")) << log.All();
    EXPECT_EQ("/Calendars", wxConfigBase::Get()->GetPath()) << "the path is restored";
    wxConfigBase::Get()->SetPath("/");

    // The key is removed from the file as well, not stored as an empty line; the log says cleared,
    // as there is no value to show.
    Toskavelin_WriteSetting("Office 365 Auth/someone@example.com", "LastSync", "");
    PumpEvents(20);
    log.Flush();
    EXPECT_EQ("<none>", ReadSetting("/Office 365 Auth/someone@example.com/LastSync")) << "an empty value deletes";
    EXPECT_TRUE(log.Contains("Cleared setting (Office 365 Auth/someone@example.com) LastSync"));
    EXPECT_EQ(std::string::npos, CTempDir::ReadFile(SettingsFile()).find("LastSync"));
}

TEST_F(ControlWindowTest, SemicolonsStayInsideTheirFieldAndPathsCannotLeaveTheGroup)
{
    CLogCapture log;
    // A calendar named "Work;General;Skin" must not write the key "Skin" of the group "General".
    Toskavelin_WriteSetting("CalDAV/Work;General;Skin", "LastSync", "1;2");
    // A dotted path in the group and one in the key are both refused with the same log line, which
    // accounts for the count of 2. The empty group gets a message of its own.
    Toskavelin_WriteSetting("CalDAV/../General", "Skin", "Evil");
    Toskavelin_WriteSetting("CalDAV/Work", "../../General/Skin", "Evil");
    Toskavelin_WriteSetting("", "Skin", "Evil");
    PumpEvents(20);
    log.Flush();
    // Group, key and value arrive as separate fields: the semicolons in Work;General;Skin and in
    // 1;2 are ordinary characters.
    EXPECT_EQ("1;2", ReadSetting("/CalDAV/Work;General;Skin/LastSync"));
    EXPECT_EQ("<none>", ReadSetting("/General/Skin"));
    EXPECT_EQ("<none>", ReadSetting("/Skin"));
    EXPECT_EQ(2, log.Count("names no plain group and key")) << log.All();
    EXPECT_TRUE(log.Contains("The setting doesn't contain all components: () Skin=Evil"));
}

TEST_F(ControlWindowTest, SecretKeysAreRecognisedInAnyCase)
{
    // The second value says whether the key counts as secret. The rows refreshtoken and AUTHFROB
    // test the case, and compound names such as ProxyPassword count like their last part.
    const std::pair<const char*, bool> rows[] = {
        {"Password", true},   {"ProxyPassword", true}, {"Token", true},    {"RefreshToken", true},
        {"refreshtoken", true}, {"Secret", true},      {"ClientSecret", true}, {"Code", true},
        {"AuthCode", true},   {"AuthToken", true},     {"AUTHFROB", true}, {"ApiKey", true},
        {"LastSync", false},  {"Name", false},         {"Enabled", false}, {"ListId", false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, CControlWindow::IsSecretSettingKey(row.first)) << row.first;
        EXPECT_EQ(row.second ? wxString("<REMOVED FROM LOG>") : wxString("v"),
                  CControlWindow::LoggedSettingValue(row.first, "v"))
            << row.first;
    }
}

// ---- Event 2004 -------------------------------------------------------------------------------

TEST_F(ControlWindowTest, ReloadRequestsWithinTheWaitReadEachCalendarOnce)
{
    CCountingHandler* home = AddCalendar("Home");
    CCountingHandler* office = AddCalendar("Office");
    CCountingHandler* other = AddCalendar("Other");
    // Three requests for Home and one for Office make four events but two names to reload, so each
    // of the two is read once when the wait ends.
    for (int i = 0; i < 3; ++i)
        Toskavelin_ReloadComponents("Home");
    Toskavelin_ReloadComponents("Office");
    EXPECT_EQ(0, m_Window->GetHandledCount(CUSTOM_EVENT_RELOAD)) << "queued";
    PumpEvents(20);
    EXPECT_EQ(4, m_Window->GetHandledCount(CUSTOM_EVENT_RELOAD));
    wxTimer& wait = m_Window->GetTimer(CControlWindow::TIMER_RELOAD_COMPONENTS);
    EXPECT_TRUE(wait.IsRunning());
    EXPECT_EQ(CControlWindow::c_ReloadDelayMs, wait.GetInterval());
    EXPECT_EQ(2u, m_Window->GetReloadCalendars().size());
    EXPECT_EQ(0, home->reads) << "nothing is read before the wait ends";

    // The real timer is stopped and its handler called directly, so the test neither waits nor
    // risks a second run.
    wait.Stop();
    m_Window->HandleTimer(CControlWindow::TIMER_RELOAD_COMPONENTS);
    EXPECT_EQ(1, home->reads);
    EXPECT_EQ(1, office->reads);
    EXPECT_EQ(0, other->reads);
    EXPECT_TRUE(m_Window->GetReloadCalendars().empty());
    ASSERT_FALSE(m_Context.redraws.empty());
    EXPECT_TRUE(m_Context.redraws.back().background);
}

TEST_F(ControlWindowTest, ReloadOfAllCalendarsReadsTheEnabledOnes)
{
    CCountingHandler* home = AddCalendar("Home");
    CCountingHandler* off = AddCalendar("Off");
    off->SetEnabled(false);
    CCountingHandler* unlisted = AddCalendar("Unlisted", false);
    // An empty name asks for all calendars: Home is listed and enabled, Off is switched off,
    // Unlisted is in the store but not in the list.
    m_Window->ReloadComponents("", false);
    EXPECT_EQ(1, home->reads);
    EXPECT_EQ(0, off->reads);
    EXPECT_EQ(0, unlisted->reads) << "only calendars of the calendar list";
}

// ---- Event 2006 -------------------------------------------------------------------------------

class AddCommandTest : public ControlWindowFixture
{
protected:
    // The base comes first, as the calendars need its store and settings. The order Work, Office,
    // Locked becomes the order of the calendar list, which decides the target when a text names no
    // calendar.
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        m_Work = AddCalendar("Work");
        m_Office = AddCalendar("Office");
        m_Locked = AddCalendar("Locked");
        m_Locked->SetReadOnly(true);
        // Quick add itself, with the UIDs of the items it made kept for the test.
        CControlWindow::c_ParseQuickAdd = [this](const wxString& text, wxArrayString& calendars) -> icalcomponent* {
            m_Parsed.push_back(text);
            if (text == "???")
                return nullptr;   // the parser's way of saying the text makes no item
            icalcomponent* component = CQuickAdd::ParseString(text, calendars, *m_Config);
            // Kept as a copy, because the window discards some of the items and the UID is then
            // the way to ask the store about them.
            m_Uids.push_back(component ? icalcomponent_get_uid(component) : "");
            return component;
        };
    }

    CCountingHandler* m_Work = nullptr;
    CCountingHandler* m_Office = nullptr;
    CCountingHandler* m_Locked = nullptr;
    std::vector<wxString> m_Parsed;
    std::vector<wxString> m_Uids;
};

TEST_F(AddCommandTest, TextThatMakesNoItemShowsTheParseError)
{
    Post(CUSTOM_EVENT_ADD, "???", 1);
    PumpEvents(20);
    ASSERT_EQ(1u, m_Context.errors.size());
    EXPECT_EQ("Parse Error!", m_Context.errors[0].title);
    EXPECT_EQ("Unable to create a new item from the string:\n???", m_Context.errors[0].message);
    EXPECT_EQ(nullptr, m_Store->GetComponent("lunch"));
}

TEST_F(AddCommandTest, WithoutAStoreNothingIsParsedOrShown)
{
    m_Context.store = nullptr;
    Post(CUSTOM_EVENT_ADD, "Lunch tomorrow at 12:30");
    PumpEvents(20);
    EXPECT_TRUE(m_Parsed.empty());
    EXPECT_TRUE(m_Context.errors.empty());
    m_Context.store = m_Store.get();
}

TEST_F(AddCommandTest, NamedCalendarThatCannotTakeTheItemShowsTheCreateError)
{
    m_Office->SetEnabled(false);
    // Three different reasons with one outcome: Locked is read-only, Nowhere is not a calendar,
    // and Office has just been disabled. No other calendar steps in for the one named.
    const char* names[] = {"Locked", "Nowhere", "Office"};
    for (const char* name : names)
    {
        m_Context.errors.clear();
        Post(CUSTOM_EVENT_ADD, wxString::Format("Lunch tomorrow at 12:30 [%s]", name));
        PumpEvents(20);
        ASSERT_EQ(1u, m_Context.errors.size()) << name;
        EXPECT_EQ("Create Error!", m_Context.errors[0].title);
        EXPECT_EQ("Unable to select the target calendar for the item.", m_Context.errors[0].message);
        // The text is parsed before the target is chosen, so there is a UID to ask for, and the
        // store must not know it.
        ASSERT_FALSE(m_Uids.empty());
        EXPECT_EQ(nullptr, m_Store->GetComponent(m_Uids.back())) << "discarded";
    }
}

TEST_F(AddCommandTest, ItemIsStagedForTheNamedOrTheFirstCalendarTheWindowShows)
{
    Post(CUSTOM_EVENT_ADD, "Lunch tomorrow at 12:30 [Office]");
    PumpEvents(20);
    EXPECT_TRUE(m_Context.errors.empty());
    ASSERT_EQ(1u, m_Uids.size());
    CalendarComponent* staged = m_Store->GetComponent(m_Uids[0]);
    ASSERT_NE(nullptr, staged);
    EXPECT_EQ(CHandlerArray{m_Office}, staged->handlers);
    EXPECT_EQ(ADD_WRITE | ADD_OVERWRITE, staged->flags);
    EXPECT_EQ("Lunch", PropertyText(staged->component, ICAL_SUMMARY_PROPERTY));

    // The window is named by the two parts of Skin::Today, which match the first two arguments
    // given here. Without a bracketed name its filter picks the calendar, and Office goes ahead of
    // Work, the first in the list.
    m_Config->IncludedCalendars.Set("Skin", "Today", "Office");
    Post(CUSTOM_EVENT_ADD, "Dentist tomorrow at 9:00|-|Skin::Today");
    PumpEvents(20);
    EXPECT_EQ("Dentist tomorrow at 9:00", m_Parsed.back()) << "the window part is not quick-add text";
    ASSERT_EQ(2u, m_Uids.size());
    staged = m_Store->GetComponent(m_Uids[1]);
    ASSERT_NE(nullptr, staged);
    EXPECT_EQ(CHandlerArray{m_Office}, staged->handlers) << "the window's filter lets only Office through";
    EXPECT_TRUE(m_Context.errors.empty());
}

TEST_F(AddCommandTest, WithNoCalendarNamedTheFirstOfTheCalendarListTakesTheItem)
{
    // Many calendars, so that the store's hash order is unlikely to be the list's order; the
    // user's list then puts the last one made first.
    std::vector<wxString> names;
    for (int i = 0; i < 12; ++i)
    {
        names.push_back(wxString::Format("Extra %02d", i));
        AddCalendar(names.back());
    }
    wxArrayString& listed = m_Config->GetCalendars();
    for (const wxString& first : {names[7], names[3], wxString("Office")})
    {
        // Removed before it is inserted at the front, so the list does not name a calendar twice.
        listed.Remove(first);
        listed.Insert(first, 0);
        Post(CUSTOM_EVENT_ADD, "Lunch tomorrow at 12:30");
        PumpEvents(20);
        ASSERT_FALSE(m_Uids.empty());
        CalendarComponent* staged = m_Store->GetComponent(m_Uids.back());
        ASSERT_NE(nullptr, staged) << first;
        ASSERT_EQ(1u, staged->handlers.size());
        EXPECT_EQ(first, staged->handlers[0]->GetName());
    }
}

TEST_F(AddCommandTest, WindowFilterChoosesTheTargetAsTheStoreFiltersIgnoringCase)
{
    struct Row
    {
        const char* included;
        const char* excluded;
        const char* target;   // the calendar that takes the item
    };
    // Row by row: office lets Office through in spite of the case; OFFICE;work without Work leaves
    // Office; an empty list of included names sets no limit, and with Office and Work excluded
    // Locked is what remains.
    const Row rows[] = {
        {"office", "", "Office"},
        {"OFFICE;work", "Work", "Office"},
        {"", "office;WORK", "Locked"},   // read-only: it cannot take the item
    };
    for (const Row& row : rows)
    {
        m_Context.errors.clear();
        // Both filters are set in every row, an empty text included, so nothing of the row before
        // stays in force.
        m_Config->IncludedCalendars.Set("Skin", "Today", row.included);
        m_Config->ExcludedCalendars.Set("Skin", "Today", row.excluded);
        const size_t before = m_Uids.size();
        Post(CUSTOM_EVENT_ADD, "Dentist tomorrow at 9:00|-|Skin::Today");
        PumpEvents(20);
        ASSERT_EQ(before + 1, m_Uids.size());
        CalendarComponent* staged = m_Store->GetComponent(m_Uids.back());
        if (wxString(row.target) == "Locked")
        {
            EXPECT_EQ(nullptr, staged) << row.excluded;
            ASSERT_EQ(1u, m_Context.errors.size()) << row.excluded;
            EXPECT_EQ("Create Error!", m_Context.errors[0].title);
            continue;
        }
        ASSERT_NE(nullptr, staged) << row.included;
        ASSERT_EQ(1u, staged->handlers.size());
        EXPECT_EQ(row.target, staged->handlers[0]->GetName()) << row.included << " / " << row.excluded;
        EXPECT_TRUE(m_Context.errors.empty());
    }
}

// ---- Events from other threads ---------------------------------------------------------------

TEST_F(ControlWindowTest, ReportsFromSourceThreadsAreHandledInOrderOnTheGuiThread)
{
    CLogCapture log;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([i] {
            const wxString calendar = wxString::Format("Cal%i", i);
            // Statuses run 0, 1, 2, 0 and so on; even numbers report a written item, odd ones a
            // failed write.
            Toskavelin_SetTrayStatus(i % 3, calendar);
            Toskavelin_EventWritten(i % 2 == 0, calendar, wxString::Format("uid-%i", i));
            // The call returns 0 without waiting for the box, which is recorded once the GUI
            // thread handles the event.
            EXPECT_EQ(0, Toskavelin_Message(calendar + " Error!\nThe server said no.", 0x204, true));
            Toskavelin_Log(2, wxString::Format("thread %i logs", i).wc_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, m_Window->GetHandledCount(CUSTOM_EVENT_STATUS)) << "queued, not handled on the posting thread";
    EXPECT_TRUE(m_Context.asyncMessages.empty());

    PumpEvents(50);
    log.Flush();
    EXPECT_EQ(8, m_Window->GetHandledCount(CUSTOM_EVENT_STATUS));
    EXPECT_EQ(8, m_Window->GetHandledCount(CUSTOM_EVENT_EVENT_WRITTEN));
    EXPECT_EQ(8, m_Window->GetHandledCount(CUSTOM_EVENT_MESSAGE));
    EXPECT_EQ(0, m_Window->GetHandledOffGuiThread());
    EXPECT_EQ(0, m_Context.offGuiThread);
    ASSERT_EQ(8u, m_Context.asyncMessages.size());
    // The threads run in no fixed order, so every line is looked for by its own number and not by
    // its place.
    for (int i = 0; i < 8; ++i)
    {
        const wxString calendar = wxString::Format("Cal%i", i);
        EXPECT_TRUE(log.Contains(wxString::Format("CTrayIcon::SetStatus(%i, %s)", i % 3, calendar))) << log.All();
        EXPECT_TRUE(log.Contains(wxString::Format("Calendar %s %s item uid-%i", calendar,
                                                  i % 2 == 0 ? "wrote" : "failed to write", i)));
        EXPECT_TRUE(log.Contains(wxString::Format("WARNING: thread %i logs", i)));
    }
    // All eight messages carry the style 0x204, so the first stands for them whichever thread sent
    // it.
    EXPECT_EQ("204", m_Context.asyncMessages[0].message);
}

TEST_F(ControlWindowTest, RefreshAndRedrawEventsReachTheApplication)
{
    Post(CUSTOM_EVENT_REFRESH, "");
    Post(CUSTOM_EVENT_REFRESH_NO_RELOAD, "");
    Post(CUSTOM_EVENT_REDRAW, "");
    PumpEvents(20);
    // The order follows the posting, true for the refresh that reloads and false for the other.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<bool>{true, false}), m_Context.refreshes);
    ASSERT_EQ(1u, m_Context.redraws.size());
    EXPECT_FALSE(m_Context.redraws[0].background);
}

// The menu's and the tray's "Options" open the one options dialog, or raise the open one.
TEST_F(ControlWindowTest, OptionsCommandsOpenOneDialog)
{
    // A dialog left open would be raised instead of opened and spoil the test, so it starts by
    // ruling that out.
    EXPECT_EQ(nullptr, wxWindow::FindWindowByName("Options"));
    std::vector<wxWindow*> opened;
    for (int id : {100, 5022})
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_Window->GetEventHandler()->ProcessEvent(command);
        PumpEvents(20);
        opened.push_back(wxWindow::FindWindowByName("Options"));
        ASSERT_NE(nullptr, opened.back()) << id;
        EXPECT_TRUE(opened.back()->IsShown());
    }
    EXPECT_EQ(opened[0], opened[1]);
    int count = 0;
    // Equal pointers could still leave a second dialog of the same name, which FindWindowByName
    // would not report, so the top-level windows are counted.
    for (wxWindow* window : wxTopLevelWindows)
        count += window->GetName() == "Options";
    EXPECT_EQ(1, count);
    // Destroy() puts the deletion off, so the events are pumped before TearDown takes the control
    // window away.
    opened[0]->Destroy();
    PumpEvents(20);
}
}   // namespace
