// The skin base: its registries of elements and colours, the built-in elements from the
// program's resource archive, the default tray icon element, elements from downloaded bytes
// and the script fields. No display is needed.
#include <memory>

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/ElementSolid.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TestSkin.h"

using namespace PixelText;

namespace
{
// Counts the elements of its kind alive, so a test sees which ones the skin deleted.
class CCountedElement : public CElementSolid
{
public:
    // Every constructor counts up and the virtual destructor counts down, so the balance also
    // holds when the skin deletes an element through a base pointer.
    explicit CCountedElement(const wxString& id) : CElementSolid(id) { ++c_Alive; }
    ~CCountedElement() override { --c_Alive; }
    static int c_Alive;
};
// The counter is shared by the whole process and the tests compare it with absolute numbers, so a
// test that left an element alive would upset the ones run after it.
int CCountedElement::c_Alive = 0;

// GoogleTest builds a new fixture for each test, so the registries start without the elements and
// colours of the test before.
class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to come before ReadElements, which reads pictures out of a zip archive, and
        // before Png, which needs the PNG handler for saving.
        RegisterArchiveAndPngHandlers();
        // The resource archive the build made from resources/zrc.
        m_Context.m_Resources = TOSKAVELIN_BIN_DIR "/resources/";
    }

    // Encodes the image in memory, so the tests need no picture files. AppendData copies the
    // bytes, which lets the returned buffer outlive the local stream.
    static wxMemoryBuffer Png(const wxImage& image)
    {
        wxMemoryOutputStream out;
        EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
        wxMemoryBuffer buffer;
        buffer.AppendData(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());
        return buffer;
    }

    // Declared before the skin on purpose: members are built in order and destroyed in reverse, so
    // the context is installed before the skin is constructed and stays installed until the skin
    // is gone.
    CTestSkinContext m_Context;
    CTestSkin m_Skin;
};
}   // namespace

TEST_F(SkinTest, BuiltInElementsComeFromTheResourceArchive)
{
    // Capturing starts before the archive is read, so the check for an empty log at the end covers
    // both the loading and the lookups.
    CLogCapture log;
    EXPECT_TRUE(m_Skin.ReadElements());
    struct Row
    {
        const char* id;
        const char* kind;
        int frame;          // the frame to look at
        const char* size;   // of that frame
    };
    const Row rows[] = {
        {"internal.button.globe", "bitmap", 3, "16x16"},
        {"internal.background.drag", "bitmap", 0, "16x16"},
        {"internal.font.small", "font", -1, ""},
        {"internal.todo.drag.start", "bitmap", 0, "12x12"},
        {"internal.todo.drag.target", "bitmap", 0, "16x12"},
    };
    for (const Row& row : rows)
    {
        ASSERT_TRUE(m_Skin.CheckElement(row.id)) << row.id;
        CElement* element = m_Skin.GetElement(row.id);
        // The font row leaves the loop here, so its frame -1 and empty size are never used.
        if (std::string(row.kind) == "font")
        {
            auto* font = dynamic_cast<CElementFont*>(element);
            ASSERT_NE(font, nullptr) << row.id;
            EXPECT_EQ(font->Get("face"), "Arial");
            EXPECT_EQ(font->Get("size"), "8");
            continue;
        }
        // The cast yields null for an element of another kind, so this checks the registered type
        // and not just that the id exists.
        auto* bitmap = dynamic_cast<CElementBitmap*>(element);
        ASSERT_NE(bitmap, nullptr) << row.id;
        const wxBitmap* frame = bitmap->GetBitmap(row.frame);
        ASSERT_NE(frame, nullptr) << row.id;
        EXPECT_EQ(std::to_string(frame->GetWidth()) + "x" + std::to_string(frame->GetHeight()), row.size) << row.id;
    }
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();
}

