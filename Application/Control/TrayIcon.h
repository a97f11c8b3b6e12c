#pragma once
// CTrayIcon: the icon in the desktop's status area. It shows nothing until the settings refresh
// sets it up, and the tray icon itself is not built yet.

#include <wx/gdicmn.h>
#include <wx/string.h>

class CSkin;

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
    // The icon's place on the screen, (-1, -1) when unknown. The desktop's status area never
    // tells an application where it put the icon here, so there is no place to report.
    wxPoint GetIconPos() const { return wxPoint(-1, -1); }

    // Remembers the skin whose elements the icon draws (lent; the skin outlives its use here,
    // since every load of the skins initialises the icon again). The element stays as it was.
    void Initialize(CSkin* skin);
    // The id of the bitmap element of the current tray skin that the icon draws. It is kept
    // from one skin load to the next until it is set again.
    void SetElement(const wxString& element) { m_Element = element; }
    const wxString& GetElement() const { return m_Element; }
    CSkin* GetSkin() const { return m_Skin; }

private:
    CSkin* m_Skin = nullptr;   // not owned
    wxString m_Element;
};
