// The scrolling group in a window: the thumb's size and place, the content offset, where
// scrolled children are drawn and hit, the wheel, thumb drags and bar clicks, the remembered
// position, shrinking to the contents and tooltips at the edges.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RecordingItem.h"
#include "TestMain.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Skins/ImageTools.h"
#include "tests/Skins/PixelText.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// Which of the skin's pictures shows at the point: "red", "green", "blue" or "none" (composing
// may round 255 down by one).
std::string ColourAt(const wxBitmap& bitmap, int x, int y)
{
    const std::vector<int> p = PixelText::Pixels(bitmap).at(size_t(y * bitmap.GetWidth() + x));
    if (p[3] == 0)
        return "none";
    return p[0] > 200 ? "red" : p[1] > 200 ? "green" : p[2] > 200 ? "blue" : "other";
}
}   // namespace

class ScrollGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Skin.AddBitmap("bar", CItemTestSkin::Solid(8, 10, 0, 0, 255));
        m_Skin.AddBitmap("thumb", CItemTestSkin::Solid(10, 10, 0, 255, 0));
        m_Skin.AddBitmap("red", CItemTestSkin::Solid(4, 4, 255, 0, 0));
        m_Window.SetDefaultWindowSize(wxSize(200, 200));
    }

    // A group at window (0, 20), 100 x 100, holding one child that reaches contentHeight down
    // and the child "probe" at content y 250 (when the contents reach that far).
    CItemGroupScroll* AddScroll(int contentHeight)
    {
        CItemGroupScroll* group = new CItemGroupScroll(&m_Skin, &m_Window);
        group->SetID("scroll");
        PlaceItem(group, "0", "20", "100", "100");
        group->Set("barelement", "bar");
        group->Set("thumbelement", "thumb");
        m_Filler = new CRecordingItem(&m_Skin, &m_Window);
        PlaceItem(m_Filler, "0", "0", "10", wxString::Format("%i", contentHeight));
        group->AddItem(m_Filler);
        if (contentHeight >= 270)
        {
            m_Probe = new CRecordingItem(&m_Skin, &m_Window);
            m_Probe->SetID("probe");
            PlaceItem(m_Probe, "5", "250", "30", "20");
            group->AddItem(m_Probe);
        }
        m_Window.AddItem(group);
        return group;
    }
    wxMouseEvent Wheel(int rotation, int x = 50, int y = 50)
    {
        return MouseEventAt(wxEVT_MOUSEWHEEL, x, y, false, rotation);
    }
    eEventResult Turn(CItemGroupScroll* group, int rotation)
    {
        wxMouseEvent wheel = Wheel(rotation);
        return group->OnMouseWheel(wheel);
    }
    int Stored() const { return m_Context.m_Config.ScrollGroupPosition.Get(m_Skin.GetSkinName(), "Scroll"); }

    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
    CWindowContainer m_Window{"Scroll", &m_Skin};
    CRecordingItem* m_Filler = nullptr;
    CRecordingItem* m_Probe = nullptr;
};

TEST_F(ScrollGroups, ThumbAndOffsetsFollowTheContentsToView)
{
    CItemGroupScroll* group = AddScroll(300);
    ASSERT_TRUE(m_Window.Initialize(false));
    EXPECT_EQ(group->GetGroupSize(), wxSize(90, 300));   // the bar takes the wider image, 10
    EXPECT_EQ(group->GetScrollBarWidth(), 10);
    m_Window.DrawItems();
    EXPECT_EQ(group->GetThumbRect(), wxRect(90, 20, 10, 33));   // 100 * 100 / 300

    struct Row
    {
        const char* name;
        int pos;           // content position asked for
        int thumbOffset;   // view pixels
        int contentOffset;
    } rows[] = {
        {"top", 0, 0, 0},
        {"before the start", -40, 0, 0},
        {"a third of a view", 30, 10, 30},
        {"truncated", 100, 33, 99},
        {"last position", 200, 66, 198},
        {"past the end", 1000, 66, 198},
    };
    for (const Row& row : rows)
    {
        group->SetScrollOffset(row.pos, true);
        EXPECT_EQ(group->GetThumbOffset(), row.thumbOffset) << row.name;
        EXPECT_EQ(group->GetScrollOffset(), row.contentOffset) << row.name;
        EXPECT_EQ(Stored(), row.pos) << row.name;   // kept as asked, unclamped
        m_Window.DrawItems();
        EXPECT_EQ(group->GetThumbRect(), wxRect(90, 20 + row.thumbOffset, 10, 33)) << row.name;
    }
    // The wheel goes further than SetScrollOffset: down to the thumb's last place.
    for (int i = 0; i < 5; ++i)
        Turn(group, -120);
    EXPECT_EQ(group->GetThumbOffset(), 67);
    EXPECT_EQ(group->GetScrollOffset(), 201);
}

