// The calendar file held as its own bytes: what is not changed comes back byte for byte, other
// encodings and broken parts are read leniently, and a text without a readable calendar is
// refused as a whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Plugins/iCalendarPlugin/iCalendarFile.h"

namespace
{
// One input for the parser. The name appears only in failure messages, to tell which case of a
// loop failed.
struct CaseText
{
    const char* name;
    // Held as a std::string, not a char pointer, because some cases contain zero bytes that have
    // to count as content.
    std::string bytes;
};

// Texts that Parse has to accept and Serialize has to give back exactly, down to a missing final
// newline, a byte order mark or blank lines. Empty and blank texts belong here: they hold no
// calendar, but nothing unreadable either.
std::vector<CaseText> ValidFiles()
{
    // In "character folded in two" the fold falls between C3 and A4, the two bytes of one UTF-8
    // character. Neither line is valid UTF-8 by itself, so the encoding can only be judged after
    // unfolding; judged line by line, the bytes would be converted and would not come back the
    // same.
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

// Texts without one complete VCALENDAR, which are refused, unlike those of LenientFiles, where at
// least one calendar can be read. "truncated" opens a calendar that never closes and has no good
// one beside it. In "fold first" the leading space makes the BEGIN a continuation line, so only an
// END without its BEGIN is left.
std::vector<CaseText> BrokenFiles()
{
    // The cases with zero bytes give their length explicitly: a std::string made from a plain
    // literal stops at the first zero, and "nul bytes" would end right after "X-A:".
    return {
        {"truncated", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:cut he"},
        {"garbage", std::string("\x13\x37garbage \x01\x02 text\n more", 24)},
        {"nul bytes", std::string("BEGIN:VCALENDAR\r\nX-A:\0\r\nEND:VCALENDAR\r\n", 38)},
        {"utf-16 cut short", std::string("\xFF\xFE" "B\0E\0G\0I\0N\0:\0V\0C\0A\0L\0", 22)},
        {"event at top", "BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n"},
        {"end without begin", "END:VCALENDAR\r\n"},
        {"fold first", " BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"},
    };
}

// Texts read leniently: what each reads as, and the warning it gives.
struct LenientText
{
    // Names the case in failure messages.
    const char* name;
    std::string bytes;
    // One line per component in the order written: a calendar starts at the margin, its children
    // are indented by one space, and a broken child has " damaged" after its kind.
    const char* layout;    // DescribeLayout
    const char* warning;   // part of the first warning
    // Also decides what IsConverted has to return: a text given here means the input was decoded
    // from another encoding, an empty one means that it was not.
    std::string utf8;      // the text as it is written back; empty: the bytes themselves
};

// Each case still yields at least one calendar. A broken child costs only itself: it is marked
// damaged and its siblings are read as usual, while an unclosed calendar is left out of the layout
// as a whole.
std::vector<LenientText> LenientFiles()
{
    const std::string event = "BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n";
    const std::string good = "BEGIN:VCALENDAR\r\n" + event + "END:VCALENDAR\r\n";
    // Each text starts with its byte order mark, FF FE for little-endian and FE FF for big-endian.
    std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
    const std::string cafe = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xC3\xA9 \xF0\x9F\x93\x85\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The same text in UTF-16, the calendar emoji as a surrogate pair.
    for (char c : std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf"))
    {
        // The braces make a string of exactly these two characters; parentheses would select the
        // constructor that takes a count and a character. Adding a zero byte is enough here
        // because these characters are all ASCII.
        utf16le += std::string{c, '\0'};
        utf16be += std::string{'\0', c};
    }
    // The é is U+00E9, so E9 00, and the space is 20 00. The emoji U+1F4C5 less 10000 is F4C5: its
    // upper ten bits, 3D, give D83D and its lower ten, C5, give DCC5, stored low byte first as 3D
    // D8 C5 DC. The length 8 is needed because of the zeros.
    utf16le += std::string("\xE9\0 \0\x3D\xD8\xC5\xDC", 8);
    // The same four code units with the high byte first.
    utf16be += std::string("\0\xE9\0 \xD8\x3D\xDC\xC5", 8);
    for (char c : std::string("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"))
    {
        utf16le += std::string{c, '\0'};
        utf16be += std::string{'\0', c};
    }
    // Only bytes that are not part of valid UTF-8 are converted, each by itself as Windows-1252:
    // in "latin-1" the lone E4 becomes C3 A4, while the C3 A4 after it stays as it is. Byte 81 has
    // no character in that code page and becomes U+0081, written C2 81. The overlong pair C0 AF is
    // not accepted as a slash but read as two single characters.
    return {
        {"latin-1", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xE9\r\n \xE4 \xC3\xA4\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT\n", "not UTF-8 (line 3)",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xC3\xA9\r\n \xC3\xA4 \xC3\xA4\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"windows-1252", "BEGIN:VCALENDAR\r\nX-A:\x93q\x94 \x80 \x81\r\nEND:VCALENDAR\r\n", "VCALENDAR\n", "line 2",
         "BEGIN:VCALENDAR\r\nX-A:\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC \xC2\x81\r\nEND:VCALENDAR\r\n"},
        {"overlong utf-8", "BEGIN:VCALENDAR\r\nX-A:\xC0\xAF\r\nEND:VCALENDAR\r\n", "VCALENDAR\n", "not UTF-8",
         "BEGIN:VCALENDAR\r\nX-A:\xC3\x80\xC2\xAF\r\nEND:VCALENDAR\r\n"},
        {"utf-16 little-endian", utf16le, "VCALENDAR\n VEVENT\n", "UTF-16 (little-endian)", cafe},
        {"utf-16 big-endian", utf16be, "VCALENDAR\n VEVENT\n", "UTF-16 (big-endian)", cafe},
        {"end mismatch", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT damaged\n", "the VEVENT (line 2) is broken (END:VTODO without its BEGIN (line 3))", ""},
        {"end missing", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VEVENT\r\n" + event + "END:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT damaged\n VEVENT\n", "END:VALARM is missing (line 4)", ""},
        // A child without its END ends where the next item begins; an alarm inside an item is
        // not such a beginning.
        {"end missing before the next item",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut\r\nSUMMARY:half\r\nBEGIN:VEVENT\r\nUID:b\r\nBEGIN:VALARM\r\n"
         "ACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT damaged\n VEVENT\n VTODO\n",
         "the VEVENT (line 2) is broken (END:VEVENT is missing before the next VEVENT (line 5))", ""},
        {"cut inside its alarm",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:cut\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nBEGIN:VJOURNAL\r\nUID:j\r\n"
         "END:VJOURNAL\r\n" + event + "END:VCALENDAR\r\n",
         "VCALENDAR\n VTODO damaged\n VJOURNAL\n VEVENT\n",
         "the VTODO (line 2) is broken (END:VTODO is missing before the next VJOURNAL (line 6))", ""},
        {"calendar ends the child", "BEGIN:VCALENDAR\r\n" + event + "BEGIN:VEVENT\r\nUID:b\r\nEND:VCALENDAR\r\n" + good,
         "VCALENDAR\n VEVENT\n VEVENT damaged\nVCALENDAR\n VEVENT\n", "the VEVENT (line 5) is broken", ""},
        {"unclosed calendar before a good one", "BEGIN:VCALENDAR\r\n" + event + good, "VCALENDAR\n VEVENT\n",
         "the VCALENDAR (line 1) is not closed before the next VCALENDAR begins (line 5)", ""},
        {"cut short after a good one", good + "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:b", "VCALENDAR\n VEVENT\n",
         "the VCALENDAR (line 6) is not closed: the file ends inside VEVENT", ""},
        {"text around", "garbage\r\n" + good + "SUMMARY:stray\r\nEND:VEVENT\r\n", "VCALENDAR\n VEVENT\n",
         "text outside a VCALENDAR (line 1)", ""},
        // Only whole lines begin or end a component: not a continuation line, whatever it
        // says, and not a line whose name is anything else; a name may be folded anywhere.
        {"begin inside a folded value",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDESCRIPTION:see\r\n BEGIN:VTODO\r\nX-END:VEVENT\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT\n VEVENT damaged\n", "END:VALARM is missing (line 10)", ""},
        {"folded names, lf",
         "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nEN\n D:VEVENT\nBEGIN\n\t:VTODO\nUID:t\nEnd :vcalendar\n",
         "VCALENDAR\n VEVENT\n VTODO damaged\n", "the VTODO (line 6) is broken (END:VTODO is missing (line 9))", ""},
        {"mixed line endings",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\nUID:a\r\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nEND:VCALENDAR\n",
         "VCALENDAR\n VEVENT\n VEVENT damaged\n", "the VEVENT (line 5) is broken (END:VEVENT is missing (line 6))", ""},
        {"continuation after a blank line",
         "BEGIN:VCALENDAR\r\n\r\n BEGIN:VEVENT\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\ntrailing\r\n",
         "VCALENDAR\n VTODO\n", "text outside a VCALENDAR (line 8)", ""},
        {"nested too deeply",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + [] {
             // Twenty nested components, each properly closed, so depth alone is what damages the
             // event. The normal event after it has to be read all the same, which shows that the
             // reader finds its way out of the nesting again.
             std::string deep;
             for (int i = 0; i < 20; ++i)
                 deep += "BEGIN:X-IN\r\n";
             for (int i = 0; i < 20; ++i)
                 deep += "END:X-IN\r\n";
             return deep;
         }() + "END:VEVENT\r\n" + event + "END:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT damaged\n VEVENT\n", "nested too deeply", ""},
    };
}

// The properties belong to the component once added, so freeing the component frees them too. The
// component itself belongs to the caller: the tests free it after handing it to ReplaceChild or
// AppendChild.
icalcomponent* Event(const char* uid, const char* summary)
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid));
    icalcomponent_add_property(event, icalproperty_new_summary(summary));
    return event;
}

// The _r function returns a buffer that the caller has to release, so the text is copied first.
// The lines end in CRLF, as libical writes them.
std::string Text(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text;
    icalmemory_free_buffer(text);
    return result;
}
}   // namespace

// The assertion on Parse ends the test at the first text refused, since comparing the output of a
// failed parse would say nothing.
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

// A refusal leaves a reason and no calendars, so a caller cannot go on with half a file. These are
// EXPECT checks, so one failing case does not hide the others.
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

// Each text is read, written and read again. The second reading has to give the same layout,
// damage included, but must not report a conversion, because what was written is UTF-8 already.
TEST(iCalendarFileTest, OtherEncodingsAndBrokenPartsAreReadLeniently)
{
    for (const LenientText& c : LenientFiles())
    {
        CiCalendarFile file;
        std::string error;
        ASSERT_TRUE(file.Parse(c.bytes, error)) << c.name << ": " << error;
        EXPECT_EQ(file.DescribeLayout(), c.layout) << c.name;
        // Has to stop the test here, because the next line reads the first warning.
        ASSERT_FALSE(file.GetWarnings().empty()) << c.name;
        EXPECT_NE(file.GetWarnings()[0].find(c.warning), std::string::npos) << c.name << ": " << file.GetWarnings()[0];
        EXPECT_EQ(file.IsConverted(), !c.utf8.empty()) << c.name;
        // Kept as read, decoded text excepted; a second reading finds the same.
        const std::string written = file.Serialize();
        // Broken lines count as content too: "end mismatch" comes back with its wrong END:VTODO
        // still in place.
        EXPECT_EQ(written, c.utf8.empty() ? c.bytes : c.utf8) << c.name;
        CiCalendarFile again;
        ASSERT_TRUE(again.Parse(written, error)) << c.name;
        EXPECT_EQ(again.DescribeLayout(), c.layout) << c.name;
        EXPECT_FALSE(again.IsConverted()) << c.name;
        for (size_t calendar = 0; calendar < file.GetCalendarCount(); ++calendar)
        {
            for (size_t child = 0; child < file.GetChildCount(calendar); ++child)
            {
                // ParseChild gives null for a damaged child, so code that walks the children has
                // to expect null and leave such a child as text.
                if (file.GetChild(calendar, child).damaged)
                {
                    EXPECT_EQ(file.ParseChild(calendar, child), nullptr) << c.name << " is never parsed";
                }
            }
        }
    }
}

// Replacing, adding and cleaning up in one calendar must not alter a child that could not be read.
TEST(iCalendarFileTest, ChangesKeepADamagedChildByteForByte)
{
    // The damaged last child has no END: a new child goes ahead of it, so it is not taken in.
    const std::string broken = "BEGIN:VEVENT\r\nUID:broken\r\nX-LIC-ERROR:kept\r\nBEGIN:VALARM\r\n";
    // The second event has neither its own END nor that of its alarm; END:VCALENDAR is what closes
    // it, so it has to stay last.
    const std::string bytes = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n" + broken + "END:VCALENDAR\r\n";
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(bytes, error)) << error;
    ASSERT_TRUE(file.GetChild(0, 1).damaged);
    icalcomponent* added = Event("new", "x");
    icalcomponent* replacement = Event("a", "changed");
    file.ReplaceChild(0, 0, replacement);
    file.AppendChild(0, added);
    // Takes out X-LIC-ERROR lines of the calendar, but the one inside the damaged child has to
    // stay, as the expected text shows.
    file.RemoveErrorProperties(0);
    const std::string written = file.Serialize();
    EXPECT_EQ(written, "BEGIN:VCALENDAR\r\n" + Text(replacement) + Text(added) + broken + "END:VCALENDAR\r\n");
    CiCalendarFile again;
    ASSERT_TRUE(again.Parse(written, error)) << error;
    EXPECT_EQ(again.DescribeLayout(), "VCALENDAR\n VEVENT\n VEVENT\n VEVENT damaged\n");
    EXPECT_EQ(again.DescribeLayout(), file.DescribeLayout());
    icalcomponent_free(added);
    icalcomponent_free(replacement);
}

// A cut child has no END of its own and reaches to the next item, so what is written directly
// after it decides how it is read next time.
TEST(iCalendarFileTest, ACutChildStaysApartWhenTheChildAfterItGoes)
{
    // The event after the cut one is removed: the unknown component and the stray END line
    // behind it are written ahead of the cut child, which still ends where an item begins.
    const std::string cut = "BEGIN:VEVENT\r\nUID:cut\r\nDESCRIPTION:half a\r\n";
    const std::string stray = "END:VEVENT\r\n";
    const std::string unknown = "BEGIN:X-THING\r\nFOO:bar\r\nEND:X-THING\r\n";
    const std::string first = "BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n";
    const std::string bytes = "BEGIN:VCALENDAR\r\n" + first + cut + "BEGIN:VEVENT\r\nUID:b\r\nEND:VEVENT\r\n" + stray +
                              unknown + "BEGIN:VEVENT\r\nUID:c\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(bytes, error)) << error;
    // The stray END:VEVENT is not a child and has no line in the layout, but its text is kept and
    // has to be written somewhere.
    ASSERT_EQ(file.DescribeLayout(), "VCALENDAR\n VEVENT\n VEVENT damaged\n VEVENT\n X-THING\n VEVENT\n");
    EXPECT_EQ(file.GetChildText(0, 1), cut);
    ASSERT_TRUE(file.RemoveChild(0, 2));
    icalcomponent* replacement = Event("c", "changed");
    icalcomponent* added = Event("new", "x");
    // Index 4 is still event c although child 2 was removed: removal does not renumber the
    // children, so indexes taken before a change stay usable until the text is parsed again.
    file.ReplaceChild(0, 4, replacement);
    file.AppendChild(0, added);
    EXPECT_EQ(file.DescribeLayout(), "VCALENDAR\n VEVENT\n X-THING\n VEVENT damaged\n VEVENT\n VEVENT\n");
    const std::string written = file.Serialize();
    // Left directly after the cut event, the stray END:VEVENT would close it and make it look
    // complete. Both it and X-THING therefore move ahead, and the cut event is followed by an item
    // again.
    EXPECT_EQ(written, "BEGIN:VCALENDAR\r\n" + first + stray + unknown + cut + Text(replacement) + Text(added) +
                           "END:VCALENDAR\r\n");
    CiCalendarFile again;
    ASSERT_TRUE(again.Parse(written, error)) << error;
    EXPECT_EQ(again.DescribeLayout(), file.DescribeLayout());
    EXPECT_EQ(again.GetChildText(0, 2), cut);
    // With nothing after it, the calendar's END ends it.
    ASSERT_TRUE(again.RemoveChild(0, 3));
    ASSERT_TRUE(again.RemoveChild(0, 4));
    CiCalendarFile last;
    ASSERT_TRUE(last.Parse(again.Serialize(), error)) << error;
    EXPECT_EQ(last.DescribeLayout(), "VCALENDAR\n VEVENT\n X-THING\n VEVENT damaged\n");
    EXPECT_EQ(last.GetChildText(0, 2), cut);
    icalcomponent_free(replacement);
    icalcomponent_free(added);
}

// Two children lack their END here: the cut event needs an item after it, and X-THING needs the
// calendar's END after it. Removing b, the item between them, forces a new order or a refusal.
TEST(iCalendarFileTest, AChildThatTheCalendarsEndClosesStaysLast)
{
    // An unknown component without its END closes with the calendar: a new item in a new zone
    // goes ahead of it, and a cut event that no item after it ends goes ahead of an earlier one.
    // Without one, the next read would take the unknown component into the cut event: the
    // removal is refused.
    const std::string task = "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n";
    const std::string cut = "BEGIN:VEVENT\r\nUID:cut\r\n";
    const std::string unclosed = "BEGIN:X-THING\r\nFOO:bar\r\n";
    const std::string rest = cut + "BEGIN:VEVENT\r\nUID:b\r\nEND:VEVENT\r\n" + unclosed + "END:VCALENDAR\r\n";
    icalcomponent* zone = icalparser_parse_string("BEGIN:VTIMEZONE\r\nTZID:Zone/New\r\nBEGIN:STANDARD\r\n"
                                                  "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
                                                  "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n");
    ASSERT_NE(zone, nullptr);
    icalcomponent* added = Event("new", "x");
    // The flag task puts a to-do in front of the rest, and add puts in the zone and the event
    // before the removal. The removal is expected to succeed exactly when task is set, because the
    // to-do is then an item that can follow the cut event.
    const struct
    {
        const char* name;
        bool task, add;
        std::string written;
        const char* layout;
    } cases[] = {
        {"an item added in a new zone", true, true,
         "BEGIN:VCALENDAR\r\n" + Text(zone) + task + cut + Text(added) + unclosed + "END:VCALENDAR\r\n",
         "VCALENDAR\n VTIMEZONE\n VTODO\n VEVENT damaged\n VEVENT\n X-THING damaged\n"},
        {"nothing added", true, false, "BEGIN:VCALENDAR\r\n" + cut + task + unclosed + "END:VCALENDAR\r\n",
         "VCALENDAR\n VEVENT damaged\n VTODO\n X-THING damaged\n"},
        {"no other item", false, false, "BEGIN:VCALENDAR\r\n" + rest,
         "VCALENDAR\n VEVENT damaged\n VEVENT\n X-THING damaged\n"},
    };
    for (const auto& c : cases)
    {
        CiCalendarFile file;
        std::string error;
        ASSERT_TRUE(file.Parse("BEGIN:VCALENDAR\r\n" + (c.task ? task : "") + rest, error)) << error;
        // The to-do in front moves b from index 1 to index 2.
        const size_t b = c.task ? 2 : 1;
        ASSERT_EQ(file.GetChild(0, b).uid, "b") << c.name;
        if (c.add)
        {
            file.AddTimeZone(0, zone);
            file.AppendChild(0, added);
        }
        // The index is still right after AddTimeZone, although the zone is written ahead of all
        // the other children. When the removal is refused, the file has to come out unchanged, as
        // the third case expects.
        EXPECT_EQ(file.RemoveChild(0, b), c.task) << c.name;
        const std::string written = file.Serialize();
        EXPECT_EQ(written, c.written) << c.name;
        CiCalendarFile again;
        ASSERT_TRUE(again.Parse(written, error)) << error;
        EXPECT_EQ(again.DescribeLayout(), c.layout) << c.name;
        EXPECT_EQ(file.DescribeLayout(), c.layout) << c.name;
    }
    icalcomponent_free(zone);
    icalcomponent_free(added);
}

// Both events have the UID abc, one of them folded in the file; only the RECURRENCE-ID tells the
// single occurrence from the series.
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
    // The parsed component belongs to the caller, who has to free it.
    icalcomponent* parsed = file.ParseChild(0, 2);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(icalcomponent_isa(parsed), ICAL_VEVENT_COMPONENT);
    icalcomponent_free(parsed);
}

TEST(iCalendarFileTest, LinesAreReadPastFoldsAndQuotedColons)
{
    // Names in any case, values after a colon that is not inside a quoted parameter, folded
    // lines (a BEGIN too) unfolded; a line whose only colons are quoted has no value.
    const std::string bytes = "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Wo\r\n rk\r\n"
                              "BEGIN:VEVENT\r\nUID;X-Q=\"c:d\"\r\nuid ;X-Q=\"c:d\";Y=e:the-uid\r\n"
                              "RECURRENCE-ID;X-R=\"1:2\":20260101T100000Z\r\nEND:VEVENT\r\n"
                              "BEGIN:VTIMEZONE\r\nTZID;X-P=\"p:q\":Zone/\r\n Two\r\nEND:VTIMEZONE\r\n"
                              "BEG\r\n IN:VTODO\r\nUID:\r\n\tt\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    CiCalendarFile file;
    std::string error;
    ASSERT_TRUE(file.Parse(bytes, error)) << error;
    ASSERT_EQ(file.GetChildCount(0), 3u);
    // The first UID line has only a quoted colon and so no value; it must not keep the next line
    // from supplying the UID. There the name is in lower case with a space after it, and the value
    // starts after the first colon outside the quotes, behind Y=e.
    EXPECT_EQ(file.GetChild(0, 0).uid, "the-uid");
    EXPECT_TRUE(file.GetChild(0, 0).hasRecurrenceId);
    EXPECT_EQ(file.GetChild(0, 1).tzid, "Zone/Two");
    EXPECT_EQ(file.GetChild(0, 2).kind, "VTODO");
    EXPECT_EQ(file.GetChild(0, 2).uid, "t");
    // The folded name line is the same name, so it is kept as it is.
    file.SetCalendarName(0, "Work");
    EXPECT_EQ(file.Serialize(), bytes);
    // A name that is only the beginning of the old one is still a different name and has to be
    // written.
    file.SetCalendarName(0, "Wor");
    EXPECT_NE(file.Serialize(), bytes);
}

// All kinds of change are made to the first calendar of a file with LF line ends; its unknown
// component and the whole second calendar must come out as they were.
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
    ASSERT_TRUE(file.RemoveChild(0, 1));
    // Child 2 is still the event to swap, counted with the one just removed.
    file.ReplaceChild(0, 2, replacement);
    file.AppendChild(0, added);
    file.RemoveErrorProperties(0);
    file.SetCalendarName(0, "Work");

