#include "Application/Windows/WindowManager.h"

#include "Application/Core/Log.h"

CWindowManager::CWindowManager()
{
    CLog::Debug("CWindowManager: window positions are not built yet");
}

CWindowManager::~CWindowManager()
{
}
