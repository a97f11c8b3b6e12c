#pragma once
// CItemGroupCopy: a group that repeats its template children in a grid, a number of copies
// across by a number down. Both numbers are expressions (skin variables and window
// substitutes allowed), evaluated at every Create. While a copy is made the window substitutes
// "XCOUNT" and "YCOUNT" hold its column and row counted from 0, and they are filled into its
// x1, y1, x2, y2 and showmonth texts, so "#XCOUNT#*20" places the copies 20 pixels apart. A
// copy of the template "day" in column 2, row 1 (counted from 1) has the id "day.2.1".
//
// The copies are ordered row by row, within a cell in template order; that is their drawing
// and input order. The templates themselves are never drawn and get no operations. Every
// Create makes the copies anew, so pointers to them do not survive it.
//
// Ownership: the group owns its templates and its copies. GUI thread only.

#include "Application/Items/ItemGroup.h"

class CItemGroupCopy : public CItemGroup
{
public:
    // More copies than this (all cells times all templates) are refused as a skin error: a
    // mistaken count must not exhaust memory.
    static constexpr long long c_MaxCopies = 10000;

    CItemGroupCopy(CSkin* pSkin, CWindowContainer* pWindow);
    // The attributes, both expressions and counts, a duplicate of each template and of each copy.
    explicit CItemGroupCopy(const CItemGroupCopy* pSource);
    ~CItemGroupCopy() override;

    CItem* Duplicate() override { return new CItemGroupCopy(this); }
    // Evaluates the counts, makes the copies anew, then creates the group and the copies.
    void Create(bool bRecalculate) override;
    // "xcount" and "ycount": Set stores the expression, Get gives the count of the last Create.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;
    // Adds a template (not a copy).
    void AddItem(CItem* pItem) override;
    void SetWindow(CWindowContainer* pWindow) override;

    // Hands a template (not a copy) back to the caller; false when it is not one.
    [[nodiscard]] bool RemoveItem(CItem* pItem) override;
    const CItemArray& GetTemplates() const { return m_DuplicatedItems; }
    void SetXCount(int count) { m_XCount = count; }
    void SetYCount(int count) { m_YCount = count; }
    void SetXCountRaw(const wxString& text) { m_XCountRaw = text; }
    void SetYCountRaw(const wxString& text) { m_YCountRaw = text; }

private:
    void MakeCopies();

    CItemArray m_DuplicatedItems;   // the templates, owned
    int m_XCount = 1;               // across, as last evaluated
    int m_YCount = 1;
    wxString m_XCountRaw = "1";     // as the skin wrote it
    wxString m_YCountRaw = "1";
};
