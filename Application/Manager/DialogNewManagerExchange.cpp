// The manager's exchange commands of its File menu: a zip backup of the settings and the local
// calendars, the restore of one, the export of the listed items through a source type that
// writes files and the import of a file through one that reads them. Backups and exports are
// written under a name of their own beside the target and then renamed over it, so a failed
// write leaves the old file; a restore writes only into the settings folder and the local
// calendars, an import into the calendar the user picks, and both say what went wrong.
#include "Application/Manager/DialogNewManager.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Manager/DialogDayRange.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/Shell/DropTarget.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const wxString c_ArchiveWildcard = "Archive (*.zip)|*.zip";

// Keeps the manager open while the command runs, whichever way it ends.
class CKeepOpen
{
public:
    // The earlier state is neither read nor put back: the destructor passes false whatever was set
    // before the guard began.
    explicit CKeepOpen(CDialogNewManager* window) : m_Window(window) { m_Window->SetDontClose(true); }
    ~CKeepOpen() { m_Window->SetDontClose(false); }
    // A copy would bring a destructor of its own and call SetDontClose(false) while the command of
    // the first guard still runs.
    CKeepOpen(const CKeepOpen&) = delete;
    CKeepOpen& operator=(const CKeepOpen&) = delete;

private:
    // Not owned. The window has to outlive the guard, because the destructor calls into it.
    CDialogNewManager* m_Window;
};

// Remembers the folder of the backup file for the next backup dialog.
void RememberBackupFolder(const wxString& path)
{
    if (CConfig* config = CWindowContext::Get().GetConfig())
    {
        config->PreviousBackupPath = CUtil::ExtractPath(path);
        config->Save(false);
    }
}

// Backup and restore both start their file dialog here, since both store the folder of the chosen
// file. Without a config the result is empty and names no folder.
wxString BackupFolder()
{
    CConfig* config = CWindowContext::Get().GetConfig();
    return config ? config->PreviousBackupPath.GetValue() : wxString();
}
}   // namespace

