#pragma once
// The tray icon operations that the skin readers call. The tray icon lives with the control
// window, above the readers, so they reach it through these functions; the tray icon's own
// source defines them. GUI thread only.

#include <wx/string.h>

class CSkin;
class CTrayIcon;

namespace TrayIconTarget
{
// CTrayIcon::Initialize: the skin whose elements the icon draws from now on.
void Initialize(CTrayIcon& trayIcon, CSkin* skin);
// CTrayIcon::SetElement and GetElement: the bitmap element of that skin the icon draws.
void SetElement(CTrayIcon& trayIcon, const wxString& element);
wxString GetElement(const CTrayIcon& trayIcon);
}   // namespace TrayIconTarget
