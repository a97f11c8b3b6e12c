#include "Application/Shell/BackupHelper.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"

namespace
{
const char* const c_BackupName = "Furmxrccyz1Backup";
const char* const c_ConfigVariable = "%QXCONFIG%";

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

// Copies the whole file into the open zip entry; false when it cannot be read.
bool CopyInto(const wxString& path, wxZipOutputStream& zip)
{
    wxFFileInputStream in(path);
    if (!in.IsOk())
        return false;
    zip.Write(in);
    return true;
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
    wxLogNull quiet;   // a folder that cannot be read is reported below, once
    wxDir dir(strBackupPath);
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

void CBackupHelper::OrganizeBackups(const wxString& strBackupPath, int count)
{
    // Backups hold the settings, and with them the calendar addresses and stored passwords.
    if (!wxDirExists(strBackupPath))
        wxMkdir(strBackupPath, 0700);
    wxArrayInt numbers;
    CBackupMap paths;
    ScanBackups(strBackupPath, numbers, paths);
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
    wxFileName today(strBackupPath, CClock::Now().Format("%Y%m%d-") + c_BackupName, "zip");
    CreateBackup(today.GetFullPath());
    if (today.FileExists())
        CLog::MessageArgs("Created backup file \"%s\"", today.GetFullPath());
    else
        CLog::ErrorArgs("Unable to create backup file \"%s\"", today.GetFullPath());
}

wxArrayString CBackupHelper::CreateBackup(const wxString& strBackupFile)
{
    wxArrayString result;
    if (c_SettingsFolder.empty())
        return result;
    wxLogNull quiet;   // unreadable optional files are expected and left out
    const wxString folder = wxFileName::DirName(c_SettingsFolder).GetPath(wxPATH_GET_SEPARATOR);
    // The archive is written beside its final name and renamed over it once it is complete.
    const wxString partial = strBackupFile + ".part";
    {
        wxFFileOutputStream out(OpenPrivate(partial));
        if (!out.IsOk())
            return result;
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        const wxDateTime now = CClock::Now();
        const wxString names[] = {CConfig::c_SettingsFileName, "categories.ini", "alarms.ini",
                                  "windows.ini", "taskstates.ini"};
        for (size_t i = 0; i < WXSIZEOF(names); ++i)
        {
            const wxString path = folder + names[i];
            if (i > 0 && !wxFileExists(path))
                continue;
            auto* entry = new wxZipEntry(names[i], now);
            entry->SetComment("QX:" + FixString(path, true));
            if (!zip.PutNextEntry(entry))
                break;
            CopyInto(path, zip);   // an unreadable settings file gives an empty entry
            result.Add(names[i]);
        }
        CLog::Debug("CBackupHelper::CreateBackup: calendar files are not backed up yet, the component store is not built");
        if (!zip.Close() || !out.Close())
        {
            wxRemoveFile(partial);
            return wxArrayString();
        }
    }
    if (!wxRenameFile(partial, strBackupFile, true))
    {
        wxRemoveFile(partial);
        return wxArrayString();
    }
    return result;
}

// Moves the archive to its entry of the settings file; null when it has none.
static std::unique_ptr<wxZipEntry> FindSettingsEntry(wxZipInputStream& zip)
{
    const wxString wanted = CConfig::c_SettingsFileName;
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry)
        if (entry->GetName(wxPATH_UNIX) == wanted)
            return entry;
    return nullptr;
}

bool CBackupHelper::HoldsSettings(const wxString& strBackupFile)
{
    wxLogNull quiet;   // an unreadable archive simply holds nothing
    wxFFileInputStream in(strBackupFile);
    if (!in.IsOk())
        return false;
    wxZipInputStream zip(in, wxConvUTF8);
    const std::unique_ptr<wxZipEntry> entry = FindSettingsEntry(zip);
    return entry && entry->GetSize() > 0;
}

bool CBackupHelper::ExtractBackedUpSettings(const wxString& strBackupFile, const wxString& strConfigFile)
{
    wxFFileInputStream in(strBackupFile);
    if (!in.IsOk())
        return false;
    wxZipInputStream zip(in, wxConvUTF8);
    if (const std::unique_ptr<wxZipEntry> entry = FindSettingsEntry(zip))
    {
        // Written beside the settings file and renamed over it, so a failed extraction leaves
        // whatever was there.
        const wxString partial = strConfigFile + ".restore";
        bool ok = false;
        {
            wxFFileOutputStream out(OpenPrivate(partial));
            ok = out.IsOk() && out.Write(zip).IsOk() && zip.Eof() && out.Close();
        }
        if (ok && wxRenameFile(partial, strConfigFile, true))
            return true;
        wxRemoveFile(partial);
        CLog::ErrorArgs("Unable to extract the settings from the backup \"%s\"", strBackupFile);
        return false;
    }
    CLog::WarningArgs("The backup \"%s\" doesn't contain the settings file.", strBackupFile);
    return false;
}
