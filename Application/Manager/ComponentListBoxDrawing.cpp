// How the manager's item list draws a row. The layout area (the title and date lines) holds on
// its left a bold title over a small date line, indented by the sub-task level; to their right
// a fixed order of mark columns (status, priority, alarm, url, attachment, recurrence with its
// word) and the category labels. A column that a row does not use is 0 wide, so the next one
// moves left. Under the area a selected row shows its whole description, an unselected one a
// small arrow that offers it. Every colour has a light and a dark variant; the theme is asked
// at each paint. The column widths are worked out again for each row painted and each pointer
// event that needs them (CalculateItemWidths); the mouse handling uses the same edges.
#include <algorithm>

#include <wx/dcclient.h>

#include "Application/Core/Clock.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"

namespace
{
// One theme's colours. The sets in Colours() are filled by position, so a field added or moved
// here must be added or moved in both lists there, or every later colour shifts to the wrong use.
struct RowColours
{
    wxColour background, selected, separator, shadow, ahead, past, description, recurrence, categoryFill,
        categoryLower, categoryUpper;
};

// Both sets are built once, at the first call, and live until the program ends, so a paint may
// keep the returned reference.
const RowColours& Colours()
{
    static const RowColours light{{233, 233, 233}, {211, 211, 222}, {200, 200, 200}, {244, 244, 244},
                                  {64, 64, 64},    {90, 90, 90},    {80, 80, 80},    {0, 0, 0},
                                  {131, 144, 158}, {111, 124, 138}, {222, 222, 222}};
    static const RowColours dark{{40, 40, 40},    {60, 60, 60},    {50, 50, 50},   {20, 20, 20},
                                 {190, 190, 190}, {170, 170, 170}, {200, 200, 200}, {240, 240, 240},
                                 {124, 111, 97},  {111, 124, 138}, {222, 222, 222}};
    return CWindowBase::IsDarkMode() ? dark : light;
}

// The first line of a text: a title or a description line never runs into the next row.
wxString FirstLine(const char* text)
{
    // BeforeFirst returns the whole text when there is no line break. Carriage returns go too:
    // "Call\r\nBob" gives "Call".
    wxString line = wxString::FromUTF8(text);
    line = line.BeforeFirst('\n');
    line.Replace("\r", wxString());
    return line;
}

wxString Title(const ListBoxComponent* row)
{
    wxString title = FirstLine(row->summary);
    // The first byte is read without a null test: the text pointers of a row must never be null,
    // and a field that is not set is an empty string. A summary "Dentist" with location "Room 4"
    // gives "Dentist (Room 4)".
    if (*row->location)
        title += " (" + FirstLine(row->location) + ")";
    return title;
}

// A bitmap that is not loaded counts as 0 wide, so the column sums still hold without it.
int Width(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetWidth() : 0;
}

int Height(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetHeight() : 0;
}

// Once the snooze time has passed this turns false by itself, and the row falls back to the
// dismissed or plain alarm icon at its next paint.
bool IsSnoozed(const ListBoxComponent* row)
{
    return row->dtSnooze.IsValid() && row->dtSnooze > CClock::Now();
}
}   // namespace

// CalculateItemWidths measures a single bitmap for each mark column: the plain alarm, the normal
// priority and the not started status stand for their whole group. The icons of a group therefore
// need the same width, or a wider one would reach into the next column.
void CComponentListBox::LoadImages()
{
    const auto load = [](const char* name) { return CImageTools::LoadBitmapFromResources(name, true, true); };
    m_BitmapCategoryLeft = load("manager-category-left.png");
    m_BitmapCategoryRight = load("manager-category-right.png");
    m_BitmapIconAlarm = load("manager-icon-alarm.png");
    m_BitmapIconDismissedAlarm = load("manager-icon-dismissed-alarm.png");
    m_BitmapIconSnoozed = load("manager-icon-snoozed.png");
    m_BitmapIconRecurring = load("manager-icon-recurring.png");
    m_BitmapIconUrl = load("manager-icon-url.png");
    m_BitmapIconStatusCancelled = load("icon-status-cancelled.png");
    m_BitmapIconStatusCompleted = load("icon-status-completed.png");
    m_BitmapIconStatusInProgress = load("icon-status-inprogress.png");
    m_BitmapIconStatusNotStarted = load("icon-status-notstarted.png");
    m_BitmapIconPriorityHigh = load("icon-priority-high.png");
    m_BitmapIconPriorityNormal = load("icon-priority-medium.png");
    m_BitmapIconPriorityLow = load("icon-priority-low.png");
    m_BitmapIconAttachment = load("icon-attachment.png");
    m_BitmapArrowDownSmall = load("arrow-down-small.png");
}

