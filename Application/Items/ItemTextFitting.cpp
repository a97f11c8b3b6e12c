// CItem's text fitting: a text broken into lines that fit a width, with simple line formatting
// (bullets "*", numbering "#", quotes ">"), links found in the text ("[[target][shown]]", web
// and e-mail addresses) and an ellipsis on the last allowed line; and the drawing of such text.
//
// The text becomes a chain of FittedText pieces: first one per line, then split around every
// link so that a link is a piece of its own, then cut again where a line is too long (the rest
// continuing as the next line). Sizes come only from the text element (IElementTextable).

#include <algorithm>

#include <gdk/gdk.h>
#include <wx/display.h>

#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const wxUniChar c_BlackSquare(0x25AA);
const wxUniChar c_WhiteSquare(0x25AB);
const wxString c_Ellipsis("...");

bool IsAddressChar(wxUniChar c)
{
    static const wxString chars("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$-_@.&+-=;/#?:,!~");
    return chars.find(c) != wxString::npos;
}

bool IsMailChar(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

wxString Normalise(const wxString& strText)
{
    wxString text = strText;
    text.Replace(L"\t", L"    ");
    text.Replace(L"\r", wxString());
    text.Replace(L"\\n", L"\n");
    text += L'\n';
    return text;
}

// Bullets, numbering and quotes by the first character of each line.
void FormatLines(FittedText* pFirst, int lineHeight)
{
    std::vector<int> numbering;   // the last number of each level
    for (FittedText* line = pFirst; line; line = line->next)
    {
        wxString& text = line->text;
        // A calendar's text starts with the mark of its isolated run; its first character
        // follows it, and the bullet or number, being ours, goes before the mark.
        size_t lead = 0;
        while (lead < text.length() && text[lead] >= 0x2066 && text[lead] <= 0x2068)
            ++lead;
        if (lead == text.length())
            continue;
        const wxUniChar first = text[lead];
        if (first != '*' && first != '#' && first != '>')
        {
            numbering.clear();
            continue;
        }
        size_t n = 0;
        while (lead + n < text.length() && text[lead + n] == first)
            ++n;
        line->indent += int(n - 1) * lineHeight;
        text.Remove(lead, n);
        if (first == '*')
        {
            text.Prepend(wxString(n % 2 ? c_BlackSquare : c_WhiteSquare));
            numbering.clear();
        }
        else if (first == '#')
        {
            const int number = numbering.size() < n ? 1 : numbering[n - 1] + 1;
            numbering.resize(n, 0);
            numbering[n - 1] = number;
            text.Prepend(wxString::Format("%i.", number));
        }
        else
        {
            line->indent += lineHeight;
            while (lead < text.length() && wxIsspace(text[lead]))
                text.Remove(lead, 1);
        }
    }
}

// Makes [start, start + length) of the piece a piece of its own pointing at the link; the
// piece that holds the link.
FittedText* SplitOutLink(FittedText* piece, int start, int length, LinkItem* link)
{
    LinkItem* const before = piece->pLink;
    if (start > 0)
    {
        piece->Split(start);
        piece = piece->next;
    }
    if (length < int(piece->text.length()))
    {
        piece->Split(length);
        piece->next->pLink = before;
    }
    piece->pLink = link;
    return piece;
}

// Finds the first link in the piece; fills the shown text's range and the target. The piece's
// text loses the link's markup. Its literals are wide: every piece of every redraw is looked
// through, and a narrow literal is converted through the locale at each comparison.
bool FindLink(wxString& text, int& start, int& length, wxString& target)
{
    const int len = int(text.length());
    int brackets = 0, open = -1, nameStart = -1;
    int pos = 0;
    while (pos < len)
    {
        if (open < 0 && brackets == 0 && text.compare(pos, 2, L"[[") == 0)
        {
            open = pos;
            pos += 2;
            continue;
        }
        if (open < 0 && pos + 3 <= len && text.compare(pos, 3, L"://") == 0)
        {
            int s = pos;
            while (s > 0 && IsAddressChar(text[s - 1]))
                --s;
            if (s < pos)
            {
                int e = pos;
                while (e < len && IsAddressChar(text[e]))
                    ++e;
                start = s;
                length = e - s;
                target = text.Mid(s, e - s);
                return true;
            }
            ++pos;
            continue;
        }
        if (open < 0 && text[pos] == '@')
        {
            int s = pos, e = pos + 1;
            while (s > 0 && IsMailChar(text[s - 1]))
                --s;
            while (e < len && IsMailChar(text[e]))
                ++e;
            const wxString address = text.Mid(s, e - s);
            if (s < pos && e > pos + 1 && address.find('.') != wxString::npos)
            {
                start = s;
                length = e - s;
                target = address.StartsWith(L"mailto:") ? address : L"mailto:" + address;
                return true;
            }
            ++pos;
            continue;
        }
        if (open >= 0 && brackets == 0 && text.compare(pos, 2, L"]]") == 0)
        {
            wxString shown;
            if (nameStart >= 0)
            {
                target = text.Mid(open + 2, nameStart - open - 2);
                shown = text.Mid(nameStart + 2, pos - nameStart - 2);
            }
            else
                target = shown = text.Mid(open + 2, pos - open - 2);
            text = text.Left(open) + shown + text.Mid(pos + 2);
            start = open;
            length = int(shown.length());
            return true;
        }
        if (open >= 0 && brackets == 0 && text.compare(pos, 2, L"][") == 0)
        {
            nameStart = pos;
            pos += 2;
            continue;
        }
        if (text[pos] == '[')
            ++brackets;
        else if (text[pos] == ']')
            --brackets;
        ++pos;
    }
    return false;   // a link still open stays plain text, brackets and all
}

void FindLinks(FittedText* pFirst, CLinkArray& arrayLinks)
{
    FittedText* piece = pFirst;
    while (piece)
    {
        int start = 0, length = 0;
        wxString target;
        wxString text = piece->text;
        if (!FindLink(text, start, length, target))
        {
            piece = piece->next;
            continue;
        }
        piece->text = text;
        arrayLinks.push_back(std::make_unique<LinkItem>());
        LinkItem* link = arrayLinks.back().get();
        link->state = LINK_STATE_NORMAL;
        link->link = target;
        piece = SplitOutLink(piece, start, length, link)->next;
    }
}
}   // namespace

