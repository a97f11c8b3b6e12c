/*
 * Turns a calendar component into the text, links and icons of one schedule box and answers the
 * pointer over them. Dress gathers the appearances, background and margins, then SetComponent
 * hands over to CreateText, which writes m_Text and fits it into m_FittedText and m_Links. Draw
 * paints that fitted result, and the mouse handlers change the state of the links in it. The
 * rectangle, margins and appearances must be in place before SetComponent, because the fitting
 * measures against them. Pieces of m_FittedText point into m_Links, so the two are replaced and
 * released together, pieces first.
 */
#include "Application/Calendar/ItemScheduleEvent.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/menu.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/MenuIcons.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// A plain bitmap, gradient or solid element draws an icon; a bitmap font draws text.
CElementBitmap* IconElement(CSkin* pSkin, const AppearanceItem* pItem)
{
    if (!pSkin || !pItem)
        return nullptr;
    CElement* element = pSkin->GetElement(pItem->element);
    // The font test comes before the cast below, so a bitmap font is treated as text even if it
    // would also pass as a CElementBitmap.
    if (!element || dynamic_cast<CElementBitmapFont*>(element))
        return nullptr;
    return dynamic_cast<CElementBitmap*>(element);
}

// Reads a missing entry as 0, so margin and padding arrays with fewer than four values need no
// check at the call.
int Margin(const wxArrayInt& margins, size_t index)
{
    return index < margins.size() ? margins[index] : 0;
}

// False for a null component or one without calendar data, so a template box is treated as an
// event.
bool IsTask(const CalendarComponent* pComponent)
{
    return pComponent && pComponent->component &&
           icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT;
}
} // namespace

CItemScheduleEvent::CItemScheduleEvent(CSkin* pSkin, CWindowContainer* pWindow) : CItemImage(pSkin, pWindow)
{
    m_TextMargins.assign(4, 0);
}

CItemScheduleEvent::CItemScheduleEvent(const CItemScheduleEvent* pSource) : CItemImage(pSource)
{
    m_TextMargins.assign(4, 0);
    if (!pSource)
        return;
    m_Component = pSource->m_Component;
    m_TextMargins = pSource->m_TextMargins;
    for (const auto& item : pSource->m_Appearance)
        m_Appearance.push_back(std::make_unique<AppearanceItem>(*item));
    // The links are copied before the text and in the same order, because the loop below finds a
    // copied link by its source index.
    for (const auto& link : pSource->m_Links)
        m_Links.push_back(std::make_unique<LinkItem>(*link));
    if (pSource->m_FittedText)
    {
        m_FittedText = std::make_unique<FittedText>(pSource->m_FittedText.get());
        // Each copied piece that marks a link points at the copy's own record of that index.
        for (FittedText* piece = m_FittedText.get(); piece; piece = piece->next)
        {
            if (!piece->pLink)
                continue;
            // Stays null when the source list does not hold the link; the copy then has no pointer
            // into another box's records.
            LinkItem* copied = nullptr;
            for (size_t i = 0; i < pSource->m_Links.size(); i++)
                if (pSource->m_Links[i].get() == piece->pLink)
                    copied = m_Links[i].get();
            piece->pLink = copied;
        }
    }
}

CItemScheduleEvent::~CItemScheduleEvent()
{
    // The pieces only borrow the links: drop them first.
    m_FittedText.reset();
}

wxMenuItem* CItemScheduleEvent::AppendMenuEntry(wxMenu* pMenu, int id, const wxString& label, const wxString& icon)
{
    // The icon is set before Append, as some wxWidgets ports ignore a bitmap given to an item
    // already in its menu. After Append the menu owns the item, and the returned pointer is
    // borrowed.
    wxMenuItem* item = new wxMenuItem(pMenu, id, label, wxString(), wxITEM_NORMAL);
    CMenuIcons::Apply(item, icon);
    return pMenu->Append(item);
}

