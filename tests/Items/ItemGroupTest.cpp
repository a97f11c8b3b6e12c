// Groups and copy groups in a window: children laid out against the group, shifted into
// window coordinates only for drawing and input, which children get which operations, and the
// grid of copies with their ids and substitutes.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RecordingItem.h"
#include "TestMain.h"
#include "tests/Skins/PixelText.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupCopy.h"
#include "Application/Items/ItemImage.h"
#include "Application/Windows/WindowContainer.h"

// Builds small trees of items in a 300 x 200 window and checks what a group passes down to its
// children and what it makes of their answers. Most tests add groups and children first, let the
// window's Initialize lay them out, draw, and then call the group's handlers directly with window
// points. Recording children note the rectangle and point they were given, so a test can compare
// an item's own rectangle with the shifted one it saw during a call. The copy group tests reuse
// this fixture, but fill the group with templates, from which Create makes the contained copies.
class ItemGroups : public ::testing::Test
{
protected:
    void SetUp() override { m_Window.SetDefaultWindowSize(wxSize(300, 200)); }

    // Positions and sizes are text, as in a skin, so a test can pass negative numbers or formulas.
    // The tests never delete the returned pointer; it serves only to look at the group after the
    // window has been given it.
    CItemGroup* AddGroup(const wxString& x1, const wxString& y1, const wxString& w, const wxString& h)
    {
        CItemGroup* group = new CItemGroup(&m_Skin, &m_Window);
        group->SetID("group");
        PlaceItem(group, x1, y1, w, h);
        m_Window.AddItem(group);
        return group;
    }
    // The child belongs to the group's list of owned items, so the pointer is good only until the
    // child is deleted with it. Add children before the window's Initialize, which is what gives
    // them their rectangles.
    CRecordingItem* AddChild(CItemGroup* group, const wxString& id, const wxString& x1, const wxString& y1,
                             const wxString& w = "20", const wxString& h = "20")
    {
        CRecordingItem* child = new CRecordingItem(&m_Skin, &m_Window);
        child->SetID(id);
        PlaceItem(child, x1, y1, w, h);
        group->AddItem(child);
        return child;
    }

    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
    // Declared after the skin because its initializer takes the skin's address; members are
    // destroyed in reverse order, so the window also goes before the skin it points to.
    CWindowContainer m_Window{"Groups", &m_Skin};
};

TEST_F(ItemGroups, ChildIsDrawnAndHitInWindowCoordinatesAndKeepsItsOwnRectangle)
{
    CItemGroup* group = AddGroup("100", "50", "100", "80");
    CRecordingItem* child = AddChild(group, "child", "10", "10");
    // Origins measure from the group's edges: 10 in from its right, 10 up from its bottom.
    CRecordingItem* corner = AddChild(group, "corner", "-30", "-30");
    corner->SetOrigin1(ALIGN_BOTTOM_RIGHT);
    CItemGroup* inner = new CItemGroup(&m_Skin, &m_Window);
    PlaceItem(inner, "40", "5", "50", "50");
    group->AddItem(inner);
    CRecordingItem* grandchild = AddChild(inner, "grandchild", "3", "4");
    ASSERT_TRUE(m_Window.Initialize(false));

    EXPECT_EQ(child->GetItemRect(), wxRect(10, 10, 20, 20));
    // The group is 100 x 80, so -30 from its bottom right corner gives x 100 - 30 = 70 and y 80 -
    // 30 = 50.
    EXPECT_EQ(corner->GetItemRect(), wxRect(70, 50, 20, 20));
    m_Window.DrawItems();
    ASSERT_EQ(child->m_Drawn.size(), 1u);
    EXPECT_EQ(child->m_Drawn[0], wxRect(110, 60, 20, 20));
    EXPECT_EQ(corner->m_Drawn.at(0), wxRect(170, 100, 20, 20));
    // Both groups' corners add up: x is 100 + 40 + 3 = 143 and y is 50 + 5 + 4 = 59.
    EXPECT_EQ(grandchild->m_Drawn.at(0), wxRect(143, 59, 20, 20));

    wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 115, 65);
    group->OnLeftDown(press);
    // One event object serves both right button calls: the recorder's kinds follow the handler
    // that was called, not the event's type.
    wxMouseEvent release = MouseEventAt(wxEVT_RIGHT_UP, 115, 65);
    group->OnRightDown(release);
    group->OnRightUp(release);
    ASSERT_EQ(child->Kinds(), "leftdown rightdown rightup");
    // The point reaches the child unchanged in window coordinates; it is the child's rectangle
    // that is moved for the length of the call. Shifting both would make the hit test miss.
    for (const CRecordingItem::Seen& seen : child->m_Seen)
    {
        EXPECT_EQ(seen.pos, wxPoint(115, 65)) << seen.kind;
        EXPECT_EQ(seen.rect, wxRect(110, 60, 20, 20)) << seen.kind;
    }
    // The press at (115, 65) lies outside the grandchild, yet it is passed on through the inner
    // group, with both shifts applied.
    EXPECT_EQ(grandchild->m_Seen.at(0).rect, wxRect(143, 59, 20, 20));
    // Afterwards every child is back in group coordinates.
    EXPECT_EQ(child->GetItemRect(), wxRect(10, 10, 20, 20));
    EXPECT_EQ(grandchild->GetItemRect(), wxRect(3, 4, 20, 20));
    // Only the corners of the enclosing groups count, 100 + 40 and 50 + 5; the item's own position
    // (3, 4) is not added.
    EXPECT_EQ(grandchild->ConvertToWindow(wxPoint(0, 0)), wxPoint(140, 55));
}

