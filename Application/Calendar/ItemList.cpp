/*
 * Lays out, draws and forwards input to a vertical list of rows that are copies of one template
 * per row kind. Rows reach the list either directly through AddGroupItem or as plans, and Create
 * turns plans into rows. In a scrolling group only the plans around the view become rows; the
 * others count by measured or estimated height, and SetViewedPart makes the rows anew when the
 * view leaves them. ResetGroups must come before a rebuild: it sets the old rows aside by key,
 * CreateGroupItem takes them back, and LayOutRows destroys those left over. Rows, tooltip
 * components and plan indexes are parallel lists joined by position.
 */
#include "Application/Calendar/ItemList.h"

#include <algorithm>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Calendar/ListRowShift.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Windows/WindowContainer.h"

// kindCount fixes the number of template slots for the life of the list; SetGroupItem refuses
// kinds beyond it. The separator padding starts as four zeros, and the later changes to it keep
// exactly four values.
CItemList::CItemList(CSkin* pSkin, CWindowContainer* pWindow, size_t kindCount)
    : CItem(pSkin, pWindow), m_DefaultGroupItems(kindCount)
{
    m_SeparatorPadding.assign(4, 0);
}

// Copies the configuration only. Templates and separator are duplicated because each list owns its
// own; rows, plans and measured heights are not taken over, so the copy has to be filled before it
// shows anything. A kind without a template stays empty in the copy.
CItemList::CItemList(const CItemList* pSource)
    : CItem(pSource),
      m_TotalHeight(pSource->m_TotalHeight),
      m_MaxWidth(pSource->m_MaxWidth),
      m_EmptyItemText(pSource->m_EmptyItemText),
      m_DefaultGroupItems(pSource->m_DefaultGroupItems.size()),
      m_SeparatorPadding(pSource->m_SeparatorPadding),
      m_Appearance(pSource->m_Appearance),
      m_SubitemIndent(pSource->m_SubitemIndent)
{
    for (size_t i = 0; i < pSource->m_DefaultGroupItems.size(); ++i)
    {
        if (pSource->m_DefaultGroupItems[i])
            m_DefaultGroupItems[i].reset(static_cast<CItemGroupItem*>(pSource->m_DefaultGroupItems[i]->Duplicate()));
    }
    if (pSource->m_Separator)
        m_Separator.reset(static_cast<CItemImage*>(pSource->m_Separator->Duplicate()));
}

CItemList::~CItemList() = default;

// ---- Configuration ------------------------------------------------------------------------

void CItemList::SetGroupItem(size_t kind, CItemGroupItem* pTemplate)
{
    // The list owns pTemplate from the call on, so a refused template is deleted here and the
    // caller must not use it afterwards. A null template for a valid kind clears the slot, and
    // CreateGroupItem then returns null for that kind.
    if (kind >= m_DefaultGroupItems.size())
    {
        CLog::WarningArgs("CItemList::SetGroupItem: row kind %i is not one of the list (%s)", int(kind), m_ID);
        delete pTemplate;
        return;
    }
    m_DefaultGroupItems[kind].reset(pTemplate);
    if (pTemplate)
        pTemplate->SetWindow(m_Window);
}

CItemGroupItem* CItemList::GetGroupItem(size_t kind) const
{
    return kind < m_DefaultGroupItems.size() ? m_DefaultGroupItems[kind].get() : nullptr;
}

void CItemList::SetSeparator(CItemImage* pImage, const wxArrayInt& padding)
{
    // The first image stays: once a separator exists, a further one is deleted, since ownership
    // passed with the call. The padding is handled apart from the image, so a call with a null
    // image can still change it, provided it has exactly four values.
    if (!m_Separator && pImage)
    {
        m_Separator.reset(pImage);
        m_Separator->SetWindow(m_Window);
    }
    else
        delete pImage;
    if (padding.size() == 4)
        m_SeparatorPadding = padding;
}

// ---- Row building -----------------------------------------------------------------------------

wxString CItemList::ReuseKey(const CItemGroupItem* pRow)
{
    // An empty key marks a row that cannot be found again, such as a separator or an image row
    // without an item ID. The form must match the one CreateGroupItem builds: item "abc" at index
    // 2 gives "abc-2", which is found only when kind 2 is asked for.
    if (pRow->GetItemID().empty())
        return wxString();
    return pRow->GetItemID() + wxString::Format("-%i", int(pRow->GetIndex()));
}

