// The item commands of the control window on a store of the test's own: deleting one
// occurrence, the following ones or the whole of a daily and a weekly timed series in a zoned
// calendar (read back with libical's own iterator), completing tasks with alarms and
// sub-tasks, copying and moving between calendars when the new one refuses the write, and
// read-only items and calendars that no command changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/Util.h"
#include "ControlWindowFixture.h"
#include "IcalExpansion.h"

namespace
{
// Items are put into a store with two calendars, the control window's commands are run on them,
// and the store is read again to see what changed. Hooks answer or record the message boxes, so no
// command waits for a user. Commands that depend on a menu need their day or item ids set first. A
// move takes two steps, the copy and then the report that it was written, so its tests post that
// report and let the events run before they look at the calendars.
long long Millis(int y, int mo, int d, int h, int mi)
{
    return (long long)wxDateTime(d, wxDateTime::Month(mo - 1), y, h, mi).GetTicks() * 1000;
}
}   // namespace

// Holds the two calendars and the scripted answer that the tests share, and records each box
// shown.
class ItemCommandsTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        // The order matters: CopyToCalendar addresses calendars by index, where 0 is Work and 1 is
        // Home.
        m_Work = AddCalendar("Work");
        m_Home = AddCalendar("Home");
        // The answer is read when the box would appear, so a test can change m_Answer just before
        // a command.
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Boxes.push_back(title + " | " + message);
            return m_Answer;
        };
        // Only the title is recorded here, without the " | " that entries from the dialog hook
        // carry.
        CUtil::c_ShowUserMessage = [this](CUtil::eUserMessage, const wxString& title, const wxString&) {
            m_Boxes.push_back(title);
            return 0;
        };
    }
    void TearDown() override
    {
        // Both hooks are static and capture this object, so they are cleared before it goes away;
        // a later box would otherwise call into a destroyed test.
        CDialogMessage::c_TestAnswer = nullptr;
        CUtil::c_ShowUserMessage = nullptr;
        ControlWindowFixture::TearDown();
    }

    // Adds the item, flushes the store and returns the stored component. The first line must be
    // the UID, because its value is cut from the text after "UID:": "UID:parent\nSUMMARY:..."
    // looks up "parent".
    CalendarComponent* Add(const std::string& kind, const std::string& lines, CHandlerArray handlers)
    {
        icalcomponent* component = ParseComponent(kind, lines);
        EXPECT_NE(nullptr, component);
        EXPECT_TRUE(m_Store->AddComponent(component, handlers, 0));
        bool success = true;
        (void)m_Store->FlushComponents(success);
        return m_Store->GetComponent(wxString(lines.substr(4, lines.find('\n') - 4)));
    }

    // The occurrence starts of the item as libical's iterator expands it, in a calendar that
    // holds the zone's definition.
    std::vector<long long> Occurrences(const wxString& uid)
    {
        CalendarComponent* item = m_Store->GetComponent(uid);
        // A deleted item has no occurrences, which is what the test of deleting the whole series
        // expects.
        if (!item)
            return {};
        icalcomponent* root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_component(
            root, icalcomponent_new_clone(icaltimezone_get_component(icaltimezone_get_builtin_timezone("Europe/Berlin"))));
        // The root owns what is added to it and frees it, so it gets a clone and the store's
        // component stays untouched.
        icalcomponent_add_component(root, icalcomponent_new_clone(item->component));
        // Through text, as a calendar file is read back.
        char* text = icalcomponent_as_ical_string_r(root);
        // The text came from the _r variant, which returns memory of the caller's own, so it
        // outlives the root and is freed separately.
        icalcomponent_free(root);
        icalcomponent* parsed = icalparser_parse_string(text);
        free(text);
        std::vector<long long> starts;
        // The range from 2026 to 2028 holds each series of 2027 completely, so no occurrence is
        // lost at its ends.
        for (const auto& occurrence : CIcalExpansion::Expand(parsed, Millis(2026, 1, 1, 0, 0), Millis(2028, 1, 1, 0, 0)))
            starts.push_back(occurrence.start);
        icalcomponent_free(parsed);
        // Callers pick occurrences by index, which needs them in order of time.
        std::sort(starts.begin(), starts.end());
        return starts;
    }

    CCountingHandler* m_Work = nullptr;
    CCountingHandler* m_Home = nullptr;
    int m_Answer = MESSAGE_BUTTON_YES;
    std::vector<wxString> m_Boxes;
};