void CDialogNewManager::OnMenuBackup(wxCommandEvent&)
{
    CKeepOpen open(this);
    CAppContext& app = CAppContext::Get();
    // The suggested name carries the day as year-month-day, for example 2024-03-05, so backups of
    // different days get different names and sort by date.
    const wxString path = app.ChooseFile(_("Choose the backup path"), BackupFolder(),
                                         CClock::Now().Format("Furmxrccyz1 backup %Y-%m-%d.zip"), c_ArchiveWildcard,
                                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return;
    // This comes before the archive is written, so the folder is kept for the next dialog even
    // when the backup then fails.
    RememberBackupFolder(path);
    const wxArrayString files = CBackupHelper::CreateBackup(path);
    if (!wxFileName::FileExists(path))
    {
        CLog::ErrorArgs("The backup %s could not be written", path);
        app.ShowError(this, _("Write error!"), _("Unable to create the backup file."));
        return;
    }
    if (files.empty())
        return;
    wxString text = _("The backup contains these files:") + "\n";
    bool calendars = false;
    for (const wxString& file : files)
    {
        text += file + "\n";
        // One listed name that contains ".ics" is enough to hold back the warning below; the flag
        // never falls back to false once it is set.
        calendars = calendars || file.Contains(".ics");
    }
    if (!calendars)
        text += "\n" + _("Warning! The backup file does not contain any iCalendar files. If you have any locally "
                         "stored events or tasks you need to back up them manually.");
    app.ShowInformation(this, _("Backup was successful."), text);
}

void CDialogNewManager::OnMenuRestore(wxCommandEvent&)
{
    // Switched off for the whole restore and on again after the inner block. No path inside that
    // block returns, so a cancelled file dialog also reaches the second call.
    CDialogMessage::RememberWindowPositions(false);
    CAppContext& app = CAppContext::Get();
    // Carries the decision out of the inner block. The guard there must end while the window is
    // still in use, so the window is destroyed only after the block.
    bool closing = false;
    {
        CKeepOpen open(this);
        const wxString path = app.ChooseFile(_("Choose the backup path"), BackupFolder(), wxString(),
                                             c_ArchiveWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (!path.empty())
        {
            RememberBackupFolder(path);
            // The hold is given up before the restore itself starts, not at the end of the block;
            // the guard's destructor then merely passes false once more.
            SetDontClose(false);
            wxString foreign;
            const bool restored = CBackupHelper::RestoreBackup(this, path, foreign);
            // The list of unknown names decides what follows, not the return value: with an empty
            // list even a restore with problems reloads the settings and closes the window, while
            // a filled one leaves both as they are.
            if (foreign.empty())
            {
                if (restored)
                    app.ShowInformation(this, _("Restore was successful."), wxString());
                else
                    app.ShowWarning(this, _("There were problems during the restore."), wxString());
                app.ReloadConfig();
                // The refresh is queued, not sent: the control window handles it when the event
                // loop gets to it, after the settings were reloaded above. The queue takes
                // ownership of the event.
                if (CControlWindow* control = app.GetControlWindow())
                    wxQueueEvent(control, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
                closing = true;
            }
            else
            {
                CLog::WarningArgs("The backup %s holds files that have no place here; nothing was reloaded", path);
                app.ShowWarning(this, "Toskavelin", _("The archive contains unknown files:\n") + foreign);
            }
        }
    }
    CDialogMessage::RememberWindowPositions(true);
    if (!closing)
        return;
    // The settings are built again from the restored files: the window goes without saving
    // its place or its settings.
    ReleaseExchangeHandlers();
    // Destroy() raises no close event, so a handler for closing does not run on this path.
    Destroy();
}

// One handler serves all import entries: the distance of the command id from c_IdImportFirst is
// the place in m_Importers, so the id c_IdImportFirst + 2 picks the third importer. The menu ids
// and the array must keep the same order.
void CDialogNewManager::OnMenuImport(wxCommandEvent& event)
{
    const int index = event.GetId() - c_IdImportFirst;
    // An id outside the array or a slot without a handler ends the command silently, before any
    // dialog opens.
    if (index < 0 || static_cast<size_t>(index) >= m_Importers.size() || !m_Importers[static_cast<size_t>(index)])
        return;
    CCalendarHandler* importer = m_Importers[static_cast<size_t>(index)];
    CKeepOpen open(this);
    CAppContext& app = CAppContext::Get();
    const wxString path = app.ChooseFile(_("Choose a file"), wxString(), wxString(),
                                         wxGetTranslation(importer->GetImportString()),
                                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty())
        return;
    if (CDropTarget::Import(importer, path, this, false))
    {
        // Only a successful import changes what is shown, so a failed one leaves the list and the
        // other windows undrawn.
        RefreshList(false);
        app.RedrawAll(false, false);
        return;
    }
    CLog::ErrorArgs("Nothing was imported from %s: the %s importer could not read it", path, importer->GetPlugin());
    app.ShowError(this, "Toskavelin", _("Import failed!"));
}

// Runs in a fixed order: find the exporter, collect the items, ask for a day range if the exporter
// supports one, ask for the file, write. Cancelling either dialog ends the command before Export
// is called.
void CDialogNewManager::OnMenuExport(wxCommandEvent& event)
{
    const int index = event.GetId() - c_IdExportFirst;
    if (index < 0 || static_cast<size_t>(index) >= m_Exporters.size() || !m_Exporters[static_cast<size_t>(index)])
        return;
    CCalendarHandler* exporter = m_Exporters[static_cast<size_t>(index)];
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store)
        return;
    // The selection wins; with nothing selected, all items of the list are exported.
    wxArrayString uids = m_ComponentListBox->GetSelectedItemGuids();
    if (uids.empty())
        uids = m_ComponentListBox->GetAllItemGuids();
    // Holds the pointers of the stored items, not copies. A UID the store no longer knows, or a
    // record without a component, is left out and so is not counted in the success message either.
    CIcalComponentArray components;
    for (const wxString& uid : uids)
        if (CalendarComponent* record = store->GetComponent(uid); record && record->component)
            components.push_back(record->component);

    CAppContext& app = CAppContext::Get();
    // Stays 0 without a plugin manager, and the range question is then skipped. Events and tasks
    // have separate flags, so one exporter may ask for a range in one view and not in the other.
    int flags = 0;
    if (CPluginManager* table = app.GetPluginManager())
        flags = m_bShowTasks ? table->GetPluginTaskSupportFlags(exporter->GetPlugin())
                             : table->GetPluginEventSupportFlags(exporter->GetPlugin());
    if (flags & SUPPORT_EXPORT_RANGE)
    {
        CDialogDayRange range(this, -1, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
        if (range.ShowModal() != wxID_OK)
            return;
        if (CalendarHandlerSetting** settings = exporter->GetSettings(false))
        {
            // The array ends with a null pointer and is edited in place. Only date rows with
            // exactly these two names change, each to text such as 2024-03-05; the rest goes back
            // to SetSettings as it came.
            for (CalendarHandlerSetting** row = settings; *row; ++row)
            {
                if ((*row)->type != SETTING_TYPE_DATE)
                    continue;
                if ((*row)->name == "Start date")
                    (*row)->strData = range.GetStartDate().Format("%Y-%m-%d");
                else if ((*row)->name == "End date")
                    (*row)->strData = range.GetEndDate().Format("%Y-%m-%d");
            }
            exporter->SetSettings(settings);
        }
    }
    // The guard begins only here, so it covers the file dialog and the writing but not the range
    // dialog above.
    CKeepOpen open(this);
    const wxString path = app.ChooseFile(_("Choose a file"), wxString(), wxString(),
                                         wxGetTranslation(exporter->GetExportString()),
                                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return;
    if (exporter->Export(components, path))
    {
        // The cast is needed because %i expects an int, while size() returns a size_t.
        app.ShowInformation(this, "Toskavelin",
                            wxString::Format(m_bShowTasks ? _("Exported %i todo items successfully.")
                                                          : _("Exported %i events successfully."),
                                             static_cast<int>(components.size())));
        return;
    }
    CLog::ErrorArgs("The export to %s failed", path);
    app.ShowError(this, "Toskavelin", _("Export failed!"));
}