void CItemList::ResetGroups()
{
    // The measured heights per kind are left alone, so the next build can estimate from rows
    // measured before.
    m_Plans.clear();
    m_MadePlans.clear();
    m_FirstMade = m_EndMade = 0;
    m_HeightBefore = m_MadeBottom = 0;
    for (auto& row : m_GroupItems)
    {
        const wxString key = ReuseKey(row.get());
        // Of several rows with the same key the first is kept; the others, like the rows without a
        // key, are destroyed when m_GroupItems is cleared below.
        if (!key.empty() && m_ExistingGroups.find(key) == m_ExistingGroups.end())
            m_ExistingGroups[key] = std::move(row);
    }
    m_GroupItems.clear();
}

// Returns a row the caller owns until it hands it to AddGroupItem, or null if the kind has no
// template. A row kept under the same item ID and kind is preferred to a new duplicate, and it
// leaves the map so that it cannot be given out twice.
CItemGroupItem* CItemList::CreateGroupItem(size_t kind, const wxString& strID)
{
    CItemGroupItem* pTemplate = GetGroupItem(kind);
    if (!pTemplate)
        return nullptr;
    CItemGroupItem* pRow = nullptr;
    const wxString key = strID + wxString::Format("-%i", int(kind));
    auto kept = m_ExistingGroups.find(key);
    if (!strID.empty() && kept != m_ExistingGroups.end())
    {
        pRow = kept->second.release();
        m_ExistingGroups.erase(kept);
    }
    else
        pRow = static_cast<CItemGroupItem*>(pTemplate->Duplicate());
    // Reused and new rows alike get their ID and appearance here, so a change of the configured
    // appearances also reaches a reused row. For a template ID "row", kind 0 gives "row.1".
    pRow->SetID(wxString::Format("%s.%i", pTemplate->GetID(), int(kind) + 1));
    const CAppearanceItemArray appearances = m_Appearance.GetAppearances(static_cast<unsigned long>(kind));
    COwnedAppearanceArray own = CAppearanceContainer::CombineAppearances(&appearances, nullptr, -1);
    pRow->SetAppearance(own);
    return pRow;
}

CItemGroupItem* CItemList::CreateGroupSeparator()
{
    // Null without a separator image; AddGroupItem and MakePlannedRows both accept a null row.
    if (!m_Separator)
        return nullptr;
    CItemGroupItem* pRow = new CItemGroupItem(m_Skin, m_Window, 0);
    pRow->SetSeparator(static_cast<CItemImage*>(m_Separator->Duplicate()));
    // The row's single appearance is there to carry the separator padding.
    COwnedAppearanceArray own;
    own.push_back(std::make_unique<AppearanceItem>());
    own.back()->padding = m_SeparatorPadding;
    pRow->SetAppearance(own);
    return pRow;
}

CItemGroupItem* CItemList::CreateGroupImage(const wxBitmap& image)
{
    CItemGroupItem* pRow = new CItemGroupItem(m_Skin, m_Window, 0);
    pRow->SetImage(image);
    return pRow;
}

size_t CItemList::RowLimit()
{
    // No skin's row is lower than a line of 8 pixels.
    constexpr int c_LowestRow = 8;
    // With a height limit of 1080 pixels this allows 135 rows.
    return size_t(ShownHeightLimit() / c_LowestRow);
}

bool CItemList::RowsFull() const
{
    // A list that makes rows only around its view may plan any number of them, as the unseen ones
    // cost a plan and not a row. Otherwise the larger of the two counts decides, because a list
    // can be filled with rows or with plans.
    if (MakesRowsInView())
        return false;
    return std::max(m_GroupItems.size(), m_Plans.size()) >= RowLimit();
}

bool CItemList::MakesRowsInView() const
{
    // Both conditions matter: a list with plans outside a scrolling group makes its rows from the
    // top up to RowLimit, and a list filled directly with rows keeps all it was given even while
    // scrolling. Without a parent the cast gives null and the answer is false.
    return !m_Plans.empty() && dynamic_cast<const CItemGroupScroll*>(m_Parent) != nullptr;
}

void CItemList::AddGroupItem(CItemGroupItem* pRow)
{
    // Takes ownership in every case. At the limit the row is deleted, so the caller must not touch
    // the pointer after this call.
    if (!pRow)
        return;
    if (m_GroupItems.size() >= RowLimit())
    {
        delete pRow;
        return;
    }
    pRow->SetParent(this);
    pRow->SetWindow(m_Window);
    m_GroupItems.emplace_back(pRow);
}

// ---- Layout -----------------------------------------------------------------------------------

// ---- Planned rows -------------------------------------------------------------------------------

void CItemList::PlanRow(size_t kind, RowMaker make)
{
    // The maker runs later, and again whenever scrolling brings the plan back into view. What it
    // captures must therefore stay valid until the plans are cleared.
    PlannedRow plan;
    plan.kind = kind;
    plan.make = std::move(make);
    m_Plans.push_back(std::move(plan));
}

