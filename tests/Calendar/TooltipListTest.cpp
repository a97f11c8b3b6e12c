// The tooltip list: the rows it builds for a window's client, for the tray client with and
// without texts and without a client, its appearance keys, and a shown tooltip with the rows
// of an event as the user sees it.

#include <wx/display.h>

#include "TooltipFixture.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Windows/WindowContainer.h"

// Builds the rows of a tooltip list from the client its tooltip window currently holds and
// compares them with plain strings. SetUp wires context, skin, tooltip, list and an owner window
// together. Rows then makes a client current, by a motion over an area of the owner or through the
// tray, and has the list rebuild itself from that client. The last test goes the whole way
// instead: it lets the show timer run and counts pixels in a picture of the screen. Items and
// clients are made with plain new and handed on, so m_List and m_Area only point at objects held
// elsewhere.
class TooltipList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWindowContext::Install(&m_Context);
        // With a one millisecond delay and no fade, a tooltip is fully up soon after a motion, so
        // the last test needs little waiting.
        m_Context.m_Config.TooltipShowDelay = 1;
        m_Context.m_Config.TooltipFadeDuration.Set("", "", 0);
        auto* font = new CElementFont("font");
        font->SetSize(10);
        ASSERT_TRUE(m_Skin.AddElement(font, true));
        m_Skin.AddBackground(40, 40);
        // The element stays with the unique_ptr until release() gives it up in the AddElement
        // call; the test must not delete it after that.
        auto separator = std::make_unique<CElementBitmap>("line");
        separator->SetBitmap(new wxBitmap(wxImage(10, 2)), 0);
        m_Skin.AddElement(separator.release(), true);

        m_Tooltip = std::make_unique<CTestTooltip>(&m_Skin);
        m_Context.m_Tooltip = m_Tooltip.get();
        ASSERT_TRUE(m_Tooltip->Create());
        m_Tooltip->SetDefaultWindowSize(wxSize(-1, -1));
        // Both corners sit at offset 0, the second counted from the bottom right, so the stretched
        // background covers the tooltip at whatever size the rows need.
        auto* background = new CItemImage(&m_Skin, m_Tooltip.get());
        background->SetElement("background");
        background->Set("x1", "0");
        background->Set("y1", "0");
        background->Set("x2", "0");
        background->Set("y2", "0");
        background->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        background->SetScaling(SCALING_STRETCH);
        m_Tooltip->SetTooltipBackground(background);

        m_List = new CItemListTooltip(&m_Skin, m_Tooltip.get());
        m_List->SetID("tips");
        // The second corner is counted from the bottom right: in a tooltip 100 wide the list runs
        // from x 6 to 94. The pixel count of the last test uses the same insets of 6 and 4, so
        // change them together.
        m_List->Set("x1", "6");
        m_List->Set("y1", "4");
        m_List->Set("x2", "-6");
        m_List->Set("y2", "-4");
        m_List->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_List->SetMaxWidth(300);
        for (size_t kind = 0; kind < TOOLTIPLIST_ITEM_LAST; ++kind)
        {
            auto* row = new CItemGroupItem(&m_Skin, m_Tooltip.get(), kind);
            row->SetID(kind == TOOLTIPLIST_ITEM_HEADER ? "header" : "item");
            m_List->SetGroupItem(kind, row);
            auto* appearance = new AppearanceItem;
            appearance->element = "font";
            // Both colours are above 200 in red and blue, which is what the last test counts as a
            // bright pixel. A darker colour here would make it find no text.
            appearance->color = kind == TOOLTIPLIST_ITEM_HEADER ? "255,255,255" : "230,230,230";
            m_List->GetAppearance().AddAppearanceItem(static_cast<unsigned long>(kind), appearance);
        }
        auto* line = new CItemImage(&m_Skin, m_Tooltip.get());
        line->SetElement("line");
        wxArrayInt padding;
        // Four entries of the value 1, one for each side, not one entry of 4.
        padding.assign(4, 1);
        m_List->SetSeparator(line, padding);
        ASSERT_TRUE(m_Tooltip->SetTooltipList(m_List));
        // Comes after the background, which has to be the first item so that the rows are drawn
        // over it.
        m_Tooltip->AddItem(m_List);
        wxArrayInt margins;
        for (int m : {6, 4, 6, 4})
            margins.push_back(m);
        m_Tooltip->SetTextMargins(margins);

        m_Owner = std::make_unique<CWindowContainer>("Calendar", &m_Skin);
        ASSERT_TRUE(m_Owner->Create());
        m_Owner->SetDefaultWindowSize(wxSize(100, 50));
        ASSERT_TRUE(m_Owner->Initialize(false));
    }
    void TearDown() override
    {
        // Cleared before anything is destroyed, so that items going away with the owner find no
        // tooltip window through the context. The context itself is uninstalled last.
        m_Context.m_Tooltip = nullptr;
        m_Owner.reset();
        m_Tooltip.reset();
        CWindowContext::Install(nullptr);
    }

    // The default bitmap is an invalid one and stands for an entry without a picture.
    static std::unique_ptr<TooltipText> Text(const wxString& header, const wxString& text,
                                             const wxBitmap& image = wxBitmap())
    {
        auto entry = std::make_unique<TooltipText>();
        entry->header = header;
        entry->text = text;
        entry->image = image;
        return entry;
    }

    // The rows the list builds while the client is the current one: text, "<separator>" or
    // "<image WxH>", and "+" for a multiline row.
    std::vector<std::string> Rows(TooltipClient* client)
    {
        m_Tooltip->SetTrayTooltip(nullptr);
        // The event keeps its default position (0, 0), which lies inside the area's rectangle
        // below, so the motion hits the client.
        wxMouseEvent evt(wxEVT_MOTION);
        if (client->window)
        {
            m_Owner->AddItem(m_Area = new CItemImage(&m_Skin, m_Owner.get()));
            m_Area->SetItemRect(wxRect(0, 0, 100, 50));
            m_Area->AddTooltipItem(client);
            m_Tooltip->MouseMove(m_Owner.get(), evt);
        }
        else
        {
            m_Tooltip->SetTrayTooltip(client);
            m_Tooltip->ShowTrayTooltip(wxPoint(10, 10), 1000);
        }
        EXPECT_EQ(client, m_Tooltip->GetCurrentTooltip());
        // A client is current as soon as it is pending, so the rows can be built by hand without
        // waiting for the show timer.
        m_List->Create(false);
        std::vector<std::string> rows;
        for (const auto& row : m_List->GetGroupItems())
        {
            // Asked before the text, so that a separator can't be reported as a picture for having
            // no text.
            if (row->GetSeparator())
                rows.push_back("<separator>");
            else if (row->GetText().empty())
            {
                // The limit of 300 is the list's own maximum width; a small picture keeps its
                // size, so an 8 by 6 bitmap gives "<image 8x6>".
                const wxSize size = row->CalculateItemSize(300);
                rows.push_back("<image " + std::to_string(size.x) + "x" + std::to_string(size.y) + ">");
            }
            else
                rows.push_back((row->IsMultiline() ? "+" : "") + row->GetText().ToStdString());
        }
        return rows;
    }

    CTooltipTestContext m_Context;
    CTooltipTestSkin m_Skin;
    std::unique_ptr<CTestTooltip> m_Tooltip;
    CItemListTooltip* m_List = nullptr;
    std::unique_ptr<CWindowContainer> m_Owner;
    CItemImage* m_Area = nullptr;
};

