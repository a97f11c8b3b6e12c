#pragma once
// CPluginManager: the table of calendar source types. It lists the ten built-in types with their
// names, versions and capability flags (SupportFlags.h) and creates the calendar handler of a
// type by its name.
//
// The handler classes live in the sources library, which builds on this one, so the table does
// not name them: start-up hands the table one constructor per source type that is built
// (RegisterHandlerConstructor), and a type without one is listed but cannot be created yet.
//
// GUI thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class CCalendarHandler;
class wxConfigBase;

// One source type.
struct PluginDescription
{
    wxFileName path;           // empty for every built-in type
    wxString name;             // the key of calendars, settings groups and the handler factory
    wxString displayName;      // the label shown instead of name; empty when name is shown
    wxString author;
    wxString description;      // empty for every built-in type
    int version = 0;           // bits 28-31 major, 16-23 minor, 0-15 build
    int eventSupportFlags = 0; // SUPPORT_* bits for events; 0 when the type holds no events
    int taskSupportFlags = 0;  // SUPPORT_* bits for tasks; 0 when the type holds no tasks
};

typedef std::vector<std::unique_ptr<PluginDescription>> CPluginArray;

// Makes the handler of one source type: the settings object (not owned by the handler), the
// calendar name and the type name. The caller owns the result.
typedef CCalendarHandler* (*CHandlerConstructor)(wxConfigBase* pConfig, const wxString& strName,
                                                 const wxString& strPlugin);

class CPluginManager
{
public:
    CPluginManager();
    virtual ~CPluginManager();
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Empties the table (the registered constructors stay).
    void Clear();
    // Rebuilds the table of the ten built-in types, in their fixed order. Always true.
    bool RescanPlugins();
    // The table in order; entries stay valid until the next rescan.
    CPluginArray& GetAllPlugins() { return m_AllPlugins; }

    // The first entry whose name equals strName exactly (case matters), or null.
    PluginDescription* FindPlugin(const wxString& strName) const;
    // The flags of that entry; 0 when there is none.
    int GetPluginEventSupportFlags(const wxString& strName) const;
    int GetPluginTaskSupportFlags(const wxString& strName) const;

    // A new handler of the type (matched exactly) for the calendar strHandlerName, made with the
    // toolkit's global configuration object (created when missing). Null for a name the table
    // does not have; null with a warning for a type whose handler is not built. Caller owns it.
    [[nodiscard]] CCalendarHandler* CreateCalendarHandler(const wxString& strPluginName,
                                                          const wxString& strHandlerName) const;

    // Hands the table the constructor of a source type's handler; null takes it away again.
    void RegisterHandlerConstructor(const wxString& strPluginName, CHandlerConstructor constructor);

    // The flags of a built-in type, without a table instance (the per-calendar accessors of
    // CUtil use these); 0 for a name that is not a built-in type.
    static int GetBuiltInEventSupportFlags(const wxString& strName);
    static int GetBuiltInTaskSupportFlags(const wxString& strName);
    // Whether the name is that of a built-in type (the first part of its calendars' groups).
    static bool IsBuiltInType(const wxString& strName);

private:
    CPluginArray m_AllPlugins;   // owned, in table order
    std::unordered_map<wxString, CHandlerConstructor> m_Constructors;   // type name -> constructor
};
