#include "Application/Shell/DropTarget.h"

#include <memory>

#include <libical/ical.h>
#include <wx/intl.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

bool CDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    bool result = false;
    for (const wxString& name : filenames)
        result = Install(wxFileName(name), wxFileName(), false);
    return result;
}

bool CDropTarget::Install(wxFileName fnSource, wxFileName fnTarget, bool bQuiet)
{
    if (!fnTarget.HasName())
        fnTarget.SetName(fnSource.GetName());
    CAppContext& app = CAppContext::Get();
    const wxString extension = fnSource.GetExt().Lower();
    if (extension == "qxskin" || extension == "qxskin-addon" || extension == "qxlang")
    {
        CLog::DebugArgs("CDropTarget::Install(%s): installing skin, add-on and language packages is not built yet",
                        fnSource.GetFullPath());
        return false;
    }
    if (extension == "zip")
    {
        app.ShowError(nullptr, _("Zip archives cannot be imported to Toskavelin."),
                      _("If you downloaded a .qxskin or .qxlang file and your\nweb browser changed the extension to "
                        ".zip you can rename\nthe file back to the way it was and import it again."));
        return false;
    }

    // Any other file is a calendar file: the first source type that can read it imports it.
    const wxString path = fnSource.GetFullPath();
    if (CPluginManager* table = app.GetPluginManager())
    {
        for (const std::unique_ptr<PluginDescription>& plugin : table->GetAllPlugins())
        {
            if (!((plugin->eventSupportFlags | plugin->taskSupportFlags) & SUPPORT_IMPORT))
                continue;
            std::unique_ptr<CCalendarHandler> handler(table->CreateCalendarHandler(plugin->name, wxString()));
            if (!handler || !handler->CanImport(path))
                continue;
            if (Import(handler.get(), path, nullptr, bQuiet))
                return true;
        }
    }
    app.ShowError(nullptr, wxString::Format(_("Unknown file \"%s\"."), path),
                  _("The file cannot be imported into Toskavelin."));
    return false;
}

bool CDropTarget::Import(CCalendarHandler* pHandler, const wxString& strFilePath, wxWindow* pParent, bool bQuiet)
{
    if (!pHandler)
        return false;
    CIcalComponentArray components;
    if (!pHandler->Import(components, strFilePath))
    {
        for (icalcomponent* component : components)
            icalcomponent_free(component);
        return false;
    }
    // Frees what was not handed to the store.
    auto release = [&components] {
        for (icalcomponent* component : components)
            icalcomponent_free(component);
        components.clear();
    };

    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    CConfig* config = app.GetConfig();
    wxArrayString candidates;
    if (store && config)
    {
        for (const wxString& name : config->GetCalendars())
        {
            CCalendarHandler* handler = store->FindHandler(name);
            if (handler && handler->IsEnabled() &&
                ((CUtil::GetHandlerEventFlags(handler) | CUtil::GetHandlerTaskFlags(handler)) & SUPPORT_WRITE))
                candidates.Add(name);
        }
    }
    if (candidates.empty())
    {
        app.ShowWarning(nullptr, _("Import failed."),
                        _("There are no calendars available that are able to store the item."));
        release();
        return true;
    }
    wxString target = candidates[0];
    if (candidates.size() > 1)
    {
        const int choice = app.ChooseOne(pParent, _("Select the calendar for the imported items:"), _("Calendar"),
                                         candidates);
        target = choice >= 0 && choice < static_cast<int>(candidates.size()) ? candidates[choice] : wxString();
    }
    if (target.empty())
    {
        app.ShowWarning(nullptr, "Toskavelin", _("You need to select at least one calendar for the imported events"));
        release();
        return true;
    }

    // The items are copied into the chosen calendar: an item that another calendar holds already
    // stays there too (ADD_WRITE without ADD_OVERWRITE merges the calendar lists).
    const CHandlerArray handlers{store->FindHandler(target)};
    int count = 0;
    for (icalcomponent* component : components)
    {
        if (store->AddComponent(component, handlers, ADD_WRITE))
            ++count;
    }
    components.clear();   // the store owns every one of them now
    CLog::MessageArgs("Imported %i items from %s into calendar %s", count, strFilePath, target);
    bool success = true;
    if (store->FlushComponents(success))
        app.RedrawAll(false, false);
    if (!bQuiet && success)
        app.ShowInformation(nullptr, "Toskavelin", wxString::Format(_("Imported %i items successfully."), count));
    return true;
}
