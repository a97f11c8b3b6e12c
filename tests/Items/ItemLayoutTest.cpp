// The item base in a window: coordinate expressions with origins, relative corners and extra
// areas; a window sized by its items; alignment; attributes by key; copies and tooltips.
#include <gtest/gtest.h>

#include "ItemFixture.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
struct Place
{
    wxString x1, x2, w;
    const char* origin1 = "TOP-LEFT";
    const char* origin2 = "TOP-LEFT";
    const char* extra = "0,0,0,0";
};

CTestItem* MakeItem(CWindowContainer& window, const wxString& id, const Place& place)
{
    CTestItem* item = new CTestItem(window.GetSkin(), &window);
    item->SetID(id);
    item->Set("x1", place.x1);
    item->Set("x2", place.x2);
    item->Set("w", place.w);
    item->Set("y1", "0");
    item->Set("h", "10");
    item->Set("origin1", place.origin1);
    item->Set("origin2", place.origin2);
    item->Set("extraarea", place.extra);
    window.AddItem(item);
    return item;
}
}   // namespace

class ItemLayout : public ::testing::Test
{
protected:
    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
};

TEST_F(ItemLayout, CornersResolveByOriginRelativeFlagAndThePreviousBox)
{
    struct Row
    {
        const char* name;
        int windowWidth;   // -1: the window has none
        bool hasPrevious;
        Place previous;
        Place item;
        int x;
        int width;
        int windowAfter;
    } rows[] = {
        {"x1 and w", 200, false, {}, {"10", "", "50"}, 10, 50, 200},
        {"from the right edge", 200, false, {}, {"-10", "", "5", "TOP-RIGHT"}, 190, 5, 200},
        {"from the centre", 200, false, {}, {"-10", "", "5", "TOP-CENTER"}, 90, 5, 200},
        {"a substitute of the window's width", 200, false, {}, {"#WIDTH#-20", "", "5"}, 180, 5, 200},
        {"relative to the previous right edge and its extra area", 200, true, {"20", "90", "", "TOP-LEFT", "TOP-LEFT",
         "0,0,10,0"}, {"5r", "", "5", "TOP-RIGHT"}, 105, 5, 200},
        {"relative to the previous left edge less its extra area", 200, true, {"20", "90", "", "TOP-LEFT", "TOP-LEFT",
         "4,0,10,0"}, {"5r", "", "5"}, 21, 5, 200},
        {"relative to the previous centre", 200, true, {"20", "60", ""}, {"0r", "", "4", "TOP-CENTER"}, 40, 4, 200},
        {"x1 and x2 give w", 200, false, {}, {"0", "100", ""}, 0, 100, 200},
        {"x2 decides when both x2 and w are given", 200, false, {}, {"0", "-50", "30", "TOP-LEFT", "TOP-RIGHT"}, 0,
         150, 200},
        {"a window without width holds a right-anchored item", -1, false, {}, {"0", "-10", "100", "TOP-LEFT",
         "TOP-RIGHT"}, 0, 100, 110},
        {"a window without width and a right extra area", -1, false, {}, {"10", "", "50", "TOP-LEFT", "TOP-LEFT",
         "0,0,7,0"}, 10, 50, 67},
    };
    for (const Row& row : rows)
    {
        CWindowContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(row.windowWidth, 40));
        if (row.hasPrevious)
            MakeItem(window, "previous", row.previous);
        CTestItem* item = MakeItem(window, "item", row.item);
        ASSERT_TRUE(window.Initialize(false)) << row.name;
        EXPECT_EQ(item->GetItemRect().x, row.x) << row.name;
        EXPECT_EQ(item->GetItemRect().width, row.width) << row.name;
        EXPECT_EQ(window.GetSize().x, row.windowAfter) << row.name;
    }
}

TEST_F(ItemLayout, WidthIsDerivedOnlyFromCornersOfTheSameKind)
{
    struct Row
    {
        Place place;
        bool wValid;
        int w;
    } rows[] = {
        {{"0", "100", ""}, true, 100},
        {{"0r", "100", ""}, false, 0},
        {{"0", "-5", "", "TOP-LEFT", "TOP-RIGHT"}, false, 0},
        {{"10", "", "50"}, true, 50},
    };
    for (const Row& row : rows)
    {
        CWindowContainer window("Calendar", &m_Skin);
        CTestItem* item = MakeItem(window, "item", row.place);
        item->Create(false);
        EXPECT_EQ(item->CalculateWidth(), row.w) << row.place.x1 << " " << row.place.x2;
        EXPECT_EQ(item->GetPosition().valid[ItemPosition::W], row.wValid) << row.place.x1 << " " << row.place.x2;
    }
}

