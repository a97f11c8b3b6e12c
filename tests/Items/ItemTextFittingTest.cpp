// Text fitted into lines: line breaks, bullets, numbering and quotes, links, word breaks and the
// ellipsis, and drawing the fitted pieces. The text element has fixed metrics (CTestFont).
#include <algorithm>

#include <gtest/gtest.h>

#include "ItemFixture.h"
#include "Application/Items/Item.h"

namespace
{
// A flat copy of one FittedText node. Holding values instead of pointers lets a test compare a
// whole chain with one EXPECT_EQ, and lets the pieces outlive the chain and the link list they
// came from.
struct Piece
{
    wxString text;
    int x;
    int y;
    wxString link;   // the target, empty without a link
    bool operator==(const Piece& o) const { return text == o.text && x == o.x && y == o.y && link == o.link; }
};

// Lets gtest print the pieces of a failed comparison; the texts go out as UTF-8 so the bullet
// characters stay visible.
std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "{\"" << p.text.utf8_string() << "\" " << p.x << "," << p.y << " " << p.link.utf8_string() << "}";
}

struct Fitted
{
    std::vector<Piece> pieces;
    wxSize size;
    std::vector<wxString> links;   // targets in the order found
};

Fitted Fit(const wxString& text, int lines, int width, int iconWidth = 0, int indentFirstLine = 0)
{
    CTestFont font;
    FittedText* chain = nullptr;
    CLinkArray links;
    Fitted result;
    result.size = CItem::FitMultilineString(text, lines, &font, width, iconWidth, indentFirstLine, &chain, links);
    // Pieces are taken in chain order, so the expected lists in the tests fix the order as well as
    // the positions. pLink points at an entry of links, which therefore has to be alive while the
    // target is read.
    for (const FittedText* p = chain; p; p = p->next)
        result.pieces.push_back({p->text, p->pos.x, p->pos.y, p->pLink ? p->pLink->link : wxString()});
    for (const std::unique_ptr<LinkItem>& link : links)
    {
        // Checked here so that every test going through Fit also checks that a freshly fitted link
        // starts in the normal state.
        EXPECT_EQ(link->state, LINK_STATE_NORMAL);
        result.links.push_back(link->link);
    }
    // The caller of FitMultilineString has to delete the chain; texts and targets have been copied
    // by now.
    delete chain;
    return result;
}

const wxString c_Black(wxUniChar(0x25AA));
const wxString c_White(wxUniChar(0x25AB));
}   // namespace

class ItemTextFitting : public ::testing::Test
{
protected:
    CItemTestContext m_Context;
};

TEST_F(ItemTextFitting, LinesAreFormattedByTheirFirstCharacter)
{
    struct Row
    {
        const char* name;
        wxString text;
        std::vector<Piece> pieces;
    } rows[] = {
        {"bullets and numbering",
         "*a\n**b\n#c\n##d\n#e",
         {{c_Black + "a", 0, 0, ""},
          {c_White + "b", 10, 10, ""},
          {"1.c", 0, 20, ""},
          {"1.d", 10, 30, ""},
          {"2.e", 0, 40, ""}}},
        {"a plain line restarts the numbering", "#a\nx\n#b", {{"1.a", 0, 0, ""}, {"x", 0, 10, ""}, {"1.b", 0, 20, ""}}},
        {"an empty line keeps it", "#a\n\n#b", {{"1.a", 0, 0, ""}, {" ", 0, 10, ""}, {"2.b", 0, 20, ""}}},
        {"three asterisks are black again", "***a", {{c_Black + "a", 20, 0, ""}}},
        {"a quote is indented one more line", ">  quoted\n>>x", {{"quoted", 10, 0, ""}, {"x", 20, 10, ""}}},
        {"escaped line breaks and tabs", "a\\nb\tc\r", {{"a", 0, 0, ""}, {"b    c", 0, 10, ""}}},
    };
    // No line limit and 1000 pixels of room, so nothing wraps or is cut and only the formatting
    // decides the result.
    for (const Row& row : rows)
        EXPECT_EQ(Fit(row.text, 0, 1000).pieces, row.pieces) << row.name;
}

