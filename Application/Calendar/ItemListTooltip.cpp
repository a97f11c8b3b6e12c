/*
 * Fills the row list of a tooltip from the client that the tooltip control currently shows. Create
 * empties the rows and the component list kept beside them, picks one of three layouts by whether
 * the client has texts and a window, and then passes control to the base list's Create. Rows enter
 * through Append, so the two lists grow together. Set and Get route two key prefixes to the header
 * and text appearance slots that Create reads, and leave other keys to the base class.
 */
#include "Application/Calendar/ItemListTooltip.h"

#include <wx/intl.h>

#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CItemListTooltip::CItemListTooltip(CSkin* pSkin, CWindowContainer* pWindow)
    : CItemList(pSkin, pWindow, TOOLTIPLIST_ITEM_LAST)
{
}

CItemListTooltip::~CItemListTooltip() = default;

void CItemListTooltip::Append(CItemGroupItem* pRow)
{
    // Separator and picture rows arrive straight from the calls that make them, so a null row is
    // dropped here together with its placeholder.
    if (!pRow)
        return;
    AddGroupItem(pRow);
    // The null entry stands for a row without a tooltip and keeps the position of each later entry
    // in step with its row.
    m_TooltipComponents.push_back(nullptr);
}

void CItemListTooltip::Create(bool bRecalculate)
{
    ResetGroups();
    // Cleared together with the groups, since entries left from the previous fill would no longer
    // line up with the new rows.
    m_TooltipComponents.clear();
    CTooltipControl* tooltip = CWindowContext::Get().GetTooltip();
    // Without a tooltip control the client stays null, no branch below applies and the list is
    // created without rows.
    const TooltipClient* client = tooltip ? tooltip->GetCurrentTooltip() : nullptr;
    const CAppearanceItemArray headerSlot = m_Appearance.GetAppearances(TOOLTIPLIST_ITEM_HEADER);
    const CAppearanceItemArray textSlot = m_Appearance.GetAppearances(TOOLTIPLIST_ITEM_TEXT);

    // Tested before the window, so both branches below can count on at least one text.
    if (client && client->tooltips.empty())
    {
        // The tray on a day without events.
        if (CItemGroupItem* pHeader = CreateGroupItem(TOOLTIPLIST_ITEM_HEADER, wxString()))
        {
            pHeader->SetMultiline(false);
            // A plain literal, not passed through _(), so it stays the same in each language.
            pHeader->SetText("Toskavelin");
            Append(pHeader);
        }
        if (CItemGroupItem* pText = CreateGroupItem(TOOLTIPLIST_ITEM_TEXT, wxString()))
        {
            pText->SetMultiline(false);
            pText->SetText(_("No events today."));
            Append(pText);
        }
    }
    else if (client && client->window)
    {
        // The day the entries belong to on top, named as the event list names its days.
        if (client->day.IsValid())
            if (CItemGroupItem* pDay = CreateGroupItem(TOOLTIPLIST_ITEM_HEADER, wxString()))
            {
                const CConfig& settings = CWindowContext::Get().GetSettings();
                const wxString format =
                    settings.EventListHeaderFormat.Get(client->window->GetSkinName(), client->window->GetID());
                pDay->SetMultiline(true);
                pDay->SetText(CreateStringFromDate(client->day, client->window, format));
                Append(pDay);
            }
        // Room is checked once per entry, not per row: an entry that has begun may still add a
        // separator, a header, a text and a picture.
        for (size_t i = 0; i < client->tooltips.size() && !RowsFull(); ++i)
        {
            const TooltipText& entry = *client->tooltips[i];
            // The list never opens with a separator. With a valid day and two texts the order is
            // day, separator, first text, separator, second text; without a day the first
            // separator is left out.
            if (i > 0 || client->day.IsValid())
                Append(CreateGroupSeparator());
            if (CItemGroupItem* pHeader = CreateGroupItem(TOOLTIPLIST_ITEM_HEADER, wxString()))
            {
                const CAppearanceItemArray own = CAppearanceContainer::Borrow(entry.appearance);
                // The entry's own appearances come first and the slot's second; the tray rows
                // further down pass them the other way round, so the two calls are not
                // interchangeable.
                pHeader->SetAppearance(CAppearanceContainer::CombineAppearances(&own, &headerSlot, -1));
                pHeader->SetMultiline(true);
                pHeader->SetText(entry.header);
                Append(pHeader);
            }
            if (!entry.text.empty())
                if (CItemGroupItem* pText = CreateGroupItem(TOOLTIPLIST_ITEM_TEXT, wxString()))
                {
                    pText->SetMultiline(true);
                    pText->SetText(entry.text);
                    Append(pText);
                }
            if (entry.image.IsOk())
                Append(CreateGroupImage(entry.image));
        }
    }
    else if (client)
    {
        // The tray: today's events, one line each.
        if (CItemGroupItem* pHeader = CreateGroupItem(TOOLTIPLIST_ITEM_HEADER, wxString()))
        {
            pHeader->SetMultiline(false);
            pHeader->SetText(_("Today's events:"));
            Append(pHeader);
        }
        for (const std::unique_ptr<TooltipText>& entry : client->tooltips)
            if (RowsFull())
                break;
            else if (CItemGroupItem* pText = CreateGroupItem(TOOLTIPLIST_ITEM_TEXT, wxString()))
            {
                const CAppearanceItemArray own = CAppearanceContainer::Borrow(entry->appearance);
                pText->SetAppearance(CAppearanceContainer::CombineAppearances(&textSlot, &own, -1));
                pText->SetMultiline(false);
                pText->SetText(entry->header);
                Append(pText);
            }
    }
    CItemList::Create(bRecalculate);
}

void CItemListTooltip::Set(const wxString& strField, const wxString& strValue)
{
    // The lower-case copy serves only to match the prefix. The rest is cut from strField, so
    // "Header.FontColor" reaches the container as "FontColor" with its case kept.
    const wxString key = strField.Lower();
    if (key.StartsWith("header."))
        m_Appearance.Set(TOOLTIPLIST_ITEM_HEADER, strField.Mid(7), strValue);
    else if (key.StartsWith("item."))
        m_Appearance.Set(TOOLTIPLIST_ITEM_TEXT, strField.Mid(5), strValue);
    else
        CItemList::Set(strField, strValue);
}

wxString CItemListTooltip::Get(const wxString& strField)
{
    // Prefixes and cut lengths must match those in Set, or a value would be read from another key
    // than it was written to.
    const wxString key = strField.Lower();
    if (key.StartsWith("header."))
        return m_Appearance.Get(TOOLTIPLIST_ITEM_HEADER, strField.Mid(7));
    if (key.StartsWith("item."))
        return m_Appearance.Get(TOOLTIPLIST_ITEM_TEXT, strField.Mid(5));
    return CItemList::Get(strField);
}
