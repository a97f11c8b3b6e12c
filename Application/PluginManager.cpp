/*
 * Construction writes one debug line to the log; destruction does nothing.
 */
#include "PluginManager.h"

#include "Log.h"

CPluginManager::CPluginManager()
{
    CLog::Debug("CPluginManager: the calendar source types are not built yet");
}

CPluginManager::~CPluginManager()
{
}
