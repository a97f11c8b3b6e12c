#pragma once
// How one thing is drawn (AppearanceItem) and the lists of them kept in slots
// (CAppearanceContainer).
//
// A skin keeps one container of category appearances, a slot per category name; every month
// calendar, list, schedule and day bar keeps one whose slot numbers are its row or day kinds.
// Names and numbers share one index space (a new name takes the next index), so a container is
// used either way but not both. When an item draws a calendar component it combines the
// appearances that apply: within one layer only the highest priority stays (the first met
// among equals), while show-always appearances (icons) are all kept. GUI thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Model/Util.h"   // eAlign, eEffect, eScaling

struct CalendarComponent;
class CCalendarHandler;

// The consumers an appearance serves, as bits of its target (-1: all).
enum eAppearanceTarget
{
    TARGET_CALENDAR_DAY = 1,
    TARGET_EVENT_LIST = 2,
    TARGET_TODO_LIST = 4,
    TARGET_ALARM_LIST = 8,
    TARGET_TOOLTIP = 16,
    TARGET_EVENT_BOX = 32,
    TARGET_EVENT_BOX_IMAGE = 64,
    TARGET_DAY_BAR = 128,
};

struct AppearanceItem
{
    AppearanceItem();

    int target;                // eAppearanceTarget bits it serves
    wxString window;           // the one window it is for; empty: any
    int layer;                 // combined lists run by ascending layer
    int priority;              // keeps the layer against lower priorities
    int visible;               // 0: never returned nor combined
    int showAlways;            // kept beside the winner of its layer
    int ignoreDefault;         // the month calendar leaves out its default look of such days
    eAlign align;
    wxString element;          // id of the skin element that draws
    wxString color;            // text colour, resolved by the skin
    wxString linkColor;
    eEffect effect;
    wxString effectColor;
    int effectBlur;
    wxPoint effectOffset;
    wxArrayInt padding;        // left, top, right, bottom
    wxArrayInt offset;         // x, y
    int indent;
    eScaling scaling;
    wxArrayInt margins;        // left, top, right, bottom of the element's bitmap
    wxArrayInt eventMargins;   // set by the month calendar only
};

typedef std::vector<AppearanceItem*> CAppearanceItemArray;                    // borrowed items
typedef std::vector<std::unique_ptr<AppearanceItem>> COwnedAppearanceArray;   // owned items
typedef std::unordered_map<wxString, unsigned long> CAppearanceIndexMap;
typedef std::vector<COwnedAppearanceArray> CAppearanceItemArrayArray;

class CAppearanceContainer
{
public:
    CAppearanceContainer();
    ~CAppearanceContainer();
    // A copy holds the same names and copies of every item, in the same order.
    CAppearanceContainer(const CAppearanceContainer& other);
    CAppearanceContainer& operator=(const CAppearanceContainer& other);

    // ---- Filling: the container takes over every item it is given ------------------------
    void AddAppearanceItem(unsigned long index, AppearanceItem* item);
    void AddAppearanceItem(const wxString& name, AppearanceItem* item);
    void AddAppearanceItems(unsigned long index, const CAppearanceItemArray& items);
    void AddAppearanceItems(const wxString& name, const CAppearanceItemArray& items);
    // The slot of the name holds the items instead of its old ones.
    void OverwriteAppearanceItems(const wxString& name, const CAppearanceItemArray& items);
    // Empties the slot (it stays); an index outside the slots does nothing.
    void RemoveAppearanceItems(int index);
    // The slot index of the name; unknown: with create the next index, else -1.
    int GetStringIndex(const wxString& name, bool create);

    // ---- Queries: lists that borrow the container's items --------------------------------
    bool HasAppearance(unsigned long index) const;
    bool HasAppearance(const wxString& name) const;
    // The visible items of the slot in order; empty for an unknown slot.
    CAppearanceItemArray GetAppearances(unsigned long index) const;
    CAppearanceItemArray GetAppearances(const wxString& name) const;
    // The whole slot of a category: by its exact name, else by a name whose translation
    // matches without regard to case; empty when none does.
    CAppearanceItemArray FindCategory(const wxString& name) const;
    // The slot names in index order.
    wxArrayString GetAllCategoryNames() const;

