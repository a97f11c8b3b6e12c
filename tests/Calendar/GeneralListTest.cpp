// The general list: records made by the scripts' row keys, their rows, tooltips and progress
// bars.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "Application/Calendar/ItemListGeneral.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "CalendarFixture.h"
#include "LogCapture.h"

namespace
{
// Fills a general list through its text keys and checks the records, the rows made from them and
// the progress bars drawn. The constructor builds a 200 x 200 list with a template for each of
// three row kinds and hands it to the window. Tests write records with Set, call Lay to turn them
// into rows, then read the rows through Rows or from a drawn bitmap. Rows reflect the latest
// layout, so a test that changes the separator or a setting calls Lay again.
class GeneralListTest : public CalendarFixture
{
protected:
    GeneralListTest()
    {
        Text("font");
        m_Window = std::make_unique<CWindowContainer>("General", &m_Skin);
        m_List = new CItemListGeneral(&m_Skin, m_Window.get());
        m_List->SetID("list");
        m_List->SetX1("0");
        m_List->SetY1("0");
        m_List->SetW("200");
        m_List->SetH("200");
        m_List->CopyToRaw();
        m_Size = wxSize(200, 200);
        // The kind doubles as the template index that Rows prints: 0 for a header, 1 for an item,
        // 2 for the empty text.
        for (size_t kind : {GENERALLIST_ITEM_HEADER, GENERALLIST_ITEM_ITEM, GENERALLIST_ITEM_EMPTY})
        {
            m_List->SetGroupItem(kind, new CItemGroupItem(&m_Skin, m_Window.get(), kind));
            auto* look = new AppearanceItem;
            look->element = "font";
            m_List->GetAppearance().AddAppearanceItem(static_cast<unsigned long>(kind), look);
        }
        m_Window->AddItem(m_List);
    }
    void Lay() { LayOutItem(m_List, m_Size); }
    // The template index of each row ("sep" for a separator).
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const auto& row : m_List->GetGroupItems())
            rows.push_back(row->GetSeparator() ? "sep" : std::to_string(row->GetIndex()) + ":" + row->GetText().ToStdString());
        return rows;
    }

    CItemListGeneral* m_List = nullptr;   // owned by the window
};

TEST_F(GeneralListTest, RowKeysMakeAndCutRecords)
{
    // Writing position 3 of an empty list makes three records, the first two blank.
    m_List->Set("list.3.text", "Third");
    ASSERT_EQ(m_List->Get("count"), "3");
    EXPECT_EQ(m_List->Get("list.1.text"), "");
    EXPECT_EQ(m_List->Get("list.3.text"), "Third");
    for (int i = 4; i <= 5; ++i)
        m_List->Set("list." + std::to_string(i) + ".type", "0");
    // Writing to an existing position drops the records after it: five records become two.
    m_List->Set("list.2.progress", "40");
    EXPECT_EQ(m_List->Get("list"), "2");
    EXPECT_EQ(m_List->Get("list.2.progress"), "40");

    CLogCapture log;
    // The record is made before the field name is looked at, so the list grows from 2 to 4
    // although "colour" is refused.
    m_List->Set("list.4.colour", "red");
    EXPECT_TRUE(log.Contains("Unknown item (colour) in field: list.4.colour"));
    EXPECT_EQ(m_List->Get("count"), "4");

    // Case, doubled dots.
    m_List->Set("LIST.1.TEXT", "First");
    EXPECT_EQ(m_List->Get("list..1.text"), "First");
    m_List->Set("list.1.tooltipheader", "Head");
    EXPECT_EQ(m_List->Get("List.1.TooltipHeader"), "Head");

    log.Clear();
    // Reading does not make records as writing does: with one record left, position 6 is only
    // reported.
    EXPECT_EQ(m_List->Get("list.6.text"), "");
    EXPECT_TRUE(log.Contains("Too large position in field: list.6.text"));
    // Positions count from 1, so 0 is refused just like a position that is no number.
    EXPECT_EQ(m_List->Get("list.0.text"), "");
    EXPECT_TRUE(log.Contains("Incorrect position in field: list.0.text"));
    m_List->Set("list.x.text", "no");
    EXPECT_TRUE(log.Contains("Incorrect position in field: list.x.text"));
    // Writing position 1 cut the records to one; the bad keys changed nothing.
    EXPECT_EQ(m_List->Get("count"), "1");

    // The bare key reads as the number of records; writing an empty text to it drops them all.
    m_List->Set("list", "");
    EXPECT_EQ(m_List->Get("list"), "0");
    EXPECT_EQ(m_List->Get("count"), "0");
}

