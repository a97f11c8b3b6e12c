// The flush computes the alarms of what it stores, and a deletion forgets the snooze time.
#include <string>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Settings/Config.h"
#include "ItemFixture.h"
#include "StoreFixture.h"
#include "TempDir.h"

namespace
{
// Joins the store fixture to a real alarm manager in a temporary folder, so a flush runs through
// the alarm code and its file.
class AlarmFlushTest : public StoreFixture
{
protected:
    // The clock stands at 08:00 on 5 January, ahead of the series' 10:00 start. ReloadAlarms has
    // to run, as it opens the alarms file; without it snooze times would stay in memory only.
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_Clock.Set(Local(5, 8));
        m_Alarms.ReloadAlarms();
        CCalendarManager::SetAlarmManager(&m_Alarms);
    }
    void TearDown() override
    {
        StoreFixture::TearDown();
        // The manager is held in a static pointer, so it is taken out before m_Alarms dies with
        // the fixture.
        CCalendarManager::SetAlarmManager(nullptr);
    }

    // Gives null for an unknown UID. Look the item up again after a flush, since an overwrite may
    // replace the object behind an old pointer.
    CalendarComponent* Stored(const wxString& uid)
    {
        auto found = m_Store.GetAllComponents().find(uid);
        return found == m_Store.GetAllComponents().end() ? nullptr : found->second;
    }

    CTempDir m_Dir;
    CConfig m_Config{false};
    CAlarmManager m_Alarms{m_Dir.Path(), &m_Config};
};

const char c_Series[] = "UID:a/b\nSUMMARY:Standup\nDTSTART:20260105T100000\nDTEND:20260105T101500\n"
                        "RRULE:FREQ=DAILY\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM";
}   // namespace

TEST_F(AlarmFlushTest, FlushComputesAlarmsAndADismissalTravelsToTheCalendar)
{
    Calendar("A")->SetDefaultAlarm("-60");
    StageAndFlush(Event(c_Series), Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    CalendarComponent* stored = Stored("a/b");
    ASSERT_TRUE(stored);
    // The item's own alarm comes first, 15 minutes before 10:00; the calendar's default of -60
    // minutes follows at 09:00.
    ASSERT_EQ(stored->alarms.size(), 2u);
    EXPECT_EQ(Format(stored->alarms[0]->alarm), "2026-01-05 09:45:00");
    EXPECT_EQ(Format(stored->alarms[1]->alarm), "2026-01-05 09:00:00");
    EXPECT_EQ(Format(stored->alarmTarget), "2026-01-05 10:00:00");

    // What the alarm window does on a dismissal: a copy with the dismissal, staged and flushed.
    m_Clock.Set(Local(5, 9, 50));
    ResetRecords();
    icalcomponent* copy = icalcomponent_new_clone(stored->component);
    ASSERT_TRUE(m_Alarms.SetAlarmDismissTime(CClock::Now(), copy, nullptr));
    StageAndFlush(copy, stored->handlers, ADD_WRITE | ADD_OVERWRITE);
    stored = Stored("a/b");
    ASSERT_TRUE(stored);
    // The dismissal at 09:50 covers the 09:45 alarm of the 5th, so the daily rule moves on to the
    // 6th.
    EXPECT_EQ(Format(stored->alarms[0]->alarm), "2026-01-06 09:45:00");
    EXPECT_EQ(Format(stored->alarmTarget), "2026-01-06 10:00:00");
    ASSERT_EQ(Calendar("A")->m_Written.size(), 1u);
    EXPECT_NE(CTempDir::ReadFile(m_Alarms.GetFilePath()).find("a_#FS#_b="), std::string::npos);
}

TEST_F(AlarmFlushTest, DeletingAnItemForgetsItsSnoozeTime)
{
    StageAndFlush(Event(c_Series), Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    ASSERT_TRUE(m_Alarms.SetAlarmSnoozeTime(Local(5, 9, 55), "a/b"));
    // A component with nothing but a UID is enough to delete the item, and no calendars are named.
    StageAndFlush(Event("UID:a/b"), CHandlerArray(), ADD_DELETE | ADD_OVERWRITE);
    EXPECT_FALSE(Stored("a/b"));
    EXPECT_FALSE(m_Alarms.GetAlarmSnoozeTime("a/b").IsValid());
    EXPECT_EQ(CTempDir::ReadFile(m_Alarms.GetFilePath()).find("AlarmSnoozeTimes"), std::string::npos);
}
