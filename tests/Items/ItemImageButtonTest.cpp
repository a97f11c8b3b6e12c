// Image and button items in a window: sizes from the bitmap, unscaled small bitmaps, tooltips,
// attributes by key; the button's frames by pointer state, its click, double-click and hold
// actions and its copies.
#include <gtest/gtest.h>

#include "ItemFixture.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "tests/Skins/PixelText.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemImage.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
wxMouseEvent MouseAt(wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    return event;
}

int RedAt(const wxBitmap& bitmap, int x, int y)
{
    return std::stoi(PixelText::At(bitmap, x, y));
}

// The bounding rectangle of the pixels the skin's red pictures painted (empty when none): red
// above 200, since composing may round 255 down by one.
wxRect PaintedArea(const wxBitmap& bitmap)
{
    const std::vector<PixelText::Pixel> pixels = PixelText::Pixels(bitmap);
    wxRect area;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (pixels[size_t(y * bitmap.GetWidth() + x)][0] > 200)
                area = area.IsEmpty() ? wxRect(x, y, 1, 1) : area.Union(wxRect(x, y, 1, 1));
    return area;
}
}   // namespace

class ItemImageButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Skin.AddBitmap("small", CItemTestSkin::Solid(16, 16, 255, 0, 0));
        m_Skin.AddBitmap("single", CItemTestSkin::Solid(20, 10, 255, 0, 0));
        // A button strip: frame 0 empty, 1 normal (red 10), 2 pressed (20), 3 hovered (30).
        CElementBitmap* button = m_Skin.AddBitmap("button", CItemTestSkin::Solid(20, 10, 1, 0, 0));
        button->SetBitmap(nullptr, 0);
        for (int frame = 1; frame <= 3; ++frame)
            button->SetBitmap(new wxBitmap(PixelText::Filled(20, 10, std::to_string(frame * 10) + ",0,0,255")),
                              frame);
        m_Window.SetDefaultWindowSize(wxSize(100, 100));
    }

    CItemImage* AddImage(const wxString& element, const wxString& x1, const wxString& y1, const wxString& w,
                         const wxString& h)
    {
        CItemImage* image = new CItemImage(&m_Skin, &m_Window);
        image->SetID("image");
        image->SetElement(element);
        image->Set("x1", x1);
        image->Set("y1", y1);
        image->Set("w", w);
        image->Set("h", h);
        m_Window.AddItem(image);
        return image;
    }

    CItemButton* AddButton()
    {
        CItemButton* button = new CItemButton(&m_Skin, &m_Window);
        button->SetID("button");
        button->SetElement("button");
        button->Set("x1", "10");
        button->Set("y1", "10");
        m_Window.AddItem(button);
        return button;
    }

    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
    CWindowContainer m_Window{"Buttons", &m_Skin};
};

TEST_F(ItemImageButton, ImageSizeComesFromTheBitmapUnlessSwitchedOff)
{
    CItemImage* sized = AddImage("single", "5", "6", "", "");
    CItemImage* unsized = AddImage("single", "5", "30", "", "");
    unsized->Set("minsizefromimage", "0");
    CItemImage* given = AddImage("single", "5", "50", "8", "");
    ASSERT_TRUE(m_Window.Initialize(false));
    EXPECT_EQ(sized->GetItemRect(), wxRect(5, 6, 20, 10));
    EXPECT_EQ(unsized->GetItemRect(), wxRect(5, 30, 0, 0));
    EXPECT_EQ(given->GetItemRect(), wxRect(5, 50, 8, 10));
}