void CItemScheduleEvent::AppendCalendarEntries(wxMenu* pMenu, const CalendarComponent* pComponent)
{
    CConfig* config = CWindowContext::Get().GetConfig();
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!pMenu || !pComponent || !config || !store)
        return;
    // Ids by position in the configured list, as the command finds the calendar again; the
    // calendars that hold the item already are left out.
    wxMenu* copies = new wxMenu;
    wxMenu* moves = new wxMenu;
    const wxArrayString& names = config->GetCalendars();
    // The bound of 98 keeps the copy ids within 700 to 797 and the move ids within 800 to 897, so
    // the two ranges cannot meet.
    for (size_t i = 0; i < names.size() && i < 98; i++)
    {
        CCalendarHandler* handler = store->FindHandler(names[i]);
        // A skipped calendar still uses up its index. With three calendars of which the second
        // holds the item, the copy ids are 700 and 702.
        if (!handler ||
            std::find(pComponent->handlers.begin(), pComponent->handlers.end(), handler) != pComponent->handlers.end())
            continue;
        copies->Append(int(700 + i), names[i]);
        moves->Append(int(800 + i), names[i]);
    }
    // Both submenus get the same entries, so one count speaks for both. No parent owns them yet,
    // so they must be deleted here.
    if (copies->GetMenuItemCount() == 0)
    {
        delete copies;
        delete moves;
        return;
    }
    // From here the submenu belongs to its menu item, and the item to pMenu once appended.
    wxMenuItem* copy = new wxMenuItem(pMenu, wxID_ANY, _("Copy to calendar"), wxString(), wxITEM_NORMAL, copies);
    CMenuIcons::Apply(copy, "page_copy.png");
    pMenu->Append(copy);
    wxMenuItem* move = new wxMenuItem(pMenu, wxID_ANY, _("Move to calendar"), wxString(), wxITEM_NORMAL, moves);
    CMenuIcons::Apply(move, "move.png");
    pMenu->Append(move);
}

void CItemScheduleEvent::SetTextMargins(const wxArrayInt& margins)
{
    // All four are zeroed first, so a shorter array leaves no old margin behind: {3, 2} gives 3,
    // 2, 0, 0.
    m_TextMargins.assign(4, 0);
    for (size_t i = 0; i < 4 && i < margins.size(); i++)
        m_TextMargins[i] = margins[i];
}

void CItemScheduleEvent::SetAppearance(COwnedAppearanceArray& arrayAppearance)
{
    m_Appearance = std::move(arrayAppearance);
    // A moved-from container is only guaranteed to be valid, not empty; clearing it gives the
    // caller a definite state.
    arrayAppearance.clear();
}

void CItemScheduleEvent::Dress(const CAppearanceItemArray& own, const wxArrayInt& textMargins,
                               CalendarComponent* pComponent, const wxDateTime& dtDay)
{
    const wxString window = m_Window ? m_Window->GetID() : wxString();
    COwnedAppearanceArray categories;
    COwnedAppearanceArray backgrounds;
    if (m_Skin)
    {
        // Two separate queries: the first yields the looks drawn on the box, the second the
        // candidates for its background element.
        categories = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(pComponent, TARGET_EVENT_BOX, window);
        backgrounds =
            m_Skin->GetCategoryAppearances().CreateCategoryAppearance(pComponent, TARGET_EVENT_BOX_IMAGE, window);
    }
    const CAppearanceItemArray categoryList = CAppearanceContainer::Borrow(categories);
    COwnedAppearanceArray looks = CAppearanceContainer::CombineAppearances(&own, &categoryList, -1);
    SetAppearance(looks);
    // The background of the highest priority, the first of equal ones.
    const AppearanceItem* best = nullptr;
    // The strict comparison keeps the earlier entry on a tie: priorities 2, 5, 5 select the second
    // one.
    for (const auto& background : backgrounds)
        if (!best || background->priority > best->priority)
            best = background.get();
    // Without a named element the box keeps the background it already has.
    if (best && !best->element.empty())
        SetElement(best->element);
    SetTextMargins(textMargins);
    // Must come last, since it fits the text at once using the appearances and margins set above.
    SetComponent(pComponent, dtDay);
}

void CItemScheduleEvent::SetComponent(CalendarComponent* pComponent, wxDateTime dtTarget)
{
    m_Component = pComponent;
    m_Target = dtTarget;
    CreateText(dtTarget);
}

bool CItemScheduleEvent::ShowDescriptions() const
{
    return CWindowContext::Get().GetSettings().ScheduleShowDescriptions.Get(
        m_Window ? m_Window->GetSkinName() : wxString(), m_ID);
}

// A box at (10, 20) of 100 by 40 with margins 4, 2, 4, 2 gives the area (14, 22) of 92 by 36.
// Links react to the pointer inside this area only.
wxRect CItemScheduleEvent::TextArea() const
{
    wxRect area = m_ItemRect;
    area.x += Margin(m_TextMargins, 0);
    area.y += Margin(m_TextMargins, 1);
    area.width -= Margin(m_TextMargins, 0) + Margin(m_TextMargins, 2);
    area.height -= Margin(m_TextMargins, 1) + Margin(m_TextMargins, 3);
    return area;
}

