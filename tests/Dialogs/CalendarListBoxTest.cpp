// The options dialog's calendar list in a real window: a row per calendar from the dialog's
// array, grey names for disabled calendars, the source type in a pill, keyboard selection.
#include <memory>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "Application/Dialogs/CalendarListBox.h"
#include "Application/Model/CalendarHandler.h"
#include "DialogTestSupport.h"

namespace
{
class CTypedHandler : public CCalendarHandler
{
public:
    explicit CTypedHandler(const wxString& type) : CCalendarHandler(nullptr, "x", type) {}
};

// Exposes the row drawing to the test.
class CTestList : public CCalendarListBox
{
public:
    using CCalendarListBox::CCalendarListBox;
    using CCalendarListBox::OnDrawItem;
    using CCalendarListBox::OnMeasureItem;
};

class CalendarListBoxTest : public ::testing::Test
{
protected:
    void Add(const wxString& name, bool enabled, const wxString& type)
    {
        m_Handlers.push_back(std::make_unique<CTypedHandler>(type));
        auto item = std::make_unique<CalendarItem>();
        item->name = name;
        item->enabled = enabled;
        item->handler = m_Handlers.back().get();
        m_Calendars.push_back(std::move(item));
    }

    CDialogTestContext m_Context;
    CCalendarArray m_Calendars;
    std::vector<std::unique_ptr<CTypedHandler>> m_Handlers;
};

// How many pixels differ between two images of one size.
int Differing(const wxImage& a, const wxImage& b)
{
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                     a.GetBlue(x, y) != b.GetBlue(x, y);
    return count;
}

// How many pixels of the bitmap have exactly the colour.
int CountColour(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}
}   // namespace

// Draws row n of the list into a bitmap on a magenta ground.
wxImage DrawRow(CTestList* list, size_t n, int width)
{
    wxBitmap bitmap(width, list->GetItemHeight(), 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        list->OnDrawItem(dc, wxRect(0, 0, width, list->GetItemHeight()), n);
    }
    return bitmap.ConvertToImage();
}

// Rows follow the array; Tab reaches the list and shows the focus on its first row before any
// row is selected, then on the selected row; the arrow, Home and End keys select rows and report each selection, as the
// options dialog expects; Shift+Tab leaves the list; removing the selected last calendar leaves
// no selection past the rows.
TEST_F(CalendarListBoxTest, RowsFollowTheArrayAndAreReachedByKeyboard)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Calendars", wxPoint(120, 120), wxSize(420, 200));
    auto* panel = new wxPanel(frame);
    auto* before = new wxButton(panel, wxID_ANY, "Add");
    auto* list = new CTestList(&m_Calendars, panel, 1201);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(before, 0, wxALL, 5);
    sizer->Add(list, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(sizer);
    list->Update();
    EXPECT_EQ(0u, list->GetItemCount()) << "an empty list shows no rows";

    Add("Home", true, "iCalendar Format");
    Add("Work (old)", false, "CalDAV Calendar");
    Add("Family", true, "Google Calendar (v3)");
    list->Update();
    EXPECT_EQ(3u, list->GetItemCount());
    std::vector<int> reported;
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& event) { reported.push_back(event.GetSelection()); });

    EXPECT_TRUE(ShowActive(frame));
    before->SetFocus();
    PumpEvents(50);
    const wxImage unfocused = DrawRow(list, 0, 300);
    SendKey(frame, GDK_KEY_Tab);
    PumpEvents(30);
    ASSERT_TRUE(Inside(FocusedWidget(frame), list)) << "Tab reaches the list";
    EXPECT_NE(0, Differing(unfocused, DrawRow(list, 0, 300))) << "the focus is seen with no row selected";
    SaveShot(frame, "calendar-list-focus");

    const std::pair<guint, int> keys[] = {{GDK_KEY_Down, 0}, {GDK_KEY_Down, 1}, {GDK_KEY_End, 2}, {GDK_KEY_Down, 2},
                                          {GDK_KEY_Up, 1},   {GDK_KEY_Home, 0}, {GDK_KEY_Up, 0}};
    for (const auto& [key, selected] : keys)
    {
        SendKey(frame, key);
        PumpEvents(30);
        EXPECT_EQ(selected, list->GetSelection()) << gdk_keyval_name(key);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 1, 0}), reported) << "one report per change";
    SendKey(frame, GDK_KEY_Down);
    PumpEvents(30);
    SaveShot(frame, "calendar-list");
    const wxImage focusedRow = DrawRow(list, 1, 300);
    SendKey(frame, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    PumpEvents(30);
    EXPECT_TRUE(Inside(FocusedWidget(frame), before)) << "Shift+Tab leaves the list";
    EXPECT_NE(0, Differing(focusedRow, DrawRow(list, 1, 300))) << "the focused row is marked";
    SaveShot(frame, "calendar-list-unfocused");

    // The selected last calendar removed: the selection does not point past the rows.
    list->SetSelection(2);
    m_Calendars.pop_back();
    list->Update();
    EXPECT_EQ(2u, list->GetItemCount());
    EXPECT_LT(list->GetSelection(), 2);
    list->Refresh();
    PumpEvents(30);
    frame->Destroy();
    PumpEvents(20);
}

