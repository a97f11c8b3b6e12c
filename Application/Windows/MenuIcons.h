#pragma once
// CMenuIcons: the icons of menu entries, read once from the icons folder of the program's
// resources and shared by every entry of every menu until the program exits (the context
// menus of the control window and the menus the items of windows build alike). An icon the
// resources lack is cached as an empty bundle, so the entry shows without one and the file is
// not asked for again. GUI thread only; no lock.

#include <memory>
#include <unordered_map>

#include <wx/bmpbndl.h>
#include <wx/string.h>

class wxMenuItem;

class CMenuIcons
{
public:
    // The bundle of the icon file (e.g. "add.png"), read on its first use.
    static const wxBitmapBundle& Get(const wxString& strImage);
    // Gives the entry the icon; nothing for an empty name or an icon that could not be read.
    static void Apply(wxMenuItem* pItem, const wxString& strImage);
    // Deletes every cached bundle; the application calls it once as it exits.
    static void Clear();
    // How many icon files have been read since the start (tests).
    static int GetReadCount() { return c_ReadCount; }

private:
    static std::unordered_map<wxString, std::unique_ptr<wxBitmapBundle>> c_bundleMap;
    static int c_ReadCount;
};