TEST_F(ItemLayout, UnresolvedAndHiddenItems)
{
    CLogCapture log;
    CWindowContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CTestItem* first = MakeItem(window, "first", {"5r", "", "10"});
    CTestItem* hidden = MakeItem(window, "hidden", {"20", "", "10", "TOP-LEFT", "TOP-LEFT", "3,4,0,0"});
    hidden->Set("visible", "0");
    ASSERT_TRUE(window.Initialize(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("The item \"first\" has invalid x1 (5r).")) << log.All();
    EXPECT_EQ(first->GetItemRect().x, 5);   // the evaluated offset
    EXPECT_EQ(hidden->GetItemRect(), wxRect(3, 4, 0, 0));
    EXPECT_EQ(window.GetSubstitutes().at("#ID#"), "hidden");   // every item registers its id
}

TEST_F(ItemLayout, WindowWithoutSizeFallsBackToTheDefaultSize)
{
    CLogCapture log;
    CWindowContainer window("Empty", &m_Skin);
    window.SetDefaultWindowSize(wxSize(-1, -1));
    ASSERT_TRUE(window.Initialize(false));
    log.Flush();
    EXPECT_EQ(window.GetSize(), wxSize(200, 200));
    EXPECT_TRUE(log.Contains("Window \"Empty\" doesn't have any width. Using the default value.")) << log.All();
    EXPECT_TRUE(log.Contains("Window \"Empty\" doesn't have any height. Using the default value.")) << log.All();
}

TEST(ItemAlign, PlacesInOrAtTheTarget)
{
    struct Row
    {
        int align;
        wxRect target;
        wxSize size;
        wxPoint corner;
    } rows[] = {
        {ALIGN_CENTER, {40, 40, 0, 0}, {10, 6}, {35, 37}},
        {ALIGN_CENTER, {0, 0, 100, 50}, {10, 6}, {45, 22}},
        {ALIGN_BOTTOM_RIGHT, {40, 40, 0, 0}, {10, 6}, {30, 34}},
        {ALIGN_TOP_LEFT, {40, 40, 0, 0}, {10, 6}, {40, 40}},
        {ALIGN_CENTER_RIGHT, {0, 0, 100, 50}, {10, 6}, {90, 22}},
        {ALIGN_BOTTOM_CENTER, {10, 20, 100, 50}, {11, 7}, {55, 63}},   // halves truncated one by one
        {ALIGN_TOP_RIGHT, {0, 0, 100, 50}, {120, 6}, {-20, 0}},
        {3, {5, 6, 100, 50}, {10, 6}, {5, 6}},                         // not an alignment
    };
    for (const Row& row : rows)
        EXPECT_EQ(CItem::AlignCoords(eAlign(row.align), row.target, row.size), row.corner) << row.align;
}

TEST(ItemEventResult, CombiningKeepsTheLarger)
{
    struct Row
    {
        eEventResult a, b, combined;
    } rows[] = {
        {EVENT_RESULT_SKIP, EVENT_RESULT_REDRAW, EVENT_RESULT_REDRAW},
        {EVENT_RESULT_REDRAW_EVERYTHING, EVENT_RESULT_NONE, EVENT_RESULT_REDRAW_EVERYTHING},
        {EVENT_RESULT_OVER_ITEM, EVENT_RESULT_OVER_ITEM, EVENT_RESULT_OVER_ITEM},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CItem::CombineEventResult(row.a, row.b), row.combined);
}

TEST_F(ItemLayout, AttributesByKey)
{
    CTestItem item(&m_Skin, nullptr);
    item.SetID("it");
    struct Row
    {
        const char* key;
        const char* value;
        const char* getKey;
        const char* answer;
        const char* warning;   // logged, or null for none
    } rows[] = {
        {"X1", "12", "x1", "12", nullptr},
        {"W", "20", "w", "20", nullptr},
        {"origin1", "center", "ORIGIN1", "CENTER", nullptr},
        {"origin2", "sideways", "origin2", "TOP-LEFT", "Unknown align: SIDEWAYS"},
        {"visible", "0", "visible", "0", nullptr},
        {"visible", "-1", "visible", "1", nullptr},
        {"extraarea", "1,2,3,4", "extraarea", "1,2,3,4", nullptr},
        {"extraarea", "9,9", "extraarea", "1,2,3,4", "The extra area of the item \"it\" needs four values"},
        {"colour", "red", "colour", "", "Unknown field (colour) for item (it)."},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        item.Set(row.key, row.value);
        EXPECT_EQ(item.Get(row.getKey), row.answer) << row.key;
        log.Flush();
        if (row.warning)
            EXPECT_TRUE(log.Contains(row.warning)) << row.key << "=" << row.value << ": " << log.All();
        else
            EXPECT_EQ(log.Count("WARNING"), 0) << row.key << ": " << log.All();
    }
    CLogCapture quiet;
    EXPECT_EQ(item.Get("showmonth"), "");
    quiet.Flush();
    EXPECT_EQ(quiet.Lines().size(), 0u) << quiet.All();
}

TEST_F(ItemLayout, ScriptWidthGivesWayToTheSkinOnRecalculationButCornersStay)
{
    CWindowContainer window("Calendar", &m_Skin);
    CTestItem* item = new CTestItem(&m_Skin, &window);
    window.AddItem(item);
    item->SetWRaw("30");
    item->SetW("30");
    item->SetX1Raw("0");
    item->SetX1("0");
    item->Set("W", "20");
    item->Set("x1", "7");
    item->Create(false);
    EXPECT_EQ(item->GetPosition().value[ItemPosition::W], 20);
    item->Create(true);
    EXPECT_EQ(item->GetPosition().value[ItemPosition::W], 30);
    EXPECT_EQ(item->GetPosition().value[ItemPosition::X1], 7);
}

TEST_F(ItemLayout, CopiesHaveTheCoordinatesButTheirOwnGuidAndNoTooltips)
{
    CTestItem source(&m_Skin, nullptr);
    source.Set("x1", "3");
    source.Set("y2", "9r");
    source.SetExtraArea(CUtil::ParseInts("1,1,1,1"));
    source.AddTooltipItem(new TooltipClient(wxRect(0, 0, 5, 5), nullptr));
    std::unique_ptr<CItem> copy(source.Duplicate());
    EXPECT_EQ(copy->Get("x1"), "3");
    EXPECT_EQ(copy->Get("y2"), "9r");
    EXPECT_EQ(copy->Get("extraarea"), "1,1,1,1");
    EXPECT_NE(copy->GetGUID(), source.GetGUID());
    EXPECT_FALSE(copy->GetGUID().empty());
    EXPECT_EQ(copy->GetTooltipCount(), 0u);
    EXPECT_EQ(source.GetTooltipCount(), 1u);
}

TEST_F(ItemLayout, TheSmallestTooltipUnderThePointerWins)
{
    CTestItem item;
    item.AddTooltipItem(new TooltipClient(wxRect(0, 0, 100, 100), nullptr));
    item.AddTooltipItem(new TooltipClient(wxRect(10, 10, 20, 20), nullptr));
    item.AddTooltipItem(new TooltipClient(wxRect(50, 50, 20, 20), nullptr));
    item.AddTooltipItem(new TooltipClient(wxRect(10, 10, 20, 20), nullptr));
    TooltipClient* inner = item.GetToolTip(wxPoint(15, 15));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->rect, wxRect(10, 10, 20, 20));
    EXPECT_EQ(inner, item.GetToolTip(wxPoint(29, 29)));   // the earlier of two equal ones
    EXPECT_EQ(item.GetToolTip(wxPoint(5, 5))->rect, wxRect(0, 0, 100, 100));
    EXPECT_EQ(item.GetToolTip(wxPoint(200, 5)), nullptr);
    item.ClearTooltips();
    EXPECT_EQ(item.GetTooltipCount(), 0u);
}

