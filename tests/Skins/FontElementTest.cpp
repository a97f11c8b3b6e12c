// The font element in real windows' drawing: link colours and the link underline, shadows with
// their offset and blur, borders, strike-through, the two drawing paths and case conversion.
// Geometry and colours are asserted, never glyph shapes. Needs a display (a memory device
// context measures the text).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/ImageTools.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TestSkin.h"

using namespace PixelText;

namespace
{
class FontElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context.m_Config = &m_Config;
        m_Font.SetFace("DejaVu Sans");
        m_Font.SetSize(14);
        m_Appearance.color = "255,0,0,255";
        m_Appearance.effectColor = "0,0,255,255";
    }

    // Draws the text into a fresh transparent 300 x 80 bitmap, the target area at (20, 20).
    wxRect Draw(const wxString& text, eLinkState state = LINK_STATE_NONE, bool clip = false)
    {
        m_Dest = Filled(300, 80, "0,0,0,0");
        return m_Font.DrawText(&m_Skin, text, m_Dest, wxRect(20, 20, 260, 40), &m_Appearance, state, clip);
    }

    CTestSkinContext m_Context;
    CConfig m_Config{false};
    CTestSkin m_Skin;
    CElementFont m_Font{"font"};
    AppearanceItem m_Appearance;
    wxBitmap m_Dest;
};

// The box around the pixels that pass the test; empty when none does.
template <typename Test> wxRect Box(const wxBitmap& bitmap, Test test)
{
    const std::vector<Pixel> pixels = Pixels(bitmap);
    int left = bitmap.GetWidth(), top = bitmap.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (test(pixels[size_t(y) * size_t(bitmap.GetWidth()) + size_t(x)]))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

bool Inked(const Pixel& p)
{
    return p[3] > 0;
}
// Mostly text colour (red) or mostly effect colour (blue).
bool Reddish(const Pixel& p)
{
    return p[3] > 0 && p[0] > p[2];
}
bool Bluish(const Pixel& p)
{
    return p[3] > 0 && p[2] > p[0];
}

// The distinct colours of the fully covered pixels.
std::set<std::string> OpaqueColours(const wxBitmap& bitmap)
{
    std::set<std::string> colours;
    for (const Pixel& p : Pixels(bitmap))
        if (p[3] == 255)
            colours.insert(std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]));
    return colours;
}

// Whether some row is inked in every column of [left, right]: an underline or a line through.
bool HasLineAcross(const wxBitmap& bitmap, int left, int right)
{
    const std::vector<Pixel> pixels = Pixels(bitmap);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        bool all = true;
        for (int x = left; x <= right && all; ++x)
            all = Inked(pixels[size_t(y) * size_t(bitmap.GetWidth()) + size_t(x)]);
        if (all)
            return true;
    }
    return false;
}
}   // namespace

