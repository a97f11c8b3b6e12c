/*
 * Construction writes one debug line and destruction does nothing.
 */
#include "Application/Skins/SkinManager.h"

#include "Application/Core/Log.h"

CSkinManager::CSkinManager()
{
    CLog::Debug("CSkinManager: skins are not built yet");
}

CSkinManager::~CSkinManager()
{
}
