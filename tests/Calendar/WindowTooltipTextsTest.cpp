// The texts of calendar-item tooltips: headers with times, summary and location, the body's
// description, link, task fields, categories, recurrence, alarms and attendees, the thumbnail,
// and which settings switch them.
#include <memory>
#include <vector>

#include <wx/base64.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "TestClock.h"
#include "TooltipFixture.h"
#include "Application/Calendar/ItemList.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/Util.h"

namespace
{
// A record of the store over its own iCalendar data, which it frees.
struct Component
{
    // Wraps the item's lines in BEGIN, UID and END. They must be empty or end with a line break,
    // as Lines leaves them, because END follows directly. For a task the first 6 characters,
    // "TASK" and its line break, are cut off.
    explicit Component(const std::string& body)
    {
        const std::string kind = Kind(body);
        const std::string lines = kind == "VTODO" ? body.substr(6) : body;
        const std::string text =
            "BEGIN:" + kind + "\r\nUID:tip-" + std::to_string(++c_Count) + "\r\n" + lines + "END:" + kind + "\r\n";
        record.component = icalcomponent_new_from_string(text.c_str());
    }
    ~Component() { icalcomponent_free(record.component); }

    static std::string Kind(const std::string& body)
    {
        // Searching backwards from position 0 can match only at the very start, so the word TASK
        // further on does not turn an event into a task.
        return body.rfind("TASK\r\n", 0) == 0 ? "VTODO" : "VEVENT";
    }

    CalendarComponent record;
    // One counter for all tests of the run, so UIDs go tip-1, tip-2 and on without repeating.
    static inline int c_Count = 0;
};

// "TASK\r\n" first makes a task; the rest are the item's lines.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Months count from 1 here but from 0 in wxDateTime, so 3 becomes March.
wxDateTime Local(int year, int month, int day, int hour, int minute)
{
    return wxDateTime(wxDateTime::wxDateTime_t(day), wxDateTime::Month(month - 1), year, wxDateTime::wxDateTime_t(hour),
                      wxDateTime::wxDateTime_t(minute));
}
}   // namespace

// Tests only what CreateTooltip makes of components. The tooltip window is constructed but its
// Create is not called, and the clients get no owner window, so nothing is shown.
class WindowTooltipTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWindowContext::Install(&m_Context);
        // Earlier than every date the components use, so the alarms set for March 2026 are still
        // to come.
        m_Clock.SetLocal(2025, 12, 21, 12, 0);
        m_Tooltip = std::make_unique<CWindowTooltip>(&m_Skin);
    }
    void TearDown() override
    {
        m_Tooltip.reset();
        CWindowContext::Install(nullptr);
    }

    CConfig& Config() { return m_Context.m_Config; }

    // The client of the components (owned by the test).
    std::unique_ptr<TooltipClient> Build(std::vector<Component*> components,
                                         const wxDateTime& target = Local(2026, 3, 2, 12, 0))
    {
        // The array holds pointers to the records, so the components have to outlive the call. The
        // returned client belongs to the caller and is null when there are no components.
        CComponentArray array;
        for (Component* c : components)
            array.push_back(&c->record);
        return std::unique_ptr<TooltipClient>(m_Tooltip->CreateTooltip(array, nullptr, wxRect(1, 2, 3, 4), target));
    }
    // The one entry of one component.
    TooltipText Entry(Component& component)
    {
        std::unique_ptr<TooltipClient> client = Build({&component});
        EXPECT_TRUE(client);
        // ASSERT macros work only in functions returning void, so a missing client is reported
        // above and an empty entry is returned instead of reading a null pointer.
        if (!client || client->tooltips.empty())
            return TooltipText();
        // Copied out because the client, and its entries with it, is destroyed when this function
        // returns.
        TooltipText copy;
        // The calendar's texts are isolated runs; here only what they say counts.
        copy.header = CUtil::StripBidiControls(client->tooltips[0]->header);
        copy.text = CUtil::StripBidiControls(client->tooltips[0]->text);
        copy.image = client->tooltips[0]->image;
        return copy;
    }

    // Declared first, so the zone is set before the other members are built and restored after
    // they are gone. The local times in the tests are read in this zone.
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CTooltipTestContext m_Context;
    CTooltipTestSkin m_Skin;
    std::unique_ptr<CWindowTooltip> m_Tooltip;
};