namespace
{
// The screen's resolution, given back at the end of the scope.
class CScreenResolution
{
public:
    CScreenResolution() : m_Resolution(gdk_screen_get_resolution(gdk_screen_get_default())) {}
    ~CScreenResolution() { gdk_screen_set_resolution(gdk_screen_get_default(), m_Resolution); }

private:
    double m_Resolution;
};

// Texts of every kind a calendar holds, for comparing with the toolkit.
std::vector<wxString> TextsOfEveryKind()
{
    return {
        "",
        " ",
        "Budget meeting",
        "AVATAR Type fi ffl",
        wxString::FromUTF8("Hammasl\xC3\xA4\xC3\xA4k\xC3\xA4ri"),
        wxString::FromUTF8("\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE6\xBA\x96\xE5\x82\x99 10:00"),
        wxString::FromUTF8("\xD8\xA7\xD8\xAC\xD8\xAA\xD9\x85\xD8\xA7\xD8\xB9 \xD9\x84\xD8\xA7 12"),
        wxString::FromUTF8("\xD7\xA4\xD7\x92\xD7\x99\xD7\xA9\xD7\x94 abc"),
        wxString::FromUTF8("e\xCC\x81" "e\xCC\x81 a\xCC\x8A\xCC\x81"),
        wxString::FromUTF8("\xF0\x9F\x8E\x82 Party \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"),
        "tab\there\t",
        L"Donaudampfschifffahrtsgesellschaftskapit\u00e4nswitwenrente",
        "two\nlines",
        "\n",
        "ends in a break\n",
        wxString(wxUniChar(0x2068)) + "isolated" + wxString(wxUniChar(0x2069)) + " run",
    };
}

// Fonts of every field, made as elements.
std::vector<std::unique_ptr<CElementFont>> FontsOfEveryField()
{
    struct Face
    {
        const char* face;
        int size;
        int family;
        int style;
        int weight;
        bool underlined;
    } faces[] = {
        {"DejaVu Sans", 9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false},
        {"DejaVu Serif", 14, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false},
        {"DejaVu Sans", 11, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, true},
        {"DejaVu Sans Mono", 24, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false},
        {"", 7, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false},
    };
    std::vector<std::unique_ptr<CElementFont>> fonts;
    for (const Face& face : faces)
    {
        fonts.push_back(std::make_unique<CElementFont>("compared"));
        CElementFont& font = *fonts.back();
        font.SetFace(face.face);
        font.SetSize(face.size);
        font.SetFamily(face.family);
        font.SetStyle(face.style);
        font.SetWeight(face.weight);
        font.SetUnderlined(face.underlined);
    }
    return fonts;
}

// What the text leaves on a fresh transparent bitmap, drawn by the element (ours) or by the
// toolkit: the colour and alpha bytes.
std::string DrawnBytes(CElementFont& element, const wxFont& font, const wxColour& colour, const wxString& text,
                       bool ours)
{
    wxBitmap bitmap;
    {
        wxMemoryDC measuring;
        measuring.SetFont(font);
        const wxSize size = measuring.GetMultiLineTextExtent(text);
        bitmap = Filled(size.x + 8, size.y + 10, "0,0,0,0");
    }
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        if (ours)
            element.DrawSingleText(dc, text, wxPoint(3, 5), wxSize());
        else
            dc.DrawText(text, wxPoint(3, 5));
    }
    const wxImage image = bitmap.ConvertToImage();
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    return std::string(reinterpret_cast<const char*>(image.GetData()), pixels * 3) +
           std::string(reinterpret_cast<const char*>(image.GetAlpha()), pixels);
}

// The bytes of a 32-bit bitmap's pixels, row by row.
std::string RawBytes(const wxBitmap& bitmap)
{
    std::string bytes;
    wxAlphaPixelData data(const_cast<wxBitmap&>(bitmap));
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < bitmap.GetHeight(); ++y, row.OffsetY(data, 1))
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < bitmap.GetWidth(); ++x, ++p)
            bytes += {char(p.Red()), char(p.Green()), char(p.Blue()), char(p.Alpha())};
    }
    return bytes;
}

