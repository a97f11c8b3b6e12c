#pragma once
// CItemListGeneral: a list whose rows come from skin scripts instead of calendar data. A script
// writes row keys "list.<n>.<field>" (n counted from 1; any case) through the item value
// functions; the list keeps one record per row position, created on demand, and turns the
// records into header rows, item rows and separators, each with an optional icon, link button,
// tooltip and progress bar, when the window next rebuilds its items. GUI thread only.

#include <memory>
#include <vector>

#include "Application/Calendar/ItemList.h"

class CItemImage;

enum eGeneralListItems
{
    GENERALLIST_ITEM_HEADER = 0,
    GENERALLIST_ITEM_ITEM = 1,
    GENERALLIST_ITEM_EMPTY = 2,
    GENERALLIST_ITEM_LAST = 3,
};

// One row position's record. type: 0 item row, 1 header row, 2 separator (any other value is
// an item row); not the template index.
struct GeneralListItem
{
    int type = 0;
    wxString text;
    wxString link;
    wxString image;           // a bitmap element; its first frame is the row's icon
    wxString tooltipHeader;
    wxString tooltipText;
    wxString tooltipImage;    // a bitmap element; its first frame is the tooltip's image
    int progress = 0;         // percentage of the progress bar; 0 or less: none
    int callback = 0;         // kept for scripts; always 0
};

typedef std::vector<std::unique_ptr<GeneralListItem>> CGeneralListItems;

class CItemListGeneral : public CItemList
{
public:
    CItemListGeneral(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListGeneral(const CItemListGeneral* pSource);
    ~CItemListGeneral() override;

    CItem* Duplicate() override { return new CItemListGeneral(this); }
    void Create(bool bRecalculate) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // Takes the image item over (a former one is deleted).
    void SetProgressImage(CItemImage* pImage);
    void SetMultiline(bool bMultiline) { m_Multiline = bMultiline; }
    const CGeneralListItems& GetRecords() const { return m_GeneralListItems; }

private:
    // A row key's position and field: true when the key is "list.<n>.<field>" (empty parts
    // between dots dropped); valid tells whether n is a number of at least 1.
    static bool ParseRowKey(const wxString& key, long& position, wxString& field, bool& valid);
    // The first frame of the bitmap element, or an invalid bitmap.
    wxBitmap FirstFrame(const wxString& element) const;

    CGeneralListItems m_GeneralListItems;
    std::unique_ptr<CItemImage> m_ProgressImage;
    bool m_Multiline = false;
    // The record each row of the last build was made from (null for the empty-text row).
    std::vector<const GeneralListItem*> m_RowRecords;
};
