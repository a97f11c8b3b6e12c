// The XML skin reader's document level: folder and zipped skins, the root folder of an archive,
// includes (nested, cycles), add-ons, the conflicts between definitions, attribute values and
// the refusal of file names that leave the skin. No display.
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/image.h>

#include "Application/SkinReaders/SkinIni.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/ElementBitmap.h"
#include "SkinXMLFixture.h"
#include "ZipFixture.h"

namespace
{
// Whether the virtual file system opens the location.
bool Opens(const wxString& location)
{
    // OpenFile gives a new object that the caller owns, or null if nothing opens. A fresh
    // wxFileSystem has no base path to put in front, so the location has to be complete by itself.
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location));
    return file != nullptr;
}

// The file name is relative to the root of the skin. Tests that check the location can store any
// bytes there, because the picture is not decoded.
const char* const c_Bitmap = "<elements><bitmap id=\"bg\" file=\"images/bg.png\"/></elements>";
}   // namespace

TEST_F(SkinXMLTest, AFolderSkinUnderAPathWithABlankAndANumberSignOpensItsFiles)
{
    // The blank and the number sign are the point of this path: in a wxFileSystem location a bare
    // "#" starts an anchor, so both characters have to be escaped.
    const wxString folder = m_Dir.Path() + "/My skins #2/Glass";
    Write("skin.xml", Skin(c_Bitmap), folder);
    Write("images/bg.png", "png bytes", folder);
    auto skin = FolderSkin(folder);
    ASSERT_TRUE(skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    const wxString location = skin->GetElement("bg")->Get("file");
    EXPECT_TRUE(location.StartsWith("file:")) << location;
    EXPECT_TRUE(location.Contains("%20")) << location;
    EXPECT_TRUE(location.Contains("%23")) << location;
    EXPECT_TRUE(Opens(location)) << location;
}

TEST_F(SkinXMLTest, AZipWhoseFirstEntryIsItsFolderLoadsFromBelowIt)
{
    const wxString archive = m_Dir.File("Glass.qxskin");
    // The first entry is a folder, which makes "MySkin/" the root. The add-on in "Other/" lies
    // outside that root and must not be read, although its name has the right ending.
    WriteZip(archive, {{"MySkin/", ""},
                       {"MySkin/skin.xml", Skin(c_Bitmap)},
                       {"MySkin/images/bg.png", "png bytes"},
                       {"MySkin/extra-addon.xml", Skin("<window id=\"Extra\"/>")},
                       {"MySkin/blue.qxskin-addon", ""},
                       {"Other/outside-addon.xml", Skin("<window id=\"Outside\"/>")}});
    CSkinXML skin(archive, "Glass", true);
    ASSERT_TRUE(skin.LoadSkin(false));
    EXPECT_EQ(skin.GetZipRootPath(), "MySkin/");
    // The add-on inside the root folder is found and opened from there.
    EXPECT_EQ(skin.GetWindowNodes().count("Extra"), 1u);
    EXPECT_EQ(skin.GetWindowNodes().count("Outside"), 0u);
    // The names come back without the root folder, and extra-addon.xml is not among them, since it
    // is read by LoadSkin as part of the skin.
    EXPECT_EQ(wxJoin(skin.ReadAddons(true), ','), "blue.qxskin-addon");
    ASSERT_TRUE(skin.ReadElements());
    const wxString location = skin.GetElement("bg")->Get("file");
    // The skin.xml says "images/bg.png"; the root folder has to be put back in front for the entry
    // to be found.
    EXPECT_TRUE(location.EndsWith("#zip:/MySkin/images/bg.png")) << location;
    EXPECT_TRUE(Opens(location)) << location;
}

TEST_F(SkinXMLTest, AZipWithAPlainFirstEntryAndNoSkinFileAtTheTopFails)
{
    const wxString archive = m_Dir.File("Glass.qxskin");
    // The first entry is a file, so no root folder is taken from it. The skin.xml is then looked
    // for at the top alone, and the one in "MySkin/" does not count.
    WriteZip(archive, {{"readme.txt", "hello"}, {"MySkin/skin.xml", Skin("")}});
    CSkinXML skin(archive, "Glass", true);
    CLogCapture log;
    EXPECT_FALSE(skin.LoadSkin(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to open skin.xml from file: " + archive)) << log.All();
}

TEST_F(SkinXMLTest, AnArchiveNamedInCapitalsReadsItsOwnAddonsOnly)
{
    // Another skin's add-on lies beside the archive; an archive named in capitals must list its
    // own entries, not the folder that holds it.
    Write("addon.xml", Skin("<window id=\"Stranger\"/>"));
    const wxString archive = m_Dir.File("GLASS.QXSKIN");
    WriteZip(archive, {{"Glass/", ""},
                       {"Glass/skin.xml", Skin("<window id=\"Calendar\"/>")},
                       {"Glass/addon.xml", Skin("<window id=\"Own\"/>")}});
    CSkinManager manager;
    // Made through the manager, so that the choice of the skin's kind by its ending is tested with
    // capitals as well.
    std::unique_ptr<CSkin> skin(manager.CreateSkin(archive, "GLASS"));
    ASSERT_TRUE(skin);
    ASSERT_TRUE(skin->LoadSkin(false));
    // CreateSkin returns the base class, and the root path and window nodes belong to CSkinXML.
    // The unique_ptr stays the owner.
    auto* xml = dynamic_cast<CSkinXML*>(skin.get());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->GetZipRootPath(), "Glass/");
    EXPECT_EQ(xml->GetWindowNodes().count("Own"), 1u);
    EXPECT_EQ(xml->GetWindowNodes().count("Stranger"), 0u);
}

TEST_F(SkinXMLTest, ArchiveEntriesAndFileNamesThatLeaveTheSkinAreRefused)
{
    // This file really exists one level above the archive's folder, so an empty result further
    // down cannot be explained by a missing file.
    Write("secret.png", "outside");
    const wxString archive = m_Dir.File("skins/Glass.qxskin");
    wxFileName::Mkdir(m_Dir.File("skins"), 0700);
    // Three ways out of the archive: a bitmap that climbs with "..", a name that brings in a
    // second location after "#", and an add-on entry whose own name climbs.
    WriteZip(archive, {{"skin.xml", Skin("<elements><bitmap id=\"up\" file=\"../secret.png\"/>"
                                         "<bitmap id=\"hash\" file=\"x#file:/etc/hostname\"/></elements>")},
                       {"../evil-addon.xml", Skin("<window id=\"Evil\"/>")}});
    CSkinXML skin(archive, "Glass", true);
    CLogCapture log;
    ASSERT_TRUE(skin.LoadSkin(false));
    EXPECT_EQ(skin.GetWindowNodes().count("Evil"), 0u);
    ASSERT_TRUE(skin.ReadElements());
    // A refused bitmap name does not fail the skin. The element is still made, with an empty file,
    // so code that uses elements must expect that.
    EXPECT_EQ(skin.GetElement("up")->Get("file"), "");
    EXPECT_EQ(skin.GetElement("hash")->Get("file"), "");
    // An absolute path is refused as well; OpenFile then returns null.
    std::unique_ptr<wxFSFile> file(skin.OpenFile("/etc/hostname"));
    EXPECT_FALSE(file);
    log.Flush();
    EXPECT_TRUE(log.Contains("\"../evil-addon.xml\" is refused")) << log.All();
    EXPECT_TRUE(log.Contains("\"../secret.png\" is refused")) << log.All();

    // A folder skin may not climb out either.
    Write("Folder/skin.xml", Skin("<include file=\"../secret.png\"/>"));
    auto folder = FolderSkin(m_Dir.File("Folder"));
    // An include is stricter than a bitmap: a refused name there fails the whole load.
    EXPECT_FALSE(folder->LoadSkin(false));
    // The second argument decides about "#": with false it is allowed as part of a name, with true
    // it is refused. Drive letters are refused, and backslashes count as separators, so
    // "a\..\..\b" goes down one level, up two and ends above the root.
    EXPECT_TRUE(CSkinXML::IsSafeFileName("images/a b#1.png", false));
    EXPECT_FALSE(CSkinXML::IsSafeFileName("images/a#1.png", true));
    EXPECT_FALSE(CSkinXML::IsSafeFileName("C:\\skin.xml", false));
    EXPECT_FALSE(CSkinXML::IsSafeFileName("a\\..\\..\\b", false));
}

TEST_F(SkinXMLTest, WrappersAndIncludesAreWalkedAndDefinitionsInsideDefinitionsAreNot)
{
    // The wrappers "group" and "anything" have no meaning of their own and are walked through.
    // Neither inner.xml nor x.xml is ever written, so following an include inside a definition
    // would fail the load. The variable turns "parts/%Part%.xml" into "parts/more.xml".
    Write("skin.xml", Skin("<group><window id=\"Calendar\"><include file=\"inner.xml\"/></window>"
                           "<anything>" + std::string(c_Bitmap) + "</anything></group>"
                           "<variables><v name=\"Part\" default=\"more\"/></variables>"
                           "<include file=\"parts/elements.xml\"/><include file=\"parts/%Part%.xml\"/>"));
    Write("parts/elements.xml", "<elements><font id=\"small\"/><include file=\"x.xml\"/></elements>");
    // Include names count from the skin's root and not from the including file: this file already
    // lies in "parts" and still has to write "parts/deeper.xml".
    Write("parts/more.xml", Skin("<include file=\"parts/deeper.xml\"/><tooltip/>"));
    Write("parts/deeper.xml", Skin("<window id=\"Deep\"/>"));
    auto skin = FolderSkin();
    ASSERT_TRUE(skin->LoadSkin(false));
    // Calendar from within the group, and Deep from two includes down.
    EXPECT_EQ(skin->GetWindowNodes().size(), 2u);
    EXPECT_EQ(skin->GetWindowNodes().count("Deep"), 1u);
    // The include inside the window stays as it was written: not expanded.
    wxXmlNode* window = skin->GetWindowNodes().at("Calendar");
    ASSERT_TRUE(window->GetChildren());
    EXPECT_EQ(window->GetChildren()->GetChildren(), nullptr);
    ASSERT_TRUE(skin->ReadElements());
    EXPECT_TRUE(skin->CheckElement("bg"));
    EXPECT_TRUE(skin->CheckElement("small"));
    std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
    // The tooltip node stands in an included file and still counts for the skin. The mask picks
    // out its bit, as other bits may be set too.
    EXPECT_EQ(info->support & SKIN_SUPPORT_TOOLTIP, SKIN_SUPPORT_TOOLTIP);
}

TEST_F(SkinXMLTest, AnIncludeCycleEndsWithAnError)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;
    };
    // The second chain runs from skin.xml to a.xml, b.xml and back to a.xml, written with "./" and
    // a capital. The third names a.xml from within itself by way of "sub/..", so comparing the raw
    // text of the names would not see the cycle.
    const Row rows[] = {
        {"itself", {{"skin.xml", Skin("<include file=\"skin.xml\"/>")}}},
        {"through another", {{"skin.xml", Skin("<include file=\"a.xml\"/>")}, {"a.xml", Skin("<include file=\"b.xml\"/>")},
                             {"b.xml", Skin("<include file=\"./A.xml\"/>")}}},
        {"by another spelling", {{"skin.xml", Skin("<include file=\"a.xml\"/>")},
                                 {"a.xml", Skin("<include file=\"sub/../a.xml\"/>")}}},
    };
    for (const Row& row : rows)
    {
        CTempDir dir;
        for (const auto& file : row.files)
            Write(file.first, file.second, dir.Path());
        // POSIX resolves "sub/../a.xml" through the folder itself, so it has to exist for the name
        // to lead back to a.xml.
        wxFileName::Mkdir(dir.Path() + "/sub", 0700);
        auto skin = FolderSkin(dir.Path());
        CLogCapture log;
        EXPECT_FALSE(skin->LoadSkin(false)) << row.name;
        log.Flush();
        // Any error line will do: what counts is that loading ends and says so.
        EXPECT_TRUE(log.Contains("ERROR: ")) << row.name << "\n" << log.All();
    }
}

