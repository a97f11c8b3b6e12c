#pragma once
// CTrayIcon: the icon in the desktop's status area. It shows nothing until the settings refresh
// sets it up, and the tray icon itself is not built yet.

class CTrayIcon
{
public:
    explicit CTrayIcon(bool useDockIcon);
    ~CTrayIcon();
};