// Contents a hundred views long: the thumb keeps its image's height, taller than its share of
// the bar, and its last place, by the wheel, a drag or a click at the bar's end, shows the
// contents' end.
TEST_F(ScrollGroups, ALongContentsThumbReachesTheEnd)
{
    CItemGroupScroll* group = AddScroll(10000);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    ASSERT_EQ(group->GetThumbRect(), wxRect(90, 20, 10, 10));
    for (int i = 0; i < 20; ++i)
        Turn(group, -120);
    m_Window.DrawItems();
    EXPECT_EQ(group->GetThumbOffset(), 90);
    EXPECT_EQ(group->GetScrollOffset(), 9900);
    group->SetScrollOffset(4950, false);
    EXPECT_EQ(group->GetThumbOffset(), 45);
    EXPECT_EQ(group->GetScrollOffset(), 4950);
    group->SetScrollOffset(0, false);
    m_Window.DrawItems();
    wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 95, 119, true);
    group->OnLeftDown(press);
    EXPECT_EQ(group->GetThumbOffset(), 90);
    EXPECT_EQ(group->GetScrollOffset(), 9900);
}

TEST_F(ScrollGroups, ScrolledChildrenAreDrawnAndHitWhereTheyShow)
{
    CItemGroupScroll* group = AddScroll(300);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    struct Row
    {
        int notches;        // wheel turns toward the user
        int contentOffset;
        int drawnY;         // the probe's top in the window
    } rows[] = {{0, 0, 270}, {1, 30, 240}, {3, 90, 180}, {7, 201, 69}, {20, 201, 69}};
    int turned = 0;
    for (const Row& row : rows)
    {
        for (; turned < row.notches; ++turned)
            EXPECT_EQ(Turn(group, -120), EVENT_RESULT_REDRAW);
        ASSERT_EQ(group->GetScrollOffset(), row.contentOffset) << row.notches;
        m_Probe->m_Drawn.clear();
        m_Window.DrawItems();
        ASSERT_EQ(m_Probe->m_Drawn.size(), 1u);
        EXPECT_EQ(m_Probe->m_Drawn[0], wxRect(5, row.drawnY, 30, 20)) << row.notches;
        // A click 6 pixels below the probe's drawn top reaches it 6 pixels below its top:
        // the point moves down by the offset, the rectangle only by the group's corner.
        m_Probe->m_Seen.clear();
        wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 10, row.drawnY + 6);
        group->OnLeftDown(press);
        ASSERT_EQ(m_Probe->m_Seen.size(), 1u);
        EXPECT_EQ(m_Probe->m_Seen[0].pos.y - m_Probe->m_Seen[0].rect.y, 6) << row.notches;
        EXPECT_EQ(m_Probe->m_Seen[0].rect, wxRect(5, 270, 30, 20)) << row.notches;
    }
    EXPECT_EQ(m_Probe->GetItemRect(), wxRect(5, 250, 30, 20));
}

TEST_F(ScrollGroups, DrawingIsClippedToTheView)
{
    CItemGroupScroll* group = AddScroll(300);
    // A red block from content y 90 to 120 shows only down to the view's bottom (window y 120).
    CItemImage* block = new CItemImage(&m_Skin, &m_Window);
    block->SetElement("red");
    block->SetScaling(SCALING_STRETCH);
    PlaceItem(block, "0", "90", "50", "30");
    group->AddItem(block);
    ASSERT_TRUE(m_Window.Initialize(false));
    wxBitmap bitmap = m_Window.DrawItems();
    EXPECT_EQ(ColourAt(bitmap, 10, 115), "red");
    EXPECT_EQ(ColourAt(bitmap, 10, 119), "red");
    EXPECT_EQ(ColourAt(bitmap, 10, 120), "none");
    EXPECT_EQ(ColourAt(bitmap, 10, 135), "none");
    // The bar (blue) and the thumb (green) are drawn over the contents at the right.
    EXPECT_EQ(ColourAt(bitmap, 91, 30), "green");
    EXPECT_EQ(ColourAt(bitmap, 91, 100), "blue");
    EXPECT_TRUE(CImageTools::GetClipRect().IsEmpty());   // the clip is removed again
    (void)group;
}

