#include "Application/Control/ContextMenu.h"

#include "Application/Core/Log.h"

void CContextMenu::Cleanup()
{
    CLog::Debug("CContextMenu::Cleanup: menus are not built yet");
}