// Each series is deleted in each of the three ways, and the occurrences left are compared with
// those read before the command.
TEST_F(ItemCommandsTest, DeletingOccurrencesOfZonedDailyAndWeeklySeries)
{
    struct Series
    {
        const char* name;
        const char* rule;
        const char* start;        // Europe/Berlin clock
        wxDateTime menuDay;       // local day the menu was opened on
        int count;
        // Counted from 0: four days after 8 March is the 12th, and four weeks after 1 March is the
        // 29th.
        int cut;                  // index of the occurrence on the menu day
    };
    const Series series[] = {
        {"daily", "FREQ=DAILY;COUNT=10", "20270308T100000", wxDateTime(12, wxDateTime::Mar, 2027), 10, 4},
        // Across the spring change of clocks: the 29th is the first Monday of summer time.
        {"weekly", "FREQ=WEEKLY;COUNT=8", "20270301T093000", wxDateTime(29, wxDateTime::Mar, 2027), 8, 4},
    };
    struct Answer
    {
        const char* name;
        int button;
    };
    // The buttons stand for the scope of the deletion: Yes for one occurrence, OK for it and those
    // after it, No for the whole series.
    const Answer answers[] = {{"this instance", MESSAGE_BUTTON_YES}, {"all following", MESSAGE_BUTTON_OK}, {"whole", MESSAGE_BUTTON_NO}};
    int n = 0;
    for (const Series& s : series)
        for (const Answer& a : answers)
        {
            SCOPED_TRACE(std::string(s.name) + ", " + a.name);
            // A UID of its own for each combination keeps series cut in earlier rounds out of the
            // result.
            const std::string uid = "series-" + std::to_string(n++);
            Add("VEVENT",
                "UID:" + uid + "\nSUMMARY:Standup\nDTSTART;TZID=Europe/Berlin:" + s.start +
                    "\nDURATION:PT30M\nRRULE:" + s.rule,
                {m_Work});
            const std::vector<long long> before = Occurrences(uid);
            // The erase and the copy below index into this list, so a wrong length has to stop the
            // test here.
            ASSERT_EQ(size_t(s.count), before.size());
            m_Answer = a.button;
            // The command learns which occurrence is meant from the menu's day, so it has to be
            // set before the deletion.
            m_Window->SetMenuDate(s.menuDay);
            m_Window->DeleteComponent(m_Store->GetComponent(uid));
            std::vector<long long> expected;
            if (a.button == MESSAGE_BUTTON_YES)
            {
                // One occurrence disappears and the rest keep their times: ten daily ones become
                // nine, without the 12th.
                expected = before;
                expected.erase(expected.begin() + s.cut);
            }
            else if (a.button == MESSAGE_BUTTON_OK)
                expected.assign(before.begin(), before.begin() + s.cut);
            EXPECT_EQ(expected, Occurrences(uid));
            if (a.button == MESSAGE_BUTTON_NO)
                EXPECT_EQ(nullptr, m_Store->GetComponent(uid));
            else
            {
                icalcomponent* stored = m_Store->GetComponent(uid)->component;
                if (a.button == MESSAGE_BUTTON_OK)
                {
                    const std::string rule = PropertyText(stored, ICAL_RRULE_PROPERTY);
                    // COUNT and UNTIL may not stand together in one rule, so the new end has to
                    // replace the count.
                    EXPECT_EQ(std::string::npos, rule.find("COUNT")) << rule;
                    EXPECT_NE(std::string::npos, rule.find("Z")) << "a timed series ends at a UTC time: " << rule;
                }
                else
                {
                    icalproperty* exdate = icalcomponent_get_first_property(stored, ICAL_EXDATE_PROPERTY);
                    // Both assertions guard the calls after them, which need a property and a
                    // parameter to read.
                    ASSERT_NE(nullptr, exdate);
                    icalparameter* tzid = icalproperty_get_first_parameter(exdate, ICAL_TZID_PARAMETER);
                    ASSERT_NE(nullptr, tzid) << "the exception is on the start's zone";
                    EXPECT_STREQ("Europe/Berlin", icalparameter_get_tzid(tzid));
                }
            }
        }
}

// For a series of dates the end is a date as well. The menu day is the 12th, so the last day kept
// is the 11th.
TEST_F(ItemCommandsTest, AllFollowingOfAnAllDaySeriesEndsOnADate)
{
    Add("VEVENT", "UID:days\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20270308\nDTEND;VALUE=DATE:20270309\nRRULE:FREQ=DAILY;COUNT=10",
        {m_Work});
    m_Answer = MESSAGE_BUTTON_OK;
    m_Window->SetMenuDate(wxDateTime(12, wxDateTime::Mar, 2027));
    m_Window->DeleteComponent(m_Store->GetComponent("days"));
    EXPECT_EQ("FREQ=DAILY;UNTIL=20270311", PropertyText(m_Store->GetComponent("days")->component, ICAL_RRULE_PROPERTY));

    m_Answer = MESSAGE_BUTTON_YES;
    // The 9th is still inside the shortened series, and its exception is a plain date like the
    // start.
    m_Window->SetMenuDate(wxDateTime(9, wxDateTime::Mar, 2027));
    m_Window->DeleteComponent(m_Store->GetComponent("days"));
    EXPECT_EQ("20270309", PropertyText(m_Store->GetComponent("days")->component, ICAL_EXDATE_PROPERTY));
}

