// Alarm times of items, and the dismiss and snooze times with their file "alarms.ini".
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "ItemFixture.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "TimeTestSupport.h"

namespace
{
// Both event texts stop after a complete property line, without a VALARM, so a test can append
// further properties or a whole alarm block straight to them.
const char c_Event[] = "UID:one\r\nDTSTART:20260105T100000\r\nDTEND:20260105T110000\r\n";
const char c_DailyEvent[] = "UID:daily\r\nDTSTART:20260105T100000\r\nDTEND:20260105T110000\r\nRRULE:FREQ=DAILY\r\n";

// The given lines must end in a line break of their own, because END:VALARM is joined on directly.
std::string Valarm(const std::string& lines)
{
    return "BEGIN:VALARM\r\n" + lines + "END:VALARM\r\n";
}
const std::string c_Before15 = Valarm("ACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n");

// Seconds since 1970 of a local time, as "alarms.ini" holds them.
std::string Epoch(const wxDateTime& time)
{
    // wxDateTime counts milliseconds, hence the division. For example 09:00 on 5 January 2026 in
    // Helsinki is 07:00 UTC, which gives 1767596400.
    return std::to_string((time.GetValue() / 1000).GetValue());
}

std::string XText(icalcomponent* component, const char* name)
{
    return CUtil::GetFirstXProperty(component, name) ? CUtil::GetXProperty(component, name).ToStdString() : "<none>";
}

// Sets a fixed clock, the Helsinki zone and an alarm manager on a temporary folder around the
// static functions of CCalendarManager. Helsinki is two hours ahead of UTC in January, so a stored
// 07:50Z reads as 09:50 in the expectations.
class AlarmTest : public ::testing::Test
{
protected:
    // The zone member is already in force here, since members are built before SetUp runs. Setting
    // the clock to 08:00 leaves the 09:45 alarm of the 10:00 events still ahead. ReloadAlarms
    // finds no file yet and starts with empty maps.
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Clock.Set(Local(5, 8));
        m_Alarms.ReloadAlarms();
        CCalendarManager::SetAlarmManager(&m_Alarms);
    }
    void TearDown() override
    {
        // The static pointer would otherwise outlive m_Alarms and be used by whichever test asks
        // for an alarm manager next.
        CCalendarManager::SetAlarmManager(nullptr);
        CTimeConverter::Clear();
    }

    std::string FileText() const { return CTempDir::ReadFile(m_Alarms.GetFilePath()); }
    // A second store that reads the same file, as the next start would.
    wxDateTime SnoozeAfterRestart(const wxString& uid)
    {
        // The new manager has maps of its own, so a time it returns must have come from disk and
        // not from the memory of m_Alarms.
        CAlarmManager restarted(m_Dir.Path(), &m_Config);
        restarted.ReloadAlarms();
        return restarted.GetAlarmSnoozeTime(uid);
    }

    // The order of the members matters: m_Alarms takes the folder's path and the address of
    // m_Config, so both are declared before it and are destroyed after it.
    CTestClock m_Clock;
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTempDir m_Dir;
    CConfig m_Config{false};
    CAlarmManager m_Alarms{m_Dir.Path(), &m_Config};
    CCalendarHandler m_Work{nullptr, "Work", "iCalendar Format"};
    CCalendarHandler m_Home{nullptr, "Home", "iCalendar Format"};
};
}   // namespace

TEST_F(AlarmTest, EventAlarmBeforeTheStart)
{
    CItemFixture event("VEVENT", c_Event + c_Before15);
    CCalendarManager::UpdateAlarm(event.Get());
    ASSERT_EQ(event.Get()->alarms.size(), 1u);
    const CalendarComponentAlarm& alarm = *event.Get()->alarms[0];
    EXPECT_EQ(Format(alarm.alarm), "2026-01-05 09:45:00");
    // The offset is kept in seconds with its sign: 15 minutes before the start is -15 * 60 = -900.
    // The target is the start itself, not the moment of ringing.
    EXPECT_EQ(alarm.alarmDuration, -900);
    EXPECT_TRUE(alarm.strAudioFile.empty());
    EXPECT_FALSE(alarm.bNoSound);
    EXPECT_EQ(Format(event.Get()->alarmTarget), "2026-01-05 10:00:00");
}