void CItemList::PlanSeparator()
{
    // The maker leaves the tooltip component null, so separators get no tooltip. It captures this
    // list, which is why a plan cannot be handed to another list.
    if (m_Separator)
        PlanRow(c_SeparatorKind, [this](CalendarComponent*&) { return CreateGroupSeparator(); });
}

// A hook without effect here: MakePlannedRows passes it the half-open range of plans it is about
// to make, before the first maker runs.
void CItemList::PrepareRows(size_t, size_t) {}

int CItemList::PlannedHeight(const PlannedRow& plan) const
{
    // A measured height wins, and 0 counts as measured; only a negative height means not measured
    // yet. After that comes the mean of the kind, then the mean of all kinds.
    if (plan.height >= 0)
        return plan.height;
    const auto known = m_Estimates.find(plan.kind);
    return known != m_Estimates.end() ? known->second : m_Estimate;
}

void CItemList::TakeEstimates()
{
    // The mean of the kind's measured rows (rows of one kind differ by their lines); a kind
    // not measured yet counts as the mean of all, or as a line of a small font.
    constexpr int c_GuessedRowHeight = 12;
    m_Estimates.clear();
    int64_t sum = 0;
    int count = 0;
    for (const auto& kind : m_KindHeights)
    {
        if (kind.second.count > 0)
            m_Estimates[kind.first] = int(kind.second.sum / kind.second.count);
        sum += kind.second.sum;
        count += kind.second.count;
    }
    // Integer means, rounded down. Three rows of one kind totalling 60 pixels and one of another
    // kind with 40 give 20 and 40 for the kinds, and 100 / 4 = 25 for a kind not measured yet.
    m_Estimate = count > 0 ? int(sum / count) : c_GuessedRowHeight;
}

void CItemList::MakePlannedRows(int top, int bottom)
{
    const size_t count = m_Plans.size();
    size_t first = 0, last = 0;
    int y = 0;
    if (MakesRowsInView())
    {
        // Skips the plans that end above the view and its margin. For 20-pixel rows, a view from
        // 100 to 200 and a margin taken as 40, rows are skipped while their bottom is at most 60:
        // first becomes 3 and y 60. The next loop goes on until the end reaches 240, so last
        // becomes 12. At least one row is made even if the view lies outside the list.
        while (first + 1 < count && y + PlannedHeight(m_Plans[first]) <= top - c_RowMargin)
            y += PlannedHeight(m_Plans[first++]);
        last = first;
        int end = y;
        while (last < count && (last == first || end < bottom + c_RowMargin))
            end += PlannedHeight(m_Plans[last++]);
    }
    else
        last = std::min(count, RowLimit());
    m_FirstMade = first;
    m_EndMade = last;
    // LayOutRows puts the first made row at this height, so the rows before it keep their room
    // without existing.
    m_HeightBefore = y;
    m_MadePlans.clear();
    PrepareRows(first, last);
    for (size_t i = first; i < last; ++i)
    {
        CalendarComponent* pTooltip = nullptr;
        CItemGroupItem* pRow = m_Plans[i].make(pTooltip);
        ++m_RowsMade;
        if (!pRow)
        {
            // A maker may decline. Its plan then takes no room, and nothing is added to the row,
            // tooltip and plan index lists, so their positions still agree.
            m_Plans[i].height = 0;
            continue;
        }
        AddGroupItem(pRow);
        m_TooltipComponents.push_back(pTooltip);
        m_MadePlans.push_back(i);
    }
}

// Called with the visible range in the list's own coordinates. The margin around the made rows
// means that small scroll steps remake nothing; rows are made anew only when the view passes the
// first or last made row while more plans lie beyond it. Returns true only if the total height
// changed, not whenever rows were remade.
bool CItemList::SetViewedPart(int top, int bottom)
{
    m_ViewTop = top;
    m_ViewBottom = bottom;
    if (!MakesRowsInView())
        return false;
    const bool above = m_FirstMade > 0 && top < m_HeightBefore;
    const bool below = m_EndMade < m_Plans.size() && bottom > m_MadeBottom;
    // A first build, made before the view's height was known, keeps no row it does not need:
    // none wholly above or below the view and its margins.
    bool tooMany = false;
    if (m_GroupItems.size() > 1)
    {
        const int firstBottom = m_HeightBefore + m_GroupItems.front()->GetTextAreaHeight();
        const int lastTop = m_MadeBottom - m_GroupItems.back()->GetTextAreaHeight();
        tooMany = firstBottom <= top - c_RowMargin || lastTop >= bottom + c_RowMargin;
    }
    if (!(above || below || tooMany))
        return false;
    const int height = m_TotalHeight;
    RemakeRows(top, bottom);
    return m_TotalHeight != height;
}

