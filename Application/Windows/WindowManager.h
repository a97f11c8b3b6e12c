#pragma once
// CWindowManager: the store of the desktop windows' positions ("windows.ini"). Desktop windows
// are not built yet: the store exists so that start-up and shutdown keep their order.

class CWindowManager
{
public:
    CWindowManager();
    ~CWindowManager();
};
