// CSkinXML: the windows of an XML skin. The window, tooltip, alarm and today builders and the
// tray icon set-up are not built yet: they make nothing and say so in the debug log.
#include "Application/Core/Log.h"
#include "Application/SkinReaders/SkinXML.h"

CWindowContainer* CSkinXML::CreateWindow(const wxString& strID)
{
    CLog::DebugArgs("CSkinXML::CreateWindow(\"%s\"): the windows of XML skins are not built yet", strID);
    return nullptr;
}

CWindowTooltip* CSkinXML::CreateTooltip()
{
    CLog::Debug("CSkinXML::CreateTooltip: the tooltip of XML skins is not built yet");
    return nullptr;
}

void CSkinXML::InitializeTrayIcon(CTrayIcon& /*trayIcon*/)
{
    CLog::Debug("CSkinXML::InitializeTrayIcon: the tray icon of XML skins is not built yet");
}

CWindowAlarm* CSkinXML::CreateAlarm()
{
    CLog::Debug("CSkinXML::CreateAlarm: the alarm window of XML skins is not built yet");
    return nullptr;
}

CWindowContainer* CSkinXML::CreateToday()
{
    CLog::Debug("CSkinXML::CreateToday: the today window of XML skins is not built yet");
    return nullptr;
}

wxArrayString CSkinXML::ReadTrayIconElements()
{
    wxArrayString elements;
    for (wxXmlNode* node : m_TrayIcons)
        elements.Add(GetPropertyValue(node, "element"));
    return elements;
}