void CItemList::RemakeRows(int top, int bottom)
{
    // Rows still in view are set aside and taken back by their makers through CreateGroupItem, so
    // scrolling duplicates a template only for rows that come in or have no item ID.
    for (auto& row : m_GroupItems)
    {
        const wxString key = ReuseKey(row.get());
        if (!key.empty() && m_ExistingGroups.find(key) == m_ExistingGroups.end())
            m_ExistingGroups[key] = std::move(row);
    }
    m_GroupItems.clear();
    m_TooltipComponents.clear();
    MakePlannedRows(top, bottom);
    // The order counts: LayOutRows creates the rows and destroys the unclaimed ones, FitRows fits
    // them into the width the last layout resolved, StackRows needs the fitted heights, and
    // Initialize comes last, once the positions are known. The estimates are not renewed here.
    LayOutRows(false);
    FitRows(int(m_Position.value[ItemPosition::X2] - m_Position.value[ItemPosition::X1]));
    StackRows();
    for (auto& row : m_GroupItems)
        row->Initialize(m_InitSize);
    if (m_HeightFromRows)
    {
        // The list grows or shrinks to the rows' measured heights, and its group's contents
        // with it.
        m_Position.value[ItemPosition::Y2] = m_Position.value[ItemPosition::Y1] + m_TotalHeight;
        m_ItemRect.height = m_TotalHeight;
        if (auto* pScroll = dynamic_cast<CItemGroupScroll*>(m_Parent))
            pScroll->UpdateContentHeight();
    }
    // The old tooltips belong to the rows' former rectangles and components, so they are made
    // again, but only if the list had them before.
    if (m_TooltipsAdded)
    {
        ClearTooltips();
        AddTooltips();
    }
}

// ---- Layout -----------------------------------------------------------------------------------

void CItemList::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    if (!m_Plans.empty())
    {
        // The estimates come first because MakePlannedRows finds the visible plans by their
        // heights. A list without plans already holds its rows and goes straight to the layout.
        TakeEstimates();
        int top = m_ViewTop, bottom = m_ViewBottom;
        if (bottom <= top)
        {
            // Not seen yet: from the top, a view of the group's height.
            const CItem* pGroup = m_Parent;
            top = 0;
            bottom = pGroup && pGroup->GetItemRect().height > 0 ? pGroup->GetItemRect().height : ShownHeightLimit();
        }
        MakePlannedRows(top, bottom);
    }
    LayOutRows(bRecalculate);
}

void CItemList::LayOutRows(bool bRecalculate)
{
    int previousIndent = 0;
    for (size_t i = 0; i < m_GroupItems.size(); ++i)
    {
        CItemGroupItem* pRow = m_GroupItems[i].get();
        // Rows after the first are placed relative to the row before, so only the change of indent
        // is applied. Indent counts 0, 1, 1, 0 with a step of 10 give 0, 10, 0 and -10.
        const int indent = (pRow->GetIndentCount() - previousIndent) * m_SubitemIndent;
        previousIndent = pRow->GetIndentCount();
        if (i == 0)
        {
            pRow->SetOrigin1(ALIGN_TOP_LEFT);
            pRow->SetX1(wxString::Format("%i", indent));
            pRow->SetY1(wxString::Format("%i", m_HeightBefore));
            pRow->SetOrigin2(ALIGN_BOTTOM_RIGHT);
            pRow->SetX2("0");
            pRow->SetY2("0");
        }
        else
        {
            pRow->SetOrigin1(ALIGN_BOTTOM_LEFT);
            pRow->SetX1(wxString::Format("%ir", indent));
            pRow->SetY1("0r");
            pRow->SetOrigin2(ALIGN_BOTTOM_RIGHT);
            pRow->SetX2("0r");
            pRow->SetY2("0");
        }
        pRow->CopyToRaw();
        // The substitutes are shared by the whole window, so they must be set for each row
        // directly before its Create, which is when the row's own items are built.
        if (m_Window)
        {
            m_Window->SetSubstitute("#GUID#", pRow->GetItemID());
            // A planned row counts by its place among all plans, not among the made rows, so its
            // number stays the same while the list scrolls.
            const size_t count = i < m_MadePlans.size() ? m_MadePlans[i] : i;
            m_Window->SetSubstitute("#COUNT#", wxString::Format("%i", int(count)));
            m_Window->SetSubstitute("#TEXT#", pRow->GetText());
            if (pRow->GetDate().IsValid())
                m_Window->SetSubstitute("#DATE#", pRow->GetDate().Format("%Y%m%d"));
        }
        pRow->Create(bRecalculate);
        pRow->CalculateWidth();
        pRow->CalculateHeight();
    }
    // Kept rows that no maker or caller claimed are destroyed here; a row must be claimed before
    // this point to be reused.
    m_ExistingGroups.clear();
}