TEST_F(ItemTextFitting, LinksBecomePiecesOfTheirOwn)
{
    // Positions follow from 6 pixels a character. In the address row "go " ends at 18 and the 16
    // characters of the address take 96 more, so " ok" starts at 114. Spaces next to a link stay
    // with the plain text.
    struct Row
    {
        const char* name;
        wxString text;
        std::vector<Piece> pieces;
    } rows[] = {
        {"named link alone", "[[http://x][site]]", {{"site", 0, 0, "http://x"}}},
        {"named link in a line",
         "see [[http://x][site]] now",
         {{"see ", 0, 0, ""}, {"site", 24, 0, "http://x"}, {" now", 48, 0, ""}}},
        {"bare link", "[[notes.txt]]", {{"notes.txt", 0, 0, "notes.txt"}}},
        {"address", "go http://a.b/c?d=1 ok",
         {{"go ", 0, 0, ""}, {"http://a.b/c?d=1", 18, 0, "http://a.b/c?d=1"}, {" ok", 114, 0, ""}}},
        {"e-mail", "mail me@host.org now",
         {{"mail ", 0, 0, ""}, {"me@host.org", 30, 0, "mailto:me@host.org"}, {" now", 96, 0, ""}}},
        {"e-mail without a dot", "me@host", {{"me@host", 0, 0, ""}}},
        {"no address before ://", "://x", {{"://x", 0, 0, ""}}},
        {"unclosed link", "[[open", {{"[[open", 0, 0, ""}}},
        {"single brackets before a link", "[b] [[t][n]]", {{"[b] ", 0, 0, ""}, {"n", 24, 0, "t"}}},
        {"links on two lines", "[[a]]\nx [[b]]", {{"a", 0, 0, "a"}, {"x ", 0, 10, ""}, {"b", 12, 10, "b"}}},
    };
    for (const Row& row : rows)
    {
        const Fitted fitted = Fit(row.text, 0, 1000);
        EXPECT_EQ(fitted.pieces, row.pieces) << row.name;
        // The expected targets are taken from the row's pieces, so the link list must hold one
        // entry for each linked piece, in the same order.
        std::vector<wxString> targets;
        for (const Piece& p : row.pieces)
            if (!p.link.empty())
                targets.push_back(p.link);
        EXPECT_EQ(fitted.links, targets) << row.name;
    }
}

TEST_F(ItemTextFitting, DisabledFormattingKeepsMarkupAndFindsNoLinks)
{
    // Has to be set before Fit, because the markup is interpreted, or left alone, during the
    // fitting.
    m_Context.m_Config.DisableTextFormatting.Set(wxString(), wxString(), true);
    const Fitted fitted = Fit("*x http://a.b [[t]]", 0, 1000);
    // The asterisk, the address and the double brackets all stay literal, and the line is not
    // split into several pieces.
    EXPECT_EQ(fitted.pieces, (std::vector<Piece>{{"*x http://a.b [[t]]", 0, 0, ""}}));
    EXPECT_TRUE(fitted.links.empty());
}