TEST_F(WindowTooltipTexts, HeadersCarryTimesOnlyForTimedEvents)
{
    // An end equal to the start drops the range, and a task shows no times even when it has both.
    // The location adds its own leading space, which is why a task with nothing else gives "
    // (Office)".
    struct Row
    {
        const char* name;
        std::string lines;
        const char* header;
    } rows[] = {
        {"timed event", Lines({"DTSTART:20260302T100000", "DTEND:20260302T110000", "SUMMARY:Meeting", "LOCATION:Room 1"}),
         "10:00 - 11:00 Meeting (Room 1)"},
        {"end equals start", Lines({"DTSTART:20260302T100000", "DTEND:20260302T100000", "SUMMARY:Call"}), "10:00 Call"},
        {"all-day event", Lines({"DTSTART;VALUE=DATE:20260302", "DTEND;VALUE=DATE:20260303", "SUMMARY:Holiday"}),
         "Holiday"},
        {"task", Lines({"TASK", "DTSTART:20260302T100000", "DUE:20260302T110000", "SUMMARY:Report"}), "Report"},
        {"nothing at all", Lines({"TASK"}), "*Empty*"},
        {"only a location", Lines({"TASK", "LOCATION:Office"}), " (Office)"},
    };
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Component component(row.lines);
        EXPECT_EQ(row.header, Entry(component).header);
    }
}

TEST_F(WindowTooltipTexts, LocationSettingsOfEventsAndTasksAreSeparate)
{
    // Only the event setting is turned off; the task below keeps its location, which shows that it
    // does not follow this one.
    Config().EventListShowLocation.Set("", "", false);
    Component event(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:Fair", "LOCATION:Hall"}));
    Component task(Lines({"TASK", "SUMMARY:Pack", "LOCATION:Hall"}));
    EXPECT_EQ("Fair", Entry(event).header);
    EXPECT_EQ("Pack (Hall)", Entry(task).header);
}

TEST_F(WindowTooltipTexts, RecurringEventOverMidnightShowsTheOccurrenceNearestTheDay)
{
    // Weekly from Monday 5 January, the eighth repeat falls on 2 March at 22:00, ten hours after
    // the target noon. It ends on 3 March, so both ends carry a date, unlike an event within one
    // day.
    Component night(Lines({"DTSTART:20260105T220000", "DTEND:20260106T020000", "RRULE:FREQ=WEEKLY", "SUMMARY:Night shift"}));
    const wxString expected = CUtil::FormatDate(Local(2026, 3, 2, 22, 0), true) + " 22:00 - " +
                              CUtil::FormatDate(Local(2026, 3, 3, 2, 0), true) + " 2:00 Night shift";
    EXPECT_EQ(expected, Entry(night).header);
}

TEST_F(WindowTooltipTexts, LinksAreMarkedUpUnlessFormattingIsOffOrTheyHoldTheMarkup)
{
    // The third address holds "][", the very characters that divide target and label in the
    // markup, so it has to stay plain even with formatting on.
    struct Row
    {
        const char* url;
        bool plain;
        const char* text;
    } rows[] = {
        {"https://example.org/a", false, "Notes\nURL: [[https://example.org/a][https://example.org/a]]"},
        {"https://example.org/a", true, "Notes\nURL: https://example.org/a"},
        {"https://example.org/x][y", false, "Notes\nURL: https://example.org/x][y"},
    };
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        // Set for each row, because the configuration lasts for the whole test and the second row
        // would otherwise switch off formatting for the third.
        Config().DisableTextFormatting.Set("", "", row.plain);
        // The joined string behind c_str() lives until the end of this declaration, by which time
        // Lines has copied it.
        Component component(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:Link", "DESCRIPTION:Notes",
                                   (std::string("URL:") + row.url).c_str()}));
        EXPECT_EQ(row.text, Entry(component).text);
    }
}

