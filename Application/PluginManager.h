#pragma once
// CPluginManager: the table of calendar source types. It is not built yet: it exists so that start-up and shutdown keep their order.

class CPluginManager
{
public:
    CPluginManager();
    ~CPluginManager();
};