int CItem::ShownHeightLimit()
{
    constexpr int c_WithoutDisplay = 4096;
    // Without a display connection the toolkit's display queries abort the process.
    if (!gdk_display_get_default())
        return c_WithoutDisplay;
    int tallest = 0;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        tallest = std::max(tallest, wxDisplay(i).GetGeometry().height);
    return tallest > 0 ? tallest : c_WithoutDisplay;
}

size_t CItem::MeasuredChars(int room)
{
    // The margin keeps a word that ends just past the room whole for the word break.
    constexpr size_t c_Margin = 16;
    return size_t(std::max(0, room)) + c_Margin;
}

wxSize CItem::FindStringLength(wxString& strFullText, wxString& strHalfText, IElementTextable* pFont, int width)
{
    if (width < 1 || strHalfText.empty())
    {
        strHalfText.clear();
        return wxSize(0, pFont->GetHeight());
    }
    wxSize size = pFont->CalculateTextSize(strHalfText, nullptr);
    while (size.x > width)
    {
        strFullText = strHalfText;
        strHalfText = strHalfText.Left(strHalfText.length() / 2);
        if (strHalfText.empty())
            return wxSize(0, pFont->GetHeight());
        size = pFont->CalculateTextSize(strHalfText, nullptr);
    }
    wxString rest = strFullText.Mid(strHalfText.length());
    wxString restHalf = rest;
    const wxSize restSize = FindStringLength(rest, restHalf, pFont, width - size.x);
    strHalfText += restHalf;
    return wxSize(size.x + restSize.x, size.y);
}