TEST_F(SkinXMLTest, IncludeFailuresStopTheFile)
{
    struct Row
    {
        const char* name;
        std::string included;   // empty: no such file
        const char* message;
    };
    // The second text is an element that is never closed, so the file is found but cannot be
    // parsed.
    const Row rows[] = {
        {"missing", "", "Failed to load the file \"part.xml\"."},
        {"not XML", "<elements>", "Failed to parse the file \"part.xml\"."},
    };
    for (const Row& row : rows)
    {
        CTempDir dir;
        Write("skin.xml", Skin("<include file=\"part.xml\"/><window id=\"After\"/>"), dir.Path());
        if (!row.included.empty())
            Write("part.xml", row.included, dir.Path());
        auto skin = FolderSkin(dir.Path());
        CLogCapture log;
        EXPECT_FALSE(skin->LoadSkin(false)) << row.name;
        // The window stands after the include in the document; its absence shows that reading
        // stopped at the failed include.
        EXPECT_EQ(skin->GetWindowNodes().count("After"), 0u) << row.name;
        log.Flush();
        EXPECT_TRUE(log.Contains(row.message)) << row.name << "\n" << log.All();
    }
}

TEST_F(SkinXMLTest, ADuplicateWindowInAnAddonFailsAfterTheOtherAddonsAreRead)
{
    Write("skin.xml", Skin("<window id=\"Calendar\"/>"));
    Write("a-addon.xml", Skin("<window id=\"Calendar\"/>"));
    Write("b-addon.xml", Skin("<window id=\"Second\"/>"));
    // The add-on ending is matched with its case, unlike the ending of an archive: in capitals
    // this is just some file in the folder.
    Write("Extra-ADDON.XML", Skin("<window id=\"NotAnAddon\"/>"));
    auto skin = FolderSkin();
    CLogCapture log;
    // The duplicate in a-addon.xml makes the result false but does not end the loop over the
    // add-ons, so Second from b-addon.xml is there afterwards.
    EXPECT_FALSE(skin->LoadSkin(false));
    log.Flush();
    EXPECT_EQ(log.Count("Window with id \"Calendar\" already exists."), 1) << log.All();
    EXPECT_EQ(skin->GetWindowNodes().count("Second"), 1u);
    EXPECT_EQ(skin->GetWindowNodes().count("NotAnAddon"), 0u);
}