TEST_F(ItemImageButton, LargeEnoughRectangleShowsASmallBitmapUnscaled)
{
    struct Row
    {
        const char* size;
        bool maxFromImage;
        wxRect painted;
    } rows[] = {
        {"40", true, {22, 22, 16, 16}},    // centred in (10, 10, 40, 40), unscaled
        {"10", true, {10, 10, 10, 10}},    // smaller than the bitmap: stretched
        {"40", false, {10, 10, 40, 40}},   // stretched as the scaling says
    };
    for (const Row& row : rows)
    {
        CWindowContainer window("Images", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        CItemImage* image = new CItemImage(&m_Skin, &window);
        image->SetElement("small");
        image->Set("x1", "10");
        image->Set("y1", "10");
        image->Set("w", row.size);
        image->Set("h", row.size);
        image->Set("align", "CENTER");
        image->Set("scaling", "stretch");
        image->Set("maxsizefromimage", row.maxFromImage ? "1" : "0");
        window.AddItem(image);
        ASSERT_TRUE(window.Initialize(false));
        EXPECT_EQ(PaintedArea(window.DrawItems()), row.painted) << row.size << " " << row.maxFromImage;
    }
}

TEST_F(ItemImageButton, PlainTooltipsAreRegisteredInWindowCoordinatesAndRichOnesAsClients)
{
    CItemImage* image = AddImage("single", "5", "6", "", "");
    image->Set("tooltip", "Plain");
    ASSERT_TRUE(m_Window.Initialize(false));
    ASSERT_EQ(m_Window.GetStandardTooltips().size(), 1u);
    EXPECT_EQ(m_Window.GetStandardTooltips()[0].rect, wxRect(5, 6, 20, 10));
    EXPECT_EQ(m_Window.GetStandardTooltips()[0].text, "Plain");

    // Inside a group the rectangle is moved by the group's corner.
    CTestItem group;
    group.SetItemRect(wxRect(100, 200, 50, 50));
    image->SetParent(&group);
    m_Window.ClearStandardTooltips();
    image->AddStandardTooltip();
    ASSERT_EQ(m_Window.GetStandardTooltips().size(), 1u);
    EXPECT_EQ(m_Window.GetStandardTooltips()[0].rect, wxRect(105, 206, 20, 10));

    image->AddTooltips();
    EXPECT_EQ(image->GetTooltipCount(), 0u);   // a plain tooltip makes no client
    image->Set("tooltipHeader", "Header only");
    image->AddTooltips();
    ASSERT_EQ(image->GetTooltipCount(), 1u);
    TooltipClient* client = image->GetToolTip(wxPoint(6, 7));
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->tooltips.size(), 1u);
    EXPECT_EQ(client->tooltips[0]->header, "Header only");
    EXPECT_EQ(client->window, &m_Window);
}

TEST_F(ItemImageButton, ImageAttributesByKey)
{
    CItemImage image(&m_Skin, &m_Window);
    struct Row
    {
        const char* key;
        const char* value;
        const char* answer;
    } rows[] = {
        {"align", "bottom-right", "BOTTOM-RIGHT"},  {"Scaling", "tile", "TILE"},
        {"margins", "1,2,3,4", "1,2,3,4"},          {"margins", "5,6", "1,2,3,4"},
        {"element", "small", "small"},              {"tooltip", "T", "T"},
        {"TOOLTIPHEADER", "H", "H"},                {"tooltipText", "X", "X"},
        {"frame", "-2", "-2"},                      {"frame", "3", "3"},
        {"maxsizefromimage", "5", "1"},             {"minsizefromimage", "0", "0"},
        {"alphathreshold", "64", "64"},             {"x1", "4", "4"},
    };
    for (const Row& row : rows)
    {
        image.Set(row.key, row.value);
        EXPECT_EQ(image.Get(row.key), row.answer) << row.key << "=" << row.value;
    }
}

TEST_F(ItemImageButton, MissingElementsAndFramesDrawNothingAndAreLogged)
{
    struct Row
    {
        const char* element;
        int frame;
        const char* message;
    } rows[] = {
        {"nothing", 0, "CItemImage::GetImage(): Unable to find the element \"nothing\""},
        {"single", 4, "CItemImage::GetImage(): Unsupported element \"single\""},
        {"single", -1, "CItemImage::GetImage(): Unsupported element \"single\""},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        CItemImage image(&m_Skin, &m_Window);
        image.SetElement(row.element);
        image.SetFrame(row.frame);
        image.SetItemRect(wxRect(0, 0, 10, 10));
        wxBitmap dest = PixelText::Filled(10, 10, "0,0,0,0");
        EXPECT_TRUE(image.Draw(dest).IsEmpty()) << row.element;
        log.Flush();
        EXPECT_TRUE(log.Contains(row.message)) << log.All();
        EXPECT_EQ(PaintedArea(dest), wxRect()) << row.element;
    }
}

