#include "Application/SkinReaders/SkinManager.h"

#include <algorithm>

#include <lua.hpp>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "Application/Core/Log.h"
#include "Application/Model/ScriptState.h"
#include "Application/Skins/Skin.h"

SkinData::~SkinData()
{
    for (auto& entry : skins)
        delete entry.second;
}

CSkinManager::CSkinManager()
{
    CLog::Debug("CSkinManager: skins are not built yet");
}

CSkinManager::~CSkinManager()
{
}

bool CSkinManager::ReadCommonScripts(lua_State* L, const wxString& strPath)
{
    if (!L || !wxDirExists(strPath))
        return false;
    wxArrayString files;
    {
        wxLogNull quiet;
        wxDir::GetAllFiles(strPath, &files, "*.lua*", wxDIR_FILES);
    }
    std::sort(files.begin(), files.end());
    bool allRan = true;
    for (const wxString& path : files)
    {
        wxFFile file;
        std::string text;
        {
            wxLogNull quiet;
            if (file.Open(path, "rb"))
            {
                const wxFileOffset length = file.Length();
                text.resize(length > 0 ? static_cast<size_t>(length) : 0);
                if (length > 0 && file.Read(text.data(), text.size()) != text.size())
                    text.clear();
            }
        }
        if (!file.IsOpened())
        {
            CLog::ErrorArgs("Unable to read the script %s", path);
            allRan = false;
            continue;
        }
        CLog::DebugArgs("Running the script %s", path);
        // Stack effect: none. A text chunk only: a binary chunk in a script folder is refused.
        const std::string chunkName = "@" + std::string(path.utf8_str());
        int result = luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t");
        if (result == LUA_OK)
            result = CScriptState::ProtectedCall(L, 0, 0);
        if (result != LUA_OK)
        {
            const char* message = lua_tostring(L, -1);
            CLog::ErrorArgs("Unable to run the script %s: %hs", path, message ? message : "(no message)");
            lua_pop(L, 1);
            allRan = false;
        }
    }
    return allRan;
}