TEST_F(AlarmTest, DismissalEndsAOneOffAlarmAndMovesASeriesOn)
{
    CItemFixture event("VEVENT", c_Event + c_Before15);
    CItemFixture series("VEVENT", c_DailyEvent + c_Before15);
    // At 09:50 the alarm of 09:45 has passed but the event at 10:00 has not begun, so the
    // dismissal answers exactly the first alarm.
    m_Clock.Set(Local(5, 9, 50));
    for (CItemFixture* item : {&event, &series})
    {
        EXPECT_TRUE(m_Alarms.SetAlarmDismissTime(CClock::Now(), item->Ical(), nullptr));
        // SetAlarmDismissTime changes the component only; the computed alarms stay as they were
        // until UpdateAlarm runs again.
        CCalendarManager::UpdateAlarm(item->Get());
        ASSERT_EQ(item->Get()->alarms.size(), 1u);
    }
    // The finished one-off alarm keeps its entry in the list, with an invalid time. Code that
    // walks the alarms has to test IsValid, as the size alone does not tell whether something will
    // ring.
    EXPECT_EQ(Format(event.Get()->alarms[0]->alarm), "invalid");
    EXPECT_EQ(Format(event.Get()->alarmTarget), "invalid");
    EXPECT_EQ(Format(series.Get()->alarms[0]->alarm), "2026-01-06 09:45:00");
    EXPECT_EQ(Format(series.Get()->alarmTarget), "2026-01-06 10:00:00");
    // The dismissal travels with the item, and LAST-MODIFIED tells its calendars it changed.
    EXPECT_EQ(XText(event.Ical(), "X-TOSKAVELIN-LASTALARMACK"), "20260105T075000Z");
    EXPECT_EQ(XText(event.Ical(), "X-MOZ-LASTACK"), "20260105T075000Z");
    icalproperty* modified = icalcomponent_get_first_property(event.Ical(), ICAL_LASTMODIFIED_PROPERTY);
    ASSERT_TRUE(modified);
    // The comparison is exact because the test clock stands still between the dismissal and this
    // line.
    EXPECT_EQ(icaltime_as_timet(icalproperty_get_lastmodified(modified)), CClock::NowSeconds());
}

// After a dismissal at 09:50 on the 5th the next alarm is sought from the rule. An EXDATE on the
// 6th pushes it to the 7th, COUNT=1 leaves no occurrence and so no time, COUNT=2 still has the
// 6th, and a weekly rule lands on the 12th.
TEST_F(AlarmTest, SeriesSkipsExceptionsAndEnds)
{
    struct Case
    {
        const char* name;
        const char* rule;
        const char* alarm;
    } cases[] = {
        {"next occurrence", "RRULE:FREQ=DAILY\r\n", "2026-01-06 09:45:00"},
        {"exception skipped", "RRULE:FREQ=DAILY\r\nEXDATE:20260106T100000\r\n", "2026-01-07 09:45:00"},
        {"series over", "RRULE:FREQ=DAILY;COUNT=1\r\n", "invalid"},
        {"last one of two", "RRULE:FREQ=DAILY;COUNT=2\r\n", "2026-01-06 09:45:00"},
        {"weekly", "RRULE:FREQ=WEEKLY\r\n", "2026-01-12 09:45:00"},
    };
    m_Clock.Set(Local(5, 9, 50));
    for (const Case& c : cases)
    {
        CItemFixture event("VEVENT", std::string("UID:s\r\nDTSTART:20260105T100000\r\n") + c.rule + c_Before15);
        ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(CClock::Now(), event.Ical(), nullptr));
        CCalendarManager::UpdateAlarm(event.Get());
        ASSERT_EQ(event.Get()->alarms.size(), 1u) << c.name;
        EXPECT_EQ(Format(event.Get()->alarms[0]->alarm), c.alarm) << c.name;
    }
}