TEST_F(ItemCommandsTest, CompletingATaskAcknowledgesItsAlarmAndCompletesItsSubTasks)
{
    Add("VTODO",
        "UID:parent\nSUMMARY:Report\nDUE:20270310T120000Z\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\n"
        "DESCRIPTION:x\nEND:VALARM",
        {m_Work});
    // The chain runs over two levels and into another calendar: the child and grandchild are in
    // Home, the parent in Work.
    Add("VTODO", "UID:child\nSUMMARY:Figures\nRELATED-TO:parent", {m_Home});
    Add("VTODO", "UID:grandchild\nSUMMARY:Table\nRELATED-TO:child", {m_Home});
    // Menu commands act on the items whose ids were stored when the menu opened, so the test sets
    // them itself.
    m_Window->SetMenuComponentIds(wxArrayString(1, wxString("parent")));

    // A progress leaves the sub-tasks as they are.
    wxCommandEvent progress(wxEVT_MENU, 162);
    m_Window->GetEventHandler()->ProcessEvent(progress);
    EXPECT_EQ("IN-PROCESS", PropertyText(m_Store->GetComponent("parent")->component, ICAL_STATUS_PROPERTY));
    EXPECT_EQ("40", PropertyText(m_Store->GetComponent("parent")->component, ICAL_PERCENTCOMPLETE_PROPERTY));
    EXPECT_EQ("<none>", PropertyText(m_Store->GetComponent("child")->component, ICAL_STATUS_PROPERTY));

    wxCommandEvent complete(wxEVT_MENU, 169);
    m_Window->GetEventHandler()->ProcessEvent(complete);
    // Only the parent was chosen, so the child and the grandchild were reached through RELATED-TO,
    // one level after the other.
    for (const char* uid : {"parent", "child", "grandchild"})
    {
        SCOPED_TRACE(uid);
        EXPECT_EQ("COMPLETED", PropertyText(m_Store->GetComponent(uid)->component, ICAL_STATUS_PROPERTY));
    }
    EXPECT_EQ(CHandlerArray{m_Home}, m_Store->GetComponent("grandchild")->handlers) << "each stays in its calendar";
    // Acknowledged 899 seconds before the due: the alarm 15 minutes before it does not come back.
    CalendarComponent* parent = m_Store->GetComponent("parent");
    // The due time was given in UTC, so it is converted before it is compared with the local times
    // of the alarms.
    const wxDateTime due(wxDateTime(10, wxDateTime::Mar, 2027, 12, 0).FromTimezone(wxDateTime::UTC));
    EXPECT_EQ(due - wxTimeSpan::Seconds(899), CCalendarManager::GetAlarmManager()->GetAlarmDismissTime(parent));
    // An entry without a valid time is no pending alarm and passes.
    for (const auto& alarm : parent->alarms)
        EXPECT_FALSE(alarm->alarm.IsValid() && alarm->alarm <= due) << "no alarm left before the due";
}

// Both tasks are in both calendars, so a deletion limited to Work must leave them in the store
// with Home as their only calendar.
TEST_F(ItemCommandsTest, DeletingATaskFromOneCalendarTakesItsSubTasksFromThatCalendarOnly)
{
    Add("VTODO", "UID:p\nSUMMARY:Parent", {m_Work, m_Home});
    Add("VTODO", "UID:c\nSUMMARY:Child\nRELATED-TO:p", {m_Work, m_Home});
    m_Window->DeleteWithSubTasks("p", m_Work);
    ASSERT_NE(nullptr, m_Store->GetComponent("c"));
    EXPECT_EQ(CHandlerArray{m_Home}, m_Store->GetComponent("c")->handlers);
    EXPECT_EQ(CHandlerArray{m_Home}, m_Store->GetComponent("p")->handlers);
}

