// The bitmap font: alphabets with and without widths, measuring, drawing from the last glyph to
// the first (a narrow advance lets a glyph lie over its right neighbour), alignment in a target
// area and the fields by name. No display is needed.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "Application/Skins/Appearance.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TempDir.h"

using namespace PixelText;

namespace
{
// Feeds CElementBitmapFont small pictures made on the spot and compares sizes, rectangles and
// pixels with expected values. The fixture paints a strip of three pure colours and saves it as a
// PNG; a test hands its path to the font along with an alphabet and a separation. Drawing tests
// start from a transparent bitmap and read it back as letters through Row, so a gap or an overlap
// shows up in a plain string. The PNG handler must be in place before a strip is saved.
class BitmapFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxImage keeps one handler list for the whole process, so it is searched first and later
        // tests add no second handler. AddHandler takes ownership of the object.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }

    // A glyph strip whose three cells are red, green and blue, each a solid square of the
    // cell's size, across when wide, else down.
    wxString Strip(int w, int h)
    {
        wxImage image(w, h);
        const bool across = w > h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Integer division picks the cell: at w = 30, x = 9 gives cell 0 and x = 10 gives
                // cell 1. At w = 40 a cell is 13 wide, so x = 39 falls in cell 3 and is painted
                // black.
                const int cell = across ? x / (w / 3) : y / (h / 3);
                image.SetRGB(x, y, cell == 0 ? 255 : 0, cell == 1 ? 255 : 0, cell == 2 ? 255 : 0);
            }
        // The size is part of the name, so two strips of different sizes in one test do not
        // overwrite each other.
        const wxString path = m_Dir.File(wxString::Format("strip-%ix%i.png", w, h));
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    CTempDir m_Dir;
};

// Pixels of row y as letters: R, G, B for the glyph colours, "." transparent, "?" otherwise.
std::string Row(const wxBitmap& bitmap, int y)
{
    std::string letters;
    for (int x = 0; x < bitmap.GetWidth(); ++x)
    {
        const Pixel p = Parse(At(bitmap, x, y))[0];
        // A glyph pixel must be fully opaque with its other two channels at exactly 0; a blend of
        // two glyphs turns into "?" and fails the comparison.
        const bool opaque = p[3] == 255;
        if (p == Pixel{0, 0, 0, 0})
            letters += '.';
        else if (opaque && p[0] > 200 && p[1] == 0 && p[2] == 0)
            letters += 'R';
        else if (opaque && p[0] == 0 && p[1] > 200 && p[2] == 0)
            letters += 'G';
        else if (opaque && p[0] == 0 && p[1] == 0 && p[2] > 200)
            letters += 'B';
        else
            letters += '?';
    }
    return letters;
}
}   // namespace

