/*
 * Keeps numbered slots of appearance items, some reachable by a name as well, and works out from
 * them how a calendar component looks in a given window. The container owns its items; lookups
 * hand out borrowed pointers, and the combining steps work on these and copy what is kept at the
 * end. For a component, the categories of its calendars or its own are looked up as slots,
 * narrowed to the window and target, merged layer by layer, and then raised by a priority bonus.
 * The slot numbers come from the name map, so a name must keep its number once it has one.
 * Translated names are cached beside that map, and the cache is dropped when a name is added or
 * another container is assigned.
 */
#include "Application/Skins/Appearance.h"

#include <algorithm>

#include <libical/ical.h>
#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/SkinContext.h"

namespace
{
wxArrayInt Zeros(size_t count)
{
    wxArrayInt values;
    // The second argument of Add is the number of copies, so Zeros(4) gives 0,0,0,0.
    values.Add(0, count);
    return values;
}

// The integers of a comma-separated text, padded with zeros or cut to count.
wxArrayInt IntList(const wxString& text, size_t count)
{
    // With count 4, the values 1,2 become 1,2,0,0, and 1,2,3,4,5 become 1,2,3,4. Callers can thus
    // index up to count without checking the size.
    wxArrayInt values = CUtil::ParseInts(text, L',');
    while (values.size() < count)
        values.Add(0);
    while (values.size() > count)
        values.RemoveAt(values.size() - 1);
    return values;
}

// Takes the first integer of a list and drops the rest: the values 3,4 give 3, and a text that
// yields no integers gives 0.
int LeadingInt(const wxString& text)
{
    const wxArrayInt values = CUtil::ParseInts(text, L',');
    return values.empty() ? 0 : values[0];
}

// Targets are bit masks and one shared bit is enough: an item with target 6 serves 2 and 4 but not
// 1. The default target -1 has all bits set, so it serves any target except 0.
bool Serves(const AppearanceItem& item, int target)
{
    return (item.target & target) != 0;
}

// The items of list whose window is the given one (and that serve the target), moved out of
// list into found, last first.
void TakeWindow(CAppearanceItemArray& list, const wxString& window, int target, CAppearanceItemArray& found)
{
    // Going from the back keeps the erase from shifting entries that are still to be visited. It
    // also puts the item defined last at the front of found, which decides ties of priority in
    // CombineOne.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i]->window == window && Serves(*list[i], target))
        {
            found.push_back(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Combines what the slot offers for the window and target into result (borrowed: the copies
// are made once, of what is kept at the end).
void CombineInto(CAppearanceItemArray& result, CAppearanceItemArray slot, const wxString& window, int target)
{
    // The filter removes what it takes from the list it is given, so slot is passed by value and
    // the caller's list stays whole.
    const CAppearanceItemArray filtered = CAppearanceContainer::FilterForWindow(slot, window, target);
    // What is already in result comes first, so on equal layer and priority an earlier category
    // keeps its place against a later one.
    result = CAppearanceContainer::CombineBorrowed(&result, &filtered, target);
}

// The combining rule on a list of either borrowed or owned items; take makes the list's entry
// for a kept item.
template <class List, class Take>
void CombineOne(List& list, const AppearanceItem* item, int target, Take take)
{
    // Invisible items are dropped here, because FindCategory hands them out along with the visible
    // ones.
    if (!item || !Serves(*item, target) || item->visible == 0)
        return;
    // Items with showAlways set skip the contest for the layer: they are appended, and they
    // neither replace another item nor get replaced.
    if (item->showAlways == 0)
    {
        for (auto& present : list)
        {
            if (present->layer == item->layer && present->showAlways == 0)
            {
                // The comparison is strict, so the item that came first wins a tie. With priority
                // 10 present on layer 2, another 10 is ignored and an 11 takes over the same
                // position in the list. As the window filter delivers items last first, the later
                // of two equal definitions in a slot wins.
                if (item->priority > present->priority)
                    present = take(item);
                return;
            }
        }
    }
    list.push_back(take(item));
}

// The entry for a borrowed list is the item itself. The cast is needed because these lists hold
// non-const pointers; combining does not write to the items.
AppearanceItem* Same(const AppearanceItem* item)
{
    return const_cast<AppearanceItem*>(item);
}

// The entry for an owned list is a new item, independent of the one it was made from.
std::unique_ptr<AppearanceItem> Copy(const AppearanceItem* item)
{
    return std::make_unique<AppearanceItem>(*item);
}
}   // namespace

// A new item serves every nonzero target and is visible on layer 0. Its priority of -1000 is low,
// so an item on the same layer with a priority of -999 or more replaces it when the two are
// combined.
AppearanceItem::AppearanceItem()
    : target(-1),
      layer(0),
      priority(-1000),
      visible(1),
      showAlways(0),
      ignoreDefault(0),
      align(ALIGN_TOP_LEFT),
      color("0, 0, 0, 255"),
      linkColor("200, 200, 255, 255"),
      effect(EFFECT_NORMAL),
      effectColor("0, 0, 0, 255"),
      effectBlur(0),
      effectOffset(0, 0),
      padding(Zeros(4)),
      offset(Zeros(2)),
      indent(0),
      scaling(SCALING_NONE),
      margins(Zeros(4))
{
}

CAppearanceContainer::CAppearanceContainer() = default;
CAppearanceContainer::~CAppearanceContainer() = default;

// The members start out empty and the assignment below fills them, so the rules for copying stand
// in one place.
CAppearanceContainer::CAppearanceContainer(const CAppearanceContainer& other)
{
    *this = other;
}

// Makes a deep copy: the items are cloned, so pointers borrowed from the other container do not
// refer to this one. Pointers borrowed earlier from this container dangle afterwards.
CAppearanceContainer& CAppearanceContainer::operator=(const CAppearanceContainer& other)
{
    // Without this check a self-assignment would clear the items before they could be copied.
    if (this == &other)
        return *this;
    m_AppearanceIndices = other.m_AppearanceIndices;
    // The translated names are not copied; FindCategory builds them again from the new map when it
    // needs them.
    m_TranslatedValid = false;
    m_Appearances.clear();
    m_Appearances.resize(other.m_Appearances.size());
    for (size_t i = 0; i < other.m_Appearances.size(); ++i)
        for (const auto& item : other.m_Appearances[i])
            m_Appearances[i].push_back(std::make_unique<AppearanceItem>(*item));
    return *this;
}

// Makes sure that the slot exists. Slots in between are created empty, and the array does not
// shrink here, so existing slot numbers stay valid.
void CAppearanceContainer::Grow(unsigned long index)
{
    if (index >= m_Appearances.size())
        m_Appearances.resize(index + 1);
}

// Gives the slot number of a name, or -1 for an unknown name when create is false. Creating a name
// does not create its slot: that happens when items are added, so a number from here can lie
// beyond the end of m_Appearances and readers have to check the range.
int CAppearanceContainer::GetStringIndex(const wxString& name, bool create)
{
    const auto found = m_AppearanceIndices.find(name);
    if (found != m_AppearanceIndices.end())
        return static_cast<int>(found->second);
    if (!create)
        return -1;
    // The size is read before the insertion, so the first name gets 0, the second 1 and so on.
    // Erasing a name from the map would break this, since the next new name could get a number
    // already in use.
    const unsigned long index = m_AppearanceIndices.size();
    m_AppearanceIndices[name] = index;
    m_TranslatedValid = false;
    return static_cast<int>(index);
}

// Takes ownership of the item, which must come from new and belong to no one else. A null item
// adds nothing but still creates the slot.
void CAppearanceContainer::AddAppearanceItem(unsigned long index, AppearanceItem* item)
{
    Grow(index);
    if (item)
        m_Appearances[index].push_back(std::unique_ptr<AppearanceItem>(item));
}

void CAppearanceContainer::AddAppearanceItem(const wxString& name, AppearanceItem* item)
{
    AddAppearanceItem(static_cast<unsigned long>(GetStringIndex(name, true)), item);
}

// Takes ownership of every item in the list. Growing first means that an empty list still creates
// the slot.
void CAppearanceContainer::AddAppearanceItems(unsigned long index, const CAppearanceItemArray& items)
{
    Grow(index);
    for (AppearanceItem* item : items)
        AddAppearanceItem(index, item);
}

void CAppearanceContainer::AddAppearanceItems(const wxString& name, const CAppearanceItemArray& items)
{
    AddAppearanceItems(static_cast<unsigned long>(GetStringIndex(name, true)), items);
}

// Replaces the whole content of the slot. The clear destroys the old items before the new ones are
// added, so the list must not hold pointers borrowed from this slot.
void CAppearanceContainer::OverwriteAppearanceItems(const wxString& name, const CAppearanceItemArray& items)
{
    const unsigned long index = static_cast<unsigned long>(GetStringIndex(name, true));
    Grow(index);
    m_Appearances[index].clear();
    AddAppearanceItems(index, items);
}

// Empties the slot but keeps it and its name, so the other slots keep their numbers. A negative
// index, such as the -1 of GetStringIndex, is ignored.
void CAppearanceContainer::RemoveAppearanceItems(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Appearances.size())
        m_Appearances[static_cast<size_t>(index)].clear();
}

// True only if the slot holds at least one visible item; a slot with nothing but invisible items
// counts as having none.
bool CAppearanceContainer::HasAppearance(unsigned long index) const
{
    return !GetAppearances(index).empty();
}

bool CAppearanceContainer::HasAppearance(const wxString& name) const
{
    return !GetAppearances(name).empty();
}

// Returns the visible items of the slot as borrowed pointers. They stay owned by the container and
// must not be deleted or added again; they are valid until the slot's items are removed or
// replaced.
CAppearanceItemArray CAppearanceContainer::GetAppearances(unsigned long index) const
{
    CAppearanceItemArray result;
    if (index >= m_Appearances.size())
        return result;
    for (const auto& item : m_Appearances[index])
        if (item->visible)
            result.push_back(item.get());
    return result;
}

CAppearanceItemArray CAppearanceContainer::GetAppearances(const wxString& name) const
{
    const auto found = m_AppearanceIndices.find(name);
    return found == m_AppearanceIndices.end() ? CAppearanceItemArray() : GetAppearances(found->second);
}

// Looks for the name as it was defined first, then for its translation. Unlike GetAppearances it
// returns invisible items too, which the combining drops later. An empty result means either an
// unknown name or a slot without items.
CAppearanceItemArray CAppearanceContainer::FindCategory(const wxString& name) const
{
    auto slot = m_AppearanceIndices.find(name);
    unsigned long index = 0;
    if (slot != m_AppearanceIndices.end())
        index = slot->second;
    else
    {
        // A name in the user's language: the slot whose translated name it is, in any case.
        const void* catalogue = wxTranslations::Get();
        // The cache is filled on first need and again after a new name or when the translations
        // object is a different one. It is written from a const method, so a lookup can change the
        // container's state.
        if (!m_TranslatedValid || m_TranslatedWith != catalogue)
        {
            m_TranslatedIndices.clear();
            // Should two names have the same lower-case translation, emplace keeps the first one
            // met.
            for (const auto& entry : m_AppearanceIndices)
                m_TranslatedIndices.emplace(wxGetTranslation(entry.first).Lower(), entry.second);
            m_TranslatedWith = catalogue;
            m_TranslatedValid = true;
        }
        const auto translated = m_TranslatedIndices.find(name.Lower());
        if (translated == m_TranslatedIndices.end())
            return CAppearanceItemArray();
        index = translated->second;
    }
    // The name may have a number while no items were ever added for it.
    if (index >= m_Appearances.size())
        return CAppearanceItemArray();
    return Borrow(m_Appearances[index]);
}

wxArrayString CAppearanceContainer::GetAllCategoryNames() const
{
    std::vector<std::pair<unsigned long, wxString>> byIndex;
    for (const auto& entry : m_AppearanceIndices)
        byIndex.emplace_back(entry.second, entry.first);
    // Sorting by slot number lists the names in the order in which they were first created, not
    // alphabetically.
    std::sort(byIndex.begin(), byIndex.end());
    wxArrayString names;
    for (const auto& entry : byIndex)
        names.Add(entry.second);
    return names;
}

// The pointers are valid only as long as the owning list keeps the items.
CAppearanceItemArray CAppearanceContainer::Borrow(const COwnedAppearanceArray& list)
{
    CAppearanceItemArray borrowed;
    for (const auto& item : list)
        borrowed.push_back(item.get());
    return borrowed;
}

// Adds one item to an owned list by the combining rule, copying it if it is kept. The list is not
// sorted here, so a caller that needs layer order has to sort it afterwards.
void CAppearanceContainer::CombineAppearance(COwnedAppearanceArray& list, const AppearanceItem* item, int target)
{
    CombineOne(list, item, target, Copy);
}

// Both lists may be null. The rule is applied to the first list as well, so its items that are
// invisible or do not serve the target drop out too. The result points to the items of the inputs
// and must not outlive them.
CAppearanceItemArray CAppearanceContainer::CombineBorrowed(const CAppearanceItemArray* a,
                                                           const CAppearanceItemArray* b, int target)
{
    CAppearanceItemArray result;
    for (const CAppearanceItemArray* list : {a, b})
        if (list)
            for (const AppearanceItem* item : *list)
                CombineOne(result, item, target, Same);
    // A stable sort keeps items of equal layer and priority in the order in which they were
    // combined.
    std::stable_sort(result.begin(), result.end(), LayerOrder);
    return result;
}

COwnedAppearanceArray CAppearanceContainer::Copies(const CAppearanceItemArray& list)
{
    COwnedAppearanceArray copies;
    copies.reserve(list.size());
    for (const AppearanceItem* item : list)
        copies.push_back(Copy(item));
    return copies;
}

// Same result as CombineBorrowed, but as copies that the caller owns and may change.
COwnedAppearanceArray CAppearanceContainer::CombineAppearances(const CAppearanceItemArray* a,
                                                               const CAppearanceItemArray* b, int target)
{
    return Copies(CombineBorrowed(a, b, target));
}

bool CAppearanceContainer::SortByLayer(const std::unique_ptr<AppearanceItem>& a,
                                       const std::unique_ptr<AppearanceItem>& b)
{
    return LayerOrder(a.get(), b.get());
}

// Lower layers come first, and within a layer lower priorities. The second part matters for items
// with showAlways set, since several of them can share a layer.
bool CAppearanceContainer::LayerOrder(const AppearanceItem* a, const AppearanceItem* b)
{
    if (a->layer != b->layer)
        return a->layer < b->layer;
    return a->priority < b->priority;
}

// Tries three steps and stops at the first that yields something: items for the exact window ID,
// items for its base name, and items that name no window. A specific item therefore hides the
// general ones instead of being merged with them. An item for the window that does not serve the
// target does not count, so the search goes on. The items found are removed from list.
CAppearanceItemArray CAppearanceContainer::FilterForWindow(CAppearanceItemArray& list, const wxString& window,
                                                           int target)
{
    CAppearanceItemArray found;
    TakeWindow(list, window, target, found);
    if (found.empty())
    {
        wxString base;
        CUtil::SplitWindowID(window, base, nullptr);
        TakeWindow(list, base, target, found);
    }
    if (found.empty())
        TakeWindow(list, wxString(), target, found);
    return found;
}

// Merges the looks of the visual categories of the component's calendars into result. Returns true
// as soon as a calendar names such a category, even if no items exist for it. GetCategory differs:
// it needs a slot with items. The component must not be null.
bool CAppearanceContainer::GetVisualCategory(CalendarComponent* component, COwnedAppearanceArray& result, int target,
                                             const wxString& window) const
{
    bool named = false;
    CAppearanceItemArray combined = Borrow(result);
    for (const CCalendarHandler* handler : component->handlers)
    {
        if (!handler)
            continue;
        const wxString& category = handler->GetVisualCategory();
        if (category.empty())
            continue;
        named = true;
        const CAppearanceItemArray slot = FindCategory(category);
        if (!slot.empty())
            CombineInto(combined, slot, window, target);
    }
    // The combined pointers may still refer to items of the old result, so the copies must be
    // complete before the assignment releases those.
    result = Copies(combined);
    return named;
}

namespace
{
// The item's occurrence data when it is that of its component as it is now (the flush makes
// it): its categories, rule and times are read there instead of from the component again.
const OccurrenceData* CurrentData(const CalendarComponent* component)
{
    const OccurrenceData* data = component->occurrence.get();
    // Compares pointers, not contents: data made for another underlying component is treated as
    // absent, and callers then read the component itself.
    return data && data->madeFor == component->component ? data : nullptr;
}
}   // namespace

// Merges the looks of the component's own categories into result. Returns true if at least one
// category has a slot with items, even if none of them fits the window or target. Both the
// component and its underlying component must be set.
bool CAppearanceContainer::GetCategory(CalendarComponent* component, COwnedAppearanceArray& result, int target,
                                       const wxString& window) const
{
    bool found = false;
    CAppearanceItemArray combined = Borrow(result);
    const auto combine = [&](const wxString& name) {
        const CAppearanceItemArray slot = FindCategory(name);
        if (slot.empty())
            return;
        found = true;
        CombineInto(combined, slot, window, target);
    };
    if (const OccurrenceData* data = CurrentData(component))
    {
        // The texts of the CATEGORIES properties that have one, in their order.
        for (const wxString& name : data->categories)
            combine(name);
    }
    else
    {
        for (icalproperty* property = icalcomponent_get_first_property(component->component, ICAL_CATEGORIES_PROPERTY);
             property; property = icalcomponent_get_next_property(component->component, ICAL_CATEGORIES_PROPERTY))
        {
            const char* value = icalproperty_get_categories(property);
            combine(CUtil::ConvertString(value ? value : ""));
        }
    }
    // As in GetVisualCategory, the copies are made before the old result goes.
    result = Copies(combined);
    return found;
}

// The items are copies, so the bonus changes the returned list and not the container. For a
// component that is null or has no underlying component both steps do nothing and the list is
// empty.
COwnedAppearanceArray CAppearanceContainer::CreateCategoryAppearance(CalendarComponent* component, int target,
                                                                     const wxString& window) const
{
    COwnedAppearanceArray result = CategoryAppearance(component, target, window);
    AdjustPriorities(component, result);
    return result;
}

// Gives the look without the priority bonus. The setting decides which source goes first: the
// calendars' visual categories or the component's own; the other is generally used when the first
// reports nothing.
COwnedAppearanceArray CAppearanceContainer::CategoryAppearance(CalendarComponent* component, int target,
                                                               const wxString& window) const
{
    COwnedAppearanceArray result;
    if (!component || !component->component)
        return result;
    const CConfig* config = CSkinContext::Get().GetConfig();
    // Without settings the component's own categories come first, and the calendar's look serves
    // only when these have none.
    const int mode = config ? config->VisualCategoryMode.GetValue() : VISUAL_CATEGORY_UNCATEGORIZED_ONLY;
    if (mode == VISUAL_CATEGORY_ALWAYS)
    {
        // A calendar that names a category without items still counts as an answer here, so the
        // component's own categories are then not consulted and the result can be empty.
        if (!GetVisualCategory(component, result, target, window))
            GetCategory(component, result, target, window);
    }
    else if (mode == VISUAL_CATEGORY_ICON_FROM_EVENT)
    {
        if (GetVisualCategory(component, result, target, window))
        {
            // The calendar's look without its icons, then the icons of the item's own categories.
            result.erase(std::remove_if(result.begin(), result.end(),
                                        [](const auto& item) { return item->showAlways == 1; }),
                         result.end());
            COwnedAppearanceArray own;
            if (GetCategory(component, own, target, window))
            {
                // The icons are appended from the back of own, highest layer first, and the list
                // is not sorted again. Moved entries leave null pointers behind in own, which is
                // not used after this.
                for (size_t i = own.size(); i-- > 0;)
                    if (own[i]->showAlways == 1)
                        result.push_back(std::move(own[i]));
            }
        }
        else
            GetCategory(component, result, target, window);
    }
    else if (!GetCategory(component, result, target, window))
        GetVisualCategory(component, result, target, window);
    return result;
}

// Adds the same bonus to all items, so their order among themselves stays as it was. The bonus is
// added on top of the present priority, so a second call on the same list would count it twice.
void CAppearanceContainer::AdjustPriorities(CalendarComponent* component, COwnedAppearanceArray& list)
{
    if (!component || !component->component || list.empty())
        return;
    const int bonus = PriorityBonus(component);
    for (auto& item : list)
        item->priority += bonus;
}

// Fills the key from the occurrence data: the category class and the only calendar. Returns false
// and leaves the key untouched if the data is absent or out of date, or if it names no sole
// calendar.
bool CAppearanceContainer::KeyOf(CalendarComponent* component, ComponentKey& key)
{
    const OccurrenceData* data = component && component->component ? CurrentData(component) : nullptr;
    // The data names the sole calendar (and is made again when the calendars change): the
    // record's own list lies elsewhere in memory, where a month of items would each miss.
    if (!data || !data->soleHandler)
        return false;
    key.categoryClass = data->categoryClass;
    key.handler = data->soleHandler;
    return true;
}

// Uses the bonus stored in current occurrence data, or else works it out from the recurrence rule
// and the times. Does not check for null; AdjustPriorities does so before calling.
int CAppearanceContainer::PriorityBonus(CalendarComponent* component)
{
    if (const OccurrenceData* data = CurrentData(component))
        return data->priorityBonus;
    icalproperty* rule = icalcomponent_get_first_property(component->component, ICAL_RRULE_PROPERTY);
    // A rule property without a value counts as no rule, so icalproperty_get_rrule is called only
    // when there is a value to read.
    const bool hasRule = rule && icalproperty_get_value(rule);
    wxDateTime start, end;
    bool allDay = false;
    if (!CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false))
        start = end = wxDateTime();
    return CCalendarManager::PriorityBonus(hasRule, hasRule ? icalproperty_get_rrule(rule).freq : ICAL_NO_RECURRENCE,
                                           start, end);
}

// Set and Get address a field by slot alone, which is clear only when the slot holds exactly one
// item. A slot out of range, an empty one and one with several items all give null. The method is
// const, yet the item it returns can be changed.
AppearanceItem* CAppearanceContainer::SingleItem(unsigned long index) const
{
    if (index >= m_Appearances.size())
        return nullptr;
    if (m_Appearances[index].size() != 1)
    {
        CLog::Debug("Unable to set the appearance value since the array contains more than 1 items.");
        return nullptr;
    }
    return m_Appearances[index][0].get();
}

// Changes one field of the slot's sole item from text. Field names match in any case, and an
// unknown name changes nothing. Colors and the element are stored as text without a check here.
void CAppearanceContainer::Set(unsigned long index, const wxString& strField, const wxString& strValue)
{
    AppearanceItem* item = SingleItem(index);
    if (!item)
        return;
    const wxString field = strField.Lower();
    if (field == "target")
        item->target = LeadingInt(strValue);
    else if (field == "priority")
        item->priority = LeadingInt(strValue);
    else if (field == "visible")
        item->visible = LeadingInt(strValue);
    else if (field == "showalways")
        item->showAlways = LeadingInt(strValue);
    else if (field == "ignoredefault")
        item->ignoreDefault = LeadingInt(strValue);
    else if (field == "element")
        item->element = strValue;
    else if (field == "align")
        item->align = CUtil::ParseAlign(strValue);
    else if (field == "color")
        item->color = strValue;
    else if (field == "linkcolor")
        item->linkColor = strValue;
    else if (field == "padding")
        item->padding = IntList(strValue, 4);
    else if (field == "layer")
        item->layer = LeadingInt(strValue);
    else if (field == "effect")
        item->effect = CUtil::ParseEffect(strValue);
    else if (field == "effectcolor")
        item->effectColor = strValue;
    else if (field == "effectblur")
        item->effectBlur = LeadingInt(strValue);
    else if (field == "effectoffset")
    {
        // Two values are guaranteed by IntList, so a text with just the value 5 gives the point
        // 5,0.
        const wxArrayInt xy = IntList(strValue, 2);
        item->effectOffset = wxPoint(xy[0], xy[1]);
    }
    else if (field == "offset")
        item->offset = IntList(strValue, 2);
    else if (field == "indent")
        item->indent = LeadingInt(strValue);
    else if (field == "scaling")
        item->scaling = CUtil::ParseScaling(strValue);
    else if (field == "margins")
        item->margins = IntList(strValue, 4);
}

// The counterpart of Set, with the same field names. An unknown field and a slot without a sole
// item both give an empty text, which looks the same as a field whose text is empty.
wxString CAppearanceContainer::Get(unsigned long index, const wxString& strField) const
{
    const AppearanceItem* item = SingleItem(index);
    if (!item)
        return wxString();
    const wxString field = strField.Lower();
    const auto number = [](int value) { return wxString::Format("%i", value); };
    if (field == "target")
        return number(item->target);
    if (field == "priority")
        return number(item->priority);
    if (field == "visible")
        return number(item->visible);
    if (field == "showalways")
        return number(item->showAlways);
    if (field == "ignoredefault")
        return number(item->ignoreDefault);
    if (field == "element")
        return item->element;
    if (field == "align")
        return CUtil::CreateAlign(item->align);
    if (field == "color")
        return item->color;
    if (field == "linkcolor")
        return item->linkColor;
    if (field == "padding")
        return CUtil::CreateInts(item->padding);
    if (field == "layer")
        return number(item->layer);
    if (field == "effect")
        return CUtil::CreateEffect(item->effect);
    if (field == "effectcolor")
        return item->effectColor;
    if (field == "effectblur")
        return number(item->effectBlur);
    if (field == "effectoffset")
        return wxString::Format("%i,%i", item->effectOffset.x, item->effectOffset.y);
    if (field == "offset")
        return CUtil::CreateInts(item->offset);
    if (field == "indent")
        return number(item->indent);
    if (field == "scaling")
        return CUtil::CreateScaling(item->scaling);
    if (field == "margins")
        return CUtil::CreateInts(item->margins);
    return wxString();
}

// Logs every slot by number, including empty ones, with the color of its items whether they are
// visible or not.
void CAppearanceContainer::DebugAppearance() const
{
    for (size_t i = 0; i < m_Appearances.size(); ++i)
    {
        CLog::DebugArgs("Appearance %i:", static_cast<int>(i));
        for (const auto& item : m_Appearances[i])
            CLog::DebugArgs("Color: %s", item->color);
    }
}