TEST_F(ItemCommandsTest, MoveLeavesTheOldCalendarOnlyAfterTheNewOneStoredIt)
{
    Add("VEVENT", "UID:m\nSUMMARY:Lunch\nDTSTART:20270310T110000Z\nDTEND:20270310T120000Z", {m_Work});
    // Home refuses the write: the item stays in Work alone, with a message.
    m_Window->CopyToCalendar(m_Store->GetComponent("m"), 1, true);
    EXPECT_EQ((CHandlerArray{m_Work, m_Home}), m_Store->GetComponent("m")->handlers) << "copied first";
    // The text names the calendar and then the UID, separated by a line break, and so tells which
    // pending move the result belongs to.
    Post(CUSTOM_EVENT_EVENT_WRITTEN, "Home\nm");   // extra long 0: failed
    PumpEvents(5);
    ASSERT_NE(nullptr, m_Store->GetComponent("m"));
    // The failed write takes back the copy in Home, so the item is neither lost nor doubled.
    EXPECT_EQ(CHandlerArray{m_Work}, m_Store->GetComponent("m")->handlers);
    ASSERT_EQ(1u, m_Context.informations.size());
    EXPECT_EQ("Unable to move the item.", m_Context.informations[0].title);

    // Home stores it: then it leaves Work.
    m_Window->CopyToCalendar(m_Store->GetComponent("m"), 1, true);
    // Queued on the heap because wxQueueEvent takes ownership of the event. The extra long of 1
    // reports success, the opposite of the first attempt.
    auto* written = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EVENT_WRITTEN);
    written->SetString("Home\nm");
    written->SetExtraLong(1);
    wxQueueEvent(m_Window, written);
    PumpEvents(5);
    EXPECT_EQ(CHandlerArray{m_Home}, m_Store->GetComponent("m")->handlers);

    // A copy keeps both.
    m_Window->CopyToCalendar(m_Store->GetComponent("m"), 0, false);
    EXPECT_EQ((CHandlerArray{m_Home, m_Work}), m_Store->GetComponent("m")->handlers);
}

TEST_F(ItemCommandsTest, ReadOnlyItemsAndCalendarsAreNotChanged)
{
    // The marker makes this one item read-only while its calendar stays writable, as the second
    // task shows.
    Add("VTODO", "UID:ro\nSUMMARY:Fixed\nX-TOSKAVELIN-READONLY:1", {m_Work});
    Add("VTODO", "UID:w\nSUMMARY:Writable", {m_Work});
    m_Window->SetMenuComponentIds(wxArrayString(1, wxString("ro")));
    wxCommandEvent complete(wxEVT_MENU, 169);
    m_Window->GetEventHandler()->ProcessEvent(complete);
    EXPECT_EQ("<none>", PropertyText(m_Store->GetComponent("ro")->component, ICAL_STATUS_PROPERTY));
    m_Window->DeleteComponent(m_Store->GetComponent("ro"));
    EXPECT_NE(nullptr, m_Store->GetComponent("ro"));
    // One box came with the completion and the other with the deletion; the first has no " | ", so
    // it came through the user message hook.
    ASSERT_EQ(2u, m_Boxes.size());
    EXPECT_EQ("This is a read only task.", m_Boxes[0]);
    ASSERT_EQ(1u, m_Context.informations.size());
    EXPECT_EQ("Unable to delete the item.", m_Context.informations[0].title);

    // Emptied so that the size checked below counts only the messages of the next command.
    m_Context.informations.clear();
    m_Home->SetReadOnly(true);
    // The target refuses before anything is copied, so the task stays in Work alone although a
    // move was asked for.
    m_Window->CopyToCalendar(m_Store->GetComponent("w"), 1, true);
    EXPECT_EQ(CHandlerArray{m_Work}, m_Store->GetComponent("w")->handlers);
    ASSERT_EQ(1u, m_Context.informations.size());
    EXPECT_EQ("Unable to copy the item.", m_Context.informations[0].title);
    // Here the item itself is writable, and the calendar's flag alone is enough to refuse the
    // deletion.
    m_Work->SetReadOnly(true);
    m_Window->DeleteComponent(m_Store->GetComponent("w"));
    EXPECT_NE(nullptr, m_Store->GetComponent("w"));
    EXPECT_EQ("Unable to delete the item.", m_Context.informations.back().title);
}

TEST_F(ItemCommandsTest, NetworkCalendarsCountAsOnline)
{
    CPluginManager table;
    // The plugins are scanned before the first handler is made, and the manager lives until the
    // test ends, longer than each handler.
    table.RescanPlugins();
    for (const char* plugin : {"Google Tasks", "Google Calendar (v3)", "Network Shared Calendar", "Remember The Milk",
                               "Toodledo", "CalDAV Calendar", "Office365", "Microsoft To Do"})
    {
        // The handlers differ only in the plugin's name, so that name must decide the answer.
        CCalendarHandler handler(nullptr, "x", plugin);
        EXPECT_TRUE(CControlWindow::IsOnlineCalendar(&handler)) << plugin;
    }
    // Calendars kept in these two file formats count as local.
    for (const char* plugin : {"iCalendar Format", "Comma Separated Values"})
    {
        CCalendarHandler handler(nullptr, "x", plugin);
        EXPECT_FALSE(CControlWindow::IsOnlineCalendar(&handler)) << plugin;
    }
}