TEST_F(ItemTextFitting, LongLinesWrapAndTheLastAllowedLineEndsInAnEllipsis)
{
    // With 6 pixels a character, 60 pixels hold 10 characters. "aaaa bbbb" takes 54 and the next
    // word would pass the edge, so it wraps and the space at the break is dropped. In the cut row
    // "cccc dd..." is 10 characters, exactly 60 pixels, so the dots count towards the room.
    struct Row
    {
        const char* name;
        wxString text;
        int lines;
        int width;
        std::vector<Piece> pieces;
        // Width of the widest line, with its offset, and 10 pixels for each line: "ab" behind a 12
        // pixel icon gives 24. At width 0 the ellipsis is still a piece, but the reported width
        // stays 0.
        wxSize size;
        // Last and with a default, so that only the row that needs an icon has to name it.
        int iconWidth = 0;
    } rows[] = {
        {"wraps at spaces", "aaaa bbbb cccc", 0, 60, {{"aaaa bbbb", 0, 0, ""}, {"cccc", 0, 10, ""}}, {54, 20}},
        {"words ending right at the room's edge stay", "aaaa bbbb cccc", 0, 54,
         {{"aaaa bbbb", 0, 0, ""}, {"cccc", 0, 10, ""}}, {54, 20}},
        {"two lines allowed: wrapped part cut, second line dropped",
         "aaaa bbbb cccc dddd eeee\nsecond",
         2,
         60,
         {{"aaaa bbbb", 0, 0, ""}, {"cccc dd...", 0, 10, ""}},
         {60, 20}},
        {"a word longer than the room breaks inside", "abcdefghijkl", 0, 30,
         {{"abcde", 0, 0, ""}, {"fghij", 0, 10, ""}, {"kl", 0, 20, ""}}, {30, 30}},
        {"a fitting last line has no ellipsis", "ab\ncd\nef", 2, 60, {{"ab", 0, 0, ""}, {"cd", 0, 10, ""}}, {12, 20}},
        {"width 0 without a limit: empty lines", "ab\ncd", 0, 0, {{"", 0, 0, ""}, {"", 0, 10, ""}}, {0, 20}},
        {"width 0 with a limit: the ellipsis", "ab\ncd", 1, 0, {{"...", 0, 0, ""}}, {0, 10}},
        {"icon width on the first line", "ab\ncd", 0, 100, {{"ab", 12, 0, ""}, {"cd", 0, 10, ""}}, {24, 20}, 12},
    };
    for (const Row& row : rows)
    {
        const Fitted fitted = Fit(row.text, row.lines, row.width, row.iconWidth);
        EXPECT_EQ(fitted.pieces, row.pieces) << row.name;
        EXPECT_EQ(fitted.size, row.size) << row.name;
    }
    // A negative indent leaves the first line at 0 and moves the following ones right by its
    // amount; a positive one, below, moves the first line alone.
    const Fitted hanging = Fit("ab\ncd", 0, 100, 0, -8);
    EXPECT_EQ(hanging.pieces, (std::vector<Piece>{{"ab", 0, 0, ""}, {"cd", 8, 10, ""}}));
    const Fitted first = Fit("ab\ncd", 0, 100, 0, 8);
    EXPECT_EQ(first.pieces, (std::vector<Piece>{{"ab", 8, 0, ""}, {"cd", 0, 10, ""}}));
}

TEST_F(ItemTextFitting, DrawsEveryPieceAtItsPlaceWithTheLinkState)
{
    // One font measures and another one draws, so that font.m_Drawn holds the calls of
    // DrawMultilineText and nothing from the fitting.
    CTestFont measure;
    FittedText* chain = nullptr;
    CLinkArray links;
    CItem::FitMultilineString("see [[http://x][site]]\nnext", 0, &measure, 1000, 0, 0, &chain, links);
    ASSERT_EQ(links.size(), 1u);
    // Changed after the fitting: the piece refers to this link object, so the new state reaches
    // the drawing without fitting the text again.
    links[0]->state = LINK_STATE_HOVER;

    CTestFont font;
    wxBitmap dest(10, 10, 32);
    AppearanceItem appearance;
    appearance.align = ALIGN_CENTER_RIGHT;
    const wxRect result = CItem::DrawMultilineText(nullptr, chain, dest, &font, wxRect(100, 200, 50, 40), &appearance,
                                                   false);
    // Three pieces: "see ", "site" and "next". An assertion, because the lines below index the
    // vector.
    ASSERT_EQ(font.m_Drawn.size(), 3u);
    EXPECT_EQ(font.m_Drawn[0].area, wxRect(100, 200, 50, 40));
    // Each piece gets the whole 50 x 40 rectangle moved by the piece's own position, not one
    // shrunk to its text: "site" starts at 24, so its area starts at 124.
    EXPECT_EQ(font.m_Drawn[1].area, wxRect(124, 200, 50, 40));
    EXPECT_EQ(font.m_Drawn[1].state, LINK_STATE_HOVER);
    EXPECT_EQ(font.m_Drawn[0].state, LINK_STATE_NONE);
    EXPECT_EQ(font.m_Drawn[2].area, wxRect(100, 210, 50, 40));
    for (const CTestFont::Drawn& drawn : font.m_Drawn)
        EXPECT_EQ(drawn.align, ALIGN_TOP_RIGHT);   // several pieces: the column kept, moved to the top
    // The result covers what the text takes, not the rectangle offered: 4 + 4 characters are 48
    // pixels wide, and two lines are 20 high.
    EXPECT_EQ(result, wxRect(100, 200, 48, 20));

    // The link is hit only over its own piece, relative to the text's origin.
    struct Hit
    {
        wxPoint pos;
        bool link;
    } hits[] = {{{30, 5}, true}, {{5, 5}, false}, {{30, 15}, false}, {{48, 5}, false}};
    // "site" covers x 24 to 47 and y 0 to 9. So 48 is already outside, and y 15 lies on the second
    // line, below the link.
    CTestItem item;
    for (const Hit& hit : hits)
        EXPECT_EQ(item.LinkHitTest(hit.pos, chain) != nullptr, hit.link) << hit.pos.x << "," << hit.pos.y;

    // Without an appearance nothing is drawn, and the result keeps the rectangle's corner but has
    // no size.
    CTestFont none;
    EXPECT_EQ(CItem::DrawMultilineText(nullptr, chain, dest, &none, wxRect(3, 4, 5, 6), nullptr, false),
              wxRect(3, 4, 0, 0));
    EXPECT_TRUE(none.m_Drawn.empty());
    // Deleted last, as the hit tests and the second drawing still walk the chain.
    delete chain;
}