TEST_F(AlarmTest, KindsOfValarm)
{
    // The count column tells whether a VALARM yields an entry at all. ACTION:NONE, an unknown
    // action and a missing trigger yield none, while a missing action is accepted. The huge
    // trigger is about 6 * 10^13 seconds, far beyond an int, and so ends at INT_MIN.
    struct Case
    {
        const char* name;
        std::string valarm;
        size_t count;
        const char* file;
        bool noSound;
        int duration;
    } cases[] = {
        {"action none", Valarm("ACTION:NONE\r\nTRIGGER:-PT15M\r\n"), 0, "", false, 0},
        {"another program's action", Valarm("ACTION:X-SPEAK\r\nTRIGGER:-PT15M\r\n"), 0, "", false, 0},
        {"no trigger", Valarm("ACTION:DISPLAY\r\n"), 0, "", false, 0},
        {"no action", Valarm("TRIGGER:-PT5M\r\n"), 1, "", false, -300},
        {"e-mail", Valarm("ACTION:EMAIL\r\nTRIGGER:PT0S\r\n"), 1, "", false, 0},
        {"audio with a sound file",
         Valarm("ACTION:AUDIO\r\nTRIGGER:-PT1H\r\nATTACH:file:///home/u/sounds/bell.wav\r\n"), 1,
         "file:///home/u/sounds/bell.wav", false, -3600},
        {"audio without a file", Valarm("ACTION:AUDIO\r\nTRIGGER:-PT1H\r\n"), 1, "", false, -3600},
        {"silent", Valarm("ACTION:DISPLAY\r\nTRIGGER:-P1D\r\nX-TOSKAVELIN-ALARM-NOSOUND:1\r\n"), 1, "", true, -86400},
        // The trigger counts from the start whatever it is related to; an absolute one is 0.
        {"related to the end", Valarm("ACTION:DISPLAY\r\nTRIGGER;RELATED=END:-PT15M\r\n"), 1, "", false, -900},
        {"absolute trigger", Valarm("ACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20260105T080000Z\r\n"), 1, "", false, 0},
        // A trigger too long for the offset is held at its limit instead of overflowing.
        {"huge trigger", Valarm("ACTION:DISPLAY\r\nTRIGGER:-P99999999W\r\n"), 1, "", false, INT_MIN},
    };
    for (const Case& c : cases)
    {
        CItemFixture event("VEVENT", c_Event + c.valarm);
        CCalendarManager::UpdateAlarm(event.Get());
        ASSERT_EQ(event.Get()->alarms.size(), c.count) << c.name;
        // With no entry there is no alarms[0] to look at, and the target must be invalid as well,
        // so the rest of the checks are skipped.
        if (c.count == 0)
        {
            EXPECT_FALSE(event.Get()->alarmTarget.IsValid()) << c.name;
            continue;
        }
        const CalendarComponentAlarm& alarm = *event.Get()->alarms[0];
        EXPECT_EQ(alarm.strAudioFile, c.file) << c.name;
        EXPECT_EQ(alarm.bNoSound, c.noSound) << c.name;
        EXPECT_EQ(alarm.alarmDuration, c.duration) << c.name;
    }
}

TEST_F(AlarmTest, DefaultAlarmsOfCalendars)
{
    // Default alarms are text holding signed minutes: "-30" becomes -1800 seconds. A text that is
    // no number is logged and adds no alarm, without disturbing the other calendar's default.
    m_Work.SetDefaultAlarm("-30");
    m_Home.SetDefaultAlarm("soon");
    CLogCapture log;
    CItemFixture event("VEVENT", c_Event + c_Before15, {&m_Work, &m_Home});
    CCalendarManager::UpdateAlarm(event.Get());
    // The event's own alarm stands first and the default of Work second, although the default
    // rings earlier: the list is not sorted by time.
    ASSERT_EQ(event.Get()->alarms.size(), 2u);
    EXPECT_EQ(Format(event.Get()->alarms[0]->alarm), "2026-01-05 09:45:00");
    EXPECT_EQ(Format(event.Get()->alarms[1]->alarm), "2026-01-05 09:30:00");
    EXPECT_EQ(event.Get()->alarms[1]->alarmDuration, -1800);
    EXPECT_EQ(Format(event.Get()->alarmTarget), "2026-01-05 10:00:00");
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to parse the alarm: soon"));

    // Only a default alarm: it gives the target; a huge number is refused, not overflowed.
    m_Home.SetDefaultAlarm("99999999999");
    // Work still has its "-30", so the single alarm expected here is that one, and the refused
    // number of Home adds nothing.
    CItemFixture plain("VEVENT", c_Event, {&m_Work, &m_Home});
    CCalendarManager::UpdateAlarm(plain.Get());
    ASSERT_EQ(plain.Get()->alarms.size(), 1u);
    EXPECT_EQ(Format(plain.Get()->alarmTarget), "2026-01-05 10:00:00");
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to parse the alarm: 99999999999"));
}