TEST_F(ItemLayout, ChildrenMoveIntoWindowCoordinatesThroughTheirParents)
{
    CTestItem outer, inner, child;
    outer.SetItemRect(wxRect(100, 200, 50, 50));
    inner.SetItemRect(wxRect(10, 20, 30, 30));
    inner.SetParent(&outer);
    child.SetParent(&inner);
    child.SetItemRect(wxRect(1, 2, 3, 4));
    EXPECT_EQ(child.ConvertToWindow(wxPoint(1, 2)), wxPoint(111, 222));
    EXPECT_EQ(outer.ConvertToWindow(wxPoint(5, 5)), wxPoint(5, 5));
    {
        CItemRectOffset offset(&inner, &child, 7);
        EXPECT_EQ(child.GetItemRect(), wxRect(11, 15, 3, 4));
    }
    EXPECT_EQ(child.GetItemRect(), wxRect(1, 2, 3, 4));
}

TEST_F(ItemLayout, MonthSettingsCountFromTheDisplayedMonth)
{
    struct CMonthItem : CTestItem
    {
        using CItem::GetDisplayDate;
    };
    m_Context.m_Month = wxDateTime(1, wxDateTime::Mar, 2026);
    struct Row
    {
        int month;
        bool absolute;
        wxDateTime::Month expectedMonth;
        int expectedYear;
    } rows[] = {
        {0, false, wxDateTime::Mar, 2026},  {1, false, wxDateTime::Apr, 2026}, {-3, false, wxDateTime::Dec, 2025},
        {12, false, wxDateTime::Mar, 2027}, {1, true, wxDateTime::Jan, 2026},  {12, true, wxDateTime::Dec, 2026},
    };
    for (const Row& row : rows)
    {
        const wxDateTime date = CMonthItem::GetDisplayDate(row.month, row.absolute);
        EXPECT_EQ(date.GetMonth(), row.expectedMonth) << row.month << " " << row.absolute;
        EXPECT_EQ(date.GetYear(), row.expectedYear) << row.month << " " << row.absolute;
        EXPECT_EQ(date.GetDay(), 1);
        EXPECT_EQ(date.GetHour(), 0);
    }
}

