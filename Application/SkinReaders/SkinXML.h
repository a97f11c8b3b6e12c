#pragma once
// CSkinXML: a skin written in XML, either a folder holding "skin.xml" or a zip archive whose
// name ends in ".qxskin". Loading reads "skin.xml", expands its includes, reads the skin's
// add-on files and sorts the top-level definitions into collections; nothing visible is built
// then. Elements, colours and scripts are built from the collections afterwards
// (SkinXMLElements.cpp), the category appearances by SkinXMLCategories.cpp and the windows on
// demand (SkinXMLWindows.cpp), with their items read by the item walk (SkinXMLItems.cpp), the
// readers every item shares (SkinXMLItemReaders.cpp), the month calendar (SkinXMLCalendar.cpp)
// and the lists (SkinXMLLists.cpp).
//
// Files of a skin are named relative to the skin's root with "/" between folders, never
// relative to the file that names them. A name that is absolute or climbs out with ".." is
// refused, and so is a "#" in a name inside an archive (it would start another location of the
// virtual file system), so a skin never reads a file outside its own folder or archive.
//
// Ownership: m_XmlDoc owns every tree read; the collections hold references into them, which
// stay valid until the reader goes. Elements, colours, variables and appearances belong to the
// CSkin base. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "Application/Items/ItemGroup.h"   // CItemArray
#include "Application/Skins/Skin.h"

class wxFSFile;
class CElementBitmap;
struct Action;
class CItem;
class CItemGroup;
class CItemGroupItem;
class CItemGroupScroll;
class CItemImage;
class CItemList;
class wxVariant;
class CItemText;
class CZipReader;
class CItemTime;

typedef std::vector<wxXmlNode*> CXmlNodeList;
typedef std::unordered_map<wxString, wxXmlNode*> CNodeMap;

class CSkinXML : public CSkin
{
public:
    // strSkinPath: the "skin.xml" of a folder skin (bZipped false) or the archive of a zipped
    // skin (bZipped true).
    CSkinXML(const wxString& strSkinPath, const wxString& strSkinName, bool bZipped);
    ~CSkinXML() override;

    // ---- The document (SkinXML.cpp) -------------------------------------------------------
    // Reads "skin.xml" and then every add-on file; true only when all of them were read. The
    // flag changes nothing in how an XML skin is read.
    bool LoadSkin(bool bForSkinInfo) override;
    // Reads one top-level file of the skin (its name relative to the skin's root).
    bool LoadSkin(bool bForSkinInfo, const wxString& strFilename);
    // Opens a skin file by its name relative to the skin's root; null when it cannot (or the
    // name is refused). The caller owns the result.
    wxFSFile* OpenFile(const wxString& strFile);
    // The location of a skin file for the toolkit's virtual file system; empty (logged) for a
    // refused name.
    wxString GetFullPath(const wxString& strFile) const;
    // The add-on files to read after "skin.xml" (ending "addon.xml"), or with bForInfo the
    // add-on packages installed into the skin (ending ".qxskin-addon").
    wxArrayString ReadAddons(bool bForInfo);
    // The attribute of exactly this name on the node (else the default), with the variables of
    // m_CurrentWindow and a conditional resolved; with bEvaluate a result longer than one
    // character is evaluated as integer arithmetic.
    wxString GetPropertyValue(wxXmlNode* pNode, const wxString& strName, const wxString& strDefault = wxString(),
                              bool bEvaluate = false);
    // A comma-separated attribute (else the default), each piece substituted and evaluated.
    wxArrayInt GetPropertyValueArray(wxXmlNode* pNode, const wxString& strName, const wxString& strDefault);
    // The first child element of the name, compared without regard to case; null when none.
    static wxXmlNode* GetNode(wxXmlNode* pParent, const wxString& strName);
    // The leading decimal integer of the text (blanks and a sign before it allowed), else the
    // fallback; beyond the range of int, the nearest end of it.
    static int ReadInt(const wxString& text, int fallback);
    // Every backslash-n pair turned into "<br>".
    static wxString FixString(wxString str);
    // Whether the name may name a file of a skin: relative, without "..", and inside an
    // archive without "#".
    static bool IsSafeFileName(const wxString& strFile, bool bInArchive);