TEST_F(AlarmTest, SuppressedCalendars)
{
    CItemFixture event("VEVENT", c_Event + c_Before15, {&m_Work, &m_Home});
    CCalendarManager::UpdateAlarm(event.Get());
    // Being in two calendars does not double the item's own alarm.
    ASSERT_EQ(event.Get()->alarms.size(), 1u);

    m_Work.SetSuppressAlarms(true);
    // One calendar that does not suppress is enough to keep the alarm. The count stays at 1 after
    // a second call too, so UpdateAlarm builds the list anew instead of appending to it.
    CCalendarManager::UpdateAlarm(event.Get());
    EXPECT_EQ(event.Get()->alarms.size(), 1u);

    // All of them suppress: no alarms, and no target left from before.
    m_Home.SetSuppressAlarms(true);
    CCalendarManager::UpdateAlarm(event.Get());
    EXPECT_TRUE(event.Get()->alarms.empty());
    EXPECT_FALSE(event.Get()->alarmTarget.IsValid());
}

TEST_F(AlarmTest, OldEventAlarmsAreHiddenButAnOverdueTasksStays)
{
    m_Config.HideFromAlarmAfterDays = 30;
    // The item lies on 26 November 2025 at 10:00, which is past the limit of 30 days. The stamp
    // below carries no Z and no zone, so it is read as local time.
    const wxDateTime fortyDaysAgo = Local(5, 10) - wxDateSpan::Days(40);
    const std::string stamp = fortyDaysAgo.Format("%Y%m%dT%H%M%S").ToStdString();

    CItemFixture event("VEVENT", "UID:old\r\nDTSTART:" + stamp + "\r\n" + c_Before15);
    CCalendarManager::UpdateAlarm(event.Get());
    ASSERT_EQ(event.Get()->alarms.size(), 1u);
    EXPECT_FALSE(event.Get()->alarms[0]->alarm.IsValid());

    // The task was last dismissed before it was due: its alarm still rings.
    CItemFixture task("VTODO", "UID:overdue\r\nDUE:" + stamp + "\r\n" + c_Before15);
    // This dismissal falls on 16 November, ten days before the task was due. It therefore does not
    // cover the alarm of 26 November at 09:45, and having one at all is what lifts the age limit
    // for the task.
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(Local(5, 10) - wxDateSpan::Days(50), task.Ical(), nullptr));
    CCalendarManager::UpdateAlarm(task.Get());
    ASSERT_EQ(task.Get()->alarms.size(), 1u);
    EXPECT_EQ(Format(task.Get()->alarms[0]->alarm), Format(fortyDaysAgo - wxTimeSpan::Minutes(15)));
    EXPECT_EQ(Format(task.Get()->alarmTarget), Format(fortyDaysAgo));

    // Without any dismissal the task's alarm is hidden like an event's.
    CItemFixture fresh("VTODO", "UID:never\r\nDUE:" + stamp + "\r\n" + c_Before15);
    CCalendarManager::UpdateAlarm(fresh.Get());
    EXPECT_FALSE(fresh.Get()->alarms[0]->alarm.IsValid());

    // Within the limit the event rings.
    m_Config.HideFromAlarmAfterDays = 45;
    // The manager keeps a pointer to m_Config, so the new limit of 45 days counts from the next
    // UpdateAlarm on, with no reload. The item is 40 days old and is shown again.
    CCalendarManager::UpdateAlarm(event.Get());
    EXPECT_TRUE(event.Get()->alarms[0]->alarm.IsValid());

    // Ten days later it is past the limit again.
    m_Clock.Set(Local(15, 8));
    // On 15 January the start lies almost 50 days back, more than the 45 allowed. Age is measured
    // against the clock at each update, so an alarm that was valid can turn invalid with no change
    // to the item.
    CCalendarManager::UpdateAlarm(event.Get());
    EXPECT_FALSE(event.Get()->alarms[0]->alarm.IsValid());
}