// The default path's drawing of the text as the toolkit's memory device context composes it on
// two work bitmaps (how the path drew every text before it had surfaces of its own), on a fresh
// transparent bitmap of size, the target area's corner at corner: the colour and alpha bytes.
std::string ComposedByTheToolkit(CElementFont& element, const wxString& text, const AppearanceItem& appearance,
                                 const wxColour& colour, const wxColour& effectColour, const wxSize& size,
                                 const wxPoint& corner)
{
    const int blur = appearance.effectBlur;
    const wxPoint offset = appearance.effectOffset;
    const bool border = appearance.effect == EFFECT_BORDER;
    const bool effect = border || appearance.effect == EFFECT_SHADOW;
    const wxSize textSize = element.CalculateTextSize(text, &appearance);
    wxPoint textOffset(blur + std::max(0, -offset.x), blur + std::max(0, -offset.y));
    wxSize work = textSize + wxSize(std::abs(offset.x), std::abs(offset.y)) + wxSize(2 * blur, 2 * blur);
    if (border)
    {
        textOffset += wxPoint(1, 1);
        work += wxSize(2, 2);
    }
    auto opaque = [](const wxColour& c, int level) {
        return level < 0 ? wxColour(c.Red(), c.Green(), c.Blue()) : wxColour(level, level, level);
    };
    auto fill = [](const wxSize& s, const wxColour& c) {
        wxBitmap bitmap = CImageTools::CreateBitmap(s.x, s.y, 255);
        wxAlphaPixelData data(bitmap);
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < s.y; ++y, row.OffsetY(data, 1))
        {
            wxAlphaPixelData::Iterator p = row;
            for (int x = 0; x < s.x; ++x, ++p)
            {
                p.Red() = c.Red();
                p.Green() = c.Green();
                p.Blue() = c.Blue();
            }
        }
        return bitmap;
    };
    wxBitmap colourBitmap = fill(work, opaque(effectColour, -1));
    wxBitmap mask = fill(work, wxColour(0, 0, 0));
    wxMemoryDC dc;
    dc.SetFont(element.GetFont());
    if (effect)
    {
        dc.SelectObject(colourBitmap);
        dc.SetTextForeground(opaque(colour, -1));
        element.DrawSingleText(dc, text, textOffset, textSize);
        dc.SelectObject(mask);
        dc.SetTextForeground(opaque(colour, effectColour.Alpha()));
        for (const wxPoint& step : border ? std::vector<wxPoint>{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}
                                          : std::vector<wxPoint>{{0, 0}})
            element.DrawSingleText(dc, text, textOffset + offset + step, textSize);
        dc.SelectObject(wxNullBitmap);
        if (blur > 0)
        {
            wxImage image = mask.ConvertToImage();
            CImageTools::Blur(blur, image);
            mask = wxBitmap(image, 32);
        }
    }
    dc.SelectObject(mask);
    dc.SetTextForeground(opaque(colour, colour.Alpha()));
    element.DrawSingleText(dc, text, textOffset, textSize);
    dc.SelectObject(wxNullBitmap);
    wxBitmap dest = CImageTools::CreateBitmap(size.x, size.y, 0);
    if (effect)
    {
        CImageTools::SetAlpha(colourBitmap, mask);
        CImageTools::AlphaBlit(colourBitmap, wxRect(work), dest, wxRect(corner - textOffset, work), 0);
    }
    else
        CImageTools::TintBlit(CImageTools::Coverage(mask), work, colour, dest, corner - textOffset);
    return RawBytes(dest);
}
}   // namespace

TEST_F(FontElementTest, APressedLinkIsHalfTheLinkColourAndUnderlinedForThatCallOnly)
{
    const wxString text = "ax  xa";
    m_Appearance.linkColor = "200,100,50,255";

    const wxRect pressed = Draw(text, LINK_STATE_PRESSED);
    const std::set<std::string> pressedColours = OpaqueColours(m_Dest);
    const wxRect ink = Box(m_Dest, Inked);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_TRUE(HasLineAcross(m_Dest, ink.x + 1, ink.GetRight() - 1));   // underlined
    EXPECT_TRUE(pressed.Contains(ink));

    // The same text in (100, 50, 25) as plain text: the same opaque colours, and no underline.
    m_Appearance.color = "100,50,25,255";
    Draw(text);
    EXPECT_EQ(OpaqueColours(m_Dest), pressedColours);
    ASSERT_EQ(pressedColours.size(), 1u);
    EXPECT_EQ(*pressedColours.begin(), "99,49,24");   // (100, 50, 25) stored premultiplied at 255
    EXPECT_FALSE(HasLineAcross(m_Dest, ink.x + 1, ink.GetRight() - 1));
    EXPECT_FALSE(m_Font.GetUnderlined());
    EXPECT_EQ(m_Font.Get("underlined"), "0");

    // Hovered: the link colour itself, underlined; a link at rest: not underlined.
    Draw(text, LINK_STATE_HOVER);
    EXPECT_EQ(OpaqueColours(m_Dest), (std::set<std::string>{"199,99,49"}));
    EXPECT_TRUE(HasLineAcross(m_Dest, ink.x + 1, ink.GetRight() - 1));
    Draw(text, LINK_STATE_NORMAL);
    EXPECT_EQ(OpaqueColours(m_Dest), (std::set<std::string>{"199,99,49"}));
    EXPECT_FALSE(HasLineAcross(m_Dest, ink.x + 1, ink.GetRight() - 1));
}