    // ---- Information, elements, colours, variables, languages, scripts (SkinXMLElements.cpp)
    SkinInfo* GetSkinInfo() override;
    // Builds and registers the elements of every elements section, then the built-in ones.
    bool ReadElements() override;
    void ReadImageFilter(CElementBitmap* pBitmap, wxXmlNode* pElement);
    // Builds and registers the colour variables of every colors section.
    bool ReadColors() override;
    void ReadVariables(wxXmlNode* pVariablesNode);
    void ReadThemes(wxXmlNode* pThemesNode);
    void ReadLanguages(wxXmlNode* pLanguagesNode);
    // The language names of every languages section, in walk order; owned by the reader.
    wxArrayString* GetLanguages() override;
    // Loads and runs every script of the scripts sections in the state.
    void LoadScripts(lua_State* luaState) override;

    // ---- Categories and appearances (SkinXMLCategories.cpp) -------------------------------
    void ReadCategories(bool bJustSettings) override;
    // The appearance children of the node, each a new item the returned list owns until the
    // caller hands it on. strID: the custom category whose setting values replace "#name#".
    CAppearanceItemArray ParseAppearance(wxXmlNode* node, wxString strID, const wxString& strDefaultWindow,
                                         bool bIgnoreElementMissing);
    wxString GetCategoryPropertyValue(wxXmlNode* node, const wxString& name, const wxString& strDefault,
                                      bool bEvaluate, const wxString& strID);
    void ParseFontEffect(wxXmlNode* node, AppearanceItem* appearance, const wxString& strID);

    // ---- Windows (SkinXMLWindows.cpp) -----------------------------------------------------
    CWindowContainer* CreateWindow(const wxString& strID) override;
    CWindowTooltip* CreateTooltip() override;
    void InitializeTrayIcon(CTrayIcon& trayIcon) override;
    CWindowAlarm* CreateAlarm() override;
    CWindowContainer* CreateToday() override;
    // The element attribute of every trayicon definition, in walk order, empty ones included.
    wxArrayString ReadTrayIconElements();

    // ---- Desktop and today windows, tray icon (SkinXMLWindows.cpp) ------------------------
    // The window attributes of a window, today or alarm definition (sizes, threshold, actions,
    // resizing, update rate) into the window.
    void ParseCommonWindow(CWindowContainer* window, wxXmlNode* definition);
    // Whether the node, one of its following siblings or any element below them has the tag
    // (without regard to case); depth first.
    static bool HasItemOfType(wxXmlNode* first, const wxString& name);

    // ---- The item walk and the simple items (SkinXMLItems.cpp) ----------------------------
    // Reads the node and its following siblings as items of the window: into the parent group,
    // or without one to the window's top-level items. A pending list item (the tooltip's or the
    // alarm window's own list) is placed at the first item or header element. True always.
    bool ParseItems(CWindowContainer* window, CItemGroup* parent, wxXmlNode* first, CItem* pendingList);

    // ---- Attributes every item shares and the image, time and text items
    // (SkinXMLItemReaders.cpp) -----------------------------------------------------------------
    void ParseCommonProperties(wxXmlNode* element, CItem* item);
    // False when the item has no element (logged).
    bool ParseTime(CWindowContainer* window, wxXmlNode* element, CItemTime* item);
    bool ParseText(CWindowContainer* window, wxXmlNode* element, CItemText* item);
    // False, without a message, when the item has no element and is not a button.
    bool ParseImage(CWindowContainer* window, wxXmlNode* element, CItemImage* item);
    // A new row template of a list for the slot, with the row element's items; the caller
    // hands it to its list, which owns it.
    CItemGroupItem* ParseItemGroupItem(CWindowContainer* window, wxXmlNode* element, int slot);
    // The image, time and text items inside the first node and every following sibling with
    // the tag, in document order; not added to the window.
    CItemArray ReadChildItems(CWindowContainer* window, wxXmlNode* first, const wxString& tag);
    // The attribute exactly as written in the file, without substitution, else the default.
    static wxString RawValue(wxXmlNode* node, const wxString& name, const wxString& def);

