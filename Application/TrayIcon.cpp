#include "TrayIcon.h"

#include "Log.h"

CTrayIcon::CTrayIcon(bool useDockIcon)
{
    CLog::DebugArgs("CTrayIcon(%s): the tray icon is not built yet", useDockIcon ? "dock" : "tray");
}

CTrayIcon::~CTrayIcon()
{
}
