// The list engine without a window: rows made from templates and kept between rebuilds, their
// coordinates and substitutes, look-ups by id, separator keys and dropping the components of a
// calendar; and the due texts of the alarm list.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "Application/Calendar/ItemList.h"
#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Skins/Element.h"
#include "Application/Skins/ElementTextable.h"
#include "ListFixture.h"
#include "TestSkin.h"

namespace
{
// A list of three kinds whose rows the test appends itself.
class CTestList : public CItemList
{
public:
    explicit CTestList(CSkin* pSkin) : CItemList(pSkin, nullptr, 3) {}
    CItem* Duplicate() override { return new CTestList(this); }
    explicit CTestList(const CTestList* pSource) : CItemList(pSource) {}

    // Rebuilds with one row per (kind, id, indent).
    struct Spec
    {
        size_t kind;
        const char* id;
        int indent;
    };
    std::vector<CItemGroupItem*> Build(const std::vector<Spec>& specs)
    {
        ResetGroups();
        m_TooltipComponents.clear();
        std::vector<CItemGroupItem*> rows;
        for (const Spec& spec : specs)
        {
            CItemGroupItem* row = CreateGroupItem(spec.kind, spec.id);
            rows.push_back(row);
            if (!row)
                continue;
            row->SetItemID(spec.id);
            row->SetIndentCount(spec.indent);
            row->SetText(spec.id);
            AddGroupItem(row);
            m_TooltipComponents.push_back(nullptr);
        }
        return rows;
    }
};

// A text element of fixed metrics (6 pixels a character, lines 10 high) that counts the texts it
// measures.
class CCountingFont : public CElement, public IElementTextable
{
public:
    CCountingFont() : CElement("fixed") {}
    wxSize CalculateTextSize(const wxString& text, const AppearanceItem*) override
    {
        ++m_Measured;
        m_Texts.insert(text);
        return wxSize(int(text.length()) * 6, 10);
    }
    int GetHeight() override { return 10; }
    wxRect DrawText(CSkin*, wxString, wxBitmap&, const wxRect& targetArea, const AppearanceItem*, eLinkState,
                    bool) override
    {
        return targetArea;
    }
    int m_Measured = 0;
    std::set<wxString> m_Texts;
};

class ListEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (size_t kind = 0; kind < 2; ++kind)   // kind 2 has no template
        {
            auto* row = new CItemGroupItem(&m_Skin, nullptr, kind);
            row->SetID("item");
            m_List.SetGroupItem(kind, row);
        }
    }

    // The counting font, which the rows of kind 0 write in; null when the skin refuses it.
    CCountingFont* CountingFont()
    {
        auto* font = new CCountingFont();
        if (!m_Skin.AddElement(font, true))
            return nullptr;
        auto* look = new AppearanceItem();
        look->element = "fixed";
        m_List.GetAppearance().AddAppearanceItem(0ul, look);
        return font;
    }

    CTestSkin m_Skin;
    CTestList m_List{&m_Skin};
};
}   // namespace

TEST_F(ListEngineTest, RowsComeFromTemplatesAndAreKeptByIdAndKind)
{
    std::vector<CItemGroupItem*> first = m_List.Build({{0, "a", 0}, {1, "b", 0}, {2, "c", 0}, {0, "a", 0}});
    EXPECT_EQ(first[2], nullptr);   // no template for kind 2
    EXPECT_EQ(first[0]->GetID(), "item.1");
    EXPECT_EQ(first[1]->GetID(), "item.2");
    EXPECT_EQ(m_List.GetGroupItems().size(), 3u);

    // The first row of a key is kept and reused once; a second request gets a fresh copy (the
    // first build's second "a" row is gone by then, so its address may come back: not compared).
    std::vector<CItemGroupItem*> second = m_List.Build({{0, "a", 0}, {0, "a", 0}, {1, "x", 0}});
    EXPECT_EQ(second[0], first[0]);
    EXPECT_NE(second[1], first[0]);
    EXPECT_EQ(m_List.GetGroupItems().size(), 3u);
}

