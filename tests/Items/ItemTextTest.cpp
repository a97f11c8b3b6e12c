// Text items: the width a layout offers the text, line limits, the pointer tests around the
// aligned text, link states, attributes by key and copies.
#include "LogCapture.h"
#include "TextItemFixture.h"
#include "Application/Items/ItemText.h"
#include "Application/Skins/ElementSolid.h"

namespace
{
// Helpers for text items in the fixture's window. The pointer helpers call the item's handlers
// directly, so a test sees the handler's own result and not what a window makes of it.
class ItemText : public TextItemTest
{
protected:
    // The window takes the item over, so the pointer returned must not be deleted by the test. The
    // text has no fitted pieces or size until the next Layout().
    CItemText* AddText(const wxString& text, const wxString& x1 = "10", const wxString& y1 = "10")
    {
        CItemText* item = new CItemText(&m_Skin, &m_Window);
        item->SetID("text");
        item->SetElement("font");
        item->SetText(text);
        item->Set("x1", x1);
        item->Set("y1", y1);
        m_Window.AddItem(item);
        return item;
    }

    // x and y are in the window's coordinates, not relative to the text: an item at (10, 10) has
    // its first character under (10, 10).
    eEventResult Move(CItem* item, int x, int y)
    {
        wxMouseEvent event = MouseEventAt(wxEVT_MOTION, x, y);
        return item->OnMouseMove(event);
    }
    eEventResult Down(CItem* item, int x, int y)
    {
        wxMouseEvent event = MouseEventAt(wxEVT_LEFT_DOWN, x, y);
        return item->OnLeftDown(event);
    }
    eEventResult Up(CItem* item, int x, int y)
    {
        wxMouseEvent event = MouseEventAt(wxEVT_LEFT_UP, x, y);
        return item->OnLeftUp(event);
    }
    // Copies the states in link order, so a result kept by a test does not change with later
    // events.
    static std::vector<eLinkState> States(const CItemText* item)
    {
        std::vector<eLinkState> states;
        for (const std::unique_ptr<LinkItem>& link : item->GetLinks())
            states.push_back(link->state);
        return states;
    }
};
}   // namespace

