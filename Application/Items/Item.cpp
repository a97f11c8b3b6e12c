/*
 * Turns an item's coordinate texts into a rectangle and keeps the state that items share:
 * identity, attributes by key and tooltip areas. Create evaluates the texts into m_Position, the
 * width and height steps derive a missing size or second corner, CalculateX and CalculateY make
 * the corners absolute, and Initialize writes m_ItemRect. The steps must run in that order, since
 * each reads the flags the earlier ones left in m_Position. A corner placed relative to the
 * previous item also needs that item resolved first.
 */
#include "Application/Items/Item.h"

#include <algorithm>

#include "Application/Core/Log.h"
#include "Application/Model/MathParser.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Where a corner is measured from, by the alignment's column (x) or row (y).
int OriginOf(eAlign align, bool horizontal)
{
    // A column mask and a row mask share exactly one bit, for example 0x222 and 0x700 share 0x200,
    // so a single placement bit answers both the column and the row question.
    if (horizontal)
        return (align & ALIGN_COLUMN_RIGHT) ? ItemPosition::ORIGIN_END
               : (align & ALIGN_COLUMN_CENTER) ? ItemPosition::ORIGIN_CENTRE
                                               : ItemPosition::ORIGIN_START;
    return (align & ALIGN_ROW_BOTTOM) ? ItemPosition::ORIGIN_END
           : (align & ALIGN_ROW_MIDDLE) ? ItemPosition::ORIGIN_CENTRE
                                        : ItemPosition::ORIGIN_START;
}

const wxArrayInt& NoExtraArea()
{
    // Built on first use and copied into new items, so m_ExtraArea starts with four entries;
    // ResolveCorner and Initialize index it without checking its length.
    static const wxArrayInt area = [] {
        wxArrayInt a;
        a.assign(4, 0);
        return a;
    }();
    return area;
}
}   // namespace

CItem::CItem(CSkin* pSkin, CWindowContainer* pWindow)
    : m_Skin(pSkin), m_Window(pWindow), m_GUID(CUtil::CreateGUID()), m_ExtraArea(NoExtraArea())
{
}

CItem::CItem(const CItem* pSource) : m_Skin(nullptr), m_Window(nullptr), m_ExtraArea(NoExtraArea())
{
    if (pSource)
        *this = *pSource;
    // Must follow the assignment, which copies the source's GUID as well.
    m_GUID = CUtil::CreateGUID();
}

CItem::~CItem()
{
    // In a destructor this call reaches CItem's own version, not a derived override.
    ClearTooltips();
}

CItem& CItem::operator=(const CItem& other)
{
    if (this == &other)
        return *this;
    m_Skin = other.m_Skin;
    // Window and parent are lent pointers, so the copy refers to the same ones until SetWindow and
    // SetParent change them.
    m_Window = other.m_Window;
    m_Parent = other.m_Parent;
    m_ID = other.m_ID;
    m_GUID = other.m_GUID;
    m_UpdateRate = other.m_UpdateRate;
    m_Visible = other.m_Visible;
    m_ZOrder = other.m_ZOrder;
    m_SmartHideStatus = other.m_SmartHideStatus;
    m_Origin1 = other.m_Origin1;
    m_Origin2 = other.m_Origin2;
    for (int i = 0; i < ItemPosition::COUNT; ++i)
    {
        m_Str[i] = other.m_Str[i];
        m_StrRaw[i] = other.m_StrRaw[i];
    }
    m_ItemRect = other.m_ItemRect;
    m_ExtraArea = other.m_ExtraArea;
    // The ok flags come along too, so a copy of a laid out item counts as resolved until its next
    // Create.
    m_Position = other.m_Position;
    // Tooltip clients belong to one item; AddTooltips builds the copy's own.
    return *this;
}

// ---- Coordinate texts ---------------------------------------------------------------------------