TEST_F(ListEngineTest, RowsStackWithTheirIndentDifferences)
{
    m_List.Set("x1", "0");
    m_List.Set("y1", "0");
    m_List.Set("x2", "100");
    m_List.Build({{0, "a", 0}, {0, "b", 2}, {0, "c", 1}});
    m_List.Create(false);
    const auto& rows = m_List.GetGroupItems();
    EXPECT_EQ(rows[0]->Get("x1"), "0");
    EXPECT_EQ(rows[0]->Get("y1"), "0");
    EXPECT_EQ(rows[1]->Get("x1"), "20r");
    EXPECT_EQ(rows[1]->Get("y1"), "0r");
    EXPECT_EQ(rows[2]->Get("x1"), "-10r");
    EXPECT_EQ(rows[2]->Get("x2"), "0r");

    // Without any row and without a bottom the list has no height.
    m_List.Build({});
    m_List.Create(false);
    m_List.CalculateX(200, nullptr);
    m_List.CalculateY(200, nullptr);
    EXPECT_EQ(m_List.GetTotalHeight(), 0);
}

TEST_F(ListEngineTest, FindIdAsksTheRowOfTheNumber)
{
    m_List.SetID("list");
    m_List.Build({{0, "a", 0}, {0, "b", 0}, {0, "c", 0}});
    EXPECT_EQ(m_List.FindID("item.1.1"), m_List.GetGroupItems()[1].get());
    EXPECT_EQ(m_List.FindID("name.1"), nullptr);
    EXPECT_EQ(m_List.FindID("list"), &m_List);
    EXPECT_EQ(m_List.FindID("list.5"), nullptr);
    EXPECT_EQ(m_List.FindID("name.x"), nullptr);
}

TEST_F(ListEngineTest, SeparatorKeysAndTheFirstSeparatorImageStays)
{
    EXPECT_EQ(m_List.Get("separator.padding"), "0,0,0,0");
    m_List.Set("separator.padding", "1,2,3,4");
    EXPECT_EQ(m_List.Get("Separator.Padding"), "1,2,3,4");
    m_List.Set("separator.padding", "1,2");
    EXPECT_EQ(m_List.Get("separator.padding"), "1,2,3,4");
    EXPECT_EQ(m_List.CreateGroupSeparator(), nullptr);

    auto* first = new CItemImage(&m_Skin, nullptr);
    first->SetID("first");
    m_List.SetSeparator(first, wxArrayInt());
    auto* second = new CItemImage(&m_Skin, nullptr);
    second->SetID("second");
    m_List.SetSeparator(second, wxArrayInt());
    std::unique_ptr<CItemGroupItem> separator(m_List.CreateGroupSeparator());
    ASSERT_TRUE(separator);
    ASSERT_TRUE(separator->GetSeparator());
    EXPECT_EQ(separator->GetSeparator()->GetID(), "first");
    ASSERT_EQ(separator->GetAppearance().size(), 1u);
    EXPECT_EQ(separator->GetAppearance()[0]->padding[3], 4);
}

TEST_F(ListEngineTest, ClearingACalendarDropsTheComponentsHeldOnlyByIt)
{
    wxFileConfig config;
    CCalendarHandler work(&config, "Work", "iCalendar Format");
    CCalendarHandler home(&config, "Home", "iCalendar Format");
    CalendarComponent onlyWork, both;
    onlyWork.handlers = {&work};
    both.handlers = {&work, &home};
    m_List.GetTooltipComponents() = {&onlyWork, nullptr, &both};
    m_List.ClearEvents("Work");
    EXPECT_EQ(m_List.GetTooltipComponents(), (CComponentArray{nullptr, &both}));
    EXPECT_TRUE(m_List.GetClearTime().IsValid());
    m_List.ClearEvents("");
    EXPECT_EQ(m_List.GetTooltipComponents(), (CComponentArray{nullptr}));
}

