#pragma once
// CCategoryManager: the category vocabulary of the running application.
//
// Four kinds of category meet here: the known ones (the DefaultCategories setting), the ones a
// loaded skin declares appearances for, custom categories that the user adds for one skin, and
// categories that the user removed for one skin. Custom and removed categories live per skin in
// "categories.ini" in the settings folder:
//
//   [<skin>/<category>]          one group per custom category: setting name = value
//   [<skin>/RemovedCategories]   category name = 1, one entry per removed category
//
// A "/" inside a skin, category or setting name is written as "_#FS#_" (CUtil::EncodeForIni),
// so such a name stays one group or key and reads back as it was written.
//
// GUI thread only; nothing is locked.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Application/Model/Util.h"

class CConfig;
class wxFileConfig;

// One setting that a skin's category template declares (filled by the skin readers).
struct CustomCategorySetting
{
    wxString strName;          // key in "categories.ini"; "#name#" is the template's placeholder
    wxString strType;          // "color", "integer", "image", "list"; anything else is free text
    wxString strDefault;       // value of a custom category that has none stored
    wxString strValues;        // "list": choices "label[:value];..."; "image": file name pattern
    wxString strDescription;   // help text of the categories dialog
    wxString strPath;          // "image": the skin folder searched for images
};

typedef std::vector<std::unique_ptr<CustomCategorySetting>> CCustomCategorySettingArray;
typedef std::unordered_map<wxString, CCustomCategorySettingArray> CCustomCategorySettingArrayMap;
typedef std::unordered_map<wxString, wxArrayString> CStringListMap;

// What the merge of all categories needs of one skin of the current skin set.
struct CategorySkin
{
    wxString strName;                     // the skin's name, the key of its groups in the file
    wxArrayString appearanceCategories;   // the categories the skin declares appearances for
};
typedef std::vector<CategorySkin> CCategorySkinArray;

class CCategoryManager
{
public:
    // strSettingsFolder: the folder that holds "categories.ini".
    explicit CCategoryManager(const wxString& strSettingsFolder);
    virtual ~CCategoryManager();
    CCategoryManager(const CCategoryManager&) = delete;
    CCategoryManager& operator=(const CCategoryManager&) = delete;

    // Drops every template setting, every custom category list and the open file.
    void Clear();
    // Rereads "categories.ini": the custom categories of every skin (sorted, as the toolkit
    // lists groups).
    void ReloadCustomCategories();

    // The skin's custom categories, sorted; a shared empty list for an unknown skin.
    const wxArrayString& GetCustomCategories(const wxString& strSkinName) const;
    // The stored value of one setting of a custom category. The default is *pDefault when given,
    // else the template setting's strDefault. Empty before the first reload.
    wxString GetValue(const wxString& strSkinName, const wxString& strCategory, const wxString& strSetting,
                      const wxString* pDefault = nullptr) const;

    // Template settings of a skin, declared by the skin readers.
    void ClearCategorySettings(const wxString& strSkinName);
    void AddCategorySetting(const wxString& strSkinName, std::unique_ptr<CustomCategorySetting> pCategorySetting);
    // The skin's template settings, or a shared empty array (the skin has no template).
    const CCustomCategorySettingArray& GetAllCategorySettings(const wxString& strSkinName) const;
    // strValues of the first template setting named strPropertyName (exact), else empty.
    wxString GetSettingValues(const wxString& strSkinName, const wxString& strPropertyName) const;

    // Every stored entry of one custom category; empty before the first reload.
    CStringMap GetCategoryValues(const wxString& strSkinName, const wxString& strCategory) const;
    // For each custom category of the skin, its name to GetCategoryValues.
    CStringMapMap GetAllCategoryValues(const wxString& strSkinName) const;
    // Replaces the skin's whole group (its removed categories too) with the values and writes the
    // file. False when the file could not be written (logged) or none is open.
    [[nodiscard]] bool SetAllCategoryValues(const wxString& strSkinName, const CStringMapMap& mapValues);
    // Writes the values into the category's group; the caller writes the file.
    void SetCategoryValues(const wxString& strSkinName, const wxString& strCategory, const CStringMap& mapValues);

    // The categories removed for the skin; empty before the first reload.
    CStringSet GetRemovedCategories(const wxString& strSkinName) const;
    // Replaces the skin's removed categories and writes the file. False as SetAllCategoryValues.
    [[nodiscard]] bool SetRemovedCategories(const wxString& strSkinName, const CStringSet& setRemoved);

    // Every category the user can use now, translated name to English name: the known
    // categories, the skins' appearance categories (when bReadSkinCategories) and their custom
    // categories, less every category removed for any skin of the set.
    CStringMap GetAllCategories(const CStringSet& knownCategories, bool bReadSkinCategories,
                                const CCategorySkinArray& skins) const;
    // The same with the known categories and ReadSkinCategories of the settings. skins: the
    // skins of the current skin set, which the caller describes (the skin objects report their
    // names and appearance categories).
    CStringMap GetAllCategories(CConfig& config, const CCategorySkinArray& skins) const;

    // The full path of "categories.ini".
    wxString GetFilePath() const;

private:
    // "/<skin>" and "/<skin>/<category>" with every name escaped.
    static wxString SkinGroup(const wxString& strSkinName);
    static wxString CategoryGroup(const wxString& strSkinName, const wxString& strCategory);
    // Writes the open file to disk; logs and returns false when that fails.
    bool FlushFile();

    wxString m_SettingsFolder;
    CCustomCategorySettingArrayMap m_CustomCategorySettings;   // skin -> template settings
    CStringListMap m_CustomCategories;                         // skin -> custom category names
    std::unique_ptr<wxFileConfig> m_pFileConfig;               // the open "categories.ini"
};
