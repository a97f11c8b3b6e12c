#pragma once
// CConfigSetting<T>: a setting that a skin window may override for itself. It holds the value
// for every window (stored in the group "DefaultSettings") and overrides, each bound to a skin
// name and a window id (stored in "OverriddenSettings/<skin>/<window id>").
//
// The same two-level key also serves where no window is involved: a folder kind under "Path",
// a dialog under its dialog group, a message under "DoNotShowDialog".
//
// All operations run on the GUI thread and go to the toolkit's global configuration object.

#include <forward_list>

#include <wx/config.h>

#include "Application/Settings/ConfigBase.h"

template <typename T> class CConfigSetting : public CConfigBase
{
public:
    using CConfigBase::Read;

    CConfigSetting() = default;
    ~CConfigSetting() = default;
    CConfigSetting(const CConfigSetting&) = delete;
    CConfigSetting& operator=(const CConfigSetting&) = delete;

    // Sets key and default; the value for every window becomes the default and every
    // override is dropped.
    void Init(const wxString& strName, T defValue)
    {
        m_Name = strName;
        m_DefaultValue = defValue;
        m_Value = defValue;
        m_Values.clear();
    }

    // The override for exactly (skin, window id); else one stored with an empty skin name and
    // that window id; else the value for every window. An empty window id always gives the
    // value for every window.
    T Get(const wxString& strSkin, const wxString& strID) const
    {
        if (strID.empty())
            return m_Value;
        const Values* fallback = nullptr;
        for (const Values& node : m_Values)
        {
            if (node.strID != strID)
                continue;
            if (node.strSkin == strSkin)
                return node.value;
            if (node.strSkin.empty())
                fallback = &node;
        }
        return fallback ? fallback->value : m_Value;
    }

    // An empty window id sets the value for every window, whatever the skin name; otherwise
    // the override for the pair is created or changed. Memory only: the next save writes it.
    void Set(const wxString& strSkin, const wxString& strID, T value)
    {
        if (strID.empty())
        {
            m_Value = value;
            return;
        }
        if (Values* node = Find(strSkin, strID))
        {
            node->value = value;
            return;
        }
        m_Values.push_front(Values{value, strSkin, strID});
    }

    bool HasValue(const wxString& strSkin, const wxString& strID) const
    {
        for (const Values& node : m_Values)
            if (node.strSkin == strSkin && node.strID == strID)
                return true;
        return false;
    }

    // Removes the override for the pair from memory and from the file (its group goes when it
    // is left empty); the configuration's current path is kept. Nothing is flushed.
    void Clear(const wxString& strSkin, const wxString& strID)
    {
        if (strID.empty())
            return;
        auto before = m_Values.before_begin();
        for (auto it = m_Values.begin(); it != m_Values.end(); before = it++)
        {
            if (it->strSkin != strSkin || it->strID != strID)
                continue;
            // An override with an empty skin name has no place in the file.
            if (!strSkin.empty())
            {
                wxConfigBase* config = wxConfigBase::Get();
                CConfigPathKeeper keeper(config);
                const wxString group = "/OverriddenSettings/" + GroupName(strSkin) + "/" +
                                       GroupName(strID);
                if (config->HasGroup(group))
                {
                    config->SetPath(group);
                    config->DeleteEntry(m_Name, true);
                }
            }
            m_Values.erase_after(before);
            return;
        }
    }

    void Read(const wxString& strGroup, const wxString& strSubGroup) override
    {
        wxConfigBase* config = wxConfigBase::Get();
        if (strGroup.empty())
        {
            ReadValue(config, m_Name, m_Value, m_DefaultValue);
            return;
        }
        if (!config->HasEntry(m_Name))
            return;
        T value = m_DefaultValue;
        ReadValue(config, m_Name, value, m_DefaultValue);
        Set(strGroup, strSubGroup, value);
    }

    void Write() override
    {
        wxConfigBase* config = wxConfigBase::Get();
        CConfigPathKeeper keeper(config);
        const wxString start = config->GetPath();
        config->SetPath("DefaultSettings");
        WriteValue(config, m_Name, m_Value);
        for (const Values& node : m_Values)
        {
            // Overrides with an empty skin name are kept in memory only.
            if (node.strSkin.empty())
                continue;
            config->SetPath(start + "/OverriddenSettings/" + GroupName(node.strSkin) + "/" +
                            GroupName(node.strID));
            WriteValue(config, m_Name, node.value);
        }
    }

    const wxString& GetName() const override { return m_Name; }
    eConfigType GetType() const override { return TypeOf(m_Value); }
    wxString GetValueText() const override { return ValueToText(m_Value); }
    const T& GetDefault() const { return m_DefaultValue; }
    // The number of overrides in memory.
    size_t GetOverrideCount() const
    {
        return static_cast<size_t>(std::distance(m_Values.begin(), m_Values.end()));
    }

private:
    struct Values
    {
        T value;
        wxString strSkin;   // the skin name, or the group word of the general uses
        wxString strID;     // the window id, or the name within the group; never empty
    };

    Values* Find(const wxString& strSkin, const wxString& strID)
    {
        for (Values& node : m_Values)
            if (node.strSkin == strSkin && node.strID == strID)
                return &node;
        return nullptr;
    }

    wxString m_Name;
    T m_DefaultValue{};
    T m_Value{};
    std::forward_list<Values> m_Values;   // newest override first
};