wxArrayInt CComponentListBox::CalculateItemWidths(size_t n, bool bCumulative, wxArrayInt* pCategories) const
{
    // A row that is not shown gives all zeros, before any device context is made for it.
    if (!GetShownRow(n))
        return wxArrayInt(ITEM_WIDTH_LAST, 0);
    wxClientDC dc(const_cast<CComponentListBox*>(this));
    return CalculateItemWidths(dc, n, bCumulative, pCategories);
}

// Works out the width of each column, or with bCumulative its right edge. The font of dc is left
// changed, so a caller must set its own font afterwards.
wxArrayInt CComponentListBox::CalculateItemWidths(wxDC& dc, size_t n, bool bCumulative, wxArrayInt* pCategories) const
{
    wxArrayInt widths(ITEM_WIDTH_LAST, 0);
    const ListBoxComponent* row = GetShownRow(n);
    if (!row)
        return widths;
    dc.SetFont(m_SmallFont);
    int categories = 0;
    for (const wxString& name : row->GetCategories())
    {
        // One label's share must equal what DrawCategory returns. pCategories receives the right
        // edge of each label, counted from the start of the category column: with caps 4 wide and
        // names 30 and 20 wide the edges are 41 and 72. They are appended, and the array is not
        // cleared first.
        categories += Width(m_BitmapCategoryLeft) + Width(m_BitmapCategoryRight) + dc.GetTextExtent(name).x + 3;
        if (pCategories)
            pCategories->Add(categories);
    }
    widths[ITEM_WIDTH_CATEGORIES] = categories + 3;
    if (row->recurring != ICAL_NO_RECURRENCE)
    {
        // DrawText writes the recurrence word in the normal font, so it has to be measured in that
        // font too. The 6 is a gap of 3 after the icon and 3 after the word.
        dc.SetFont(m_NormalFont);
        widths[ITEM_WIDTH_RECURRENCE] = Width(m_BitmapIconRecurring) + dc.GetTextExtent(GetRecurrenceText(row)).x + 6;
    }
    widths[ITEM_WIDTH_URL] = *row->url ? Width(m_BitmapIconUrl) + 3 : 0;
    widths[ITEM_WIDTH_ATTACHMENT] = *row->attachment ? Width(m_BitmapIconAttachment) + 3 : 0;
    widths[ITEM_WIDTH_ALARM] = row->alarmCount ? Width(m_BitmapIconAlarm) + 3 : 0;
    widths[ITEM_WIDTH_PRIORITY] = row->priority ? Width(m_BitmapIconPriorityNormal) + 3 : 0;
    widths[ITEM_WIDTH_STATUS] = row->status != ICAL_STATUS_NONE ? Width(m_BitmapIconStatusNotStarted) + 3 : 0;
    int others = 0;
    for (int k = ITEM_WIDTH_STATUS; k < ITEM_WIDTH_LAST; ++k)
        others += widths[k];
    // The title and date get what the other columns leave of the window's width. In a narrow
    // window with many labels this can fall below zero; DrawEllipsedText then draws only the dots.
    widths[ITEM_WIDTH_TEXT] = GetSize().x - others - 6;
    // Widths 200, 19, 0, 19 become the edges 200, 219, 219, 238. An unused column starts and ends
    // at the same place, so no pointer position falls inside it.
    if (bCumulative)
        for (int k = 1; k < ITEM_WIDTH_LAST; ++k)
            widths[k] += widths[k - 1];
    return widths;
}

int CComponentListBox::GetBaseHeight() const
{
    if (!m_BoldFont.IsOk() || !m_SmallFont.IsOk())
        return 0;
    // The font heights are measured once and kept, with 0 meaning not yet measured. New fonts
    // count here only after m_BoldHeight has been set back to 0.
    if (m_BoldHeight == 0)
    {
        wxClientDC dc(const_cast<CComponentListBox*>(this));
        dc.SetFont(m_BoldFont);
        m_BoldHeight = dc.GetCharHeight();
        dc.SetFont(m_SmallFont);
        m_SmallHeight = dc.GetCharHeight();
    }
    // Heights of 16 and 13 give a row of 36.
    return m_BoldHeight + m_SmallHeight + 7;
}

wxCoord CComponentListBox::OnMeasureItem(size_t n) const
{
    const int base = GetBaseHeight();
    // Without usable fonts a row still gets a height above zero.
    if (base == 0)
        return 10;
    int height = base;
    const ListBoxComponent* row = GetShownRow(n);
    // The same conditions decide in OnDrawItem whether the description is drawn, and both must
    // change together. The height depends on the selection, so selecting a row makes it taller.
    if (m_bShowDescriptions && row && *row->description && IsSelected(n))
    {
        wxClientDC dc(const_cast<CComponentListBox*>(this));
        dc.SetFont(m_SmallFont);
        height += dc.GetMultiLineTextExtent(row->GetDescription()).y + 3;
    }
    return height;
}

void CComponentListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    const RowColours& colours = Colours();
    const wxColour& fill = IsSelected(n) ? colours.selected : colours.background;
    dc.SetPen(wxPen(fill, 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect);
    dc.SetPen(wxPen(colours.separator, 1));
    // DrawLine leaves out its end point, hence one pixel more to reach the right edge.
    dc.DrawLine(rect.GetBottomLeft(), rect.GetBottomRight() + wxPoint(1, 0));
    // Where the keyboard is: a line inside the current row while the list has the focus.
    if (IsCurrent(n) && HasFocus())
    {
        dc.SetPen(wxPen(colours.past, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // In a row 36 high the frame covers pixel rows 1 to 33 and stays clear of the separator at
        // 35.
        dc.DrawRectangle(wxRect(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 3));
    }
}

void CComponentListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const ListBoxComponent* row = GetShownRow(n);
    if (!row)
        return;
    const RowColours& colours = Colours();
    const wxArrayInt widths = CalculateItemWidths(dc, n, false, nullptr);
    // Only the base height, so the marks stay level with the title and date when a selected row
    // grows. The call also makes sure that m_BoldHeight is measured before it is used below.
    const wxRect area(rect.x, rect.y, rect.width, GetBaseHeight());
    const int indent = row->subtasklevel * 10 + 3;
    wxPoint pos(area.x + indent, area.y + 3);
    const bool cancelled = row->status == ICAL_STATUS_CANCELLED;
    // The indent is taken from the text's own width, so a deeper sub-task does not push the mark
    // columns to the right.
    const int textWidth = widths[ITEM_WIDTH_TEXT] - indent;

    dc.SetFont(m_BoldFont);
    DrawEllipsedText(dc, Title(row), pos, textWidth, colours.shadow,
                     IsLaterThanToday(row) && !cancelled ? colours.ahead : colours.past, cancelled);
    pos.y += m_BoldHeight;
    dc.SetFont(m_SmallFont);
    // Equal colours for back and front make DrawEllipsedText draw the date once, without a shadow.
    DrawEllipsedText(dc, FormatDateString(row), pos, textWidth, colours.past, colours.past, false);

    wxRect cell(area.x + widths[ITEM_WIDTH_TEXT], area.y, area.width, area.height);
    const auto advance = [&cell](int by) {
        cell.x += by;
        cell.width -= by;
    };
    switch (row->status)
    {
    case ICAL_STATUS_COMPLETED:
        DrawIcon(dc, m_BitmapIconStatusCompleted, cell);
        break;
    case ICAL_STATUS_NEEDSACTION:
        DrawIcon(dc, m_BitmapIconStatusNotStarted, cell);
        break;
    case ICAL_STATUS_CANCELLED:
        DrawIcon(dc, m_BitmapIconStatusCancelled, cell);
        break;
    case ICAL_STATUS_INPROCESS:
        DrawIcon(dc, m_BitmapIconStatusInProgress, cell);
        break;
    default:
        break;
    }
    advance(widths[ITEM_WIDTH_STATUS]);
    // 1 to 4 is high, 5 normal, 6 and above low; 0 means no priority and draws nothing.
    if (row->priority)
        DrawIcon(dc, row->priority == 5 ? m_BitmapIconPriorityNormal
                     : row->priority < 5 ? m_BitmapIconPriorityHigh
                                         : m_BitmapIconPriorityLow,
                 cell);
    advance(widths[ITEM_WIDTH_PRIORITY]);
    if (row->alarmCount)
    {
        // A running snooze takes precedence over an earlier dismissal.
        DrawIcon(dc, IsSnoozed(row) ? m_BitmapIconSnoozed
                     : row->dtDismiss.IsValid() ? m_BitmapIconDismissedAlarm
                                                : m_BitmapIconAlarm,
                 cell);
        advance(widths[ITEM_WIDTH_ALARM]);
    }
    if (*row->url)
    {
        DrawIcon(dc, m_BitmapIconUrl, cell);
        advance(widths[ITEM_WIDTH_URL]);
    }
    if (*row->attachment)
    {
        DrawIcon(dc, m_BitmapIconAttachment, cell);
        advance(widths[ITEM_WIDTH_ATTACHMENT]);
    }
    if (row->recurring != ICAL_NO_RECURRENCE)
    {
        dc.SetTextForeground(colours.recurrence);
        const int icon = DrawIcon(dc, m_BitmapIconRecurring, cell);
        advance(icon);
        DrawText(dc, GetRecurrenceText(row), cell);
        // The rest of the column after the icon: with an icon 16 and a word 40 wide the column is
        // 62, of which 19 are already used and 43 remain.
        advance(widths[ITEM_WIDTH_RECURRENCE] - icon);
    }
    for (const wxString& name : row->GetCategories())
        advance(DrawCategory(dc, name, cell));

    if (!m_bShowDescriptions || !*row->description)
        return;
    if (IsSelected(n))
    {
        dc.SetTextForeground(colours.description);
        // pos stands at the date line, and this second step moves it below. With a bold height of
        // 16 the description starts at 35 in a base of 36.
        pos.y += m_BoldHeight;
        dc.SetFont(m_SmallFont);
        dc.DrawText(row->GetDescription(), pos);
        return;
    }
    const wxSize arrow(Width(m_BitmapArrowDownSmall), Height(m_BitmapArrowDownSmall));
    DrawIcon(dc, m_BitmapArrowDownSmall,
             wxRect(wxPoint(rect.width / 2 - arrow.x / 2, area.y + area.height - arrow.y - 2), arrow));
}

void CComponentListBox::DrawEllipsedText(wxDC& dc, const wxString& strText, wxPoint pos, int w,
                                         const wxColour& backColor, const wxColour& frontColor,
                                         bool bStrikeThrough) const
{
    wxString text = strText;
    wxSize extent = dc.GetTextExtent(text);
    if (extent.x > w)
    {
        // The longest start of the text that fits with "..." after it, found from the widths
        // of all its starts at once (a long title is not measured once per character).
        const int dots = dc.GetTextExtent("...").x;
        wxArrayInt starts;
        size_t keep = 0;
        // starts[k] is the width of the first k + 1 characters, so the loop ends with the number
        // of characters to keep. With w 100 and dots 9 wide, a start of 88 fits and one of 95 does
        // not.
        if (dc.GetPartialTextExtents(text, starts))
            while (keep < starts.size() && starts[keep] + dots <= w)
                ++keep;
        text = text.Left(keep);
        text.Trim(true);
        text += "...";
        // Measured again because the strike-through line must end with the shortened text.
        extent = dc.GetTextExtent(text);
    }
    const auto draw = [&](const wxColour& colour, int y) {
        dc.SetTextForeground(colour);
        dc.DrawText(text, pos.x, y);
        if (bStrikeThrough)
        {
            dc.SetPen(wxPen(colour, 1));
            dc.DrawLine(pos.x, y + extent.y / 2 + 1, pos.x + extent.x, y + extent.y / 2 + 1);
        }
    };
    // The shadow goes first, so that the front text one pixel higher covers it.
    draw(backColor, pos.y);
    if (frontColor != backColor)
        draw(frontColor, pos.y - 1);
}

int CComponentListBox::DrawIcon(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) const
{
    // Returns the same 3 that CalculateItemWidths reserves for a missing bitmap, which keeps
    // drawing and edges in step.
    if (!bitmap.IsOk())
        return 3;
    dc.DrawBitmap(bitmap, rect.x, rect.y + rect.height / 2 - bitmap.GetHeight() / 2, false);
    return bitmap.GetWidth() + 3;
}

int CComponentListBox::DrawText(wxDC& dc, const wxString& strText, const wxRect& rect) const
{
    dc.SetFont(m_NormalFont);
    const wxSize extent = dc.GetTextExtent(strText);
    // The text colour is the caller's to set beforehand; only the font is chosen here.
    dc.DrawText(strText, rect.x, rect.y + rect.height / 2 - extent.y / 2);
    return extent.x + 3;
}

int CComponentListBox::DrawCategory(wxDC& dc, const wxString& strText, const wxRect& rect) const
{
    const RowColours& colours = Colours();
    dc.SetFont(m_SmallFont);
    const wxSize text = dc.GetTextExtent(strText);
    const int capHeight = Height(m_BitmapCategoryLeft);
    const int y = rect.y + rect.height / 2 - capHeight / 2;
    int x = rect.x;
    if (m_BitmapCategoryLeft.IsOk())
        dc.DrawBitmap(m_BitmapCategoryLeft, x, y, false);
    x += Width(m_BitmapCategoryRight);
    dc.SetPen(wxPen(colours.categoryFill, 1));
    dc.SetBrush(wxBrush(colours.categoryFill));
    dc.DrawRectangle(x, y, text.x, Height(m_BitmapCategoryRight));
    if (m_BitmapCategoryRight.IsOk())
        dc.DrawBitmap(m_BitmapCategoryRight, x + text.x, y, false);
    // Centred on the caps' height. The lower copy sits one pixel down and the upper copy is drawn
    // over it, which makes the name look engraved.
    const int textY = y + capHeight / 2 - text.y / 2 + 1;
    dc.SetTextForeground(colours.categoryLower);
    dc.DrawText(strText, x, textY);
    dc.SetTextForeground(colours.categoryUpper);
    dc.DrawText(strText, x, textY - 1);
    return Width(m_BitmapCategoryRight) + 3 + text.x + Width(m_BitmapCategoryLeft);
}