// A word of 60 characters (360 pixels) is broken inside itself at the width offered, so the
// fitted width shows what the layout offered.
TEST_F(ItemText, OffersTheWidthTheCoordinatesGive)
{
    // The fitted width is the room offered, rounded down to whole characters of 6 pixels. From 10
    // to the right edge less 10 there are 280 pixels, which hold 46 characters or 276; with 20
    // pixels of padding 260 remain, which hold 43 or 258. Starting 100 left of the right edge, at
    // 200, leaves 50 up to 250: 8 characters, 48.
    struct Case
    {
        const char* name;
        const char* x1;
        const char* origin1;
        const char* x2;
        const char* origin2;
        const char* w;
        int paddingLeft, paddingRight;
        int fittedWidth;
    } cases[] = {
        {"width given", "10", "TOP-LEFT", "", "TOP-LEFT", "120", 0, 0, 120},
        {"both from the left", "10", "TOP-LEFT", "100", "TOP-LEFT", "", 0, 0, 90},
        {"left to right edge: 300 - 10 - 10", "10", "TOP-LEFT", "-10", "TOP-RIGHT", "", 0, 0, 276},
        {"the same less the padding", "10", "TOP-LEFT", "-10", "TOP-RIGHT", "", 10, 10, 258},
        {"right edge to left: 250 - 300 + 100", "-100", "TOP-RIGHT", "250", "TOP-LEFT", "", 0, 0, 48},
        {"only x1: the window's width", "10", "TOP-LEFT", "", "TOP-LEFT", "", 0, 0, 300},
        {"one corner from the centre: the window's width", "10", "TOP-LEFT", "20", "CENTER", "", 0, 0, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own window of 300 x 200; its width is the right edge that TOP-RIGHT
        // counts from and the room offered when the coordinates give none.
        CWindowContainer window("Main", &m_Skin);
        window.SetDefaultWindowSize(wxSize(300, 200));
        CItemText* item = new CItemText(&m_Skin, &window);
        item->SetElement("font");
        item->SetText(wxString('a', 60));
        item->Set("x1", c.x1);
        item->Set("origin1", c.origin1);
        item->Set("x2", c.x2);
        item->Set("origin2", c.origin2);
        item->Set("w", c.w);
        // Index 0 is the left padding and index 2 the right one; both reduce the room for the
        // text.
        item->GetAppearance()->padding[0] = c.paddingLeft;
        item->GetAppearance()->padding[2] = c.paddingRight;
        item->Set("y1", "0");
        window.AddItem(item);
        // The text is fitted during Initialize, so the size can be read only after it.
        ASSERT_TRUE(window.Initialize(false));
        EXPECT_EQ(item->GetTextSize().x, c.fittedWidth);
    }
}

TEST_F(ItemText, LinesLimitTheParagraphAndEmptyTextHasNoArea)
{
    // The separators here are a backslash and an n, two characters each, as a skin's text would
    // hold them; the fitting turns them into line breaks.
    CItemText* paragraph = AddText("one\\ntwo\\nthree\\nfour\\nfive");
    paragraph->Set("lines", "2");
    CItemText* empty = AddText("", "10", "100");
    Layout();
    // "one" and "two" are 3 characters each, so 18 x 20. Both lines fit whole, so the limit drops
    // the rest without an ellipsis.
    EXPECT_EQ(paragraph->GetTextSize(), wxSize(18, 20));
    EXPECT_EQ(DrawnTexts(), (std::vector<wxString>{"one", "two"}));

    EXPECT_EQ(empty->GetTextSize(), wxSize(0, 0));
    // The press is right at the item's own position; with no text there is no area that it could
    // hit.
    EXPECT_EQ(Down(empty, 10, 100), EVENT_RESULT_NONE);
    EXPECT_EQ(Up(empty, 10, 100), EVENT_RESULT_NONE);
    // Keys are matched without regard to case, and 0, meaning no limit, is the value of an item
    // that was never given one.
    EXPECT_EQ(empty->Get("LINES"), "0");
    // Text that is no number sets the limit back to 0 and does not keep the earlier 2.
    paragraph->Set("lines", "many");
    EXPECT_EQ(paragraph->Get("lines"), "0");
}

TEST_F(ItemText, LinksFollowThePointer)
{
    // Two links of 60 pixels each, with "and" between them: 0-60, 84-144.
    CItemText* item = AddText("[[http://a.example][first link]] and [[http://b.example][other link]]", "10", "10");
    Layout();
    ASSERT_EQ(item->GetLinks().size(), 2u);
    EXPECT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_NORMAL, LINK_STATE_NORMAL}));

    // The item starts at (10, 10), so x 20 is 10 pixels into the first link. A redraw is asked for
    // when a link's state changes; the next move stays on the same link and returns none.
    EXPECT_EQ(Move(item, 20, 15), EVENT_RESULT_REDRAW);
    EXPECT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_HOVER, LINK_STATE_NORMAL}));
    EXPECT_EQ(Move(item, 25, 15), EVENT_RESULT_NONE) << "still on the same link";

    // Going straight from one link to the other has to reset the first and mark the second in the
    // same event.
    Move(item, 100, 15);
    EXPECT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_NORMAL, LINK_STATE_HOVER}));

    EXPECT_EQ(Move(item, 80, 15), EVENT_RESULT_REDRAW) << "between the links";
    EXPECT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_NORMAL, LINK_STATE_NORMAL}));

    // Hovers the first link again, so that leaving the text has a state to clear; otherwise the
    // next move would change nothing and return none.
    Move(item, 20, 15);
    EXPECT_EQ(Move(item, 20, 150), EVENT_RESULT_REDRAW) << "off the text";
    EXPECT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_NORMAL, LINK_STATE_NORMAL}));

    // A press that leaves the link before its release opens nothing.
    Move(item, 20, 15);
    EXPECT_EQ(Down(item, 20, 15), EVENT_RESULT_REDRAW);
    EXPECT_EQ(States(item)[0], LINK_STATE_PRESSED);
    EXPECT_EQ(Move(item, 25, 15), EVENT_RESULT_NONE) << "pressed stays pressed on the link";
    // Leaving the link drops the pressed state. The release below therefore does nothing, although
    // it is back over the link where the press began.
    Move(item, 80, 15);
    EXPECT_EQ(States(item)[0], LINK_STATE_NORMAL);
    EXPECT_EQ(Up(item, 20, 15), EVENT_RESULT_NONE);
    EXPECT_EQ(States(item)[0], LINK_STATE_NORMAL);
}