wxString CItem::Recalculate(const wxString& strValue)
{
    wxString text = strValue;
    // The substitutes run before the variables, so a substitute that a variable's value brings in
    // can still stand in the result; EvaluateCoordinate runs the substitutes once more.
    if (m_Window)
        m_Window->ReplaceSubstitutes(text);
    if (m_Skin)
        text = m_Skin->ReplaceVariables(text, m_Window ? m_Window->GetID() : wxString());
    return text;
}

int CItem::EvaluateCoordinate(wxString strValue)
{
    // Works on the by-value copy, so the stored text keeps its substitutes and its trailing "r",
    // which Create still looks for.
    if (m_Window)
        m_Window->ReplaceSubstitutes(strValue);
    if (strValue.empty())
        return 0;
    if (strValue.Last() == 'r')
        strValue.RemoveLast();
    return CMathParser::Evaluate(strValue);
}

void CItem::Create(bool bRecalculate)
{
    // Overwrites the current texts, so a value given only through SetX1 and its siblings, without
    // the raw text, is lost here.
    if (bRecalculate)
        for (int i = 0; i < ItemPosition::COUNT; ++i)
            m_Str[i] = Recalculate(m_StrRaw[i]);
    // Clears the ok flags too; without that CalculateAxis would skip the corners as already
    // resolved and keep the old layout.
    m_Position = ItemPosition();
    if (!m_Visible)
    {
        // A hidden item lays out as an empty rectangle at its extra area's corner.
        for (int i = ItemPosition::X1; i <= ItemPosition::Y2; ++i)
            m_Position.valid[i] = true;
    }
    else
    {
        for (int i = 0; i < ItemPosition::COUNT; ++i)
        {
            // An empty text means not given and may be derived later, whereas "0" is a given zero.
            m_Position.valid[i] = !m_Str[i].empty();
            m_Position.value[i] = EvaluateCoordinate(m_Str[i]);
            m_Position.orig[i] = m_Position.value[i];
        }
        for (int i = ItemPosition::X1; i <= ItemPosition::Y2; ++i)
            m_Position.relative[i] = m_Str[i].find('r') != wxString::npos;
        m_Position.origin[ItemPosition::X1] = OriginOf(m_Origin1, true);
        m_Position.origin[ItemPosition::Y1] = OriginOf(m_Origin1, false);
        m_Position.origin[ItemPosition::X2] = OriginOf(m_Origin2, true);
        m_Position.origin[ItemPosition::Y2] = OriginOf(m_Origin2, false);
    }
    // Runs after this item's texts were evaluated, so the new id serves substitutions made from
    // here on.
    if (m_Window)
        m_Window->SetSubstitute("#ID#", m_ID);
}

// ---- Derived sizes and resolution ------------------------------------------------------------

int CItem::CalculateSize(int a)
{
    ItemPosition& p = m_Position;
    const int b = a + 2, size = a + 4;
    // With x1 = 10 and w = 50 and no x2, x2 becomes 60. It takes over x1's origin and relative
    // flag, so both corners later shift by the same amount.
    if (p.valid[size] && p.valid[a] && !p.valid[b])
    {
        p.value[b] = p.value[a] + p.value[size];
        p.orig[b] = p.orig[a] + p.orig[size];
        p.valid[b] = true;
        p.origin[b] = p.origin[a];
        p.relative[b] = p.relative[a];
    }
    // The reverse case: x1 = 10 and x2 = 60 give w = 50. Corners measured from different places
    // have no fixed distance before the area is known, so the size then stays invalid and 0 is
    // returned.
    if (!p.valid[size] && p.valid[a] && p.valid[b] && p.origin[a] == p.origin[b] && p.relative[a] == p.relative[b])
    {
        p.value[size] = p.value[b] - p.value[a];
        p.orig[size] = p.orig[b] - p.orig[a];
        p.valid[size] = true;
    }
    return int(p.value[size]);
}

int CItem::CalculateWidth()
{
    return CalculateSize(ItemPosition::X1);
}