TEST_F(AlarmTest, ItemWithoutAlarmTime)
{
    CLogCapture log;
    // The task has neither a due time nor a start, so the trigger has nothing to count from. Its
    // entry is still made, with an invalid time, and the reason is logged.
    CItemFixture task("VTODO", "UID:nodue\r\nSUMMARY:x\r\n" + c_Before15);
    CCalendarManager::UpdateAlarm(task.Get());
    ASSERT_EQ(task.Get()->alarms.size(), 1u);
    EXPECT_FALSE(task.Get()->alarms[0]->alarm.IsValid());
    EXPECT_FALSE(task.Get()->alarmTarget.IsValid());
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to define alarm because the component doesn't have the alarm time."));
}

TEST_F(AlarmTest, DismissTimeOfItemAndFile)
{
    CItemFixture event("VEVENT", std::string(c_Event) + "X-TOSKAVELIN-LASTALARMACK:20260105T070000Z\r\n");
    // 07:00Z on the item is 09:00 in Helsinki, and the file has no entry for this UID yet.
    EXPECT_EQ(Format(m_Alarms.GetAlarmDismissTime(event.Get())), "2026-01-05 09:00:00");

    // The later of the two sources counts, so neither an old file nor an old copy of the item can
    // take back a newer dismissal. Against the item's 09:00, a file entry of 09:30 wins and one of
    // 08:30 loses.
    struct Case
    {
        const char* name;
        wxDateTime inFile;
        const char* expected;
    } cases[] = {
        {"later in the file wins", Local(5, 9, 30), "2026-01-05 09:30:00"},
        {"earlier in the file loses", Local(5, 8, 30), "2026-01-05 09:00:00"},
    };
    for (const Case& c : cases)
    {
        // White space at the end of the UID does not count.
        ASSERT_TRUE(CTempDir::WriteFile(m_Alarms.GetFilePath(), "[AlarmDismissTimes]\none=" + Epoch(c.inFile) + "\n"));
        // The file was written behind the manager's back; its maps change only when they are
        // loaded again.
        m_Alarms.ReloadAlarms();
        EXPECT_EQ(Format(m_Alarms.GetAlarmDismissTime(event.Get())), c.expected) << c.name;
        // This item has no acknowledgement property, so its time can come from the file alone,
        // under the key "one".
        CItemFixture spaced("VEVENT", "UID:one  \r\nDTSTART:20260105T100000\r\n");
        EXPECT_EQ(Format(m_Alarms.GetAlarmDismissTime(spaced.Get())), Format(c.inFile)) << c.name;
    }
}

TEST_F(AlarmTest, AcknowledgementsOfOtherPrograms)
{
    // The property names have a fixed rank and are not compared by time: our own 08:00 is taken
    // even where X-MOZ-LASTACK says 09:00. An acknowledgement inside the first alarm is used when
    // the item itself has none. A value that cannot be read as a time gives an invalid result.
    struct Case
    {
        const char* name;
        std::string lines;
        bool mozilla;
        const char* expected;
    } cases[] = {
        {"on the item", "X-MOZ-LASTACK:20260105T070000Z\r\n", true, "2026-01-05 09:00:00"},
        {"in the first alarm", Valarm("ACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nX-MOZ-LASTACK:20260105T071000Z\r\n"), true,
         "2026-01-05 09:10:00"},
        {"not read when switched off", "X-MOZ-LASTACK:20260105T070000Z\r\n", false, "invalid"},
        {"our own comes first", "X-TOSKAVELIN-LASTALARMACK:20260105T060000Z\r\nX-MOZ-LASTACK:20260105T070000Z\r\n",
         true, "2026-01-05 08:00:00"},
        {"our own, switched off", "X-TOSKAVELIN-LASTALARMACK:20260105T060000Z\r\n", false, "2026-01-05 08:00:00"},
        {"a date-time value", "X-TOSKAVELIN-LASTALARMACK;VALUE=DATE-TIME:20260105T060000Z\r\n", true,
         "2026-01-05 08:00:00"},
        {"not a time", "X-TOSKAVELIN-LASTALARMACK:yesterday\r\n", true, "invalid"},
        {"too long", "X-TOSKAVELIN-LASTALARMACK:20260105T060000Z20260105T060000Z\r\n", true, "invalid"},
        {"impossible date", "X-TOSKAVELIN-LASTALARMACK:20261399T996000Z\r\n", true, "invalid"},
        // The first property of each name counts, wherever the other name stands.
        {"the first of our own", "X-TOSKAVELIN-LASTALARMACK:20260105T060000Z\r\nX-TOSKAVELIN-LASTALARMACK:20260105T070000Z\r\n",
         true, "2026-01-05 08:00:00"},
        {"our own after theirs", "X-MOZ-LASTACK:20260105T070000Z\r\nX-TOSKAVELIN-LASTALARMACK:20260105T060000Z\r\n",
         true, "2026-01-05 08:00:00"},
        {"the first of theirs", "X-A:1\r\nX-MOZ-LASTACK:20260105T070000Z\r\nX-MOZ-LASTACK:20260105T073000Z\r\n", true,
         "2026-01-05 09:00:00"},
        {"the item's before the alarm's",
         "X-MOZ-LASTACK:20260105T070000Z\r\n" + Valarm("ACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nX-MOZ-LASTACK:20260105T071000Z\r\n"),
         true, "2026-01-05 09:00:00"},
    };
    for (const Case& c : cases)
    {
        // The switch governs X-MOZ-LASTACK alone; our own property is read in either position.
        m_Config.AlarmSupportMozillaAlarms.Set("", "", c.mozilla);
        CItemFixture event("VEVENT", c_Event + c.lines);
        ASSERT_TRUE(event.Ical()) << c.name;
        EXPECT_EQ(Format(m_Alarms.GetAlarmDismissTime(event.Get())), c.expected) << c.name;
    }
}

