#include "Application/Windows/WindowContainer.h"

#include "Application/Core/Log.h"

CWindowContainer::CWindowContainer(const wxString& skinName, const wxString& id) : m_SkinName(skinName), m_ID(id)
{
}

bool CWindowContainer::SetLuaEventHandler(int ref, int index, const wxString& data)
{
    if (index >= c_EventCount)
    {
        CLog::WarningArgs("The event id (%i) is larger than maximum (%i)", index, c_EventCount);
        return false;
    }
    if (index < 0)
    {
        CLog::WarningArgs("The event id (%i) is larger than maximum (%i)", index, c_EventCount);
        return false;
    }
    m_LuaHandlers[index].callback = ref;
    m_LuaHandlers[index].data = data;
    return true;
}

CWindowContainer::LuaEventHandler CWindowContainer::GetLuaEventHandler(int index) const
{
    if (index < 0 || index >= c_EventCount)
        return LuaEventHandler();
    return m_LuaHandlers[index];
}
