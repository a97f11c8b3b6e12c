/*
 * Turns the records that a script wrote through Set into list rows and draws them with their bars.
 * A new text, link or icon shows once Create has run again, while Draw and AddTooltips read the
 * progress and the tooltip fields from the record itself. Create keeps m_RowRecords in step with
 * m_GroupItems, so index i means the same row in both. Get tests its keys in the same order as
 * Set.
 */
#include "Application/Calendar/ItemListGeneral.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Calendar/ListProgressBar.h"
#include "Application/Calendar/ListRowShift.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
int LeadingInt(const wxString& value)
{
    return static_cast<int>(CTaskPosition::ParseLeadingInteger(value));
}

// The key has to be longer than the prefix: "item." alone fails and goes on to the later tests,
// while "Item.font" matches and gives "font" in rest. On a mismatch rest keeps its old value.
bool HasPrefix(const wxString& key, const char* prefix, wxString& rest)
{
    const wxString start(prefix);
    if (key.length() <= start.length() || key.Left(start.length()).CmpNoCase(start) != 0)
        return false;
    rest = key.Mid(start.length());
    return true;
}
}   // namespace

CItemListGeneral::CItemListGeneral(CSkin* pSkin, CWindowContainer* pWindow)
    : CItemList(pSkin, pWindow, GENERALLIST_ITEM_LAST)
{
}

// The progress image and each record are duplicated, so the two lists share neither. m_RowRecords
// stays empty, since the source's pointers lead to the source's records; Create fills it for the
// copy.
CItemListGeneral::CItemListGeneral(const CItemListGeneral* pSource)
    : CItemList(pSource), m_Multiline(pSource->m_Multiline)
{
    if (pSource->m_ProgressImage)
        m_ProgressImage.reset(static_cast<CItemImage*>(pSource->m_ProgressImage->Duplicate()));
    for (const auto& record : pSource->m_GeneralListItems)
        m_GeneralListItems.push_back(std::make_unique<GeneralListItem>(*record));
}

// Defined here, where ItemImage.h is included: the class header only declares CItemImage, and the
// unique_ptr needs the full type to delete it.
CItemListGeneral::~CItemListGeneral() = default;

void CItemListGeneral::SetProgressImage(CItemImage* pImage)
{
    m_ProgressImage.reset(pImage);
}

// An empty name, a missing skin, an element of another type and a bitmap that is not valid all end
// in an invalid wxBitmap, so IsOk is the one test a caller needs.
wxBitmap CItemListGeneral::FirstFrame(const wxString& element) const
{
    if (element.empty() || !m_Skin)
        return wxBitmap();
    auto* pElement = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(element));
    wxBitmap* pBitmap = pElement ? pElement->GetBitmap(0) : nullptr;
    return pBitmap && pBitmap->IsOk() ? *pBitmap : wxBitmap();
}

void CItemListGeneral::Create(bool bRecalculate)
{
    // The rows, tooltip components and record pointers are emptied together because they are
    // filled side by side below; old entries left in one of them would pair rows with the wrong
    // records.
    ResetGroups();
    m_TooltipComponents.clear();
    m_RowRecords.clear();
    for (const auto& record : m_GeneralListItems)
    {
        if (RowsFull())
            break;
        CItemGroupItem* pRow = nullptr;
        if (record->type == 2)
            pRow = CreateGroupSeparator();
        else
        {
            // The record's type is not the template index: type 1 asks for
            // GENERALLIST_ITEM_HEADER, which is 0, while type 0 or an unlisted value such as 7
            // asks for GENERALLIST_ITEM_ITEM, which is 1.
            pRow = CreateGroupItem(record->type == 1 ? GENERALLIST_ITEM_HEADER : GENERALLIST_ITEM_ITEM, wxString());
            if (pRow)
            {
                pRow->SetMultiline(m_Multiline);
                pRow->SetText(record->text);
                // The icon is one more appearance of the row, drawn in front of its first line.
                if (FirstFrame(record->image).IsOk())
                {
                    const CAppearanceItemArray rowItems = pRow->GetAppearance();
                    COwnedAppearanceArray own = CAppearanceContainer::CombineAppearances(&rowItems, nullptr, -1);
                    auto icon = std::make_unique<AppearanceItem>();
                    icon->element = record->image;
                    icon->showAlways = 1;
                    own.insert(own.begin(), std::move(icon));
                    pRow->SetAppearance(own);
                }
                pRow->AddLinkButton(record->link);
            }
        }
        // A row that could not be made is left out of all three arrays. With records A, B and C
        // and no row for B, index 1 belongs to C in each of them.
        if (!pRow)
            continue;
        AddGroupItem(pRow);
        m_TooltipComponents.push_back(nullptr);
        m_RowRecords.push_back(record.get());
    }
    // The empty text stands for a list without records; records that gave no rows do not bring it
    // up. Its null record keeps the indexes in step and tells Draw that there is no bar.
    if (m_GeneralListItems.empty())
    {
        const CConfig& settings = CWindowContext::Get().GetSettings();
        if (settings.ShowEmptyListText.Get(SkinName(), WindowID()) && !m_EmptyItemText.empty())
        {
            if (CItemGroupItem* pRow = CreateGroupItem(GENERALLIST_ITEM_EMPTY, wxString()))
            {
                pRow->SetMultiline(m_Multiline);
                pRow->SetText(wxGetTranslation(m_EmptyItemText));
                AddGroupItem(pRow);
                m_TooltipComponents.push_back(nullptr);
                m_RowRecords.push_back(nullptr);
            }
        }
    }
    CItemList::Create(bRecalculate);
}

