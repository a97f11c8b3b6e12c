// The calendar file held as its own bytes: what is not changed comes back byte for byte, and a
// text that is not a readable calendar is refused as a whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Plugins/iCalendarPlugin/iCalendarFile.h"

namespace
{
struct CaseText
{
    const char* name;
    std::string bytes;
};

std::vector<CaseText> ValidFiles()
{
    return {
        {"crlf", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"lf", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nEND:VEVENT\nEND:VCALENDAR\n"},
        {"bom and blank lines", "\xEF\xBB\xBF\r\nBEGIN:VCALENDAR\r\n\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n\r\n"},
        {"no final newline", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR"},
        {"folded, unknown, nested",
         "BEGIN:VCALENDAR\r\nX-UNKNOWN;P=\"a:b\":v\r\nBEGIN:X-THING\r\nFOO:bar\r\nEND:X-THING\r\nBEGIN:VEVENT\r\n"
         "UID:lo\r\n ng\r\nDESCRIPTION:line one\r\n\tcontinued \xC3\xA4\xE2\x82\xAC\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
         "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
        {"empty", ""},
        {"character folded in two", "BEGIN:VCALENDAR\r\nX-A:K\xC3\r\n \xA4se\r\nEND:VCALENDAR\r\n"},
        {"blank", "\r\n\r\n"},
    };
}

std::vector<CaseText> BrokenFiles()
{
    return {
        {"truncated", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:cut he"},
        {"garbage", std::string("\x13\x37garbage \x01\x02 text\n more", 24)},
        {"latin-1", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:K\xE4se\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"utf-16", std::string("\xFF\xFE" "B\0E\0G\0I\0N\0:\0V\0C\0A\0L\0", 22)},
        {"end mismatch", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
        {"event at top", "BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n"},
        {"text after", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nSUMMARY:stray\r\n"},
        {"end without begin", "END:VCALENDAR\r\n"},
        {"overlong utf-8", "BEGIN:VCALENDAR\r\nX-A:\xC0\xAF\r\nEND:VCALENDAR\r\n"},
        {"fold first", " BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
    };
}

icalcomponent* Event(const char* uid, const char* summary)
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid));
    icalcomponent_add_property(event, icalproperty_new_summary(summary));
    return event;
}

std::string Text(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text;
    icalmemory_free_buffer(text);
    return result;
}
}   // namespace

TEST(iCalendarFileTest, UnchangedFilesComeBackByteForByte)
{
    for (const CaseText& c : ValidFiles())
    {
        CiCalendarFile file;
        std::string error;
        ASSERT_TRUE(file.Parse(c.bytes, error)) << c.name << ": " << error;
        EXPECT_EQ(file.Serialize(), c.bytes) << c.name;
    }
}

TEST(iCalendarFileTest, BrokenTextsAreRefusedWithAReason)
{
    for (const CaseText& c : BrokenFiles())
    {
        CiCalendarFile file;
        std::string error;
        EXPECT_FALSE(file.Parse(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(file.GetCalendarCount(), 0u) << c.name;
    }
}

TEST(iCalendarFileTest, ChildrenCarryKindUidAndOccurrence)
{
    const std::string bytes = "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Zone/One\r\nEND:VTIMEZONE\r\n"
                              "BEGIN:VEVENT\r\nUID:ab\r\n c\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:abc\r\n"
                              "RECURRENCE-ID:20260101T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(bytes, error)) << error;
    ASSERT_EQ(file.GetChildCount(0), 3u);
    EXPECT_EQ(file.GetChild(0, 0).kind, "VTIMEZONE");
    EXPECT_EQ(file.GetChild(0, 0).tzid, "Zone/One");
    EXPECT_TRUE(file.HasTimeZone(0, "Zone/One"));
    EXPECT_EQ(file.GetChild(0, 1).uid, "abc");   // unfolded
    EXPECT_FALSE(file.GetChild(0, 1).hasRecurrenceId);
    EXPECT_TRUE(file.GetChild(0, 2).hasRecurrenceId);
    icalcomponent* parsed = file.ParseChild(0, 2);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(icalcomponent_isa(parsed), ICAL_VEVENT_COMPONENT);
    icalcomponent_free(parsed);
}

TEST(iCalendarFileTest, ChangesLeaveTheRestAlone)
{
    const std::string head = "BEGIN:VCALENDAR\nPRODID:x\nX-LIC-ERROR:old parser complaint\n";
    const std::string keep = "BEGIN:X-KEEP\nA;B=1:c\nEND:X-KEEP\n";
    const std::string gone = "BEGIN:VEVENT\nUID:gone\nEND:VEVENT\n";
    const std::string swap = "BEGIN:VEVENT\nUID:swap\nSUMMARY:old\nEND:VEVENT\n";
    const std::string second = "BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:t\nEND:VTODO\nEND:VCALENDAR\n";
    const std::string bytes = head + keep + gone + swap + "END:VCALENDAR\n" + second;
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(bytes, error)) << error;
    EXPECT_EQ(file.GetNewline(), "\n");

    icalcomponent* replacement = Event("swap", "new");
    icalcomponent* added = Event("added", "x");
    file.RemoveChild(0, 1);
    file.ReplaceChild(0, 2, replacement);
    file.AppendChild(0, added);
    file.RemoveErrorProperties(0);
    file.SetCalendarName(0, "Work");

    auto lf = [](std::string text) {
        std::string out;
        for (char c : text)
            if (c != '\r')
                out += c;
        return out;
    };
    const std::string expected = "BEGIN:VCALENDAR\nPRODID:x\nX-WR-CALNAME:Work\n" + keep + lf(Text(replacement)) +
                                 lf(Text(added)) + "END:VCALENDAR\n" + second;
    EXPECT_EQ(file.Serialize(), expected);
    icalcomponent_free(replacement);
    icalcomponent_free(added);
}

TEST(iCalendarFileTest, CalendarNameLineIsRewrittenOnlyWhenItDiffers)
{
    const std::string bytes = "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Work\r\nEND:VCALENDAR\r\n";
    CiCalendarFile same;
    std::string error;
    ASSERT_TRUE(same.Parse(bytes, error));
    same.SetCalendarName(0, "Work");
    EXPECT_EQ(same.Serialize(), bytes);

    CiCalendarFile other;
    ASSERT_TRUE(other.Parse(bytes, error));
    other.SetCalendarName(0, "Home");
    EXPECT_EQ(other.Serialize(), "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Home\r\nEND:VCALENDAR\r\n");
}

TEST(iCalendarFileTest, NewCalendarStartsOnItsOwnLine)
{
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse("", error));
    const size_t index = file.AddCalendar({"PRODID:p", "VERSION:2.0"});
    icalcomponent* event = Event("e", "s");
    file.AppendChild(index, event);
    EXPECT_EQ(file.Serialize(), "BEGIN:VCALENDAR\r\nPRODID:p\r\nVERSION:2.0\r\n" + Text(event) + "END:VCALENDAR\r\n");
    icalcomponent_free(event);
}

// Inputs the fuzzing target found.
TEST(iCalendarFileTest, FuzzFindingsStayFixed)
{
    const std::string inputs[] = {"\r", "\r\r\n\r"};
    for (const std::string& bytes : inputs)
    {
        CiCalendarFile file;
        std::string error;
        ASSERT_TRUE(file.Parse(bytes, error)) << error;
        EXPECT_EQ(file.Serialize(), bytes);
        file.AddCalendar({"VERSION:2.0"});
        CiCalendarFile again;
        EXPECT_TRUE(again.Parse(file.Serialize(), error)) << error;
    }
}

TEST(iCalendarFileTest, TextThatLibicalBreaksIsMadeValidBeforeItIsWritten)
{
    // A backslash before a multi-byte character: libical's reading eats the character's first
    // byte, so its own writing would give a line that is not UTF-8.
    icalcomponent* event = icalparser_parse_string(
        "BEGIN:VEVENT\r\nUID:u\r\nSUMMARY:K\\\xC3\xA4se and a long text that has to be folded somewhere past the "
        "seventy-fifth byte \xC3\xA4\xC3\xA4\xC3\xA4\r\nEND:VEVENT\r\n");
    ASSERT_NE(event, nullptr);
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse("", error));
    file.AppendChild(file.AddCalendar({}), event);
    const std::string text = file.Serialize();
    CiCalendarFile again;
    EXPECT_TRUE(again.Parse(text, error)) << error;
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
    for (size_t pos = 0, next; pos < text.size(); pos = next + 2)
    {
        next = text.find("\r\n", pos);
        ASSERT_NE(next, std::string::npos);
        EXPECT_LE(next - pos, 75u);
    }
    icalcomponent_free(event);
}
