#pragma once
// CSkinIni: a legacy skin written as one INI file, converted while it loads into the objects an
// XML skin yields: drawing elements, item templates, category appearances, skin variables and
// the windows "Calendar", "Event List" and "Todo List", the tooltip, the alarm window and the
// tray icon. The rest of the program cannot tell the two kinds of skin apart.
//
// The file: every line whose first character is "[" names a section; section and key names
// compare without regard to case. The keys of every part may stand in the part's own section
// or in the general section "Toskavelin"; each section reader reads the same key names
// wherever they stand.
//
// Files: SkinIni.cpp (the frame: passes over the sections, windows, categories, description,
// and the conversions every reader shares), SkinIniCalendar.cpp (background, days, weekdays,
// month, year, week numbers, today and event sections), SkinIniLists.cpp (event list, task
// list, tooltip and message box sections) and SkinIniItems.cpp (time, image, button and profile
// sections).
//
// Safety: every picture the skin names is read only from the INI file's own folder: a name that
// is absolute or climbs out with ".." is refused (logged) and registers nothing, and the element
// refuses a file that a link leads outside the folder. A file larger than c_MaxIniFile is not
// read. Numbers beyond what a desktop window can use are cut to the nearest usable value
// (logged), and values that are no number take the key's default (logged), so a bad skin loads
// as far as it can and never stops the program.
//
// Ownership: the converter owns its item templates; every window built gets copies. Elements,
// variables and appearances belong to the CSkin base. GUI thread only.

#include <memory>

#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Items/ItemGroup.h"   // CItemArray
#include "Application/Skins/Skin.h"

class wxFileConfig;
class CConfig;
struct Action;
struct AppearanceItem;
class CItem;
class CItemGroupItem;
class CItemListTodo;

class CSkinIni : public CSkin
{
public:
    // Files larger than this are refused as a whole.
    static constexpr size_t c_MaxIniFile = 4 * 1024 * 1024;
    // Sections past this many are not read (each may build a window's worth of items).
    static constexpr size_t c_MaxSections = 512;
    // The largest magnitude of a coordinate, size, margin or padding taken from the file.
    static constexpr long c_MaxCoordinate = 16384;
    // The most frames a picture strip may be cut into.
    static constexpr long c_MaxFrames = 1024;
    // The largest font size in points.
    static constexpr int c_MaxFontSize = 512;

    CSkinIni(const wxString& strSkinPath, const wxString& strSkinName);
    ~CSkinIni() override;

    // ---- What every kind of skin provides (SkinIni.cpp) ----------------------------------------
    // With the flag only the description is read (widths and the offered windows); otherwise
    // every section reader runs. True when the file has a section (loading), or a general or
    // background section (description).
    bool LoadSkin(bool bForSkinInfo) override;
    // The default tray icon element, then the built-in elements.
    bool ReadElements() override;
    void ReadCategories(bool bJustSettings) override;
    // "Calendar", "Event List" or "Todo List" (with an optional copy number), from copies of
    // the templates; any other id builds nothing (warned).
    CWindowContainer* CreateWindow(const wxString& strID) override;
    // Only when the tooltip section gave exactly its two templates.
    CWindowTooltip* CreateTooltip() override;
    void InitializeTrayIcon(CTrayIcon& trayIcon) override;
    CWindowAlarm* CreateAlarm() override;
    SkinInfo* GetSkinInfo() override;
    // An INI skin has no scripts.
    void LoadScripts(lua_State* luaState) override;

    // ---- Conversions the section readers share (SkinIni.cpp) -------------------------------
    // The old alignment code (horizontal 0 left, 1 right, 2 centre plus vertical 0 top,
    // 16 middle, 32 bottom) as an alignment; any other code is the top left.
    static eAlign ConvertAlign(long lValue);
    // The old colour: a hexadecimal number whose lowest byte is red; no number is black.
    static wxColour ParseColor(const wxString& strColor);
    // The same colour as "r,g,b,a".
    static wxString ParseColorString(const wxString& strColor);
    // Registers a picture of the skin's folder under the id: 10 frames make a digit font with
    // the separation, 32 frames a strip without its first frame, any other count a strip. False
    // (nothing registered) for a name that is empty after its trailing blanks or is refused.
    bool LoadImage(const wxString& strFile, long lFrames, long lSeparation, const wxString& strID);
    // Registers the font of an old font description ("height/width/.../face"); false without
    // a "/".
    bool LoadFont(const wxString& strFont, const wxString& strID);
    // Registers the drawn tooltip background in the colour: four frames, the pointer at each
    // corner.
    void CreateTooltipBackground(const wxString& strElement, const wxColour& colorBG);
    // The action of an old command (the caller owns it), or null for a command it does not know
    // (warned).
    static Action* CreateAction(const wxString& strCommand);

    // ---- What was converted, for tests ------------------------------------------------------
    const CItemArray& GetCalendarItems() const { return m_CalendarItems; }
    const CItemArray& GetEventListItems() const { return m_EventListItems; }
    const CItemArray& GetTodoListItems() const { return m_TodoListItems; }
    const CItemArray& GetAlarmItems() const { return m_AlarmItems; }
    const CItemArray& GetTooltipItems() const { return m_TooltipItems; }
    long GetEventListWidth() const { return m_EventListWidth; }
    long GetTodoListWidth() const { return m_TodoListWidth; }
    // The flags of the readers that ran in the first pass.
    int GetReadSections() const { return m_ReadSections; }