void CItemListGeneral::AddTooltips()
{
    if (m_GeneralListItems.empty())
        return;
    for (size_t i = 0; i < m_GroupItems.size() && i < m_RowRecords.size(); ++i)
    {
        const GeneralListItem* record = m_RowRecords[i];
        // A header or a text is enough for a tooltip, an image alone is not.
        if (!record || (record->tooltipHeader.empty() && record->tooltipText.empty()))
            continue;
        CItemGroupItem* pRow = m_GroupItems[i].get();
        // The shift lasts until the end of this loop pass and has to exist before GetTextRect is
        // asked, so that the tooltip's area is taken while it is in force.
        CListRowShift shift(this, pRow);
        auto* pClient = new TooltipClient(pRow->GetTextRect(), m_Window);
        auto text = std::make_unique<TooltipText>();
        text->header = record->tooltipHeader;
        text->text = record->tooltipText;
        text->image = FirstFrame(record->tooltipImage);
        pClient->tooltips.push_back(std::move(text));
        AddTooltipItem(pClient);
    }
}

wxRect CItemListGeneral::Draw(wxBitmap& destBitmap)
{
    wxRect drawn;
    auto add = [&drawn](const wxRect& rect) {
        if (!rect.IsEmpty())
            drawn = drawn.IsEmpty() ? rect : drawn.Union(rect);
    };
    for (size_t i = 0; i < m_GroupItems.size(); ++i)
    {
        CItemGroupItem* pRow = m_GroupItems[i].get();
        CListRowShift shift(this, pRow);
        // Painted from back to front: the row, its bar, then the text. A bar drawn last would
        // cover the text.
        add(pRow->Draw(destBitmap));
        const GeneralListItem* record = i < m_RowRecords.size() ? m_RowRecords[i] : nullptr;
        if (m_ProgressImage && record && record->progress > 0)
        {
            // A percentage above 100 is not limited.
            CListProgressBar::Draw(*m_ProgressImage, pRow->GetItemRect(), record->progress / 100.0, destBitmap);
        }
        add(pRow->DrawItemText(destBitmap));
    }
    return drawn;
}

eEventResult CItemListGeneral::OnLeftDoubleClick(wxMouseEvent&)
{
    // The rows (and the buttons in them) do not take double clicks.
    return EVENT_RESULT_NONE;
}

// True with valid false marks a row key with a bad position, such as "list.0.text" or
// "list.2a.text", which the callers log. False means another kind of key, which they pass to the
// base class.
bool CItemListGeneral::ParseRowKey(const wxString& key, long& position, wxString& field, bool& valid)
{
    wxArrayString parts = wxStringTokenize(key, ".", wxTOKEN_STRTOK);
    if (parts.size() != 3 || parts[0].CmpNoCase("list") != 0)
        return false;
    field = parts[2];
    valid = parts[1].ToLong(&position) && position >= 1;
    return true;
}