// Searches from the back, so a later text appearance overrides an earlier one. The pointer belongs
// to m_Appearance and is valid until SetAppearance replaces the list.
AppearanceItem* CItemScheduleEvent::FindTextAppearance() const
{
    if (!m_Skin)
        return nullptr;
    for (auto it = m_Appearance.rbegin(); it != m_Appearance.rend(); ++it)
        if (dynamic_cast<IElementTextable*>(m_Skin->GetElement((*it)->element)))
            return it->get();
    return nullptr;
}

void CItemScheduleEvent::CreateText(wxDateTime target)
{
    if (!m_Component || !m_Component->component)
        return;
    if (!ShowDescriptions())
        return;
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = m_Window ? m_Window->GetSkinName() : wxString();
    const wxString window = m_Window ? m_Window->GetID() : wxString();
    m_Text.clear();

    if (settings.ScheduleShowStartTime.Get(skin, window))
    {
        wxDateTime start, end;
        bool allDay = false;
        // An all-day item shows no times, and an end equal to the start is left out, so a
        // zero-length event shows a single time.
        if (CTimeConverter::GetStartAndEndTimes(m_Component, start, end, allDay, false) && start.IsValid() &&
            !allDay)
        {
            m_Text += CUtil::FormatTime(start);
            if (settings.ScheduleShowEndTime.Get(skin, window) && end.IsValid() && end != start)
                m_Text += " - " + CUtil::FormatTime(end);
            m_Text += " ";
        }
    }
    // The calendar's texts are isolated runs, so that none reorders the times around them.
    m_Text += CUtil::IsolateText(CUtil::GetBriefText(m_Component->component, false, false));
    if (!m_Text.empty() && settings.AddYears.Get(wxString(), wxString()))
        m_Text += CUtil::GetYearsFromStart(m_Component, target);
    // Runs before the location and calendar names are appended, so keywords in those two are left
    // as written.
    CUtil::ReplaceKeywords(m_Text, target);
    if (settings.ScheduleShowLocation.Get(skin, window))
    {
        wxString location;
        if (CUtil::GetProperty(m_Component->component, ICAL_LOCATION_PROPERTY, location) && !location.empty())
            m_Text += " (" + CUtil::IsolateText(location) + ")";
    }
    if (settings.ScheduleShowCalendar.Get(skin, window))
    {
        wxString names;
        // Null handlers are passed over without a stray comma: calendars Home and Work give "
        // [Home, Work]".
        for (CCalendarHandler* handler : m_Component->handlers)
        {
            if (!handler)
                continue;
            if (!names.empty())
                names += ", ";
            names += handler->GetName();
        }
        m_Text += " [" + names + "]";
    }

    // Fitting.
    const int available = m_ItemRect.width - Margin(m_TextMargins, 0) - Margin(m_TextMargins, 2);
    // The icons stand side by side in one row, so their widths add up while the tallest sets the
    // height.
    int iconWidth = 0, iconHeight = 0;
    for (const auto& item : m_Appearance)
    {
        if (!IconElement(m_Skin, item.get()))
            continue;
        const wxSize size = GetElementSize(m_Skin, item.get(), m_Text);
        iconWidth += size.x;
        iconHeight = std::max(iconHeight, size.y);
    }
    AppearanceItem* textAppearance = FindTextAppearance();
    IElementTextable* font =
        textAppearance ? dynamic_cast<IElementTextable*>(m_Skin->GetElement(textAppearance->element)) : nullptr;
    if (!font || m_Text.empty())
        return;
    // Padding comes off on top of the margins: a box 120 wide with side margins of 4 and side
    // paddings of 2 leaves 108 for text.
    const int textWidth = available - Margin(textAppearance->padding, 0) - Margin(textAppearance->padding, 2);
    // The pieces go before the links they point at, so no piece is left with a dangling pLink.
    m_FittedText.reset();
    m_Links.clear();
    // One sample letter stands for the height of a line; the font's own height is used when that
    // measures nothing.
    int lineHeight = font->CalculateTextSize("X", textAppearance).y;
    if (lineHeight <= 0)
        lineHeight = font->GetHeight();
    int textHeight = m_ItemRect.height - Margin(m_TextMargins, 1) - Margin(m_TextMargins, 3);
    // Icons wider than the text get a row of their own, and the text has the full width below.
    // Icons of 48 by 16 over a text width of 40 reduce a height of 60 to 44, which holds three
    // lines of 14.
    if (iconWidth > textWidth)
    {
        iconWidth = 0;
        textHeight -= iconHeight;
    }
    // A font that reports no height at all gets one line.
    const int lines = lineHeight > 0 ? std::max(1, textHeight / lineHeight) : 1;
    FittedText* fitted = nullptr;
    FitMultilineString(m_Text, lines, font, textWidth, iconWidth, textAppearance->indent, &fitted, m_Links);
    // Takes ownership of the piece list that the fitting handed back as a raw pointer.
    m_FittedText.reset(fitted);
}

