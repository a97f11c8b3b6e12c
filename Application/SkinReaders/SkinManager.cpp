/*
 * Finds the installed skins, describes them for the user, and turns the stored skin and window
 * records into live windows. RescanSkins fills two parallel arrays of names and paths, and the
 * lookups by name go through them, so a scan has to come first. CreateSkin picks the reader from
 * the path's ending; GetSkinInfo puts a cache file in front of it for archives. LoadSkin makes
 * each skin once, falls back to the first usable skin when the records lead nowhere, and returns
 * everything in one SkinData that the caller owns. Two further functions run shared Lua scripts
 * and list hotkey functions.
 */
#include "Application/SkinReaders/SkinManager.h"

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <lua.hpp>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/tokenzr.h>

#include "Application/Core/Log.h"
#include "Application/Model/ScriptState.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinIni.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
const char* const c_CacheFile = "skincache.ini";
// Stands in for the empty window id of skin-wide variables, since a settings group needs a name.
// CacheSkinInfo writes it and CheckSkinInfo turns it back into an empty id.
const char* const c_GlobalWindow = "<GLOBAL>";

// A skin's name becomes a settings group and is shown to the user: it must be a plain name.
bool IsPlainName(const wxString& name)
{
    // A slash would split the settings path into nested groups, and ".." would climb out of the
    // skin's group. "Clock" passes; "a/b" and an empty name do not.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == wxString::npos;
}

// A and B become "A;B", and an empty list gives an empty text. Entries must not hold a semicolon
// themselves, or SplitList would return them in pieces.
wxString JoinList(const wxArrayString& list)
{
    wxString joined;
    for (size_t i = 0; i < list.size(); ++i)
        joined << (i ? ";" : "") << list[i];
    return joined;
}

wxArrayString SplitList(const wxString& text)
{
    // This mode drops empty tokens, so an empty text gives an empty list and not a list with one
    // empty name.
    return wxStringTokenize(text, ";", wxTOKEN_STRTOK);
}

// The archive's size (its low 32 bits) and modification time in seconds; false when the file
// cannot be asked.
bool ArchiveStamp(const wxString& path, unsigned long& size, long& modified)
{
    wxLogNull quiet;
    const wxULongLong length = wxFileName::GetSize(path);
    if (length == wxInvalidSize)
        return false;
    const time_t time = wxFileModificationTime(path);
    if (time == static_cast<time_t>(-1))
        return false;
    // Only compared with a stamp taken the same way, so the cut does no harm to the match: an
    // archive of 4294967306 bytes is stored as 10 and also compared as 10.
    size = static_cast<unsigned long>(length.GetLo());
    modified = static_cast<long>(time);
    return true;
}

// Gives -1 for a file that cannot be asked, which makes it older than any ordinary file when
// AddSkin compares times.
time_t ModificationTime(const wxString& path)
{
    wxLogNull quiet;
    return wxFileModificationTime(path);
}

bool EndsWithNoCase(const wxString& text, const wxString& end)
{
    // The length test comes first, so a text shorter than the ending cannot match. Case is
    // ignored: "Clock.QXSKIN" ends with "qxskin".
    return text.length() >= end.length() && text.Right(end.length()).IsSameAs(end, false);
}
}   // namespace

CCategorySkinArray GetCategorySkins(const SkinData* pData)
{
    CCategorySkinArray result;
    if (!pData)
        return result;
    // LoadSkin stores a null entry for a skin that failed to load, so the pointer has to be
    // tested.
    for (const auto& [name, skin] : pData->skins)
        if (skin)
            result.push_back({name, skin->GetCategoryAppearances().GetAllCategoryNames()});
    return result;
}

SkinData::~SkinData()
{
    // The windows go before the skins that made them.
    delete tooltip;
    tooltip = nullptr;
    delete alarm;
    alarm = nullptr;
    delete today;
    today = nullptr;
    // The vector and the single pointers own their windows. Skins that failed to load are null
    // entries in the map, and deleting null does nothing.
    for (CWindowContainer* window : windows)
        delete window;
    windows.clear();
    for (auto& entry : skins)
        delete entry.second;
}

CSkinManager::CSkinManager()
{
}

CSkinManager::~CSkinManager()
{
}

