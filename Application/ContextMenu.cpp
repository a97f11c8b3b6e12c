/*
 * Clean-up frees nothing; it only leaves a debug line.
 */
#include "ContextMenu.h"

#include "Log.h"

void CContextMenu::Cleanup()
{
    CLog::Debug("CContextMenu::Cleanup: menus are not built yet");
}