TEST_F(SkinTest, TheSkinsOwnElementWinsOverABuiltInOne)
{
    // The readers register the skin's elements first, then the base's.
    ASSERT_TRUE(m_Skin.AddElement(new CElementSolid("internal.font.small"), false));
    CLogCapture log;
    // Reading still succeeds although one built-in element is refused as a duplicate, and the
    // remaining ones are registered: the globe below is found.
    EXPECT_TRUE(m_Skin.ReadElements());
    log.Flush();
    EXPECT_EQ(log.Count("WARNING: The element already exists \"internal.font.small\"."), 1) << log.All();
    EXPECT_NE(dynamic_cast<CElementSolid*>(m_Skin.GetElement("internal.font.small")), nullptr);
    EXPECT_NE(dynamic_cast<CElementBitmap*>(m_Skin.GetElement("internal.button.globe")), nullptr);
}

// The second argument of AddElement decides what happens to a duplicate id: false keeps the old
// element, true puts the new one in its place. The skin owns what it is handed in both cases, even
// when it returns false, so a caller must not use or delete a refused element.
TEST_F(SkinTest, AddingAndFindingElements)
{
    CLogCapture log;
    EXPECT_FALSE(m_Skin.AddElement(nullptr, false));
    EXPECT_TRUE(log.Contains("WARNING: The element is NULL."));

    auto* first = new CCountedElement("box");
    EXPECT_TRUE(m_Skin.AddElement(first, false));
    EXPECT_EQ(CCountedElement::c_Alive, 1);

    log.Clear();
    EXPECT_FALSE(m_Skin.AddElement(new CCountedElement("box"), false));
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: The element already exists \"box\".")) << log.All();
    EXPECT_EQ(CCountedElement::c_Alive, 1);   // the refused one is gone at once
    EXPECT_EQ(m_Skin.GetElement("box"), first);

    // Once this one is added, the pointer first dangles and may no longer be used.
    auto* second = new CCountedElement("box");
    EXPECT_TRUE(m_Skin.AddElement(second, true));
    EXPECT_EQ(CCountedElement::c_Alive, 1);   // the replaced one is gone
    EXPECT_EQ(m_Skin.GetElement("box"), second);
    EXPECT_FALSE(m_Skin.CheckElement("Box"));   // ids keep their case

    // An empty id means no element and gives null silently, while an unknown id gives null with a
    // warning. The log is cleared here so that the single line counted at the end can only come
    // from the unknown id.
    log.Clear();
    EXPECT_EQ(m_Skin.GetElement(""), nullptr);
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();
    EXPECT_EQ(m_Skin.GetElement("missing"), nullptr);
    log.Flush();
    EXPECT_EQ(log.Count("WARNING: The element cannot be found \"missing\"."), 1) << log.All();
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SkinTest, TheSkinDeletesItsElements)
{
    {
        // A skin of its own in an inner block, because the fixture's skin is destroyed only after
        // the test body, too late to look at the counter.
        CTestSkin skin;
        ASSERT_TRUE(skin.AddElement(new CCountedElement("a"), false));
        ASSERT_TRUE(skin.AddElement(new CCountedElement("b"), false));
        EXPECT_EQ(CCountedElement::c_Alive, 2);
    }
    EXPECT_EQ(CCountedElement::c_Alive, 0);
}