wxSize CItem::FitString(FittedText*& pLine, IElementTextable* pFont, int indent, int width, bool bWordBreak,
                        bool bEllipsis)
{
    FittedText* first = pLine;
    wxString text;
    FittedText* end = first;
    for (FittedText* piece = first; piece; piece = piece->next)
    {
        text += piece->text;
        end = piece;
        if (piece->bNewLine)
            break;
    }
    const int room = width - indent;
    // The search sees only what could fit the room; a longer line is cut within it as a line
    // too long is, and its rest goes on to the next line.
    wxString full = text.Left(MeasuredChars(room)), start = full;
    wxSize size = FindStringLength(full, start, pFont, room);

    if (start.length() < text.length())
    {
        int cut = int(start.length());
        // Whole words that end right at the room's edge stay on the line: cutting at the space
        // before the last of them would make a text wrap in the very width it was measured in.
        if (bWordBreak && text[static_cast<size_t>(cut)] != ' ')
        {
            const int space = start.Find(' ', true);
            if (space > 0)
            {
                cut = space;
                size = cut > 0 ? pFont->CalculateTextSize(text.Left(cut), nullptr) : wxSize(0, pFont->GetHeight());
            }
        }
        if (bEllipsis)
        {
            const wxString kept = text.Left(cut);
            int fitting = -1;
            for (int k = 0; k < int(kept.length()); ++k)
            {
                const wxSize candidate = pFont->CalculateTextSize(kept.Left(kept.length() - k) + c_Ellipsis, nullptr);
                if (candidate.x <= room)
                {
                    fitting = int(kept.length()) - k;
                    size = candidate;
                    break;
                }
            }
            cut = std::max(0, fitting);
            if (fitting < 0)
                size = wxSize(0, pFont->GetHeight());
        }

        if (cut > 0)
        {
            int offset = 0;
            FittedText* previous = nullptr;
            FittedText* piece = first;
            while (piece != end && cut >= offset + int(piece->text.length()))
            {
                offset += int(piece->text.length());
                previous = piece;
                piece = piece->next;
            }
            int local = cut - offset;
            if (local < int(piece->text.length()) && piece->text[local] == ' ')
                piece->text.Remove(local, 1);
            if (local == 0 && previous)
            {
                previous->bNewLine = true;
                end = previous;
            }
            else
            {
                if (local < int(piece->text.length()) || !piece->bNewLine)
                {
                    if (local < int(piece->text.length()))
                        piece->Split(local);
                    piece->bNewLine = true;
                }
                end = piece;
            }
        }
        else
        {
            // Nothing fits: the line is emptied and its text dropped.
            FittedText* after = end->next;
            end->next = nullptr;
            first->DropRest();
            first->next = after;
            first->text.clear();
            first->bNewLine = true;
            end = first;
        }
        if (bEllipsis)
        {
            end->text += c_Ellipsis;
            end->DropRest();
        }
    }

    first->pos.x = indent;
    int x = indent;
    for (FittedText* piece = first;; piece = piece->next)
    {
        piece->pos = wxPoint(x, first->pos.y);
        piece->size = piece->text.empty() ? size : pFont->CalculateTextSize(piece->text, nullptr);
        x += piece->size.x;
        if (piece == end)
            break;
    }
    pLine = end;
    return wxSize(size.x + indent, size.y);
}