namespace
{
// The test font that writes down the longest text it was asked to measure and how many
// characters it measured in all.
class CMeasuringFont : public CTestFont
{
public:
    // Counts first and then returns the base's result, so the fitting behaves as with the plain
    // test font.
    wxSize CalculateTextSize(const wxString& text, const AppearanceItem* pAppearance) override
    {
        m_Longest = std::max(m_Longest, text.length());
        m_Total += text.length();
        return CTestFont::CalculateTextSize(text, pAppearance);
    }
    size_t m_Longest = 0;
    size_t m_Total = 0;
};

// A megabyte of words, as a hostile calendar's summary or description holds.
wxString Megabyte(const wxString& separator)
{
    // Adds numbered words until the text has at least 1048576 characters. It may run a little past
    // that, and it ends with a separator.
    wxString text;
    text.reserve(1 << 20);
    for (int i = 0; text.length() < (1u << 20); ++i)
        text << "word" << i << separator;
    return text;
}
}   // namespace

TEST_F(ItemTextFitting, AHugeTextIsMeasuredOnlyAsFarAsItCanBeShown)
{
    // Covers a single endless line and very many short ones, each with a small limit or none that
    // matters. The work has to follow what can be shown, not the length of the text.
    struct Row
    {
        const char* name;
        wxString text;
        int lines;
        bool ellipsis;   // the last line is cut (a line that fits whole keeps its end)
    } rows[] = {
        {"one line of a megabyte, one line allowed", Megabyte(" "), 1, true},
        {"one line of a megabyte, no limit", Megabyte(" "), 0, true},
        {"a megabyte of short lines, no limit", Megabyte("\n"), 0, false},
        {"a megabyte of short lines, a limit past the screen", Megabyte("\n"), 1000000, false},
    };
    const int width = 60;
    // The height limit turned into lines of the test font; this is how many lines remain when the
    // caller's own limit is absent or larger.
    const int shownLines = CItem::ShownHeightLimit() / CTestFont::c_Height;
    for (const Row& row : rows)
    {
        // A new font for each row, since both counters only grow.
        CMeasuringFont font;
        FittedText* chain = nullptr;
        CLinkArray links;
        const wxSize size = CItem::FitMultilineString(row.text, row.lines, &font, width, 0, 0, &chain, links);
        // A line's search sees no more than could fit its room at one pixel a character; the
        // ellipsis is measured on what was kept.
        EXPECT_LE(font.m_Longest, CItem::MeasuredChars(width) + 3) << row.name;
        int lines = 0;
        const FittedText* lastPiece = chain;
        for (const FittedText* piece = chain; piece; piece = piece->next)
        {
            // A line can consist of several pieces, and bNewLine is set on just one of them, so
            // this counts lines and not pieces.
            lines += piece->bNewLine ? 1 : 0;
            lastPiece = piece;
        }
        // A limit of 1 holds as given. Both 0 and 1000000 end at the height limit, the second
        // because it is the larger of the two.
        const int expected = row.lines == 1 ? 1 : shownLines;
        EXPECT_EQ(lines, expected) << row.name;
        EXPECT_EQ(size.y, expected * CTestFont::c_Height) << row.name;
        // Stops the test on an empty chain, as the next check reads through the pointer.
        ASSERT_TRUE(lastPiece) << row.name;
        EXPECT_EQ(lastPiece->text.EndsWith("..."), row.ellipsis) << row.name;
        // Every line measured at most a few times over.
        EXPECT_LE(font.m_Total, size_t(expected) * 8 * CItem::MeasuredChars(width)) << row.name;
        delete chain;
    }
}