TEST_F(SkinTest, ColoursByIdOrWrittenOut)
{
    auto* accent = new CColor("accent");
    accent->SetColor(wxColour(1, 2, 3, 4));
    ASSERT_TRUE(m_Skin.AddColor(accent));
    struct Row
    {
        const char* id;
        const char* colour;
    };
    // The id is looked up first, with its case, and only then is the text read as a colour. Three
    // numbers give an alpha of 255, and an empty text gives opaque white.
    const Row rows[] = {
        {"accent", "1,2,3,4"},
        {"10,20,30", "10,20,30,255"},
        {"10,20,30,40", "10,20,30,40"},
        {"Accent", "0,255,255,255"},   // no such variable: its own text read as a colour
        {"", "255,255,255,255"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::CreateColor(m_Skin.GetColor(row.id)), row.colour) << row.id;

    // A colour always replaces one of its id.
    auto* again = new CColor("accent");
    // A wxColour made from three numbers is opaque, hence the 255 expected below.
    again->SetColor(wxColour(9, 9, 9));
    EXPECT_TRUE(m_Skin.AddColor(again));
    EXPECT_EQ(CUtil::CreateColor(m_Skin.GetColor("accent")), "9,9,9,255");
    EXPECT_TRUE(m_Skin.HasColor("accent"));
    EXPECT_FALSE(m_Skin.HasColor("Accent"));

    CLogCapture log;
    EXPECT_FALSE(m_Skin.AddColor(nullptr));
    EXPECT_TRUE(log.Contains("WARNING: The color is NULL."));
}

TEST_F(SkinTest, DownloadedBytesBecomeABitmapElement)
{
    // A counted element holds the id first, so the refused rows have something to leave in place
    // and the counter shows when it is deleted.
    auto* old = new CCountedElement("picture");
    ASSERT_TRUE(m_Skin.AddElement(old, false));

    struct Row
    {
        const char* name;
        wxMemoryBuffer bytes;
        const char* filename;
        const char* pixels;   // of frame 0; null: the registry is unchanged
    };
    wxImage opaque(2, 1);
    opaque.SetRGB(0, 0, 10, 20, 30);
    opaque.SetRGB(1, 0, 200, 100, 50);
    wxImage translucent = opaque.Copy();
    // InitAlpha makes the whole image opaque, so pixel 0 keeps 255 and only pixel 1 becomes
    // translucent.
    translucent.InitAlpha();
    translucent.SetAlpha(1, 0, 128);
    wxMemoryBuffer garbage;
    garbage.AppendData("not a picture", 13);
    // The order matters: the refused rows come first, while the counted element is still
    // registered. Opaque pixels are multiplied too and lose a little: 10 * 255 >> 8 is 9 and 200 *
    // 255 >> 8 is 199. At alpha 128 the 200 becomes 100. A known ending in the name settles the
    // format, so PNG data under a .jpg name is refused instead of being detected.
    const Row rows[] = {
        {"bytes that are no image", garbage, "http://example.com/a.png", nullptr},
        {"no bytes", wxMemoryBuffer(), "a.png", nullptr},
        {"a PNG named for another format", Png(opaque), "a.jpg", nullptr},
        {"a PNG without alpha gets it opaque", Png(opaque), "http://example.com/pic.png",
         "9,19,29,255 199,99,49,255"},
        {"the format found from the data", Png(translucent), "http://example.com/pic?size=2",
         "9,19,29,255 100,50,25,128"},   // premultiplied: c * a >> 8
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        // Fetched anew for each row, since a successful row replaces the element.
        CElement* before = m_Skin.GetElement("picture");
        m_Skin.CreateElement(row.bytes, row.filename, "picture");
        log.Flush();
        // The outcome is read from the registry and the log: a failure must keep the very same
        // element and warn once.
        if (!row.pixels)
        {
            EXPECT_EQ(m_Skin.GetElement("picture"), before) << row.name;
            EXPECT_EQ(log.Count("WARNING: Unable to create the image: picture"), 1) << row.name << log.All();
            continue;
        }
        auto* element = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("picture"));
        ASSERT_NE(element, nullptr) << row.name;
        ASSERT_NE(element->GetBitmap(0), nullptr) << row.name;
        EXPECT_EQ(Text(*element->GetBitmap(0)), row.pixels) << row.name;
    }
    EXPECT_EQ(CCountedElement::c_Alive, 0);   // replaced by the first picture
}