// The result tells only whether the folder could be read. A script that fails to load or run is
// logged and the next one still runs, so true does not mean that all succeeded.
bool CSkinManager::ReadCommonScripts(lua_State* L, const wxString& strPath)
{
    wxDir dir;
    {
        wxLogNull quiet;
        if (!L || !wxDirExists(strPath) || !dir.Open(strPath))
            return false;
    }
    CLog::DebugArgs("Scanning folder for scripts: %s", strPath);
    // In the order of their names, so that every start runs them alike.
    wxArrayString names;
    wxString name;
    // All names are collected before the first script runs, so a script that adds or removes files
    // does not disturb the walk.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if (name.Contains(".lua"))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    // Brings the path to a form that ends in one separator, whether or not the caller's text had
    // it.
    const wxString folder = wxFileName::DirName(strPath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    for (const wxString& file : names)
    {
        CLog::DebugArgs("Found file: %s", file);
        const wxString path = folder + file;
        wxFFile input;
        std::string text;
        bool read = false;
        {
            wxLogNull quiet;
            if (input.Open(path, "rb"))
            {
                const wxFileOffset length = input.Length();
                // An empty file counts as read: 0 bytes were asked for and 0 came. A failed length
                // query is negative, which gives an empty buffer and leaves read false.
                text.resize(length > 0 ? static_cast<size_t>(length) : 0);
                read = length >= 0 && input.Read(text.data(), text.size()) == text.size();
            }
        }
        // Stack effect: none. A text chunk only: a binary chunk in a script folder is refused.
        const std::string chunkName = "@" + std::string(path.fn_str());
        // The "@" before the path makes Lua show the name as a file in its messages. When the file
        // was not read, Lua is not called and nothing is pushed; the error code only leads into
        // the branch below.
        int result = read ? luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") : LUA_ERRFILE;
        if (result != LUA_OK)
        {
            CLog::ErrorArgs("Unable to load script \"%s\"\n%s", file,
                            read ? CScriptState::ErrorText(L) : wxString("the file cannot be read"));
            // Only a failed load leaves a message on the stack. Popping after a failed read would
            // remove a value that belongs to the caller.
            if (read)
                lua_pop(L, 1);
            continue;
        }
        CLog::DebugArgs("Running the script %s", path);
        // The loaded chunk is called with no arguments and no results. Success leaves the stack as
        // it was, while failure leaves one message, popped after it is logged.
        if (CScriptState::ProtectedCall(L, 0, 0) != LUA_OK)
        {
            CLog::ErrorArgs("Unable to parse script \"%s\": %s", file, CScriptState::ErrorText(L));
            lua_pop(L, 1);
        }
    }
    return true;
}

wxArrayString CSkinManager::GetHotkeyFunctions(lua_State* L)
{
    wxArrayString names;
    if (!L)
        return names;
    // Stack effect: none.
    lua_pushglobaltable(L);
    // The nil is the start key. From here the table lies at -2, below the current key, which is
    // where lua_next expects it.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        // Only string keys: lua_tostring would turn a number key into a string in place.
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            const char* key = lua_tostring(L, -2);
            // Seven is the length of "Hotkey_". The name alone decides; the value's type is not
            // looked at.
            if (std::strncmp(key, "Hotkey_", 7) == 0)
                names.push_back(wxString::FromUTF8(key));
        }
        // Pops the value and keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    // The last lua_next has already removed the key, so only the global table is left to pop.
    lua_pop(L, 1);
    // Lua walks a table in no fixed order; sorting gives the caller the same list each time.
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Discovery ------------------------------------------------------------------------------

bool CSkinManager::RescanSkins()
{
    wxStopWatch watch;
    // Entry i of one array belongs to entry i of the other, so both are always cleared and filled
    // together.
    m_SkinsNames.clear();
    m_SkinsPaths.clear();
    CSkinContext& context = CSkinContext::Get();
    // The results are stored first and joined at the end: with the calls inside the "or", a hit in
    // the program folder would skip the user's folder. The program folder goes first, so the
    // user's skins are the ones that can replace an entry.
    const bool program = RescanSkins(context.GetPath(PATH_SKINS_PROGRAM));
    const bool user = RescanSkins(context.GetPath(PATH_SKINS_CONFIG));
    CLog::DebugArgs("Rescanning the skins took %i ms", static_cast<int>(watch.Time()));
    return program || user;
}

bool CSkinManager::RescanSkins(const wxString& strFolder)
{
    // Each of the two roots starts with an empty set, so folders are remembered only within one
    // tree.
    std::set<wxString> visited;
    return ScanFolder(strFolder, visited);
}

// Returns true if at least one skin lies somewhere below the folder, which also tells the calling
// level whether to report the folder as not being a skin.
bool CSkinManager::ScanFolder(const wxString& strFolder, std::set<wxString>& visited)
{
    CLog::DebugArgs("Scanning folder for skins: %s", strFolder);
    if (strFolder.empty() || !wxDirExists(strFolder))
        return false;
    // A folder reached again through a link is not walked twice.
    char* real = realpath(strFolder.fn_str(), nullptr);
    // If the real path cannot be found, the given path serves as the mark. realpath allocates its
    // result, hence the free, which accepts null.
    const wxString realPath = real ? wxString(real, wxConvFile) : strFolder;
    free(real);
    if (!visited.insert(realPath).second)
        return false;

    wxDir dir;
    {
        wxLogNull quiet;
        if (!dir.Open(strFolder))
            return false;
    }
    wxFileName base = wxFileName::DirName(strFolder);
    const wxString folder = base.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);

    bool found = false;
    wxString entry;
    // Hidden entries are included. "." and ".." are not returned without their own flag, so the
    // walk does not step back up.
    bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    while (more)
    {
        const wxString full = folder + entry;
        const bool isFolder = wxDirExists(full);
        bool isSkin = false;
        if (!isFolder && wxFileName(entry).GetExt().IsSameAs("qxskin", false))
        {
            const wxString name = wxFileName(entry).GetName();
            if (IsPlainName(name))
            {
                AddSkin(name, full, "Found skin: %s", true);
                isSkin = true;
            }
        }
        else if (isFolder && wxFileExists(full + "/skin.xml"))
        {
            // The part after the last dot is dropped, as for an archive: a folder "Clock.qxskin"
            // is named "Clock", the same as the archive. A folder such as ".old" yields an empty
            // name and is refused.
            const wxString name = entry.Find('.', true) == wxNOT_FOUND ? entry : entry.BeforeLast('.');
            if (IsPlainName(name))
            {
                AddSkin(name, full + "/skin.xml", "Found uncompressed skin: %s", false);
                isSkin = true;
            }
        }
        else if (isFolder)
        {
            wxDir inner;
            bool opened = false;
            {
                wxLogNull quiet;
                opened = inner.Open(full);
            }
            if (opened)
            {
                wxString ini;
                bool moreIni = inner.GetFirst(&ini, "*.ini", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
                while (moreIni)
                {
                    // Each ini file is a skin of its own, for example "Retro:blue.ini" for
                    // blue.ini in the folder Retro, so one folder can hold several variants.
                    AddSkin(entry + ":" + ini, full + "/" + ini, "Found legacy skin: %s", false, true);
                    isSkin = true;
                    moreIni = inner.GetNext(&ini);
                }
            }
            // The scan goes deeper only if the folder gave no skin itself. Subfolders of a skin,
            // with its pictures for instance, are therefore not searched.
            if (!isSkin)
                isSkin = ScanFolder(full, visited);
        }
        if (isSkin)
            found = true;
        else
            CLog::ErrorArgs("File/folder \"%s\" is not a Toskavelin skin.", full);
        more = dir.GetNext(&entry);
    }
    return found;
}

// Compares the whole name, case included, and gives the first match or -1. AddSkin relies on it to
// keep names unique.
int CSkinManager::FindSkin(const wxString& strName) const
{
    for (size_t i = 0; i < m_SkinsNames.size(); ++i)
        if (m_SkinsNames[i] == strName)
            return static_cast<int>(i);
    return -1;
}

void CSkinManager::AddSkin(const wxString& strName, const wxString& strPath, const char* foundLine,
                           bool bReplaceIfNewer, bool bLogPath)
{
    // One name keeps one path. A folder or ini skin found later replaces the earlier path whatever
    // its age, while an archive has to be newer.
    const int index = FindSkin(strName);
    if (index < 0)
    {
        CLog::DebugArgs(foundLine, bLogPath ? strPath : strName);
        m_SkinsNames.push_back(strName);
        m_SkinsPaths.push_back(strPath);
        return;
    }
    CLog::DebugArgs("The skin is already in the list: %s", strName);
    // A zipped skin takes over only when it is newer; on equal times the one found first stays.
    if (!bReplaceIfNewer || ModificationTime(strPath) > ModificationTime(m_SkinsPaths[index]))
        m_SkinsPaths[index] = strPath;
}

wxString CSkinManager::GetSkinPath(const wxString& strSkinName) const
{
    const int index = FindSkin(strSkinName);
    return index < 0 ? wxString() : m_SkinsPaths[index];
}

// The caller owns the result, and null means an unknown ending. Only the path's end is looked at;
// whether the file can be read shows later, in LoadSkin.
CSkin* CSkinManager::CreateSkin(const wxString& strSkinPath, const wxString& strSkinName)
{
    if (EndsWithNoCase(strSkinPath, "qxskin"))
        return new CSkinXML(strSkinPath, strSkinName, true);
    if (EndsWithNoCase(strSkinPath, "xml"))
        return new CSkinXML(strSkinPath, strSkinName, false);
    if (EndsWithNoCase(strSkinPath, "ini"))
        return new CSkinIni(strSkinPath, strSkinName);
    return nullptr;
}

// The caller owns the returned description. A match in the cache avoids opening the skin at all;
// otherwise the skin is made, loaded in the mode that LoadSkin(true) selects, and thrown away
// again.
SkinInfo* CSkinManager::GetSkinInfo(const wxString& strSkinName)
{
    CLog::DebugArgs("Info for skin: %s", strSkinName);
    const int index = FindSkin(strSkinName);
    if (index < 0)
    {
        CLog::WarningArgs("Unable to find skin: %s", strSkinName);
        return nullptr;
    }
    const wxString path = m_SkinsPaths[index];
    if (SkinInfo* cached = CheckSkinInfo(path, strSkinName))
        return cached;
    std::unique_ptr<CSkin> skin(CreateSkin(path, strSkinName));
    if (!skin)
        return nullptr;
    SkinInfo* info = nullptr;
    if (skin->LoadSkin(true))
    {
        // The temporary skin is destroyed on return, so the description must not depend on it.
        info = skin->GetSkinInfo();
        if (info)
            CacheSkinInfo(path, strSkinName, info);
    }
    else
        CLog::WarningArgs("Loading the skin %s failed.", strSkinName);
    return info;
}

bool CSkinManager::DeleteSkin(const wxString& strSkinName)
{
    // The name and path stay in the arrays until the next RescanSkins, so indexes held by callers
    // do not shift.
    const int index = FindSkin(strSkinName);
    if (index < 0)
        return false;
    CLog::DebugArgs("Deleting: %s", m_SkinsPaths[index]);
    return wxRemoveFile(m_SkinsPaths[index]);
}

// ---- The description cache ------------------------------------------------------------------

wxString CSkinManager::CacheFilePath()
{
    // The file name is appended as it is, so the folder's path has to end with a separator.
    return CSkinContext::Get().GetPath(PATH_CONFIG) + c_CacheFile;
}

bool CSkinManager::IsCached(const wxString& strSkinPath)
{
    // Only an archive is covered by a single stamp. For a folder skin, a change in a picture would
    // not show in the size or time of skin.xml.
    return EndsWithNoCase(strSkinPath, "qxskin");
}

void CSkinManager::CacheSkinInfo(const wxString& strSkinPath, const wxString& strSkinName, const SkinInfo* pInfo)
{
    if (!pInfo || !IsCached(strSkinPath) || !IsPlainName(strSkinName))
        return;
    const wxString file = CacheFilePath();
    CLog::MessageArgs("Caching skin %s to file: %s", strSkinName, file);
    std::unique_ptr<wxFileConfig> config(CConfig::CreateFileConfig(file));
    if (!config)
        return;
    const wxString group = "/" + strSkinName;
    // The old entry goes first, or variables that a newer archive no longer has would stay in the
    // cache and be read back.
    config->DeleteGroup(group);
    unsigned long size = 0;
    long modified = 0;
    (void)ArchiveStamp(strSkinPath, size, modified);
    config->SetPath(group);
    config->Write("filemodified", modified);
    // Written as text because an unsigned value may not fit the signed long that the settings
    // store; CheckSkinInfo reads it back with ToULong.
    config->Write("filesize", wxString::Format("%lu", size));
    config->Write("version", pInfo->version);
    config->Write("author", pInfo->author);
    config->Write("email", pInfo->email);
    config->Write("homepage", pInfo->homepage);
    config->Write("screenshot", pInfo->screenshot);
    config->Write("comment", pInfo->comment);
    config->Write("history", pInfo->history);
    config->Write("windows", JoinList(pInfo->windows));
    config->Write("defaultWindows", JoinList(pInfo->defaultWindows));
    config->Write("installedAddons", JoinList(pInfo->installedAddons));
    config->Write("trayIconElements", JoinList(pInfo->trayIconElements));
    config->Write("support", pInfo->support);
    for (const auto& window : pInfo->variables)
    {
        // A variable Color of the whole skin Clock is stored under
        // /Clock/Variables/<GLOBAL>/Color.
        const wxString windowGroup = group + "/Variables/" + (window.first.empty() ? wxString(c_GlobalWindow) : window.first);
        for (const auto& entry : window.second)
        {
            const Variable& variable = entry.second;
            config->SetPath(windowGroup + "/" + entry.first);
            config->Write("hidden", variable.hidden ? 1 : 0);
            config->Write("skin", variable.skin);
            config->Write("window", variable.window);
            config->Write("name", variable.name);
            config->Write("defaultValue", variable.defaultValue);
            config->Write("value", variable.value);
            config->Write("values", variable.values);
            config->Write("description", variable.description);
            config->Write("type", variable.type);
        }
    }
    config->SetPath("/");
    if (!CConfig::SaveFileConfig(*config, file))
        CLog::ErrorArgs("Cannot write the skin cache %s", file);
}

// Null means "load the skin itself" and is not an error. Otherwise the caller owns a new
// description filled from the cache file.
SkinInfo* CSkinManager::CheckSkinInfo(const wxString& strSkinPath, const wxString& strSkinName)
{
    if (!IsCached(strSkinPath) || !IsPlainName(strSkinName))
        return nullptr;
    std::unique_ptr<wxFileConfig> config(CConfig::CreateFileConfig(CacheFilePath()));
    if (!config)
        return nullptr;
    const wxString group = "/" + strSkinName;
    config->SetPath(group);
    // A skin without an entry reads as time 0 and size 0, which do not match the stamp of an
    // ordinary archive.
    long cachedModified = config->ReadLong("filemodified", 0);
    unsigned long cachedSize = 0;
    if (!config->Read("filesize", "0").ToULong(&cachedSize))
        cachedSize = 0;
    unsigned long size = 0;
    long modified = 0;
    const bool stamped = ArchiveStamp(strSkinPath, size, modified);
    // The time must be equal, not just older or newer, so replacing an archive with an earlier one
    // also makes the entry stale.
    if (!stamped || size != cachedSize || modified != cachedModified || !config->HasGroup(group))
    {
        CLog::DebugArgs("\"%s\": The size (%i) and modified (%i) don't match with the cached values (%i and %i).",
                        strSkinName, static_cast<int>(size), static_cast<int>(modified),
                        static_cast<int>(cachedSize), static_cast<int>(cachedModified));
        return nullptr;
    }
    CLog::DebugArgs("Skin \"%s\": The size (%i) and modified (%i) match with the cached values.", strSkinName,
                    static_cast<int>(size), static_cast<int>(modified));
    auto info = new SkinInfo;
    info->version = config->Read("version", wxString());
    info->author = config->Read("author", wxString());
    info->email = config->Read("email", wxString());
    info->homepage = config->Read("homepage", wxString());
    info->screenshot = config->Read("screenshot", wxString());
    info->comment = config->Read("comment", wxString());
    info->history = config->Read("history", wxString());
    info->windows = SplitList(config->Read("windows", wxString()));
    info->defaultWindows = SplitList(config->Read("defaultWindows", wxString()));
    info->installedAddons = SplitList(config->Read("installedAddons", wxString()));
    info->trayIconElements = SplitList(config->Read("trayIconElements", wxString()));
    info->support = static_cast<int>(config->ReadLong("support", 0));

    const wxString variablesGroup = group + "/Variables";
    if (config->HasGroup(variablesGroup))
    {
        config->SetPath(variablesGroup);
        // The window names are collected first because the loop below changes the config's current
        // path, and the enumeration works on that path. The same goes for the variable names.
        wxArrayString windows;
        wxString window;
        long cookie = 0;
        for (bool more = config->GetFirstGroup(window, cookie); more; more = config->GetNextGroup(window, cookie))
            windows.push_back(window);
        for (const wxString& windowName : windows)
        {
            const wxString windowId = windowName == c_GlobalWindow ? wxString() : windowName;
            config->SetPath(variablesGroup + "/" + windowName);
            wxArrayString names;
            wxString name;
            long inner = 0;
            for (bool more = config->GetFirstGroup(name, inner); more; more = config->GetNextGroup(name, inner))
                names.push_back(name);
            for (const wxString& variableName : names)
            {
                config->SetPath(variablesGroup + "/" + windowName + "/" + variableName);
                Variable variable;
                variable.hidden = config->ReadBool("hidden", false);
                variable.skin = config->Read("skin", wxString());
                variable.window = config->Read("window", wxString());
                variable.name = config->Read("name", wxString());
                variable.defaultValue = config->Read("defaultValue", wxString());
                variable.value = config->Read("value", wxString());
                variable.values = config->Read("values", wxString());
                variable.description = config->Read("description", wxString());
                variable.type = config->Read("type", wxString());
                // The keys come from the group names, with the global marker turned back into an
                // empty id, so the map has the same shape as the one that was cached.
                info->variables[windowId][variableName] = variable;
            }
        }
    }
    return info;
}

// ---- Loading the active skins ---------------------------------------------------------------

SkinData* CSkinManager::LoadSkin(const CSkinConfigArray& arraySkinsOrig)
{
    wxStopWatch watch;
    CWindowContext& context = CWindowContext::Get();
    const CConfig& settings = context.GetSettings();

    // Plain pointers into either the caller's array or fallbackRecords, both of which last until
    // the end of the call. Null records are left out here, so later loops need no test.
    std::vector<const SkinConfig*> records;
    for (const auto& record : arraySkinsOrig)
        if (record)
            records.push_back(record.get());
    // Records made by the fallback; they go at the end of the call.
    CSkinConfigArray fallbackRecords;

    wxString chosenSkin;
    bool named = false;
    // One record with an installed skin is enough to avoid the fallback; records with unknown
    // skins are then logged and passed over further down.
    for (const SkinConfig* record : records)
        if (FindSkin(record->skin) >= 0)
        {
            chosenSkin = record->skin;
            named = true;
            break;
        }
    if (!named && !m_SkinsNames.empty())
        chosenSkin = m_SkinsNames[0];

    bool definesWindow = false;
    if (named)
    {
        // A tooltip or alarm alone gives the user nothing to see, and a tray icon counts only if
        // the settings show it. With the tray icon switched off, the records Tooltip, Alarm and
        // TrayIcon together define no window.
        for (const SkinConfig* record : records)
        {
            if (record->window == "TrayIcon" ? settings.ShowTrayIcon.GetValue()
                                             : record->window != "Tooltip" && record->window != "Alarm")
            {
                definesWindow = true;
                break;
            }
        }
    }

    if (records.empty() || !named || !definesWindow)
    {
        wxString text;
        if (records.empty())
            text = _("Unable to find active skins.\nClick OK to load the first available skin.");
        else if (!named)
            text = _("The skin doesn't exist.\nClick OK to load the first available skin.");
        else
            text = _("The skin doesn't have any active windows.\nThe default windows are used instead.");
        (void)context.ShowMessage(text, "Toskavelin", wxOK | wxCENTRE);
        // All records are dropped, even valid ones such as a lone tooltip, because the fallback
        // adds the special windows itself.
        records.clear();
        if (m_SkinsNames.empty())
            return nullptr;
        // Without a skin named, the first skin that can be made and described: a broken one
        // would leave no window at all.
        std::unique_ptr<SkinInfo> info;
        // A named skin gets one try, as the loop is not meant to change it. Otherwise the names
        // are tried in turn: if the first of three cannot be described, the second is asked, and
        // the loop ends once info is set.
        for (size_t i = 0; !info && i < (named ? 1 : m_SkinsNames.size()); ++i)
        {
            if (!named)
            {
                chosenSkin = m_SkinsNames[i];
                // Made only to see whether the path has a reader and destroyed at once;
                // GetSkinInfo makes its own.
                if (!std::unique_ptr<CSkin>(CreateSkin(m_SkinsPaths[i], chosenSkin)))
                    continue;
            }
            info.reset(GetSkinInfo(chosenSkin));
        }
        if (info)
        {
            auto add = [&](const wxString& window) {
                auto record = std::make_unique<SkinConfig>();
                record->skin = chosenSkin;
                record->window = window;
                // The pointer is taken before the record moves into fallbackRecords. It stays
                // valid when that array grows, since only the owners are moved.
                records.push_back(record.get());
                fallbackRecords.push_back(std::move(record));
            };
            // Added without asking whether the skin has them: the Create calls below return null
            // for a missing one, and nothing is stored.
            for (const char* special : {"Alarm", "Tooltip", "TrayIcon", "Today"})
                add(special);
            // A skin that names no default windows gets all its windows.
            for (const wxString& window : info->defaultWindows.empty() ? info->windows : info->defaultWindows)
                add(window);
            // Saved so that the next load can start from these records without showing the message
            // again.
            if (CConfig* config = context.GetConfig())
                config->SaveActiveSkins(fallbackRecords);
        }
    }

    auto data = std::make_unique<SkinData>();
    bool trayIconSet = false;
    for (const SkinConfig* record : records)
    {
        CSkin* skin = nullptr;
        auto known = data->skins.find(record->skin);
        // Several records usually name the same skin. It is loaded for the first and shared by the
        // rest, so their windows use the same elements.
        if (known == data->skins.end())
        {
            std::unique_ptr<CSkin> made;
            bool ok = false;
            const wxString path = GetSkinPath(record->skin);
            if (!path.empty())
                made.reset(CreateSkin(path, record->skin));
            if (made)
            {
                // The order matters: the elements are read only from a skin that loaded, and the
                // colours only after the elements. A failure in the colours is ignored, while one
                // in the first two steps discards the skin.
                if (!made->LoadSkin(false))
                    CLog::ErrorArgs("Loading of skin \"%s\" failed.", record->skin);
                else if (!made->ReadElements())
                    CLog::ErrorArgs("Reading elements of skin \"%s\" failed.", record->skin);
                else
                {
                    (void)made->ReadColors();
                    CLog::DebugArgs("Skin \"%s\" read ok.", record->skin);
                    ok = true;
                }
            }
            if (!ok)
            {
                CLog::ErrorArgs("Initialization of skin \"%s\" failed.", record->skin);
                made.reset();
            }
            skin = made.release();
            // A failed skin is stored as null, so later records that name it are skipped without
            // loading and logging it again. From here on the map owns the skin.
            data->skins[record->skin] = skin;
        }
        else
            skin = known->second;
        if (!skin)
            continue;

        CLog::DebugArgs("Creating window \"%s\".", record->window);
        if (record->window == "Alarm")
        {
            if (CWindowAlarm* alarm = skin->CreateAlarm())
            {
                // The old window is deleted only once a new one exists. With two alarm records the
                // later one wins, unless its skin has no alarm; Today and Tooltip follow the same
                // rule.
                delete data->alarm;
                data->alarm = alarm;
            }
        }
        else if (record->window == "Today")
        {
            if (CWindowContainer* today = skin->CreateToday())
            {
                delete data->today;
                data->today = today;
            }
        }
        else if (record->window == "Tooltip")
        {
            if (CWindowTooltip* tooltip = skin->CreateTooltip())
            {
                delete data->tooltip;
                data->tooltip = tooltip;
            }
        }
        else if (record->window == "TrayIcon")
        {
            if (CTrayIcon* trayIcon = context.GetTrayIcon())
                skin->InitializeTrayIcon(*trayIcon);
            // Set even if there is no tray icon object at the moment, so a record for it always
            // keeps the default icon from being used.
            trayIconSet = true;
        }
        else if (CWindowContainer* window = skin->CreateWindow(record->window))
            data->windows.push_back(window);
    }

    // Without a tray record the first skin in the map supplies the icon, provided it loaded.
    if (!trayIconSet && !data->skins.empty() && data->skins.begin()->second)
        context.SetDefaultTrayIcon(*data->skins.begin()->second);

    // Only ordinary windows count. If there are none, the reset also destroys the alarm, tooltip,
    // Today window and all skins, and the caller gets null.
    if (data->windows.empty())
    {
        CLog::Error("The skin doesn't contain any windows.");
        data.reset();
    }
    CLog::DebugArgs("Loading the skin took %i ms", static_cast<int>(watch.Time()));
    return data.release();
}
