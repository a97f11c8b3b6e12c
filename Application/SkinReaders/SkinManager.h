#pragma once
// CSkinManager: knows the installed skins (the "skins" folder beside the program and the one in
// the user's settings folder), keeps one name and one path for each, creates the skin object of
// the right kind for a path, describes skins (zipped skins through the cache "skincache.ini")
// and loads the scripts every skin shares.
//
// GUI thread only.

#include <map>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Application/Model/CategoryManager.h"   // CCategorySkinArray
#include "Application/Settings/Config.h"          // CSkinConfigArray

class CSkin;
class CWindowAlarm;
class CWindowTooltip;
class CWindowContainer;
struct SkinInfo;
struct lua_State;
class wxFileConfig;

typedef std::vector<CWindowContainer*> CWindowArray;

// The live objects of the loaded skin set, owned by the application object: the tooltip, alarm
// and Today windows, the ordinary windows in the order of the active list, and the skins that made them.
// Deleting the record deletes the windows first, then the skins.
struct SkinData
{
    SkinData() = default;
    ~SkinData();
    SkinData(const SkinData&) = delete;
    SkinData& operator=(const SkinData&) = delete;

    CWindowTooltip* tooltip = nullptr;   // owned
    CWindowAlarm* alarm = nullptr;       // owned
    CWindowContainer* today = nullptr;   // owned
    CWindowArray windows;                // owned
    std::map<wxString, CSkin*> skins;    // by skin name, exact case; null for one that failed; owned
};

// What the category merge needs of a skin set: each loaded skin's name and the categories it
// declares appearances for, in the set's order; empty without a set.
CCategorySkinArray GetCategorySkins(const SkinData* pData);

class CSkinManager
{
public:
    CSkinManager();
    virtual ~CSkinManager();
    CSkinManager(const CSkinManager&) = delete;
    CSkinManager& operator=(const CSkinManager&) = delete;

    // Rebuilds the lists from the program's skin folder, then the user's; true when either
    // held a skin.
    bool RescanSkins();
    // The names of all known skins, in the order they were found.
    const wxArrayString& GetAllSkins() const { return m_SkinsNames; }
    // The skin's path (exact name), or empty.
    wxString GetSkinPath(const wxString& strSkinName) const;
    // A new description of the skin, owned by the caller; null for an unknown name or a skin
    // that does not load.
    SkinInfo* GetSkinInfo(const wxString& strSkinName);
    // A new, not yet loaded skin object for the path, owned by the caller; null when the path
    // names no kind of skin.
    CSkin* CreateSkin(const wxString& strSkinPath, const wxString& strSkinName);
    // Removes the skin's file (the archive, the folder's "skin.xml" or the INI file); the name
    // stays listed until the next rescan.
    bool DeleteSkin(const wxString& strSkinName);

    // One folder of the scan; true when it held a skin (at any depth).
    bool RescanSkins(const wxString& strFolder);
    // The cached description of a zipped skin while its archive is unchanged, else null.
    SkinInfo* CheckSkinInfo(const wxString& strSkinPath, const wxString& strSkinName);
    // Writes the description of a zipped skin to the cache; other skins are never cached.
    void CacheSkinInfo(const wxString& strSkinPath, const wxString& strSkinName, const SkinInfo* pInfo);

    // Builds the skin set of the active list: every named skin loaded once, its windows made in
    // the list's order. Falls back to the first installed skin (telling the user and saving the
    // new list) when the list names none or no window. Null when no window could be made. The
    // records stay the caller's.
    SkinData* LoadSkin(const CSkinConfigArray& arraySkinsOrig);

    // Loads and runs in the state every file of the folder whose name contains ".lua", in the
    // order of their names, as text chunks under the state's watchdog. A script that cannot be
    // read, loaded or run is logged as an error and skipped. False only when the folder cannot
    // be opened.
    bool ReadCommonScripts(lua_State* L, const wxString& strPath);

    // The sorted names of the state's global functions a hotkey may call ("Hotkey_" names).
    static wxArrayString GetHotkeyFunctions(lua_State* L);

private:
    // The scan of one folder, remembering the real paths already walked so that a link back
    // into an enclosing folder cannot make it recurse without end.
    bool ScanFolder(const wxString& strFolder, std::set<wxString>& visited);
    void AddSkin(const wxString& strName, const wxString& strPath, const char* foundLine, bool bReplaceIfNewer,
                 bool bLogPath = false);
    int FindSkin(const wxString& strName) const;
    static wxString CacheFilePath();
    static bool IsCached(const wxString& strSkinPath);

    wxArrayString m_SkinsNames;
    wxArrayString m_SkinsPaths;
};
