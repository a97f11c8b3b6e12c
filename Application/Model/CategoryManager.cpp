/*
 * Keeps the custom and removed categories of each skin in one open wxFileConfig and merges them
 * with the known ones. ReloadCustomCategories opens the file and fills the lists of category
 * names; until then, reads of the file come back empty and writes store nothing. Values and
 * removals are not cached but read from the configuration at each call, under paths built by
 * SkinGroup and CategoryGroup. Template settings live only in memory and a reload drops them, so
 * they have to be added after it.
 */
#include "Application/Model/CategoryManager.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"

namespace
{
// The group under a skin that lists its removed categories; never a custom category.
const wxString c_RemovedGroup = "RemovedCategories";

// Shared so that a const lookup can return a reference for an unknown skin without inserting an
// entry.
const wxArrayString c_EmptyList;
const CCustomCategorySettingArray c_EmptySettings;

// Restores the configuration's current group when it goes out of scope.
class CPathKeeper
{
public:
    // The old path is copied before SetPath replaces it. The configuration must outlive this
    // object, which holds a plain pointer to it.
    CPathKeeper(wxFileConfig* config, const wxString& path) : m_Config(config), m_Old(config->GetPath())
    {
        m_Config->SetPath(path);
    }
    ~CPathKeeper() { m_Config->SetPath(m_Old); }

private:
    wxFileConfig* m_Config;
    wxString m_Old;
};

// The names of the direct subgroups of the current group, decoded, in file order.
wxArrayString GroupNames(wxFileConfig* config)
{
    wxArrayString names;
    wxString name;
    long index = 0;
    for (bool more = config->GetFirstGroup(name, index); more; more = config->GetNextGroup(name, index))
        names.Add(CUtil::DecodeForIni(name));
    return names;
}

// Calls visit(key) for every entry of the group (keys as stored); nothing when it is missing.
template <typename Visit> void ForEachEntry(wxFileConfig* config, const wxString& group, Visit visit)
{
    // SetPath of a wxFileConfig creates a group that does not exist, so without this test a mere
    // read would add empty groups.
    if (!config || !config->HasGroup(group))
        return;
    CPathKeeper keeper(config, group);
    wxString key;
    long index = 0;
    for (bool more = config->GetFirstEntry(key, index); more; more = config->GetNextEntry(key, index))
        visit(key);
}
}   // namespace

CCategoryManager::CCategoryManager(const wxString& strSettingsFolder) : m_SettingsFolder(strSettingsFolder)
{
}

CCategoryManager::~CCategoryManager()
{
    Clear();
}

void CCategoryManager::Clear()
{
    m_CustomCategorySettings.clear();
    m_CustomCategories.clear();
    // A wxFileConfig writes its pending changes when it is destroyed, so values from
    // SetCategoryValues that were not flushed yet reach the disk here.
    m_pFileConfig.reset();
}

wxString CCategoryManager::GetFilePath() const
{
    return wxFileName(m_SettingsFolder, "categories", "ini").GetFullPath();
}

wxString CCategoryManager::SkinGroup(const wxString& strSkinName)
{
    return "/" + CUtil::EncodeForIni(strSkinName);
}

wxString CCategoryManager::CategoryGroup(const wxString& strSkinName, const wxString& strCategory)
{
    // With skin "A/B" and category "Work" this gives "/A_#FS#_B/Work": two levels, where the raw
    // name would give three.
    return SkinGroup(strSkinName) + "/" + CUtil::EncodeForIni(strCategory);
}

void CCategoryManager::ReloadCustomCategories()
{
    // Runs before the file is opened again, so that the old configuration has written its changes
    // by the time the new one reads.
    Clear();
    const wxString path = GetFilePath();
    CLog::MessageArgs("Category file: %s", path);

    // A missing file gives an empty configuration; it is written the way every settings file is.
    m_pFileConfig.reset(CConfig::CreateFileConfig(path));

    CPathKeeper keeper(m_pFileConfig.get(), "/");
    // The names are collected before the loop, because the enumeration works on the current group
    // and the loop changes that. They are decoded, so SkinGroup has to encode them again.
    const wxArrayString skins = GroupNames(m_pFileConfig.get());
    for (const wxString& skin : skins)
    {
        m_pFileConfig->SetPath(SkinGroup(skin));
        wxArrayString categories;
        for (const wxString& category : GroupNames(m_pFileConfig.get()))
        {
            if (category != c_RemovedGroup)
                categories.Add(category);
        }
        // A skin whose only group is the one for removed categories still gets an entry, with an
        // empty list.
        m_CustomCategories[skin] = categories;
    }
}

const wxArrayString& CCategoryManager::GetCustomCategories(const wxString& strSkinName) const
{
    auto it = m_CustomCategories.find(strSkinName);
    return it == m_CustomCategories.end() ? c_EmptyList : it->second;
}

wxString CCategoryManager::GetValue(const wxString& strSkinName, const wxString& strCategory,
                                    const wxString& strSetting, const wxString* pDefault) const
{
    wxString defaultValue;
    if (pDefault)
    {
        defaultValue = *pDefault;
    }
    else
    {
        // The template is searched only when the caller gave no default; an empty string passed as
        // default is used as it is.
        for (const auto& setting : GetAllCategorySettings(strSkinName))
        {
            if (setting->strName == strSetting)
            {
                defaultValue = setting->strDefault;
                break;
            }
        }
    }
    if (!m_pFileConfig)
        return wxString();
    return m_pFileConfig->Read(CategoryGroup(strSkinName, strCategory) + "/" + CUtil::EncodeForIni(strSetting),
                               defaultValue);
}