TEST_F(ItemImageButton, ButtonFramesFollowThePointer)
{
    CItemButton* button = AddButton();
    ASSERT_TRUE(m_Window.Initialize(false));
    EXPECT_EQ(button->GetItemRect(), wxRect(10, 10, 20, 10));   // sized by frame 1
    EXPECT_TRUE(button->HasObject());
    struct Step
    {
        wxEventType type;
        wxPoint pos;
        eEventResult result;
        int frameRed;   // the frame drawn afterwards
    } steps[] = {
        {wxEVT_MOTION, {15, 15}, EVENT_RESULT_REDRAW, 30},   // hovered
        {wxEVT_MOTION, {16, 15}, EVENT_RESULT_NONE, 30},
        {wxEVT_LEFT_DOWN, {16, 15}, EVENT_RESULT_REDRAW, 20},
        {wxEVT_MOTION, {50, 50}, EVENT_RESULT_REDRAW, 10},   // out while pressed
        {wxEVT_MOTION, {15, 15}, EVENT_RESULT_REDRAW, 20},   // back in: pressed again
        {wxEVT_LEFT_UP, {15, 15}, EVENT_RESULT_REDRAW, 10},
        {wxEVT_MOTION, {60, 60}, EVENT_RESULT_NONE, 10},
        {wxEVT_LEFT_DOWN, {60, 60}, EVENT_RESULT_NONE, 10},  // a press outside does nothing
    };
    for (const Step& step : steps)
    {
        wxMouseEvent event = MouseAt(step.type, step.pos.x, step.pos.y);
        eEventResult result = EVENT_RESULT_NONE;
        if (step.type == wxEVT_MOTION)
            result = button->OnMouseMove(event);
        else if (step.type == wxEVT_LEFT_DOWN)
            result = button->OnLeftDown(event);
        else
            result = button->OnLeftUp(event);
        EXPECT_EQ(result, step.result) << step.pos.x << "," << step.pos.y;
        const wxBitmap drawn = m_Window.DrawItems();
        EXPECT_EQ(RedAt(drawn, 12, 12), step.frameRed) << step.pos.x << "," << step.pos.y;
    }
}

