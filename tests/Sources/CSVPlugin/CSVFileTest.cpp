// The CSV file: its grammar, the decodings a file may come in, the guard against spreadsheet
// formulas, writing through a new file, and the memory a file may cost.
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "Plugins/CSVPlugin/CSVFile.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

namespace
{
typedef std::vector<std::string> Fields;

// The header and every row as UTF-8, each row padded to the header's length as a reader of the
// file sees it.
struct Table
{
    Fields header;
    std::vector<Fields> rows;
    // EXPECT_EQ compares two tables with this, so lengths and order have to match as well as the
    // texts.
    bool operator==(const Table& other) const { return header == other.header && rows == other.rows; }
};

// GoogleTest finds this operator through the namespace of Table and prints both tables with it
// when they differ. The brackets around a field keep empty ones and outer blanks visible.
std::ostream& operator<<(std::ostream& os, const Table& table)
{
    auto fields = [&](const Fields& list) {
        os << "[";
        for (const std::string& f : list)
            os << "<" << f << ">";
        os << "]";
    };
    fields(table.header);
    for (const Fields& row : table.rows)
        fields(row);
    return os;
}

Table Contents(const CCSVFile& csv)
{
    Table table;
    for (const wxString& name : csv.GetHeaders())
        table.header.push_back(name.utf8_string());
    for (size_t row = 0; row < csv.GetRowCount(); ++row)
    {
        Fields fields;
        // The larger count is used so that neither side hides the other. The record 1 under A,B,C
        // is asked for fields 0 to 2, and GetField must answer the last two with empty text; 1,2,3
        // under A,B still shows its third field.
        for (size_t i = 0; i < std::max(csv.GetFieldCount(row), csv.GetHeaders().size()); ++i)
            fields.push_back(csv.GetField(row, i).utf8_string());
        table.rows.push_back(fields);
    }
    return table;
}

struct GrammarCase
{
    const char* name;
    std::string bytes;
    Table expected;
};

// The guard cases depend on the order of steps. A field of an apostrophe, a tab and a word is
// trimmed while the apostrophe still shields the tab, and loses the apostrophe afterwards; the
// other order would trim the tab away. Just one apostrophe goes, so ''@x becomes '@x, and 'tis
// keeps its own because no formula character follows.
TEST(CSVFileTest, GrammarOfRecordsAndFields)
{
    // The line feed after the last record opens no further one: 1,2 and 3,4 with an ending line
    // feed give two rows. A blank line in between does count, and a header alone or an empty file
    // still gives one empty row. Quotes merely switch how commas and line feeds are read, so they
    // may open in mid-field, and a"b,c"d is the single field ab,cd.
    const GrammarCase cases[] = {
        {"LF endings", "A,B\n1,2\n3,4\n", {{"A", "B"}, {{"1", "2"}, {"3", "4"}}}},
        {"CR LF endings", "A,B\r\n1,2\r\n3,4\r\n", {{"A", "B"}, {{"1", "2"}, {"3", "4"}}}},
        {"last line without a newline", "A,B\n1,2\n3,4", {{"A", "B"}, {{"1", "2"}, {"3", "4"}}}},
        {"doubled quote inside quotes", "A\n\"a\"\"b\"\n", {{"A"}, {{"a\"b"}}}},
        {"quotes open and close anywhere", "A\na\"b,c\"d\n", {{"A"}, {{"ab,cd"}}}},
        {"two quotes outside quotes add nothing", "A\nx\"\"y\n", {{"A"}, {{"xy"}}}},
        {"comma inside quotes", "A,B\n\"x,y\",z\n", {{"A", "B"}, {{"x,y", "z"}}}},
        {"line feed inside quotes", "A,B\n\"one\ntwo\",z\n", {{"A", "B"}, {{"one\ntwo", "z"}}}},
        {"CR LF inside quotes keeps the CR", "A\n\"one\r\ntwo\"\r\n", {{"A"}, {{"one\r\ntwo"}}}},
        {"line feed at the end of a quoted field is trimmed", "A\n\"x\n\"\n", {{"A"}, {{"x"}}}},
        {"blanks trimmed, also inside quotes", "A,B\n  x , \" y \" \n", {{"A", "B"}, {{"x", "y"}}}},
        {"empty fields", "A,B,C\n,,\n", {{"A", "B", "C"}, {{"", "", ""}}}},
        {"quoted empty field", "A,B\n\"\",x\n", {{"A", "B"}, {{"", "x"}}}},
        {"header alone gives one empty row", "Subject,Start Date\n", {{"Subject", "Start Date"}, {{"", ""}}}},
        {"blank line between records", "A\n1\n\n2\n", {{"A"}, {{"1"}, {""}, {"2"}}}},
        {"short record padded", "A,B,C\n1\n", {{"A", "B", "C"}, {{"1", "", ""}}}},
        {"open quote runs to the end", "A,B\n\"x,y\n", {{"A", "B"}, {{"x,y", ""}}}},
        {"empty file", "", {{""}, {{""}}}},
        {"header is never padded", "A,B\n1,2,3\n", {{"A", "B"}, {{"1", "2", "3"}}}},
        {"guard removed before a formula character", "A,B,C\n'=1+2,'-5,''@x\n", {{"A", "B", "C"}, {{"=1+2", "-5", "'@x"}}}},
        {"other apostrophes stay", "A,B\n'tis,'\n", {{"A", "B"}, {{"'tis", "'"}}}},
        {"guarded tab survives trimming", "A\n\"'\tindented\"\n", {{"A"}, {{"\tindented"}}}},
    };
    for (const GrammarCase& c : cases)
    {
        // Parse gets the bytes directly, so the path is a mere placeholder here.
        CCSVFile csv("unused");
        ASSERT_TRUE(csv.Parse(c.bytes)) << c.name;
        EXPECT_EQ(Contents(csv), c.expected) << c.name;
    }
}

// The reported line counts records, with the header as 1. After a quoted field that runs over two
// lines, the long row stands on the fourth line of the text and is still reported as 3. A blank
// line is a record too, so it does move the number on.
TEST(CSVFileTest, RowLongerThanHeaderIsReportedWithItsLine)
{
    struct
    {
        const char* name;
        std::string bytes;
        bool valid;
        unsigned int line;
    } cases[] = {
        {"first row", "A,B\n1,2,3\n", false, 2},
        {"after a record over two lines", "A,B\n\"x\ny\",z\n1,2,3\n", false, 3},
        {"after a blank line", "A,B\n1,2\n\n1,2,3\n", false, 4},
        {"shorter rows never fail", "A,B,C\n1\n\n1,2\n", true, 99},
        {"comma inside quotes is no field", "A,B\n\"1,2\",3\n", true, 99},
    };
    for (const auto& c : cases)
    {
        CSourceApiRecorder recorder;
        CCSVFile csv("unused");
        ASSERT_TRUE(csv.Parse(c.bytes));
        // 99 is a marker that no failing case reports: IsValid must leave the argument untouched
        // when all rows fit, and a 99 afterwards proves it.
        unsigned int line = 99;
        EXPECT_EQ(csv.IsValid(line), c.valid) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        const auto logged = recorder.LogLines();
        if (c.valid)
            EXPECT_TRUE(logged.empty()) << c.name;
        else
        {
            // A wrong count ends the test here, because the next two checks index the first entry.
            ASSERT_EQ(logged.size(), 1u) << c.name;
            EXPECT_EQ(logged[0].level, 1);
            EXPECT_EQ(logged[0].text, wxString::Format("Line %u contains incorrect number of items.", c.line));
        }
    }
}

TEST(CSVFileTest, FieldsByColumnName)
{
    CCSVFile csv("unused");
    ASSERT_TRUE(csv.Parse("Subject,Start Date,subject\nLunch,1/5/2024,second\nShort\n"));
    EXPECT_EQ(csv.GetRowCount(), 2u);
    EXPECT_EQ(csv.GetItem(0, "subject"), "Lunch");   // ignoring case, the first of two wins
    EXPECT_EQ(csv.GetItem(0, "START DATE"), "1/5/2024");
    EXPECT_EQ(csv.GetItem(1, "Start Date"), "");     // padded
    EXPECT_EQ(csv.GetItem(0, "Location"), "");
    EXPECT_EQ(csv.GetItem(2, "Subject"), "");         // row index equal to the count
    EXPECT_TRUE(csv.HasField("sUbJeCt"));
    // The whole name has to match: Start is just the beginning of Start Date.
    EXPECT_FALSE(csv.HasField("Start"));
    EXPECT_FALSE(csv.IsRowEmpty(1));
}

TEST(CSVFileTest, DecodingsOfAFile)
{
    const std::string heart = "\xE2\x99\xA5", smile = "\xF0\x9F\x98\x80";
    // Strings that hold NUL bytes are given with their length, since construction from a bare
    // literal would stop at the first NUL. The UTF-32 little-endian mark begins with the two bytes
    // of the UTF-16 one, so the zero bytes behind them must be looked at before UTF-16 is chosen.
    // Bytes that are no valid UTF-8 switch to the Windows code page even after a UTF-8 mark, and
    // the mark is still kept out of the header.
    struct
    {
        const char* name;
        std::string bytes;
        std::string header, field;
        bool windows;
    } cases[] = {
        {"UTF-8", "Subject\nK\xC3\xA4se " + heart + "\n", "Subject", "K\xC3\xA4se " + heart, false},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBFSubject\nK\xC3\xA4se\n", "Subject", "K\xC3\xA4se", false},
        {"UTF-16 little-endian", std::string("\xFF\xFES\0\n\0\xE4\0=\xD8\0\xDE\n\0", 12), "S", "\xC3\xA4" + smile, false},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0S\0\n\0\xE4\0\n", 10), "S", "\xC3\xA4", false},
        {"UTF-32 little-endian", std::string("\xFF\xFE\0\0S\0\0\0\n\0\0\0\x65\x26\0\0", 16), "S", heart, false},
        {"lone surrogate replaced", std::string("\xFF\xFES\0\n\0\0\xD8x\0", 10), "S", "\xEF\xBF\xBDx", false},
        {"Windows code page", "Subject\nCaf\xE9 \x80 \x93q\x94\n", "Subject", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", true},
        {"Latin-1 letters", "S\n\xC4\xD6\xDC\xDF\n", "S", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", true},
        {"broken UTF-8 after a mark", "\xEF\xBB\xBFS\n\xC3(\n", "S", "\xC3\x83(", true},
    };
    for (const auto& c : cases)
    {
        CCSVFile csv("unused");
        ASSERT_TRUE(csv.Parse(c.bytes)) << c.name;
        ASSERT_EQ(csv.GetHeaders().size(), 1u) << c.name;
        EXPECT_EQ(csv.GetHeaders()[0].utf8_string(), c.header) << c.name;
        EXPECT_EQ(csv.GetField(0, 0).utf8_string(), c.field) << c.name;
        EXPECT_EQ(csv.WasReadAsWindowsCodePage(), c.windows) << c.name;
    }
}

TEST(CSVFileTest, ReadingLogsTheWindowsCodePageAndRefusesWhatItCannotHold)
{
    CTempDir dir;
    CSourceApiRecorder recorder;
    const wxString latin = dir.File("latin.csv");
    ASSERT_TRUE(CTempDir::WriteFile(latin, "Subject\nCaf\xE9\n"));
    CCSVFile csv(latin);
    ASSERT_EQ(csv.Read(), CSV_READ_OK);
    EXPECT_EQ(csv.GetItem(0, "Subject"), wxString::FromUTF8("Caf\xC3\xA9"));
    const auto logged = recorder.LogLines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, 2);
    EXPECT_EQ(logged[0].text, "The file " + latin + " is not UTF-8 text; it is read in the Windows code page 1252.");

    // 100 MB (a sparse file) is refused before a byte is read.
    const wxString huge = dir.File("huge.csv");
    ASSERT_TRUE(CTempDir::WriteFile(huge, "Subject\n"));
    std::filesystem::resize_file(huge.utf8_string(), 100u * 1024 * 1024);
    CCSVFile big(huge);
    EXPECT_EQ(big.Read(), CSV_READ_TOO_LARGE);
    EXPECT_EQ(big.GetRowCount(), 0u);

    std::string wide;
    // The loop runs 513 times, and the comma after the last c opens one more, empty name, so the
    // header has 514 columns.
    for (int i = 0; i <= 512; ++i)
        wide += "c,";
    const wxString columns = dir.File("columns.csv");
    ASSERT_TRUE(CTempDir::WriteFile(columns, wide + "\n1\n"));
    CCSVFile many(columns);
    EXPECT_EQ(many.Read(), CSV_READ_TOO_MANY_COLUMNS);

    CCSVFile missing(dir.File("missing.csv"));
    EXPECT_EQ(missing.Read(), CSV_READ_CANNOT_OPEN);
    // A folder must give the same answer as a missing file and not pass as an empty one.
    CCSVFile folder(dir.Path());
    EXPECT_EQ(folder.Read(), CSV_READ_CANNOT_OPEN);
}

TEST(CSVFileTest, NulCharacterIsKeptAsReplacementAndTheWarningSaysSo)
{
    // A NUL in a field cut the rest of the field, and the file was called Windows text.
    const std::string fffd = "\xEF\xBF\xBD";
    // The count is of NUL characters, not of zero bytes: in the UTF-16 case the zero halves of S,
    // a and b do not count, and the one full zero unit does.
    struct
    {
        const char* name;
        std::string bytes;
        std::string field;
        int nuls;
        bool windows;
    } cases[] = {
        {"UTF-8", std::string("Subject\nab\0cd\0\n", 15), "ab" + fffd + "cd" + fffd, 2, false},
        {"Windows code page", std::string("Subject\nCaf\xE9\0x\n", 15), "Caf\xC3\xA9" + fffd + "x", 1, true},
        {"UTF-16", std::string("\xFF\xFES\0\n\0a\0\0\0b\0\n\0", 14), "a" + fffd + "b", 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CSourceApiRecorder recorder;
        const wxString path = dir.File("nul.csv");
        ASSERT_TRUE(CTempDir::WriteFile(path, c.bytes));
        CCSVFile csv(path);
        ASSERT_EQ(csv.Read(), CSV_READ_OK);
        EXPECT_EQ(csv.GetField(0, 0).utf8_string(), c.field);
        EXPECT_EQ(csv.WasReadAsWindowsCodePage(), c.windows);
        // The order of the messages is left open: one of them must be the NUL message with the
        // right count, and the check of the total below rules out extra ones. The Windows case
        // logs two, one of them for the code page.
        bool named = false;
        for (const auto& line : recorder.LogLines())
        {
            EXPECT_EQ(line.level, 2);
            named = named || line.text == wxString::Format("The file %s holds %i NUL characters; each is read as the "
                                                           "replacement character U+FFFD.",
                                                           path, c.nuls);
        }
        EXPECT_TRUE(named);
        EXPECT_EQ(recorder.LogLines().size(), c.windows ? 2u : 1u);
    }
}

// On Linux ru_maxrss is in kilobytes and is the high-water mark of the whole process. It does not
// fall when memory is freed, so the difference of two readings shows growth beyond all earlier
// peaks and nothing else.
long PeakKilobytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(CSVFileTest, MemoryGrowsWithTheFileOnly)
{
    // A wide header over millions of blank lines, and a 10 MB line: each row must not cost
    // its header's width, and one huge field is held once or twice, not per character.
    std::string header;
    for (int i = 0; i < 200; ++i)
        header += "Column" + std::to_string(i) + ",";
    const std::string blankLines = header + "\n" + std::string(8u * 1024 * 1024, '\n');
    // Read after blankLines is built, so this input lies in the starting value; the long line
    // further down is built later and does count towards the limit.
    const long before = PeakKilobytes();
    {
        // The inner scope frees this object before the long line is built, so the two peaks do not
        // add up.
        CCSVFile csv("unused");
        ASSERT_TRUE(csv.Parse(blankLines));
        EXPECT_EQ(csv.GetRowCount(), 8u * 1024 * 1024);
        EXPECT_EQ(csv.GetItem(12345, "Column7"), "");
        EXPECT_TRUE(csv.IsRowEmpty(8u * 1024 * 1024 - 1));
    }
    {
        const std::string longLine = "Subject,Description\nx,\"" + std::string(10u * 1024 * 1024, 'y') + "\"\n";
        CCSVFile csv("unused");
        ASSERT_TRUE(csv.Parse(longLine));
        EXPECT_EQ(csv.GetItem(0, "Description").length(), 10u * 1024 * 1024);
    }
#if defined(__SANITIZE_ADDRESS__)
    const long quarantine = 256 * 1024;   // the sanitizer keeps freed memory this long
#else
    const long quarantine = 0;
#endif
    // The limit is 300 MB in kilobytes. Spread over the 8,388,608 blank rows that is under 38
    // bytes for each, which leaves no room for storing 200 padded fields in a row.
    EXPECT_LT(PeakKilobytes() - before, 300 * 1024 + quarantine);
}

// FromUTF8 is called by name because the plain conversion from char* goes by the current locale,
// and texts with an umlaut would then depend on the machine.
wxArrayString Utf8Strings(const std::vector<const char*>& values)
{
    wxArrayString result;
    for (const char* value : values)
        result.Add(wxString::FromUTF8(value));
    return result;
}

TEST(CSVFileTest, WritingQuotesGuardsAndPads)
{
    // An empty field is written bare and a filled one in quotes, and the header fixes the width:
    // an empty text and x under three columns become ,"x", while 1 and 2 under one column lose the
    // 2. The guard also goes before a text whose own apostrophes lead up to a formula character;
    // without that, '=x would come back as =x.
    struct
    {
        const char* name;
        std::vector<const char*> header;
        std::vector<std::vector<const char*>> rows;
        std::string expected;
    } cases[] = {
        {"padded row", {"A", "B", "C"}, {{"", "x"}}, "\"A\",\"B\",\"C\"\n,\"x\",\n"},
        {"longer row cut", {"A"}, {{"1", "2"}}, "\"A\"\n\"1\"\n"},
        {"quotes doubled", {"A"}, {{"a\"b"}}, "\"A\"\n\"a\"\"b\"\n"},
        {"no rows", {"A", "B"}, {}, "\"A\",\"B\"\n"},
        {"formula guarded", {"A", "B", "C", "D"}, {{"=SUM(A1)", "+1", "-5 kg", "@x"}},
         "\"A\",\"B\",\"C\",\"D\"\n\"'=SUM(A1)\",\"'+1\",\"'-5 kg\",\"'@x\"\n"},
        {"tab and CR guarded", {"A", "B"}, {{"\tx", "\ry"}}, "\"A\",\"B\"\n\"'\tx\",\"'\ry\"\n"},
        {"apostrophes before a formula get one more", {"A", "B"}, {{"'=x", "'plain"}},
         "\"A\",\"B\"\n\"''=x\",\"'plain\"\n"},
        {"UTF-8 without mark", {"S"}, {{"K\xC3\xA4se"}}, "\"S\"\n\"K\xC3\xA4se\"\n"},
    };
    for (const auto& c : cases)
    {
        CCSVFile csv("unused");
        csv.SetHeader(Utf8Strings(c.header));
        for (const auto& row : c.rows)
            csv.AddRow(Utf8Strings(row));
        EXPECT_EQ(csv.Serialize(), c.expected) << c.name;
    }
}

// The guard has to be reversible: =1+2 and '=1+2 are written with one and two apostrophes in front
// and lose one each on reading, so they stay apart. No text here begins or ends with a blank,
// because Parse trims those.
TEST(CSVFileTest, WrittenTextsReadBackAsTheyWere)
{
    const char* texts[] = {"plain", "a\"b", "x,y", "two\nlines", "=1+2", "'=1+2", "''@", "-", "+", "'",
                           "'tis", "\tindented", "K\xC3\xA4se \xE2\x82\xAC"};
    CCSVFile out("unused");
    out.SetHeader(Utf8Strings({"Text", "After"}));
    for (const char* text : texts)
    {
        wxArrayString row;
        row.Add(wxString::FromUTF8(text));
        row.Add("end");
        out.AddRow(row);
    }
    CCSVFile in("unused");
    ASSERT_TRUE(in.Parse(out.Serialize()));
    // Equal counts show that the line feed inside a text did not split its row.
    ASSERT_EQ(in.GetRowCount(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
    {
        EXPECT_EQ(in.GetItem(i, "Text").utf8_string(), texts[i]);
        EXPECT_EQ(in.GetItem(i, "After"), "end");
    }
}

TEST(CSVFileTest, NulCharactersSurviveWriting)
{
    // Found by fuzzing: a header name holding a NUL was cut there when written.
    CCSVFile in("unused");
    ASSERT_TRUE(in.Parse(std::string("Subj\0ect,B\nx\0y,z\n", 18)));
    CCSVFile again("unused");
    ASSERT_TRUE(again.Parse(in.Serialize()));
    // The second object is compared with the first and not with the raw bytes, since a NUL is
    // already U+FFFD after the first Parse. The header name counts 8 characters: seven letters and
    // one replacement.
    EXPECT_EQ(again.GetHeaders(), in.GetHeaders());
    EXPECT_EQ(again.GetHeaders()[0].length(), 8u);
    EXPECT_EQ(again.GetField(0, 0), in.GetField(0, 0));
    EXPECT_EQ(again.GetField(0, 0).length(), 3u);
}

TEST(CSVFileTest, WriteReplacesTheFileThroughANewOne)
{
    CTempDir dir;
    const wxString path = dir.File("export.csv");
    ASSERT_TRUE(CTempDir::WriteFile(path, "old contents\n"));
    CCSVFile csv(path);
    csv.SetHeader(Utf8Strings({"Subject"}));
    csv.AddRow(Utf8Strings({"new"}));
    ASSERT_TRUE(csv.Write());
    EXPECT_EQ(CTempDir::ReadFile(path), "\"Subject\"\n\"new\"\n");
    wxArrayString files;
    // Hidden files are asked for too, so a working copy under a dotted name would be counted.
    wxDir::GetAllFiles(dir.Path(), &files, "", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u);   // no working copy left behind

    // The rename fails over a folder of that name: false, the folder as it was, no copy left.
    ASSERT_TRUE(wxMkdir(dir.File("taken.csv")));
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("taken.csv/inside"), "kept"));
    CCSVFile taken(dir.File("taken.csv"));
    taken.SetHeader(Utf8Strings({"Subject"}));
    EXPECT_FALSE(taken.Write());
    EXPECT_EQ(CTempDir::ReadFile(dir.File("taken.csv/inside")), "kept");
    // GetAllFiles appends to the array, so it is emptied first. Without wxDIR_DIRS the search does
    // not go into subfolders, so taken.csv/inside is not counted and the one file is export.csv.
    files.clear();
    wxDir::GetAllFiles(dir.Path(), &files, "", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u);

    CCSVFile nowhere(dir.File("missing-folder/export.csv"));
    nowhere.SetHeader(Utf8Strings({"Subject"}));
    EXPECT_FALSE(nowhere.Write());
    EXPECT_FALSE(wxFileExists(dir.File("missing-folder/export.csv")));
}
}   // namespace