TEST_F(SkinXMLTest, WindowIdsAndRootsThatFail)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool loads;
        const char* message;
    };
    // In "1 ? : x" the condition holds and picks the empty text before the colon, which leaves no
    // id. Attribute names keep their case, so ID is not id, while the root may be written "Skin".
    // A missing or low version is reported but does not stop the load, and "2,5" passes as a
    // number.
    const Row rows[] = {
        {"slash", Skin("<window id=\"a/b\"/>"), false, "Window \"a/b\" contains an illegal character."},
        {"no id", Skin("<window ID=\"Calendar\"/>"), false, "Window doesn't have any id."},
        {"id that substitutes to empty", Skin("<window id=\"1 ? : x\"/>"), false, "Window doesn't have any id."},
        {"id from a variable", Skin("<variables><v name=\"Name\" default=\"Cal\"/></variables><window id=\"%Name%\"/>"),
         true, "Reading skin"},
        {"not a skin", "<skins><window id=\"Calendar\"/></skins>", false, "Unable to find \"skin\"-node from the xml-file."},
        {"capital root", "<Skin version=\"1.0\"/>", true, "Reading skin"},
        {"not XML", "<skin>", false, "Unable to read the file: skin.xml"},
        {"old version", "<skin version=\"0.9\"/>", true, "The skin-node doesn't have the version (or it's incorrect)."},
        {"no version", "<skin/>", true, "The skin-node doesn't have the version (or it's incorrect)."},
        {"version not a number", "<skin version=\"abc\"/>", true,
         "The skin-node doesn't have the version (or it's incorrect)."},
        {"version with a comma", "<skin version=\"2,5\"/>", true, "Reading skin"},
    };
    for (const Row& row : rows)
    {
        CTempDir dir;
        Write("skin.xml", row.text, dir.Path());
        auto skin = FolderSkin(dir.Path());
        CLogCapture log;
        EXPECT_EQ(skin->LoadSkin(false), row.loads) << row.name;
        log.Flush();
        EXPECT_TRUE(log.Contains(row.message)) << row.name << "\n" << log.All();
    }
    // A slash that a variable brings in is refused too.
    CTempDir dir;
    // The id as written holds no slash; it appears once %Name% is replaced. The check therefore
    // has to come after the substitution.
    Write("skin.xml", Skin("<variables><v name=\"Name\" default=\"x/y\"/></variables><window id=\"%Name%\"/>"),
          dir.Path());
    auto skin = FolderSkin(dir.Path());
    CLogCapture log;
    EXPECT_FALSE(skin->LoadSkin(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("Window \"x/y\" contains an illegal character.")) << log.All();
}