void CItemListGeneral::Set(const wxString& strField, const wxString& strValue)
{
    wxString rest;
    if (strField.CmpNoCase("multiline") == 0)
    {
        m_Multiline = LeadingInt(strValue) != 0;
        return;
    }
    if (strField.CmpNoCase("list") == 0 && strValue.empty())
    {
        m_GeneralListItems.clear();
        return;
    }
    if (strField.CmpNoCase("list") == 0 || strField.CmpNoCase("count") == 0)
    {
        CItemList::Set(strField, strValue);
        return;
    }
    // Tested before the "empty." prefix, which would otherwise take this key as an appearance
    // attribute named "text".
    if (strField.CmpNoCase("empty.text") == 0)
    {
        m_EmptyItemText = strValue;
        return;
    }
    if (HasPrefix(strField, "header.", rest))
        return m_Appearance.Set(GENERALLIST_ITEM_HEADER, rest, strValue);
    if (HasPrefix(strField, "item.", rest))
        return m_Appearance.Set(GENERALLIST_ITEM_ITEM, rest, strValue);
    if (HasPrefix(strField, "empty.", rest))
        return m_Appearance.Set(GENERALLIST_ITEM_EMPTY, rest, strValue);
    if (m_ProgressImage && HasPrefix(strField, "progressbar.", rest))
        return m_ProgressImage->Set(rest, strValue);

    long position = 0;
    wxString field;
    bool valid = false;
    if (!ParseRowKey(strField, position, field, valid))
    {
        CItemList::Set(strField, strValue);
        return;
    }
    if (!valid)
    {
        CLog::WarningArgs("Incorrect position in field: %s", strField);
        return;
    }
    // The records become exactly as many as the position.
    if (m_GeneralListItems.size() > static_cast<size_t>(position))
        m_GeneralListItems.resize(static_cast<size_t>(position));
    // Writing a field of row n also cuts off the rows after n. With five records, "list.2.text"
    // leaves two; "list.4.text" then adds records 3 and 4, and 3 stays blank. A script that fills
    // several rows therefore has to go upwards.
    while (m_GeneralListItems.size() < static_cast<size_t>(position))
        m_GeneralListItems.push_back(std::make_unique<GeneralListItem>());
    GeneralListItem& record = *m_GeneralListItems[static_cast<size_t>(position) - 1];
    if (field.CmpNoCase("type") == 0)
        record.type = LeadingInt(strValue);
    else if (field.CmpNoCase("progress") == 0)
        record.progress = LeadingInt(strValue);
    else if (field.CmpNoCase("text") == 0)
        record.text = strValue;
    else if (field.CmpNoCase("image") == 0)
        record.image = strValue;
    else if (field.CmpNoCase("link") == 0)
        record.link = strValue;
    else if (field.CmpNoCase("tooltipHeader") == 0)
        record.tooltipHeader = strValue;
    else if (field.CmpNoCase("tooltipText") == 0)
        record.tooltipText = strValue;
    else if (field.CmpNoCase("tooltipImage") == 0)
        record.tooltipImage = strValue;
    else if (field.CmpNoCase("callback") != 0)
        CLog::WarningArgs("Unknown item (%s) in field: %s", field, strField);
}

wxString CItemListGeneral::Get(const wxString& strField)
{
    wxString rest;
    if (strField.CmpNoCase("multiline") == 0)
        return m_Multiline ? "1" : "0";
    if (strField.CmpNoCase("list") == 0 || strField.CmpNoCase("count") == 0)
        return wxString::Format("%i", static_cast<int>(m_GeneralListItems.size()));
    if (strField.CmpNoCase("empty.text") == 0)
        return m_EmptyItemText;
    if (HasPrefix(strField, "header.", rest))
        return m_Appearance.Get(GENERALLIST_ITEM_HEADER, rest);
    if (HasPrefix(strField, "item.", rest))
        return m_Appearance.Get(GENERALLIST_ITEM_ITEM, rest);
    if (HasPrefix(strField, "empty.", rest))
        return m_Appearance.Get(GENERALLIST_ITEM_EMPTY, rest);
    if (m_ProgressImage && HasPrefix(strField, "progressbar.", rest))
        return m_ProgressImage->Get(rest);

    long position = 0;
    wxString field;
    bool valid = false;
    if (!ParseRowKey(strField, position, field, valid))
        return CItemList::Get(strField);
    if (!valid)
    {
        CLog::WarningArgs("Incorrect position in field: %s", strField);
        return wxString();
    }
    // Reading creates no records, unlike Set: a position past the end is logged and gives an empty
    // text.
    if (static_cast<size_t>(position) > m_GeneralListItems.size())
    {
        CLog::WarningArgs("Too large position in field: %s", strField);
        return wxString();
    }
    const GeneralListItem& record = *m_GeneralListItems[static_cast<size_t>(position) - 1];
    if (field.CmpNoCase("type") == 0)
        return wxString::Format("%i", record.type);
    if (field.CmpNoCase("progress") == 0)
        return wxString::Format("%i", record.progress);
    if (field.CmpNoCase("text") == 0)
        return record.text;
    if (field.CmpNoCase("image") == 0)
        return record.image;
    if (field.CmpNoCase("link") == 0)
        return record.link;
    if (field.CmpNoCase("tooltipHeader") == 0)
        return record.tooltipHeader;
    if (field.CmpNoCase("tooltipText") == 0)
        return record.tooltipText;
    if (field.CmpNoCase("tooltipImage") == 0)
        return record.tooltipImage;
    if (field.CmpNoCase("callback") != 0)
        CLog::WarningArgs("Unknown item (%s) in field: %s", field, strField);
    return wxString();
}
