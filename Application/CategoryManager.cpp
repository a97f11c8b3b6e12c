/*
 * The constructor body only writes a debug log line; the destructor body is empty.
 */
#include "CategoryManager.h"

#include "Log.h"

CCategoryManager::CCategoryManager()
{
    CLog::Debug("CCategoryManager: categories are not built yet");
}

CCategoryManager::~CCategoryManager()
{
}