int CItem::CalculateHeight()
{
    return CalculateSize(ItemPosition::Y1);
}

bool CItem::ResolveCorner(int corner, int area, CItem* pPreviousItem, int extraStart, int extraEnd)
{
    ItemPosition& p = m_Position;
    const int first = corner < 2 ? corner : corner - 2;   // x1 or y1 of this axis
    // Starts from the evaluated offset, not from value, which an earlier pass may have
    // overwritten; a repeated call therefore does not add the base twice.
    const int64_t evaluated = p.orig[corner];
    if (!p.relative[corner])
    {
        if (p.origin[corner] == ItemPosition::ORIGIN_START)
        {
            p.value[corner] = evaluated;
            return p.ok[corner] = true;
        }
        // Only centre and end origins need the area's size; the corner stays unresolved until a
        // call with the real size.
        if (area == -1)
            return false;
        // In an area of 200, an offset of -10 gives 190 from the end and 90 from the centre.
        p.value[corner] = (p.origin[corner] == ItemPosition::ORIGIN_CENTRE ? area / 2 : area) + evaluated;
        return p.ok[corner] = true;
    }
    if (!pPreviousItem)
        return false;
    const ItemPosition& prev = pPreviousItem->m_Position;
    const wxArrayInt& extra = pPreviousItem->m_ExtraArea;
    // If the previous item spans 10 to 60 with extra area 2 on the left and 3 on the right, its
    // box is 8 to 63; "5r" then gives 13 from the start and 68 from the end.
    const int64_t boxStart = prev.value[first] - extra[extraStart];
    const int64_t boxEnd = prev.value[first + 2] + extra[extraEnd];
    if (p.origin[corner] == ItemPosition::ORIGIN_START)
    {
        if (!prev.ok[first])
            return false;
        p.value[corner] = boxStart + evaluated;
        return p.ok[corner] = true;
    }
    // Centre and end depend on both edges of the previous item, while the start case above needs
    // only its first corner.
    if (!prev.ok[first] || !prev.ok[first + 2])
        return false;
    p.value[corner] = (p.origin[corner] == ItemPosition::ORIGIN_CENTRE ? boxStart + (boxEnd - boxStart) / 2 : boxEnd) +
                      evaluated;
    return p.ok[corner] = true;
}

int CItem::CalculateAxis(int a, int area, CItem* pPreviousItem, int extraStart, int extraEnd)
{
    ItemPosition& p = m_Position;
    const int b = a + 2, size = a + 4;
    // Without a first corner no edge can be given, so the item asks for no room.
    if (!p.ok[a] && !ResolveCorner(a, area, pPreviousItem, extraStart, extraEnd))
        return 0;
    if (p.valid[b] && !p.ok[b])
    {
        // A resolved second corner is itself the edge needed. If it cannot be resolved but a size
        // is known, the code below estimates the edge from that size.
        ResolveCorner(b, area, pPreviousItem, extraStart, extraEnd);
        if (p.ok[b] || !p.valid[size])
            return int(p.value[b]);
    }
    if (p.valid[size] && !p.ok[b])
    {
        // Room for the item: a right-anchored corner keeps its distance from the edge.
        p.value[b] = p.value[a] + p.value[size];
        // With x1 = 20, w = 100 and x2 = -10 from the right edge, the need is 20 + 100 + 10 = 130.
        // Once the area is 130 wide, x2 resolves to 120. The ok flag stays false here so that this
        // later pass can happen.
        int64_t needed = p.value[b];
        if (p.orig[b] < 0)
            needed += -p.orig[b];
        return int(needed);
    }
    // Also reached when an earlier call already resolved the second corner, so a repeated call can
    // return 0.
    return 0;
}

int CItem::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    // Indexes 0 and 2 pick the left and right values of the extra area; CalculateY uses 1 and 3
    // for top and bottom.
    return CalculateAxis(ItemPosition::X1, areaWidth, pPreviousItem, 0, 2);
}

