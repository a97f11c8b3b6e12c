// The value helpers of CUtil: lists, skin keywords, numbers, INI keys, URIs, buffers, window
// ids and texts.
#include <clocale>
#include <zlib.h>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/uri.h>

#include "LogCapture.h"
#include "TestArrays.h"
#include "Application/Model/Util.h"

namespace
{

}   // namespace

// ParseInts turns a list into numbers without reporting errors: a piece it cannot read counts as
// 0, so "a,7" gives 0 and 7. Text after the digits is dropped, which is why "1,2" split at ";" is
// a single piece that reads as 1.
TEST(UtilListTest, ParseIntsTable)
{
    struct Row
    {
        const char* text;
        wchar_t separator;
        wxArrayInt expected;
    };
    const Row rows[] = {
        {"5,", L',', Ints({5, 0})},            // a trailing separator adds a final 0
        {"a,7", L',', Ints({0, 7})},           // a piece without digits gives 0
        {"", L',', Ints({})},                  // nothing at all
        {"1, 2,  -3", L',', Ints({1, 2, -3})}, // blanks after a separator are skipped
        {"+4;12x;9", L';', Ints({4, 12, 9})},  // a sign, and what follows the digits is ignored
        {"1,2", L';', Ints({1})},              // only the given separator splits
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::ParseInts(row.text, row.separator), row.expected) << row.text;
}

// The two writers are the counterparts of ParseInts and ParseStrings, but writing and reading back
// need not give the same list, since leading empty entries are lost.
TEST(UtilListTest, CreateIntsAndStrings)
{
    EXPECT_EQ(CUtil::CreateInts(Ints({5, 0, -2})), "5,0,-2");
    EXPECT_EQ(CUtil::CreateInts(Ints({})), "");
    // Leading empty entries vanish, later ones keep their separators.
    EXPECT_EQ(CUtil::CreateStrings(Strings({"", "a", "b"}), L';'), "a;b");
    // The empty entry in the middle leaves two separators side by side, so ParseStrings can
    // restore it when includeEmpty is true.
    EXPECT_EQ(CUtil::CreateStrings(Strings({"a", "", "b"}), L';'), "a;;b");
    // A list of nothing but empty entries gives the same text as an empty list, so their number
    // cannot be recovered.
    EXPECT_EQ(CUtil::CreateStrings(Strings({"", ""}), L';'), "");
}