int CItemList::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    int needed = -1;
    // An area width of -1 means the width is still open and the list has to say how much it needs.
    // A maximum width of -1 turns this measuring off.
    if (areaWidth == -1 && m_MaxWidth != -1)
    {
        // Only the rows down to the tallest screen's bottom count: the layout drops the others.
        const int shown = ShownHeightLimit();
        int width = 0, height = 0;
        for (auto& row : m_GroupItems)
        {
            // Each row's text is fitted once, here: the list's width is that of its widest row,
            // and a text fitted into the most room lays out the same in any width that holds
            // its widest line, so the rows' pass below keeps these fits.
            const wxSize size = row->GetSeparator() ? row->CalculateItemSize(m_MaxWidth) : FittedSize(*row, m_MaxWidth);
            width = std::max(width, size.GetWidth() + row->GetHorizontalPadding());
            height += size.GetHeight() + row->GetVerticalPadding();
            if (height >= shown)
                break;
        }
        // Adds the distances to both edges. A widest row of 200 pixels with X1 at 5 and X2 at -5
        // asks for an area of 210.
        areaWidth = width + int(m_Position.orig[ItemPosition::X1]) - int(m_Position.orig[ItemPosition::X2]);
        needed = areaWidth;
    }
    const int result = std::max(CItem::CalculateX(areaWidth, pPreviousItem), needed);
    // The final fit needs both edges; while one is unresolved the rows keep their earlier fit.
    if (m_Position.ok[ItemPosition::X1] && m_Position.ok[ItemPosition::X2])
        FitRows(int(m_Position.value[ItemPosition::X2] - m_Position.value[ItemPosition::X1]));
    return result;
}

wxSize CItemList::FittedSize(CItemGroupItem& row, int width) const
{
    // Uses the same reduced width as FitRows. Two indents of 10 in a width of 200 leave 180 for
    // the text, and a width smaller than the indent leaves 0 rather than a negative value.
    row.FitText(std::max(0, width - row.GetIndentCount() * m_SubitemIndent));
    return row.GetTextSize();
}

void CItemList::FitRows(int width)
{
    CItem* pPrevious = this;
    // Rows below the bottom of the tallest screen are never seen: they are neither fitted nor
    // kept. A list in a scrolling group made only the rows around its view.
    const bool keepAll = MakesRowsInView();
    const int shown = ShownHeightLimit();
    int height = 0;
    for (size_t i = 0; i < m_GroupItems.size(); ++i)
    {
        CItemGroupItem* row = m_GroupItems[i].get();
        // An indented row starts further right but ends at the list's right edge: its text is
        // fitted into what is left of the width.
        if (row->GetIndentCount() > 0)
            row->FitText(std::max(0, width - row->GetIndentCount() * m_SubitemIndent));
        // Must follow the fit of an indented row, since the row's height added below depends on
        // how its text was broken.
        row->CalculateX(width, pPrevious);
        pPrevious = row;
        height += row->GetTextAreaHeight();
        if (!keepAll && height >= shown)
        {
            // The row that crosses the limit stays, as its upper part can still be visible;
            // dropping starts with the one after it.
            DropRowsFrom(i + 1);
            break;
        }
    }
}

int CItemList::CalculateY(int areaHeight, CItem* pPreviousItem)
{
    // Until the top is resolved the rows cannot be stacked, so the base result stands.
    const int base = CItem::CalculateY(areaHeight, pPreviousItem);
    if (!m_Position.ok[ItemPosition::Y1])
        return base;
    // A layout measures the rows made and takes the estimates from them; the scrolls until the
    // next layout keep those, so that the rows before the view stay where they were counted.
    StackRows();
    TakeEstimates();
    StackRows();
    // The rows decide the height only if neither a bottom nor a height is configured. RemakeRows
    // reads this flag to know whether it may resize the list later.
    m_HeightFromRows = m_Str[ItemPosition::Y2].empty() && m_Str[ItemPosition::H].empty();
    if (m_HeightFromRows)
    {
        // Completes the bottom as if it had been configured, with the origin and relative flag of
        // the top, so that both edges are measured from the same corner.
        m_Position.value[ItemPosition::Y2] = m_Position.value[ItemPosition::Y1] + m_TotalHeight;
        m_Position.valid[ItemPosition::Y2] = true;
        m_Position.ok[ItemPosition::Y2] = true;
        m_Position.origin[ItemPosition::Y2] = m_Position.origin[ItemPosition::Y1];
        m_Position.relative[ItemPosition::Y2] = m_Position.relative[ItemPosition::Y1];
    }
    const int64_t rawBottom = m_Position.orig[ItemPosition::Y2];
    // A negative raw bottom is room kept free below the list. With Y2 at -10, Y1 at 5 and 100
    // pixels of rows, an area of open height is asked to be 115.
    const int64_t margin = rawBottom < 0 ? -rawBottom : 0;
    // A bottom measured from the bottom of an area whose height is still open (a window that
    // sizes itself to the list, like the tooltip) cannot be resolved yet: the area needs the
    // rows' height below the top, and the margin.
    if (!m_Position.ok[ItemPosition::Y2] && !m_Position.valid[ItemPosition::H])
        return int(m_Position.value[ItemPosition::Y1] + m_TotalHeight + margin);
    return int(m_Position.value[ItemPosition::Y2] + margin);
}