int CItem::CalculateY(int areaHeight, CItem* pPreviousItem)
{
    return CalculateAxis(ItemPosition::Y1, areaHeight, pPreviousItem, 1, 3);
}

void CItem::Initialize(const wxSize&)
{
    const ItemPosition& p = m_Position;
    // An unresolved corner is only reported; the rectangle is still built from whatever value it
    // holds.
    if (!p.ok[ItemPosition::X1])
        CLog::WarningArgs("The item \"%s\" has invalid x1 (%s).", m_ID, m_Str[ItemPosition::X1]);
    if (!p.ok[ItemPosition::Y1])
        CLog::WarningArgs("The item \"%s\" has invalid y1 (%s).", m_ID, m_Str[ItemPosition::Y1]);
    // A second corner before the first gives an empty extent, never a negative one.
    const int64_t w = std::max<int64_t>(0, p.value[ItemPosition::X2] - p.value[ItemPosition::X1]);
    const int64_t h = std::max<int64_t>(0, p.value[ItemPosition::Y2] - p.value[ItemPosition::Y1]);
    m_ItemRect = wxRect(int(p.value[ItemPosition::X1]), int(p.value[ItemPosition::Y1]), int(w), int(h));
    // Only the rectangle moves. m_Position keeps the unshifted corners, and those are what the
    // next item's relative corners are measured from.
    m_ItemRect.Offset(m_ExtraArea[0], m_ExtraArea[1]);
}

// ---- Alignment and dates ------------------------------------------------------------------------

wxPoint CItem::AlignCoords(eAlign align, const wxRect& targetArea, const wxSize& itemSize)
{
    const int a = int(align);
    // The tests below look at single bits, so a value outside the nine placements is answered with
    // the area's top-left corner.
    const bool known = a == ALIGN_TOP_LEFT || a == ALIGN_TOP_CENTER || a == ALIGN_TOP_RIGHT || a == ALIGN_CENTER_LEFT ||
                       a == ALIGN_CENTER || a == ALIGN_CENTER_RIGHT || a == ALIGN_BOTTOM_LEFT ||
                       a == ALIGN_BOTTOM_CENTER || a == ALIGN_BOTTOM_RIGHT;
    wxPoint corner = targetArea.GetTopLeft();
    if (!known)
        return corner;
    const int w = itemSize.x, h = itemSize.y;
    // The point itself is the anchor: at x = 100 an object 30 wide starts at 85 when centred and
    // at 70 when right-aligned.
    if (targetArea.width == 0 && targetArea.height == 0)
    {
        if (a & ALIGN_COLUMN_CENTER)
            corner.x -= w / 2;
        else if (a & ALIGN_COLUMN_RIGHT)
            corner.x -= w;
        if (a & ALIGN_ROW_MIDDLE)
            corner.y -= h / 2;
        else if (a & ALIGN_ROW_BOTTOM)
            corner.y -= h;
        return corner;
    }
    // An object larger than the area starts outside it: width 50 centred in 20 gives 10 - 25 =
    // -15. Both halves are rounded separately, so odd sizes may sit a pixel off.
    const int W = targetArea.width, H = targetArea.height;
    if (a & ALIGN_COLUMN_CENTER)
        corner.x += W / 2 - w / 2;
    else if (a & ALIGN_COLUMN_RIGHT)
        corner.x += W - w;
    if (a & ALIGN_ROW_MIDDLE)
        corner.y += H / 2 - h / 2;
    else if (a & ALIGN_ROW_BOTTOM)
        corner.y += H - h;
    return corner;
}