TEST_F(SkinTest, DefaultTrayIconIsMadeOnce)
{
    CLogCapture log;
    EXPECT_EQ(m_Skin.CreateDefaultTray(), "default.trayicon");
    auto* tray = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("default.trayicon"));
    ASSERT_NE(tray, nullptr);
    // 31 frames, one per day, each 32 x 32; entry 0 of a strip stays empty.
    EXPECT_FALSE(tray->HasBitmap(0));
    // The day itself is the index, with nothing subtracted; the first, a middle and the last day
    // stand for the strip.
    for (int day : {1, 15, 31})
    {
        ASSERT_NE(tray->GetBitmap(day), nullptr) << day;
        EXPECT_EQ(tray->GetBitmap(day)->GetSize(), wxSize(32, 32)) << day;
    }
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();

    // A second call returns the same id and warns about the duplicate, but the element made first
    // stays registered, so pointers to it remain valid.
    EXPECT_EQ(m_Skin.CreateDefaultTray(), "default.trayicon");
    EXPECT_EQ(m_Skin.GetElement("default.trayicon"), tray);
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: The element already exists \"default.trayicon\".")) << log.All();
}

TEST_F(SkinTest, ScriptsReachElementAndColourFields)
{
    // Elements and colours are added separately, yet Set and Get reach both by id alone.
    ASSERT_TRUE(m_Skin.AddElement(new CElementSolid("fill"), false));
    ASSERT_TRUE(m_Skin.AddColor(new CColor("ink")));
    CLogCapture log;
    m_Skin.Set("fill", "color", "1,2,3");
    EXPECT_EQ(m_Skin.Get("fill", "color"), "1,2,3,255");
    m_Skin.Set("ink", "color", "7,8,9");
    // Field names ignore case, unlike the ids. This line only compares the two spellings; the next
    // one checks the value itself.
    EXPECT_EQ(m_Skin.Get("ink", "color"), m_Skin.Get("ink", "COLOR"));
    EXPECT_EQ(CUtil::CreateColor(m_Skin.GetColor("ink")), "7,8,9,255");
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();

    // Setting a field of an unknown id creates nothing, so the following Get returns an empty
    // text, and each of the two calls logs its own warning.
    m_Skin.Set("nothing", "color", "1,2,3");
    EXPECT_EQ(m_Skin.Get("nothing", "color"), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: CSkin::Set(): Unknown element or color: nothing")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: CSkin::Get(): Unknown element or color: nothing")) << log.All();
}

// Where a box sits in a rectangle by the alignment; a 0 x 0 rectangle places it around its point.
TEST(AlignCoordsTest, Table)
{
    struct Row
    {
        eAlign align;
        wxRect rect;
        wxPoint expected;
    };
    // With the 15 x 7 box, centring gives x = 10 + 50 - 7 = 53 and y = 20 + 25 - 3 = 42. Right
    // alignment gives 10 + 101 - 15 = 96, so the box's last column is 110, the last one of the
    // area. For the empty rectangle at 50,50 the bottom right case gives 35,43: the box ends just
    // before the point.
    const wxRect area(10, 20, 101, 51);   // odd sizes: each half is truncated
    const Row rows[] = {
        {ALIGN_TOP_LEFT, area, {10, 20}},
        {ALIGN_TOP_CENTER, area, {10 + 50 - 7, 20}},
        {ALIGN_TOP_RIGHT, area, {10 + 101 - 15, 20}},
        {ALIGN_CENTER_LEFT, area, {10, 20 + 25 - 3}},
        {ALIGN_CENTER, area, {53, 42}},
        {ALIGN_CENTER_RIGHT, area, {96, 42}},
        {ALIGN_BOTTOM_LEFT, area, {10, 20 + 51 - 7}},
        {ALIGN_BOTTOM_CENTER, area, {53, 64}},
        {ALIGN_BOTTOM_RIGHT, area, {96, 64}},
        {ALIGN_CENTER, wxRect(50, 50, 0, 0), {50 - 7, 50 - 3}},
        {ALIGN_BOTTOM_RIGHT, wxRect(50, 50, 0, 0), {50 - 15, 50 - 7}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::AlignCoords(row.align, row.rect, wxSize(15, 7)), row.expected) << row.align;
}