TEST_F(SkinXMLTest, AttributeValues)
{
    Write("skin.xml", Skin("<variables><v name=\"Width\" default=\"200\"/><v name=\"On\" default=\"1\"/></variables>"));
    auto skin = FolderSkin();
    ASSERT_TRUE(skin->LoadSkin(false));
    // The node is made by hand and belongs to no document. The skin is needed for its variables,
    // Width = 200 and On = 1.
    wxXmlNode node(wxXML_ELEMENT_NODE, "item");
    node.AddAttribute("sum", "3+4");
    node.AddAttribute("five", "5");
    node.AddAttribute("x", "x");
    node.AddAttribute("width", "%Width%-10");
    node.AddAttribute("choice", "%On% ? left : right");
    node.AddAttribute("list", "1, 2,3");
    node.AddAttribute("gaps", "1,,2");
    node.AddAttribute("vars", "%Width%,%On%?4:5");
    struct Row
    {
        const char* name;
        const char* def;
        bool evaluate;
        const char* expected;
    };
    // Variables are replaced first, then arithmetic is done if asked for: "%Width%-10" becomes
    // "200-10" and then 190. The choice between two texts is made even without evaluation, so "1 ?
    // left : right" gives "left". Text that is no sum, such as "x", comes back unchanged.
    const Row rows[] = {
        {"sum", "", true, "7"},
        {"sum", "", false, "3+4"},
        {"five", "", true, "5"},
        {"x", "", true, "x"},
        {"absent", "10", true, "10"},
        {"absent", "2*%Width%", true, "400"},   // the default is substituted and evaluated too
        {"width", "", true, "190"},
        {"choice", "", false, "left"},
        {"Sum", "none", false, "none"},         // attribute names keep their case
    };
    for (const Row& row : rows)
        EXPECT_EQ(skin->GetPropertyValue(&node, row.name, row.def, row.evaluate), row.expected) << row.name;

    // Copies into a std::vector, which EXPECT_EQ can compare and print.
    auto ints = [](const wxArrayInt& values) {
        std::vector<int> out(values.begin(), values.end());
        return out;
    };
    EXPECT_EQ(ints(skin->GetPropertyValueArray(&node, "list", "")), (std::vector<int>{1, 2, 3}));
    // An empty part is skipped and does not become 0, so the list is one number shorter than its
    // commas suggest.
    EXPECT_EQ(ints(skin->GetPropertyValueArray(&node, "gaps", "")), (std::vector<int>{1, 2}));
    // The list is split at the comma before a choice is made: the parts are "200" and "1?4:5", and
    // the second gives 4. Choosing over the whole text would lose the 200.
    EXPECT_EQ(ints(skin->GetPropertyValueArray(&node, "vars", "")), (std::vector<int>{200, 4}));
    EXPECT_EQ(ints(skin->GetPropertyValueArray(&node, "absent", "4,5")), (std::vector<int>{4, 5}));
    // The input holds a backslash followed by the letter n, two characters, and not a real line
    // break.
    EXPECT_EQ(CSkinXML::FixString("a\\nb\\n"), "a<br>b<br>");
}