TEST_F(AlarmTest, WritingAndClearingTheDismissal)
{
    CItemFixture event("VEVENT", c_Event + Valarm("ACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nX-MOZ-LASTACK:20260101T000000Z\r\n"));
    m_Config.AlarmSupportMozillaAlarms.Set("", "", false);
    // A null zone makes the time go out in UTC, so 09:50 becomes 07:50Z. With the Mozilla switch
    // off no X-MOZ-LASTACK is put on the item.
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(Local(5, 9, 50), event.Ical(), nullptr));
    EXPECT_EQ(XText(event.Ical(), "X-TOSKAVELIN-LASTALARMACK"), "20260105T075000Z");
    EXPECT_EQ(XText(event.Ical(), "X-MOZ-LASTACK"), "<none>");
    EXPECT_NE(FileText().find("[AlarmDismissTimes]\none=" + Epoch(Local(5, 9, 50)) + "\n"), std::string::npos);

    // In the calendar's zone the clock of that zone is written.
    icaltimezone* newYork = CTimeConverter::FindTimeZone("America/New_York");
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(Local(5, 9, 50), event.Ical(), newYork));
    EXPECT_EQ(XText(event.Ical(), "X-TOSKAVELIN-LASTALARMACK"), "20260105T095000");

    // Clearing removes every copy, the one in the first alarm too, and the file's entry.
    m_Config.AlarmSupportMozillaAlarms.Set("", "", true);
    // An invalid time is the request to clear, not an error, and the call still returns true.
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(wxDateTime(), event.Ical(), nullptr));
    EXPECT_EQ(XText(event.Ical(), "X-TOSKAVELIN-LASTALARMACK"), "<none>");
    EXPECT_EQ(XText(icalcomponent_get_first_component(event.Ical(), ICAL_VALARM_COMPONENT), "X-MOZ-LASTACK"), "<none>");
    // The Mozilla switch is on at this point, so a copy left behind in the alarm would be read
    // back here and fail the check.
    EXPECT_FALSE(m_Alarms.GetAlarmDismissTime(event.Get()).IsValid());
    EXPECT_EQ(FileText().find("AlarmDismissTimes"), std::string::npos);
    // Without a component there is no UID to store under, and the call returns false.
    EXPECT_FALSE(m_Alarms.SetAlarmDismissTime(Local(5, 9), nullptr, nullptr));
}

