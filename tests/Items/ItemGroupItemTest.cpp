// List rows: their size from the fitted text, the image or the separator with the text
// appearance's padding, icons in front of the text, links in the text, the link button and
// copies.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "RecordingItem.h"
#include "TestMain.h"
#include "tests/Skins/PixelText.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Skins/Element.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// A skin text element with the fixed metrics of CTestFont: 6 pixels a character, 10 a line.
class CTestTextElement : public CElement, public CTestFont
{
public:
    // The row needs an object the skin can own and look up by id, and one that measures and draws
    // text. Deriving from both bases gives one object that does both and records each draw in
    // m_Drawn.
    explicit CTestTextElement(const wxString& id) : CElement(id) {}
};

// Padding reads left, top, right, bottom. With "2,3,4,5" a row 200 wide at y 30 gets a text area
// that starts at (2, 33) and is 200 - 2 - 4 = 194 wide.
std::unique_ptr<AppearanceItem> Look(const wxString& element, const char* padding = "0,0,0,0", int indent = 0)
{
    auto appearance = std::make_unique<AppearanceItem>();
    appearance->element = element;
    appearance->padding = CUtil::ParseInts(padding);
    appearance->indent = indent;
    return appearance;
}

// The pixels come as one list, line after line, so (x, y) is at y * width + x. An x past the right
// edge would read the next line instead of failing; only an index past the end of the list throws.
std::string ColourAt(const wxBitmap& bitmap, int x, int y)
{
    const std::vector<int> p = PixelText::Pixels(bitmap).at(size_t(y * bitmap.GetWidth() + x));
    // Alpha is tested first, because the colour values of a fully transparent pixel say nothing
    // about what was drawn.
    if (p[3] == 0)
        return "none";
    // Red is tested before green, so a pixel bright in both would read as "red". The pictures used
    // here are pure red or pure green.
    return p[0] > 200 ? "red" : p[1] > 200 ? "green" : "other";
}
}   // namespace

class ListRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = new CTestTextElement("text");
        ASSERT_TRUE(m_Skin.AddElement(m_Font, true));
        // The pictures differ in size or colour, so a measured size or a sampled pixel tells which
        // one the row used.
        m_Skin.AddBitmap("icon16", CItemTestSkin::Solid(16, 16, 255, 0, 0));
        m_Skin.AddBitmap("icon12", CItemTestSkin::Solid(12, 12, 0, 255, 0));
        m_Skin.AddBitmap("picture", CItemTestSkin::Solid(20, 12, 255, 0, 0));
        m_Skin.AddBitmap("line", CItemTestSkin::Solid(50, 2, 0, 255, 0));
        m_Window.SetDefaultWindowSize(wxSize(200, 200));
    }

    // A row at window (0, 30), as wide as the window (200), with the text appearance padded
    // 2, 3, 4, 5.
    CItemGroupItem* AddRow(const wxString& text, const char* padding = "2,3,4,5")
    {
        // The index 3 is arbitrary but not free to change: the copy test expects to read it back.
        CItemGroupItem* row = new CItemGroupItem(&m_Skin, &m_Window, 3);
        row->SetID("row");
        row->Set("x1", "0");
        row->Set("y1", "30");
        row->Set("x2", "200");
        COwnedAppearanceArray looks;
        looks.push_back(Look("text", padding));
        // The array owns its appearances and is moved in, so the row has them from here on and
        // looks must not be used again.
        row->SetAppearance(std::move(looks));
        row->SetText(text);
        // The window takes ownership. The returned pointer stays good for the test as long as the
        // window keeps the row.
        m_Window.AddItem(row);
        return row;
    }
    // Joins the recorded strings in drawing order, so a wrapped text shows as "line one|line two".
    // No draw at all and one draw of an empty string both give "".
    wxString Drawn() const
    {
        wxString texts;
        for (const CTestFont::Drawn& drawn : m_Font->m_Drawn)
            texts += (texts.empty() ? "" : "|") + drawn.text;
        return texts;
    }

    // Members are destroyed in reverse order: the window with its rows goes first, then the skin
    // that holds their elements, then the context. Moving the window up would leave rows alive
    // after their skin.
    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
    CTestTextElement* m_Font = nullptr;   // owned by the skin
    CWindowContainer m_Window{"Rows", &m_Skin};
};