TEST_F(SkinXMLTest, TheSkinManagerMakesTheKindOfSkinByThePathsEnding)
{
    struct Row
    {
        const char* path;
        const char* kind;   // "xml", "ini" or "" (none)
    };
    // None of these files exists; the ending of the path alone decides the kind, in either case of
    // letters. An ending that is not known, such as ".zip", gives no skin.
    const Row rows[] = {{"/x/Glass.qxskin", "xml"}, {"/x/Glass.QXSKIN", "xml"}, {"/x/Glass/skin.xml", "xml"},
                        {"/x/Glass/SKIN.XML", "xml"}, {"/x/Old/old.ini", "ini"},  {"/x/Old/OLD.INI", "ini"},
                        {"/x/Glass.zip", ""}};
    CSkinManager manager;
    for (const Row& row : rows)
    {
        std::unique_ptr<CSkin> skin(manager.CreateSkin(row.path, "Glass"));
        // For a null skin both casts give null, which leads to the empty kind of the last row.
        const std::string kind = dynamic_cast<CSkinXML*>(skin.get())   ? "xml"
                                 : dynamic_cast<CSkinIni*>(skin.get()) ? "ini"
                                                                        : "";
        EXPECT_EQ(kind, row.kind) << row.path;
        if (skin)
        {
            EXPECT_EQ(skin->GetSkinName(), "Glass");
        }
    }
}

