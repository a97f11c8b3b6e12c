/*
 * Draws text from one picture that holds an equal cell for each character of an alphabet. The
 * alphabet and the list of advance widths run in parallel, and the cell size follows from the
 * picture in entry 0 and the alphabet's length, so both must be set before text is measured or
 * drawn. DrawText and CalculateTextSize remove direction controls first, so that measured and
 * drawn text agree; GetSize and Draw take the text as it is.
 */
#include "Application/Skins/ElementBitmapFont.h"

#include <algorithm>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ImageTools.h"

CElementBitmapFont::CElementBitmapFont(const wxString& strID) : CElementBitmap(strID)
{
}

CElementBitmapFont::~CElementBitmapFont() = default;

// Accepts a plain run of characters or a list with optional widths: "A=10;B;C=7" gives the
// alphabet "ABC" with widths 10, -1 and 7, where -1 stands for the full cell width.
void CElementBitmapFont::SetAlphabet(const wxString& strAlphabet)
{
    m_Widths.clear();
    const wxArrayString pieces = CUtil::ParseStrings(strAlphabet, ";", false);
    if (pieces.size() < 3)
        m_Alphabet = strAlphabet;   // every character a glyph, ";" included
    else
    {
        m_Alphabet.clear();
        for (const wxString& piece : pieces)
        {
            const wxArrayString parts = CUtil::ParseStrings(piece, "=", false);
            if (parts.size() == 2)
            {
                m_Alphabet += CUtil::GetFirstChar(parts[0]);
                m_Widths.push_back(ReadInt(parts[1]));
            }
            else if (parts.size() == 1)
            {
                m_Alphabet += parts[0][0];
                m_Widths.push_back(-1);
            }
            else
                CLog::WarningArgs("Widths for bitmap font \"%s\" are incorrectly defined.", m_ID);
        }
    }
    // Keeps one width per character, which Advance relies on when it indexes without a check. A
    // plain alphabet gets -1 throughout.
    m_Widths.resize(m_Alphabet.length(), -1);
}

wxBitmap* CElementBitmapFont::Picture()
{
    wxBitmap* picture = GetBitmap(0);
    return picture && picture->IsOk() ? picture : nullptr;
}

// A picture wider than high is a row of cells, any other a column: 260 x 12 with 26 characters
// gives cells of 10 x 12. Draw repeats this test to find a glyph, so the two must stay alike.
wxSize CElementBitmapFont::CellSize()
{
    const wxBitmap* picture = Picture();
    const int n = static_cast<int>(m_Alphabet.length());
    if (!picture || n == 0)
        return wxSize(0, 0);
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (width > height)
        return wxSize(width / n, height);
    return wxSize(width, height / n);
}

// A character outside the alphabet advances by a whole cell and so leaves a gap. For a character
// listed twice the first place counts.
int CElementBitmapFont::Advance(wxUniChar ch, int cellWidth) const
{
    const int index = m_Alphabet.Find(ch);
    if (index == wxNOT_FOUND || m_Widths[static_cast<size_t>(index)] == -1)
        return cellWidth;
    return m_Widths[static_cast<size_t>(index)];
}

wxSize CElementBitmapFont::GetSize(const wxString& text)
{
    const wxSize cell = CellSize();
    int width = 0;
    for (const wxUniChar ch : text)
        width += Advance(ch, cell.x);
    // Separation lies only between characters: three of width 10 with separation 2 measure 34. The
    // test also keeps the unsigned length from wrapping on an empty text.
    if (text.length() > 1)
        width += static_cast<int>(text.length() - 1) * m_Separation;
    return wxSize(width, cell.y);
}

wxRect CElementBitmapFont::Draw(wxBitmap& destBitmap, int x, int y, const wxString& text)
{
    const wxBitmap* picture = Picture();
    if (!picture || m_Alphabet.empty())
        return wxRect(0, 0, 0, 0);
    const wxSize cell = CellSize();
    const bool horizontal = picture->GetWidth() > picture->GetHeight();
    // From the last glyph to the first, so each glyph's whole cell lies over its right neighbour.
    int pen = x + GetSize(text).x;
    // The pen marks the right edge of the current glyph. For "AB" at x 0 with advances of 10 and
    // separation 2 it starts at 22, puts B at 12, moves to 10 and puts A at 0.
    for (size_t i = text.length(); i-- > 0;)
    {
        const wxUniChar ch = text[i];
        const int advance = Advance(ch, cell.x);
        const int index = m_Alphabet.Find(ch);
        if (index != wxNOT_FOUND)
        {
            const wxRect source(horizontal ? index * cell.x : 0, horizontal ? 0 : index * cell.y, cell.x, cell.y);
            CImageTools::AlphaBlit(*picture, source, destBitmap, wxRect(pen - advance, y, cell.x, cell.y), 0);
        }
        pen -= advance + m_Separation;
    }
    const int n = static_cast<int>(text.length());
    // Counts full cells, whatever the single advances are, so the area can differ in width from
    // GetSize.
    const int width = n > 0 ? cell.x + (n - 1) * (cell.x + m_Separation) : 0;
    return wxRect(x, y, width, cell.y);
}

// Glyph by glyph, left to right: the direction controls of calendar texts take no cell.
wxSize CElementBitmapFont::CalculateTextSize(const wxString& text, const AppearanceItem*)
{
    return GetSize(CUtil::StripBidiControls(text));
}

int CElementBitmapFont::GetHeight()
{
    return CellSize().y;
}

wxRect CElementBitmapFont::DrawText(CSkin*, wxString text, wxBitmap& destBitmap, const wxRect& targetArea,
                                    const AppearanceItem* pAppearance, eLinkState, bool)
{
    // The alignment comes from the appearance, so without one nothing is drawn.
    if (!pAppearance)
        return wxRect();
    const wxString shown = CUtil::StripBidiControls(text);
    const wxPoint pos = CUtil::AlignCoords(pAppearance->align, targetArea, GetSize(shown));
    return Draw(destBitmap, pos.x, pos.y, shown);
}

void CElementBitmapFont::Set(const wxString& strField, const wxString& strValue)
{
    const wxString field = strField.Lower();
    if (field == "alphabet")
        SetAlphabet(strValue);
    else if (field == "separation")
        m_Separation = ReadInt(strValue);
    else
    {
        CElementBitmap::Set(strField, strValue);
        // The base has already emptied the store if it knew the field.
        return;
    }
    ClearBitmaps();
}

wxString CElementBitmapFont::Get(const wxString& strField)
{
    const wxString field = strField.Lower();
    // Gives the bare characters without their widths: "ABC" after "A=10;B;C=7" was set.
    if (field == "alphabet")
        return m_Alphabet;
    if (field == "separation")
        return wxString::Format("%i", m_Separation);
    return CElementBitmap::Get(strField);
}