TEST_F(ItemText, PointerTestsUseTheTextAroundTheAlignedPosition)
{
    // "[[x][abcdefghij]]" shows 60 x 10 pixels; BOTTOM-RIGHT puts them left of and above (200, 100).
    CItemText* item = AddText("[[http://x.example][abcdefghij]]", "200", "100");
    // Set before the layout. The text then covers x 140 to 199 and y 90 to 99, and pointer
    // positions have to be compared with that area and not with the anchor.
    item->SetAlign(ALIGN_BOTTOM_RIGHT);
    Layout();
    ASSERT_EQ(item->GetTextSize(), wxSize(60, 10));
    EXPECT_EQ(Move(item, 205, 105), EVENT_RESULT_NONE) << "below and right of the anchor is not the text";
    EXPECT_EQ(States(item)[0], LINK_STATE_NORMAL);
    EXPECT_EQ(Move(item, 150, 95), EVENT_RESULT_REDRAW);
    EXPECT_EQ(States(item)[0], LINK_STATE_HOVER);
    // One pixel left of 140, the first column of the text.
    EXPECT_EQ(Down(item, 139, 95), EVENT_RESULT_NONE) << "just left of the text";
}

TEST_F(ItemText, ATextSetByKeyShowsAfterTheNextLayout)
{
    CItemText* item = AddText("see http://old.example");
    Layout();
    ASSERT_EQ(item->GetLinks().size(), 1u);
    // Replaces the stored text at once, while the fitted pieces and the links stay as they were
    // until a layout fits the text again.
    item->Set("TEXT", "plain words");
    // Emptied so that front() below shows what DrawItems draws and not a piece left over from the
    // earlier Layout().
    m_Font->m_Drawn.clear();
    m_Window.DrawItems();
    EXPECT_EQ(DrawnTexts().front(), "see ") << "the old fitted text until the next layout";
    EXPECT_EQ(item->Get("text"), "plain words");
    Layout();
    EXPECT_EQ(DrawnTexts(), (std::vector<wxString>{"plain words"}));
    EXPECT_TRUE(item->GetLinks().empty());
}

TEST_F(ItemText, AppearanceKeys)
{
    CItemText* item = AddText("x");
    // The cases run on one item. An offset with a single number gets 0 for y, and names of effects
    // and alignments come back in capitals whatever case they were set in.
    struct Case
    {
        const char* key;
        const char* value;
        const char* got;
    } cases[] = {
        {"effectoffset", "3", "3,0"},   {"EffectOffset", "-2,5", "-2,5"}, {"effectblur", "4", "4"},
        {"effect", "shadow", "SHADOW"}, {"align", "bottom-right", "BOTTOM-RIGHT"},
        {"color", "1,2,3", "1,2,3"},    {"linkcolor", "9,9,9", "9,9,9"},  {"effectcolor", "4,5,6", "4,5,6"},
        {"element", "other", "other"},
    };
    for (const Case& c : cases)
    {
        item->Set(c.key, c.value);
        EXPECT_EQ(item->Get(c.key), c.got) << c.key;
    }
    // The last offset set was "-2,5", so this ties the text form to the stored point, x first.
    EXPECT_EQ(item->GetAppearance()->effectOffset, wxPoint(-2, 5));
    CLogCapture log;
    item->Set("effect", "glow");
    log.Flush();
    // An unknown effect falls back to NORMAL; the SHADOW set in the loop does not stay.
    EXPECT_EQ(item->Get("effect"), "NORMAL");
    EXPECT_EQ(item->Get("x1"), "10") << "other keys go to the item base";
}

