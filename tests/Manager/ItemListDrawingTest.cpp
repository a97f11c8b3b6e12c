// How the manager's item list draws its rows, in real windows: the widths of the mark columns
// (an unused column takes no room), and the pixels of rows in the light and the dark theme:
// backgrounds, separator, title colours for rows ahead and past, a cancelled row struck
// through, a long title kept out of the marks, a sub-task's indent, the description's arrow and
// the description of a selected row. With TOSKAVELIN_SHOT_DIR set it saves the window in both
// themes.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Contrast.h"
#include "ManagerFixture.h"

namespace
{
class CTestList : public CComponentListBox
{
public:
    using CComponentListBox::CComponentListBox;
    using CComponentListBox::OnDrawBackground;
    using CComponentListBox::OnDrawItem;
    using CComponentListBox::OnMeasureItem;
};

int CountColour(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    const unsigned char* data = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        count += data[3 * i] == colour.Red() && data[3 * i + 1] == colour.Green() && data[3 * i + 2] == colour.Blue();
    return count;
}

// Pixels within 24 of the colour in each channel: small text is mostly smoothed edges.
int CountNear(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    const unsigned char* data = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        count += std::abs(data[3 * i] - colour.Red()) < 24 && std::abs(data[3 * i + 1] - colour.Green()) < 24 &&
                 std::abs(data[3 * i + 2] - colour.Blue()) < 24;
    return count;
}

// The leftmost and rightmost x (−1 when none) of pixels of the colour.
std::pair<int, int> Span(const wxImage& image, const wxColour& colour)
{
    int left = -1, right = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
            {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The longest horizontal run of the colour in any pixel row.
int LongestRun(const wxImage& image, const wxColour& colour)
{
    int longest = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        int run = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const bool same = image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                              image.GetBlue(x, y) == colour.Blue();
            run = same ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}
}   // namespace

class ItemListDrawingTest : public ManagerFixture
{
protected:
    ~ItemListDrawingTest() override
    {
        if (m_Frame)
            m_Frame->Destroy();
        PumpEvents(20);
    }
    // A list of its own, 600 pixels wide, over the rows of the events or the tasks view.
    CTestList* MakeList(bool tasks)
    {
        if (m_Frame)
            m_Frame->Destroy();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Rows", wxPoint(50, 50), wxSize(600, 400));
        // On a panel, which the frame's layout gives the frame's inside: the list keeps the
        // width the rows are drawn at while the window manager sizes the frame (which is at
        // first 2 by 1 pixels inside on a busy display).
        auto* list = new CTestList(new wxPanel(m_Frame), 1003);
        list->SetSize(600, 400);
        m_Frame->Show();
        PumpEvents(30);
        CDialogNewManager* window = CDialogNewManager::Find() ? CDialogNewManager::Find() : Open();
        CListBoxComponentArray rows =
            window->CreateListItems(tasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, false, false);
        if (tasks)
            CDialogNewManager::UpdateParentRelations(rows);
        list->SetListItems(rows, false, 3);
        return list;
    }
    static wxImage Draw(CTestList* list, size_t n)
    {
        const int height = list->OnMeasureItem(n);
        wxBitmap bitmap(600, height, 24);
        {
            wxMemoryDC dc(bitmap);
            const wxRect rect(0, 0, 600, height);
            list->OnDrawBackground(dc, rect, n);
            list->OnDrawItem(dc, rect, n);
        }
        return bitmap.ConvertToImage();
    }
    wxFrame* m_Frame = nullptr;
};

// An unused mark column is 0 wide and a used one its icon's width plus 3; a recurrence without
// a word (hourly) still takes the icon's width plus 6; the labels take their ends, their text
// and 3 each, the column 3 more; the text column takes the rest; cumulative entries are edges.
TEST_F(ItemListDrawingTest, ColumnWidths)
{
    AddEvent("UID:a\nSUMMARY:Bare\nDTSTART:20250916T100000Z");
    AddEvent("UID:c\nSUMMARY:Weekly\nDTSTART:20250916T100000Z\nRRULE:FREQ=WEEKLY");
    AddTask("UID:b\nSUMMARY:Full\nDUE:20250916T100000Z\nSTATUS:IN-PROCESS\nPRIORITY:1\nURL:http://x\n"
            "ATTACH:file:///tmp/a.txt\nRRULE:FREQ=HOURLY\nCATEGORIES:Work,Home\n"
            "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    const int icon = 16 + 3, label = 8 + 8 + 3;
    const struct
    {
        const char* summary;
        bool task;
        std::vector<int> marks;   // status, priority, alarm, url, attachment, recurrence, categories
    } cases[] = {
        {"Bare", false, {0, 0, 0, 0, 0, 0, 3}},
        {"Weekly", false, {0, 0, 0, 0, 0, -1, 3}},   // -1: the icon, the word and 6
        {"Full", true, {icon, icon, icon, icon, icon, 16 + 6, -1}},   // -1: both labels and 3
    };
    for (const auto& c : cases)
    {
        CTestList* list = MakeList(c.task);
        wxClientDC dc(list);
        const auto textWidth = [&dc](const wxFont& font, const wxString& text) {
            dc.SetFont(font);
            return dc.GetTextExtent(text).x;
        };
        wxFont small = list->GetFont();
        small.SetPointSize(static_cast<int>(small.GetPointSize() * 0.8));
        const int work = label + textWidth(small, "Work"), home = label + textWidth(small, "Home");
        const size_t n = IndexOf(list, c.summary);
        std::vector<int> marks = c.marks;
        if (marks[5] < 0)
            marks[5] = 16 + textWidth(list->GetFont(), CComponentListBox::GetRecurrenceText(list->GetShownRow(n))) + 6;
        if (marks[6] < 0)
            marks[6] = work + home + 3;
        wxArrayInt labels;
        const wxArrayInt widths = list->CalculateItemWidths(n, false, &labels);
        ASSERT_EQ(widths.size(), static_cast<size_t>(ITEM_WIDTH_LAST));
        int others = 0;
        for (int k = ITEM_WIDTH_STATUS; k < ITEM_WIDTH_LAST; ++k)
        {
            EXPECT_EQ(widths[k], marks[k - 1]) << c.summary << " column " << k;
            others += widths[k];
        }
        EXPECT_EQ(widths[ITEM_WIDTH_TEXT], list->GetSize().x - others - 6) << c.summary;
        const wxArrayInt edges = list->CalculateItemWidths(n, true);
        for (int k = 1; k < ITEM_WIDTH_LAST; ++k)
            EXPECT_EQ(edges[k], edges[k - 1] + widths[k]) << c.summary << " column " << k;
        if (c.task)
            EXPECT_EQ(std::vector<int>(labels.begin(), labels.end()), (std::vector<int>{work, work + home}));
        else
            EXPECT_TRUE(labels.empty());
        EXPECT_EQ(list->CalculateItemWidths(99, true), wxArrayInt(ITEM_WIDTH_LAST, 0));
    }
}

// In both themes: the unselected and the selected background with the separator along the
// bottom; a row ahead has the darker (light theme) title, a past one the date line's colour; a
// cancelled row ahead is struck through in that colour; a long title stops before the marks;
// a sub-task two levels down starts 20 pixels further right; an unselected row with a
// description keeps the base height and shows the arrow at its bottom centre, a selected one
// grows and shows the description.
TEST_F(ItemListDrawingTest, RowsInBothThemes)
{
    AddEvent("UID:a\nSUMMARY:Ahead\nDTSTART:20250917T100000Z\nDTEND:20250917T110000Z");
    AddEvent("UID:p\nSUMMARY:Past\nDTSTART:20250910T100000Z\nDTEND:20250910T110000Z");
    AddEvent("UID:l\nSUMMARY:" + std::string(40, 'W') + " " + std::string(40, 'M') +
             "\nDTSTART:20250917T100000Z\nPRIORITY:1\nURL:http://x\nCATEGORIES:Work");
    AddEvent("UID:d\nSUMMARY:Described\nDTSTART:20250917T100000Z\nDESCRIPTION:First line\\nSecond line");
    AddTask("UID:x\nSUMMARY:Cancelled\nDUE:20250920T100000Z\nSTATUS:CANCELLED");
    AddTask("UID:t1\nSUMMARY:Top\nDUE:20250920T100000Z");
    AddTask("UID:t2\nSUMMARY:Middle\nRELATED-TO:t1\nDUE:20250920T100000Z");
    AddTask("UID:t3\nSUMMARY:Bottom\nRELATED-TO:t2\nDUE:20250920T100000Z");
    const int themes = ForEachTheme([&](bool dark) {
        const wxColour background = dark ? wxColour(40, 40, 40) : wxColour(233, 233, 233);
        const wxColour selected = dark ? wxColour(60, 60, 60) : wxColour(211, 211, 222);
        const wxColour separator = dark ? wxColour(50, 50, 50) : wxColour(200, 200, 200);
        const wxColour ahead = dark ? wxColour(190, 190, 190) : wxColour(64, 64, 64);
        const wxColour past = dark ? wxColour(170, 170, 170) : wxColour(90, 90, 90);
        const wxColour description = dark ? wxColour(200, 200, 200) : wxColour(80, 80, 80);

        CTestList* list = MakeList(false);
        const wxImage aheadRow = Draw(list, IndexOf(list, "Ahead"));
        EXPECT_GT(CountColour(aheadRow, background), 600 * 20);
        EXPECT_GE(CountColour(aheadRow.GetSubImage(wxRect(0, aheadRow.GetHeight() - 1, 600, 1)), separator), 598);
        EXPECT_GT(CountColour(aheadRow, ahead), 10);
        const wxImage pastRow = Draw(list, IndexOf(list, "Past"));
        EXPECT_EQ(CountColour(pastRow, ahead), 0);
        EXPECT_GT(CountColour(pastRow, past), 10);
        EXPECT_LT(LongestRun(pastRow, past), 20);
        // Dimmed, a past row stays readable, selected or not (WCAG AA's 4.5:1 for text).
        EXPECT_GE(HighestContrast(pastRow), 4.5);
        list->Select(IndexOf(list, "Past"), true);
        EXPECT_GE(HighestContrast(Draw(list, IndexOf(list, "Past"))), 4.5) << "selected";
        list->Select(IndexOf(list, "Past"), false);

        size_t wide = 0;
        for (size_t i = 0; i < list->GetShownCount(); ++i)
            if (std::string(list->GetShownRow(i)->summary).size() > 40)
                wide = i;
        const int textEdge = list->CalculateItemWidths(wide, true)[ITEM_WIDTH_TEXT];
        const std::pair<int, int> title = Span(Draw(list, wide), ahead);
        EXPECT_GE(title.first, 0);
        EXPECT_LT(title.second, textEdge);

        const size_t described = IndexOf(list, "Described");
        const int base = list->OnMeasureItem(IndexOf(list, "Ahead"));
        EXPECT_EQ(list->OnMeasureItem(described), base);
        const wxImage closed = Draw(list, described);
        EXPECT_EQ(CountColour(closed, description), 0);
        EXPECT_NE(CountColour(closed.GetSubImage(wxRect(290, base - 10, 20, 10)), background), 200);
        list->Select(described, true);
        EXPECT_GT(list->OnMeasureItem(described), base + 10);
        const wxImage open = Draw(list, described);
        EXPECT_GT(CountColour(open, selected), 600 * 20);
        EXPECT_GT(CountNear(open.GetSubImage(wxRect(0, base, 600, open.GetHeight() - base)), description), 10);
        EXPECT_EQ(CountColour(open.GetSubImage(wxRect(290, base - 10, 20, 10)), selected), 200);

        CTestList* tasks = MakeList(true);
        const wxImage cancelled = Draw(tasks, IndexOf(tasks, "Cancelled"));
        EXPECT_EQ(CountColour(cancelled, ahead), 0);
        EXPECT_GE(LongestRun(cancelled, past), 40);
        EXPECT_LT(LongestRun(Draw(tasks, IndexOf(tasks, "Top")), ahead), 20);
        const int top = Span(Draw(tasks, IndexOf(tasks, "Top")), ahead).first;
        const int bottom = Span(Draw(tasks, IndexOf(tasks, "Bottom")), ahead).first;
        EXPECT_EQ(tasks->GetShownRow(IndexOf(tasks, "Bottom"))->subtasklevel, 2);
        EXPECT_GE(bottom - top, 18);
        EXPECT_LE(bottom - top, 22);
    });
    EXPECT_GE(themes, 1);
}

// The manager window with rows of every kind of mark, for a look in either theme.
TEST_F(ItemListDrawingTest, Screenshots)
{
    AddEvent("UID:a\nSUMMARY:Planning meeting\nLOCATION:Room 5\nDTSTART:20250917T100000Z\nDTEND:20250917T110000Z\n"
             "CATEGORIES:Work,Projects\nURL:http://example.com\nRRULE:FREQ=WEEKLY\nPRIORITY:1\n"
             "DESCRIPTION:Agenda\\nBudget\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    AddEvent("UID:b\nSUMMARY:Dentist\nDTSTART:20250910T100000Z\nDTEND:20250910T110000Z\nCATEGORIES:Home");
    AddEvent("UID:c\nSUMMARY:Cancelled trip\nDTSTART:20250920T100000Z\nSTATUS:CANCELLED\nATTACH:file:///tmp/t.pdf");
    AddEvent("UID:d\nSUMMARY:Birthday\nDTSTART;VALUE=DATE:20250918\nRRULE:FREQ=YEARLY\nPRIORITY:9\n"
             "DESCRIPTION:Buy a present");
    AddTask("UID:t1\nSUMMARY:Quarterly report\nDUE:20250920T100000Z\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:40\n"
            "PRIORITY:1\nCATEGORIES:Work\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    AddTask("UID:t2\nSUMMARY:Collect figures\nRELATED-TO:t1\nDUE:20250918T100000Z\nSTATUS:COMPLETED\n"
            "COMPLETED:20250914T100000Z\nPRIORITY:5");
    AddTask("UID:t3\nSUMMARY:Water the plants\nDUE:20250916T100000Z\nSTATUS:NEEDS-ACTION\nPRIORITY:9\n"
            "RRULE:FREQ=DAILY\nX-TOSKAVELIN-LASTALARMACK:20250915T080000Z\n"
            "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    AddTask("UID:t4\nSUMMARY:Old plan\nDUE:20250901T100000Z\nSTATUS:CANCELLED");
    (void)ForEachTheme([&](bool dark) {
        CDialogNewManager* window = Open();
        window->SetSize(900, 500);
        for (const char* view : {"events", "tasks"})
        {
            window->GetListBox()->Select(0, true);
            window->GetListBox()->RefreshAll();
            PumpEvents(100);
            SaveShot(window, wxString("manager-") + view + (dark ? "-dark" : "-light"));
            wxCommandEvent event(wxEVT_BUTTON, 101);
            window->GetEventHandler()->ProcessEvent(event);
        }
        window->Destroy();
        PumpEvents(50);
    });
}