// The default path keeps the texts it composed: plain text as its coverage, a byte a pixel,
// text with an effect as its colour picture; a text drawn again from the cache gives the very
// pixels of its first drawing, in its own colour.
TEST_F(FontElementTest, TheTextCacheKeepsPlainTextAsCoverage)
{
    struct Row
    {
        eEffect effect;
        const char* colour;
        size_t bytesPerPixel;
    } rows[] = {
        {EFFECT_NORMAL, "255,0,0,255", 1},
        {EFFECT_NORMAL, "30,160,90,128", 1},
        {EFFECT_SHADOW, "255,0,0,255", 4},
        {EFFECT_BORDER, "255,0,0,255", 4},
    };
    for (const Row& row : rows)
    {
        CElementFont font("cache");
        font.SetFace("DejaVu Sans");
        font.SetSize(14);
        m_Appearance.effect = row.effect;
        m_Appearance.color = row.colour;
        const wxRect work = font.DrawText(&m_Skin, "Cached 42", m_Dest = Filled(300, 80, "10,20,30,255"),
                                          wxRect(20, 20, 260, 40), &m_Appearance, LINK_STATE_NONE, false);
        const std::string first = Text(m_Dest);
        EXPECT_EQ(font.GetComposedBytes(), size_t(work.width) * size_t(work.height) * row.bytesPerPixel)
            << row.colour << " " << int(row.effect);
        font.DrawText(&m_Skin, "Cached 42", m_Dest = Filled(300, 80, "10,20,30,255"), wxRect(20, 20, 260, 40),
                      &m_Appearance, LINK_STATE_NONE, false);
        EXPECT_EQ(Text(m_Dest), first) << row.colour << " " << int(row.effect);
    }
}

TEST_F(FontElementTest, ShadowOffsetAndBlurOnTheDefaultPath)
{
    const wxString text = "Shadow";
    Draw(text);
    const wxRect plainInk = Box(m_Dest, Inked);
    ASSERT_FALSE(plainInk.IsEmpty());
    m_Appearance.effect = EFFECT_SHADOW;
    const wxSize measured = m_Font.CalculateTextSize(text, &m_Appearance);
    EXPECT_EQ(measured, m_Font.CalculateTextSize(text, nullptr) + wxSize(1, 1));

    // Offset (2, 2), no blur: the work area starts at the text and grows by the offset; the
    // ink is the text's and its copy two pixels right and down, sharp, in the effect colour.
    m_Appearance.effectOffset = wxPoint(2, 2);
    EXPECT_EQ(Draw(text), wxRect(wxPoint(20, 20), measured + wxSize(2, 2)));
    EXPECT_EQ(Box(m_Dest, Inked), wxRect(plainInk.GetTopLeft(), plainInk.GetSize() + wxSize(2, 2)));
    EXPECT_EQ(Box(m_Dest, Reddish).GetTopLeft(), plainInk.GetTopLeft());
    EXPECT_EQ(Box(m_Dest, Bluish).GetBottomRight(), plainInk.GetBottomRight() + wxPoint(2, 2));
    EXPECT_EQ(OpaqueColours(m_Dest).count("0,0,254"), 1u);

    // Offset (-3, 1): the shadow sits left of the text; the work area starts at the shadow.
    m_Appearance.effectOffset = wxPoint(-3, 1);
    EXPECT_EQ(Draw(text), wxRect(wxPoint(17, 20), measured + wxSize(3, 1)));
    const wxRect sharp = Box(m_Dest, Inked);
    EXPECT_EQ(sharp, wxRect(plainInk.GetTopLeft() - wxPoint(3, 0), plainInk.GetSize() + wxSize(3, 1)));

    // Blur 2: text offset (5, 2), work size the text plus (7, 5); the shadow spreads by up to
    // the radius and is nowhere fully opaque.
    m_Appearance.effectBlur = 2;
    EXPECT_EQ(Draw(text), wxRect(wxPoint(15, 18), measured + wxSize(7, 5)));
    const wxRect soft = Box(m_Dest, Inked);
    EXPECT_LT(soft.x, sharp.x);
    EXPECT_GE(soft.x, sharp.x - 2);
    EXPECT_GT(soft.GetBottom(), sharp.GetBottom());
    EXPECT_LE(soft.GetBottom(), sharp.GetBottom() + 2);
    EXPECT_EQ(OpaqueColours(m_Dest).count("0,0,254"), 0u);
    EXPECT_EQ(Box(m_Dest, Reddish).GetTopLeft(), plainInk.GetTopLeft());   // the text stays in place
}