// Height is content plus top and bottom padding: 10 + 3 + 5 = 18 for one line, 20 + 8 = 28 for
// two, 12 + 8 = 20 for the picture. Widths are characters times 6: "one two three four five six"
// is 27 characters, so 162, and the shortened line is 32 with its dots, so 192, the most that fits
// in 194.
TEST_F(ListRows, RowIsSizedByItsTextImageOrNothingPlusThePadding)
{
    const wxString longText = "one two three four five six seven eight nine ten";   // 48 characters
    struct Row
    {
        const char* name;
        wxString text;
        bool multiline;
        bool image;
        bool textAppearance;
        // The size of the content alone, without padding.
        wxSize textSize;
        int height;
        wxString drawn;
    } rows[] = {
        {"empty text is one space", "", true, false, true, {6, 10}, 18, ""},
        {"short text", "Hello", true, false, true, {30, 10}, 18, "Hello"},
        // 194 pixels hold 32 characters: the text wraps after "six".
        {"wrapped", longText, true, false, true, {162, 20}, 28, "one two three four five six|seven eight nine ten"},
        {"one line only", longText, false, false, true, {192, 10}, 18, "one two three four five six s..."},
        {"image", "Hello", true, true, true, {20, 12}, 20, ""},
        // Only an icon: its size, no padding.
        {"no text appearance", "Hello", true, false, false, {16, 16}, 16, ""},
    };
    for (const Row& row : rows)
    {
        // Each case has its own window, so no layout carries over, and the row is destroyed with
        // the window at the end of the pass.
        CWindowContainer window("Rows", &m_Skin);
        window.SetDefaultWindowSize(wxSize(200, 200));   // the area the text is fitted to
        CItemGroupItem* item = new CItemGroupItem(&m_Skin, &window, 0);
        item->Set("x1", "0");
        item->Set("y1", "30");
        item->Set("x2", "200");
        COwnedAppearanceArray looks;
        // Without a text appearance the icon is the row's only look. Its padding is given all the
        // same, and the checks below show that it is not used.
        looks.push_back(Look(row.textAppearance ? "text" : "icon16", "2,3,4,5"));
        item->SetAppearance(std::move(looks));
        item->SetText(row.text);
        item->SetMultiline(row.multiline);
        if (row.image)
            item->SetImage(*static_cast<CElementBitmap*>(m_Skin.GetElement("picture"))->GetBitmap(0));
        window.AddItem(item);
        // The sizes are worked out by this layout, so they may be read only after it.
        ASSERT_TRUE(window.Initialize(false)) << row.name;
        EXPECT_EQ(item->GetTextSize(), row.textSize) << row.name;
        EXPECT_EQ(item->GetItemRect().height, row.height) << row.name;
        if (row.textAppearance)
        {
            // The area width adds the left and right padding to the text: "Hello" is 30, so 30 + 2
            // + 4 = 36.
            EXPECT_EQ(item->GetTextAreaWidth(), row.textSize.x + 6) << row.name;
            // The rectangle spans the row less its padding, not just the text: y is 30 + 3, and
            // the height drops by 3 + 5 = 8.
            EXPECT_EQ(item->GetTextRect(), wxRect(2, 33, 194, row.height - 8)) << row.name;
        }
        else
        {
            EXPECT_EQ(item->GetHorizontalPadding(), 0) << row.name;
            EXPECT_TRUE(item->GetTextRect().IsEmpty()) << row.name;
        }
        // All cases share the one font, so the strings drawn by the case before must go first.
        m_Font->m_Drawn.clear();
        wxBitmap bitmap = window.DrawItems();
        // DrawItems() does not draw the row's text; this separate call does. That is why each
        // string is expected once although both calls follow the clearing.
        const wxRect drawn = item->DrawItemText(bitmap);
        EXPECT_EQ(Drawn(), row.drawn) << row.name;
        if (row.image)
        {
            EXPECT_EQ(drawn, item->GetItemRect()) << row.name;
            // The picture is 20 by 12 and is not moved by the padding, so its last pixel is at (0
            // + 19, 30 + 11) and the first column beyond it is x 20.
            EXPECT_EQ(ColourAt(bitmap, 19, 41), "red") << row.name;   // the image at the row's corner
            EXPECT_EQ(ColourAt(bitmap, 20, 30), "none") << row.name;
        }
    }
}

