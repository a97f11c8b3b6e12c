// The limited zip reader on crafted archives: names that leave the folder, links, names twice,
// bombs that inflate far beyond their size, lying sizes; and writing an entry below a folder
// without following a link on the way.
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "Application/Core/ZipReader.h"
#include "TempDir.h"
#include "ZipFixture.h"

namespace
{
constexpr uint64_t c_MiB = 1024 * 1024;

TEST(ZipReaderTest, NamesThatAreNoPlainRelativePathsLinksAndTwinsAreRefused)
{
    CTempDir dir;
    const wxString archive = dir.File("a.zip");
    // The archive opens in spite of its bad names; the refusal is noted per entry, in archive
    // order. Paths are compared after tidying: "./ok/a.txt" and "ok//a.txt" both come down to
    // "ok/a.txt", so the first entry stays good and the later two are twins. "sub/../../up" enters
    // one folder and climbs two, which ends above the start.
    ASSERT_TRUE(WriteZipFixture(archive, {{"ok/a.txt", "a"},
                                          {"../up", "x"},
                                          {"/etc/abs", "x"},
                                          {"c:/drive", "x"},
                                          {"back\\slash", "x"},
                                          {"sub/../../up", "x"},
                                          {"l", "/etc", 1, "", true},
                                          {"./ok/a.txt", "again"},
                                          {"ok//a.txt", "and again"},
                                          {"folder/", ""}}));
    CZipReader zip(CZipReader::c_PackageLimits);
    ASSERT_TRUE(zip.Open(archive)) << zip.GetError();
    std::vector<wxString> refusals;
    for (const CZipReader::Entry& entry : zip.GetEntries())
        refusals.push_back(entry.refusal);
    EXPECT_EQ((std::vector<wxString>{"", "a path leading outside the folder", "an absolute path", "an absolute path",
                                     "a path leading outside the folder", "a path leading outside the folder",
                                     "a symbolic link", "a name that occurs twice", "a name that occurs twice", ""}),
              refusals);
    // Index 1 is "../up", the first entry with a reason; the good entry before it can still be
    // read.
    EXPECT_EQ(1, zip.FirstRefused());
    EXPECT_TRUE(zip.GetEntries().back().folder);
    std::string bytes;
    ASSERT_TRUE(zip.ReadAll(0, bytes, 100)) << zip.GetError();
    EXPECT_EQ("a", bytes);
    // Entry 6 is the link. The target name "l" is harmless in itself, so it is the entry's own
    // refusal that stops the writing.
    EXPECT_FALSE(zip.Extract(6, dir.Path(), "l", false)) << "a refused entry is never written";
    EXPECT_FALSE(wxFileExists(dir.File("l")));
}

TEST(ZipReaderTest, NamesThatAreNotUtf8AreReadByteByByte)
{
    // An older tool's code page, and a sequence past U+10FFFF that the toolkit would take as
    // a character it cannot write back.
    CTempDir dir;
    const wxString archive = dir.File("a.zip");
    // The choice is made per name, not per archive: the last name is valid UTF-8 and stays as it
    // is. In the first, the lone byte E9 becomes U+00E9, written C3 A9. The second would decode to
    // U+110000, so its four bytes become four characters, 80 turning into the euro sign, E2 82 AC.
    ASSERT_TRUE(WriteZipFixture(archive, {{"caf\xE9.txt", "a"}, {"\xF4\x90\x80\x80", "b"}, {"ty\xC3\xB6", "c"}}));
    CZipReader zip(CZipReader::c_PackageLimits);
    ASSERT_TRUE(zip.Open(archive)) << zip.GetError();
    std::vector<std::string> names;
    for (const CZipReader::Entry& entry : zip.GetEntries())
        names.push_back(std::string(entry.name.utf8_str()));
    EXPECT_EQ((std::vector<std::string>{"caf\xC3\xA9.txt", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", "ty\xC3\xB6"}), names);
}

// Each row: an archive that must be refused while it inflates, with the reason.
TEST(ZipReaderTest, BombsAndLiesAreRefusedWhileInflatingWithLittleMemory)
{
    const std::string zeros(c_MiB, '\0');
    const std::string piece = CompressiblePiece(c_MiB, 50);
    struct Row
    {
        const char* name;
        ZipLimits limits;
        std::vector<ZipFixtureEntry> entries;
        size_t entry;   // the entry that fails
        const char* error;
    };
    // Each row trips one check. 1536 pieces of 1 MiB are 1.5 GiB, but zeros shrink so well that
    // the 100-fold ratio stops them before the 1 GiB limit does. 20 MiB pass the 16 MiB allowed
    // for one entry. 12 and 13 MiB each fit that limit, yet their sum of 25 passes the total of
    // 24. The last two rows hold 4 bytes and claim 2 or 2000000000, so the stated size is checked
    // in both directions.
    const Row rows[] = {
        {"zeros, 1.5 GiB in 1.5 MB", {1024 * c_MiB, 1024 * c_MiB, c_MiB, 100, 10}, {{"bomb", zeros, 1536}}, 0,
         "the entry bomb inflates more than 100-fold"},
        {"too large at a modest ratio", {16 * c_MiB, 1024 * c_MiB, c_MiB, 100, 10}, {{"big", piece, 20}}, 0,
         "the entry big inflates to more than 16 MiB"},
        {"too much together", {16 * c_MiB, 24 * c_MiB, c_MiB, 100, 10}, {{"a", piece, 12}, {"b", piece, 13}}, 1,
         "the archive inflates to more than 24 MiB"},
        {"a size that lies", CZipReader::c_PackageLimits, {{"small", "tiny", 1, "", false, false, 2}}, 0,
         "the entry small is not what the archive says it is"},
        {"a size that lies high", CZipReader::c_PackageLimits, {{"claims", "tiny", 1, "", false, false, 2000000000}},
         0, "the entry claims is not what the archive says it is"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CTempDir dir;
        const wxString archive = dir.File("bomb.zip");
        ASSERT_TRUE(WriteZipFixture(archive, row.entries));
        // The archive is written before the peak is reset, so building it does not count against
        // the reader.
        ResetPeakResident();
        const uint64_t before = PeakResidentBytes();
        CZipReader zip(row.limits);
        ASSERT_TRUE(zip.Open(archive)) << zip.GetError();
        // Earlier entries have to be inflated first, because the total limit adds up over the
        // entries taken from one reader.
        for (size_t i = 0; i < row.entry; ++i)
            ASSERT_TRUE(zip.Extract(i, dir.Path(), "out", false)) << zip.GetError();
        EXPECT_FALSE(zip.Extract(row.entry, dir.Path(), "out", false));
        EXPECT_EQ(row.error, zip.GetError());
        EXPECT_LT(PeakResidentBytes() - before, 16 * c_MiB) << "entries are inflated in pieces";
        // Only the row with two entries expects a file: "out" is there from entry 0, and the
        // failure of entry 1 under the same name does not take it away. In the other rows nothing
        // was written before.
        EXPECT_EQ(row.entry > 0, wxFileExists(dir.File("out"))) << "a refused entry leaves no file";
    }
}

TEST(ZipReaderTest, EntriesAreWrittenBelowTheFolderFollowingNoLink)
{
    CTempDir dir, outside;
    const wxString archive = dir.File("a.zip");
    ASSERT_TRUE(WriteZipFixture(archive, {{"x", "new"}}));
    CZipReader zip(CZipReader::c_PackageLimits);
    ASSERT_TRUE(zip.Open(archive));
    const wxString root = dir.Path() + "/root";
    wxMkdir(root);
    ASSERT_EQ(0, symlink(outside.Path().fn_str(), (root + "/link").fn_str()));
    // The link lies inside the root but points out of it. The second call may create folders, and
    // even then none may appear on the far side of the link.
    EXPECT_FALSE(zip.Extract(0, root, "link/x", false));
    EXPECT_FALSE(zip.Extract(0, root, "link/deeper/x", true));
    EXPECT_FALSE(wxFileExists(outside.File("x")));
    EXPECT_FALSE(wxDirExists(outside.File("deeper")));
    // The entry's own name, "x", is fine; the target path given by the caller is checked as well.
    EXPECT_FALSE(zip.Extract(0, root, "../x", true));
    EXPECT_FALSE(zip.Extract(0, root, "missing/x", false)) << "folders are made only when asked";
    ASSERT_TRUE(zip.Extract(0, root, "made/x", true)) << zip.GetError();
    EXPECT_EQ("new", CTempDir::ReadFile(root + "/made/x"));
    // A link in the file's own place is replaced, not followed.
    CTempDir::WriteFile(outside.File("target"), "theirs");
    // Opening "y" for writing in the usual way would go through the link and overwrite "theirs",
    // so both ends are checked afterwards.
    ASSERT_EQ(0, symlink(outside.File("target").fn_str(), (root + "/y").fn_str()));
    ASSERT_TRUE(zip.Extract(0, root, "y", false)) << zip.GetError();
    EXPECT_EQ("theirs", CTempDir::ReadFile(outside.File("target")));
    EXPECT_EQ("new", CTempDir::ReadFile(root + "/y"));
}

TEST(ZipReaderTest, WhatIsNoArchiveIsSaidSo)
{
    CTempDir dir;
    CTempDir::WriteFile(dir.File("text.zip"), std::string(100, 'x'));
    CZipReader zip(CZipReader::c_PackageLimits);
    EXPECT_FALSE(zip.Open(dir.File("text.zip")));
    EXPECT_EQ("it is no zip archive", zip.GetError());
    // The same reader is used again after a failed Open, and its error must be the new one: an
    // unreadable file is told apart from a readable one that is no archive.
    EXPECT_FALSE(zip.Open(dir.File("missing.zip")));
    EXPECT_EQ("the file cannot be read", zip.GetError());
}
}   // namespace
