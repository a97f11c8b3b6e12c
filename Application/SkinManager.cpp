/*
 * Only writes a debug message on construction; destruction does nothing further.
 */
#include "SkinManager.h"

#include "Log.h"

CSkinManager::CSkinManager()
{
    CLog::Debug("CSkinManager: skins are not built yet");
}

CSkinManager::~CSkinManager()
{
}