TEST_F(ItemGroups, EmptyGroupAnswersNothing)
{
    CItemGroup* group = AddGroup("0", "0", "50", "50");
    ASSERT_TRUE(m_Window.Initialize(false));
    wxBitmap bitmap = m_Window.DrawItems();
    // Fully transparent: a group paints nothing of its own.
    EXPECT_EQ(PixelText::At(bitmap, 10, 10), "0,0,0,0");
    wxMouseEvent event = MouseEventAt(wxEVT_LEFT_DOWN, 10, 10);
    wxKeyEvent key(wxEVT_KEY_UP);
    // With no child to answer, the result stays at its starting value. The event's type does not
    // matter here, so one object is passed to all the mouse handlers.
    EXPECT_EQ(group->OnMouseMove(event), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnLeftDown(event), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnLeftUp(event), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnLeftDoubleClick(event), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnMouseWheel(event), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnKeyUp(key), EVENT_RESULT_NONE);
    EXPECT_EQ(group->OnTimer(), EVENT_RESULT_NONE);
    // Filled beforehand to show that a question without a menu leaves the caller's title alone.
    wxString title = "kept";
    EXPECT_EQ(group->GetContextMenu(wxPoint(10, 10), title), nullptr);
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(group->GetToolTip(wxPoint(10, 10)), nullptr);
    EXPECT_EQ(group->GetSmartHideStatus(), SMART_HIDE_DONT_CARE);
    EXPECT_FALSE(group->RedrawOnMonthChange());
}

TEST_F(ItemGroups, HiddenChildGetsTimersTooltipsAndMenuQuestionsButNoInput)
{
    CItemGroup* group = AddGroup("100", "50", "100", "80");
    CRecordingItem* hidden = AddChild(group, "hidden", "10", "10");
    // Hidden before Initialize, so the layout already treats it as hidden and gives it no size.
    hidden->SetVisible(false);
    hidden->m_MenuTitle = "Hidden's";
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.DrawItems();
    EXPECT_TRUE(hidden->m_Drawn.empty());

    // The group's top left corner, which is where the hidden child's empty rectangle ends up.
    wxMouseEvent event = MouseEventAt(wxEVT_LEFT_DOWN, 100, 50);
    wxKeyEvent key(wxEVT_KEY_UP);
    group->OnMouseMove(event);
    group->OnLeftDown(event);
    group->OnLeftUp(event);
    group->OnRightDown(event);
    group->OnRightUp(event);
    group->OnLeftDoubleClick(event);
    group->OnMouseWheel(event);
    group->OnKeyUp(key);
    group->OnTimer();
    group->AddTooltips();
    wxString title;
    // A hidden item lays out as an empty rectangle at the group's corner.
    std::unique_ptr<wxMenu> menu(group->GetContextMenu(wxPoint(100, 50), title));
    // None of the mouse and key calls above left a trace; only the timer and the tooltip call got
    // through.
    EXPECT_EQ(hidden->Kinds(), "timer addtooltips");
    EXPECT_EQ(menu, nullptr);   // its empty rectangle holds no point
    EXPECT_EQ(hidden->GetTooltipCount(), 1u);
    group->ClearTooltips();
    EXPECT_EQ(hidden->GetTooltipCount(), 0u);

    // Given a rectangle again, the hidden child is asked for its menu by its shifted rectangle.
    hidden->SetItemRect(wxRect(10, 10, 20, 20));
    // The caller owns the returned menu, hence the smart pointer. The child is still hidden: a
    // rectangle that holds the point is all the menu question needs.
    menu.reset(group->GetContextMenu(wxPoint(115, 65), title));
    EXPECT_NE(menu, nullptr);
    EXPECT_EQ(title, "Hidden's");
    EXPECT_EQ(hidden->m_Seen.back().rect, wxRect(110, 60, 20, 20));
}

