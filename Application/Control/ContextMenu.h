#pragma once
// CContextMenu: every popup menu the control window builds: the main menu of a desktop window
// and of the tray icon, and its Windows, Calendars, Choose day and Choose month submenus. It
// marks the main menu, and two helpers append entries with translated labels and icons from
// the shared icon cache (CMenuIcons). While any such menu exists the tooltip window shows
// nothing: each menu, submenus included, holds the tooltip down from its construction to its
// destruction (the tooltip counts the steps). GUI thread only.

#include <wx/menu.h>

class CWindowContainer;

class CContextMenu : public wxMenu
{
public:
    CContextMenu();
    ~CContextMenu() override;
    CContextMenu(const CContextMenu&) = delete;
    CContextMenu& operator=(const CContextMenu&) = delete;

    void SetMainMenu() { m_MainMenu = true; }
    bool IsMainMenu() const { return m_MainMenu; }

    // Appends a normal entry (checkable with bCheckedItem; the caller sets its check) with the
    // cached icon strImage (none when empty). With pWindow the entry's help text is the
    // window's id, by which the schedule commands find their window. The shortcut hint names
    // the key that does the same in a desktop window; it is dropped when the user switched the
    // shortcuts off, and otherwise shown after a tab.
    static wxMenuItem* AppendMenuItem(wxMenu* pMenu, int id, const wxString& strTitle, const wxString& strImage,
                                      const wxString& strShortcut, bool bCheckedItem, CWindowContainer* pWindow);
    // Appends pSubMenu (taken over) under the label with the cached icon strImage.
    static wxMenuItem* AppendSubMenu(wxMenu* pMenu, const wxString& strTitle, const wxString& strImage,
                                     wxMenu* pSubMenu);
    // Releases the cached menu icons; the application calls it once as it exits.
    static void Cleanup();

private:
    bool m_MainMenu = false;
};
