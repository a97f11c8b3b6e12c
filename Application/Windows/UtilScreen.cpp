// The members of CUtil that place windows and dialogs with the settings and the window layer:
// display and window scale, keeping rectangles on a display and the remembered places of
// dialogs. They sit with the desktop windows because they read the settings through the
// windows' context (CWindowContext) and the screen scale through CWindowBase.
#include "Application/Model/Util.h"

#include <algorithm>

#include <wx/dcscreen.h>
#include <wx/toplevel.h>

#include "Application/Settings/Config.h"
#include "Application/Windows/DisplayAreas.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

double CUtil::GetDPIScale()
{
    const double dpi = CWindowBase::GetDPI();
    if (dpi <= 0)
        return 1;
    return std::max(dpi, 0.5);
}

int CUtil::GetWindowScale(wxString const& strSkin, wxString const& strID)
{
    return CWindowContext::Get().GetSettings().WindowScale.Get(strSkin, strID);
}

wxPoint CUtil::GetScaledPosition(wxPoint pos, const CWindowBase* pWindow, bool bInvert)
{
    if (!pWindow)
        return pos;
    const int scale = GetWindowScale(pWindow->GetSkinName(), pWindow->GetID());
    if (scale == 100 || scale <= 0)
        return pos;
    const double factor = scale / 100.0;
    if (bInvert)
        return wxPoint(static_cast<int>(pos.x / factor), static_cast<int>(pos.y / factor));
    return wxPoint(static_cast<int>(pos.x * factor), static_cast<int>(pos.y * factor));
}

wxRect CUtil::GetScaledRect(wxRect rect, const CWindowBase* pWindow, bool bInvert)
{
    const wxPoint topLeft = GetScaledPosition(rect.GetTopLeft(), pWindow, bInvert);
    const wxPoint bottomRight = GetScaledPosition(rect.GetBottomRight(), pWindow, bInvert);
    return wxRect(topLeft, bottomRight);
}

wxPoint CUtil::MapRectangleToScreen(wxRect const& rect, int, int, bool bForce)
{
    if (!CWindowContext::Get().GetSettings().KeepOnScreen && !bForce)
        return rect.GetPosition();
    return MoveRectangleIntoAreas(rect, CDisplayAreas::ClientAreas());
}

void CUtil::PlaceDialog(wxTopLevelWindow* pWindow, wxString const& strType, wxString const& strName,
                        int offsetMultiplier, wxSize sizeDefault, bool bNoSize)
{
    const double scale = GetDPIScale();
    sizeDefault = wxSize(static_cast<int>(sizeDefault.x * scale), static_cast<int>(sizeDefault.y * scale));
    CConfig* config = CWindowContext::Get().GetConfig();
    if (!config || !pWindow)
        return;

    const wxSize size = config->GetDialogSize(strType, strName);
    const wxPoint pos = config->GetDialogPosition(strType, strName);
    const bool maximized = config->WindowMaximized.Get(strType, strName);
    if (size == wxSize(-1, -1) || pos.x == -1)
    {
        if (sizeDefault.x != 0 && sizeDefault.y != 0 && !bNoSize)
            pWindow->SetSize(sizeDefault);
        else if (pWindow->GetSize().y < 150 && !bNoSize)
            pWindow->SetSize(pWindow->GetSize().x, 300);
        // The screen device context spans every monitor on X11.
        const wxRect screen(wxPoint(0, 0), wxScreenDC().GetSize());
        pWindow->Move(wxRect(pWindow->GetSize()).CentreIn(screen, wxBOTH).GetPosition());
    }
    else if (!bNoSize)
    {
        const wxPoint corner = MapRectangleToScreen(wxRect(pos, size), 0, 0, false);
        const int offset = 20 * offsetMultiplier;   // several open editors of a kind cascade
        pWindow->SetSize(corner.x + offset, corner.y + offset, size.x, size.y);
    }
    if (maximized && !bNoSize)
        pWindow->Maximize();
    if (config->WindowPosition.Get(strType, strName) == POSITION_ONTOP)
        pWindow->SetWindowStyleFlag(pWindow->GetWindowStyleFlag() | wxSTAY_ON_TOP);
}

void CUtil::SaveWindowPosition(wxString const& strGroup, wxString const& strName, wxTopLevelWindow const* pWindow)
{
    CConfig* config = CWindowContext::Get().GetConfig();
    if (!config || !pWindow || pWindow->IsIconized())
        return;
    if (pWindow->IsMaximized())
    {
        // The normal place from before stays for the next time it is not maximised.
        config->WindowMaximized.Set(strGroup, strName, true);
    }
    else
    {
        config->SetDialogPosition(strGroup, strName, pWindow->GetPosition());
        config->SetDialogSize(strGroup, strName, pWindow->GetSize());
        config->WindowMaximized.Set(strGroup, strName, false);
    }
    config->Save(true);
}