TEST_F(BitmapFontTest, MeasuringTable)
{
    struct Case
    {
        const char* name;
        int w, h;
        const char* alphabet;
        int separation;
        const char* text;
        int width, height;
        const char* characters;   // Get("alphabet")
    };
    // Widths add the advances and one separation between neighbours: 10 + 2 + 10 = 22 for "AB",
    // and 30 - 2 * 3 = 24 for three glyphs at -3. A width that is no number counts as 0, hence 0 +
    // 1 + 10 = 11. Empty text still has the height of a cell; an empty alphabet has no height
    // either.
    const Case cases[] = {
        {"equal cells", 30, 10, "ABC", 2, "AB", 22, 10, "ABC"},
        {"one glyph has no separation", 30, 10, "ABC", 2, "C", 10, 10, "ABC"},
        {"a negative separation", 30, 10, "ABC", -3, "ABC", 24, 10, "ABC"},
        {"no text", 30, 10, "ABC", 2, "", 0, 10, "ABC"},
        {"a missing character counts one cell", 30, 10, "ABC", 1, "AzB", 32, 10, "ABC"},
        {"given widths, the last one the cell's", 30, 10, "A=5;B=7;C", 0, "ABC", 22, 10, "ABC"},
        {"a code point with a width", 30, 10, "U+0041=6;B;C", 0, "AB", 16, 10, "ABC"},
        {"two pieces: every character a glyph", 40, 10, "AB;C", 0, "A;", 20, 10, "AB;C"},
        {"a vertical strip", 10, 30, "ABC", 0, "CA", 20, 10, "ABC"},
        {"a width that is no number", 30, 10, "A=x;B;C", 1, "AB", 11, 10, "ABC"},
        {"no alphabet", 30, 10, "", 0, "AB", 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        CElementBitmapFont font("font");
        font.SetFile(Strip(c.w, c.h));
        font.SetAlphabet(c.alphabet);
        font.SetSeparation(c.separation);
        EXPECT_EQ(font.GetSize(c.text), wxSize(c.width, c.height)) << c.name;
        EXPECT_EQ(font.CalculateTextSize(c.text, nullptr), wxSize(c.width, c.height)) << c.name;
        EXPECT_EQ(font.GetHeight(), c.height) << c.name;
        EXPECT_EQ(font.Get("alphabet"), c.characters) << c.name;
    }
}

TEST_F(BitmapFontTest, BadWidthPiecesAreSkippedWithAWarning)
{
    CLogCapture log;
    CElementBitmapFont font("digits");
    // The pieces "==" and "B=1=2" bring one warning each, and B is lost with its piece. No file is
    // set, so the alphabet is read without a picture.
    font.SetAlphabet("A=5;==;B=1=2;C");
    log.Flush();
    EXPECT_EQ(log.Count("WARNING: Widths for bitmap font \"digits\" are incorrectly defined."), 2) << log.All();
    EXPECT_EQ(font.Get("alphabet"), "AC");
}

TEST_F(BitmapFontTest, DrawingTable)
{
    // A 6 x 2 strip: cells of 2 x 2, A red, B green, C blue.
    struct Case
    {
        const char* name;
        const char* alphabet;
        int separation;
        const char* text;
        int x;
        const char* row;   // row 0 of a 10 x 2 destination
        wxRect rect;
    };
    // With A=1, B starts at column 1 and A, drawn after it, covers that column: "RRG". The
    // rectangle still counts whole cells, 2 + 2 = 4, although the advances add up to 3. At
    // separation -1 the glyphs start at columns 0, 1 and 2, which leaves one visible column each
    // for B and C.
    const Case cases[] = {
        {"glyphs with a gap", "ABC", 1, "AB", 1, ".RR.GG....", wxRect(1, 0, 5, 2)},
        {"a narrow advance overlaps the right neighbour", "A=1;B;C", 0, "AB", 0, "RRG.......", wxRect(0, 0, 4, 2)},
        {"a missing character leaves a gap", "ABC", 0, "AzC", 2, "..RR..BB..", wxRect(2, 0, 6, 2)},
        {"a negative separation: the left glyph on top", "ABC", -1, "ABC", 0, "RRGB......", wxRect(0, 0, 4, 2)},
        {"no alphabet draws nothing", "", 0, "AB", 0, "..........", wxRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        CElementBitmapFont font("font");
        font.SetFile(Strip(6, 2));
        font.SetAlphabet(c.alphabet);
        font.SetSeparation(c.separation);
        wxBitmap dest = Filled(10, 2, "0,0,0,0");
        EXPECT_EQ(font.Draw(dest, c.x, 0, c.text), c.rect) << c.name;
        EXPECT_EQ(Row(dest, 0), c.row) << c.name;
        EXPECT_EQ(Row(dest, 1), c.row) << c.name;
    }
}

TEST_F(BitmapFontTest, DrawTextAlignsInTheTargetArea)
{
    CElementBitmapFont font("font");
    font.SetFile(Strip(6, 2));
    font.SetAlphabet("ABC");
    font.SetSeparation(1);
    AppearanceItem appearance;
    struct Case
    {
        eAlign align;
        const char* row;
        wxRect rect;
    };
    // Right alignment ends at the edge of the area: 2 + 8 - 5 = 5.
    const Case cases[] = {
        {ALIGN_TOP_LEFT, "..RR.GG...", wxRect(2, 0, 5, 2)},
        {ALIGN_CENTER, "....RR.GG.", wxRect(4, 0, 5, 2)},       // 2 + 8 / 2 - 5 / 2
        {ALIGN_TOP_RIGHT, ".....RR.GG", wxRect(5, 0, 5, 2)},
    };
    for (const Case& c : cases)
    {
        appearance.align = c.align;
        wxBitmap dest = Filled(10, 2, "0,0,0,0");
        EXPECT_EQ(font.DrawText(nullptr, "AB", dest, wxRect(2, 0, 8, 2), &appearance, LINK_STATE_NONE, false), c.rect)
            << c.align;
        EXPECT_EQ(Row(dest, 0), c.row) << c.align;
    }
    wxBitmap dest = Filled(10, 2, "0,0,0,0");
    // Without an appearance nothing is drawn and the rectangle is empty.
    EXPECT_EQ(font.DrawText(nullptr, "AB", dest, wxRect(0, 0, 10, 2), nullptr, LINK_STATE_NONE, false), wxRect());
    EXPECT_EQ(Row(dest, 0), "..........");
}

TEST_F(BitmapFontTest, AStripOfFramesHasNoGlyphs)
{
    CElementBitmapFont font("font");
    font.SetFile(Strip(6, 2));
    // File and alphabet are valid here, so the missing glyphs come from the frame count alone.
    font.SetFrames(2);
    font.SetAlphabet("ABC");
    EXPECT_EQ(font.GetHeight(), 0);
    wxBitmap dest = Filled(10, 2, "0,0,0,0");
    EXPECT_EQ(font.Draw(dest, 0, 0, "AB"), wxRect(0, 0, 0, 0));
    EXPECT_EQ(Row(dest, 0), "..........");
}

TEST_F(BitmapFontTest, FieldsByName)
{
    CElementBitmapFont font("font");
    font.SetFile(Strip(6, 2));
    font.Set("Alphabet", "A=1;B;C");
    font.Set("separation", "3px");
    EXPECT_EQ(font.Get("alphabet"), "ABC");
    EXPECT_EQ(font.Get("SEPARATION"), "3");
    // The narrow A, the separation read from "3px" and a full cell: 1 + 3 + 2 = 6.
    EXPECT_EQ(font.GetSize("AB"), wxSize(6, 2));
    // The picture is loaded again after a field changes: a new file takes effect.
    ASSERT_NE(font.GetBitmap(0), nullptr);
    // GetBitmap has already loaded the first strip, so a height of 10 shows that the second one
    // replaced it.
    font.Set("file", Strip(30, 10));
    font.Set("separation", "0");
    EXPECT_EQ(font.GetHeight(), 10);
    EXPECT_EQ(font.Get("frames"), "1");   // the bitmap's fields stay reachable
}