TEST_F(ItemText, MissingOrUnsuitableElementsDrawNothing)
{
    m_Skin.AddElement(new CElementSolid("solid"), true);
    CItemText* missing = AddText("abc");
    missing->SetElement("nothing");
    CItemText* solid = AddText("abc", "10", "50");
    solid->SetElement("solid");
    // Must exist before Layout(), which causes both messages, and is flushed before its text is
    // searched.
    CLogCapture log;
    Layout();
    log.Flush();
    EXPECT_TRUE(log.Contains("CItemText::Draw(): Unable to find the element \"nothing\""));
    EXPECT_TRUE(log.Contains("CItemText::Draw(): Unsupported element \"solid\""));
    // Without a usable element there is nothing to measure the text with, so it has no size, and
    // the pointer finds nothing on the other item either.
    EXPECT_EQ(missing->GetTextSize(), wxSize(0, 0));
    EXPECT_EQ(Move(solid, 12, 52), EVENT_RESULT_NONE);
    EXPECT_TRUE(m_Font->m_Drawn.empty());
}

TEST_F(ItemText, ACopyOutlivesItsSource)
{
    // Declared outside the block, so that it lives on when the first window and the source item in
    // it are destroyed.
    std::unique_ptr<CItemText> copy;
    {
        CWindowContainer first("First", &m_Skin);
        first.SetDefaultWindowSize(wxSize(300, 200));
        CItemText* item = new CItemText(&m_Skin, &first);
        item->SetElement("font");
        item->SetText("go to [[http://a.example][the link]] now");
        item->Set("x1", "10");
        item->Set("y1", "10");
        first.AddItem(item);
        ASSERT_TRUE(first.Initialize(false));
        // The link starts after "go to ", 6 characters of 6 pixels; 3 more lands inside its first
        // character. This puts a state on the source that the copy has to carry over.
        Move(item, 10 + 6 * 6 + 3, 15);
        ASSERT_EQ(States(item), (std::vector<eLinkState>{LINK_STATE_HOVER}));
        copy.reset(static_cast<CItemText*>(item->Duplicate()));
        EXPECT_NE(copy->GetGUID(), item->GetGUID());
    }   // the source goes with its window
    EXPECT_EQ(copy->GetTextSize(), wxSize(0, 0)) << "the copy fits its text again at its next layout";
    ASSERT_EQ(States(copy.get()), (std::vector<eLinkState>{LINK_STATE_HOVER}));
    // The copied pieces must point into the copy's own link list. Pointers to the source's links
    // would dangle here, as the source is already gone.
    for (const FittedText* piece = copy->GetFittedText(); piece; piece = piece->next)
        if (piece->pLink)
        {
            EXPECT_EQ(piece->pLink, copy->GetLinks()[0].get()) << "its pieces point to its own links";
        }

    // Released because the window takes the item over; if the unique_ptr kept it as well, it would
    // be deleted twice.
    CItemText* placed = copy.release();
    m_Window.AddItem(placed);
    Layout();
    EXPECT_EQ(DrawnTexts(), (std::vector<wxString>{"go to ", "the link", " now"}));
    // The copy arrived with its link hovered. That this move asks for a redraw shows that the
    // layout made the link anew in the normal state.
    EXPECT_EQ(Move(placed, 10 + 6 * 6 + 3, 15), EVENT_RESULT_REDRAW);
}