    // ---- Section readers: each reads the keys of the section the reader is positioned at --
    // The calendar window (SkinIniCalendar.cpp).
    void ParseBackground(wxFileConfig& fcIniFile);
    void ParseDays(wxFileConfig& fcIniFile);
    void ParseWeekdays(wxFileConfig& fcIniFile);
    void ParseMonth(wxFileConfig& fcIniFile);
    void ParseYear(wxFileConfig& fcIniFile);
    void ParseWeekNumbers(wxFileConfig& fcIniFile);
    void ParseToday(wxFileConfig& fcIniFile);
    void ParseEvent(wxFileConfig& fcIniFile);
    // The lists, the tooltip and the message box (SkinIniLists.cpp).
    void ParseEventList(wxFileConfig& fcIniFile);
    void ParseTodo(wxFileConfig& fcIniFile);
    void ParseTooltip(wxFileConfig& fcIniFile);
    void ParseMessageBox(wxFileConfig& fcIniFile);
    // Gives the task list the event list's day-header style.
    void SetTodoHeader(CItemListTodo* pItem);
    // Numbered sections (SkinIniItems.cpp).
    void ParseTime(wxFileConfig& fcIniFile);
    void ParseImage(wxFileConfig& fcIniFile);
    void ParseButton(wxFileConfig& fcIniFile);
    void ParseProfile(wxFileConfig& fcIniFile);

    // The item covers the whole window: both corners "0", from the top left and the bottom
    // right.
    static void CoverWindow(CItem* pItem);

protected:
    // ---- Reading keys (SkinIni.cpp) --------------------------------------------------------
    // A whole decimal number (blanks around it allowed), else the default; a value beyond
    // [lMin, lMax] is cut to it. Both with a warning naming the key.
    long ReadNumber(wxFileConfig& fcIniFile, const wxString& strKey, long lDefault, long lMin = -c_MaxCoordinate,
                    long lMax = c_MaxCoordinate);
    static wxString ReadText(wxFileConfig& fcIniFile, const wxString& strKey, const wxString& strDefault = wxString());
    // Only the number 1 is on.
    bool ReadSwitch(wxFileConfig& fcIniFile, const wxString& strKey, long lDefault = 0);
    // The comma-separated list cut or padded with zeros to exactly the count, each value in
    // the coordinate range.
    wxArrayInt ReadInts(wxFileConfig& fcIniFile, const wxString& strKey, size_t count);
    // Whether the rasterizer key selects the bitmap ("BITMAP", exactly).
    static bool IsBitmap(wxFileConfig& fcIniFile, const wxString& strKey);
    // The colour key as "r,g,b,a".
    static wxString ReadColor(wxFileConfig& fcIniFile, const wxString& strKey);
    // An appearance of the element and colour, with the alignment and priority.
    static AppearanceItem* MakeAppearance(const wxString& strElement, const wxString& strColor, eAlign align,
                                          int priority);
    // The calendar item "days", or null.
    CItem* FindDays() const;
    // x1 and y1 from X and Y, origin1 from their signs (a negative one measures from the right
    // or bottom edge).
    static void PlaceBySign(CItem* pItem, long x, long y);
    // The list of items a window code names (time sections: code 5 is none, given as null).
    CItemArray* WindowItems(long lCode, bool bTime);
    // The settings the converter reads; their defaults without any.
    static const CConfig& ReadSettings();
    // The folder of the INI file, without a trailing separator.
    wxString SkinFolder() const;

    wxString m_FileName;
    long m_IgnoreToday = 0;
    long m_IgnoreEvent = 0;
    wxPoint m_DaysPos{0, 0};
    wxSize m_DaysSize{0, 0};
    wxSize m_CalendarSize{-1, -1};
    long m_EventFrames = 0;
    long m_EventSeparation = 0;
    long m_EventAlign = 0;
    wxString m_EventListFont;
    eAlign m_EventListAlign = ALIGN_TOP_LEFT;
    long m_EventListWidth = -1;
    long m_TodoListWidth = -1;
    wxArrayInt m_EventListPadding;
    wxArrayInt m_TodoListPadding;
    CItemListTodo* m_TodoItem = nullptr;                 // lent: owned by m_TodoListItems
    AppearanceItem* m_EventHeaderAppearance = nullptr;   // lent: owned by the event list
    CItemGroupItem* m_EventHeaderGroup = nullptr;        // lent: owned by the event list
    CItemArray m_CalendarItems;
    CItemArray m_TodoListItems;
    CItemArray m_EventListItems;
    CItemArray m_AlarmItems;
    CItemArray m_TooltipItems;
    int m_IconLayer = 20;
    wxString m_TrayIconName;
    bool m_TodoListEnabled = false;
    bool m_EventListEnabled = false;
    bool m_AlarmEnabled = false;
    int m_ReadSections = 0;

private:
    // The first pass for the description: widths and the offered windows.
    bool ReadInfo(wxFileConfig& fcIniFile, const wxArrayString& sections);
    // The widths of the event list or the task list from the margins and width keys.
    void ReadInfoWidth(wxFileConfig& fcIniFile, const wxString& strMargins, const wxString& strWidth, long& lWidth);
    // The two passes of loading.
    bool ReadSections(wxFileConfig& fcIniFile, const wxArrayString& sections);
    // Positions the reader at the section (the top for an empty name).
    static void Enter(wxFileConfig& fcIniFile, const wxString& strSection);
    // A window of the id holding bound copies of the templates.
    CWindowContainer* BuildWindow(const wxString& strID, const CItemArray& templates, const wxSize& size,
                                  const wxString& strShowMonth);
};
