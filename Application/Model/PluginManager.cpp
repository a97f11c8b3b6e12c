#include "Application/Model/PluginManager.h"

#include <wx/config.h>

#include "Application/Core/Log.h"

namespace
{
struct BuiltInType
{
    const char* name;
    const char* displayName;
    int version;
    int eventFlags;
    int taskFlags;
};

// The built-in source types in table order. Versions are major << 28 | minor << 16 | build.
const BuiltInType c_BuiltInTypes[] = {
    {"iCalendar Format", "", 0x100F00BC, 0x900042F, 0x900244F},
    {"Google Tasks", "", 0x100400BC, 0, 0x6F3F943},
    {"Google Calendar (v3)", "", 0x100500BC, 0x5000423, 0},
    {"Network Shared Calendar", "", 0x100D00BC, 0x1000423, 0x1002443},
    {"Remember The Milk", "", 0x100700BC, 0, 0x6A0243},
    {"Comma Separated Values", "", 0x100300BC, 0x8C, 0x8C},
    {"Toodledo", "", 0x100600BC, 0, 0x5EAE243},
    {"CalDAV Calendar", "", 0x100800BC, 0x1000423, 0x1002443},
    {"Office365", "Office365 Calendar", 0x100500BC, 0x4080023, 0},
    {"Microsoft To Do", "", 0x100000BC, 0, 0x6EB2243},
};

const char* const c_Author = "The Toskavelin developers";

const BuiltInType* FindBuiltInType(const wxString& strName)
{
    for (const BuiltInType& type : c_BuiltInTypes)
    {
        if (strName == type.name)
            return &type;
    }
    return nullptr;
}
}   // namespace

CPluginManager::CPluginManager() = default;

CPluginManager::~CPluginManager()
{
    Clear();
}

void CPluginManager::Clear()
{
    m_AllPlugins.clear();
}

bool CPluginManager::RescanPlugins()
{
    Clear();
    for (const BuiltInType& type : c_BuiltInTypes)
    {
        auto description = std::make_unique<PluginDescription>();
        description->name = type.name;
        description->displayName = type.displayName;
        description->author = c_Author;
        description->version = type.version;
        description->eventSupportFlags = type.eventFlags;
        description->taskSupportFlags = type.taskFlags;
        m_AllPlugins.push_back(std::move(description));
    }
    return true;
}

PluginDescription* CPluginManager::FindPlugin(const wxString& strName) const
{
    for (const auto& plugin : m_AllPlugins)
    {
        if (plugin->name == strName)
            return plugin.get();
    }
    return nullptr;
}

int CPluginManager::GetPluginEventSupportFlags(const wxString& strName) const
{
    const PluginDescription* plugin = FindPlugin(strName);
    return plugin ? plugin->eventSupportFlags : 0;
}

int CPluginManager::GetPluginTaskSupportFlags(const wxString& strName) const
{
    const PluginDescription* plugin = FindPlugin(strName);
    return plugin ? plugin->taskSupportFlags : 0;
}

CCalendarHandler* CPluginManager::CreateCalendarHandler(const wxString& strPluginName,
                                                        const wxString& strHandlerName) const
{
    if (!FindPlugin(strPluginName))
        return nullptr;
    auto it = m_Constructors.find(strPluginName);
    if (it == m_Constructors.end() || !it->second)
    {
        CLog::WarningArgs("The calendar type \"%s\" is not built yet; calendar \"%s\" is not created",
                          strPluginName, strHandlerName);
        return nullptr;
    }
    return it->second(wxConfigBase::Get(true), strHandlerName, strPluginName);
}

void CPluginManager::RegisterHandlerConstructor(const wxString& strPluginName, CHandlerConstructor constructor)
{
    if (constructor)
        m_Constructors[strPluginName] = constructor;
    else
        m_Constructors.erase(strPluginName);
}

bool CPluginManager::IsBuiltInType(const wxString& strName)
{
    return FindBuiltInType(strName) != nullptr;
}

int CPluginManager::GetBuiltInEventSupportFlags(const wxString& strName)
{
    const BuiltInType* type = FindBuiltInType(strName);
    return type ? type->eventFlags : 0;
}

int CPluginManager::GetBuiltInTaskSupportFlags(const wxString& strName)
{
    const BuiltInType* type = FindBuiltInType(strName);
    return type ? type->taskFlags : 0;
}