TEST_F(WindowTooltipTexts, AttendeesGetTheirAnswerNameAndAddress)
{
    // Covers a name with the address in brackets, an address alone, an answer in lower case, a
    // chair who is called organizer although the answer was a refusal, and an answer without a
    // word of its own, which leaves the part before the dash empty. The doubled backslash gives
    // iCalendar's escaped line break.
    Component component(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:Review", "DESCRIPTION:Agenda\\nfirst",
                               "ATTENDEE;CN=Anna;PARTSTAT=ACCEPTED:mailto:anna@example.org",
                               "ATTENDEE;PARTSTAT=accepted:mailto:bob@example.org",
                               "ATTENDEE;ROLE=CHAIR;PARTSTAT=DECLINED:mailto:boss@example.org",
                               "ATTENDEE;PARTSTAT=DELEGATED:mailto:carl@example.org"}));
    EXPECT_EQ("Agenda\nfirst\nAccepted - Anna (anna@example.org)\nAccepted - bob@example.org\n"
              "Organizer - boss@example.org\n - carl@example.org",
              Entry(component).text);
}

TEST_F(WindowTooltipTexts, TaskLinesFollowTheirBits)
{
    const std::string lines = Lines({"TASK", "DTSTART:20260310T090000", "DUE:20260312T170000", "SUMMARY:Report",
                                     "PRIORITY:1", "STATUS:IN-PROCESS", "PERCENT-COMPLETE:40", "CATEGORIES:Work",
                                     "RRULE:FREQ=MONTHLY"});
    const wxString start = "Start: " + CUtil::FormatDate(Local(2026, 3, 10, 9, 0), true) + " 9:00";
    const wxString due = "Due: " + CUtil::FormatDate(Local(2026, 3, 12, 17, 0), true) + " 17:00";

    // 3 sets the two lowest bits, which bring the start and due lines and keep out the other
    // fields the task has.
    Config().TooltipTodoItems = 3;
    Component first(lines);
    EXPECT_EQ(start + "\n" + due, Entry(first).text);

    // The next four bits without the first two: the times disappear, and the percentage joins the
    // status line instead of getting one of its own.
    Config().TooltipTodoItems = 4 | 8 | 16 | 32;
    Component second(lines);
    EXPECT_EQ("Priority: High\nStatus: In Progress (40 %)\nCategory: Work\nRecurrence: Monthly", Entry(second).text);
}

TEST_F(WindowTooltipTexts, EventLinesFollowTheirBits)
{
    Component event(Lines({"DTSTART:20260302T100000", "DTEND:20260302T110000", "SUMMARY:Standup",
                           "CATEGORIES:Work", "CATEGORIES:Team", "RRULE:FREQ=DAILY"}));
    const wxDateTime first = Local(2026, 3, 2, 9, 45);
    const wxDateTime second = Local(2026, 3, 3, 9, 45);
    // The middle alarm has an invalid time and must be passed over, so three alarms give two
    // lines.
    for (const wxDateTime& when : {first, wxDateTime(), second})
    {
        auto alarm = std::make_unique<CalendarComponentAlarm>();
        alarm->alarm = when;
        event.record.alarms.push_back(std::move(alarm));
    }
    Config().TooltipEventItems = 0;
    EXPECT_EQ("", Entry(event).text);
    // The two CATEGORIES properties end up in a single line, while each valid alarm gets its own.
    Config().TooltipEventItems = 1 | 2 | 4;
    EXPECT_EQ("Category: Work, Team\nRecurrence: Daily\nNext alarm: " + CUtil::FormatDate(first, false) +
                  " 9:45\nNext alarm: " + CUtil::FormatDate(second, false) + " 9:45",
              Entry(event).text);
}