TEST_F(ItemGroups, DoubleClicksAndWheelTurnsReachOnlyTheChildrenUnderThePointer)
{
    CItemGroup* group = AddGroup("100", "50", "100", "80");
    // In group coordinates this one spans 0 to 49 and the next 20 to 69, so they overlap at (30,
    // 30), while the third starts at 60.
    CRecordingItem* first = AddChild(group, "first", "0", "0", "50", "50");
    CRecordingItem* second = AddChild(group, "second", "20", "20", "50", "50");
    CRecordingItem* away = AddChild(group, "away", "60", "60", "10", "10");
    first->m_Answers["wheel"] = EVENT_RESULT_SKIP;
    second->m_Answers["wheel"] = EVENT_RESULT_REDRAW;
    second->m_Answers["double"] = EVENT_RESULT_OVER_ITEM;
    ASSERT_TRUE(m_Window.Initialize(false));

    wxMouseEvent wheel = MouseEventAt(wxEVT_MOUSEWHEEL, 130, 80, false, 120);   // group point (30, 30)
    // Both children under the pointer are asked, and the redraw answer wins over the skip from the
    // first one.
    EXPECT_EQ(group->OnMouseWheel(wheel), EVENT_RESULT_REDRAW);
    wxMouseEvent dbl = MouseEventAt(wxEVT_LEFT_DCLICK, 130, 80);
    EXPECT_EQ(group->OnLeftDoubleClick(dbl), EVENT_RESULT_OVER_ITEM);
    EXPECT_EQ(first->Kinds(), "wheel double");
    EXPECT_EQ(second->Kinds(), "wheel double");
    EXPECT_EQ(away->Kinds(), "");
    // Presses go to every visible child; each tests the point itself.
    wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 130, 80);
    group->OnLeftDown(press);
    EXPECT_EQ(away->Kinds(), "leftdown");
}

TEST_F(ItemGroups, QuestionsCombineTheChildrensAnswers)
{
    // The three lists run in parallel: entry i of each sets up child i. The second and third rows
    // give the smart hide answers in opposite order, to show that a no beats a yes wherever it
    // stands, and a yes beats only "don't care". One true is enough for the month question, and
    // the timer gives the stronger of the two results.
    struct Row
    {
        std::vector<eSmartHideStatus> hide;
        std::vector<bool> month;
        std::vector<eEventResult> timer;
        eSmartHideStatus hideAnswer;
        bool monthAnswer;
        eEventResult timerAnswer;
    } rows[] = {
        {{SMART_HIDE_DONT_CARE, SMART_HIDE_YES}, {false, false}, {EVENT_RESULT_SKIP, EVENT_RESULT_NONE},
         SMART_HIDE_YES, false, EVENT_RESULT_SKIP},
        {{SMART_HIDE_YES, SMART_HIDE_NO}, {false, true}, {EVENT_RESULT_REDRAW, EVENT_RESULT_REDRAW_EVERYTHING},
         SMART_HIDE_NO, true, EVENT_RESULT_REDRAW_EVERYTHING},
        {{SMART_HIDE_NO, SMART_HIDE_YES}, {true, false}, {EVENT_RESULT_NONE, EVENT_RESULT_NONE}, SMART_HIDE_NO,
         true, EVENT_RESULT_NONE},
        {{SMART_HIDE_DONT_CARE, SMART_HIDE_DONT_CARE}, {false, false}, {EVENT_RESULT_OVER_ITEM, EVENT_RESULT_NONE},
         SMART_HIDE_DONT_CARE, false, EVENT_RESULT_OVER_ITEM},
    };
    for (const Row& row : rows)
    {
        // Neither added to the window nor initialized, since these questions need no layout. It
        // owns its children, so each row starts afresh.
        CItemGroup group(&m_Skin, &m_Window);
        for (size_t i = 0; i < row.hide.size(); ++i)
        {
            CRecordingItem* child = new CRecordingItem(&m_Skin, &m_Window);
            child->m_SmartHide = row.hide[i];
            child->m_MonthChange = row.month[i];
            child->m_Answers["timer"] = row.timer[i];
            child->SetVisible(i == 0);   // timers reach hidden children too
            group.AddItem(child);
        }
        EXPECT_EQ(group.GetSmartHideStatus(), row.hideAnswer);
        EXPECT_EQ(group.RedrawOnMonthChange(), row.monthAnswer);
        EXPECT_EQ(group.OnTimer(), row.timerAnswer);
    }
}

