#include "Application/Control/TrayIcon.h"

#include "Application/Core/Log.h"
#include "Application/SkinReaders/TrayIconTarget.h"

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

void CTrayIcon::Initialize(CSkin* skin)
{
    m_Skin = skin;
    CLog::Debug("CTrayIcon::Initialize: the status pictures of the tray icon are not built yet");
}

void TrayIconTarget::Initialize(CTrayIcon& trayIcon, CSkin* skin)
{
    trayIcon.Initialize(skin);
}

void TrayIconTarget::SetElement(CTrayIcon& trayIcon, const wxString& element)
{
    trayIcon.SetElement(element);
}

wxString TrayIconTarget::GetElement(const CTrayIcon& trayIcon)
{
    return trayIcon.GetElement();
}