// Places the made rows one under another and records their heights. With 60 pixels before the
// view, two made rows of 20 and five unmade ones estimated at 20 each, m_MadeBottom becomes 100
// and m_TotalHeight 200.
void CItemList::StackRows()
{
    m_TotalHeight = m_HeightBefore;
    CItem* pPrevious = nullptr;
    for (size_t i = 0; i < m_GroupItems.size(); ++i)
    {
        CItemGroupItem* row = m_GroupItems[i].get();
        m_TotalHeight += row->GetTextAreaHeight();
        // The running total serves as the area height because LayOutRows ties each row's bottom to
        // the bottom of its area; each row thus sees an area that ends where the row itself ends.
        row->CalculateY(m_TotalHeight, pPrevious);
        pPrevious = row;
        if (i < m_MadePlans.size() && m_MadePlans[i] < m_Plans.size())
        {
            PlannedRow& plan = m_Plans[m_MadePlans[i]];
            KindHeight& kind = m_KindHeights[plan.kind];
            // Takes the plan's former height out of the kind's sum before adding the new one.
            // Without this, repeated passes, such as the two in CalculateY, would count the same
            // row several times.
            if (plan.height >= 0)
            {
                kind.sum -= plan.height;
                --kind.count;
            }
            plan.height = row->GetTextAreaHeight();
            kind.sum += plan.height;
            ++kind.count;
        }
    }
    m_MadeBottom = m_TotalHeight;
    for (size_t i = m_EndMade; i < m_Plans.size(); ++i)
        m_TotalHeight += PlannedHeight(m_Plans[i]);
}

// Cuts rows and tooltip components at the same index, so a component is not left behind for a row
// that is gone.
void CItemList::DropRowsFrom(size_t index)
{
    if (index < m_GroupItems.size())
        m_GroupItems.erase(m_GroupItems.begin() + long(index), m_GroupItems.end());
    if (index < m_TooltipComponents.size())
        m_TooltipComponents.resize(index);
}

void CItemList::Initialize(const wxSize& size)
{
    CItem::Initialize(size);
    // Kept for rows made later: RemakeRows initializes them with the same size.
    m_InitSize = size;
    for (auto& row : m_GroupItems)
        row->Initialize(size);
}

void CItemList::SetWindow(CWindowContainer* pWindow)
{
    CItem::SetWindow(pWindow);
    for (auto& row : m_GroupItems)
        row->SetWindow(pWindow);
    // Templates need the new window as well, since rows made later are duplicates of them.
    for (auto& row : m_DefaultGroupItems)
    {
        if (row)
            row->SetWindow(pWindow);
    }
    if (m_Separator)
        m_Separator->SetWindow(pWindow);
}

// ---- Drawing, input and tooltips ----------------------------------------------------------------

wxRect CItemList::ScrollClip() const
{
    // Only a scrolling group clips its list; rows of a list anywhere else are all drawn.
    if (const auto* pScroll = dynamic_cast<const CItemGroupScroll*>(m_Parent))
        return pScroll->GetItemRect();
    // Draw takes a rectangle of height 0 as no clipping.
    return wxRect();
}

wxRect CItemList::Draw(wxBitmap& destBitmap)
{
    const wxRect clip = ScrollClip();
    wxRect drawn;
    for (auto& row : m_GroupItems)
    {
        // Held for the whole iteration, so the test against the clip and both drawings of the row
        // run under it. It has to be created before the row's rectangle is read.
        CListRowShift shift(this, row.get());
        if (clip.height != 0 && !clip.Intersects(row->GetItemRect()))
            continue;
        // The row's items, then its own text.
        for (const wxRect& rect : {row->Draw(destBitmap), row->DrawItemText(destBitmap)})
        {
            if (!rect.IsEmpty())
                drawn = drawn.IsEmpty() ? rect : drawn.Union(rect);
        }
    }
    // The bounding rectangle of what the rows reported as drawn, empty if no row drew anything.
    return drawn;
}