TEST_F(ItemGroups, FindDuplicateAndRemoveWalkTheTree)
{
    CItemGroup* group = AddGroup("0", "0", "100", "100");
    CItemGroup* inner = new CItemGroup(&m_Skin, &m_Window);
    inner->SetID("inner");
    group->AddItem(inner);
    CRecordingItem* deep = AddChild(inner, "twin", "1", "1");
    CRecordingItem* shallow = AddChild(group, "twin", "2", "2");
    EXPECT_EQ(m_Window.FindItem("group"), group);
    // The inner group was added before the shallow twin, so its contents are searched first.
    EXPECT_EQ(m_Window.FindItem("twin"), deep);   // depth first: the grandchild comes first
    EXPECT_EQ(group->FindID("Twin"), nullptr);   // ids compare exactly
    EXPECT_EQ(deep->GetParent(), inner);

    // The copy is not added to the window, so the test must own it.
    std::unique_ptr<CItemGroup> copy(static_cast<CItemGroup*>(group->Duplicate()));
    ASSERT_EQ(copy->GetContainedItems().size(), 2u);
    CItemGroup* copiedInner = dynamic_cast<CItemGroup*>(copy->GetContainedItems()[0].get());
    ASSERT_NE(copiedInner, nullptr);
    // Parents have to be set anew at each level; a copied child still pointing at the old group
    // would be shifted by the wrong corner.
    EXPECT_EQ(copiedInner->GetParent(), copy.get());
    ASSERT_EQ(copiedInner->GetContainedItems().size(), 1u);
    EXPECT_NE(copiedInner->GetContainedItems()[0].get(), deep);
    EXPECT_EQ(copiedInner->GetContainedItems()[0]->GetParent(), copiedInner);
    EXPECT_NE(copiedInner->GetContainedItems()[0]->GetGUID(), deep->GetGUID());

    // Removing hands the item back without deleting it, so the caller must take ownership, as the
    // next line does. That also keeps the pointer valid for the second, failing removal.
    EXPECT_TRUE(group->RemoveItem(shallow));
    std::unique_ptr<CItem> owned(shallow);
    EXPECT_EQ(shallow->GetParent(), nullptr);
    EXPECT_FALSE(group->RemoveItem(shallow));
    EXPECT_EQ(group->GetContainedItems().size(), 1u);
    // Deletes the inner group and the deep twin with it; their pointers must not be used after
    // this.
    group->DeleteAllItems();
    EXPECT_TRUE(group->GetContainedItems().empty());
}

TEST_F(ItemGroups, TooltipsStayRelativeToTheGroup)
{
    CItemGroup* group = AddGroup("100", "50", "100", "80");
    CItemImage* image = new CItemImage(&m_Skin, &m_Window);
    PlaceItem(image, "10", "10", "20", "20");
    image->Set("tooltipHeader", "Inside");
    image->Set("tooltip", "Plain");
    group->AddItem(image);
    ASSERT_TRUE(m_Window.Initialize(false));
    // The plain tooltip lands at the child's place in the window...
    ASSERT_EQ(m_Window.GetStandardTooltips().size(), 1u);
    EXPECT_EQ(m_Window.GetStandardTooltips()[0].rect, wxRect(110, 60, 20, 20));
    // ... while the rich one is kept relative to the group, which moves the point instead.
    group->AddTooltips();
    // The group subtracts its corner from the point: (115, 65) becomes (15, 15), inside the
    // image's (10, 10, 20, 20).
    TooltipClient* client = group->GetToolTip(wxPoint(115, 65));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->rect, wxRect(10, 10, 20, 20));
    // This point would hit if it were compared without the shift; shifted, it is (-85, -35).
    EXPECT_EQ(group->GetToolTip(wxPoint(15, 15)), nullptr);
}

