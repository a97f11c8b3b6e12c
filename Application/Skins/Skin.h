#pragma once
// CSkin: one loaded skin, the base of the two skin readers (XML skins and the converted INI
// skins). It holds what both share: the skin's name, its drawing elements and colour variables
// by id, its variables by window (SkinVariables.cpp) and the appearances of calendar
// categories. Items and windows ask it for elements and colours while they lay out and draw;
// scripts reach the fields of elements and colours through Set and Get.
//
// Every skin also carries five built-in elements from the program's resource archive (link
// button, drag area, drag markers and the drag text's font), registered after the skin's own
// elements, so a skin may replace any of them by defining an element of the same id.
//
// Ownership: the skin owns every element, colour and variable in its maps; GetElement and
// GetColor lend. Ids compare exactly, with case. GUI thread only; nothing here is locked.

#include <memory>
#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "Application/Skins/Appearance.h"
#include "Application/Skins/Color.h"
#include "Application/Skins/Element.h"
#include "Application/Skins/SkinRecords.h"

class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;
struct SkinInfo;
struct lua_State;

typedef std::unordered_map<wxString, std::unique_ptr<CElement>> CElementMap;
typedef std::unordered_map<wxString, std::unique_ptr<CColor>> CColorMap;

class CSkin
{
public:
    explicit CSkin(const wxString& strSkinName);
    // Deletes the elements, then the colours, then the variables.
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // ---- What every kind of skin provides -------------------------------------------------
    // Reads the whole skin (false: only what GetSkinInfo needs); false when it cannot be used.
    virtual bool LoadSkin(bool bJustInfo) = 0;
    // Registers the skin's own elements and then calls this base, which adds the built-in
    // elements (always true here); false stops the skin from being used.
    virtual bool ReadElements();
    // Registers the skin's colour variables; the base has none (false).
    virtual bool ReadColors();
    // Fills the category appearances, or with the flag only registers the category settings.
    virtual void ReadCategories(bool bJustSettings) = 0;
    // New windows the caller owns, or null when the skin has no such window.
    virtual CWindowContainer* CreateWindow(const wxString& strID) = 0;
    virtual CWindowTooltip* CreateTooltip() = 0;
    virtual void InitializeTrayIcon(CTrayIcon& trayIcon) = 0;
    virtual CWindowAlarm* CreateAlarm() = 0;
    // The base skin has no today window.
    virtual CWindowContainer* CreateToday();
    // A new description the caller deletes.
    virtual SkinInfo* GetSkinInfo() = 0;
    // The skin's translation names, or null (the base has none).
    virtual wxArrayString* GetLanguages();
    virtual void LoadScripts(lua_State* luaState) = 0;

    // ---- Elements -------------------------------------------------------------------------
    // Whether an element has the id; logs nothing.
    virtual bool CheckElement(const wxString& strID);
    // The element (lent), or null: silently for an empty id, with a warning for an unknown one.
    virtual CElement* GetElement(const wxString& strID);
    // Takes the element over and keeps it under its id. A taken id is replaced with bReplace;
    // without it the new element is deleted at once (warned) and false returned.
    virtual bool AddElement(CElement* pObject, bool bReplace);
    // Makes the bitmap element strID from encoded image bytes (a finished download); the file
    // name picks the format. It replaces an element of the same id; bytes that are no image
    // are warned about, change nothing and give false.
    virtual bool CreateElement(const wxMemoryBuffer& buffer, const wxString& strFilename, const wxString& strID);
    // Registers "default.trayicon" (the 31-day strip of the resource archive) unless an element
    // of that id exists, and returns that id.
    wxString CreateDefaultTray();

    // ---- Colours --------------------------------------------------------------------------
    virtual bool HasColor(const wxString& strID);
    // Takes the colour over; it always replaces one of the same id. Null: warned, false.
    virtual bool AddColor(CColor* pColor);
    // The colour variable's adjusted colour, else the id itself read as "r,g,b[,a]".
    virtual wxColour GetColor(const wxString& strID);

    // ---- Scripts --------------------------------------------------------------------------
    // A field of the element of the id, else of the colour variable of the id, else a warning.
    virtual void Set(const wxString& strID, const wxString& strField, const wxString& strValue);
    virtual wxString Get(const wxString& strID, const wxString& strField);

    virtual wxString GetSkinName() const { return m_SkinName; }
    CAppearanceContainer& GetCategoryAppearances() { return m_CategoryAppearances; }

    // ---- Variables (SkinVariables.cpp) ----------------------------------------------------
    // Declares the variable of the window (strID "": the whole skin), replacing one of the name.
    void CreateVariableValue(const wxString& strID, const wxString& strVariable, const wxString& strValue,
                             const wxString& strDescription, const wxString& strValues, const wxString& strType,
                             bool bHidden);
    // Changes a declared variable of the window (the id exactly as given, so never of a copy)
    // in memory and in the settings file; false, silently, when it is not declared there.
    bool SetVariableValue(const wxString& strID, const wxString& strVariable, const wxString& strValue);
    // The value as window strID sees it: the definition under the id without a copy suffix,
    // the user's value stored for the full id, else the value in memory; empty when absent.
    wxString GetVariableValue(const wxString& strID, const wxString& strVariable);
    // The allowed values and the description, of the definition without a copy suffix.
    wxString GetVariableValues(const wxString& strID, const wxString& strVariable);
    wxString GetVariableDescriptions(const wxString& strID, const wxString& strVariable);
    // The names of the variables declared for the window id exactly as given.
    wxArrayString GetAllVariables(const wxString& strID);
    // Themes leave variables alone: the theme reader calls this for every value of a theme.
    void SetThemeVariableValue(const wxString& strID, const wxString& strVariable, const wxString& strValue);
    // "%name%" replaced by the variable's value (the window's, else the whole skin's), and
    // "#SCALE#" by the font and display scale. A "%" that opens no known name stays.
    wxString ReplaceVariables(const wxString& strOldValue, const wxString& strCurrentWindow);
    // The font and display scale "#SCALE#" stands for.
    static double SizeScale();
    // A largest width the user gives in pixels at 100 %, at that scale: a width stays one (one
    // pixel at the least, the largest int at most; as given when the scale is no number); none
    // (0 or less) stays none.
    static int ScaledWidth(int pixels);
    // "condition ? first : second" resolved by the condition's arithmetic; any other text as it is.
    static wxString CheckForConditional(const wxString& strValue);
    // ReplaceVariables, then the arithmetic of a result longer than one character.
    wxString RecalculateValue(const wxString& strValue, const wxString& strCurrentWindow);
    const CVariableMapMap& GetVariables() const { return m_Variables; }
    // Copies every record of src into dest under the same window and name.
    static void CopyVariableMap(const CVariableMapMap& src, CVariableMapMap& dest);
    // Releases every record of the map.
    static void DeleteVariableMap(CVariableMapMap& map);

protected:
    // The location of an image of the resource archive, for a bitmap element.
    static wxString ResourceLocation(const wxString& strName);

    const wxString m_SkinName;
    CVariableMapMap m_Variables;
    CAppearanceContainer m_CategoryAppearances;
    CElementMap m_Elements;
    CColorMap m_Colors;

private:
    // The definition of the variable for the window without its copy suffix, or null.
    const Variable* FindDefinition(const wxString& strID, const wxString& strVariable) const;
};
