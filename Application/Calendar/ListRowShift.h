#pragma once
// CListRowShift: while it lives, a list's row (and its separator) is moved into window
// coordinates by the list's top-left corner, for drawing and hit tests; it goes back when the
// object goes. GUI thread only.

#include "Application/Items/Item.h"
#include "Application/Items/ItemGroupItem.h"

class CListRowShift
{
public:
    CListRowShift(const CItem* pList, CItemGroupItem* pRow) : m_pRow(pRow), m_Offset(pList->GetItemRect().GetTopLeft())
    {
        m_pRow->Translate(m_Offset);
    }
    ~CListRowShift() { m_pRow->Translate(-m_Offset); }
    CListRowShift(const CListRowShift&) = delete;
    CListRowShift& operator=(const CListRowShift&) = delete;

private:
    CItemGroupItem* m_pRow;
    wxPoint m_Offset;
};