TEST_F(ItemImageButton, ClicksAndHoldsRunTheirActions)
{
    struct Row
    {
        const char* name;
        bool moveOutAndBack;
        int holdMs;
        bool releaseInside;
        std::vector<wxString> order;
    } rows[] = {
        {"a quick click", false, 0, true, {"queued click(Buttons)"}},
        {"a 600 ms hold: the hold action, then the click", false, 600, true,
         {"run hold(TestSkin::Buttons)", "queued click(Buttons)"}},
        {"released outside: no click", false, 0, false, {}},
        {"out and back in before the hold time: the click only", true, 600, true, {"queued click(Buttons)"}},
    };
    for (const Row& row : rows)
    {
        m_Context.m_Order.clear();
        CWindowContainer window("Buttons", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        CItemButton* button = new CItemButton(&m_Skin, &window);
        button->SetElement("button");
        button->Set("x1", "10");
        button->Set("y1", "10");
        button->Set("action", "click(#ID#)");
        button->Set("holdaction", "hold(#WINDOW#)");
        button->SetID("Buttons");
        window.AddItem(button);
        ASSERT_TRUE(window.Initialize(false));

        wxMouseEvent down = MouseAt(wxEVT_LEFT_DOWN, 15, 15);
        button->OnLeftDown(down);
        if (row.moveOutAndBack)
        {
            wxMouseEvent out = MouseAt(wxEVT_MOTION, 80, 80);
            button->OnMouseMove(out);
        }
        if (row.holdMs)
            PumpEvents(row.holdMs);
        if (row.moveOutAndBack)
        {
            wxMouseEvent back = MouseAt(wxEVT_MOTION, 15, 15);
            button->OnMouseMove(back);
        }
        wxMouseEvent up = row.releaseInside ? MouseAt(wxEVT_LEFT_UP, 15, 15) : MouseAt(wxEVT_LEFT_UP, 80, 80);
        button->OnLeftUp(up);
        PumpEvents(50);
        EXPECT_EQ(m_Context.m_Order, row.order) << row.name;
    }
}

TEST_F(ItemImageButton, DoubleClicksOfEachButtonPostTheirAction)
{
    CItemButton* button = AddButton();
    button->Set("dblclkaction", "left()");
    button->Set("rightdblclkaction", "right()");
    button->Set("middledblclkaction", "middle()");
    ASSERT_TRUE(m_Window.Initialize(false));
    wxMouseEvent event = MouseAt(wxEVT_LEFT_DCLICK, 15, 15);
    EXPECT_EQ(button->OnLeftDoubleClick(event), EVENT_RESULT_NONE);
    EXPECT_EQ(button->OnRightDoubleClick(event), EVENT_RESULT_NONE);
    EXPECT_EQ(button->OnMiddleDoubleClick(event), EVENT_RESULT_NONE);
    EXPECT_EQ(m_Context.m_Queued, (std::vector<wxString>{"left()", "right()", "middle()"}));
    EXPECT_TRUE(m_Context.m_Run.empty());
}

TEST_F(ItemImageButton, ActionKeys)
{
    struct Row
    {
        const char* setKey;
        const char* getKey;
        const char* answer;
        bool warned;
    } rows[] = {
        {"leftdblclkaction", "leftdblclaction", "f('1')", false},
        {"leftdblclkaction", "dblclkaction", "f('1')", false},
        {"leftdblclkaction", "leftdblclkaction", "", true},
        {"ACTION", "leftaction", "f('1')", false},
        {"leftaction", "action", "f('1')", false},
        {"holdaction", "leftholdaction", "f('1')", false},
        {"rightaction", "rightaction", "f('1')", false},
        {"rightdblclkaction", "rightdblclkaction", "f('1')", false},
        {"rightholdaction", "rightholdaction", "f('1')", false},
        {"middleaction", "middleaction", "f('1')", false},
        {"middledblclkaction", "middledblclkaction", "f('1')", false},
        {"middleholdaction", "middleholdaction", "f('1')", false},
    };
    for (const Row& row : rows)
    {
        CItemButton button(&m_Skin, &m_Window);
        button.SetID("b");
        button.Set(row.setKey, "f(1)");
        CLogCapture log;
        EXPECT_EQ(button.Get(row.getKey), row.answer) << row.setKey << " -> " << row.getKey;
        log.Flush();
        EXPECT_EQ(log.Contains(wxString::Format("Unknown field (%s) for item (b).", row.getKey)), row.warned)
            << log.All();
    }
    CItemButton button(&m_Skin, &m_Window);
    button.Set("action", "f(1)");
    button.Set("action", "");
    EXPECT_EQ(button.Get("action"), "");   // an empty value leaves no action
    EXPECT_EQ(button.GetLeftAction(), nullptr);
}

TEST_F(ItemImageButton, CopiesOwnTheirActions)
{
    auto source = std::make_unique<CItemButton>(&m_Skin, &m_Window);
    source->Set("action", "go(1)");
    source->Set("rightholdaction", "hold()");
    std::unique_ptr<CItem> copy(source->Duplicate());
    CItemButton* button = dynamic_cast<CItemButton*>(copy.get());
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->GetLeftAction(), source->GetLeftAction());
    source.reset();
    EXPECT_EQ(copy->Get("action"), "go('1')");
    EXPECT_EQ(copy->Get("rightholdaction"), "hold()");
}

TEST_F(ItemImageButton, AButtonWithOnlyFrameZeroHasAnObjectButDrawsNothing)
{
    CItemButton* button = AddButton();
    button->SetElement("single");
    ASSERT_TRUE(m_Window.Initialize(false));
    EXPECT_TRUE(button->HasObject());
    CLogCapture log;
    const wxBitmap drawn = m_Window.DrawItems();
    log.Flush();
    EXPECT_TRUE(log.Contains("CItemImage::GetImage(): Unsupported element \"single\"")) << log.All();
    EXPECT_EQ(PaintedArea(drawn), wxRect());
}

TEST_F(ItemImageButton, ReplacingTheHoldActionOfAHeldButtonStopsItsTimer)
{
    // The window's hold timer points at the button's action; replacing or deleting that action
    // while the press lasts must not leave the timer to run what was freed.
    CItemButton* button = AddButton();
    button->Set("holdaction", "first()");
    ASSERT_TRUE(m_Window.Initialize(false));
    wxMouseEvent down = MouseAt(wxEVT_LEFT_DOWN, 15, 15);
    button->OnLeftDown(down);
    button->Set("holdaction", "second()");
    PumpEvents(600);
    EXPECT_TRUE(m_Context.m_Run.empty());

    CItemButton* other = AddButton();
    other->Set("holdaction", "gone()");
    ASSERT_TRUE(m_Window.Initialize(false));
    other->OnLeftDown(down);
    other->SetLeftHoldAction(nullptr);
    PumpEvents(600);
    EXPECT_TRUE(m_Context.m_Run.empty());
}
