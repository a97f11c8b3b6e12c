/*
 * The constructor writes one debug line; the destructor's body is empty.
 */
#include "WindowManager.h"

#include "Log.h"

CWindowManager::CWindowManager()
{
    CLog::Debug("CWindowManager: window positions are not built yet");
}

CWindowManager::~CWindowManager()
{
}
