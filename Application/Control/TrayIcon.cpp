#include "Application/Control/TrayIcon.h"

#include "Application/Core/Log.h"

CTrayIcon::CTrayIcon(bool useDockIcon)
{
    CLog::DebugArgs("CTrayIcon(%s): the tray icon is not built yet", useDockIcon ? "dock" : "tray");
}

CTrayIcon::~CTrayIcon()
{
}

void CTrayIcon::SetStatus(int status, const wxString& calendar)
{
    CLog::DebugArgs("CTrayIcon::SetStatus(%i, %s): the tray icon is not built yet", status, calendar);
}

void CTrayIcon::UpdateIcon(bool bForce)
{
    CLog::DebugArgs("CTrayIcon::UpdateIcon(%s): the tray icon is not built yet", bForce ? "true" : "false");
}

void CTrayIcon::RemoveIcon()
{
    CLog::Debug("CTrayIcon::RemoveIcon: the tray icon is not built yet");
}
