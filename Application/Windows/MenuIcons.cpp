/*
 * Looks an icon up by its file name and reads it only on a miss; Apply goes through Get, so both
 * share one map. Each bundle sits behind its own pointer, so a reference from Get stays valid
 * while the map grows, until Clear.
 */
#include "Application/Windows/MenuIcons.h"

#include <wx/menuitem.h>

#include "Application/Model/Util.h"

std::unordered_map<wxString, std::unique_ptr<wxBitmapBundle>> CMenuIcons::c_bundleMap;
int CMenuIcons::c_ReadCount = 0;

const wxBitmapBundle& CMenuIcons::Get(const wxString& strImage)
{
    auto found = c_bundleMap.find(strImage);
    if (found == c_bundleMap.end())
    {
        ++c_ReadCount;
        const wxBitmap bitmap = CUtil::ReadIcon(strImage);   // logs its own warning when missing
        auto bundle = bitmap.IsOk() ? std::make_unique<wxBitmapBundle>(bitmap) : std::make_unique<wxBitmapBundle>();
        found = c_bundleMap.emplace(strImage, std::move(bundle)).first;
    }
    return *found->second;
}

void CMenuIcons::Apply(wxMenuItem* pItem, const wxString& strImage)
{
    if (!pItem || strImage.empty())
        return;
    const wxBitmapBundle& bundle = Get(strImage);
    if (bundle.IsOk())
        pItem->SetBitmap(bundle);
}

void CMenuIcons::Clear()
{
    c_bundleMap.clear();
}
