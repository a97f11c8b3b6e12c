/*
 * Holds the tooltip window down for as long as a popup menu object lives, and builds the entries
 * and submenus that go into such menus. The constructor and destructor form a pair around the
 * tooltip of CWindowContext, while the append helpers are static and work on the wxMenu they are
 * handed. Icons come from CMenuIcons, whose cache Cleanup empties.
 */
#include "Application/Control/ContextMenu.h"

#include "Application/Control/AppContext.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/MenuIcons.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CContextMenu::CContextMenu() : wxMenu(0L)
{
    if (CTooltipControl* tooltip = CWindowContext::Get().GetTooltip())
        tooltip->DisableTooltip();
}

CContextMenu::~CContextMenu()
{
    // The tooltip is looked up again and not remembered from the constructor, so a null here is
    // passed over even if there was one then.
    if (CTooltipControl* tooltip = CWindowContext::Get().GetTooltip())
        tooltip->EnableTooltip(false);
}

wxMenuItem* CContextMenu::AppendMenuItem(wxMenu* pMenu, int id, const wxString& strTitle, const wxString& strImage,
                                         const wxString& strShortcut, bool bCheckedItem, CWindowContainer* pWindow)
{
    wxString shortcut = strShortcut;
    if (CConfig* config = CAppContext::Get().GetConfig(); config && config->DisableShortcuts.GetValue())
        shortcut.clear();
    // The hint is not shown: after a tab the toolkit would take it for an accelerator of its
    // own (and refuses the plain arrow keys), while the keys belong to the desktop windows.
    (void)shortcut;
    wxMenuItem* item = new wxMenuItem(pMenu, id, strTitle, wxString(), bCheckedItem ? wxITEM_CHECK : wxITEM_NORMAL);
    // A checkable entry gets no icon; strImage is ignored for it.
    if (!bCheckedItem)
        CMenuIcons::Apply(item, strImage);
    if (pWindow)
        item->SetHelp(pWindow->GetID());
    return pMenu->Append(item);
}

wxMenuItem* CContextMenu::AppendSubMenu(wxMenu* pMenu, const wxString& strTitle, const wxString& strImage,
                                        wxMenu* pSubMenu)
{
    wxMenuItem* item = new wxMenuItem(pMenu, wxID_ANY, strTitle, wxString(), wxITEM_NORMAL, pSubMenu);
    CMenuIcons::Apply(item, strImage);
    return pMenu->Append(item);
}

void CContextMenu::Cleanup()
{
    CMenuIcons::Clear();
}