wxDateTime CItem::GetDisplayDate(int iMonth, bool bAbsolute)
{
    wxDateTime date = CWindowContext::Get().GetDisplayMonth();
    if (!date.IsValid())
        return date;
    // GetMonth counts from 0. With March displayed (2) and month 5 asked for, the shift is 5 - 3 =
    // 2 months, which lands in May of the displayed year.
    if (bAbsolute)
        iMonth -= int(date.GetMonth()) + 1;
    date += wxDateSpan::Months(iMonth);
    // A clock change can leave a shifted midnight at 23:00 of the day before, which would fall in
    // the wrong month; one more day corrects that.
    if (date.GetHour() == 23 && date.GetMillisecond() == 0)
        date += wxDateSpan::Day();
    return date;
}

// ---- Tooltips and relations ----------------------------------------------------------------------

void CItem::ClearTooltips()
{
    // Stands before the early return, so areas whose client was never made are dropped as well.
    m_UnmadeTooltips.clear();
    // Nothing to clear leaves the tooltip window alone, so items that go with the tooltip
    // window itself never call into it while it is being destroyed.
    if (m_Tooltips.empty())
        return;
    CTooltipControl* tooltip = CWindowContext::Get().GetTooltip();
    for (std::unique_ptr<TooltipClient>& client : m_Tooltips)
    {
        // The window forgets a client it shows before the client goes.
        if (tooltip && tooltip->GetCurrentTooltip() == client.get())
            tooltip->DisableTooltip();
        client.reset();
    }
    m_Tooltips.clear();
    // Comes after the list is emptied, so none of the old clients can be found when tooltips are
    // enabled again.
    if (tooltip)
        tooltip->EnableTooltip(true);
}

TooltipClient* CItem::GetToolTip(const wxPoint& pos)
{
    // The areas under the point get their clients now, in the order they were added.
    for (size_t i = 0; i < m_UnmadeTooltips.size();)
    {
        if (!m_UnmadeTooltips[i].first.Contains(pos))
        {
            ++i;
            continue;
        }
        // The maker is taken out and its entry erased before it is called, so it runs once even if
        // it returns null. The index stays put because the next entry has moved into this place.
        const std::function<TooltipClient*()> make = std::move(m_UnmadeTooltips[i].second);
        m_UnmadeTooltips.erase(m_UnmadeTooltips.begin() + static_cast<std::ptrdiff_t>(i));
        AddTooltipItem(make());
    }
    TooltipClient* best = nullptr;
    int64_t bestArea = 0;
    for (const std::unique_ptr<TooltipClient>& client : m_Tooltips)
    {
        if (!client->rect.Contains(pos))
            continue;
        // Widened before multiplying, so large rectangles do not overflow an int.
        const int64_t area = int64_t(client->rect.width) * client->rect.height;
        // The strict comparison keeps the earlier of two equally large areas.
        if (!best || area < bestArea)
        {
            best = client.get();
            bestArea = area;
        }
    }
    return best;
}

void CItem::AddTooltipItem(TooltipClient* pClient)
{
    if (pClient)
        m_Tooltips.emplace_back(pClient);
}

void CItem::AddTooltipWhenAsked(const wxRect& rect, std::function<TooltipClient*()> make)
{
    // An empty function is dropped here, since calling one in GetToolTip would throw.
    if (make)
        m_UnmadeTooltips.emplace_back(rect, std::move(make));
}

wxMenu* CItem::GetContextMenu(const wxPoint&, wxString&)
{
    return nullptr;
}

CItem* CItem::FindID(const wxString& strID)
{
    return strID == m_ID ? this : nullptr;
}

wxPoint CItem::ConvertToWindow(wxPoint pos)
{
    if (!m_Parent)
        return pos;
    // Climbs the chain of parents, each rectangle being relative to the next. A point (3,4) in a
    // group at (10,20) inside a group at (100,50) becomes (113,74).
    return m_Parent->ConvertToWindow(m_Parent->GetItemRect().GetTopLeft()) + pos;
}

void CItem::CopyToRaw()
{
    // Makes the present corners survive a Create that recalculates from the raw texts.
    for (int i = ItemPosition::X1; i <= ItemPosition::Y2; ++i)
        m_StrRaw[i] = m_Str[i];
}