TEST_F(ScrollGroups, WheelScrollsTheGroupAndNeverReachesItsChildren)
{
    CItemGroupScroll* group = AddScroll(300);
    // A child that would change the displayed month on a wheel turn, as a calendar does.
    CRecordingItem* month = new CRecordingItem(&m_Skin, &m_Window);
    PlaceItem(month, "0", "0", "80", "80");
    month->m_Answers["wheel"] = EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE;
    group->AddItem(month);
    m_Context.m_Config.ListWheelScroll.Set(m_Skin.GetSkinName(), "Scroll", 25);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    const int pending = m_Context.m_Config.GetSavePendingCount();

    wxMouseEvent down = Wheel(-360);   // any rotation is one step
    EXPECT_EQ(group->OnMouseWheel(down), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbOffset(), 25);
    EXPECT_EQ(group->GetScrollOffset(), 75);
    EXPECT_EQ(Stored(), 75);
    EXPECT_EQ(m_Context.m_Config.GetSavePendingCount(), pending + 1);
    wxMouseEvent up = Wheel(120);
    EXPECT_EQ(group->OnMouseWheel(up), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->OnMouseWheel(up), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbOffset(), 0);
    EXPECT_EQ(month->Kinds(), "");

    // Contents that fit: nothing happens, no bar, offset 0.
    CWindowContainer window("Fits", &m_Skin);
    window.SetDefaultWindowSize(wxSize(200, 200));
    CItemGroupScroll* fits = new CItemGroupScroll(&m_Skin, &window);
    PlaceItem(fits, "0", "0", "100", "100");
    fits->Set("barelement", "bar");
    fits->Set("thumbelement", "thumb");
    CRecordingItem* small = new CRecordingItem(&m_Skin, &window);
    PlaceItem(small, "0", "0", "10", "60");
    small->m_Answers["wheel"] = EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE;
    fits->AddItem(small);
    window.AddItem(fits);
    ASSERT_TRUE(window.Initialize(false));
    EXPECT_EQ(fits->GetGroupSize().y, 100);   // raised to the view
    wxMouseEvent wheel = Wheel(-120);
    EXPECT_EQ(fits->OnMouseWheel(wheel), EVENT_RESULT_NONE);
    EXPECT_EQ(small->Kinds(), "");
    wxBitmap bitmap = window.DrawItems();
    EXPECT_EQ(ColourAt(bitmap, 91, 50), "none");
    EXPECT_TRUE(fits->GetThumbRect().IsEmpty());
    fits->Set("showscrollbaralways", "1");
    bitmap = window.DrawItems();
    EXPECT_EQ(ColourAt(bitmap, 91, 50), "green");   // a thumb as tall as the view
    EXPECT_EQ(fits->GetThumbRect(), wxRect(90, 0, 10, 100));
}