TEST_F(ItemGroups, SkinRectanglesFrameEachChild)
{
    m_Context.m_Config.AddSkinRectangles.Set("", "", true);
    CItemGroup* group = AddGroup("100", "50", "100", "80");
    AddChild(group, "child", "10", "10");
    ASSERT_TRUE(m_Window.Initialize(false));
    wxBitmap bitmap = m_Window.DrawItems();
    EXPECT_EQ(PixelText::At(bitmap, 110, 60), "255,0,255,255");
    // The frame's last pixel: 110 + 20 - 1 = 129 and 60 + 20 - 1 = 79.
    EXPECT_EQ(PixelText::At(bitmap, 129, 79), "255,0,255,255");
    // The frame is an outline only, and the recording child paints nothing inside it.
    EXPECT_EQ(PixelText::At(bitmap, 115, 65), "0,0,0,0");
}

// ---- Copy groups ---------------------------------------------------------------------------------

class CopyGroups : public ItemGroups
{
protected:
    // The counts are passed as text because they may be formulas, worked out when the copies are
    // made.
    CItemGroupCopy* AddCopyGroup(const wxString& across, const wxString& down)
    {
        CItemGroupCopy* group = new CItemGroupCopy(&m_Skin, &m_Window);
        group->SetID("grid");
        PlaceItem(group, "10", "20", "200", "100");
        group->Set("xcount", across);
        group->Set("ycount", down);
        m_Window.AddItem(group);
        return group;
    }
    // Joins the ids in stored order, so one comparison checks the number, the naming and the order
    // of the copies.
    static std::string Ids(const CItemGroup* group)
    {
        std::string ids;
        for (const std::unique_ptr<CItem>& item : group->GetContainedItems())
            ids += (ids.empty() ? "" : " ") + item->GetID().ToStdString();
        return ids;
    }
};

TEST_F(CopyGroups, ThreeByTwoGridGivesIdsRowByRowWithTheirCellSubstitutes)
{
    CItemGroupCopy* grid = AddCopyGroup("1+2", "2");
    CRecordingItem* cell = new CRecordingItem(&m_Skin, &m_Window);
    cell->SetID("cell");
    // The substitutes count from 0 while the ids count from 1: cell.3.2 is made with 2 and 1,
    // which puts it at (2 * 30, 1 * 15) = (60, 15).
    PlaceItem(cell, "#XCOUNT#*30", "#YCOUNT#*15", "20", "10");
    grid->AddItem(cell);
    ASSERT_TRUE(m_Window.Initialize(false));

    EXPECT_EQ(Ids(grid), "cell.1.1 cell.2.1 cell.3.1 cell.1.2 cell.2.2 cell.3.2");
    const wxRect expected[] = {{0, 0, 20, 10},  {30, 0, 20, 10},  {60, 0, 20, 10},
                               {0, 15, 20, 10}, {30, 15, 20, 10}, {60, 15, 20, 10}};
    const CItemArray& copies = grid->GetContainedItems();
    ASSERT_EQ(copies.size(), 6u);
    for (size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_EQ(copies[i]->GetItemRect(), expected[i]) << copies[i]->GetID();
        EXPECT_EQ(copies[i]->GetParent(), grid);
    }
    // The substitute is written into the copy's text when the copy is made, but the formula itself
    // is kept. Later changes to the substitutes therefore cannot move this copy.
    EXPECT_EQ(copies[5]->Get("x1"), "2*30");
    EXPECT_EQ(grid->Get("xcount"), "3");
    EXPECT_EQ(grid->Get("ycount"), "2");
    // The substitutes keep the last cell's values.
    EXPECT_EQ(m_Window.GetSubstitutes().at("XCOUNT"), "2");
    EXPECT_EQ(m_Window.GetSubstitutes().at("YCOUNT"), "1");
    // Only the copies are drawn, moved by the group's corner; the template is not.
    m_Window.DrawItems();
    EXPECT_TRUE(cell->m_Drawn.empty());
    // Copy 4 is cell.2.2 at (30, 15) in the group; the group's corner (10, 20) brings it to (40,
    // 35).
    EXPECT_EQ(static_cast<CRecordingItem*>(copies[4].get())->m_Drawn.at(0), wxRect(40, 35, 20, 10));
    EXPECT_EQ(m_Window.FindItem("cell.3.2"), copies[5].get());
    EXPECT_EQ(m_Window.FindItem("cell"), nullptr);   // templates are not searched
}