void CCategoryManager::ClearCategorySettings(const wxString& strSkinName)
{
    auto it = m_CustomCategorySettings.find(strSkinName);
    // The array is emptied but stays in the map, so a reference from GetAllCategorySettings
    // remains valid, though the settings it held are gone.
    if (it != m_CustomCategorySettings.end())
        it->second.clear();
}

void CCategoryManager::AddCategorySetting(const wxString& strSkinName,
                                          std::unique_ptr<CustomCategorySetting> pCategorySetting)
{
    // Null is dropped here because the loops over the settings dereference each pointer unchecked.
    if (pCategorySetting)
        m_CustomCategorySettings[strSkinName].push_back(std::move(pCategorySetting));
}

const CCustomCategorySettingArray& CCategoryManager::GetAllCategorySettings(const wxString& strSkinName) const
{
    auto it = m_CustomCategorySettings.find(strSkinName);
    return it == m_CustomCategorySettings.end() ? c_EmptySettings : it->second;
}

wxString CCategoryManager::GetSettingValues(const wxString& strSkinName, const wxString& strPropertyName) const
{
    for (const auto& setting : GetAllCategorySettings(strSkinName))
    {
        if (setting->strName == strPropertyName)
            return setting->strValues;
    }
    return wxString();
}

CStringMap CCategoryManager::GetCategoryValues(const wxString& strSkinName, const wxString& strCategory) const
{
    CStringMap values;
    wxFileConfig* config = m_pFileConfig.get();
    // Read takes the key as stored, relative to the group that ForEachEntry has made current; only
    // the key of the result is decoded.
    ForEachEntry(config, CategoryGroup(strSkinName, strCategory),
                 [&](const wxString& key) { values[CUtil::DecodeForIni(key)] = config->Read(key, wxString()); });
    return values;
}

CStringMapMap CCategoryManager::GetAllCategoryValues(const wxString& strSkinName) const
{
    CStringMapMap all;
    for (const wxString& category : GetCustomCategories(strSkinName))
        all[category] = GetCategoryValues(strSkinName, category);
    return all;
}

bool CCategoryManager::SetAllCategoryValues(const wxString& strSkinName, const CStringMapMap& mapValues)
{
    if (!m_pFileConfig)
        return false;
    // Categories missing from mapValues vanish from the file this way. Removed categories go too,
    // so SetRemovedCategories has to be called after this method, not before. The list behind
    // GetCustomCategories changes only with the next reload.
    m_pFileConfig->DeleteGroup(SkinGroup(strSkinName));
    for (const auto& [category, values] : mapValues)
        SetCategoryValues(strSkinName, category, values);
    return FlushFile();
}

void CCategoryManager::SetCategoryValues(const wxString& strSkinName, const wxString& strCategory,
                                         const CStringMap& mapValues)
{
    if (!m_pFileConfig)
        return;
    const wxString group = CategoryGroup(strSkinName, strCategory);
    // Stored settings that mapValues does not name keep their values.
    for (const auto& [key, value] : mapValues)
        m_pFileConfig->Write(group + "/" + CUtil::EncodeForIni(key), value);
}

CStringSet CCategoryManager::GetRemovedCategories(const wxString& strSkinName) const
{
    CStringSet removed;
    ForEachEntry(m_pFileConfig.get(), SkinGroup(strSkinName) + "/" + c_RemovedGroup,
                 [&](const wxString& key) { removed.insert(CUtil::DecodeForIni(key)); });
    return removed;
}

bool CCategoryManager::SetRemovedCategories(const wxString& strSkinName, const CStringSet& setRemoved)
{
    if (!m_pFileConfig)
        return false;
    const wxString group = SkinGroup(strSkinName) + "/" + c_RemovedGroup;
    m_pFileConfig->DeleteGroup(group);
    // Only the key carries information; GetRemovedCategories never looks at the 1. An empty set
    // leaves no group, which reads back as nothing removed.
    for (const wxString& name : setRemoved)
        m_pFileConfig->Write(group + "/" + CUtil::EncodeForIni(name), 1L);
    return FlushFile();
}

bool CCategoryManager::FlushFile()
{
    // Callers have checked that a configuration is open.
    if (m_pFileConfig->Flush())
        return true;
    CLog::ErrorArgs("Unable to write the category file %s", GetFilePath());
    return false;
}

CStringMap CCategoryManager::GetAllCategories(const CStringSet& knownCategories, bool bReadSkinCategories,
                                              const CCategorySkinArray& skins) const
{
    CStringSet names = knownCategories;
    // Removals are gathered over all skins and applied after the loop, so the order of the skins
    // does not matter: if one skin adds "Gym" and another removes it, "Gym" is left out.
    CStringSet removed;
    for (const CategorySkin& skin : skins)
    {
        if (bReadSkinCategories)
        {
            for (const wxString& name : skin.appearanceCategories)
                names.insert(name);
        }
        CStringSet skinRemoved = GetRemovedCategories(skin.strName);
        removed.insert(skinRemoved.begin(), skinRemoved.end());
        for (const wxString& name : GetCustomCategories(skin.strName))
            names.insert(name);
    }

    CStringMap result;
    for (const wxString& name : names)
    {
        // Removal compares untranslated names. Names with the same translation share one entry,
        // and the one visited last stays.
        if (removed.count(name) == 0)
            result[wxGetTranslation(name)] = name;
    }
    return result;
}

CStringMap CCategoryManager::GetAllCategories(CConfig& config, const CCategorySkinArray& skins) const
{
    // An empty skin set is only logged; the result is then the known categories alone.
    if (skins.empty())
        CLog::Debug("CCategoryManager::GetAllCategories: no skin set is loaded, so no skin adds or removes categories");
    return GetAllCategories(config.GetCategories(), config.ReadSkinCategories, skins);
}