    // libical writes CRLF, but components put into this file have to take over its LF, so the
    // expected texts are stripped of their CRs.
    auto lf = [](std::string text) {
        std::string out;
        for (char c : text)
            if (c != '\r')
                out += c;
        return out;
    };
    // A calendar without a name line gets one after its own properties and before its first child;
    // the X-LIC-ERROR line is gone.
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

// An empty text is a valid start for a new file. It has no line end to take over, so CRLF is used.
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
    // Both texts end in a CR without its LF. They have to be kept as they are, and a calendar
    // added behind them must still begin where the next reading can find it.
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
    // AddCalendar returns the index of the new calendar, which AppendChild needs; an empty list
    // gives a calendar without properties of its own.
    file.AppendChild(file.AddCalendar({}), event);
    const std::string text = file.Serialize();
    CiCalendarFile again;
    EXPECT_TRUE(again.Parse(text, error)) << error;
    // EF BF BD is U+FFFD, the replacement character, which stands in for the byte A4 left over
    // from the ä.
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
    // The replacement takes three bytes where one stood, so a line folded before it was put in
    // could grow past the limit. Each line is measured in bytes without its CRLF, and the 2 steps
    // over that CRLF.
    for (size_t pos = 0, next; pos < text.size(); pos = next + 2)
    {
        next = text.find("\r\n", pos);
        // Ends the test on a line without CRLF; otherwise npos plus 2 would wrap around to 1 and
        // the loop would start over.
        ASSERT_NE(next, std::string::npos);
        EXPECT_LE(next - pos, 75u);
    }
    icalcomponent_free(event);
}
