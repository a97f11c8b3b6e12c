/*
 * Expands a list of templates into a grid of generated children. AddItem and RemoveItem work on
 * the templates, while the inherited child list holds only the copies, so drawing, input and
 * FindID see the copies alone. Create evaluates both counts, rebuilds the copies and then lets the
 * base create them; changes to templates or counts show only after that.
 */
#include "Application/Items/ItemGroupCopy.h"

#include "Application/Core/Log.h"
#include "Application/Model/MathParser.h"
#include "Application/Windows/WindowContainer.h"

CItemGroupCopy::CItemGroupCopy(CSkin* pSkin, CWindowContainer* pWindow) : CItemGroup(pSkin, pWindow)
{
}

// The group's copying constructor duplicates the generated copies; the templates follow here.
CItemGroupCopy::CItemGroupCopy(const CItemGroupCopy* pSource) : CItemGroup(pSource)
{
    if (!pSource)
        return;
    m_XCount = pSource->m_XCount;
    m_YCount = pSource->m_YCount;
    m_XCountRaw = pSource->m_XCountRaw;
    m_YCountRaw = pSource->m_YCountRaw;
    // In this constructor AddItem resolves to this class's own version, so these duplicates join
    // the templates.
    for (const std::unique_ptr<CItem>& item : pSource->m_DuplicatedItems)
        AddItem(item->Duplicate());
}

CItemGroupCopy::~CItemGroupCopy()
{
    m_DuplicatedItems.clear();
}

void CItemGroupCopy::AddItem(CItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetParent(this);
    m_DuplicatedItems.emplace_back(pItem);
}

bool CItemGroupCopy::RemoveItem(CItem* pItem)
{
    for (auto it = m_DuplicatedItems.begin(); it != m_DuplicatedItems.end(); ++it)
    {
        if (it->get() != pItem)
            continue;
        // Released before the erase so that the item survives it. Copies already made from this
        // template stay until the next MakeCopies.
        it->release();
        m_DuplicatedItems.erase(it);
        pItem->SetParent(nullptr);
        return true;
    }
    return false;
}

void CItemGroupCopy::SetWindow(CWindowContainer* pWindow)
{
    CItemGroup::SetWindow(pWindow);
    // The base reaches only the copies, so the templates need a pass of their own.
    for (const std::unique_ptr<CItem>& item : m_DuplicatedItems)
        item->SetWindow(pWindow);
}

void CItemGroupCopy::MakeCopies()
{
    // The old copies go first, so each early return below leaves the group without children.
    DeleteAllItems();
    if (m_XCount < 1 || m_YCount < 1 || m_DuplicatedItems.empty())
        return;
    // Multiplied as long long because the product of two int counts may not fit an int. The limit
    // itself is allowed: 100 by 100 with one template makes 10000 copies, 101 by 100 makes none.
    const long long total = (long long)m_XCount * m_YCount * (long long)m_DuplicatedItems.size();
    if (total > c_MaxCopies)
    {
        CLog::WarningArgs("The copy group \"%s\" asks for %s copies, more than %s; it makes none.", m_ID,
                          wxString::Format("%lld", total), wxString::Format("%lld", c_MaxCopies));
        return;
    }
    static const char* const copiedKeys[] = {"x1", "y1", "x2", "y2", "showmonth"};
    for (int y = 0; y < m_YCount; ++y)
    {
        if (m_Window)
            m_Window->SetSubstitute("YCOUNT", wxString::Format("%i", y));
        for (int x = 0; x < m_XCount; ++x)
        {
            if (m_Window)
                m_Window->SetSubstitute("XCOUNT", wxString::Format("%i", x));
            for (const std::unique_ptr<CItem>& item : m_DuplicatedItems)
            {
                CItem* copy = item->Duplicate();
                copy->SetID(item->GetID() + wxString::Format(".%i.%i", x + 1, y + 1));
                for (const char* key : copiedKeys)
                {
                    // Each copy starts from the template's unfilled text, so every cell gets its
                    // own numbers: "#YCOUNT#*15+5" becomes "2*15+5" in the third row. Empty values
                    // are skipped and not written back.
                    wxString value = copy->Get(key);
                    if (value.empty())
                        continue;
                    if (m_Window)
                        m_Window->ReplaceSubstitutes(value);
                    copy->Set(key, value);
                }
                // AddItem would append to the template list that this loop is walking through.
                AppendChild(copy);
            }
        }
    }
}

void CItemGroupCopy::Create(bool bRecalculate)
{
    m_XCount = CMathParser::Evaluate(Recalculate(m_XCountRaw));
    m_YCount = CMathParser::Evaluate(Recalculate(m_YCountRaw));
    // The copies must exist before the base runs, since it creates the children it finds.
    MakeCopies();
    CItemGroup::Create(bRecalculate);
}

void CItemGroupCopy::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    if (key == "xcount")
        m_XCountRaw = strValue;
    else if (key == "ycount")
        m_YCountRaw = strValue;
    else
        CItem::Set(strField, strValue);
}

wxString CItemGroupCopy::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "xcount")
        return wxString::Format("%i", m_XCount);
    // After Set("ycount", "3+4") this still gives the old count; it becomes 7 at the next Create.
    if (key == "ycount")
        return wxString::Format("%i", m_YCount);
    return CItem::Get(strField);
}