TEST_F(FontElementTest, BorderAndTheGraphicsContextPath)
{
    const wxString text = "Border";
    for (int renderer : {0, 1})
    {
        m_Config.FontRenderer = renderer;
        m_Appearance.effect = EFFECT_NORMAL;
        m_Appearance.effectBlur = 0;
        Draw(text);
        const wxRect plainInk = Box(m_Dest, Inked);
        ASSERT_FALSE(plainInk.IsEmpty()) << renderer;

        m_Appearance.effect = EFFECT_BORDER;
        const wxSize measured = m_Font.CalculateTextSize(text, &m_Appearance);
        EXPECT_EQ(measured, m_Font.CalculateTextSize(text, nullptr) + wxSize(2, 2)) << renderer;
        // The text offset grows by 1 and the work size by a further 2; the border is the text
        // one pixel out on each side, in the effect colour.
        EXPECT_EQ(Draw(text), wxRect(wxPoint(19, 19), measured + wxSize(2, 2))) << renderer;
        EXPECT_EQ(Box(m_Dest, Inked), wxRect(plainInk).Inflate(1, 1)) << renderer;
        EXPECT_EQ(Box(m_Dest, Bluish), wxRect(plainInk).Inflate(1, 1)) << renderer;

        // A blur of 4: soft on the default path; on the graphics-context path only the
        // rectangle widens (by 8), the border stays sharp.
        m_Appearance.effectBlur = 4;
        EXPECT_EQ(Draw(text), wxRect(wxPoint(15, 15), measured + wxSize(10, 10))) << renderer;
        EXPECT_EQ(OpaqueColours(m_Dest).count("0,0,254"), renderer == 0 ? 0u : 1u) << renderer;
        if (renderer == 1)
        {
            EXPECT_EQ(Box(m_Dest, Inked), wxRect(plainInk).Inflate(1, 1));
        }
    }
    EXPECT_NEAR(m_Font.CalculateTextSizeGC(text).x, m_Font.CalculateTextSizeDC(text).x, 2);

    // Clipped to the target area: nothing lands outside it, on either path.
    m_Appearance.effect = EFFECT_NORMAL;
    m_Appearance.effectBlur = 0;
    for (int renderer : {0, 1})
    {
        m_Config.FontRenderer = renderer;
        m_Dest = Filled(300, 80, "0,0,0,0");
        m_Font.DrawText(&m_Skin, text, m_Dest, wxRect(20, 20, 10, 40), &m_Appearance, LINK_STATE_NONE, true);
        const wxRect clipped = Box(m_Dest, Inked);
        ASSERT_FALSE(clipped.IsEmpty()) << renderer;
        EXPECT_TRUE(wxRect(20, 20, 10, 40).Contains(clipped)) << renderer;
    }
}

TEST_F(FontElementTest, StrikeThroughRunsAcrossTheMiddleOfTheMeasuredText)
{
    const wxString text = "a      a";
    m_Appearance.color = "0,0,0,255";
    m_Font.SetStrikeThrough();
    const wxSize size = m_Font.CalculateTextSize(text, &m_Appearance);
    EXPECT_EQ(Draw(text), wxRect(wxPoint(20, 20), size));
    const int y = 20 + size.y / 2;
    // In the blank between the two letters only the line's row is inked.
    const int gap = 20 + size.x / 2;
    for (int row = 0; row < m_Dest.GetHeight(); ++row)
        EXPECT_EQ(Inked(Parse(At(m_Dest, gap, row))[0]), row == y) << row;
    // The line covers the text's width.
    for (int x = 21; x < 20 + size.x - 1; ++x)
        EXPECT_TRUE(Inked(Parse(At(m_Dest, x, y))[0])) << x;
    EXPECT_FALSE(Inked(Parse(At(m_Dest, 20 + size.x + 1, y))[0]));
}

