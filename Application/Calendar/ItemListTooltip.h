#pragma once
// CItemListTooltip: the list inside the skin's tooltip window. It shows the texts of the client
// the tooltip window is showing: for a window's client the day it is about (from the header
// slot, named as the event list names its days), then a header row per text (multiline, with
// the text's own appearances before the header slot's), its text row and its picture, each
// text after a separator; for the tray client a "Today's events:" header and one
// single-line row per text, or, without texts, the program's name and "No events today.". Its
// rows have no tooltips of their own. GUI thread only.

#include "Application/Calendar/ItemList.h"

enum eTooltipListItems
{
    TOOLTIPLIST_ITEM_HEADER = 0,
    TOOLTIPLIST_ITEM_TEXT = 1,
    TOOLTIPLIST_ITEM_LAST = 2,
};

class CItemListTooltip : public CItemList
{
public:
    CItemListTooltip(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListTooltip(const CItemListTooltip* pSource) : CItemList(pSource) {}
    ~CItemListTooltip() override;

    CItem* Duplicate() override { return new CItemListTooltip(this); }
    void Create(bool bRecalculate) override;
    void AddTooltips() override {}
    // "header." and "item." address the appearance keys of the two row kinds.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

private:
    // Appends the row with no tooltip component.
    void Append(CItemGroupItem* pRow);
};