TEST_F(ScrollGroups, ThumbDragsAndBarClicks)
{
    CItemGroupScroll* group = AddScroll(300);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();   // thumb (90, 20, 10, 33)

    wxMouseEvent hover = MouseEventAt(wxEVT_MOTION, 95, 30);
    EXPECT_EQ(group->OnMouseMove(hover), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbState(), BUTTON_STATE_HOVER);
    EXPECT_EQ(group->OnMouseMove(hover), EVENT_RESULT_OVER_ITEM);
    m_Filler->m_Seen.clear();

    wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 95, 30, true);
    EXPECT_EQ(group->OnLeftDown(press), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbState(), BUTTON_STATE_DOWN);
    const int pending = m_Context.m_Config.GetSavePendingCount();
    wxMouseEvent still = MouseEventAt(wxEVT_MOTION, 97, 30, true);
    EXPECT_EQ(group->OnMouseMove(still), EVENT_RESULT_OVER_ITEM);
    EXPECT_EQ(m_Context.m_Config.GetSavePendingCount(), pending);   // nothing changed, nothing saved
    wxMouseEvent drag = MouseEventAt(wxEVT_MOTION, 97, 50, true);
    EXPECT_EQ(group->OnMouseMove(drag), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbOffset(), 20);
    EXPECT_EQ(Stored(), 60);
    wxMouseEvent far = MouseEventAt(wxEVT_MOTION, 97, 500, true);
    group->OnMouseMove(far);
    EXPECT_EQ(group->GetThumbOffset(), 67);   // clamped at the bottom
    EXPECT_EQ(m_Filler->Kinds(), "");           // children see nothing of a drag
    wxMouseEvent release = MouseEventAt(wxEVT_LEFT_UP, 150, 500);
    group->OnLeftUp(release);
    EXPECT_EQ(group->GetThumbState(), BUTTON_STATE_NORMAL);
    EXPECT_EQ(m_Filler->Kinds(), "move leftup");

    // A click on the bar centres the thumb on the pointer, clamped at either end.
    struct Row
    {
        int y;
        int offset;
    } rows[] = {{70, 34}, {118, 67}, {21, 0}};
    for (const Row& row : rows)
    {
        m_Window.DrawItems();
        wxMouseEvent click = MouseEventAt(wxEVT_LEFT_DOWN, 91, row.y, true);
        if (group->GetThumbRect().Contains(click.GetPosition()))
            continue;   // on the thumb: a drag, tested above
        EXPECT_EQ(group->OnLeftDown(click), EVENT_RESULT_REDRAW) << row.y;
        EXPECT_EQ(group->GetThumbOffset(), row.offset) << row.y;
    }
}

TEST_F(ScrollGroups, ShrinkToFitMakesAShortGroupShorter)
{
    struct Row
    {
        int contents;
        int height;
    } rows[] = {{40, 40}, {140, 100}};
    for (const Row& row : rows)
    {
        CWindowContainer window("Shrink", &m_Skin);
        window.SetDefaultWindowSize(wxSize(200, 200));
        CItemGroupScroll* group = new CItemGroupScroll(&m_Skin, &window);
        PlaceItem(group, "0", "0", "100", "100");
        group->Set("shrinktofit", "1");
        CRecordingItem* child = new CRecordingItem(&m_Skin, &window);
        PlaceItem(child, "0", "0", "10", wxString::Format("%i", row.contents));
        group->AddItem(child);
        window.AddItem(group);
        CLogCapture log;   // no images: logged, the contents are drawn without a bar
        ASSERT_TRUE(window.Initialize(false));
        EXPECT_EQ(group->GetItemRect().height, row.height) << row.contents;
        window.DrawItems();
        EXPECT_EQ(child->m_Drawn.size(), 1u);
        log.Flush();
        EXPECT_TRUE(log.Contains("Bar image is missing or incorrect type."));
        // Without a bar the wheel still scrolls contents taller than the view.
        wxMouseEvent wheel = MouseEventAt(wxEVT_MOUSEWHEEL, 5, 5, false, -120);
        EXPECT_EQ(group->OnMouseWheel(wheel), row.contents > 100 ? EVENT_RESULT_REDRAW : EVENT_RESULT_NONE);
    }
}

TEST_F(ScrollGroups, TooltipsAreFoundUpToTheBottomEdge)
{
    CItemGroupScroll* group = AddScroll(300);
    ASSERT_TRUE(m_Window.Initialize(false));
    group->AddTooltips();   // every child's rectangle in content coordinates
    // The filler covers the whole contents; at the bottom edge (y 120) it is still found.
    EXPECT_NE(group->GetToolTip(wxPoint(5, 120)), nullptr);
    EXPECT_EQ(group->GetToolTip(wxPoint(5, 121)), nullptr);
    EXPECT_NE(group->GetToolTip(wxPoint(5, 20)), nullptr);
    EXPECT_EQ(group->GetToolTip(wxPoint(5, 19)), nullptr);
    // Scrolled, the probe (content y 250) is under window y 69 ... 89.
    m_Window.DrawItems();
    for (int i = 0; i < 7; ++i)
        Turn(group, -120);
    TooltipClient* client = group->GetToolTip(wxPoint(10, 75));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->rect, wxRect(5, 250, 30, 20));
}