// A disabled name is grey in both themes, an enabled one the theme's text colour, on a selected
// row the theme's selected text colour; the pill is
// the same for both; rows stay 20 pixels high with a tiny font; a type wider than the row is
// drawn first and the pill over it.
TEST_F(CalendarListBoxTest, RowDrawing)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Calendars");
    Add("Disabled", false, "iCalendar Format");
    Add("Enabled", true, "iCalendar Format");
    Add("Narrow", true, "A source type with a name far wider than the row it is drawn in");
    const wxColour grey(128, 128, 128);
    const int themes = ForEachTheme([&](bool dark) {
        auto* list = new CTestList(&m_Calendars, frame, 1201);
        list->Update();
        const wxColour text = dark ? wxColour(250, 250, 250) : wxColour(0, 0, 0);
        const wxColour pill = dark ? wxColour(124, 111, 97) : wxColour(131, 144, 158);
        const wxImage disabled = DrawRow(list, 0, 200);
        const wxImage enabled = DrawRow(list, 1, 200);
        EXPECT_GT(CountColour(disabled, grey), 5);
        EXPECT_EQ(0, CountColour(disabled, text));
        EXPECT_EQ(0, CountColour(enabled, grey));
        EXPECT_GT(CountColour(enabled, text), 5);
        // The pill's part of the row is the same for both, and has the pill's colour.
        EXPECT_EQ(0, Differing(disabled.GetSubImage(wxRect(120, 0, 80, disabled.GetHeight())),
                               enabled.GetSubImage(wxRect(120, 0, 80, enabled.GetHeight()))));
        EXPECT_GT(CountColour(enabled, pill), 20);
        // A selected name takes the theme's selected text colour, a disabled one a dimmer one.
        const wxColour selectedText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        list->SetSelection(1);
        EXPECT_GT(CountColour(DrawRow(list, 1, 200), selectedText), 5);
        list->SetSelection(0);
        const wxImage selectedDisabled = DrawRow(list, 0, 200);
        EXPECT_EQ(0, CountColour(selectedDisabled, grey));
        EXPECT_EQ(0, CountColour(selectedDisabled, selectedText));
        // The pill covers the whole narrow row, its left cap past the row's left edge.
        const wxImage narrow = DrawRow(list, 2, 200);
        const int y = narrow.GetHeight() / 2;
        EXPECT_NE(wxColour(255, 0, 255), wxColour(narrow.GetRed(1, y), narrow.GetGreen(1, y), narrow.GetBlue(1, y)));
        list->Destroy();
    });
    EXPECT_EQ(std::getenv("GTK_THEME") ? 1 : 2, themes) << "only a forced theme stays as it is";

    // A list made under a tiny font keeps rows of 20 pixels.
    auto* small = new wxPanel(frame);
    small->SetFont(wxFont(wxFontInfo(3)));
    auto* tiny = new CTestList(&m_Calendars, small, 1202);
    ASSERT_LT(tiny->GetFont().GetPointSize(), 6);
    EXPECT_EQ(20, tiny->OnMeasureItem(0));
    EXPECT_EQ(20, tiny->GetItemHeight());
    frame->Destroy();
    PumpEvents(20);
}
