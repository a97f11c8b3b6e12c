// Colours: the colour texts of CUtil, the colour change of the image tools and the skin
// colours (CColor). Built against the GUI library; none of it needs a display.
#include <gtest/gtest.h>
#include <wx/colour.h>

#include "Application/Skins/Color.h"
#include "Application/Skins/ImageTools.h"
#include "LogCapture.h"
#include "Application/Model/Util.h"

namespace
{
// Pins down colour handling at three levels: reading and writing colour texts, the arithmetic of
// CImageTools::ChangeColor, and CColor, which applies such adjustments to a stored colour. Results
// pass through this helper as "red,green,blue,alpha", so alpha is compared along with the rest.
// The tables are independent rows, while the CColor test is one long sequence in which a step
// builds on the fields set before it.
std::string Text(const wxColour& colour)
{
    return CUtil::CreateColor(colour).ToStdString();
}
}   // namespace

TEST(ColorTextTest, ParseAndWriteTable)
{
    struct Row
    {
        const char* text;
        const char* written;
    };
    // Missing components read as 255, but a component that is no number reads as 0, so "10,20" and
    // "a,b,c" differ. Wrapping works both ways: 300 - 256 = 44, and -1 becomes 255.
    const Row rows[] = {
        {"300,0,0", "44,0,0,255"},      // each component modulo 256, alpha 255 when missing
        {"10,20,30,40", "10,20,30,40"},
        {"10,20", "10,20,255,255"},
        {"", "255,255,255,255"},        // opaque white
        {"1,2,3,4,5", "1,2,3,4"},       // components after the fourth are dropped
        {"-1, 0, 256", "255,0,0,255"},
        {"a,b,c", "0,0,0,255"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Text(CUtil::ParseColor(row.text)), row.written) << row.text;

    int alpha = 0;
    // This overload hands alpha out separately and returns an opaque colour. The separate value is
    // not wrapped, so 300 stays 300 where the colour itself would hold 44.
    EXPECT_EQ(Text(CUtil::ParseColor("10,20,30,40", alpha)), "10,20,30,255");   // opaque
    EXPECT_EQ(alpha, 40);
    EXPECT_EQ(Text(CUtil::ParseColor("1,2,3", alpha)), "1,2,3,255");
    EXPECT_EQ(alpha, 255);
    CUtil::ParseColor("1,2,3,300", alpha);
    EXPECT_EQ(alpha, 300);   // as written

    // The alpha given as an argument wins over the colour's own 4.
    EXPECT_EQ(CUtil::CreateColor(wxColour(1, 2, 3, 4), 77), "1,2,3,77");
}

TEST(ColorTextTest, BitmapTypeFromTheNameEnd)
{
    struct Row
    {
        const char* name;
        wxBitmapType type;
    };
    // Just the end of the name counts, in either case: "bmp" matches without a dot, while
    // "png.txt" does not match.
    const Row rows[] = {
        {"icon.PNG", wxBITMAP_TYPE_PNG}, {"photo.jpg", wxBITMAP_TYPE_JPEG}, {"photo.JPEG", wxBITMAP_TYPE_JPEG},
        {"bmp", wxBITMAP_TYPE_BMP},      {"tray.ico", wxBITMAP_TYPE_ICO},   {"anim.gif", wxBITMAP_TYPE_ANY},
        {"png.txt", wxBITMAP_TYPE_ANY},  {"", wxBITMAP_TYPE_ANY},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::GetBitmapType(row.name), row.type) << row.name;
}

TEST(ColorChangeTest, AdjustmentsTable)
{
    struct Row
    {
        const char* name;
        wxColour input;
        double hue, saturation, value, brightness, contrast;
        const char* expected;
    };
    // Hue is a fraction of a full turn and wraps, so -1/3 leads from red to blue. Contrast scales
    // the distance from 128: at 0.5, 200 gives 128 + 72 * 1.5 = 236, and 28 gives -22, clamped to
    // 0. Brightness then moves towards white or black. With contrast 1, black first becomes -128,
    // and brightness 0.5 goes halfway to 255: 63.5, cut to 63. Clamping in between would give 127.
    const Row rows[] = {
        {"hue a third: red to green", wxColour(255, 0, 0), 1.0 / 3, 0, 0, 0, 0, "0,255,0,255"},
        {"hue minus a third: red to blue", wxColour(255, 0, 0), -1.0 / 3, 0, 0, 0, 0, "0,0,255,255"},
        {"hue a half: the complement", wxColour(255, 0, 0), 0.5, 0, 0, 0, 0, "0,255,255,255"},
        // The toolkit's conversion back rounds: half of 255 is 128, not 127.
        {"value -0.5 halves the value", wxColour(255, 0, 0), 0, 0, -0.5, 0, 0, "128,0,0,255"},
        {"value -0.5 keeps the saturation", wxColour(200, 100, 100), 0, 0, -0.5, 0, 0, "100,50,50,255"},
        {"value 1: brightest of the hue", wxColour(100, 50, 50), 0, 0, 1, 0, 0, "255,128,128,255"},
        {"saturation -1: grey", wxColour(200, 100, 100), 0, -1, 0, 0, 0, "200,200,200,255"},
        {"saturation 3 works like 1", wxColour(200, 100, 100), 0, 3, 0, 0, 0, "200,0,0,255"},
        {"saturation 0.5 moves halfway to full", wxColour(200, 100, 100), 0, 0.5, 0, 0, 0, "200,50,50,255"},
        {"brightness 0.5 on black", wxColour(0, 0, 0), 0, 0, 0, 0.5, 0, "127,127,127,255"},
        {"brightness -1: black", wxColour(12, 200, 99), 0, 0, 0, -1, 0, "0,0,0,255"},
        {"brightness 1: white", wxColour(12, 200, 99), 0, 0, 0, 1, 0, "255,255,255,255"},
        {"brightness -0.5 halves", wxColour(200, 101, 0), 0, 0, 0, -0.5, 0, "100,50,0,255"},
        {"contrast -1: 128 everywhere", wxColour(12, 200, 99), 0, 0, 0, 0, -1, "128,128,128,255"},
        {"contrast 0.5, clamped at the end", wxColour(200, 100, 28), 0, 0, 0, 0, 0.5, "236,86,0,255"},
        {"contrast result not clamped before brightness", wxColour(0, 0, 0), 0, 0, 0, 0.5, 1, "63,63,63,255"},
        {"alpha kept", wxColour(255, 0, 0, 40), 0.5, 0, 0, 0.5, 0, "127,255,255,40"},
        {"nothing to do", wxColour(1, 2, 3, 4), 0, 0, 0, 0, 0, "1,2,3,4"},
    };
    for (const Row& row : rows)
    {
        const wxColour result =
            CImageTools::ChangeColor(row.input, row.hue, row.saturation, row.value, row.brightness, row.contrast);
        EXPECT_EQ(Text(result), row.expected) << row.name;
    }
}

TEST(SkinColorTest, FieldsByNameAndTheAdjustedColour)
{
    CColor colour("accent");
    EXPECT_EQ(colour.GetID(), "accent");
    EXPECT_FALSE(colour.GetColor().IsOk());   // unset until the first change
    // The text of an unset colour is opaque black, so only GetColor tells unset from black.
    EXPECT_EQ(colour.Get("color"), "0,0,0,255");

    colour.Set("COLOR", "255,0,0,128");
    EXPECT_EQ(Text(colour.GetColor()), "255,0,0,128");
    colour.Set("Hue", "0.5");
    EXPECT_EQ(colour.Get("Color"), "0,255,255,128");   // the colour as drawn
    EXPECT_EQ(colour.Get("hue"), "0.500000");

    // The colour as set is kept apart from the adjustments: with hue back at 0, the next result
    // starts from red again, not from cyan.
    colour.Set("hue", "0");
    colour.SetValue(-0.5);
    EXPECT_EQ(Text(colour.GetColor()), "128,0,0,128");
    EXPECT_EQ(colour.Get("VALUE"), "-0.500000");
    colour.SetValue(0);
    colour.SetSaturation(-1);
    // Removing the saturation keeps the value, which is 255 for pure red, so the result is white
    // and not a middle grey.
    EXPECT_EQ(Text(colour.GetColor()), "255,255,255,128");
    colour.SetSaturation(0);
    colour.SetBrightness(-1);
    EXPECT_EQ(Text(colour.GetColor()), "0,0,0,128");
    colour.SetBrightness(0);
    colour.SetContrast(-1);
    EXPECT_EQ(Text(colour.GetColor()), "128,128,128,128");
    colour.Set("contrast", "not a number");   // reads as 0: the adjustment is gone
    EXPECT_EQ(Text(colour.GetColor()), "255,0,0,128");

    colour.SetColor(wxColour(0, 0, 0));
    colour.Set("brightness", "0.5");
    EXPECT_EQ(colour.Get("color"), "127,127,127,255");
    colour.SetHue(1.0 / 3);
    colour.SetBrightness(0);
    // Adjustments outlive a new base colour: the hue of 1/3 set while the colour was black now
    // turns red into green.
    colour.SetColor(wxColour(255, 0, 0));
    EXPECT_EQ(Text(colour.GetColor()), "0,255,0,255");
    EXPECT_EQ(colour.Get("saturation"), "0.000000");
}

TEST(SkinColorTest, UnknownFieldsAreWarnedAndChangeNothing)
{
    CColor colour("c");
    colour.SetColor(wxColour(1, 2, 3));
    CLogCapture log;
    // An unknown name changes no field, and reading one gives an empty text; the warnings repeat
    // the name as it was passed.
    colour.Set("alpha", "5");
    EXPECT_EQ(colour.Get("tint"), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: CColor::Set(): Unknown field: alpha")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: CColor::Get(): Unknown field: tint")) << log.All();
    EXPECT_EQ(Text(colour.GetColor()), "1,2,3,255");
}