TEST_F(TooltipList, WindowClientGivesHeadersTextsSeparatorsAndPictures)
{
    auto* client = new TooltipClient(wxRect(0, 0, 100, 50), m_Owner.get());
    client->tooltips.push_back(Text("10:00 - 11:00 Meeting", "Agenda"));
    client->tooltips.push_back(Text("Photo", "", wxBitmap(wxImage(8, 6))));
    // The separator stands between entries and not after the last one, and the empty text of the
    // second entry makes no row.
    const std::vector<std::string> expected = {"+10:00 - 11:00 Meeting", "+Agenda", "<separator>", "+Photo",
                                               "<image 8x6>"};
    EXPECT_EQ(expected, Rows(client));
}

TEST_F(TooltipList, TrayClientListsTodaysEventsOnOneLineEach)
{
    // Without a window, Rows takes the tray branch.
    auto* client = new TooltipClient(wxRect(), nullptr);
    for (const char* header : {"9:00 Standup", "12:00 Lunch", "Holiday"})
        client->tooltips.push_back(Text(header, "not shown in the tray"));
    const std::vector<std::string> expected = {"Today's events:", "9:00 Standup", "12:00 Lunch", "Holiday"};
    EXPECT_EQ(expected, Rows(client));
}

TEST_F(TooltipList, TrayClientWithoutEventsSaysSo)
{
    const std::vector<std::string> expected = {"Toskavelin", "No events today."};
    EXPECT_EQ(expected, Rows(new TooltipClient(wxRect(), nullptr)));
}