// Passes the call to each visible row and does not stop at the first one that handles it; a row
// has to decide by itself whether the event concerns it. The results are merged into one for the
// window.
template <typename Handler> eEventResult CItemList::ForwardToRows(Handler handler)
{
    eEventResult result = EVENT_RESULT_NONE;
    for (auto& row : m_GroupItems)
    {
        if (!row->IsVisible())
            continue;
        CListRowShift shift(this, row.get());
        result = CombineEventResult(result, handler(row.get()));
    }
    return result;
}

eEventResult CItemList::OnMouseMove(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnMouseMove(event); });
}

eEventResult CItemList::OnLeftDown(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnLeftDown(event); });
}

eEventResult CItemList::OnLeftUp(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnLeftUp(event); });
}

eEventResult CItemList::OnRightDown(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnRightDown(event); });
}

eEventResult CItemList::OnRightUp(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnRightUp(event); });
}

eEventResult CItemList::OnLeftDoubleClick(wxMouseEvent& event)
{
    return ForwardToRows([&](CItemGroupItem* row) { return row->OnLeftDoubleClick(event); });
}

void CItemList::ClearTooltips()
{
    // Cleared so that scrolling does not bring back tooltips that were removed; RemakeRows adds
    // them again only while this flag is set.
    m_TooltipsAdded = false;
    CItem::ClearTooltips();
}

void CItemList::AddTooltips()
{
    // Set before the check for a tooltip window, so the flag tells that tooltips were asked for,
    // not that some exist.
    m_TooltipsAdded = true;
    if (!CCalendarContext::Get().HasTooltipWindow())
        return;
    // Rows added directly may have no entry in the component list, so both sizes bound the loop.
    // Rows with a null component are passed over.
    for (size_t i = 0; i < m_GroupItems.size() && i < m_TooltipComponents.size(); ++i)
    {
        if (!m_TooltipComponents[i])
            continue;
        CItemGroupItem* pRow = m_GroupItems[i].get();
        CListRowShift shift(this, pRow);
        if (TooltipClient* pClient = CCalendarContext::Get().CreateTooltip(
                CComponentArray{m_TooltipComponents[i]}, m_Window, pRow->GetTextRect(), pRow->GetDate()))
            AddTooltipItem(pClient);
    }
}

void CItemList::AddStandardTooltip()
{
    ForwardToRows([](CItemGroupItem* row) {
        row->AddStandardTooltip();
        return EVENT_RESULT_NONE;
    });
}

CItem* CItemList::FindID(const wxString& strID)
{
    const int dot = strID.Find('.', true);
    // The number after the last dot is the zero-based index of a made row: "icon.2" asks the third
    // row for "icon". With planned rows this index counts from the first made row, not from the
    // first plan. A suffix that is no number or lies out of range leaves the search to the base
    // class.
    if (dot != wxNOT_FOUND)
    {
        long n = -1;
        const wxString suffix = strID.Mid(size_t(dot) + 1);
        if (!suffix.empty() && suffix.ToLong(&n) && n >= 0 && size_t(n) < m_GroupItems.size())
        {
            const wxString name = strID.Left(size_t(dot));
            CItemGroupItem* pRow = m_GroupItems[size_t(n)].get();
            return pRow->FindID(name);
        }
    }
    return CItem::FindID(strID);
}

CItemGroupItem* CItemList::HitTest(const wxPoint& pos)
{
    for (auto& row : m_GroupItems)
    {
        CListRowShift shift(this, row.get());
        // A row without a text rectangle, as well as one not under the point, is passed over; the
        // first row that matches wins.
        if (!row->GetTextRect().IsEmpty() && row->GetItemRect().Contains(pos))
            return row.get();
    }
    return nullptr;
}

CalendarComponent* CItemList::HitTest(const wxPoint& pos, wxDateTime& date)
{
    CItemGroupItem* pRow = HitTest(pos);
    if (!pRow)
        return nullptr;
    // The date is set as soon as a row is hit, so a caller can get a date together with a null
    // component, for instance on a row without an item ID. If no row is hit, the date stays
    // untouched.
    date = pRow->GetDate();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    if (!pStore || pRow->GetItemID().empty())
        return nullptr;
    // Looked up by ID at each call instead of through a stored pointer, so the answer follows the
    // store's present contents.
    return pStore->GetComponent(pRow->GetItemID());
}