    // ---- A component's appearances (copies the caller owns) -------------------------------
    // From the visual categories of its calendars and its own categories, as the setting
    // VisualCategoryMode chooses, with the component's priority bonus added.
    COwnedAppearanceArray CreateCategoryAppearance(CalendarComponent* component, int target,
                                                   const wxString& window) const;
    // The same before the priority bonus is added.
    COwnedAppearanceArray CategoryAppearance(CalendarComponent* component, int target, const wxString& window) const;
    // Combines into result the appearances of the visual categories of the component's
    // calendars; true when a calendar names one.
    bool GetVisualCategory(CalendarComponent* component, COwnedAppearanceArray& result, int target,
                           const wxString& window) const;
    // Combines into result the appearances of the component's categories; true when one has any.
    bool GetCategory(CalendarComponent* component, COwnedAppearanceArray& result, int target,
                     const wxString& window) const;
    // Adds the component's bonus to every priority: 50, or 10 daily, 20 weekly, 30 monthly,
    // 40 yearly for a series; less the days it spans beyond one.
    static void AdjustPriorities(CalendarComponent* component, COwnedAppearanceArray& list);
    static int PriorityBonus(CalendarComponent* component);

    // All that CategoryAppearance reads of a component, where the component's occurrence data
    // is current and it is in one calendar: components with equal keys get equal appearances
    // (while the settings and the container stay as they are).
    struct ComponentKey
    {
        int categoryClass = 0;
        const CCalendarHandler* handler = nullptr;
        bool operator==(const ComponentKey& other) const
        {
            return categoryClass == other.categoryClass && handler == other.handler;
        }
    };
    struct ComponentKeyHash
    {
        size_t operator()(const ComponentKey& key) const
        {
            return std::hash<const void*>()(key.handler) ^
                   (static_cast<size_t>(key.categoryClass) * 0x9E3779B97F4A7C15ull);
        }
    };
    // False where the component has no such key.
    static bool KeyOf(CalendarComponent* component, ComponentKey& key);

    // ---- Combining lists ------------------------------------------------------------------
    // Copies of the items of a, then b, combined for the target, sorted by layer and priority.
    static COwnedAppearanceArray CombineAppearances(const CAppearanceItemArray* a, const CAppearanceItemArray* b,
                                                    int target);
    // The same combination, borrowing the items of a and b instead of copying them.
    static CAppearanceItemArray CombineBorrowed(const CAppearanceItemArray* a, const CAppearanceItemArray* b,
                                                int target);
    // Copies of the items, in order.
    static COwnedAppearanceArray Copies(const CAppearanceItemArray& list);
    // Combines a copy of the item into the list: nothing when it does not serve the target or
    // is invisible; appended when show-always; else it takes the first competing item of its
    // layer only with a strictly greater priority, or is appended when its layer has none.
    static void CombineAppearance(COwnedAppearanceArray& list, const AppearanceItem* item, int target);
    // Moves the items for the window out of list, last first: those naming the window exactly,
    // else its base id (without a ".n" copy suffix), else those naming none.
    static CAppearanceItemArray FilterForWindow(CAppearanceItemArray& list, const wxString& window, int target);
    // By layer, then priority, ascending.
    static bool SortByLayer(const std::unique_ptr<AppearanceItem>& a, const std::unique_ptr<AppearanceItem>& b);
    static bool LayerOrder(const AppearanceItem* a, const AppearanceItem* b);
    // The items of an owning list, borrowed.
    static CAppearanceItemArray Borrow(const COwnedAppearanceArray& list);

    // ---- Scripts: fields of a slot that holds exactly one item ---------------------------
    void Set(unsigned long index, const wxString& strField, const wxString& strValue);
    wxString Get(unsigned long index, const wxString& strField) const;

    // Logs every slot and the colour of its items at debug level.
    void DebugAppearance() const;

private:
    // The one item of the slot, or null (logged when the slot holds another number of items).
    AppearanceItem* SingleItem(unsigned long index) const;
    void Grow(unsigned long index);

    CAppearanceIndexMap m_AppearanceIndices;
    CAppearanceItemArrayArray m_Appearances;
    // The slot names translated and in lower case, for FindCategory; made at its first use
    // after a name was added or the translations changed (the toolkit's catalogue they were
    // made with is kept), so a lookup never translates every name again.
    mutable CAppearanceIndexMap m_TranslatedIndices;
    mutable const void* m_TranslatedWith = nullptr;
    mutable bool m_TranslatedValid = false;
};
