// Bitmap, solid and gradient elements: loading, frames, filters, rotation, fields by name and
// their messages. No display is needed.
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementGradient.h"
#include "Application/Skins/ElementSolid.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TempDir.h"
#include "TestArrays.h"

using namespace PixelText;

namespace
{
// Each test gets its own fixture, and so its own picture folder. The tests mostly set fields on an
// element, ask for a bitmap and compare its pixels or the log. Colours read back are premultiplied
// as colour * alpha >> 8, so even opaque channels drop slightly: 255 reads 254 and 9 reads 8.
class ElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Image handlers are registered for the whole process, while SetUp runs before each test.
        // The lookup keeps a second PNG handler from being added. wxImage owns the handler it is
        // given, so nothing here deletes it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }

    // A PNG of w x h in the test folder whose column x has red x, green y and blue 9, opaque.
    wxString Strip(const wxString& name, int w, int h)
    {
        // The colour encodes the position, so one pixel read from a frame tells which column and
        // row of the strip it was cut from. Channels are bytes, so positions stay distinct only up
        // to 255; the widest strip used here is 101.
        wxImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetRGB(x, y, x, y, 9);
        const wxString path = m_Dir.File(name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile
        // only in void functions. A failed save is reported and the caller carries on with the
        // path.
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
    wxString Picture(const wxString& name, const wxImage& image)
    {
        const wxString path = m_Dir.File(name);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    CTempDir m_Dir;
};

// Turns a null bitmap into "none", so a missing picture can be compared like any other size
// instead of being dereferenced.
std::string Size(const wxBitmap* bitmap)
{
    return bitmap ? std::to_string(bitmap->GetWidth()) + "x" + std::to_string(bitmap->GetHeight()) : "none";
}
}   // namespace

TEST_F(ElementTest, FramesOfAStrip)
{
    struct Row
    {
        const char* name;
        int w, h, frames;
        bool ignoreFirst;
        std::vector<std::string> entries;   // size of each entry, "none" when empty
        int firstRed;                       // red of entry 1's top-left pixel: the frame's first column
        const char* error;
    };
    // The longer side is the one divided: 100x20 is cut across, 20x100 down. A remainder is
    // reported but the frames are still cut, as 101 / 5 gives 20 and 51 / 5 gives 10. With 3 / 5
    // the frame size is 0, so nothing is cut and only the empty entry 0 exists. When a strip is
    // cut, entry 0 stays empty and the frames start at 1.
    const Row rows[] = {
        {"five frames across", 100, 20, 5, false, {"none", "20x20", "20x20", "20x20", "20x20", "20x20"}, 0, nullptr},
        {"the first frame ignored", 100, 20, 5, true, {"none", "20x20", "20x20", "20x20", "20x20"}, 20, nullptr},
        {"a width that does not divide", 101, 20, 5, false, {"none", "20x20", "20x20", "20x20", "20x20", "20x20"}, 0,
         "Bitmap \"%s\" has illegal width (101). Unable to divide it to 5 frames."},
        {"five frames down", 20, 100, 5, false, {"none", "20x20", "20x20", "20x20", "20x20", "20x20"}, 0, nullptr},
        {"a height that does not divide", 20, 51, 5, false, {"none", "20x10", "20x10", "20x10", "20x10", "20x10"}, 0,
         "Bitmap \"%s\" has illegal height (51). Unable to divide it to 5 frames."},
        {"one frame: one picture", 100, 20, 1, false, {"100x20"}, -1, nullptr},
        {"no frames: one picture", 100, 20, 0, false, {"100x20"}, -1, nullptr},
        {"more frames than pixels", 3, 2, 5, false, {"none"}, -1,
         "Bitmap \"%s\" has illegal width (3). Unable to divide it to 5 frames."},
    };
    for (const Row& row : rows)
    {
        const wxString path = Strip("strip.png", row.w, row.h);
        CElementBitmap element("strip");
        element.SetFile(path);
        element.SetFrames(row.frames);
        if (row.ignoreFirst)
            element.IgnoreFirstFrame();
        // The capture starts before the first GetBitmap, because the strip is loaded and cut there
        // and that is when the size error is logged.
        CLogCapture log;
        std::vector<std::string> entries;
        for (size_t i = 0; i < row.entries.size(); ++i)
            entries.push_back(Size(element.GetBitmap(int(i))));
        EXPECT_EQ(entries, row.entries) << row.name;
        log.Flush();
        if (row.error)
        {
            EXPECT_TRUE(log.Contains(wxString::Format(row.error, path))) << row.name << "\n" << log.All();
        }
        // Counted before the entry past the end is asked for, since that request logs an error of
        // its own. It also shows that an existing but empty entry is quiet: entry 0 gives null in
        // the error-free strips and the count stays 0.
        EXPECT_EQ(log.Count("ERROR"), row.error ? 1 : 0) << row.name << "\n" << log.All();
        if (row.firstRed >= 0)
        {
            // With the first frame ignored, entry 1 starts at column 20, so its red is 20 * 255 >>
            // 8 = 19. Without that it starts at column 0 and red is 0.
            EXPECT_EQ(At(*element.GetBitmap(1), 0, 0), std::to_string(row.firstRed * 255 >> 8) + ",0,8,255")
                << row.name;
        }

        // The entry past the last is not found, and says so each time it is asked for.
        EXPECT_EQ(element.GetBitmap(int(row.entries.size())), nullptr);
        EXPECT_FALSE(element.HasBitmap(int(row.entries.size())));
        EXPECT_EQ(element.HasBitmap(0), row.entries[0] != "none") << row.name;
        log.Flush();
        EXPECT_TRUE(log.Contains(wxString::Format("ERROR: Bitmap (strip) with frame %i couldn't be found.",
                                                  int(row.entries.size()))))
            << row.name << "\n" << log.All();
    }
}

TEST_F(ElementTest, PreparationOfThePicture)
{
    wxImage half(2, 1);
    half.SetRGB(0, 0, 200, 100, 50);
    half.SetRGB(1, 0, 255, 255, 255);
    const wxString opaque = Picture("opaque.png", half);
    wxImage translucent = half.Copy();
    // InitAlpha makes the picture opaque, so only the first pixel becomes translucent and the
    // second still reads as opaque white.
    translucent.InitAlpha();
    translucent.SetAlpha(0, 0, 128);
    const wxString withAlpha = Picture("alpha.png", translucent);

    struct Row
    {
        const char* name;
        wxString file;
        std::function<void(CElementBitmap&)> setup;
        const char* expected;
    };
    // At alpha 255, 200 gives 200 * 255 >> 8 = 199. Opacity 50 scales alpha to 127, and 200 * 127
    // >> 8 = 99. Brightness -0.5 halves 200 to 100 first, which then premultiplies to 99. Contrast
    // -1 pulls both pixels to the same middle grey, which at alpha 127 gives 63.
    const Row rows[] = {
        {"premultiplied: opaque white reads 254", opaque, [](CElementBitmap&) {}, "199,99,49,255 254,254,254,255"},
        {"its own alpha, premultiplied", withAlpha, [](CElementBitmap&) {}, "100,50,25,128 254,254,254,255"},
        {"opacity 50", opaque, [](CElementBitmap& e) { e.SetOpacity(50); }, "99,49,24,127 126,126,126,127"},
        {"opacity 100 leaves alpha alone", withAlpha, [](CElementBitmap& e) { e.SetOpacity(100); },
         "100,50,25,128 254,254,254,255"},
        {"a colour filter before premultiplying", opaque, [](CElementBitmap& e) { e.SetBrightness(-0.5); },
         "99,49,24,255 126,126,126,255"},
        {"by field: opacity and contrast", opaque,
         [](CElementBitmap& e) {
             e.Set("OPACITY", "50");
             e.Set("contrast", "-1");
         },
         "63,63,63,127 63,63,63,127"},
    };
    for (const Row& row : rows)
    {
        CElementBitmap element("picture");
        element.SetFile(row.file);
        row.setup(element);
        const wxBitmap* bitmap = element.GetBitmap(0);
        // The assertion ends the test here, because the next lines dereference the bitmap.
        ASSERT_NE(bitmap, nullptr) << row.name;
        EXPECT_EQ(bitmap->GetDepth(), 32);
        EXPECT_EQ(Text(*bitmap), row.expected) << row.name;
    }
}

TEST_F(ElementTest, RotationTurnsEachFrame)
{
    const wxString path = Strip("bar.png", 40, 10);
    CElementBitmap turned("turned");
    turned.SetFile(path);
    turned.SetRotate(90);
    EXPECT_EQ(Size(turned.GetBitmap(0)), "10x40");
    // A quarter turn clockwise puts the top-left corner at the top right.
    EXPECT_EQ(At(*turned.GetBitmap(0), 9, 0), "0,0,8,255");

    // Exactly 0 keeps the very bitmap; anything else makes a new one of the turned size.
    CElementBitmap plain("plain");
    plain.Set("rotate", "0");
    auto frame = std::make_unique<wxBitmap>(Filled(4, 2, "1,2,3,4"));
    // The raw pointer is noted before ownership moves into Rotate. It is only compared afterwards,
    // never read through.
    const wxBitmap* loaded = frame.get();
    EXPECT_EQ(plain.Rotate(std::move(frame)).get(), loaded);
    plain.Set("rotate", "-90");
    // The returned pointer is a temporary that lives to the end of the statement, long enough for
    // Size to read the bitmap.
    EXPECT_EQ(Size(plain.Rotate(std::make_unique<wxBitmap>(Filled(4, 2, "1,2,3,4"))).get()), "2x4");

    CElementBitmap frames("frames");
    frames.SetFile(Strip("frames.png", 40, 10));
    // Two frames of a 40x10 strip are 20x10 each, and a quarter turn makes each 10x20.
    frames.SetFrames(2);
    frames.SetRotate(90);
    EXPECT_EQ(Size(frames.GetBitmap(1)), "10x20");
    EXPECT_EQ(Size(frames.GetBitmap(2)), "10x20");
}

TEST_F(ElementTest, LanguagePlaceholder)
{
    CTestSkinContext context;
    CConfig config(false);
    context.m_Config = &config;
    // The three pictures differ in width (3, 2 and 5), so the size alone tells which file was
    // loaded.
    const wxString german = Strip("title-German.png", 3, 1);
    const wxString english = Strip("title-English.png", 2, 1);
    Strip("title-Chinese.png", 5, 1);
    struct Row
    {
        const char* language;
        wxString file;
        const char* size;
        wxString opened;
    };
    // Both %L and its escaped form %25L are replaced. "Chinese (Traditional)" finds the file named
    // with "Chinese" alone. French has no picture and an unset language names none, so both fall
    // back to the English one.
    const Row rows[] = {
        {"German", m_Dir.File("title-%L.png"), "3x1", german},
        {"German", m_Dir.File("title-%25L.png"), "3x1", german},
        {"Chinese (Traditional)", m_Dir.File("title-%L.png"), "5x1", m_Dir.File("title-Chinese.png")},
        {"French", m_Dir.File("title-%L.png"), "2x1", english},
        {"", m_Dir.File("title-%L.png"), "2x1", english},
    };
    for (const Row& row : rows)
    {
        config.SkinLanguage = row.language;
        CElementBitmap element("title");
        element.Set("file", row.file);
        EXPECT_EQ(Size(element.GetBitmap(0)), row.size) << row.language;
        // Once the picture is loaded, the field reads as the path that was opened and no longer as
        // the pattern.
        EXPECT_EQ(element.Get("file"), row.opened) << row.language;
    }
}

TEST_F(ElementTest, FailuresAreReportedOnce)
{
    const wxString broken = m_Dir.File("broken.png");
    ASSERT_TRUE(CTempDir::WriteFile(broken, "not a picture"));
    struct Row
    {
        const char* name;
        wxString file;
        wxString error;
    };
    const Row rows[] = {
        {"no file", "", "ERROR: Bitmap is missing a filename."},
        {"missing file", m_Dir.File("none.png"), "ERROR: Unable to open file: " + m_Dir.File("none.png")},
        {"not a picture", broken, "ERROR: Unable to create bitmap: " + broken},
    };
    // A new element and a new capture for each row keep one row's messages out of the next row's
    // counts.
    for (const Row& row : rows)
    {
        CElementBitmap element("lost");
        element.SetFile(row.file);
        CLogCapture log;
        EXPECT_EQ(element.GetBitmap(0), nullptr);
        EXPECT_FALSE(element.HasBitmap(0));
        // The second request for the same lost frame must add no message: both counts below stay
        // at 1.
        EXPECT_EQ(element.GetBitmap(0), nullptr);
        log.Flush();
        EXPECT_EQ(log.Count(row.error), 1) << row.name << "\n" << log.All();
        EXPECT_EQ(log.Count("ERROR: Bitmap (lost) with frame 0 couldn't be found."), 1) << row.name << "\n"
                                                                                         << log.All();
        // A new location is tried at once.
        element.Set("file", Strip("good.png", 2, 2));
        EXPECT_EQ(Size(element.GetBitmap(0)), "2x2") << row.name;
    }
}

TEST_F(ElementTest, SettingAFieldReloads)
{
    const wxString path = Strip("one.png", 1, 1);
    CElementBitmap element("one");
    element.SetFile(path);
    EXPECT_EQ(Text(*element.GetBitmap(0)), "0,0,8,255");
    // Opacity 70 scales alpha to 178 (178.5 cut down), and blue becomes 9 * 178 >> 8 = 6. The
    // changed pixel shows that the file was loaded again, not served from the store.
    element.Set("opacity", "70");
    EXPECT_EQ(Text(*element.GetBitmap(0)), "0,0,6,178");

    // A store filled by hand is emptied by a field too; without a location nothing loads.
    CElementBitmap handmade("handmade");
    handmade.SetBitmap(new wxBitmap(Filled(2, 2, "1,1,1,1")), 3);
    EXPECT_EQ(Size(handmade.GetBitmap(3)), "2x2");
    EXPECT_EQ(handmade.GetBitmap(1), nullptr);   // grown with empty entries
    EXPECT_TRUE(handmade.HasBitmap(3));
    handmade.SetBitmap(new wxBitmap(Filled(1, 1, "1,1,1,1")), 3);   // replaces the frame
    EXPECT_EQ(Size(handmade.GetBitmap(3)), "1x1");
    CLogCapture log;
    // The field empties the store, so the next request tries to load. There is no file name, so
    // the frame set by hand is lost and both errors follow.
    handmade.Set("opacity", "50");
    EXPECT_EQ(handmade.GetBitmap(3), nullptr);
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Bitmap is missing a filename.")) << log.All();
    EXPECT_TRUE(log.Contains("ERROR: Bitmap (handmade) with frame 3 couldn't be found.")) << log.All();
}

TEST_F(ElementTest, FieldsByName)
{
    CElementBitmap element("e");
    struct Row
    {
        const char* field;
        const char* value;
        const char* read;
    };
    // Names are matched without regard to case. Numbers are read leniently: " 42px" gives 42 and
    // "x" gives 0. Fractions read back with six decimals, and a negative frame count is stored as
    // it is.
    const Row rows[] = {
        {"file", "a/b.png", "a/b.png"}, {"Opacity", " 42px", "42"},     {"hue", "0.5", "0.500000"},
        {"saturation", "-1", "-1.000000"}, {"VALUE", "x", "0.000000"},   {"brightness", "0.25", "0.250000"},
        {"contrast", "1", "1.000000"},  {"frames", "-3", "-3"},         {"rotate", "12.5", "12.500000"},
    };
    CLogCapture log;
    for (const Row& row : rows)
    {
        element.Set(row.field, row.value);
        EXPECT_EQ(element.Get(row.field), row.read) << row.field;
    }
    log.Flush();
    // Checked before the unknown field is used below, which logs warnings on purpose.
    EXPECT_EQ(log.Count("WARNING"), 0) << log.All();

    element.Set("size", "3");
    EXPECT_EQ(element.Get("size"), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: CElement::Set(): Unknown field: size")) << log.All();
    EXPECT_TRUE(log.Contains("WARNING: CElement::Get(): Unknown field: size")) << log.All();
}

TEST_F(ElementTest, SolidColours)
{
    struct Row
    {
        const char* color;
        const char* pixel;
        const char* read;
    };
    // A missing alpha means 255 and an empty colour means opaque white. Out-of-range parts are
    // stored and read back unchanged; only the drawn pixel is limited, so 300 becomes 255 and
    // premultiplies to 254, and -5 becomes 0.
    const Row rows[] = {
        {"255,0,0,128", "127,0,0,128", "255,0,0,128"},
        {"255,0,0", "254,0,0,255", "255,0,0,255"},
        {"0,0,255", "0,0,254,255", "0,0,255,255"},
        {"", "254,254,254,255", "255,255,255,255"},
        {"300,-5,10,255", "254,0,9,255", "300,-5,10,255"},   // held to bytes when drawn
    };
    CElementSolid solid("s");
    for (const Row& row : rows)
    {
        solid.Set("Color", row.color);
        // A solid gives its one bitmap for whatever frame number is asked, here 7 and later 0. The
        // element is shared by all rows, so each row also shows that setting the field discards
        // the bitmap built before.
        EXPECT_EQ(Text(*solid.GetBitmap(7)), row.pixel) << row.color;
        EXPECT_EQ(solid.Get("color"), row.read) << row.color;
    }
    solid.SetColor(Ints({10, 20, 30, 0}));
    // The pixel is still that of the last row, "300,-5,10,255".
    EXPECT_EQ(Text(*solid.GetBitmap(0)), "254,0,9,255");   // built once: SetColor alone keeps it
    EXPECT_FALSE(solid.HasBitmap(0));
    solid.Set("opacity", "50");   // a bitmap field: stored, nothing to reload
    EXPECT_EQ(solid.Get("opacity"), "50");
}

TEST_F(ElementTest, Gradients)
{
    CElementGradient gradient("g");
    gradient.Set("color1", "0,0,0,255");
    gradient.Set("color2", "255,255,255,255");
    gradient.Set("direction", "horizontal");
    const wxBitmap* strip = gradient.GetBitmap(3);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(Size(strip), "256x1");
    EXPECT_EQ(At(*strip, 0, 0), "0,0,0,255");
    // The strip has 256 steps, so column x holds the value x here: 128 * 255 >> 8 = 127.
    EXPECT_EQ(At(*strip, 128, 0), "127,127,127,255");   // 128 before premultiplying
    EXPECT_EQ(At(*strip, 255, 0), "254,254,254,255");
    EXPECT_EQ(gradient.Get("color1"), "0,0,0,255");
    EXPECT_EQ(gradient.Get("direction"), "horizontal");

    gradient.Set("color1", "255,0,0,0");
    // Without a fourth part the alpha is 255, so red stays constant and alpha rises from 0 to 255
    // down the strip. Row 100 has alpha 100 and red 255 * 100 >> 8 = 99.
    gradient.Set("color2", "255,0,0");
    gradient.Set("direction", "VERTICAL");
    // Fetched again because setting a field replaces the strip; the earlier pointer must not be
    // used after that.
    strip = gradient.GetBitmap(0);
    EXPECT_EQ(Size(strip), "1x256");
    EXPECT_EQ(At(*strip, 0, 0), "0,0,0,0");
    EXPECT_EQ(At(*strip, 0, 100), "99,0,0,100");
    EXPECT_EQ(At(*strip, 0, 255), "254,0,0,255");

    CLogCapture log;
    gradient.Set("direction", "diagonal");
    // An unknown direction is reported, yet a strip is still given, and it is vertical.
    EXPECT_EQ(Size(gradient.GetBitmap(0)), "1x256");
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Unknown direction (diagonal) for gradient (g)")) << log.All();
    // The gradient's strip is not kept as a numbered frame, so HasBitmap says no even though
    // GetBitmap returns one.
    EXPECT_FALSE(gradient.HasBitmap(0));
}