void CItem::SetExtraArea(const wxArrayInt& area)
{
    if (area.size() != 4)
    {
        CLog::WarningArgs("The extra area of the item \"%s\" needs four values; it stays %s.", m_ID,
                          CUtil::CreateInts(m_ExtraArea));
        return;
    }
    m_ExtraArea = area;
}

int CItem::ReadInt(const wxString& text)
{
    long value = 0;
    wxString number = text;
    number.Trim(false);
    size_t end = 0;
    if (end < number.length() && (number[end] == '-' || number[end] == '+'))
        ++end;
    while (end < number.length() && number[end] >= '0' && number[end] <= '9')
        ++end;
    // Only the leading sign and digits are converted: "12px" gives 12, while "-", an empty text or
    // a number too large for long gives 0.
    if (!number.Left(end).ToLong(&value))
        return 0;
    return int(value);
}

// ---- Attributes ----------------------------------------------------------------------------------

namespace
{
int CornerOfKey(const wxString& key)
{
    // The order must match the ItemPosition enum, because the position found here is used directly
    // as its index.
    static const char* const keys[] = {"x1", "y1", "x2", "y2", "w", "h"};
    for (int i = 0; i < ItemPosition::COUNT; ++i)
        if (key == keys[i])
            return i;
    return -1;
}
}   // namespace

void CItem::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    const int corner = CornerOfKey(key);
    if (corner >= ItemPosition::X1 && corner <= ItemPosition::Y2)
    {
        // The raw text is set as well, so a corner set by key outlasts a recalculation. m_ItemRect
        // does not change until the next layout.
        m_StrRaw[corner] = strValue;
        m_Str[corner] = strValue;
    }
    else if (corner >= 0)
        m_Str[corner] = strValue;   // a recalculation brings back the skin's value
    else if (key == "origin1")
        m_Origin1 = CUtil::ParseAlign(strValue);
    else if (key == "origin2")
        m_Origin2 = CUtil::ParseAlign(strValue);
    else if (key == "visible")
        m_Visible = ReadInt(strValue) != 0;
    else if (key == "extraarea")
        SetExtraArea(CUtil::ParseInts(strValue));
    else
        CLog::WarningArgs("Unknown field (%s) for item (%s).", strField, m_ID);
}

wxString CItem::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    const int corner = CornerOfKey(key);
    // Answers the current text, not the resolved pixel value.
    if (corner >= 0)
        return m_Str[corner];
    if (key == "origin1")
        return CUtil::CreateAlign(m_Origin1);
    if (key == "origin2")
        return CUtil::CreateAlign(m_Origin2);
    if (key == "visible")
        return m_Visible ? "1" : "0";
    if (key == "extraarea")
        return CUtil::CreateInts(m_ExtraArea);
    if (key == "showmonth")
        return wxString();   // asked of every item by copy groups; only some have it
    CLog::WarningArgs("Unknown field (%s) for item (%s).", strField, m_ID);
    return wxString();
}

// ---- CItemRectOffset -------------------------------------------------------------------------------

CItemRectOffset::CItemRectOffset(CItem* pParent, CItem* pChild, int offset) : m_pChild(pChild)
{
    if (!m_pChild)
        return;
    m_origRect = m_pChild->GetItemRect();
    wxRect moved = m_origRect;
    // With the parent at (100,50), the child at (5,30) and an offset of 20, the child moves to
    // (105,60).
    if (pParent)
        moved.Offset(pParent->GetItemRect().x, pParent->GetItemRect().y - offset);
    m_pChild->SetItemRect(moved);
}

CItemRectOffset::~CItemRectOffset()
{
    // Puts back the saved rectangle, discarding any change made meanwhile. The child must outlive
    // this object, and nested ones for the same child must end in reverse order.
    if (m_pChild)
        m_pChild->SetItemRect(m_origRect);
}
