#pragma once
// CAdvancedSettings: the settings object's side of the options dialog's Advanced page, without
// any window. Build lists the user-visible settings as rows (ten category headings, each
// followed by its settings) with the value each setting holds now, its type, default and
// choices; Apply takes the values the user confirmed back into the settings. The page itself
// (Application/Dialogs/AdvancedSettingsGrid) turns the rows into property-grid rows and back.
//
// Each row edits one global setting (CConfigValue) or the value for every window of a
// per-window setting (CConfigSetting at the empty skin name and window id); the overrides of
// single skins and windows are never shown or changed here.
//
// Apply stores only the rows whose value differs from the one Build showed, after checking it
// against the row's type and range: a refused value keeps the setting as it was, and the
// reason is handed back for the dialog to show. The proxy password is shown in clear only
// inside the masked row; it is stored only in its encoded form and never logged.
// GUI thread only, like all settings access.

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"

class CConfig;
class CConfigBase;

enum eAdvancedKind
{
    ADVANCED_CATEGORY,    // a heading; no setting
    ADVANCED_BOOL,
    ADVANCED_INT,         // a whole number within [minimum, maximum]
    ADVANCED_ENUM,        // one of the choices, stored as the choice's value
    ADVANCED_EDIT_ENUM,   // a text; the choices are offered, any text may be typed
    ADVANCED_FLAGS,       // the OR of the ticked choices' values
    ADVANCED_TEXT,
    ADVANCED_PASSWORD,    // a text shown masked
    ADVANCED_FILE,
    ADVANCED_FOLDER,
    ADVANCED_TEXT_LIST,   // a list of texts
    ADVANCED_CUSTOMIZE,   // an editor's field layout text, edited by its own dialog
};

// A row's value: the member its kind uses (bool, number, text or list).
struct AdvancedValue
{
    bool b = false;
    int i = 0;
    wxString text;
    wxArrayString list;

    bool operator==(const AdvancedValue& other) const
    {
        return b == other.b && i == other.i && text == other.text && list == other.list;
    }
    bool operator!=(const AdvancedValue& other) const { return !(*this == other); }
};

struct AdvancedSettingRow
{
    eAdvancedKind kind = ADVANCED_CATEGORY;
    wxString label;                 // translated
    wxString name;                  // the grid's name: the label, or "CustomizeEvent"/"CustomizeTodo"
    wxString key;                   // the setting's key; empty for a heading
    CConfigBase* setting = nullptr; // not owned; null for a heading
    bool perWindow = false;         // a per-window setting (its value for every window)
    wxArrayString choiceLabels;     // translated
    std::vector<int> choiceValues;  // parallel to choiceLabels
    int minimum = 0;                // ADVANCED_INT only
    int maximum = 0;
    AdvancedValue value;            // what the row shows at Build
    wxString typeText;              // "number", "yes/no", ... (translated), for the description
    wxString defaultText;           // the default as the row would show it
};

typedef std::vector<AdvancedSettingRow> CAdvancedRowArray;

class CAdvancedSettings
{
public:
    // The window layer's support bits that decide which rows exist.
    static constexpr int c_SupportNativeAlpha = 0x01;
    static constexpr int c_SupportCopyAlpha = 0x02;
    static constexpr int c_SupportRegionAlpha = 0x04;
    static constexpr int c_SupportAllDesktops = 0x08;
    static constexpr int c_SupportFading = 0x80;

    // The rows for the settings as they are now. skinLanguages: the languages the loaded skins
    // offer (any order, duplicates allowed); the "Skin language" choices are "Default" and
    // these, sorted. A conditional row whose support bit is missing is left out. The setting
    // object's skin-language list is rebuilt; no setting changes.
    static CAdvancedRowArray Build(CConfig& config, const wxArrayString& skinLanguages, int supportFlags);

    // Stores the confirmed values (parallel to rows) of every row that the user changed. The
    // category translations turn translated names of "Default categories" into stored names.
    // Returns the reasons of the values refused (one line each, naming the row); empty when
    // every value was taken.
    static wxArrayString Apply(CConfig& config, const CAdvancedRowArray& rows,
                               const std::vector<AdvancedValue>& values, const CStringMap& categoryTranslations);

    // Checks a value against the row's type and range; false with the reason when refused.
    static bool Validate(const AdvancedSettingRow& row, const AdvancedValue& value, wxString& reason);

    // The bare format text of a chosen or typed date or time format: the word "Default"
    // (translated and not) removed, the example after the conversion cut off, trailing blanks
    // removed.
    static wxString TrimFormatString(wxString strFormat);

    // A row's one-line description: key, type and default (translated).
    static wxString Describe(const AdvancedSettingRow& row);
};