// The separator is a whole string, not a set of characters. With includeEmpty, n separators give n
// + 1 pieces: the three in "a;;b;" give four, and an empty text gives one empty piece. Without it
// the empty pieces are left out, and an empty text gives an empty list.
TEST(UtilListTest, ParseStringsTable)
{
    struct Row
    {
        const char* text;
        const char* separator;
        bool includeEmpty;
        wxArrayString expected;
    };
    const Row rows[] = {
        {"a, b,c", ", ", false, Strings({"a", "b,c"})},   // both characters must follow each other
        {"a;;b;", ";", false, Strings({"a", "b"})},
        {"a;;b;", ";", true, Strings({"a", "", "b", ""})},
        {" a ; b", ";", false, Strings({" a ", " b"})},    // not trimmed
        {"abc", ";", false, Strings({"abc"})},
        {"", ";", true, Strings({""})},
        {"", ";", false, Strings({})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::ParseStrings(row.text, row.separator, row.includeEmpty), row.expected)
            << row.text << " / " << row.separator;
}

TEST(UtilListTest, ConvertStringArrayAndFindFromList)
{
    // The unquoted x leaves an empty entry between two separators. The ";" inside the quotes is
    // copied unchanged, so splitting the result at ";" yields a and b as separate entries.
    EXPECT_EQ(CUtil::ConvertStringArray("\"Work\" \"Home office\" x \"a;b\""), "Work;Home office;;a;b");
    // An entry has to match as a whole, apart from case: "WORK" finds "work", while its beginning
    // "wor" does not.
    EXPECT_TRUE(CUtil::FindFromList("WORK", Strings({"home", "work"})));
    EXPECT_FALSE(CUtil::FindFromList("wor", Strings({"home", "work"})));
}

TEST(UtilKeywordTest, ReadWithoutRegardToCaseAndWrittenBack)
{
    CLogCapture log;
    EXPECT_EQ(CUtil::ParseAlign("bottom-right"), ALIGN_BOTTOM_RIGHT);
    EXPECT_EQ(CUtil::ParseAlign("Center-Left"), ALIGN_CENTER_LEFT);
    EXPECT_EQ(CUtil::ParseScaling("tile"), SCALING_TILE);
    EXPECT_EQ(CUtil::ParseEffect("Shadow"), EFFECT_SHADOW);
    EXPECT_EQ(CUtil::ParseResize("horizontal"), RESIZE_HORIZONTAL);
    // SCALING_NONE and RESIZE_NONE are also what unknown keywords give, so the value alone does
    // not show that "none" was recognised. The check for no "Unknown" message in the log does.
    EXPECT_EQ(CUtil::ParseScaling("none"), SCALING_NONE);
    EXPECT_EQ(CUtil::ParseResize("None"), RESIZE_NONE);
    log.Flush();
    EXPECT_EQ(log.Count("Unknown"), 0);

    // These are single bits in three groups of three, with 8 and 128 left out. Writing a value and
    // parsing it again must return the same value. The round trip would also pass if both
    // directions shared a wrong name, so the literal keywords tested before and after it are
    // needed too.
    for (int align : {1, 2, 4, 16, 32, 64, 256, 512, 1024})
        EXPECT_EQ(CUtil::ParseAlign(CUtil::CreateAlign(static_cast<eAlign>(align))), align);
    for (int scaling = 0; scaling <= 3; ++scaling)
        EXPECT_EQ(CUtil::ParseScaling(CUtil::CreateScaling(static_cast<eScaling>(scaling))), scaling);
    for (int effect = 0; effect <= 2; ++effect)
        EXPECT_EQ(CUtil::ParseEffect(CUtil::CreateEffect(static_cast<eEffect>(effect))), effect);
    // Keywords are written in upper case, although the parsers take any case.
    EXPECT_EQ(CUtil::CreateAlign(ALIGN_BOTTOM_CENTER), "BOTTOM-CENTER");
}

TEST(UtilKeywordTest, UnknownKeywordsFallBackWithWarning)
{
    struct Row
    {
        // The four parsers return different enum types. Lambdas without captures convert to this
        // one function pointer type, and the cast to int lets a single table hold the results.
        int (*parse)(const wxString&);
        const char* text;
        int expected;
        // The message shows the keyword in upper case, whatever case it was given in: "middle" is
        // logged as MIDDLE.
        const char* warning;
    };
    const Row rows[] = {
        {[](const wxString& t) { return int(CUtil::ParseAlign(t)); }, "middle", ALIGN_TOP_LEFT, "Unknown align: MIDDLE"},
        {[](const wxString& t) { return int(CUtil::ParseAlign(t)); }, "", ALIGN_TOP_LEFT, "Unknown align: "},
        {[](const wxString& t) { return int(CUtil::ParseScaling(t)); }, "zoom", SCALING_NONE, "Unknown scaling: ZOOM"},
        {[](const wxString& t) { return int(CUtil::ParseEffect(t)); }, "glow", EFFECT_NORMAL, "Unknown effect: GLOW"},
        {[](const wxString& t) { return int(CUtil::ParseResize(t)); }, "up", RESIZE_NONE, "Unknown resize: UP"},
    };
    for (const Row& row : rows)
    {
        // A new capture for each row, so that the warning has to come from this row's call and not
        // from an earlier one.
        CLogCapture log;
        EXPECT_EQ(row.parse(row.text), row.expected) << row.text;
        log.Flush();
        EXPECT_TRUE(log.Contains(wxString("WARNING: ") + row.warning)) << log.All();
    }

    CLogCapture log;
    // In the other direction a value without a keyword gives an empty text, and the log names its
    // number. Here 3 is two align bits together (1 | 2), while 9 and 7 lie beyond the ranges 0 to
    // 3 and 0 to 2 written above.
    EXPECT_EQ(CUtil::CreateAlign(static_cast<eAlign>(3)), "");
    EXPECT_EQ(CUtil::CreateScaling(static_cast<eScaling>(9)), "");
    EXPECT_EQ(CUtil::CreateEffect(static_cast<eEffect>(7)), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("Unknown align: 3"));
    EXPECT_TRUE(log.Contains("Unknown scaling: 9"));
    EXPECT_TRUE(log.Contains("Unknown effect: 7"));
}

TEST(UtilNumberTest, ToLongToDoubleFromDoubleCompare)
{
    struct LongRow
    {
        const char* text;
        long expected;
    };
    // The fallback -5 differs from the numbers in the texts, so a row expecting it shows that
    // nothing was read. Leading blanks and tabs are skipped and trailing text is ignored, but a
    // sign is not accepted: "-1" and "+3" both give the fallback, unlike in ParseInts.
    const LongRow longs[] = {{" 42abc", 42}, {"-1", -5}, {"abc", -5}, {"", -5}, {"\t7", 7}, {"+3", -5}};
    for (const LongRow& row : longs)
        EXPECT_EQ(CUtil::ToLong(row.text, -5), row.expected) << row.text;

    EXPECT_DOUBLE_EQ(CUtil::ToDouble("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(CUtil::ToDouble("-0.25px"), -0.25);
    EXPECT_DOUBLE_EQ(CUtil::ToDouble("x"), 0);

    EXPECT_EQ(CUtil::FromDouble(1.5), "1.5");
    EXPECT_EQ(CUtil::FromDouble(2), "2");
    // Six significant digits are kept, so large or long numbers do not survive being written and
    // read: 1234567 becomes 1.23457e+06, which reads back as 1234570.
    EXPECT_EQ(CUtil::FromDouble(1.0 / 3), "0.333333");
    EXPECT_EQ(CUtil::FromDouble(1234567), "1.23457e+06");

    // The third argument is the largest difference that still counts as equal, in either
    // direction: 10 and 12 differ by 2 and match, 10 and 13 differ by 3 and do not.
    EXPECT_TRUE(CUtil::Compare(10, 12, 2));
    EXPECT_TRUE(CUtil::Compare(12, 10, 2));
    EXPECT_FALSE(CUtil::Compare(10, 13, 2));
    EXPECT_TRUE(CUtil::Compare(5, 5, 0));
}

TEST(UtilNumberTest, DecimalPointWhateverTheLocale)
{
    // A locale whose decimal mark is ",", when the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale unchanged, so the skip has nothing to restore. The
    // second name is tried only when the first is not installed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fi_FI.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(CUtil::FromDouble(0.5), "0.5");
    EXPECT_DOUBLE_EQ(CUtil::ToDouble("0.5"), 0.5);   // read again with ","
    EXPECT_DOUBLE_EQ(CUtil::ToDouble("1.5"), 1);     // the integer part is not 0
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks before it are EXPECT and not ASSERT, so a failing one still lets this line run.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(UtilEncodingTest, IniKeysUrisAndBuffers)
{
    struct IniRow
    {
        const char* text;
        const char* encoded;
    };
    // Each "/" is replaced on its own, so "//x" holds the replacement twice. Other punctuation
    // such as "@" and "-" stays as it is, and decoding must return the original text.
    const IniRow rows[] = {
        {"a/b", "a_#FS#_b"},
        {"//x", "_#FS#__#FS#_x"},
        {"20261221T101010Z-1234@example.com", "20261221T101010Z-1234@example.com"},
        {"", ""},
    };
    for (const IniRow& row : rows)
    {
        EXPECT_EQ(CUtil::EncodeForIni(row.text), row.encoded);
        EXPECT_EQ(CUtil::DecodeForIni(CUtil::EncodeForIni(row.text)), row.text);
    }

    // Blanks are percent-encoded while the slashes stay, so the path keeps its folders. The file
    // URI has a single slash after "file:", and reading it back turns %20 into a blank again.
    EXPECT_EQ(CUtil::EncodePath("/home/me/my file.txt"), "/home/me/my%20file.txt");
    EXPECT_EQ(CUtil::MakeFileURI(wxFileName("/tmp/a b/c.ics")), "file:/tmp/a%20b/c.ics");
    EXPECT_EQ(CUtil::GetFileNameFromURI("file:/tmp/a%20b/c.ics").GetFullPath(), "/tmp/a b/c.ics");

    // The zero byte comes first, so code that took the data for a C string would lose everything.
    // In Base64 the first three bytes (00 01 FF) give "AAH/", and the remaining 41 gives "QQ=="
    // with two padding characters.
    const char bytes[] = {'\0', '\x01', '\xff', 'A'};
    wxMemoryBuffer buffer;
    buffer.AppendData(bytes, sizeof bytes);
    const wxString text = CUtil::BufferToString(buffer);
    EXPECT_EQ(text, "AAH/QQ==");
    const wxMemoryBuffer back = CUtil::StringToBuffer(text);
    // The length must be right before memcmp runs, or it could read past the end of a shorter
    // buffer.
    ASSERT_EQ(back.GetDataLen(), sizeof bytes);
    EXPECT_EQ(0, memcmp(back.GetData(), bytes, sizeof bytes));
    EXPECT_EQ(CUtil::BufferToString(wxMemoryBuffer()), "");
    EXPECT_EQ(CUtil::StringToBuffer("").GetDataLen(), 0u);
}

// The text is Base64 around a zlib stream, so the test undoes the two steps in reverse order:
// StringToBuffer first, then uncompress.
TEST(UtilEncodingTest, ComponentAsCompressedTextInflatesToTheComponent)
{
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:x-1\r\nSUMMARY:Meeting\r\nDTSTART:20261221T100000Z\r\nEND:VEVENT\r\n");
    ASSERT_NE(event, nullptr);
    const wxMemoryBuffer packed = CUtil::StringToBuffer(CUtil::ComponentAsCompressedText(event));
    ASSERT_GT(packed.GetDataLen(), 2u);
    std::vector<Bytef> plain(4096);
    // uncompress uses this both ways: on entry it is the room in the buffer, on return the number
    // of bytes written. A component longer than 4096 bytes would make the call fail instead of
    // being cut.
    uLongf plainLength = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &plainLength, static_cast<const Bytef*>(packed.GetData()), packed.GetDataLen()), Z_OK);
    // The expected text comes from libical and not from the literal above, because libical may
    // write a component differently from how it was read. The _r variant hands over memory that
    // the caller has to free.
    char* expected = icalcomponent_as_ical_string_r(event);
    // The string is built with plainLength, so a terminating zero packed along with the text would
    // make the comparison fail.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data()), plainLength), expected);
    icalmemory_free_buffer(expected);
    // The component still belongs to the test after the call, which merely reads it.
    icalcomponent_free(event);
    EXPECT_EQ(CUtil::ComponentAsCompressedText(nullptr), "");
}

TEST(UtilEncodingTest, ConvertString)
{
    EXPECT_EQ(CUtil::ConvertString(nullptr), "");
    EXPECT_EQ(CUtil::ConvertString(""), "");
    EXPECT_EQ(CUtil::ConvertString("K\xc3\xa4vely"), wxString::FromUTF8("K\xc3\xa4vely"));

    // Neither UTF-8 nor text of this (C or UTF-8) locale: an error and an empty text.
    CLogCapture log;
    // The bytes FF and FE do not occur in UTF-8. The whole text is given up, including the
    // readable "ab" before them.
    EXPECT_EQ(CUtil::ConvertString("ab\xff\xfe"), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Failed to decode the string.")) << log.All();
}

TEST(UtilWindowIdTest, SplitAndCompare)
{
    struct Row
    {
        const char* id;
        const char* name;
        int number;
    };
    // The part after the last "." counts as a number only if it consists of digits to the end.
    // Otherwise the whole id is the name and the number is 0, as for "Skin.1a".
    const Row rows[] = {
        {"Calendar.2", "Calendar", 2},
        {"Calendar.", "Calendar.", 0},        // taken whole
        {"Calendar.x", "Calendar.x", 0},
        {"Calendar", "Calendar", 0},
        {"Tasks.v1.12", "Tasks.v1", 12},      // only the last "." counts
        {"Skin.1a", "Skin.1a", 0},
    };
    for (const Row& row : rows)
    {
        wxString name;
        // Starting at -1 shows that the call really writes the 0 for ids without a number.
        int number = -1;
        CUtil::SplitWindowID(row.id, name, &number);
        EXPECT_EQ(name, row.name) << row.id;
        EXPECT_EQ(number, row.number) << row.id;
        CUtil::SplitWindowID(row.id, name, nullptr);   // the number may be left out
        EXPECT_EQ(name, row.name);
    }
    // The comparison uses the names alone, without regard to case, so windows 2 and 7 of one name
    // are equal. "Calendar." keeps its dot as part of the name and therefore sorts after
    // "Calendar".
    EXPECT_EQ(CUtil::CompareWindowID("Calendar.2", "calendar.7"), 0);
    EXPECT_EQ(CUtil::CompareWindowID("Calendar", "CALENDAR.1"), 0);
    EXPECT_LT(CUtil::CompareWindowID("Agenda.1", "Calendar.1"), 0);
    EXPECT_GT(CUtil::CompareWindowID("Calendar.", "Calendar"), 0);
}

TEST(UtilTextTest, CleanTextTable)
{
    struct Row
    {
        const char* text;
        // Chooses which side of the last "][" replaces the link: true keeps the target before it,
        // false the name after it.
        bool keepLink;
        const char* expected;
    };
    const Row rows[] = {
        {"[[a]] rest", false, "a rest"},                               // one-character target at the start
        {"see [[http://x.org][the site]] now", false, "see the site now"},
        {"see [[http://x.org][the site]] now", true, "see http://x.org now"},
        {"[[http://x.org][edit this]]!", false, "!"},                  // edit links vanish
        {"[[http://x.org][Edit]]", false, "Edit"},                     // with regard to case
        {"[[a]]]] b", false, "a]] b"},                                 // "]]" after a closed link stays
        {"[[old [[new]]", false, "[[old new"},                         // an unclosed link is forgotten
        {"[[t][n1][n2]]", false, "n2"},                                // the last "][" marks the name
        {"[[t][n1][n2]]", true, "t][n1"},
        {"x ][ y ]]", false, "x ][ y ]]"},                             // outside a link: plain text
        {"[[a]][[b][c]]", false, "ac"},
    };
    for (const Row& row : rows)
    {
        // CleanText changes its argument and also returns the result, so it needs a variable here,
        // and both are checked.
        wxString text = row.text;
        EXPECT_EQ(CUtil::CleanText(text, row.keepLink), row.expected) << row.text;
        EXPECT_EQ(text, row.expected);
    }
}

TEST(UtilTextTest, ConvertStringReadsUtf8)
{
    // Plain ASCII of any length and UTF-8 of one to four bytes a character come out as the
    // UTF-8 decoder reads them.
    const std::string longAscii = std::string(300, 'a') + "~\x7f\x01z";
    // 302 bytes but 301 characters, with the one non-ASCII character after a long ASCII run, so
    // the decoder must not judge the text by its beginning.
    const std::string longUtf8 = std::string(300, 'b') + "\xC3\xA4";
    const char* const texts[] = {"uid-1@host", "\x7f", longAscii.c_str(), "K\xC3\xA4se", "\xE2\x82\xAC 5",
                                 "\xF0\x9F\x98\x80", longUtf8.c_str()};
    for (const char* text : texts)
    {
        const wxString converted = CUtil::ConvertString(text);
        EXPECT_EQ(converted, wxString::FromUTF8(text)) << text;
        // FromUTF8 gives an empty string for invalid input, so two failed conversions would
        // compare equal. This check rules that out.
        EXPECT_FALSE(converted.empty()) << text;
    }
    EXPECT_EQ(CUtil::ConvertString(longAscii.c_str()).length(), longAscii.size());
    EXPECT_EQ(CUtil::ConvertString(longUtf8.c_str()).length(), 301u);
    EXPECT_EQ(CUtil::ConvertString(""), "");
    EXPECT_EQ(CUtil::ConvertString(nullptr), "");
}

TEST(UtilTextTest, WrapTextTable)
{
    struct Row
    {
        const char* text;
        int width;
        const char* expected;
    };
    // A break replaces the blank it falls on, while a cut inside a word inserts one. In "ab\ncd
    // efgh ij" with width 6 the line break ends "ab", then "cd efg" is cut at its blank, and "efgh
    // i" at its own, leaving "ij". Text that exactly fills the width gets no break.
    const Row rows[] = {
        {"short", 10, "short"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},          // no blanks: cut every width characters
        {"one two three", 8, "one two\nthree"},        // at the last blank
        {"ab\ncd efgh ij", 6, "ab\ncd\nefgh\nij"},     // a line break counts first
        {"aaaa", 4, "aaaa"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::WrapText(row.text, row.width), row.expected) << row.text;
}

TEST(UtilTextTest, FirstCharHotkeyAndCompare)
{
    // "U+" followed by hexadecimal digits names a character by its code, and reading stops at the
    // first other character. With nothing after it, "U+" is plain text and gives its U; with no
    // digit after it the result is 0, the same as for an empty text.
    EXPECT_EQ(CUtil::GetFirstChar("U+263A"), static_cast<wchar_t>(0x263A));
    EXPECT_EQ(CUtil::GetFirstChar("U+263Ax"), static_cast<wchar_t>(0x263A));
    EXPECT_EQ(CUtil::GetFirstChar("U+"), L'U');
    EXPECT_EQ(CUtil::GetFirstChar("U+z"), 0);
    EXPECT_EQ(CUtil::GetFirstChar("Hello"), L'H');
    EXPECT_EQ(CUtil::GetFirstChar(""), 0);

    // The "Hotkey_" prefix is removed and the remaining underscores become blanks.
    EXPECT_EQ(CUtil::FixHotkeyString("Hotkey_Toggle_Windows"), "Toggle Windows");

    wxString a = "apple", b = "APPLE", c = "banana";
    EXPECT_EQ(CUtil::CaseInsensitiveCompare(&a, &b), 0);
    EXPECT_LT(CUtil::CaseInsensitiveCompare(&a, &c), 0);
}

TEST(UtilTextTest, ParseShowMonthTable)
{
    struct Row
    {
        const char* text;
        int month;
        bool absolute;
    };
    // The text is calculated as a formula. The month is absolute when the text does not begin with
    // a sign and the result is above 0: "6-1" gives month 5, while "1-3" gives -2 and "0" gives 0,
    // both relative.
    const Row rows[] = {
        {"+1", 1, false},   {"-1", -1, false}, {"3", 3, true},   {"0", 0, false},
        {"", 0, false},     {"+0", 0, false},  {"6-1", 5, true}, {"1-3", -2, false},
        {"+2*3", 6, false}, {"-(1+1)", -2, false},
    };
    for (const Row& row : rows)
    {
        // Both variables start with values that no row expects, so the call has to set them even
        // for an empty text.
        int month = 99;
        bool absolute = !row.absolute;
        CUtil::ParseShowMonth(row.text, month, absolute);
        EXPECT_EQ(month, row.month) << row.text;
        EXPECT_EQ(absolute, row.absolute) << row.text;
    }
}

TEST(UtilDebugTest, DumpLuaStackLogsEverySlot)
{
    lua_State* L = luaL_newstate();
    // Slots are logged with negative indices counted from the top, so the first value pushed is -4
    // and the last -1. The table stands for the types whose value is not printed, just the type
    // name.
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 2.5);
    lua_pushstring(L, "text");
    lua_newtable(L);
    CLogCapture log;
    CUtil::DumpLuaStack(L);
    log.Flush();
    EXPECT_TRUE(log.Contains("Stack size: 4"));
    EXPECT_TRUE(log.Contains("-4 - Boolean: true"));
    EXPECT_TRUE(log.Contains("-3 - Number: 2.5"));
    EXPECT_TRUE(log.Contains("-2 - String: text"));
    EXPECT_TRUE(log.Contains("-1 - Unknown: table"));
    EXPECT_EQ(lua_gettop(L), 4);   // the dump leaves the stack as it was
    lua_close(L);
}

TEST(UtilPathTest, SeparatorsAndFolders)
{
    struct Row
    {
        const char* path;
        const char* withSeparator;
        const char* folder;
    };
    // A separator is added unless the path already ends in "/" or "\", so an empty path becomes
    // "/". The folder keeps its final separator and is empty when the path has none.
    const Row rows[] = {
        {"", "/", ""},
        {"/home/a", "/home/a/", "/home/"},
        {"/home/a/", "/home/a/", "/home/a/"},
        {"C:\\skins\\", "C:\\skins\\", "C:\\skins\\"},
        {"C:\\skins\\a/b.ini", "C:\\skins\\a/b.ini/", "C:\\skins\\"},   // a backslash wins over a later "/"
        {"file.ini", "file.ini/", ""},
    };
    for (const Row& row : rows)
    {
        wxString path = row.path;
        CUtil::AddPathSeparator(path);
        EXPECT_EQ(path, row.withSeparator) << row.path;
        EXPECT_EQ(CUtil::ExtractPath(row.path), row.folder) << row.path;
    }
}

TEST(UtilPathTest, VersionAndWordSize)
{
    // This literal must change together with the program's version number, or the test fails.
    EXPECT_EQ(CUtil::GetVersionNumber(), "2.24.3");
    EXPECT_EQ(CUtil::Is64Bit(), sizeof(void*) == 8);
}

// A calendar's text becomes one isolated run that closes everything it opened and cannot close
// ours early; a piece drawn alone gets back the isolates it was cut from, in our direction.
TEST(UtilTextTest, IsolatedRunsAndTheirPieces)
{
    // Unicode direction marks: F opens an isolate whose direction follows its first strong
    // character, R opens a right-to-left one, and P closes either. O starts a right-to-left
    // override; L and M are invisible left-to-right and right-to-left marks.
    const wxString F(wxUniChar(0x2068)), P(wxUniChar(0x2069)), R(wxUniChar(0x2067)), O(wxUniChar(0x202E)),
        L(wxUniChar(0x200E)), M(wxUniChar(0x200F));
    struct Row
    {
        const char* name;
        wxString text;
        wxString isolated;
    } rows[] = {
        {"empty stays empty", "", ""},
        {"plain", "Lunch", F + "Lunch" + P},
        {"an override is closed by the end", O + "abc", F + O + "abc" + P},
        {"a stray end is dropped", "a" + P + "b", F + "ab" + P},
        {"an open isolate is closed before ours", R + "ab", F + R + "ab" + P + P},
        {"a closed isolate stays", R + "a" + P + "b", F + R + "a" + P + "b" + P},
    };
    // An override needs no end mark of its own, because closing the surrounding isolate also ends
    // it. An isolate left open does need one: R + "ab" gets two P, the first for R and the second
    // for the outer F.
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::IsolateText(row.text), row.isolated) << row.name;

    // A piece gets a direction mark in front only if it holds isolate marks; an override alone
    // leaves it unchanged. In "x" + P + " (y)" the P has no opener, so F is put before the x, and
    // L before that.
    struct Piece
    {
        const char* name;
        wxString text;
        bool rtl;
        wxString drawn;
    } pieces[] = {
        {"no marks: as it is", "11:00 " + O + "x", false, "11:00 " + O + "x"},
        {"a whole run: our direction first", "11:00 " + F + "x" + P, false, L + "11:00 " + F + "x" + P},
        {"right to left", "11:00 " + F + "x" + P, true, M + "11:00 " + F + "x" + P},
        {"the start of a run is closed", "11:00 " + F + O + "x", false, L + "11:00 " + F + O + "x" + P},
        {"the end of a run is reopened", "x" + P + " (y)", false, L + F + "x" + P + " (y)"},
    };
    for (const Piece& piece : pieces)
        EXPECT_EQ(CUtil::BalanceIsolates(piece.text, piece.rtl), piece.drawn) << piece.name;
    EXPECT_EQ(CUtil::StripBidiControls(L + F + O + "ab" + P), "ab");
}
