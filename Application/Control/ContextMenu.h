#pragma once
// CContextMenu: the context menus of the windows and the tray icon. Menus are not built yet;
// only the clean-up of their shared state at shutdown is called.

class CContextMenu
{
public:
    // Releases the cached menu icons.
    static void Cleanup();
};
