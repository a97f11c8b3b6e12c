#include "Application/Dialogs/LayoutResources.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtk/gtk.h>
#include <wx/filefn.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "Application/Core/Log.h"

namespace
{
// The archives the dialogs use, without their ".xrs".
const char* const c_Archives[] = {"editors", "alarm",      "newmanager", "options",   "about",
                                  "print",   "bulkchange", "customize",  "categories"};

wxString c_Folder;                            // empty until the start names it
std::map<std::string, bool> c_Read;           // archive: read (true) or its read failed (false)
bool c_HandlersAdded = false;                 // the toolkit's handlers of every kind of control

bool IsKnown(const char* archive)
{
    for (const char* known : c_Archives)
        if (std::string(known) == archive)
            return true;
    return false;
}
}   // namespace

bool CLayoutResources::UseFolder(const wxString& folder)
{
    // A start after another in the same process (the tests') reads the layouts afresh.
    for (const auto& [archive, read] : c_Read)
        if (read)
            (void)wxXmlResource::Get()->Unload(c_Folder + archive + ".xrs");
    c_Read.clear();
    bool allFound = true;
    for (const char* archive : c_Archives)
    {
        const wxString path = folder + archive + ".xrs";
        if (!wxFileExists(path))
        {
            CLog::ErrorArgs("The layout resource file is missing: %s", path);
            allFound = false;
        }
    }
    c_Folder = folder;
    return allFound;
}

wxXmlResource* CLayoutResources::With(const char* archive)
{
    wxXmlResource* layouts = wxXmlResource::Get();
    if (c_Folder.empty() || c_Read.count(archive))
        return layouts;
    if (!IsKnown(archive))
    {
        CLog::ErrorArgs("No layout resource file is named %s", archive);
        return layouts;
    }
    // The handlers, too, wait for the first layout: they are many objects and much code.
    if (!c_HandlersAdded)
    {
        layouts->InitAllHandlers();
        c_HandlersAdded = true;
    }
    const wxString path = c_Folder + archive + ".xrs";
    const bool read = wxFileExists(path) && layouts->Load(path);
    c_Read[archive] = read;
    if (read)
        CLog::DebugArgs("Read the layouts of %s", path);
    else
        CLog::ErrorArgs("The layout resource file could not be read: %s", path);
    return layouts;
}

bool CLayoutResources::IsRead(const char* archive)
{
    const auto found = c_Read.find(archive);
    return found != c_Read.end() && found->second;
}

void CLayoutResources::GrowToFit(wxTopLevelWindow* window)
{
    if (window == nullptr || window->GetHandle() == nullptr)
        return;   // no window was made
    // A window without a sizer of its own (a frame holding a layout's root panel) needs what
    // its panels need.
    wxSize needed = window->GetBestSize();
    if (window->GetSizer() == nullptr)
        for (wxWindow* child : window->GetChildren())
            if (child->IsShown() && dynamic_cast<wxPanel*>(child))
                needed.IncTo(window->ClientToWindowSize(child->GetBestSize()));
    const wxSize now = window->GetSize();
    if (now.x < needed.x || now.y < needed.y)
        window->SetSize(std::max(now.x, needed.x), std::max(now.y, needed.y));
}

void CLayoutResources::GiveControlsTheirHeight(wxWindow* window)
{
    if (window == nullptr)
        return;
    for (wxWindow* child : window->GetChildren())
    {
        if (!dynamic_cast<wxControl*>(child) || dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxStaticBox*>(child))
        {
            GiveControlsTheirHeight(child);   // panels, group boxes and the like hold controls
            continue;
        }
        const auto* text = dynamic_cast<wxTextCtrl*>(child);
        GtkWidget* widget = child->GetHandle();
        if ((text && text->IsMultiLine()) || widget == nullptr)
            continue;   // a description scrolls
        gint least = 0;
        gint natural = 0;
        gtk_widget_get_preferred_height(widget, &least, &natural);
        const wxSize min = child->GetMinSize();
        if (std::max(least, natural) > std::max(min.y, child->GetBestSize().y))
            child->SetMinSize(wxSize(min.x, std::max(least, natural)));
    }
}
