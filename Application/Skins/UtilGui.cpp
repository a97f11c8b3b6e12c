// The members of CUtil that need the GUI toolkit: colours, bitmaps, opening links and the
// geometry of the displays.
#include "Application/Model/Util.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "Application/Core/Log.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/SkinContext.h"

wxString CUtil::CreateColor(const wxColour& color)
{
    return CreateColor(color, color.Alpha());
}

wxString CUtil::CreateColor(const wxColour& color, int alpha)
{
    return wxString::Format("%i,%i,%i,%i", color.Red(), color.Green(), color.Blue(), alpha);
}

wxColour CUtil::ParseColor(const wxString& strColor)
{
    unsigned char rgba[4];
    ParseColorComponents(strColor, rgba);
    return wxColour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

wxColour CUtil::ParseColor(const wxString& strColor, int& alpha)
{
    unsigned char rgba[4];
    ParseColorComponents(strColor, rgba);
    const wxArrayInt values = ParseInts(strColor, L',');
    alpha = values.size() >= 4 ? values[3] : 255;   // as written, not wrapped
    return wxColour(rgba[0], rgba[1], rgba[2], wxALPHA_OPAQUE);
}

wxBitmapType CUtil::GetBitmapType(const wxString& strFileName)
{
    const wxString name = strFileName.Lower();
    if (name.EndsWith("png"))
        return wxBITMAP_TYPE_PNG;
    if (name.EndsWith("jpg") || name.EndsWith("jpeg"))
        return wxBITMAP_TYPE_JPEG;
    if (name.EndsWith("bmp"))
        return wxBITMAP_TYPE_BMP;
    if (name.EndsWith("ico"))
        return wxBITMAP_TYPE_ICO;
    return wxBITMAP_TYPE_ANY;
}

wxPoint CUtil::AlignCoords(eAlign align, const wxRect& rect, const wxSize& size)
{
    wxPoint point(rect.x, rect.y);
    if (align & (ALIGN_TOP_CENTER | ALIGN_CENTER | ALIGN_BOTTOM_CENTER))
        point.x = rect.x + rect.width / 2 - size.x / 2;
    else if (align & (ALIGN_TOP_RIGHT | ALIGN_CENTER_RIGHT | ALIGN_BOTTOM_RIGHT))
        point.x = rect.x + rect.width - size.x;
    if (align & (ALIGN_CENTER_LEFT | ALIGN_CENTER | ALIGN_CENTER_RIGHT))
        point.y = rect.y + rect.height / 2 - size.y / 2;
    else if (align & (ALIGN_BOTTOM_LEFT | ALIGN_BOTTOM_CENTER | ALIGN_BOTTOM_RIGHT))
        point.y = rect.y + rect.height - size.y;
    return point;
}

wxBitmap CUtil::ReadIcon(wxString strName)
{
    // The application's resources folder; without an application, "resources" in the current
    // folder, which start-up makes the program folder.
    wxString resources = CSkinContext::Get().GetPath(PATH_RESOURCES);
    if (resources.empty())
        resources = wxGetCwd() + "/resources/";
    const wxString location = "file:" + EncodePath(resources + "resources.zrc") + "#zip:/res/icons/" + strName;

    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location));
    if (!file || !file->GetStream())
    {
        // Every menu asks for its icons again: a missing one is reported once.
        static std::set<wxString> c_Missing;   // GUI thread
        if (c_Missing.insert(strName).second)
            CLog::WarningArgs("Failed to load the icon: %s", location);
        return wxBitmap();
    }
    wxImage image;
    if (!CImageTools::DecodePicture(*file->GetStream(), wxBITMAP_TYPE_PNG, location, image))
    {
        CLog::WarningArgs("Failed to create the icon: %s", location);
        return wxBitmap();
    }
    CImageTools::RescaleForDPI(image);
    file.reset();
    return wxBitmap(image);
}

void CUtil::ExecuteLink(const LinkItem* pLink)
{
    if (!pLink)
        return;
    const wxString& target = pLink->link;

    if (!target.Contains("://") && !wxFileName::FileExists(target))
    {
        const wxFileName fileName(target);
        if (!fileName.GetPath().empty() && wxFileName::DirExists(fileName.GetPath()))
        {
            const int answer = ShowUserMessage(USER_MESSAGE_QUESTION, _("Do you want to create the file?"),
                                               wxString::Format(_("The file does not exist:\n%s"), target));
            if (answer == 5103)
            {
                wxFile created;
                if (!created.Create(target) || !wxFileName::FileExists(target))
                {
                    (void)ShowUserMessage(USER_MESSAGE_ERROR,
                                          wxString::Format(_("Unable to create the file \"%s\"."), fileName.GetFullPath()),
                                          _("The folder does not have write permissions."));
                    return;
                }
            }
        }
    }

    if (!OpenWithDesktop(target))
        CLog::ErrorArgs("Failed to open the link: %s", target);
}

bool CUtil::OpenWithDesktop(const wxString& target)
{
    // The desktop's opener gets the target as its one argument, straight through exec: no
    // shell sees it, so nothing in a link can change what is run. A relative path that
    // begins with "-" is written "./-..." so that the opener cannot take it for an option.
    // The opener is looked up first: a child that cannot exec it would go unnoticed.
    wxPathList path;
    path.AddEnvList("PATH");
    const wxString opener = path.FindAbsoluteValidPath("xdg-open");
    if (opener.empty())
        return false;
    const std::wstring wideOpener = opener.ToStdWstring();
    const std::wstring wideTarget = (target.StartsWith("-") ? "./" + target : target).ToStdWstring();
    const wchar_t* argv[] = {wideOpener.c_str(), wideTarget.c_str(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

// ---- Screen geometry ------------------------------------------------------------------------------

wxPoint CUtil::MoveRectangleIntoAreas(wxRect const& rect, const std::vector<wxRect>& areas)
{
    if (areas.empty())
        return rect.GetPosition();
    const auto centreX = [](const wxRect& r) { return r.x + r.width / 2; };
    const auto centreY = [](const wxRect& r) { return r.y + r.height / 2; };
    const wxRect* nearest = nullptr;
    long long nearestDistance = 0;
    for (const wxRect& area : areas)
    {
        if (area.Contains(rect))
            return rect.GetPosition();
        const long long dx = centreX(area) - centreX(rect);
        const long long dy = centreY(area) - centreY(rect);
        const long long distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance)
        {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    // Both tests of an axis look at the rectangle as given: one that sticks out on both sides
    // ends at the area's left (top) edge.
    wxPoint pos = rect.GetPosition();
    if (rect.x + rect.width - 1 > nearest->x + nearest->width - 1)
        pos.x = nearest->x + nearest->width - 1 - rect.width;
    if (rect.x < nearest->x)
        pos.x = nearest->x;
    if (rect.y + rect.height - 1 > nearest->y + nearest->height - 1)
        pos.y = nearest->y + nearest->height - 1 - rect.height;
    if (rect.y < nearest->y)
        pos.y = nearest->y;
    return pos;
}

wxRect CUtil::GetVirtualDesktopSize()
{
    wxRect desktop;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        desktop = desktop.Union(wxDisplay(i).GetGeometry());
    return desktop;
}

wxPoint CUtil::GetScreenOffset()
{
    wxPoint offset(0, 0);
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
    {
        const wxRect geometry = wxDisplay(i).GetGeometry();
        offset.x = std::min(offset.x, geometry.x);
        offset.y = std::min(offset.y, geometry.y);
    }
    return offset;
}
