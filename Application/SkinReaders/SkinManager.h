#pragma once
// CSkinManager: finds, caches and loads the skins. Skins are not built yet: the manager exists
// so that start-up and shutdown keep their order, loads no skin, and runs the common scripts.

#include <map>

#include <wx/string.h>

class CSkin;
struct lua_State;

// The live objects of the loaded skins, owned by the application object. Of them only the
// skins by name exist yet; deleting the record deletes them.
struct SkinData
{
    SkinData() = default;
    ~SkinData();
    SkinData(const SkinData&) = delete;
    SkinData& operator=(const SkinData&) = delete;

    std::map<wxString, CSkin*> skins;   // by skin name, exact case; owned
};

class CSkinManager
{
public:
    CSkinManager();
    ~CSkinManager();

    // Loads and runs in the state every file of the folder whose name contains ".lua", in the
    // order of their names, as text chunks under the state's watchdog. A script that cannot be
    // read, loaded or run is logged as an error and skipped. False when the folder does not
    // exist or a script failed.
    bool ReadCommonScripts(lua_State* L, const wxString& strPath);
};