TEST_F(AlarmTest, FileKeysAndPersistence)
{
    CItemFixture event("VEVENT", "UID:a/b\r\nDTSTART:20260105T100000\r\n" + c_Before15);
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(Local(5, 9, 50), event.Ical(), nullptr));
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(Local(5, 9, 55), "a/b"));
    // Callers use the plain UID "a/b". Only the key in the file is changed, with the slash written
    // as "_#FS#_", in the same way for both groups.
    const std::string text = FileText();
    EXPECT_NE(text.find("[AlarmDismissTimes]\na_#FS#_b=" + Epoch(Local(5, 9, 50)) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[AlarmSnoozeTimes]\na_#FS#_b=" + Epoch(Local(5, 9, 55)) + "\n"), std::string::npos) << text;

    // The next start reads both back under the UID.
    CAlarmManager restarted(m_Dir.Path(), &m_Config);
    // A new manager knows nothing until this call, which also turns the keys back into UIDs.
    restarted.ReloadAlarms();
    EXPECT_EQ(Format(restarted.GetAlarmSnoozeTime("a/b")), "2026-01-05 09:55:00");
    // The item carries no acknowledgement of its own, so the dismissal found for it must have come
    // out of the file.
    CItemFixture bare("VEVENT", "UID:a/b\r\nDTSTART:20260105T100000\r\n");
    EXPECT_EQ(Format(restarted.GetAlarmDismissTime(bare.Get())), "2026-01-05 09:50:00");
}

TEST_F(AlarmTest, ClearingASnoozeTimeRemovesItsKeyAndEmptyGroup)
{
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(Local(5, 9, 55), "first"));
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(Local(5, 9, 56), "second"));
    // SetAlarmTime works on the map and the group it is given. With a local map the group reaches
    // the file while the manager's own dismissals stay empty, which gives the snooze group a
    // neighbour that must survive.
    CDateTimeMap dismissals;
    ASSERT_TRUE(m_Alarms.SetAlarmTime(Local(5, 9), "other", dismissals, "AlarmDismissTimes"));
    EXPECT_EQ(Format(CAlarmManager::GetAlarmTime("other", dismissals)), "2026-01-05 09:00:00");
    // An invalid time deletes the key. The group stays because "second" is still in it.
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(wxDateTime(), "first"));
    EXPECT_EQ(FileText().find("first="), std::string::npos);
    EXPECT_NE(FileText().find("[AlarmSnoozeTimes]\nsecond="), std::string::npos);
    EXPECT_FALSE(SnoozeAfterRestart("first").IsValid());
    EXPECT_EQ(Format(SnoozeAfterRestart("second")), "2026-01-05 09:56:00");

    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(wxDateTime(), "second"));
    // The last key takes the group's header with it, and the other group is left untouched.
    EXPECT_EQ(FileText().find("AlarmSnoozeTimes"), std::string::npos);
    EXPECT_NE(FileText().find("[AlarmDismissTimes]\nother="), std::string::npos);
    EXPECT_FALSE(m_Alarms.GetAlarmSnoozeTime("second").IsValid());
}

TEST_F(AlarmTest, AwkwardUidsReadBackAsWritten)
{
    // These UIDs hold characters that commonly mean something in an INI file: comment signs, the
    // equals sign, brackets, a backslash, slashes and a blank at the start, besides letters
    // outside ASCII. An escape that misses one of them would lose or rename the entry.
    const wxString uids[] = {"#hash at the start", "with=equals", "[bracketed]", "semi;colon", "back\\slash",
                             wxString::FromUTF8("B\xc3\xbcro/\xc3\xbcmlaut"), "/leading/slashes/", " leading blank"};
    wxDateTime time = Local(5, 9);
    for (const wxString& uid : uids)
    {
        // A separate minute for each UID, from 09:01 to 09:08, makes two entries that were mixed
        // up or merged visible.
        time += wxTimeSpan::Minutes(1);
        ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(time, uid)) << uid.utf8_str().data();
    }
    // The second loop starts from the same time and walks the same order, so it arrives at the
    // minutes that were written.
    time = Local(5, 9);
    for (const wxString& uid : uids)
    {
        time += wxTimeSpan::Minutes(1);
        EXPECT_EQ(Format(SnoozeAfterRestart(uid)), Format(time)) << uid.utf8_str().data();
    }
}

