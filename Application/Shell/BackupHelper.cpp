#include "Application/Shell/BackupHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/textfile.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Core/RegularFile.h"
#include "Application/Core/ZipReader.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const char* const c_BackupName = "Furmxrccyz1Backup";
const char* const c_ConfigVariable = "%QXCONFIG%";
// The archive's own comment names the settings folder it was made from, so that a restore
// rewrites only settings values that pointed into that folder.
const char* const c_FolderComment = "QXFOLDER:";

// The leading decimal number of a backup's file name, 0 when it has none.
int BackupNumber(const wxString& name)
{
    long number = 0;
    size_t digits = 0;
    while (digits < name.length() && wxIsdigit(name[digits]))
        ++digits;
    if (digits == 0 || !name.Left(digits).ToLong(&number) || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

// A new file that only its owner may read, emptied if it exists; null when it cannot be made.
FILE* OpenPrivate(const wxString& path)
{
    const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    (void)fchmod(fd, 0600);   // an old file of that name keeps its mode otherwise
    FILE* file = fdopen(fd, "wb");
    if (!file)
        close(fd);
    return file;
}

// A regular file opened for reading, never waiting: a FIFO or a device named as a calendar
// would hold the open (and the quit, which waits for the backup) for ever. Null when the name
// is no regular file or it cannot be opened.
FILE* OpenRegularFile(const wxString& path)
{
    int fd = -1;
    if (CRegularFile::Open(path, fd) != CRegularFile::OPEN_OK)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

// Copies the whole file into the open zip entry; false when it cannot be read.
bool CopyInto(const wxString& path, wxZipOutputStream& zip)
{
    FILE* file = OpenRegularFile(path);
    if (!file)
        return false;   // the caller reports an unreadable file
    wxFFileInputStream in(file);
    if (!in.IsOk())
        return false;
    zip.Write(in);
    return true;
}

bool CanRead(const wxString& path)
{
    FILE* file = OpenRegularFile(path);
    if (file)
        fclose(file);
    return file != nullptr;
}

// Whether nothing has the name, not even a link to a file that is gone.
bool NothingThere(const wxString& path)
{
    struct stat status = {};
    return lstat(path.fn_str(), &status) != 0 && errno == ENOENT;
}

// One file of a backup: the entry's name, the file, the entry's comment (the file's place) and
// the name the backup lists it under (empty: not listed).
struct BackupFile
{
    wxString entry;
    wxString path;
    wxString comment;
    wxString listed;
    bool calendar = false;   // a calendar or attachment file: one that cannot be read is skipped
};

// Writes one entry holding the file under the name, with the file's place as its comment.
bool PutFile(wxZipOutputStream& zip, const BackupFile& file, const wxDateTime& now)
{
    auto* entry = new wxZipEntry(file.entry, now);
    entry->SetComment(file.comment);
    if (!zip.PutNextEntry(entry))
        return false;
    CopyInto(file.path, zip);
    return true;
}

// A background backup: the worker thread and whether it has ended. GUI thread only.
std::thread g_BackupWorker;

// The calendar files of the store's local calendars, absolute.
std::vector<wxString> LocalCalendarFiles(const wxString& settingsFolder)
{
    std::vector<wxString> files;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
        return files;
    for (auto& [name, handler] : store->GetAllHandlers())
    {
        const wxString file = handler ? handler->GetBackupFile() : wxString();
        if (file.empty())
            continue;
        wxFileName path(file);
        if (!path.IsAbsolute())
            path.MakeAbsolute(settingsFolder);
        path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        files.push_back(path.GetFullPath());
    }
    return files;
}

// Whether a restore may write the path: it is absolute, has no "." or ".." step and lies in the
// settings folder, or is a configured local calendar file or a file of its attachments folder.
bool IsRestoreTarget(const wxString& target, const wxString& settingsFolder)
{
    if (!wxFileName(target).IsAbsolute() || target.EndsWith("/"))
        return false;
    for (const wxString& step : wxSplit(target, '/', 0))
    {
        if (step == ".." || step == ".")
            return false;
    }
    if (!settingsFolder.empty() && target.StartsWith(settingsFolder))
        return true;
    for (const wxString& file : LocalCalendarFiles(settingsFolder))
    {
        if (target == file || target.StartsWith(file + "-attachments/"))
            return true;
    }
    return false;
}

}   // namespace

wxString CBackupHelper::c_SettingsFolder;

void CBackupHelper::SetSettingsFolder(const wxString& strConfigPath)
{
    c_SettingsFolder = strConfigPath;
}

wxString CBackupHelper::FixString(const wxString& strPath, bool convertToVariable)
{
    const wxString& config = c_SettingsFolder;
    if (convertToVariable)
    {
        if (!config.empty() && strPath.Lower().StartsWith(config.Lower()))
            return c_ConfigVariable + strPath.Mid(config.length());
        return strPath;
    }
    wxString result = strPath;
    result.Replace(c_ConfigVariable, config);
    return result;
}

wxString CBackupHelper::ScanBackups(const wxString& strBackupPath, wxArrayInt& arrayBackups, CBackupMap& mapBackups)
{
    // No folder yet (nothing was ever backed up) is no error: there is simply no backup.
    if (!wxDirExists(strBackupPath))
        return c_BackupName;
    wxDir dir;
    {
        wxLogNull quiet;   // a folder that cannot be read is reported below, once (outside this
                           // scope: the quiet scope would silence our own log too)
        dir.Open(strBackupPath);
    }
    if (!dir.IsOpened())
    {
        CLog::ErrorArgs("Unable to open the backup folder: %s", strBackupPath);
        return c_BackupName;
    }
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        if (!name.Contains(c_BackupName))
            continue;
        const int number = BackupNumber(name);
        wxFileName path(name);
        path.MakeAbsolute(strBackupPath);
        mapBackups[number] = path.GetFullPath();
        arrayBackups.Add(number);
    }
    std::sort(arrayBackups.begin(), arrayBackups.end());
    return c_BackupName;
}

wxString CBackupHelper::GetLatestBackup(const wxString& strBackupPath)
{
    wxArrayInt numbers;
    CBackupMap paths;
    ScanBackups(strBackupPath, numbers, paths);
    if (numbers.empty())
        return wxString();
    return paths[numbers.back()];
}

namespace
{
// Removes the oldest automatic backups until `count` are left; the name today's backup gets.
wxString RemoveOldBackups(const wxString& strBackupPath, int count)
{
    // Backups hold the settings, and with them the calendar addresses and stored passwords.
    if (!wxDirExists(strBackupPath))
        wxMkdir(strBackupPath, 0700);
    wxArrayInt numbers;
    CBackupMap paths;
    CBackupHelper::ScanBackups(strBackupPath, numbers, paths);
    while (static_cast<int>(numbers.size()) > count)
    {
        const wxString oldest = paths[numbers[0]];
        if (!oldest.empty())
        {
            wxRemoveFile(oldest);
            CLog::DebugArgs("Removed backup file \"%s\"", oldest);
        }
        numbers.RemoveAt(0);
    }
    return wxFileName(strBackupPath, CClock::Now().Format("%Y%m%d-") + c_BackupName, "zip").GetFullPath();
}

void ReportBackup(const wxString& path, bool written = true)
{
    if (written && wxFileExists(path))
        CLog::MessageArgs("Created backup file \"%s\"", path);
    else
        CLog::ErrorArgs("Unable to create backup file \"%s\"", path);
}

// What a backup of the settings folder holds: the settings files (the main one always, the
// others when they exist), then each local calendar's file and its attachments. Made on the GUI
// thread, which alone reads the store and the settings folder's name.
std::vector<BackupFile> ListBackupFiles(const wxString& folder)
{
    std::vector<BackupFile> files;
    const wxString names[] = {CConfig::c_SettingsFileName, "categories.ini", "alarms.ini", "windows.ini",
                              "taskstates.ini"};
    for (size_t i = 0; i < WXSIZEOF(names); ++i)
    {
        const wxString path = folder + names[i];
        if (i > 0 && !wxFileExists(path))
            continue;
        files.push_back({names[i], path, "QX:" + CBackupHelper::FixString(path, true), names[i], false});
    }
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    for (auto& [name, handler] : store ? store->GetAllHandlers() : CHandlerMap())
    {
        const wxString file = handler ? handler->GetBackupFile() : wxString();
        if (file.empty())
            continue;
        wxFileName calendar(file);
        if (!calendar.IsAbsolute())
            calendar.MakeAbsolute(folder);
        const wxString path = calendar.GetFullPath();
        files.push_back({name + "/" + calendar.GetFullName(), path, "QX:" + CBackupHelper::FixString(path, true),
                         calendar.GetFullName(), true});
        const wxString attachments = path + "-attachments";
        wxArrayString found;
        if (wxDirExists(attachments))
            wxDir::GetAllFiles(attachments, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        for (const wxString& attachment : found)
            files.push_back({name + "/" + calendar.GetFullName() + "-attachments/" + wxFileName(attachment).GetFullName(),
                             attachment, "QX:" + CBackupHelper::FixString(attachment, true), wxString(), true});
    }
    return files;
}

// A new file of a name of its own beside the path ("<path>.tmp-XXXXXX"), that only its owner may
// read; null when it cannot be made. The name is written to `name`.
FILE* OpenUnique(const wxString& path, wxString& name)
{
    std::string pattern = std::string(path.fn_str()) + ".tmp-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    name = wxString(pattern.c_str(), *wxConvFileName);
    FILE* file = fdopen(fd, "wb");
    if (!file)
    {
        close(fd);
        unlink(pattern.c_str());
    }
    return file;
}

// Gives the file the name unless something has it already (a link too); false then, or when the
// file system refuses.
bool RenameNoReplace(const wxString& from, const wxString& to)
{
    if (renameat2(AT_FDCWD, from.fn_str(), AT_FDCWD, to.fn_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second link fails on an existing name just the same.
    if (link(from.fn_str(), to.fn_str()) != 0)
        return false;
    (void)unlink(from.fn_str());
    return true;
}

// Writes the archive of the listed files beside its name and renames it over the name once it is
// complete (with replace false: only onto a name that nothing has); the names it lists (empty
// when it failed). Any thread: it reads only its arguments.
wxArrayString WriteBackup(const wxString& strBackupFile, const std::vector<BackupFile>& files,
                          const wxString& folder, bool replace = true)
{
    wxArrayString result;
    wxString partial = strBackupFile + ".part";
    {
        wxFFileOutputStream out(replace ? OpenPrivate(partial) : OpenUnique(strBackupFile, partial));
        if (!out.IsOk())
            return result;
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        const wxDateTime now = CClock::Now();
        bool settingsEnded = false;   // an entry that could not be made ends the settings files
        for (const BackupFile& file : files)
        {
            if (!file.calendar && settingsEnded)
                continue;
            if (file.calendar && !CanRead(file.path))
            {
                // A calendar's file is made at its first save: a new calendar has none yet.
                if (!NothingThere(file.path))
                    CLog::Warning("Unable to open file: " + file.path);
                continue;
            }
            // An unreadable settings file gives an empty entry.
            if (!PutFile(zip, file, now) && !file.calendar)
            {
                settingsEnded = true;
                continue;
            }
            if (!file.listed.empty())
                result.Add(file.listed);
        }
        zip.SetComment(c_FolderComment + folder);
        if (!zip.Close() || !out.Close())
        {
            wxRemoveFile(partial);
            return wxArrayString();
        }
    }
    wxLogNull quietRename;
    if (!(replace ? wxRenameFile(partial, strBackupFile, true) : RenameNoReplace(partial, strBackupFile)))
    {
        wxRemoveFile(partial);
        return wxArrayString();
    }
    return result;
}

wxString SettingsFolderOf(const wxString& settingsFolder)
{
    return wxFileName::DirName(settingsFolder).GetPath(wxPATH_GET_SEPARATOR);
}
}   // namespace

void CBackupHelper::OrganizeBackups(const wxString& strBackupPath, int count)
{
    const wxString today = RemoveOldBackups(strBackupPath, count);
    CreateBackup(today);
    ReportBackup(today);
}

void CBackupHelper::OrganizeBackupsInBackground(const wxString& strBackupPath, int count)
{
    WaitForBackgroundBackup();
    if (c_SettingsFolder.empty())
        return;
    const wxString folder = SettingsFolderOf(c_SettingsFolder);
    std::vector<BackupFile> files = ListBackupFiles(folder);
    // Deep copies: the worker shares no text with the GUI thread.
    const wxString path = wxString(strBackupPath.wc_str());
    CLog::Debug("Writing today's backup on a worker thread");
    g_BackupWorker = std::thread([path, count, folder = wxString(folder.wc_str()), files = std::move(files)] {
        const wxString today = RemoveOldBackups(path, count);
        (void)WriteBackup(today, files, folder);
        ReportBackup(today);
    });
}

void CBackupHelper::WaitForBackgroundBackup()
{
    if (g_BackupWorker.joinable())
        g_BackupWorker.join();
}

wxArrayString CBackupHelper::CreateBackup(const wxString& strBackupFile)
{
    if (c_SettingsFolder.empty())
        return wxArrayString();
    const wxString folder = SettingsFolderOf(c_SettingsFolder);
    return WriteBackup(strBackupFile, ListBackupFiles(folder), folder);
}

bool CBackupHelper::CreateNewBackup(const wxString& strBackupFile)
{
    struct stat status = {};
    const wxString name = wxFileName(strBackupFile).GetFullName();
    if (!name.Lower().EndsWith(".zip") || name.length() <= 4)
    {
        CLog::WarningArgs("A backup is written only to a new \".zip\" file, not to %s", strBackupFile);
        return false;
    }
    if (lstat(strBackupFile.fn_str(), &status) == 0)
    {
        CLog::WarningArgs("The file %s exists already; a backup never replaces a file.", strBackupFile);
        return false;
    }
    if (c_SettingsFolder.empty())
        return false;
    const wxString folder = SettingsFolderOf(c_SettingsFolder);
    const bool written = !WriteBackup(strBackupFile, ListBackupFiles(folder), folder, false).empty();
    ReportBackup(strBackupFile, written);
    return written;
}

// The entry of the settings file in the archive, -1 when it has none or cannot be read.
static int FindSettingsEntry(CZipReader& zip, const wxString& strBackupFile)
{
    if (!zip.Open(strBackupFile))
    {
        CLog::ErrorArgs("Unable to read the backup %s: %s", strBackupFile, zip.GetError());
        return -1;
    }
    return zip.Find(CConfig::c_SettingsFileName);
}

bool CBackupHelper::HoldsSettings(const wxString& strBackupFile)
{
    CZipReader zip(CZipReader::c_BackupLimits);
    const int index = FindSettingsEntry(zip, strBackupFile);
    return index >= 0 && zip.GetEntries()[index].size > 0;
}

bool CBackupHelper::ExtractBackedUpSettings(const wxString& strBackupFile, const wxString& strConfigFile)
{
    CZipReader zip(CZipReader::c_BackupLimits);
    const int index = FindSettingsEntry(zip, strBackupFile);
    if (index >= 0)
    {
        // A failed extraction leaves whatever was there.
        const wxFileName config(strConfigFile);
        if (zip.Extract(index, config.GetPath(), config.GetFullName(), false))
            return true;
        CLog::ErrorArgs("Unable to extract the settings from the backup \"%s\": %s", strBackupFile, zip.GetError());
        return false;
    }
    CLog::WarningArgs("The backup \"%s\" doesn't contain the settings file.", strBackupFile);
    return false;
}

bool CBackupHelper::ExtractBackedUpSettings()
{
    CAppContext& app = CAppContext::Get();
    const wxString folder = app.GetPath(PATH_BACKUP);
    const wxString target =
        wxFileName::DirName(c_SettingsFolder).GetPath(wxPATH_GET_SEPARATOR) + CConfig::c_SettingsFileName;
    wxArrayString labels, paths;
    {
        wxLogNull quiet;   // a missing folder shows as "no backups"
        wxDir dir(folder);
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
             more = dir.GetNext(&name))
        {
            if (!name.Contains(c_BackupName))
                continue;
            const int number = BackupNumber(name);
            const int day = number % 100, month = (number / 100) % 100, year = number / 10000;
            wxString label = name;   // a number that is no date shows the file's name
            if (month >= 1 && month <= 12 && day >= 1 && day <= wxDateTime::GetNumberOfDays(
                    static_cast<wxDateTime::Month>(month - 1), year))
                label = CUtil::FormatDate(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                                     static_cast<wxDateTime::Month>(month - 1), year),
                                          false);
            labels.Add(label);
            wxFileName path(name);
            path.MakeAbsolute(folder);
            paths.Add(path.GetFullPath());
        }
    }
    if (labels.empty())
    {
        app.ShowInformation(app.GetControlWindow(), _("No backups found!"),
                            _("There are no backups available in the backup folder."));
        return false;
    }
    const int choice = app.ChooseOne(nullptr, _("Choose the backup file:"), CWindowContext::TitleOf(_("Select")), labels);
    if (choice < 0 || choice >= static_cast<int>(paths.size()))
        return false;
    if (!ExtractBackedUpSettings(paths[choice], target))
        app.ShowInformation(app.GetControlWindow(), _("The settings do not exist!"),
                            _("The selected backup file doesn't contain the settings file."));
    return true;
}

bool CBackupHelper::RestoreBackup(wxWindow* pParent, const wxString& strFilePath, wxString& strUnknownFiles)
{
    CAppContext& app = CAppContext::Get();
    CZipReader zip(CZipReader::c_BackupLimits);
    if (!zip.Open(strFilePath))
    {
        CLog::ErrorArgs("Unable to open the backup file %s: %s", strFilePath, zip.GetError());
        return false;
    }
    // Where each entry goes: the folder it is written below (nothing there is followed through
    // a link) and its path inside; an empty folder for an entry that is left out.
    struct Place
    {
        wxString root, relative, target;
    };
    const std::vector<CZipReader::Entry>& entries = zip.GetEntries();
    std::vector<Place> places(entries.size());
    std::set<wxString> targets;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const CZipReader::Entry& entry = entries[i];
        const wxString& name = entry.name;
        if (entry.refusal == "a name that occurs twice")
        {
            // Which of the two is the user's file cannot be told: nothing is restored.
            CLog::ErrorArgs("The backup %s holds the entry %s twice; nothing is restored.", strFilePath, name);
            if (pParent)
                app.ShowError(pParent, _("Restore error!"),
                              wxString::Format(_("The backup holds the file %s twice."), name));
            return false;
        }
        if (!entry.comment.StartsWith("QX:") || entry.folder)
        {
            strUnknownFiles += name + "\n";
            continue;
        }
        const wxString target = FixString(entry.comment.Mid(3), false);
        if (!entry.refusal.empty() || !IsRestoreTarget(target, c_SettingsFolder))
        {
            // Only plain files, and only to the settings folder and the configured local calendars.
            CLog::WarningArgs("The backup entry %s would be restored to %s; it is left out.", name, target);
            strUnknownFiles += name + "\n";
            continue;
        }
        if (!targets.insert(target).second)
        {
            CLog::ErrorArgs("The backup %s holds two files for %s; nothing is restored.", strFilePath, target);
            if (pParent)
                app.ShowError(pParent, _("Restore error!"),
                              wxString::Format(_("The backup holds the file %s twice."), target));
            return false;
        }
        Place& place = places[i];
        place.target = target;
        if (!c_SettingsFolder.empty() && target.StartsWith(c_SettingsFolder))
        {
            place.root = c_SettingsFolder;
            place.relative = target.Mid(c_SettingsFolder.length());
            continue;
        }
        // A calendar file elsewhere, or a file of its attachments folder.
        for (const wxString& file : LocalCalendarFiles(c_SettingsFolder))
        {
            if (target == file || target.StartsWith(file + "-attachments/"))
            {
                place.root = wxFileName(file).GetPath();
                place.relative = target.Mid(place.root.length() + 1);
                break;
            }
        }
    }

    std::set<wxString> relativePaths;   // of the files that lay in the backed-up settings folder
    bool result = true;
    bool yesToAll = false, noToAll = false;
    int written = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Place& place = places[i];
        if (place.root.empty())
            continue;
        const wxString& comment = entries[i].comment;
        const wxString& target = place.target;
        if (comment.Mid(3).StartsWith(c_ConfigVariable))
            relativePaths.insert(comment.Mid(13));

        bool makeFolders = false;
        if (wxFileExists(target))
        {
            if (noToAll)
                continue;
            if (!yesToAll)
            {
                // An existing file is only replaced when the user says so.
                const int answer = app.AskQuestion(pParent, _("Do you want to overwrite the file?"),
                                                   _("The file already exists:") + "\n" + target, true);
                if (answer == MESSAGE_BUTTON_NO_TO_ALL)
                    noToAll = true;
                if (answer == MESSAGE_BUTTON_YES_TO_ALL)
                    yesToAll = true;
                if (answer != MESSAGE_BUTTON_YES && answer != MESSAGE_BUTTON_YES_TO_ALL)
                    continue;
            }
        }
        else
        {
            // A calendar's attachments folder (and its subfolders) is made again, next to the
            // restored calendar file; no other folder is.
            const int attachments = target.Find("-attachments/");
            makeFolders = attachments != wxNOT_FOUND && wxFileExists(target.Left(attachments));
        }
        if (zip.Extract(i, place.root, place.relative, makeFolders))
        {
            ++written;
            continue;
        }
        result = false;
        CLog::ErrorArgs("Unable to restore the file %s from the backup %s: %s", target, strFilePath, zip.GetError());
        if (pParent)
        {
            if (wxFileExists(target))
                app.ShowError(pParent, _("Write error!"), _("Unable to overwrite file:") + target);
            else
                app.ShowWarning(pParent, _("Restore error!"),
                                wxString::Format(_("Unable to restore the file:\n%s\n\nYou need to extract the file "
                                                   "manually from the backup archive."),
                                                 target));
        }
    }
    const wxString archiveComment = zip.GetComment();
    wxString backedUpFolder;
    if (!archiveComment.StartsWith(c_FolderComment, &backedUpFolder))
        CLog::DebugArgs("The backup %s does not name the settings folder it was made from", strFilePath);
    FixSettingsPaths(backedUpFolder, relativePaths);
    if (written == 0)
    {
        CLog::WarningArgs("Nothing was restored from the backup %s", strFilePath);
        result = false;
    }
    return result;
}