wxRect CItemScheduleEvent::Draw(wxBitmap& destBitmap)
{
    // The background goes first, so that the icons and text land on top of it.
    const wxRect drawn = CItemImage::Draw(destBitmap);
    if (!ShowDescriptions())
        return drawn;
    AppearanceItem* textAppearance = FindTextAppearance();
    if (!textAppearance || !m_FittedText)
        return drawn;
    IElementTextable* font = dynamic_cast<IElementTextable*>(m_Skin->GetElement(textAppearance->element));
    if (!font)
        return drawn;
    wxRect textArea = TextArea();
    // A negative indent does not shift the icons to the left; they then start at the edge of the
    // text area.
    int x = textAppearance->indent > 0 ? textAppearance->indent : 0;
    wxRect iconArea = textArea;
    iconArea.x += x;
    int rowHeight = 0;
    for (const auto& item : m_Appearance)
    {
        CElementBitmap* element = IconElement(m_Skin, item.get());
        wxBitmap* bitmap = element && element->HasBitmap(0) ? element->GetBitmap(0) : nullptr;
        // An icon without a usable bitmap takes no room in the row.
        if (!bitmap || !bitmap->IsOk())
            continue;
        // Works on a copy, so an icon's own offset does not shift the icons after it.
        wxRect area = iconArea;
        if (item->offset.size() >= 2)
            area.Offset(item->offset[0], item->offset[1]);
        DrawBitmap(destBitmap, *bitmap, ALIGN_TOP_LEFT, area, bitmap->GetSize(), true);
        x += bitmap->GetWidth();
        rowHeight = std::max(rowHeight, bitmap->GetHeight());
        iconArea.x += bitmap->GetWidth();
    }
    // When the indent and icons together exceed the width, the text starts below the tallest icon
    // instead of beside the row.
    if (x > textArea.width)
        textArea.y += rowHeight;
    return DrawMultilineText(m_Skin, m_FittedText.get(), destBitmap, font, textArea, textAppearance, true);
}

void CItemScheduleEvent::AddTooltips()
{
    if (!m_Component)
        return;
    CCalendarContext& context = CCalendarContext::Get();
    if (!context.HasTooltipWindow())
        return;
    // Passing the target day ties the tooltip to the occurrence shown, which matters for a series
    // whose boxes share one component.
    if (TooltipClient* client = context.CreateTooltip({m_Component}, m_Window, m_ItemRect, m_Target))
        AddTooltipItem(client);
}

// pExcept keeps its state, and null spares none. The result lets the caller repaint only when a
// link really changed.
bool CItemScheduleEvent::ResetLinks(const LinkItem* pExcept)
{
    bool changed = false;
    for (auto& link : m_Links)
    {
        if (link.get() == pExcept || link->state == LINK_STATE_NORMAL)
            continue;
        link->state = LINK_STATE_NORMAL;
        changed = true;
    }
    return changed;
}

eEventResult CItemScheduleEvent::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    eEventResult result = EVENT_RESULT_NONE;
    LinkItem* hit = nullptr;
    const bool inside = TextArea().Contains(pos);
    if (inside && !m_Links.empty())
    {
        // The hit test takes a point relative to the box: pointer (130, 45) over a box at (100,
        // 40) becomes (30, 5).
        hit = LinkHitTest(pos - m_ItemRect.GetTopLeft(), m_FittedText.get());
        if (hit)
        {
            if (m_Window)
                m_Window->SetCursor(wxCURSOR_HAND, false);
            // A pressed link is not turned back to hover by a small movement, otherwise the
            // release would no longer run it.
            if (hit->state != LINK_STATE_HOVER && hit->state != LINK_STATE_PRESSED)
            {
                hit->state = LINK_STATE_HOVER;
                result = EVENT_RESULT_REDRAW;
            }
        }
    }
    result = CombineEventResult(result, CItemImage::OnMouseMove(event));
    // Moving off a pressed link clears its state, so a release elsewhere, or after coming back,
    // does not run it. The arrow returns only when a link was left for no other.
    if (ResetLinks(hit))
    {
        result = CombineEventResult(result, EVENT_RESULT_REDRAW);
        if (!hit && m_Window)
            m_Window->SetCursor(wxCURSOR_ARROW, false);
    }
    return result;
}