TEST_F(SkinXMLTest, TheSkinManagerDescribesAZippedSkinOnceAndThenFromItsCache)
{
    wxFileName::Mkdir(m_Dir.File("skins"), 0700);
    wxFileName::Mkdir(m_Dir.File("settings"), 0700);
    m_Context.m_UserSkins = m_Dir.File("skins/");
    m_Context.m_Settings = m_Dir.File("settings/");
    WriteZip(m_Dir.File("skins/Glass.qxskin"),
             {{"Glass/", ""},
              {"Glass/skin.xml", Skin("<info><version>2.0</version></info><window id=\"Calendar\" default=\"1\"/>"
                                      "<window id=\"Events\"/><tooltip/>")}});
    CSkinManager manager;
    ASSERT_TRUE(manager.RescanSkins());
    // Capturing starts after the scan, so the count of "Reading skin " below covers the two passes
    // and nothing before them.
    CLogCapture log;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each call hands over an object that the caller has to delete.
        std::unique_ptr<SkinInfo> info(manager.GetSkinInfo("Glass"));
        ASSERT_TRUE(info) << pass;
        EXPECT_EQ(info->version, "2.0") << pass;
        EXPECT_EQ(wxJoin(info->windows, ','), "Calendar,Events") << pass;
        EXPECT_EQ(wxJoin(info->defaultWindows, ','), "Calendar") << pass;
        // The skin.xml asks for a tooltip alone; the bits for XML and the tray icon are set
        // without a node for them. The second pass must give the same bits from the cache.
        EXPECT_EQ(info->support, SKIN_SUPPORT_XML | SKIN_SUPPORT_TRAYICON | SKIN_SUPPORT_TOOLTIP) << pass;
    }
    log.Flush();
    // Two passes but one reading: the second answer came from the cache, as the next line
    // confirms.
    EXPECT_EQ(log.Count("Reading skin "), 1) << log.All();
    EXPECT_TRUE(log.Contains("match with the cached values.")) << log.All();
}