TEST_F(ItemLayout, EveryLayoutRunsTheInitializeAction)
{
    CWindowContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(10, 10));
    window.SetInitalizeAction(CUtil::ParseAction("init(#WINDOW#)"));
    ASSERT_TRUE(window.Initialize(false));
    ASSERT_TRUE(window.Initialize(true));
    EXPECT_EQ(m_Context.m_Run, (std::vector<wxString>{"init(TestSkin::Calendar)", "init(TestSkin::Calendar)"}));
}

TEST_F(ItemLayout, RecalculationFillsInSubstitutesThenSkinVariables)
{
    m_Skin.CreateVariableValue("", "gap", "7", "", "", "", false);
    m_Skin.CreateVariableValue("Calendar", "gap", "9", "", "", "", false);
    struct Row
    {
        const char* window;
        const char* raw;
        int x1;
    } rows[] = {
        {"Other", "%gap%+1", 8},      // the whole skin's value
        {"Calendar", "%gap%+1", 10},  // the window's own value first
        {"Other", "#WIDTH#-%gap%", 43},
    };
    for (const Row& row : rows)
    {
        CWindowContainer window(row.window, &m_Skin);
        window.SetDefaultWindowSize(wxSize(50, 50));
        CTestItem* item = new CTestItem(&m_Skin, &window);
        item->SetX1Raw(row.raw);
        item->SetWRaw("5");
        window.AddItem(item);
        ASSERT_TRUE(window.Initialize(true));
        EXPECT_EQ(item->GetItemRect().x, row.x1) << row.window << " " << row.raw;
    }
}

TEST_F(ItemLayout, TextElementsOfTheSkinMeasureAndFitText)
{
    CElementFont* font = new CElementFont("font");
    font->SetSize(12);
    ASSERT_TRUE(m_Skin.AddElement(font, true));
    AppearanceItem appearance;
    appearance.element = "font";
    const wxSize hello = CItem::GetElementSize(&m_Skin, &appearance, "Hello");
    EXPECT_GT(hello.x, 0);
    EXPECT_EQ(hello, font->CalculateTextSize("Hello", &appearance));

    // Room for "Hello" but not for "Hello world": the second word goes to a line of its own.
    FittedText* chain = nullptr;
    CLinkArray links;
    const wxSize size = CItem::FitMultilineString("Hello world", 0, font, font->CalculateTextSize("Hello w", nullptr).x,
                                                  0, 0, &chain, links);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->text, "Hello");
    EXPECT_EQ(chain->next->text, "world");
    EXPECT_EQ(chain->next->pos.y, font->GetHeight());
    EXPECT_EQ(size.y, 2 * font->GetHeight());
    delete chain;
}