eEventResult CItemScheduleEvent::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (!TextArea().Contains(pos))
        return EVENT_RESULT_NONE;
    LinkItem* hit = m_Links.empty() ? nullptr : LinkHitTest(pos - m_ItemRect.GetTopLeft(), m_FittedText.get());
    // Marks the link without running it; OnLeftUp does that if the button comes up over the same
    // link.
    if (hit && hit->state != LINK_STATE_PRESSED)
    {
        hit->state = LINK_STATE_PRESSED;
        return EVENT_RESULT_REDRAW;
    }
    return CItemImage::OnLeftDown(event);
}

eEventResult CItemScheduleEvent::OnLeftUp(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (!TextArea().Contains(pos))
        return EVENT_RESULT_NONE;
    LinkItem* hit = m_Links.empty() ? nullptr : LinkHitTest(pos - m_ItemRect.GetTopLeft(), m_FittedText.get());
    if (hit && hit->state == LINK_STATE_PRESSED)
    {
        CUtil::ExecuteLink(hit);
        // The pointer is still over the link, so it goes back to hover rather than normal.
        hit->state = LINK_STATE_HOVER;
        return EVENT_RESULT_REDRAW;
    }
    return CItemImage::OnLeftUp(event);
}

eEventResult CItemScheduleEvent::OnLeftDoubleClick(wxMouseEvent&)
{
    if (!m_Component || !m_Component->component)
        return EVENT_RESULT_NONE;
    const wxString uid = CUtil::GetGUID(m_Component->component);
    if (IsTask(m_Component))
        CCalendarContext::Get().OpenTodoDialog(uid, TODOLIST_SORT_ALPHABETICALLY, wxString(), wxString(), wxString());
    else
        CCalendarContext::Get().OpenEventDialog(uid, wxDateTime(), false, wxString());
    // Any result but NONE matters here: on NONE CItemSchedule::OnLeftDoubleClick opens an editor
    // for a new event.
    return EVENT_RESULT_SKIP;
}

wxMenu* CItemScheduleEvent::GetContextMenu(const wxPoint&, wxString& strTitle)
{
    CCalendarContext& context = CCalendarContext::Get();
    icalcomponent* ical = m_Component ? m_Component->component : nullptr;
    if (m_Component)
    {
        wxArrayString ids;
        ids.Add(ical ? CUtil::GetGUID(ical) : wxString());
        context.SetMenuComponentIds(ids);
        // Replaces the date under the pointer, which CItemSchedule::GetContextMenu sets first,
        // with the day of this occurrence.
        context.SetMenuDate(m_Target);
    }
    const bool task = IsTask(m_Component);
    const bool movable = ical && CCalendarManager::IsMovable(ical);
    const wxString pencil = ical && CCalendarManager::IsRecurring(ical) ? "pencil_recurring.png" : "pencil.png";

    wxMenu* menu = new wxMenu;
    // Tasks and events use different command ids, so id and label must be switched by the same
    // flag.
    AppendMenuEntry(menu, task ? 105 : 102, task ? _("New task") : _("New event"), "add.png");
    wxMenuItem* edit = AppendMenuEntry(menu, task ? 106 : 118, task ? _("Edit task") : _("Edit event"), pencil);
    if (movable)
    {
        AppendMenuEntry(menu, 1001, _("Move to next day"), "move.png");
        AppendMenuEntry(menu, 1003, _("Move to next week"), "move.png");
    }
    AppendCalendarEntries(menu, m_Component);
    wxMenuItem* remove = AppendMenuEntry(menu, task ? 107 : 119, task ? _("Delete task") : _("Delete event"),
                                         "delete.png");
    // A box without a component can still offer a new event, but has nothing to edit or delete.
    if (!m_Component)
    {
        edit->Enable(false);
        remove->Enable(false);
    }
    strTitle = _("Schedule");
    return menu;
}
