#pragma once
// CSkinManager: finds, caches and loads the skins. Skins are not built yet: the manager exists
// so that start-up and shutdown keep their order, and loads nothing.

// The live objects of the loaded skins, owned by the application object. It holds nothing
// until skins are loaded.
struct SkinData
{
};

class CSkinManager
{
public:
    CSkinManager();
    ~CSkinManager();
};