TEST_F(FontElementTest, NothingToDrawAndFailures)
{
    CLogCapture log;
    m_Dest = Filled(10, 10, "0,0,0,0");
    EXPECT_EQ(m_Font.DrawText(&m_Skin, "", m_Dest, wxRect(0, 0, 10, 10), &m_Appearance, LINK_STATE_NONE, false),
              wxRect());
    EXPECT_EQ(m_Font.DrawText(&m_Skin, "x", m_Dest, wxRect(0, 0, 10, 10), nullptr, LINK_STATE_NONE, false),
              wxRect());
    EXPECT_TRUE(Box(m_Dest, Inked).IsEmpty());
    // Clipped to an empty target: no work bitmap can be made.
    EXPECT_EQ(m_Font.DrawText(&m_Skin, "x", m_Dest, wxRect(3, 3, 0, 0), &m_Appearance, LINK_STATE_NONE, true),
              wxRect(0, 0, 0, 0));
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: Bitmap creation failed. Unable to draw the text 'x'.")) << log.All();
    EXPECT_TRUE(Box(m_Dest, Inked).IsEmpty());
}

TEST_F(FontElementTest, FontFieldsAndTheUsersFace)
{
    EXPECT_EQ(m_Font.GetFont().GetFaceName(), "DejaVu Sans");
    EXPECT_GT(m_Font.GetHeight(), 10);
    const int height = m_Font.GetHeight();
    m_Font.Set("SIZE", "28");
    EXPECT_EQ(m_Font.Get("size"), "28");
    EXPECT_GT(m_Font.GetHeight(), height);   // the font was built again

    m_Config.FontFace.Set("", "", "DejaVu Serif");
    m_Font.Set("weight", "700");
    EXPECT_EQ(m_Font.GetFont().GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(m_Font.GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(m_Font.Get("face"), "DejaVu Sans");   // the element's own face is kept

    const struct
    {
        const char* field;
        const char* value;
        const char* read;
    } fields[] = {
        {"family", "75", "75"}, {"style", "93", "93"}, {"underlined", "2", "1"}, {"encoding", "0", "0"},
        {"uppercase", "3", "3"}, {"strikethrough", "x", "0"}, {"face", "Foo", "Foo"},
    };
    for (const auto& f : fields)
    {
        m_Font.Set(f.field, f.value);
        EXPECT_EQ(m_Font.Get(f.field), f.read) << f.field;
    }
    CLogCapture log;
    m_Font.Set("colour", "1");
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: CElement::Set(): Unknown field: colour")) << log.All();
}

// A text is measured as its drawing path measures it, and again once a font field changes:
// the sizes measured before are not those of the new font.
TEST_F(FontElementTest, MeasuredSizesFollowTheFontAndTheDrawingPath)
{
    const wxString text = "Measured text";
    for (int renderer : {0, 1, 0})
    {
        m_Config.FontRenderer = renderer;
        const wxSize direct = renderer == 0 ? m_Font.CalculateTextSizeDC(text) : m_Font.CalculateTextSizeGC(text);
        EXPECT_EQ(m_Font.CalculateTextSize(text, nullptr), direct) << renderer;
    }
    const wxSize before = m_Font.CalculateTextSize(text, nullptr);
    m_Font.Set("size", "28");
    const wxSize after = m_Font.CalculateTextSize(text, nullptr);
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y);
    EXPECT_EQ(after, m_Font.CalculateTextSizeDC(text));
}

// The default path measures as the toolkit's memory device context does, for every kind of
// text a calendar holds, in fonts of every field and at the screen resolutions of desktops
// scaled to 100, 150 and 200 %, one element measuring text after text.
TEST_F(FontElementTest, TheDefaultPathMeasuresAsTheToolkit)
{
    const CScreenResolution restored;
    for (const double resolution : {96.0, 144.0, 192.0})
    {
        gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
        for (const std::unique_ptr<CElementFont>& font : FontsOfEveryField())
        {
            wxMemoryDC toolkit;
            toolkit.SetFont(font->GetFont());
            for (const wxString& text : TextsOfEveryKind())
            {
                wxCoord width = -1, height = -1;
                toolkit.GetTextExtent(text, &width, &height);
                EXPECT_EQ(font->CalculateTextSizeDC(text), wxSize(width, height))
                    << resolution << " " << font->GetFont().GetNativeFontInfoDesc() << ": " << text.utf8_string();
            }
        }
    }
}

// The default path draws as the toolkit's DrawText does: the same pixels for every kind of text,
// in fonts of every field at 100 and 200 %, underlined for a link or not, opaque or not, one
// element drawing text after text and a text again (as a shadow or a border draws it).
TEST_F(FontElementTest, TheDefaultPathDrawsAsTheToolkit)
{
    const CScreenResolution restored;
    for (const double resolution : {96.0, 192.0})
    {
        gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
        for (const std::unique_ptr<CElementFont>& element : FontsOfEveryField())
            for (const bool underlined : {true, false})
            {
                wxFont font = element->GetFont();
                font.SetUnderlined(underlined || element->GetUnderlined());
                for (const wxColour& colour : {wxColour(200, 100, 50), wxColour(10, 20, 255, 128)})
                    for (const wxString& text : TextsOfEveryKind())
                    {
                        const std::string toolkit = DrawnBytes(*element, font, colour, text, false);
                        for (int again = 0; again < 2; ++again)
                            EXPECT_TRUE(DrawnBytes(*element, font, colour, text, true) == toolkit)
                                << resolution << " " << font.GetNativeFontInfoDesc()
                                << (underlined ? " underlined " : " ") << colour.GetAsString(wxC2S_CSS_SYNTAX)
                                << ": " << text.utf8_string();
                    }
            }
    }
}

// The default path composes each text, with or without a shadow or a border, to the bytes the
// toolkit's memory device context gives on its work bitmaps.
TEST_F(FontElementTest, TheDefaultPathComposesAsTheToolkit)
{
    const CScreenResolution restored;
    // The text's colour and the effect's: opaque on a half-transparent effect, or the other way round.
    struct Effect
    {
        eEffect effect;
        wxPoint offset;
        int blur;
        const char* colour;
        const char* effectColour;
    } effects[] = {
        {EFFECT_NORMAL, {0, 0}, 0, "200,100,50,255", "0,0,255,128"},
        {EFFECT_NORMAL, {0, 0}, 0, "10,20,255,128", "0,0,255,128"},
        {EFFECT_SHADOW, {2, 1}, 0, "200,100,50,255", "0,0,255,128"},
        {EFFECT_SHADOW, {-1, 2}, 2, "10,20,255,128", "250,240,0,255"},
        {EFFECT_BORDER, {0, 0}, 0, "10,20,255,128", "250,240,0,255"},
        {EFFECT_BORDER, {1, -1}, 1, "200,100,50,255", "0,0,255,128"},
    };
    for (const double resolution : {96.0, 192.0})
    {
        gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
        for (const std::unique_ptr<CElementFont>& element : FontsOfEveryField())
            for (const Effect& effect : effects)
            {
                AppearanceItem appearance;
                appearance.align = ALIGN_TOP_LEFT;
                appearance.effect = effect.effect;
                appearance.effectOffset = effect.offset;
                appearance.effectBlur = effect.blur;
                appearance.color = effect.colour;
                appearance.effectColor = effect.effectColour;
                for (const wxString& shown : TextsOfEveryKind())
                {
                    // A text of no width (empty, a line break) composes nothing.
                    const wxString text = CUtil::BalanceIsolates(shown, CSkinContext::Get().IsRightToLeft());
                    const wxSize measured = element->CalculateTextSize(text, nullptr);
                    if (measured.x <= 0 || measured.y <= 0)
                        continue;
                    const wxSize size = element->CalculateTextSize(text, &appearance) + wxSize(20, 20);
                    const std::string toolkit =
                        ComposedByTheToolkit(*element, text, appearance, m_Skin.GetColor(effect.colour),
                                             m_Skin.GetColor(effect.effectColour), size, wxPoint(8, 8));
                    wxBitmap dest = CImageTools::CreateBitmap(size.x, size.y, 0);
                    element->DrawText(&m_Skin, shown, dest, wxRect(wxPoint(8, 8), size - wxSize(8, 8)), &appearance,
                                      LINK_STATE_NONE, false);
                    EXPECT_TRUE(RawBytes(dest) == toolkit)
                        << resolution << " " << element->GetFont().GetNativeFontInfoDesc() << " effect "
                        << int(effect.effect) << " blur " << effect.blur << " " << effect.colour << ": "
                        << text.utf8_string();
                }
            }
    }
}

TEST_F(FontElementTest, CaseConversion)
{
    const struct
    {
        CElementFont::eUppercase mode;
        const char* text;
        const char* expected;
    } rows[] = {
        {CElementFont::TITLECASE, "hello wORLD", "Hello World"},
        {CElementFont::TITLECASE, "one\ttwo", "One\tTwo"},
        {CElementFont::CAPITALIZE, "hello wORLD", "Hello world"},
        {CElementFont::CAPITALIZE, "", ""},
        {CElementFont::UPPER, "", ""},
        {CElementFont::UPPER, "mIx", "MIX"},
        {CElementFont::LOWER, "mIx", "mix"},
        {CElementFont::NONE, "mIx", "mIx"},
    };
    for (const auto& row : rows)
    {
        CElementFont font("case");
        font.SetUpperCase(row.mode);
        EXPECT_EQ(font.ConvertTextCase(row.text), row.expected) << row.text;
    }
}

// Window bitmaps are premultiplied: text drawn on a transparent or translucent destination must
// leave no colour byte above its alpha, on either path, and must not change what it misses.
TEST_F(FontElementTest, DrawingKeepsTheDestinationPremultiplied)
{
    m_Appearance.color = "250,240,230,255";
    for (int renderer : {0, 1})
    {
        m_Config.FontRenderer = renderer;
        for (const char* background : {"0,0,0,0", "60,30,10,64"})
        {
            m_Dest = Filled(120, 40, background);
            m_Font.DrawText(&m_Skin, "Edges", m_Dest, wxRect(4, 4, 110, 30), &m_Appearance, LINK_STATE_NONE, false);
            int broken = 0;
            for (const Pixel& p : Pixels(m_Dest))
                broken += p[0] > p[3] || p[1] > p[3] || p[2] > p[3];
            EXPECT_EQ(broken, 0) << "renderer " << renderer << " on " << background;
            EXPECT_EQ(At(m_Dest, 0, 39), Text(Filled(1, 1, background))) << renderer << " " << background;
            EXPECT_FALSE(Box(m_Dest, [](const Pixel& p) { return p[3] == 255; }).IsEmpty()) << renderer;
        }
    }
}

// A calendar's text placed after the program's own ("11:00 - 12:00 " before a summary) leaves
// the program's text where it would stand alone, whatever direction the calendar's text takes:
// a right-to-left override, right-to-left letters, or a piece of a wrapped line that begins
// inside the calendar's text.
TEST_F(FontElementTest, ACalendarTextNeverReordersTheProgramsTextBeforeIt)
{
    m_Appearance.align = ALIGN_CENTER_LEFT;
    const wxString times = "11:00 - 12:00 ";
    ASSERT_TRUE(Draw(times).width > 0);
    const wxBitmap alone = m_Dest;
    const wxRect box = Box(alone, Inked);
    ASSERT_FALSE(box.IsEmpty());
    const wxString rlo(wxUniChar(0x202E)), fsi(wxUniChar(0x2068)), pdi(wxUniChar(0x2069));
    struct Row
    {
        const char* name;
        wxString text;
    } rows[] = {
        {"an override", times + CUtil::IsolateText(rlo + "abc")},
        {"right-to-left letters", times + CUtil::IsolateText(wxString::FromUTF8("\xD7\x90\xD7\x91\xD7\x92"))},
        {"an override never closed and a stray end", times + CUtil::IsolateText(rlo + "ab" + pdi + "c")},
        {"the end of a wrapped isolate, then ours", "x" + rlo + "y" + pdi + " " + times},
    };
    for (const Row& row : rows)
    {
        Draw(row.text);
        const std::vector<Pixel> drawn = Pixels(m_Dest), expected = Pixels(alone);
        const bool after = row.text.StartsWith(times);
        // The times' pixels where they stand alone (or, after a piece, moved as one block).
        int shift = 0;
        if (!after)
        {
            const wxRect ours = Box(m_Dest, Inked);
            shift = ours.GetRight() - box.GetRight();
        }
        int differing = 0;
        for (int y = box.GetTop(); y <= box.GetBottom(); ++y)
            for (int x = box.GetLeft(); x <= box.GetRight(); ++x)
                if (drawn[size_t(y) * 300 + size_t(x + shift)] != expected[size_t(y) * 300 + size_t(x)])
                    ++differing;
        EXPECT_EQ(differing, 0) << row.name;
    }
}