wxSize CItem::FitMultilineString(const wxString& strText, int iNumOfLines, IElementTextable* pFont, int width,
                                 int iconWidth, int indentFirstLine, FittedText** ppOutput, CLinkArray& arrayLinks)
{
    if (!pFont || !ppOutput)
        return wxSize(0, 0);
    // Lines below the screen are never seen: a text without a limit, or with a larger one,
    // gets the lines that fit the screen, the last ending in "..." when the text goes on.
    const int shownLines = std::max(1, ShownHeightLimit() / std::max(1, pFont->GetHeight()));
    const int lineLimit = iNumOfLines > 0 ? std::min(iNumOfLines, shownLines) : shownLines;
    // Each shown line takes at most MeasuredChars of the text, a space dropped at its cut and a
    // line break (two characters when escaped): the rest cannot reach the screen.
    const size_t rawLimit = size_t(lineLimit) * (MeasuredChars(width) + 2);
    const wxString text = Normalise(strText.length() > rawLimit ? strText.Left(rawLimit) : strText);

    // One piece per line, each ending its line.
    FittedText* first = nullptr;
    FittedText* last = nullptr;
    int lines = 0;
    size_t from = 0;
    for (size_t at = text.find('\n'); at != wxString::npos; at = text.find('\n', from))
    {
        if (lines == lineLimit)
            break;
        FittedText* piece = new FittedText();
        piece->text = text.Mid(from, at - from);
        (first ? last->next : first) = piece;
        last = piece;
        ++lines;
        from = at + 1;
    }
    *ppOutput = first;
    if (!first)
        return wxSize(0, 0);

    if (!CWindowContext::Get().GetSettings().DisableTextFormatting.Get(wxString(), wxString()))
    {
        FormatLines(first, pFont->GetHeight());
        FindLinks(first, arrayLinks);
    }

    wxSize total(0, 0);
    int y = 0;
    int laidOut = 0;
    FittedText* piece = first;
    FittedText* lineEnd = nullptr;
    while (piece && laidOut < lineLimit)
    {
        int indent = piece->indent;
        if (indentFirstLine > 0 && laidOut == 0)
            indent += indentFirstLine;
        if (indentFirstLine < 0 && laidOut > 0)
            indent -= indentFirstLine;
        piece->pos = wxPoint(indent, y);
        if (piece->bNewLine && piece->text.empty())
            piece->text = " ";
        const bool lastAllowed = laidOut == lineLimit - 1;
        const wxSize size = FitString(piece, pFont, indent + (laidOut == 0 ? iconWidth : 0), width, !lastAllowed,
                                      lastAllowed);
        total.x = std::max(total.x, size.x);
        total.y += size.y;
        y = total.y;
        ++laidOut;
        lineEnd = piece;
        piece = piece->next;
    }
    if (lineEnd && laidOut >= lineLimit)
        lineEnd->DropRest();
    return total;
}

wxRect CItem::DrawMultilineText(CSkin* pSkin, const FittedText* pText, wxBitmap& destBitmap, IElementTextable* pFont,
                                const wxRect& targetArea, AppearanceItem* pAppearanceText, bool bClipToTarget)
{
    wxRect result(targetArea.GetTopLeft(), wxSize(0, 0));
    if (!pAppearanceText || !pFont)
        return result;
    AppearanceItem appearance = *pAppearanceText;
    if (pText && pText->next && targetArea.height > 0)
    {
        const int align = int(appearance.align);
        appearance.align = (align & ALIGN_COLUMN_CENTER)  ? ALIGN_TOP_CENTER
                           : (align & ALIGN_COLUMN_RIGHT) ? ALIGN_TOP_RIGHT
                                                          : ALIGN_TOP_LEFT;
    }
    bool first = true;
    for (const FittedText* piece = pText; piece; piece = piece->next)
    {
        const wxRect area(targetArea.x + piece->pos.x, targetArea.y + piece->pos.y, targetArea.width,
                          targetArea.height);
        const wxRect drawn = pFont->DrawText(pSkin, piece->text, destBitmap, area, &appearance,
                                             piece->pLink ? piece->pLink->state : LINK_STATE_NONE, bClipToTarget);
        result = first ? drawn : result.Union(drawn);
        first = false;
    }
    return result;
}

LinkItem* CItem::LinkHitTest(const wxPoint& pos, FittedText* pText)
{
    for (FittedText* piece = pText; piece; piece = piece->next)
        if (piece->pLink && wxRect(piece->pos, piece->size).Contains(pos))
            return piece->pLink;
    return nullptr;
}
