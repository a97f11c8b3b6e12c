#pragma once
// CBackupHelper: zip backups of the settings folder. Automatic backups are named
// "<yyyymmdd>-Furmxrccyz1Backup.zip" and live in the backup folder; their leading number orders
// them by date. Static operations only, on the GUI thread.

#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

typedef std::unordered_map<int, wxString> CBackupMap;

class CBackupHelper
{
public:
    // The settings folder whose files a backup holds and whose path "%QXCONFIG%" stands for;
    // the application sets it once it knows the folder.
    static void SetSettingsFolder(const wxString& strConfigPath);
    // Keeps at most `count` automatic backups besides today's, then writes today's.
    static void OrganizeBackups(const wxString& strBackupPath, int count);
    // The automatic backup with the largest number, empty when there is none.
    static wxString GetLatestBackup(const wxString& strBackupPath);
    // Lists the automatic backups: their numbers sorted ascending, and number to absolute path.
    static wxString ScanBackups(const wxString& strBackupPath, wxArrayInt& arrayBackups, CBackupMap& mapBackups);
    // Writes the settings files into a new archive; the full names of the files backed up.
    static wxArrayString CreateBackup(const wxString& strBackupFile);
    // Replaces the settings file with the one held in the archive; false when it holds none.
    [[nodiscard]] static bool ExtractBackedUpSettings(const wxString& strBackupFile, const wxString& strConfigFile);
    // Whether the archive holds a settings file that is not empty: only such a backup can
    // restore missing or empty settings.
    static bool HoldsSettings(const wxString& strBackupFile);
    // With convertToVariable a leading settings-folder path becomes "%QXCONFIG%"; without it
    // "%QXCONFIG%" becomes the settings folder.
    static wxString FixString(const wxString& strPath, bool convertToVariable);

private:
    static wxString c_SettingsFolder;   // with a trailing separator; GUI thread only
};