TEST_F(ListRows, TextIsFittedAgainOnlyAfterItChanges)
{
    CItemGroupItem* row = AddRow("First");
    ASSERT_TRUE(m_Window.Initialize(false));
    // The address serves as the mark of this fit: the same pointer after another layout means that
    // the text was not fitted again.
    const FittedText* fitted = row->GetFittedText();
    ASSERT_NE(fitted, nullptr);
    ASSERT_TRUE(m_Window.Initialize(true));
    EXPECT_EQ(row->GetFittedText(), fitted);   // kept across layouts
    row->SetText("Second text");
    // Changing the text drops the old fit at once, so until the next layout the size is zero and
    // not that of "First".
    EXPECT_EQ(row->GetTextSize(), wxSize(0, 0));
    ASSERT_TRUE(m_Window.Initialize(false));
    ASSERT_NE(row->GetFittedText(), nullptr);
    // The content is compared here, since a new fit could by chance get the address of the old
    // one.
    EXPECT_EQ(row->GetFittedText()->text, "Second text");
    EXPECT_EQ(row->GetTextSize(), wxSize(66, 10));
}

TEST_F(ListRows, IconsStandInFrontOfTheFirstLine)
{
    CItemGroupItem* row = AddRow("Hi");
    COwnedAppearanceArray looks;
    looks.push_back(Look("icon16"));
    looks.push_back(Look("icon12"));
    looks.push_back(Look("text", "2,3,4,5"));
    // This replaces the look that AddRow() gave. The order of the array is the order from left to
    // right, and the padding is that of the text entry, the icons having none.
    row->SetAppearance(std::move(looks));
    ASSERT_TRUE(m_Window.Initialize(false));
    ASSERT_NE(row->GetFittedText(), nullptr);
    // The position counts from the text rectangle, not from the window: 16 + 12 = 28 for the two
    // icons.
    EXPECT_EQ(row->GetFittedText()->pos.x, 28);
    // The icons add to the width, 28 + 2 * 6 = 40, but not to the height, which stays one line of
    // 10 although an icon is 16 high.
    EXPECT_EQ(row->GetTextSize(), wxSize(40, 10));

    wxBitmap bitmap = m_Window.DrawItems();
    row->DrawItemText(bitmap);
    // The text rectangle starts at (2, 33): the 16-pixel icon there, the 12-pixel one after it.
    EXPECT_EQ(ColourAt(bitmap, 2, 33), "red");
    // Last pixel of the first icon: 2 + 15 and 33 + 15. The second then covers x 18 to 29 and y 33
    // to 44.
    EXPECT_EQ(ColourAt(bitmap, 17, 48), "red");
    EXPECT_EQ(ColourAt(bitmap, 18, 33), "green");
    EXPECT_EQ(ColourAt(bitmap, 29, 44), "green");
    // Text starts here, but the test font only records what it is asked to draw, so the pixel
    // stays empty.
    EXPECT_EQ(ColourAt(bitmap, 30, 33), "none");
    ASSERT_EQ(m_Font->m_Drawn.size(), 1u);
    EXPECT_EQ(m_Font->m_Drawn[0].area.GetTopLeft(), wxPoint(30, 33));
}