TEST_F(WindowTooltipTexts, WithoutDescriptionsOnlyHeadersAndThumbnailsRemain)
{
    // Image handlers are shared by the whole process, so the PNG one is added only if no one has
    // done so yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(4, 3);
    picture.SetRGB(wxRect(0, 0, 4, 3), 10, 20, 30);
    wxMemoryOutputStream out;
    ASSERT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_PNG));
    // wxBase64Encode puts in no line breaks, so the picture fits into one property line.
    const wxString encoded = wxBase64Encode(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());

    // Turning descriptions off takes the link line away too, while the header and the thumbnail
    // stay.
    Config().TooltipShowDescription.Set("", "Tooltip", false);
    Component component(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:Photo", "DESCRIPTION:Hidden",
                               "URL:https://example.org", ("X-TOSKAVELIN-THUMBNAIL:" + encoded.ToStdString()).c_str()}));
    const TooltipText entry = Entry(component);
    EXPECT_EQ("Photo", entry.header);
    EXPECT_EQ("", entry.text);
    ASSERT_TRUE(entry.image.IsOk());
    EXPECT_EQ(4, entry.image.GetWidth());
    // The saved picture had no alpha channel, so the one found here was added while the thumbnail
    // was made into a bitmap.
    EXPECT_TRUE(entry.image.HasAlpha());
}

TEST_F(WindowTooltipTexts, UndecodableThumbnailLeavesNoPicture)
{
    // The first value has characters that base64 does not allow; the second has the right form but
    // holds no picture. Both must end in an invalid bitmap.
    for (const char* data : {"not base64 at all!", "aGVsbG8gd29ybGQ="})
    {
        SCOPED_TRACE(data);
        Component component(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:Photo",
                                   (std::string("X-TOSKAVELIN-THUMBNAIL:") + data).c_str()}));
        EXPECT_FALSE(Entry(component).image.IsOk());
    }
}

TEST_F(WindowTooltipTexts, ClientHoldsOneEntryPerComponentInOrder)
{
    // No components give no client at all, not a client with an empty list.
    EXPECT_EQ(nullptr, Build({}));
    Component a(Lines({"DTSTART;VALUE=DATE:20260302", "SUMMARY:A"}));
    Component b(Lines({"TASK", "SUMMARY:B"}));
    std::unique_ptr<TooltipClient> client = Build({&a, &b});
    ASSERT_TRUE(client);
    EXPECT_EQ(wxRect(1, 2, 3, 4), client->rect);
    EXPECT_EQ(nullptr, client->window);
    ASSERT_EQ(2u, client->tooltips.size());
    EXPECT_EQ("A", CUtil::StripBidiControls(client->tooltips[0]->header));
    EXPECT_EQ("B", CUtil::StripBidiControls(client->tooltips[1]->header));
}

// A day of 5,000 events with long descriptions: no more entries are made than a tooltip's list
// could show rows, and those are the day's first.
TEST_F(WindowTooltipTexts, ADayOfThousandsOfEventsMakesOnlyTheEntriesThatCanBeShown)
{
    // 5,000 copies of 20,000 characters come to about 100 million, so building a full text for
    // each event would be costly.
    const std::string description = "DESCRIPTION:" + std::string(20000, 'd');
    // Each component is held by pointer, so the addresses collected in the second vector stay
    // valid while this one grows.
    std::vector<std::unique_ptr<Component>> day;
    std::vector<Component*> components;
    for (int i = 0; i < 5000; ++i)
    {
        const std::string summary = "SUMMARY:Event " + std::to_string(i);
        day.push_back(std::make_unique<Component>(
            Lines({"DTSTART:20260302T100000", "DTEND:20260302T110000", summary.c_str(), description.c_str()})));
        components.push_back(day.back().get());
    }
    std::unique_ptr<TooltipClient> client = Build(components);
    ASSERT_TRUE(client);
    // Exactly the limit, not merely at most: a day this full must still fill the list.
    EXPECT_EQ(client->tooltips.size(), CItemList::RowLimit());
    // All events have the same times, so only the order they were passed in makes Event 0 the
    // first. The header starts with the times, hence the check of its end.
    EXPECT_TRUE(CUtil::StripBidiControls(client->tooltips.front()->header).EndsWith(" Event 0"));
}