TEST(AlarmDueText, TimeLeftAndOverdue)
{
    CTestClock clock;
    clock.Set(LocalTime(2026, 12, 23, 10, 0));
    struct Case
    {
        int seconds;   // from now
        bool allDay;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {90 * 60, false, " (Due in 1 hour 30 minutes)"},
        {30, false, " (Due now)"},
        {-30, false, " (Due now)"},
        {-25 * 3600, false, " (Overdue 1 day 1 hour)"},
        {2 * 86400 + 60, false, " (Due in 2 days 1 minute)"},
        {-61, false, " (Overdue 1 minute)"},
        {5 * 3600, true, " (Due in 1 day)"},
        {-5 * 3600, true, ""},
        {2 * 86400, true, " (Due in 2 days)"},
        {-50 * 3600, true, " (Overdue 2 days)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CItemListAlarm::CreateDueText(CClock::Now() + wxTimeSpan::Seconds(c.seconds), c.allDay).ToStdString(),
                  c.expected)
            << c.seconds << (c.allDay ? " all day" : "");
}

TEST(AlarmListKeys, HeaderAndItemAppearancesStaySeparate)
{
    CTestSkin skin;
    CItemListAlarm list(&skin, nullptr);
    list.GetAppearance().AddAppearanceItem(ALARMLIST_ITEM_HEADER, new AppearanceItem);
    list.GetAppearance().AddAppearanceItem(ALARMLIST_ITEM_ITEM, new AppearanceItem);
    list.Set("Header.Color", "#112233");
    list.Set("item.color", "#445566");
    EXPECT_EQ(list.Get("header.color"), "#112233");
    EXPECT_EQ(list.Get("ITEM.color"), "#445566");
}

// Thousands of rows (a hostile calendar's day of 5,000 events): the list builds no more rows than
// could fill the tallest screen at the lowest row a skin gives, and lays out, measures and keeps
// only those that fill it.
TEST_F(ListEngineTest, ADayOfThousandsOfRowsLaysOutOnlyTheRowsThatFit)
{
    CCountingFont* font = CountingFont();
    ASSERT_TRUE(font);
    m_List.Set("x1", "0");
    m_List.Set("y1", "0");
    m_List.Set("x2", "200");
    std::vector<CTestList::Spec> specs;
    std::vector<std::string> ids;
    ids.reserve(5000);
    for (int i = 0; i < 5000; ++i)
        ids.push_back("event" + std::to_string(i));
    for (const std::string& id : ids)
        specs.push_back({0, id.c_str(), 0});
    m_List.Build(specs);
    EXPECT_LE(m_List.GetGroupItems().size(), CItemList::RowLimit());
    EXPECT_TRUE(m_List.RowsFull());

    m_List.Create(false);
    m_List.CalculateX(200, nullptr);
    m_List.CalculateY(-1, nullptr);
    const int shown = CItem::ShownHeightLimit();
    const size_t fit = size_t((shown + 9) / 10);   // rows of one line, 10 high
    EXPECT_EQ(m_List.GetGroupItems().size(), fit);
    EXPECT_EQ(m_List.GetTooltipComponents().size(), fit);
    EXPECT_GE(m_List.GetTotalHeight(), shown);
    EXPECT_LT(m_List.GetTotalHeight(), shown + 10);
    // Each kept row's text measured a few times, and no other.
    EXPECT_LE(font->m_Measured, int(8 * fit));
    EXPECT_EQ(m_List.GetGroupItems().back()->GetItemID(), wxString(ids[fit - 1]));

    // A list that takes its width from its rows (a tooltip's) measures no more of them.
    m_List.Build(specs);
    m_List.Create(false);
    m_List.SetMaxWidth(200);
    m_List.Set("x2", "");
    font->m_Texts.clear();
    m_List.CalculateX(-1, nullptr);
    EXPECT_TRUE(font->m_Texts.count(wxString(ids[fit - 1])));
    EXPECT_FALSE(font->m_Texts.count(wxString(ids[fit + 5])));
}

// A list that takes its width from its rows (a tooltip's) fits each row's text once: the fit
// made to find its width is the one the rows keep, as many measurements as a list of a fixed
// width makes.
TEST_F(ListEngineTest, AListSizedByItsRowsFitsEachTextOnce)
{
    CCountingFont* font = CountingFont();
    ASSERT_TRUE(font);
    const std::vector<CTestList::Spec> specs = {
        {0, "a text of many words that is far too long for the room it is given", 0},
        {0, "short", 0},
        {0, "another text of words that runs past the width of the list", 0}};
    auto measured = [&](bool sizedByRows) {
        m_List.Set("x1", "0");
        m_List.Set("y1", "0");
        // Sized by its rows: the right edge at the area's, whose width the rows give.
        m_List.Set("x2", sizedByRows ? "0" : "200");
        m_List.SetOrigin2(sizedByRows ? ALIGN_BOTTOM_RIGHT : ALIGN_TOP_LEFT);
        m_List.SetMaxWidth(sizedByRows ? 200 : -1);
        m_List.Build({});
        m_List.Build(specs);
        m_List.Create(false);
        font->m_Measured = 0;
        m_List.CalculateX(sizedByRows ? -1 : 200, nullptr);
        m_List.CalculateY(-1, nullptr);
        return font->m_Measured;
    };
    const int fixed = measured(false);
    ASSERT_GT(fixed, 3);
    EXPECT_EQ(measured(true), fixed);
}