// Skin files that would take the program's memory or time: a zipped skin.xml that inflates to
// 2 GiB, and documents whose shape the parser's tree cannot take. Each is refused with a line
// saying why, at once.
TEST_F(SkinXMLTest, HugeOrBombedSkinFilesAreRefused)
{
    // The deep text opens 20,000 elements and closes none, so the depth has to be noticed before
    // the missing end tags. The wide one has an id and 2,000 further attributes on a single
    // element.
    std::string deep, wide = "<skin version=\"1\"><window id=\"W\"";
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    for (int i = 0; i < 2000; ++i)
        wide += " a" + std::to_string(i) + "=\"\"";
    wide += "/></skin>";
    struct Row
    {
        const char* name;
        std::vector<ZipFixtureEntry> entries;
        // A format for wxString::Format; "%s" takes the archive's path in the rows that have it.
        const char* log;
    };
    // The third value repeats the text: 1 MiB of blanks 2,048 times makes 2 GiB, which packs into
    // a small archive. A document type is refused as such, however harmless its entity. Two
    // entries of one name are refused because it would be unclear which of them is the skin.
    const Row rows[] = {
        {"2 GiB of skin.xml", {{"skin.xml", std::string(1024 * 1024, ' '), 2048}},
         "The skin file skin.xml of %s is refused: the entry skin.xml is larger than 8 MiB."},
        {"an include of 2 GiB",
         {{"skin.xml", Skin("<include file=\"more.xml\"/>")}, {"more.xml", std::string(1024 * 1024, ' '), 2048}},
         "The skin file more.xml of %s is refused: the entry more.xml is larger than 8 MiB."},
        {"nested 20,000 deep", {{"skin.xml", deep}}, "is refused: its elements nest deeper than 10000 levels."},
        {"2,000 attributes", {{"skin.xml", wide}}, "is refused: an element has more than 1024 attributes."},
        {"entities", {{"skin.xml", "<!DOCTYPE skin [<!ENTITY a \"aaaaaaaaaa\">]><skin version=\"1\">&a;</skin>"}},
         "is refused: it declares a document type."},
        {"twice", {{"skin.xml", Skin("")}, {"skin.xml", Skin("<window id=\"Other\"/>")}},
         "The skin archive %s is refused: it holds the entry skin.xml twice."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxString archive = m_Dir.File("Bomb.qxskin");
        ASSERT_TRUE(WriteZipFixture(archive, row.entries));
        CLogCapture log;
        CSkinXML skin(archive, "Bomb", true);
        const bool loaded = skin.LoadSkin(false);
        log.Flush();
        const wxString line = wxString::Format(row.log, archive);
        // A row with an empty text would mean a skin that has to load; with a text, loading must
        // fail. The log is cut to 2,000 characters to keep a failure readable.
        EXPECT_EQ(line.empty(), loaded) << log.All().Left(2000);
        if (!line.empty())
        {
            EXPECT_TRUE(log.Contains(line)) << log.All().Left(2000);
        }
    }
}

// A folder skin's files reached through a link to outside the folder are not read; a link
// that stays inside the folder is.
TEST_F(SkinXMLTest, FilesLinkedFromOutsideAFolderSkinAreNotRead)
{
    CTempDir outside;
    // The contents are valid, so the refusal can only come from where the file lies.
    CTempDir::WriteFile(outside.File("part.xml"), "<elements><bitmap id=\"x\" file=\"p.png\"/></elements>");
    wxImage picture(2, 2);
    ASSERT_TRUE(picture.SaveFile(outside.File("p.png"), wxBITMAP_TYPE_PNG));
    Write("skin.xml", Skin("<include file=\"part.xml\"/>"));
    // The first argument is the target and the second the link: inside the skin's folder the name
    // part.xml looks like any other file.
    ASSERT_EQ(0, symlink(outside.File("part.xml").fn_str(), m_Dir.File("part.xml").fn_str()));
    CLogCapture log;
    EXPECT_FALSE(FolderSkin()->LoadSkin(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("The skin file part.xml is refused: it lies outside the skin's folder " + m_Dir.Path()))
        << log.All();

    // Pictures: one linked from outside, one linked to a picture inside.
    wxRemoveFile(m_Dir.File("part.xml"));
    wxMkdir(m_Dir.File("images"));
    ASSERT_TRUE(picture.SaveFile(m_Dir.File("images/own.png"), wxBITMAP_TYPE_PNG));
    ASSERT_EQ(0, symlink(outside.File("p.png").fn_str(), m_Dir.File("images/out.png").fn_str()));
    // A relative target is resolved from the folder of the link, so this leads to images/own.png
    // and stays inside the skin.
    ASSERT_EQ(0, symlink("own.png", m_Dir.File("images/in.png").fn_str()));
    Write("skin.xml", Skin("<elements><bitmap id=\"out\" file=\"images/out.png\"/>"
                           "<bitmap id=\"in\" file=\"images/in.png\"/></elements>"));
    auto skin = FolderSkin();
    // Loading and reading the elements succeed with the bad link in place, as the picture is first
    // opened by GetBitmap.
    ASSERT_TRUE(skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    // Drops the earlier refusal of part.xml, which holds the same words; otherwise the last check
    // would pass without the picture being refused.
    log.Clear();
    // GetElement returns the base type, and static_cast does not check it. It fits because both
    // ids were declared as bitmap nodes.
    EXPECT_EQ(nullptr, static_cast<CElementBitmap*>(skin->GetElement("out"))->GetBitmap(0));
    EXPECT_NE(nullptr, static_cast<CElementBitmap*>(skin->GetElement("in"))->GetBitmap(0));
    log.Flush();
    EXPECT_TRUE(log.Contains("lies outside the skin's folder")) << log.All();
}

// An empty skin file (found by the fuzzer) is a file without nodes, not a failed assertion.
TEST_F(SkinXMLTest, EmptySkinFilesFailQuietly)
{
    Write("skin.xml", "");
    EXPECT_FALSE(FolderSkin()->LoadSkin(false));
    Write("skin.xml", Skin("<include file=\"empty.xml\"/>"));
    // The file exists and is empty, so this failure is not that of a missing include.
    Write("empty.xml", "");
    EXPECT_FALSE(FolderSkin()->LoadSkin(false));
    // The third way to an empty document: an archive entry of no bytes.
    const wxString archive = m_Dir.File("Empty.qxskin");
    ASSERT_TRUE(WriteZipFixture(archive, {{"skin.xml", ""}}));
    EXPECT_FALSE(CSkinXML(archive, "Empty", true).LoadSkin(false));
}

// The documents of one skin together are bounded too, in bytes and in elements, so that no
// number of includes (of the same file, say) builds a tree that fills the memory.
TEST_F(SkinXMLTest, ASkinsDocumentsTogetherAreBounded)
{
    // These are 120,000 elements of four bytes, less than half a MiB, so the limit on elements is
    // reached long before the one on bytes.
    std::string many = "<elements>";
    for (int i = 0; i < 120000; ++i)
        many += "<a/>";
    many += "</elements>";
    // Blanks in front of a single element: many bytes with almost no nodes, so that this text
    // tests the limit on bytes alone.
    const std::string big = std::string(6 * 1024 * 1024, ' ') + "<elements/>";
    struct Row
    {
        const char* name;
        std::string include;
        int includes;
        // Empty for a skin that has to load.
        const char* log;
    };
    // The same file may be included more than once, as that is no cycle, but its size counts each
    // time: three times 6 MiB makes 18 and passes the 16 MiB limit, while two make 12 and load.
    const Row rows[] = {
        {"120,000 elements", many, 1, "is refused: the skin's documents hold more than 100000 elements."},
        {"three includes of 6 MiB", big, 3, "is refused: the skin's documents are larger than 16 MiB together."},
        {"two includes of 6 MiB", big, 2, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Write("part.xml", row.include);
        std::string includes;
        for (int i = 0; i < row.includes; ++i)
            includes += "<include file=\"part.xml\"/>";
        Write("skin.xml", Skin(includes));
        CLogCapture log;
        // Reset right before loading, so that the peak measured belongs to this row and not to an
        // earlier one. The bound holds for the row that loads as well.
        ResetPeakResident();
        const bool loaded = FolderSkin()->LoadSkin(false);
        EXPECT_LT(PeakResidentBytes(), 200u * 1024 * 1024);
        log.Flush();
        // The first character is 0 just when the text is empty, so this reads: the skin loads
        // exactly if no refusal is expected.
        EXPECT_EQ(*row.log == 0, loaded) << log.All().Left(1000);
        if (*row.log)
        {
            EXPECT_TRUE(log.Contains(row.log)) << log.All().Left(1000);
        }
    }
}