void CBackupHelper::FixSettingsPaths(const wxString& strBackedUpFolder, const std::set<wxString>& relativePaths)
{
    const wxString folder = wxFileName::DirName(c_SettingsFolder).GetPath(wxPATH_GET_SEPARATOR);
    const wxString settings = folder + CConfig::c_SettingsFileName;
    const wxString temporary = folder + wxFileName(CConfig::c_SettingsFileName).GetName() + ".bak";
    wxTextFile text;
    bool opened = false;
    {
        wxLogNull quiet;   // failures are logged below, once
        wxRemoveFile(temporary);
        opened = wxFileExists(settings) && text.Open(settings);
    }
    if (!opened)
    {
        CLog::WarningArgs("Unable to open config file '%s'", settings);
        return;
    }
    wxString output;
    for (wxString line = text.GetFirstLine(); !text.Eof() || !line.empty(); line = text.GetNextLine())
    {
        const int equals = line.Find('=');
        if (equals != wxNOT_FOUND)
        {
            const wxString value = line.Mid(equals + 1);
            for (const wxString& relative : relativePaths)
            {
                // Only a path of the backed-up settings folder: that folder, then the file's place
                // inside it.
                if (relative.empty() || strBackedUpFolder.empty() || value != strBackedUpFolder + relative)
                    continue;
                const wxString changed = line.Left(equals + 1) + relative;
                CLog::DebugArgs("Replaced '%s' with '%s'", line, changed);
                line = changed;
                break;
            }
        }
        output += line + "\n";
        if (text.Eof())
            break;
    }
    text.Close();
    bool ok = false;
    {
        wxLogNull quiet;   // logged below
        wxFFileOutputStream out(temporary, "wb");
        const wxScopedCharBuffer bytes = output.utf8_str();
        ok = out.IsOk() && out.WriteAll(bytes.data(), bytes.length()) && out.Close();
    }
    if (!ok)
    {
        CLog::WarningArgs("Unable to open config file '%s'", settings);
        wxRemoveFile(temporary);
        return;
    }
    bool renamed = false;
    {
        wxLogNull quiet;
        renamed = wxRenameFile(temporary, settings, true);
    }
    if (!renamed)
        CLog::WarningArgs("Unable to rename file '%s'", temporary);
}