TEST_F(TooltipList, NoClientGivesNoRowsAndRowsHaveNoTooltips)
{
    m_List->Create(false);
    EXPECT_TRUE(m_List->GetGroupItems().empty());
    m_List->AddTooltips();
    EXPECT_EQ(0u, m_List->GetTooltipCount());
}

TEST_F(TooltipList, HeaderAndItemKeysReachTheirSlots)
{
    // The part before the dot picks the slot whatever its case, while a key without a dot, such as
    // x1, still reads the list's own value from SetUp.
    m_List->Set("Header.color", "1,2,3");
    m_List->Set("ITEM.color", "4,5,6");
    EXPECT_EQ("1,2,3", m_List->Get("header.color"));
    EXPECT_EQ("4,5,6", m_List->Get("item.COLOR"));
    EXPECT_EQ("6", m_List->Get("x1"));
}

// A calendar item's tooltip as the user sees it near the right edge: the background's second
// frame with the event's header and description in it. The picture is kept where
// TOSKAVELIN_KEEP_SCREENSHOTS names a folder.
TEST_F(TooltipList, ShownTooltipShowsTheEventBesideThePointer)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The pointer will be 80 to the right of this, about 40 pixels from the screen edge. That is
    // too narrow for the text, so the tooltip has to open to the left, with frame 2.
    m_Owner->Move(wxPoint(screen.GetRight() - 120, 300), false);
    m_Owner->ShowWindow(false);
    auto* client = new TooltipClient(wxRect(0, 0, 100, 50), m_Owner.get());
    client->tooltips.push_back(Text("10:00 - 11:00 Design review (Room 4)", "Bring the sketches\nURL: example.org"));
    client->tooltips.push_back(Text("*Empty*", ""));
    m_Owner->AddItem(m_Area = new CItemImage(&m_Skin, m_Owner.get()));
    m_Area->SetItemRect(wxRect(0, 0, 100, 50));
    m_Area->AddTooltipItem(client);

    // The screen pointer and the event must name the same spot, because the show timer looks at
    // the pointer again and drops a client that is no longer under it.
    m_Tooltip->m_Pointer = m_Owner->GetPosition() + wxPoint(80, 20);
    wxMouseEvent evt(wxEVT_MOTION);
    evt.SetPosition(wxPoint(80, 20));
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    ASSERT_TRUE(PumpUntil([&] { return m_Tooltip->IsShown(); }));
    EXPECT_EQ("2", m_Tooltip->GetTooltipBackground()->Get("frame"));
    // Header, text and separator, then the header of the second entry, whose empty text adds
    // nothing.
    ASSERT_EQ(4u, m_List->GetGroupItems().size());
    EXPECT_GT(m_Tooltip->GetSize().y, 40);
    // GetRight() is the last pixel inside: on a screen 1000 wide it is 999, and a tooltip that
    // ends flush has x plus width of 1000.
    EXPECT_LE(m_Tooltip->GetPosition().x + m_Tooltip->GetSize().x, screen.GetRight() + 1);

    // The corner of the tooltip shows the background's second frame; the text is drawn over it.
    // The picture is taken again until the tooltip is drawn.
    const wxPoint corner = m_Tooltip->GetPosition() + wxPoint(2, 2);
    const wxColour frame = CTooltipTestSkin::FrameColour(2);
    const wxRect inside(m_Tooltip->GetPosition() + wxPoint(6, 4), m_Tooltip->GetSize() - wxSize(12, 8));
    wxImage shot;
    int bright = 0;
    (void)PumpUntil([&] {
        shot = ScreenPicture("tooltip-event");
        // Counted afresh for each picture, otherwise several tries with little text could add up
        // to more than 50.
        bright = 0;
        for (int y = inside.y; shot.IsOk() && y < inside.GetBottom(); ++y)
            for (int x = inside.x; x < inside.GetRight(); ++x)
                if (shot.GetRed(x, y) > 200 && shot.GetBlue(x, y) > 200)
                    ++bright;
        // The validity check comes first, since pixels of an invalid image can't be read.
        return shot.IsOk() && shot.GetGreen(corner.x, corner.y) == frame.Green() && bright > 50;
    }, 20000);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_EQ(frame.Green(), shot.GetGreen(corner.x, corner.y));
    EXPECT_GT(bright, 50) << "no text drawn";
}