    // ---- The month calendar (SkinXMLCalendar.cpp) ------------------------------------------
    // Reads a calendar element, its kinds of day with their appearances and items, and adds
    // the calendar to the parent group or the window.
    void ParseCalendar(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element);
    // A category element inside an item: its appearances, for the window being built unless
    // they name another, join the skin's category appearances under its id.
    void ParseItemCategory(CWindowContainer* window, wxXmlNode* element);

    // ---- The schedule and the day bar (SkinXMLSchedule.cpp) ------------------------------------
    // Read a schedule or a day bar element with its areas, appearances and categories, and add
    // the item to the parent group or the window.
    void ParseSchedule(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element);
    void ParseDayBar(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element);

    // ---- Lists (SkinXMLLists.cpp) -----------------------------------------------------------
    // Reads a list element (general, event, task, calendar or alarm list) with its row
    // templates, separator, progress image and categories,
    // and adds the list to the parent group or the window.
    void ParseList(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element);
    // A row template into the list's slot, with the row element's appearances in the list's
    // appearance slot of the same number; the row takes the user data when one is given.
    void ReadListRow(CWindowContainer* window, CItemList* list, wxXmlNode* element, int slot,
                     const wxVariant* userData);
    // A task row into the slot base and its variants (the children nosubtasks, collapsed and
    // expanded) into the three slots after it, each with its appearances.
    void CreateTaskItemGroup(CWindowContainer* window, wxXmlNode* element, CItemList* list, unsigned long base);
    // The separator image (used even without an element) and its padding.
    void ReadListSeparator(CWindowContainer* window, CItemList* list, wxXmlNode* element);

    // ---- What was collected, for the builders and for tests -------------------------------
    const CXmlNodeList& GetElementNodes() const { return m_ElementNodes; }
    const CXmlNodeList& GetColorNodes() const { return m_ColorNodes; }
    const CXmlNodeList& GetScriptNodes() const { return m_ScriptNodes; }
    const CXmlNodeList& GetCategoryNodes() const { return m_CategoryNodes; }
    const CNodeMap& GetWindowNodes() const { return m_Windows; }
    const wxString& GetZipRootPath() const { return m_ZipRootPath; }
    void SetCurrentWindow(const wxString& strWindow) { m_CurrentWindow = strWindow; }

protected:
    // The document walk over the node and its following siblings; bError is shared by every
    // level and stops the walk once set.
    void LoadSkin(wxXmlNode* pNode, bool& bError);

private:
    // An attribute read as a number: evaluated (bEvaluate), then its leading integer, else the
    // fallback.
    int ReadNumber(wxXmlNode* node, const wxString& name, const wxString& def, int fallback, bool bEvaluate = true);
    // True for exactly four values; otherwise the warning is logged with the item's id.
    static bool HasFourValues(const wxArrayInt& values, const char* warning, const wxString& id);
    // Hands the item to the parent group, or without one to the window.
    static void AddToParent(CWindowContainer* window, CItemGroup* parent, CItem* item);
    // The action of an attribute (default empty): null for an empty text or one that does not
    // parse (logged); the caller owns it.
    Action* ReadAction(wxXmlNode* node, const wxString& name);