TEST_F(CopyGroups, SeveralTemplatesRepeatInTemplateOrderWithinACell)
{
    CItemGroupCopy* grid = AddCopyGroup("2", "1");
    for (const char* id : {"day", "mark"})
    {
        CRecordingItem* item = new CRecordingItem(&m_Skin, &m_Window);
        item->SetID(id);
        PlaceItem(item, "0", "0", "1", "1");
        grid->AddItem(item);
    }
    // Called directly, without the window's Initialize: ids and order need no layout.
    grid->Create(false);
    EXPECT_EQ(Ids(grid), "day.1.1 mark.1.1 day.2.1 mark.2.1");
    ASSERT_EQ(grid->GetTemplates().size(), 2u);

    // Removing works on the templates: the copies go at the next Create.
    CItem* mark = grid->GetTemplates()[1].get();
    // A copy is a contained item but not a template, so it is refused and stays where it is.
    EXPECT_FALSE(grid->RemoveItem(grid->GetContainedItems()[0].get()));
    ASSERT_TRUE(grid->RemoveItem(mark));
    std::unique_ptr<CItem> owned(mark);
    EXPECT_EQ(mark->GetParent(), nullptr);
    grid->Create(false);
    EXPECT_EQ(Ids(grid), "day.1.1 day.2.1");
}

TEST_F(CopyGroups, CountsTakeEffectAtTheNextCreateAndBadCountsGiveNoCopies)
{
    CItemGroupCopy* grid = AddCopyGroup("2", "1");
    CRecordingItem* cell = new CRecordingItem(&m_Skin, &m_Window);
    cell->SetID("c");
    grid->AddItem(cell);
    grid->Create(false);
    EXPECT_EQ(grid->GetContainedItems().size(), 2u);
    // The key is accepted in capitals too. Setting only stores the new formula; until Create runs,
    // reading the count gives the old number.
    grid->Set("XCOUNT", "1+2");
    EXPECT_EQ(grid->Get("xcount"), "2");
    grid->Create(false);
    EXPECT_EQ(grid->Get("xcount"), "3");
    EXPECT_EQ(grid->GetContainedItems().size(), 3u);

    // Zero, negative and unreadable counts quietly give an empty grid. 1000 by 1000 is a valid
    // number of cells but too many, so it is refused as a whole, with a warning, rather than cut
    // down.
    struct Row
    {
        const char* across;
        const char* down;
        bool warned;
    } rows[] = {{"0", "3", false}, {"-2", "3", false}, {"3", "nonsense", false}, {"1000", "1000", true}};
    for (const Row& row : rows)
    {
        // A new capture for each row, so that a warning from one row cannot count for another.
        CLogCapture log;
        grid->Set("xcount", row.across);
        grid->Set("ycount", row.down);
        grid->Create(false);
        // The three copies made above are gone as well: a Create that makes nothing still clears
        // the old ones.
        EXPECT_TRUE(grid->GetContainedItems().empty()) << row.across << " x " << row.down;
        log.Flush();
        EXPECT_EQ(log.Contains("asks for 1000000 copies"), row.warned) << row.across;
    }
}

TEST_F(CopyGroups, DuplicateMakesTheSameCopies)
{
    CItemGroupCopy* grid = AddCopyGroup("2", "2");
    CRecordingItem* cell = new CRecordingItem(&m_Skin, &m_Window);
    cell->SetID("cell");
    PlaceItem(cell, "#XCOUNT#*10", "#YCOUNT#*10", "5", "5");
    grid->AddItem(cell);
    ASSERT_TRUE(m_Window.Initialize(false));

    std::unique_ptr<CItemGroupCopy> copy(static_cast<CItemGroupCopy*>(grid->Duplicate()));
    // The copies are already there before any Create is called on the duplicate.
    EXPECT_EQ(Ids(copy.get()), Ids(grid));
    EXPECT_EQ(copy->Get("xcount"), "2");
    ASSERT_EQ(copy->GetTemplates().size(), 1u);
    EXPECT_EQ(copy->GetTemplates()[0]->GetParent(), copy.get());
    EXPECT_EQ(copy->GetContainedItems()[3]->GetParent(), copy.get());
    // The duplicate is not in the window, so the layout steps are called by hand, with the
    // window's 300 x 200 as the space. Creating again must replace the four copies, not add four
    // more.
    copy->Create(false);
    copy->CalculateWidth();
    copy->CalculateHeight();
    copy->CalculateX(300, nullptr);
    copy->CalculateY(200, nullptr);
    copy->Initialize(wxSize(300, 200));
    EXPECT_EQ(Ids(copy.get()), Ids(grid));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(copy->GetContainedItems()[i]->GetItemRect(), grid->GetContainedItems()[i]->GetItemRect()) << i;
}
