#pragma once
// CTrayIcon: the icon in the desktop's status area. It shows nothing until the settings refresh
// sets it up, and the tray icon itself is not built yet.

#include <wx/string.h>

class CTrayIcon
{
public:
    explicit CTrayIcon(bool useDockIcon);
    ~CTrayIcon();

    // Records the sync state of a calendar (0 in step, 1 offline, 2 synchronising).
    void SetStatus(int status, const wxString& calendar);
    // Draws the icon again; bForce also when nothing it shows has changed.
    void UpdateIcon(bool bForce);
    void RemoveIcon();
};
