/*
 * Ends the chain of field names: whatever the derived kinds pass down is logged here and changes
 * nothing.
 */
#include "Application/Skins/Element.h"

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"

CElement::CElement(const wxString& strID) : m_ID(strID)
{
}

CElement::~CElement() = default;

void CElement::Set(const wxString& strField, const wxString&)
{
    CLog::WarningArgs("CElement::Set(): Unknown field: %s", strField);
}

wxString CElement::Get(const wxString& strField)
{
    CLog::WarningArgs("CElement::Get(): Unknown field: %s", strField);
    return wxString();
}

// Of several numbers the first counts: "12,5" gives 12.
int CElement::ReadInt(const wxString& strValue)
{
    const wxArrayInt values = CUtil::ParseInts(strValue, L',');
    return values.empty() ? 0 : values[0];
}