TEST_F(ScrollGroups, EmptyViewNeitherFaultsNorScrolls)
{
    CItemGroupScroll* group = new CItemGroupScroll(&m_Skin, &m_Window);
    PlaceItem(group, "0", "0", "100", "0");
    group->Set("barelement", "bar");
    group->Set("thumbelement", "thumb");
    CRecordingItem* child = new CRecordingItem(&m_Skin, &m_Window);
    PlaceItem(child, "0", "0", "10", "50");
    group->AddItem(child);
    m_Window.AddItem(group);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    EXPECT_TRUE(child->m_Drawn.empty());   // nothing of it can show
    wxMouseEvent wheel = Wheel(-120, 5, 0);
    group->OnMouseWheel(wheel);
    wxMouseEvent click = MouseEventAt(wxEVT_LEFT_DOWN, 91, 0, true);
    group->OnLeftDown(click);
    EXPECT_EQ(group->GetScrollOffset(), 0);
    group->SetScrollOffset(30, false);
    EXPECT_EQ(group->GetScrollOffset(), 0);
}

TEST_F(ScrollGroups, AttributesByKeyAndCopies)
{
    CItemGroupScroll group(&m_Skin, &m_Window);
    struct Row
    {
        const char* key;
        const char* value;
        const char* answer;
    } rows[] = {
        {"showscrollbaralways", "1", "1"}, {"ShowScrollbarAways", "0", "0"}, {"shrinktofit", "7", "1"},
        {"scrollbarwidth", "12px", "12"},  {"barelement", "bar", "bar"},     {"barscaling", "tile", "TILE"},
        {"barmargins", "1,2,3,4", "1,2,3,4"}, {"barmargins", "9", "1,2,3,4"}, {"thumbelement", "thumb", "thumb"},
        {"thumbscaling", "NONE", "NONE"},  {"thumbmargins", "4,3,2,1", "4,3,2,1"}, {"x1", "5", "5"},
    };
    for (const Row& row : rows)
    {
        group.Set(row.key, row.value);
        EXPECT_EQ(group.Get(row.key), row.answer) << row.key << "=" << row.value;
    }
    EXPECT_EQ(group.GetUpdateRate(), 0);
    group.AddItem(new CRecordingItem(&m_Skin, &m_Window));
    std::unique_ptr<CItemGroupScroll> copy(static_cast<CItemGroupScroll*>(group.Duplicate()));
    for (const Row& row : rows)
        EXPECT_EQ(copy->Get(row.key), group.Get(row.key)) << row.key;
    EXPECT_EQ(copy->GetContainedItems().size(), 1u);
}

TEST_F(ScrollGroups, InsideAGroupTheThumbAndTheContentsStayInWindowCoordinates)
{
    CItemGroup* outer = new CItemGroup(&m_Skin, &m_Window);
    PlaceItem(outer, "50", "40", "120", "150");
    CItemGroupScroll* group = new CItemGroupScroll(&m_Skin, &m_Window);
    PlaceItem(group, "0", "20", "100", "100");
    group->Set("barelement", "bar");
    group->Set("thumbelement", "thumb");
    CRecordingItem* tall = new CRecordingItem(&m_Skin, &m_Window);
    PlaceItem(tall, "0", "0", "10", "300");
    group->AddItem(tall);
    outer->AddItem(group);
    m_Window.AddItem(outer);
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    EXPECT_EQ(group->GetThumbRect(), wxRect(140, 60, 10, 33));
    EXPECT_EQ(group->GetItemRect(), wxRect(0, 20, 100, 100));

    // A click on the bar through the outer group, 50 pixels below the bar's top.
    wxMouseEvent click = MouseEventAt(wxEVT_LEFT_DOWN, 141, 110, true);
    EXPECT_EQ(outer->OnLeftDown(click), EVENT_RESULT_REDRAW);
    EXPECT_EQ(group->GetThumbOffset(), 50 - 16);
    tall->m_Drawn.clear();
    m_Window.DrawItems();
    EXPECT_EQ(group->GetThumbRect(), wxRect(140, 60 + 34, 10, 33));
    EXPECT_EQ(tall->m_Drawn.at(0), wxRect(50, 60 - 102, 10, 300));   // content offset 34 * 3
}