TEST_F(ListRows, LinkButtonSitsAtTheTopRightAndLaunchesTheAddress)
{
    CItemGroupItem* row = AddRow("Visit");
    // Of "[[address][text]]" the address goes into the action and the text into the tooltip. The
    // button is added before the layout, so that the layout can leave room for it.
    row->AddLinkButton("[[http://example.org/a][Example]]");
    ASSERT_TRUE(m_Window.Initialize(false));
    CItemButton* button = dynamic_cast<CItemButton*>(row->FindID("linkbutton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetParent(), row);
    EXPECT_EQ(button->Get("x1"), "-15");
    EXPECT_EQ(button->Get("y1"), "2");
    EXPECT_EQ(button->Get("w"), "16");
    EXPECT_EQ(button->Get("h"), "16");
    EXPECT_EQ(button->Get("origin1"), "TOP-RIGHT");
    EXPECT_EQ(button->Get("element"), "internal.button.globe");
    EXPECT_EQ(button->Get("tooltip"), "Example");
    EXPECT_EQ(button->Get("action"), "Global_LaunchUrl('http://example.org/a')");
    // The rectangle is relative to the row, not the window: x is 200 - 15 = 185 from the right
    // edge, and y is 2 although the row stands at 30.
    EXPECT_EQ(button->GetItemRect(), wxRect(185, 2, 16, 16));
    EXPECT_EQ(row->GetRightButtonPadding(), 16);
    // The text gives way to the button: 194 - 16 = 178.
    EXPECT_EQ(row->GetTextRect(), wxRect(2, 33, 178, 10));

    // A click on it in the window queues the action; the row's own rectangle stays.
    wxMouseEvent press = MouseEventAt(wxEVT_LEFT_DOWN, 190, 35, true);
    EXPECT_EQ(row->OnLeftDown(press), EVENT_RESULT_NONE);   // no picture: no redraw asked
    EXPECT_EQ(button->GetState(), BUTTON_STATE_DOWN);
    wxMouseEvent release = MouseEventAt(wxEVT_LEFT_UP, 190, 35);
    row->OnLeftUp(release);
    ASSERT_EQ(m_Context.m_Queued.size(), 1u);
    // The queue shows the parameter as it is passed, without the quotes that Get("action") puts
    // around it.
    EXPECT_EQ(m_Context.m_Queued[0], "Global_LaunchUrl(http://example.org/a)");
    EXPECT_EQ(button->GetItemRect(), wxRect(185, 2, 16, 16));
}

TEST_F(ListRows, LinkButtonFollowsTheLastAddressAndGoesWithAnEmptyOne)
{
    CItemGroupItem* row = AddRow("Visit");
    row->AddLinkButton("");   // no button yet: nothing happens
    EXPECT_TRUE(row->GetContainedItems().empty());
    row->AddLinkButton("http://first.example");
    row->AddLinkButton("[[http://second.example][Second]]");
    // A second address changes what the button does and shows; it does not add another button.
    ASSERT_EQ(row->GetContainedItems().size(), 1u);
    // This pointer is good only until the empty address below removes the button.
    CItem* button = row->GetContainedItems()[0].get();
    EXPECT_EQ(button->Get("tooltip"), "Second");
    EXPECT_EQ(button->Get("action"), "Global_LaunchUrl('http://second.example')");
    row->AddLinkButton("");
    EXPECT_TRUE(row->GetContainedItems().empty());
    EXPECT_EQ(row->GetRightButtonPadding(), 0);

    // The setting is kept per skin and window name, so "Rows" must match the name of m_Window.
    // With it off, an address makes no button and takes no room.
    m_Context.m_Config.ShowUrlIcons.Set(m_Skin.GetSkinName(), "Rows", false);
    row->AddLinkButton("http://third.example");
    EXPECT_TRUE(row->GetContainedItems().empty());
    EXPECT_EQ(row->GetRightButtonPadding(), 0);
}

TEST_F(ListRows, LinksInTheTextFollowThePointer)
{
    // "see " takes 24 pixels from the text's corner (2, 33); the address the next 108.
    CItemGroupItem* row = AddRow("see http://example.org now");
    CRecordingItem* child = new CRecordingItem(&m_Skin, &m_Window);
    // The child lies at x 150 to 159, where no step points. It still records events, so the row
    // hands them on without testing whether the pointer is over the child.
    PlaceItem(child, "150", "0", "10", "10");
    row->AddItem(child);
    ASSERT_TRUE(m_Window.Initialize(false));
    ASSERT_EQ(row->GetLinks().size(), 1u);
    LinkItem* link = row->GetLinks()[0].get();
    EXPECT_EQ(link->link, "http://example.org");
    EXPECT_EQ(link->state, LINK_STATE_NORMAL);

    // The link covers x 26 to 133 and y 33 to 42, so x 40, 41 and 60 are on it and x 10 is on "see
    // ". The steps build on each other and must keep their order. A redraw is asked exactly when
    // the link's state changes; a release outside the row changes nothing, and the link stays
    // pressed until a move takes the pointer off it.
    struct Step
    {
        const char* name;
        wxEventType type;
        int x, y;
        eEventResult result;
        eLinkState state;
    } steps[] = {
        {"over the link", wxEVT_MOTION, 40, 35, EVENT_RESULT_REDRAW, LINK_STATE_HOVER},
        {"still over it", wxEVT_MOTION, 60, 35, EVENT_RESULT_NONE, LINK_STATE_HOVER},
        {"off it in the row", wxEVT_MOTION, 10, 35, EVENT_RESULT_REDRAW, LINK_STATE_NORMAL},
        {"pressed", wxEVT_LEFT_DOWN, 40, 35, EVENT_RESULT_REDRAW, LINK_STATE_PRESSED},
        {"moved on it while pressed", wxEVT_MOTION, 41, 35, EVENT_RESULT_NONE, LINK_STATE_PRESSED},
        {"released outside the row", wxEVT_LEFT_UP, 40, 100, EVENT_RESULT_NONE, LINK_STATE_PRESSED},
        {"moved off it", wxEVT_MOTION, 10, 35, EVENT_RESULT_REDRAW, LINK_STATE_NORMAL},
        {"pressed again", wxEVT_LEFT_DOWN, 40, 35, EVENT_RESULT_REDRAW, LINK_STATE_PRESSED},
        {"left the row", wxEVT_MOTION, 40, 120, EVENT_RESULT_REDRAW, LINK_STATE_NORMAL},
    };
    for (const Step& step : steps)
    {
        wxMouseEvent event = MouseEventAt(step.type, step.x, step.y, step.type == wxEVT_LEFT_DOWN);
        // Any type that is neither a move nor a release is sent as a press, so a new kind of step
        // needs its own branch here.
        const eEventResult result = step.type == wxEVT_MOTION    ? row->OnMouseMove(event)
                                    : step.type == wxEVT_LEFT_UP ? row->OnLeftUp(event)
                                                                 : row->OnLeftDown(event);
        EXPECT_EQ(result, step.result) << step.name;
        EXPECT_EQ(link->state, step.state) << step.name;
    }
    // Presses on a link never reached the child; moves did.
    EXPECT_EQ(child->Kinds().find("leftdown"), std::string::npos);
    EXPECT_NE(child->Kinds().find("move"), std::string::npos);
    wxMouseEvent plain = MouseEventAt(wxEVT_LEFT_DOWN, 10, 35, true);
    // A press on the plain word "see" is not taken by a link, so it goes through to the child.
    row->OnLeftDown(plain);
    EXPECT_NE(child->Kinds().find("leftdown"), std::string::npos);
}

TEST_F(ListRows, CopyHasItsOwnLinksAppearancesSeparatorAndChildren)
{
    CItemGroupItem* row = AddRow("mail me@example.org");
    row->SetItemID("uid-1");
    row->SetIndentCount(2);
    row->SetUserData(wxVariant(42L));
    row->AddLinkButton("http://example.org");
    ASSERT_TRUE(m_Window.Initialize(false));
    ASSERT_EQ(row->GetLinks().size(), 1u);
    // Set by hand, so that the copy can be seen to take over the link's present state and not
    // start at normal.
    row->GetLinks()[0]->state = LINK_STATE_HOVER;

    std::unique_ptr<CItemGroupItem> copy(static_cast<CItemGroupItem*>(row->Duplicate()));
    EXPECT_EQ(copy->GetText(), row->GetText());
    EXPECT_EQ(copy->GetItemID(), "uid-1");
    EXPECT_EQ(copy->GetIndentCount(), 2);
    EXPECT_EQ(copy->GetIndex(), 3u);
    EXPECT_EQ(copy->GetUserData().GetLong(), 42);
    // The copy has had no layout of its own: its size and its fitted text come from the source.
    EXPECT_EQ(copy->GetTextSize(), row->GetTextSize());
    EXPECT_EQ(copy->GetRightButtonPadding(), 16);
    ASSERT_EQ(copy->GetLinks().size(), 1u);
    // Link objects must not be shared, or hovering over one row would light up the other.
    EXPECT_NE(copy->GetLinks()[0].get(), row->GetLinks()[0].get());
    EXPECT_EQ(copy->GetLinks()[0]->state, LINK_STATE_HOVER);
    EXPECT_EQ(copy->GetLinks()[0]->link, "mailto:me@example.org");
    bool pointsAtOwnLink = false;
    // The fitted text is a chain of pieces, and a piece that belongs to a link points at it. In a
    // copy these pointers must lead to the copy's own links, or they would dangle once the source
    // is destroyed.
    for (const FittedText* piece = copy->GetFittedText(); piece; piece = piece->next)
        if (piece->pLink)
            pointsAtOwnLink = piece->pLink == copy->GetLinks()[0].get();
    EXPECT_TRUE(pointsAtOwnLink);
    ASSERT_EQ(copy->GetAppearance().size(), 1u);
    EXPECT_NE(copy->GetAppearance()[0], row->GetAppearance()[0]);
    EXPECT_EQ(copy->GetAppearance()[0]->padding, row->GetAppearance()[0]->padding);
    ASSERT_EQ(copy->GetContainedItems().size(), 1u);
    // The copied button must name the copy as its parent and not the row it was copied from.
    EXPECT_EQ(copy->GetContainedItems()[0]->GetParent(), copy.get());
    // A copy of a copy with a separator, whose source is then destroyed, stays whole.
    std::unique_ptr<CItemGroupItem> detached(static_cast<CItemGroupItem*>(row->Duplicate()));
    // The row takes ownership of the separator.
    detached->SetSeparator(new CItemImage(&m_Skin, &m_Window));
    std::unique_ptr<CItemGroupItem> second(static_cast<CItemGroupItem*>(detached->Duplicate()));
    detached.reset();
    ASSERT_NE(second->GetSeparator(), nullptr);
    EXPECT_EQ(second->GetLinks()[0]->link, "mailto:me@example.org");
}

TEST_F(ListRows, SeparatorIsLaidOutFromThePaddingAndDrawnInsteadOfTheText)
{
    CItemGroupItem* row = AddRow("ignored", "3,4,5,6");
    CItemImage* separator = new CItemImage(&m_Skin, &m_Window);
    separator->SetElement("line");
    row->SetSeparator(separator);
    ASSERT_TRUE(m_Window.Initialize(false));
    // The test sets no position on the separator; the row derives it from its padding 3, 4, 5, 6.
    // Left and top go in as they are, right and bottom as negative offsets.
    EXPECT_EQ(separator->Get("x1"), "3r");
    EXPECT_EQ(separator->Get("y1"), "4r");
    EXPECT_EQ(separator->Get("x2"), "-5r");
    EXPECT_EQ(separator->Get("y2"), "-6");
    EXPECT_EQ(separator->Get("origin1"), "BOTTOM-LEFT");
    EXPECT_EQ(separator->Get("origin2"), "BOTTOM-RIGHT");
    // With a separator the row's content is the separator's picture, 50 by 2, and not the seven
    // characters of "ignored".
    EXPECT_EQ(row->GetTextSize(), wxSize(50, 2));
    EXPECT_EQ(row->FindTextAppearance(), row->GetAppearance()[0]);
    wxBitmap bitmap = m_Window.DrawItems();
    EXPECT_TRUE(row->DrawItemText(bitmap).IsEmpty());
    EXPECT_EQ(Drawn(), "");

    // Moves by an offset, not to a position: (0, 30) plus (7, 9) is (7, 39).
    row->Translate(wxPoint(7, 9));
    EXPECT_EQ(row->GetItemRect().GetTopLeft(), wxPoint(7, 39));
}

TEST_F(ListRows, RowsInAListReachTheWindowThroughTheListsParent)
{
    CItemGroup outer(&m_Skin, &m_Window);
    outer.SetItemRect(wxRect(100, 50, 200, 200));
    CItemGroup* list = new CItemGroup(&m_Skin, &m_Window);
    list->SetItemRect(wxRect(10, 20, 100, 100));
    outer.AddItem(list);
    CItemGroupItem* row = new CItemGroupItem(&m_Skin, &m_Window, 0);
    list->AddItem(row);
    // Only the position of the list's parent is added: (1, 2) + (100, 50) = (101, 52). The list's
    // own (10, 20) is left out, so the point is taken as already relative to that parent.
    EXPECT_EQ(row->ConvertToWindow(wxPoint(1, 2)), wxPoint(101, 52));
    CItemGroupItem alone(&m_Skin, &m_Window, 0);
    // A row outside any list has no offset to add and gives the point back unchanged.
    EXPECT_EQ(alone.ConvertToWindow(wxPoint(1, 2)), wxPoint(1, 2));
}

TEST_F(ListRows, MissingTextElementIsLoggedAndDrawsNothing)
{
    CItemGroupItem row(&m_Skin, &m_Window, 0);
    AppearanceItem appearance;
    appearance.element = "gone";
    wxBitmap bitmap(10, 10, 32);
    // The capture must exist before the call that logs.
    CLogCapture log;
    // The element is looked up at drawing time, so a wrong name shows up only here, as a log line
    // and an empty rectangle, and the row stays usable.
    EXPECT_TRUE(row.DrawItem("text", bitmap, &appearance, 0).IsEmpty());
    log.Flush();
    EXPECT_TRUE(log.Contains("CItemGroupItem::DrawItem(): Unable to find the element \"gone\""));
}

TEST_F(ListRows, DateReachesTheTimeItemsAmongTheDirectChildren)
{
    CItemGroupItem* row = AddRow("Meeting");
    CItemTime* time = new CItemTime(&m_Skin, &m_Window);
    row->AddItem(time);
    // This time item sits one level down, in a group that is itself a direct child, so a SetDate()
    // that went through the whole tree would fail the last check.
    CItemGroup* nested = new CItemGroup(&m_Skin, &m_Window);
    CItemTime* deeper = new CItemTime(&m_Skin, &m_Window);
    nested->AddItem(deeper);
    row->AddItem(nested);
    const wxDateTime date(14, wxDateTime::Mar, 2027, 9, 30);
    row->SetDate(date);
    EXPECT_EQ(row->GetDate(), date);
    EXPECT_EQ(time->GetShownTime(), date);
    EXPECT_NE(deeper->GetShownTime(), date);   // only direct children: the clock shows now
}