void CItemList::ClearEvents(const wxString& strCalendar)
{
    // The plans may point at what the calendar held: no row is made from them any more.
    m_Plans.clear();
    m_MadePlans.clear();
    // With the plans gone MakesRowsInView is false, so scrolling makes no rows until the list is
    // planned again. The rows already made stay.
    m_FirstMade = m_EndMade = 0;
    for (size_t i = m_TooltipComponents.size(); i-- > 0;)
    {
        if (m_TooltipComponents[i] && HeldOnlyBy(m_TooltipComponents[i], strCalendar))
            m_TooltipComponents.erase(m_TooltipComponents.begin() + long(i));
    }
    m_ClearTime = CClock::Now();
}

// ---- Keys -------------------------------------------------------------------------------------

void CItemList::Set(const wxString& strField, const wxString& strValue)
{
    // Lower case is used only for comparing; the field is passed on as it was written.
    const wxString key = strField.Lower();
    if (key == "separator.padding")
    {
        wxArrayInt values = CUtil::ParseInts(strValue);
        // Fewer than four numbers leave the padding as it is, further ones are cut off:
        // "1,2,3,4,5" sets 1, 2, 3, 4.
        if (values.size() >= 4)
        {
            values.resize(4);
            m_SeparatorPadding = values;
        }
        return;
    }
    // Ten is the length of "separator.", so the image receives the bare field name. Without an
    // image the key goes to the base class like any other.
    if (key.StartsWith("separator.") && m_Separator)
    {
        m_Separator->Set(strField.Mid(10), strValue);
        return;
    }
    CItem::Set(strField, strValue);
}

wxString CItemList::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "separator.padding")
    {
        // Joined with commas, the form that Set reads back.
        wxString text;
        for (size_t i = 0; i < m_SeparatorPadding.size(); ++i)
            text += (i ? "," : "") + wxString::Format("%i", m_SeparatorPadding[i]);
        return text;
    }
    if (key.StartsWith("separator.") && m_Separator)
        return m_Separator->Get(strField.Mid(10));
    return CItem::Get(strField);
}

// An empty calendar name stands for all calendars. A component without handlers counts as held
// only by the named one, while a null handler makes the answer false.
bool CItemList::HeldOnlyBy(const CalendarComponent* pComponent, const wxString& strCalendar)
{
    if (strCalendar.empty())
        return true;
    for (CCalendarHandler* pHandler : pComponent->handlers)
    {
        if (!pHandler || pHandler->GetName() != strCalendar)
            return false;
    }
    return true;
}

// Builds one line such as "10:00 Standup (Room 2) [Work, Team]". strTime is put in front
// unchanged, so it must bring its own trailing space.
wxString CItemList::ComponentText(CalendarComponent* pComponent, const wxDateTime& date, wxString strTime,
                                  bool bAddYears, bool bLocation, bool bCalendars)
{
    // The calendar's texts are isolated runs, so that none reorders the times around them.
    wxString text = strTime;
    const wxString summary = CUtil::GetBriefText(pComponent->component, false, false);
    text += CUtil::IsolateText(summary);
    // The years are added only after a summary, so that they do not stand alone.
    if (!summary.empty() && bAddYears)
        text += CUtil::GetYearsFromStart(pComponent, date);
    // Runs before the location and calendar names are appended, so keywords are replaced in the
    // time, summary and years but text in the other two is left as it is.
    CUtil::ReplaceKeywords(text, date);
    const wxString location = bLocation ? GetPropertyText(pComponent->component, ICAL_LOCATION_PROPERTY) : wxString();
    if (!location.empty())
        text += " (" + CUtil::IsolateText(location) + ")";
    if (bCalendars)
    {
        wxString names;
        for (CCalendarHandler* pHandler : pComponent->handlers)
        {
            if (pHandler)
                names += (names.empty() ? "" : ", ") + CUtil::IsolateText(pHandler->GetName());
        }
        text += " [" + names + "]";
    }
    return text;
}

wxString CItemList::GetPropertyText(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    wxString value;
    // A null component and a missing property both give an empty string, which ComponentText takes
    // as no location.
    return pIcalComponent && CUtil::GetProperty(pIcalComponent, kind, value) ? value : wxString();
}

wxString CItemList::SkinName() const
{
    // Without a window the skin name and window ID are empty, and TriggerWindow then returns just
    // "::".
    return m_Window ? m_Window->GetSkinName() : wxString();
}

wxString CItemList::WindowID() const
{
    return m_Window ? m_Window->GetID() : wxString();
}

wxString CItemList::TriggerWindow() const
{
    return SkinName() + "::" + WindowID();
}
