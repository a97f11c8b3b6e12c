#pragma once
// CBackupHelper: zip backups of the settings folder. Automatic backups are named
// "<yyyymmdd>-Furmxrccyz1Backup.zip" and live in the backup folder; their leading number orders
// them by date. Static operations only, on the GUI thread; the daily backup is written on a
// worker thread of this class (OrganizeBackupsInBackground), which reads only what the GUI
// thread listed for it.

#include <set>
#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

typedef std::unordered_map<int, wxString> CBackupMap;

class wxWindow;

class CBackupHelper
{
public:
    // The settings folder whose files a backup holds and whose path "%QXCONFIG%" stands for;
    // the application sets it once it knows the folder.
    static void SetSettingsFolder(const wxString& strConfigPath);
    // Keeps at most `count` automatic backups besides today's, then writes today's.
    static void OrganizeBackups(const wxString& strBackupPath, int count);
    // The same on a worker thread: the files are listed now, the old backups removed and
    // today's zipped there (an archive of a big calendar takes a while). A background backup
    // still running is waited for first.
    static void OrganizeBackupsInBackground(const wxString& strBackupPath, int count);
    // Returns once no background backup runs (at exit, and before the next one).
    static void WaitForBackgroundBackup();
    // The automatic backup with the largest number, empty when there is none.
    static wxString GetLatestBackup(const wxString& strBackupPath);
    // Lists the automatic backups: their numbers sorted ascending, and number to absolute path.
    static wxString ScanBackups(const wxString& strBackupPath, wxArrayInt& arrayBackups, CBackupMap& mapBackups);
    // Writes the settings files, the local calendar files and their attachments into a new
    // archive; the full names of the files backed up (attachments not listed).
    static wxArrayString CreateBackup(const wxString& strBackupFile);
    // The same backup, but only into a new file: the name must end with ".zip" and name nothing
    // yet. The archive is written beside it under a name of its own and only then given the
    // name, which fails when something took the name meanwhile; so no other file is ever
    // replaced or deleted. False (logged) when it was refused or could not be written.
    [[nodiscard]] static bool CreateNewBackup(const wxString& strBackupFile);
    // Replaces the settings file with the one held in the archive; false when it holds none.
    [[nodiscard]] static bool ExtractBackedUpSettings(const wxString& strBackupFile, const wxString& strConfigFile);
    // Lets the user pick an automatic backup and takes its settings file; false when none was
    // chosen.
    static bool ExtractBackedUpSettings();
    // Puts every file of the archive back where its "QX:" comment says it came from, within the
    // settings folder and the configured local calendars only; entries that have no such place
    // are listed, one name a line, in strUnknownFiles. An existing file is replaced only when
    // the user agrees. False when a file could not be written or nothing was restored.
    [[nodiscard]] static bool RestoreBackup(wxWindow* pParent, const wxString& strFilePath, wxString& strUnknownFiles);
    // Whether the archive holds a settings file that is not empty: only such a backup can
    // restore missing or empty settings.
    static bool HoldsSettings(const wxString& strBackupFile);
    // With convertToVariable a leading settings-folder path becomes "%QXCONFIG%"; without it
    // "%QXCONFIG%" becomes the settings folder.
    static wxString FixString(const wxString& strPath, bool convertToVariable);

private:
    // Settings values that held the path of a file of the backed-up settings folder (which ends
    // with a separator; empty when the archive does not name it: nothing changes) get the file's
    // path relative to the settings folder.
    static void FixSettingsPaths(const wxString& strBackedUpFolder, const std::set<wxString>& relativePaths);

    static wxString c_SettingsFolder;   // with a trailing separator; GUI thread only
};