TEST_F(GeneralListTest, RecordsBecomeHeaderItemAndSeparatorRows)
{
    // Type 1 gives a header row and type 2 a separator, while 7 ends up as an ordinary item row.
    m_List->Set("list.1.type", "1");
    m_List->Set("list.1.text", "Head");
    m_List->Set("list.2.type", "2");
    m_List->Set("list.3.type", "7");
    m_List->Set("list.3.text", "Row");
    m_List->Set("list.3.tooltipText", "Tip");
    Lay();
    // Without a separator image the separator record gives no row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Head", "1:Row"}));

    Solid("line", 4, 2, 0, 0, 0);
    auto* separator = new CItemImage(&m_Skin, m_Window.get());
    separator->Set("element", "line");
    m_List->SetSeparator(separator, CUtil::ParseInts("0,1,0,1"));
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:Head", "sep", "1:Row"}));
}

TEST_F(GeneralListTest, AnEmptyListShowsItsTextOnlyWhenAsked)
{
    // With no records, the text takes a row of its own from the template with index 2.
    m_List->Set("empty.text", "Nothing here");
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:Nothing here"}));
    // The text is still set, so the empty result after the next layout comes from the setting
    // alone.
    m_Windows.m_Config.ShowEmptyListText.Set(wxString(), wxString(), false);
    Lay();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(GeneralListTest, ProgressBarsTakeTheRecordsPercentage)
{
    // The red of 220 with no green passes the test in lastRed, while the white background fails it
    // on green.
    Solid("bar", 4, 4, 220, 0, 0);
    auto* bar = new CItemImage(&m_Skin, m_Window.get());
    bar->Set("element", "bar");
    bar->Set("scaling", "stretch");
    bar->Set("x1", "0");
    bar->Set("y1", "0");
    // At a width of 100 one percent is one pixel, so the percentages can be read off as columns.
    bar->Set("w", "100");
    bar->Set("y2", "0");
    bar->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    bar->CopyToRaw();
    m_List->SetProgressImage(bar);
    m_List->Set("list.1.progress", "50");
    m_List->Set("list.2.progress", "150");
    m_List->Set("list.3.progress", "0");
    Lay();
    ASSERT_EQ(m_List->GetGroupItems().size(), 3u);
    wxBitmap bitmap(200, 200, 32);
    {
        // The inner block ends the DC's life and so releases the bitmap before Draw and
        // ConvertToImage use it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    m_List->Draw(bitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Scans the row's middle line from left to right and keeps the last red column, or -1 when the
    // row has none.
    auto lastRed = [&](size_t row) {
        const wxRect rect = m_List->GetGroupItems()[row]->GetItemRect();
        const int y = rect.y + rect.height / 2;
        int last = -1;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 30)
                last = x;
        return last;
    };
    // 50 percent fills columns 0 to 49. 150 percent is not cut at 100: it runs on to column 149,
    // still inside the 200-pixel list. 0 percent draws nothing.
    EXPECT_EQ(lastRed(0), 49);
    EXPECT_EQ(lastRed(1), 149);
    EXPECT_EQ(lastRed(2), -1);
}

TEST_F(GeneralListTest, DoubleClicksAndKeys)
{
    m_List->Set("list.1.text", "Row");
    Lay();
    wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, 5, 5);
    EXPECT_EQ(m_List->OnLeftDoubleClick(click), EVENT_RESULT_NONE);
    m_List->Set("multiline", "1");
    EXPECT_EQ(m_List->Get("MULTILINE"), "1");
    m_List->Set("multiline", "0");
    EXPECT_EQ(m_List->Get("multiline"), "0");
}
}   // namespace