TEST_F(AlarmTest, DamagedFileLosesNothingElse)
{
    // The bad values fail in different ways: no number, negative, zero, too large for 64 bits, and
    // the first second of the year 10000. The line without an equals sign and the header without
    // its bracket must not swallow what follows them.
    const std::string text = "[AlarmSnoozeTimes]\n"
                             "word=abc\n"
                             "negative=-5\n"
                             "zero=0\n"
                             "huge=99999999999999999999999\n"
                             "far=253402300800\n"
                             "good=" + Epoch(Local(5, 9)) + "\n"
                             "garbage line without equals\n"
                             "[AlarmDismissTimes\n"
                             "[AlarmDismissTimes]\n"
                             "kept=" + Epoch(Local(4, 9)) + "\n";
    ASSERT_TRUE(CTempDir::WriteFile(m_Alarms.GetFilePath(), text));
    CLogCapture log;
    m_Alarms.ReloadAlarms();
    // A refused value reads as if no snooze time had been set, so callers need no separate case
    // for a damaged file.
    for (const char* uid : {"word", "negative", "zero", "huge", "far"})
        EXPECT_FALSE(m_Alarms.GetAlarmSnoozeTime(uid).IsValid()) << uid;
    EXPECT_EQ(Format(m_Alarms.GetAlarmSnoozeTime("good")), "2026-01-05 09:00:00");
    CItemFixture kept("VEVENT", "UID:kept\r\nDTSTART:20260105T100000\r\n");
    EXPECT_EQ(Format(m_Alarms.GetAlarmDismissTime(kept.Get())), "2026-01-04 09:00:00");
    log.Flush();
    EXPECT_TRUE(log.Contains("is not a time"));

    // A later write keeps the good entries.
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(Local(5, 10), "new"));
    // Writing after a damaged load must not shrink the file to the new entry; a second manager
    // reads both times back from disk.
    EXPECT_EQ(Format(SnoozeAfterRestart("good")), "2026-01-05 09:00:00");
    EXPECT_EQ(Format(SnoozeAfterRestart("new")), "2026-01-05 10:00:00");
}

TEST_F(AlarmTest, FileOpenedOnlyByReloadAndWriteFailuresAreReported)
{
    // A missing file: empty maps; it is made by the first write.
    CTempDir other;
    CAlarmManager fresh(other.Path(), &m_Config);
    // False means that the time did not reach the disk, not that it was dropped: the map holds it
    // all the same.
    EXPECT_FALSE(fresh.SetAlarmSnoozeTime(Local(5, 9), "x"));   // not opened yet: memory only
    EXPECT_EQ(Format(fresh.GetAlarmSnoozeTime("x")), "2026-01-05 09:00:00");
    // Loading replaces the maps with what the file holds, so a time that was set before the first
    // load is gone.
    fresh.ReloadAlarms();
    EXPECT_FALSE(fresh.GetAlarmSnoozeTime("x").IsValid());
    ASSERT_TRUE(fresh.SetAlarmSnoozeTime(Local(5, 9), "x"));
    EXPECT_FALSE(CTempDir::ReadFile(fresh.GetFilePath()).empty());
    // An empty UID is refused even though the file is open by now.
    EXPECT_FALSE(fresh.SetAlarmSnoozeTime(Local(5, 9), ""));

    // A folder that cannot take the file: the failure is reported and logged.
    CAlarmManager broken(other.File("missing/folder"), &m_Config);
    // The folder above the file does not exist. The loss shows at the write below, which returns
    // false and logs it.
    broken.ReloadAlarms();
    CLogCapture log;
    EXPECT_FALSE(broken.SetAlarmSnoozeTime(Local(5, 9), "x"));
    log.Flush();
    EXPECT_TRUE(log.Contains("Cannot write the alarms file"));
}

TEST_F(AlarmTest, WithoutAnAlarmStoreItemsStillGetAlarms)
{
    CCalendarManager::SetAlarmManager(nullptr);
    // With no manager set, the getter hands out a substitute instead of null, with a limit of 7
    // days and Mozilla acknowledgements switched on.
    CAlarmManager* fallback = CCalendarManager::GetAlarmManager();
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback, &m_Alarms);
    EXPECT_EQ(fallback->GetHideFromAlarmAfterDays(), 7);
    EXPECT_TRUE(fallback->GetSupportMozillaAlarms());

    // The acknowledgement at 07:50Z is 09:50 local time, while the clock still stands at 08:00. So
    // it is the item's own property that moves the alarm to the 6th, which shows that the
    // substitute reads it too.
    CItemFixture event("VEVENT", std::string(c_DailyEvent) + "X-TOSKAVELIN-LASTALARMACK:20260105T075000Z\r\n" + c_Before15);
    CCalendarManager::UpdateAlarm(event.Get());
    ASSERT_EQ(event.Get()->alarms.size(), 1u);
    EXPECT_EQ(Format(event.Get()->alarms[0]->alarm), "2026-01-06 09:45:00");
}