    // The attributes of a scrolling group, read after its children.
    void ReadScrollGroup(wxXmlNode* node, CItemGroupScroll* group);
    // The scroll-bar attributes a scrolling group and a schedule share, handed to the target's
    // setters in the order width, bar element, thumb element, show-always, the rest.
    template <typename T> void ReadScrollSettings(wxXmlNode* node, T* target)
    {
        // "showscrollbaraways" is an older spelling; the right one wins when both are given.
        const wxString always = GetPropertyValue(node, "showscrollbaraways", "0", true);
        const bool showAlways = ReadNumber(node, "showscrollbaralways", always, 0) != 0;
        const wxString barElement = GetPropertyValue(node, "barelement");
        const eScaling barScaling = CUtil::ParseScaling(GetPropertyValue(node, "barscaling", "STRETCH"));
        const wxArrayInt barMargins = GetPropertyValueArray(node, "barmargins", "0,0,0,0");
        const wxString thumbElement = GetPropertyValue(node, "thumbelement");
        const eScaling thumbScaling = CUtil::ParseScaling(GetPropertyValue(node, "thumbscaling", "STRETCH"));
        const wxArrayInt thumbMargins = GetPropertyValueArray(node, "thumbmargins", "0,0,0,0");
        target->SetScrollBarWidth(ReadNumber(node, "scrollbarwidth", "0", 0));
        target->SetBarElement(barElement);
        target->SetThumbElement(thumbElement);
        target->SetShowScrollAlways(showAlways);
        target->SetBarScaling(barScaling);
        if (HasFourValues(barMargins, "Unable to parse the margins for the bar \"%s\".", target->GetID()))
            target->SetBarMargins(barMargins);
        target->SetThumbScaling(thumbScaling);
        if (HasFourValues(thumbMargins, "Unable to parse the margins for the thumb \"%s\".", target->GetID()))
            target->SetThumbMargins(thumbMargins);
    }

    // The walk at a depth (the elements above the node), which is bounded.
    void Walk(wxXmlNode* pNode, bool& bError, int depth);
    // Expands one include element in place (its children become the included root).
    void ReadInclude(wxXmlNode* pInclude, bool& bError, int depth);
    // Registers the bitmap element of a custom category's picture, named by the element text:
    // "#zip:/..." inside the archive, else the skin's folder, else CustomCategoryIconPath.
    void MakeCategoryElement(const wxString& strElement);
    // The archive's entry names, in archive order, backslashes turned into "/"; false when the
    // archive cannot be read.
    bool ListArchive(wxArrayString& names);
    // The archive of a zipped skin, its directory read on first use; null (logged once) when it
    // cannot be read.
    CZipReader* Archive();
    // The bytes of a skin file, at most c_MaxSkinFile of them; false (a refusal logged) when
    // it cannot be opened or is refused.
    bool ReadSkinFile(const wxString& strFile, std::string& bytes);
    // The folder that holds the skin's file (the "skin.xml" or the archive).
    wxString SkinFolder() const;

    wxFileName m_SkinPath;
    bool m_Zipped;
    wxString m_ZipRootPath;        // the archive's folder under which the files lie; set once
    bool m_ZipRootChecked = false;
    std::unique_ptr<CZipReader> m_Zip;   // of a zipped skin, once opened
    bool m_ZipBroken = false;            // the archive could not be read (logged)
    uint64_t m_DocumentBytes = 0;        // read into the skin's documents so far
    size_t m_DocumentElements = 0;       // the elements they hold
    wxXmlDocument m_XmlDoc;        // root "Root" holds the root of every top-level file read
    CXmlNodeList m_ElementNodes;
    CXmlNodeList m_ColorNodes;
    CXmlNodeList m_ScriptNodes;
    CXmlNodeList m_CategoryNodes;
    CNodeMap m_Windows;
    std::vector<wxString> m_WindowOrder;   // the ids of m_Windows in walk order
    wxXmlNode* m_Tooltip = nullptr;
    wxXmlNode* m_Alarm = nullptr;
    wxXmlNode* m_Today = nullptr;
    CXmlNodeList m_TrayIcons;
    wxArrayString m_LanguageNames;
    wxString m_CurrentWindow;
    wxXmlNode* m_SkinRoot = nullptr;       // the root of "skin.xml", where info is read
    std::vector<wxString> m_IncludeChain;  // the files being walked, outermost first
    size_t m_IncludeCount = 0;             // includes expanded in the current top-level file
    static constexpr int c_MaxItemDepth = 64;   // levels of items inside items
    int m_ItemDepth = 0;                   // of the item walk now running
};
