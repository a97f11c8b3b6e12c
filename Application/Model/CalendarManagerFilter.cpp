#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/ItemProperties.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Filters and ordering ---------------------------------------------------------------

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, const CHandlerArray& arrayHandlers)
{
    if (!pFilter || (pFilter->includedCalendars.empty() && pFilter->excludedCalendars.empty()))
        return false;
    if (!arrayHandlers.empty())
    {
        bool found = false;
        for (const CCalendarHandler* handler : arrayHandlers)
        {
            const wxString& name = handler->GetName();
            if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(name, pFilter->excludedCalendars))
                return true;
            if (pFilter->includedCalendars.empty() || CUtil::FindFromList(name, pFilter->includedCalendars))
                found = true;
        }
        return !found;
    }
    const wxString none = _("[None]");
    if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(none, pFilter->excludedCalendars))
        return true;
    if (pFilter->includedCalendars.empty())
        return false;
    return !CUtil::FindFromList(none, pFilter->includedCalendars);
}

namespace CalendarManagerDetail
{
// The texts of the CATEGORIES properties that have a value, in property order; empty texts
// are skipped.
wxArrayString CollectCategories(icalcomponent* component, const CItemProperties* properties)
{
    wxArrayString categories;
    if (!component || (properties && !properties->First(ICAL_CATEGORIES_PROPERTY)))
        return categories;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
    {
        if (!icalproperty_get_value(property))
            continue;
        const wxString text = CUtil::ConvertString(icalproperty_get_categories(property));
        if (!text.empty())
            categories.Add(text);
    }
    return categories;
}

// A number shared by every item with the same category texts in the same order (0: none),
// so a query decides its filter once per calendar and category list.
int CategoryClass(const wxArrayString& categories)
{
    if (categories.empty())
        return 0;
    // The texts one after the other, each closed by a character none of them holds (they are
    // read from C strings).
    wxString key;
    for (const wxString& category : categories)
    {
        key += category;
        key += wxUniChar(0);
    }
    static std::mutex guard;
    static std::unordered_map<wxString, int> classes;
    std::lock_guard<std::mutex> lock(guard);
    // try_emplace makes no entry (nor a copy of the key) for a list it has already.
    return classes.try_emplace(key, static_cast<int>(classes.size()) + 1).first->second;
}

// The one copy of a text that every item with that text shares (the order of a day compares
// the brief texts of many items with the same name); copies stay until the program ends.
const wxString* SharedText(const wxString& text)
{
    static std::mutex guard;
    static std::unordered_set<wxString> texts;
    std::lock_guard<std::mutex> lock(guard);
    return &*texts.insert(text).first;
}

namespace
{
// What ShareBriefText worked out for the summaries, for one character type at a time.
struct CBriefTexts
{
    std::mutex guard;
    std::string characterType;
    std::unordered_map<std::string, SharedBrief> summaries;
};

CBriefTexts& BriefTexts()
{
    static CBriefTexts texts;
    return texts;
}

// The C library's character type, which decides how a text is lowered.
std::string CharacterType()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    return current ? current : "";
}
}   // namespace

SharedBrief ShareBriefText(icalproperty* summary, icalproperty* description)
{
    const auto share = [](wxString& text) {
        SharedBrief brief;
        brief.lower = SharedText(text.MakeLower());   // lowered in place: Lower() would copy first
        brief.prefix = MakeTextPrefix(*brief.lower);
        return brief;
    };
    // Most items share their summary with many others. A summary's bytes alone decide the
    // brief text when they make a text that is not empty and hold no link (a link's words are
    // translated); the lowering and the decoding of bytes that are not UTF-8 follow the C
    // library's character type, so what was worked out for the summaries is kept for one
    // character type at a time, and for at most c_Summaries of them (a calendar of ever new
    // summaries starts it afresh).
    const size_t c_Summaries = 16384;
    const char* bytes = summary ? icalproperty_get_summary(summary) : nullptr;
    if (bytes && *bytes && !std::strstr(bytes, "[["))
    {
        CBriefTexts& known = BriefTexts();
        thread_local std::string key;
        thread_local std::string characterType;
        key.assign(bytes);
        characterType = CharacterType();
        {
            std::lock_guard<std::mutex> lock(known.guard);
            if (known.characterType != characterType || known.summaries.size() >= c_Summaries)
            {
                known.summaries.clear();
                known.characterType = characterType;
            }
            const auto found = known.summaries.find(key);
            if (found != known.summaries.end())
                return found->second;
        }
        // Worked out without the lock: the sources' helper threads make items ready at the
        // same time, and on a calendar of mostly new summaries they would wait here in turn.
        wxString text = CUtil::GetBriefText(summary, nullptr, false, true);
        if (!text.empty())
        {
            const SharedBrief brief = share(text);
            std::lock_guard<std::mutex> lock(known.guard);
            // Kept only for the character type it was worked out in.
            if (known.characterType == characterType && CharacterType() == characterType)
                (void)known.summaries.try_emplace(key, brief);
            return brief;
        }
    }
    wxString text = CUtil::GetBriefText(summary, description, false, true);
    return share(text);
}

void ForgetBriefTexts()
{
    CBriefTexts& known = BriefTexts();
    std::lock_guard<std::mutex> lock(known.guard);
    std::unordered_map<std::string, SharedBrief>().swap(known.summaries);
}

size_t KeptBriefTexts()
{
    CBriefTexts& known = BriefTexts();
    std::lock_guard<std::mutex> lock(known.guard);
    return known.summaries.size();
}
}   // namespace CalendarManagerDetail

namespace
{

// How one candidate value decides a category filter: 1 shown, -1 hidden, 0 undecided.
int DecideCategory(const wxString& value, const ComponentFilter& filter, const CStringMap& table)
{
    if (!value.empty())
    {
        if (CUtil::FindFromList(value, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(value, filter.includedCategories))
            return 1;
    }
    auto english = table.find(value);
    if (english != table.end() && !english->second.empty())
    {
        if (CUtil::FindFromList(english->second, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(english->second, filter.includedCategories))
            return 1;
    }
    return 0;
}
}   // namespace

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent)
{
    return CheckFilter(pFilter, pComponent, _("<Hidden>"));
}

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent,
                                   const wxString& translatedHidden)
{
    if (!pComponent)
        return false;
    if (!pFilter)
        return true;
    if (CheckFilter(pFilter, pComponent->handlers))
        return false;

    wxArrayString collected;
    if (!pComponent->occurrence)
        collected = CollectCategories(pComponent->component);
    const wxArrayString& categories = pComponent->occurrence ? pComponent->occurrence->categories : collected;
    if (!categories.empty())
    {
        static const wxString hidden = "<Hidden>";
        // Lengths first: they lie in the list, the characters elsewhere in memory.
        for (const wxString& category : categories)
        {
            const size_t length = category.length();
            if ((length == hidden.length() && category == hidden) ||
                (length == translatedHidden.length() && category == translatedHidden))
                return false;
        }
    }
    if (pFilter->includedCategories.empty() && pFilter->excludedCategories.empty())
        return true;

    // The first candidate that decides wins: the calendars' visual categories, then the
    // item's own.
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (const int decision = DecideCategory(handler->GetVisualCategory(), *pFilter, m_CategoryTable))
            return decision > 0;
    }
    for (const wxString& category : categories)
    {
        if (const int decision = DecideCategory(category, *pFilter, m_CategoryTable))
            return decision > 0;
    }
    return pFilter->includedCategories.empty();
}

namespace
{
// The day of the year (1 for 1 January) of a date's fields, as wxDateTime::GetDayOfYear.
int DayOfYear(const wxDateTime::Tm& tm)
{
    static const int c_DaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                            {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
    return c_DaysBefore[wxDateTime::IsLeapYear(tm.year) ? 1 : 0][tm.mon] + tm.mday;
}
}   // namespace

namespace CalendarManagerDetail
{

// The buckets of an event with these shown times (GetSortedPositions). knownStartTm: the
// fields of a valid start when the caller has them already.
void SortedPositions(icalcomponent* component, icaltimezone* shownZone, wxDateTime start, wxDateTime end,
                     const CItemProperties& properties, int* startIndex, int* endIndex,
                     const wxDateTime::Tm* knownStartTm)
{
    const int c_DayIndexSize = CCalendarManager::c_DayIndexSize;
    *startIndex = -1;
    *endIndex = -1;
    if (!start.IsValid() && !end.IsValid())
        return;
    if (!start.IsValid())
    {
        start = end;
        knownStartTm = nullptr;   // the fields of another date
    }
    if (!end.IsValid())
        end = start;
    // Each date's fields are read once (a local date's fields cost a C library conversion).
    const wxDateTime::Tm startTm = knownStartTm ? *knownStartTm : CLocalTime::Fields(start);
    const wxDateTime::Tm endTm = end == start ? startTm : CLocalTime::Fields(end);
    int first = DayOfYear(startTm) - 1;
    int last = DayOfYear(endTm) - 1;
    const int everyBucket = (first + c_DayIndexSize - 1) % c_DayIndexSize;
    if ((startTm.year < endTm.year && first <= last) || endTm.year > startTm.year + 1)
        last = everyBucket;

    icalproperty* rrule = properties.First(ICAL_RRULE_PROPERTY);
    const icalrecurrencetype rule =
        rrule && icalproperty_get_value(rrule) ? icalproperty_get_rrule(rrule) : icalrecurrencetype();
    if (properties.First(ICAL_RDATE_PROPERTY))
    {
        last = everyBucket;   // added dates may fall on any day
    }
    else if (rrule && icalproperty_get_value(rrule) && rule.freq != ICAL_NO_RECURRENCE)
    {
        if (rule.freq == ICAL_YEARLY_RECURRENCE)
        {
            // A date's day of year differs by one between leap and common years, and a series
            // on another zone's clock may show a day either side of its own date.
            const int widen = ShownDateMayShift(component, shownZone) ? 2 : 1;
            for (int i = 0; i < widen; ++i)
            {
                if (first > 0)
                    --first;
                if (last < c_DayIndexSize - 1)
                    ++last;
            }
        }
        else
        {
            last = everyBucket;
        }
    }
    *startIndex = first;
    *endIndex = last;
}
}   // namespace CalendarManagerDetail

void CCalendarManager::GetSortedPositions(CalendarComponent* pComponent, int* startIndex, int* endIndex)
{
    *startIndex = -1;
    *endIndex = -1;
    if (!pComponent)
        return;
    if (OccurrenceFits(pComponent))
    {
        // Worked out when the data was made.
        *startIndex = pComponent->occurrence->firstBucket;
        *endIndex = pComponent->occurrence->lastBucket;
        return;
    }
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (const OccurrenceData* data = pComponent->occurrence.get())
    {
        // The same times, read when the item was filed.
        start = data->start;
        end = data->end;
    }
    else if (!CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false))
        return;
    SortedPositions(pComponent->component, CTimeConverter::FindTimeZone(pComponent), start, end,
                    CItemProperties(pComponent->component), startIndex, endIndex);
}

namespace
{
// What SortByStartTime compares, taken once per item; the text is the brief text in lower
// case (compared as CmpNoCase compares), held by the item's occurrence data or by the caller.
struct SortKey
{
    bool hasStart = false;
    bool recurring = false;
    int minuteOfDay = 0;        // hour * 60 + minute of the local start
    long long moment = 0;       // the start as milliseconds since 1970
    TextPrefix textStart;       // MakeTextPrefix of the text
    const wxString* text = nullptr;
    CalendarComponent* component = nullptr;
};

int CompareTexts(const SortKey& a, const SortKey& b)
{
    if (a.text == b.text)
        return 0;
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart ? -1 : 1;
    const int difference = a.text->compare(*b.text);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// The key of a component; a text the item's data does not hold is made into spare.
SortKey MakeSortKey(CalendarComponent* component, wxString& spare)
{
    SortKey key;
    key.component = component;
    icalcomponent* ical = component->component;
    if (const OccurrenceData* data = component->occurrence.get())
    {
        key.text = data->briefTextLower;
        key.textStart = data->briefTextPrefix;
        if (ical && data->hasStart && data->start.IsValid())
        {
            key.hasStart = true;
            key.recurring = data->recurring;
            key.moment = data->start.GetValue().GetValue();
            key.minuteOfDay = data->minuteOfDay;
        }
        return key;
    }
    spare = ical ? CUtil::GetBriefText(ical, false, true).Lower() : wxString();
    key.text = &spare;
    key.textStart = MakeTextPrefix(spare);
    if (!ical || icaltime_is_null_time(CTimeConverter::GetComponentTime(ical, ICAL_DTSTART_PROPERTY)))
        return key;
    bool allDay = false;
    const wxDateTime start = CTimeConverter::GetStartTime(ical, CTimeConverter::FindTimeZone(component), allDay);
    if (!start.IsValid())
        return key;
    key.hasStart = true;
    key.recurring = CCalendarManager::IsRecurring(ical);
    key.moment = start.GetValue().GetValue();
    const wxDateTime::Tm tm = CLocalTime::Fields(start);
    key.minuteOfDay = tm.hour * 60 + tm.min;
    return key;
}

int CompareSortKeys(const SortKey& a, const SortKey& b)
{
    if (!a.hasStart && !b.hasStart)
        return CompareTexts(a, b);
    if (!a.hasStart)
        return -1;
    if (!b.hasStart)
        return 1;
    if (!a.recurring && !b.recurring)
    {
        if (a.moment != b.moment)
            return a.moment < b.moment ? -1 : 1;
        return CompareTexts(a, b);
    }
    const int difference = a.minuteOfDay - b.minuteOfDay;
    return difference != 0 ? difference : CompareTexts(a, b);
}

// What the sort compares of a key, in 24 bytes so that the moves and comparisons of a day of
// many hundred items stay in the first cache: CompareSortKeys gives the same answer on two
// keys as OrderBefore on their compact ones. An item without a start counts as minute -1
// of a series: it goes before every item with a start, and two of them fall to their texts.
struct CompactSortKey
{
    long long moment;              // SortKey::moment, for two items that are not series
    unsigned long long textStart;  // the first half of SortKey::textStart
    int minute;                    // SortKey::minuteOfDay; -1 without a start
    unsigned int index : 31;       // of the SortKey (and its SortTail)
    unsigned int byClock : 1;      // a series or without a start: its pairs go by the minute
};

CompactSortKey MakeCompactSortKey(const SortKey& key, size_t index)
{
    CompactSortKey compact;
    compact.moment = key.moment;
    compact.textStart = key.textStart.high;
    compact.minute = key.hasStart ? key.minuteOfDay : -1;
    compact.index = static_cast<unsigned int>(index);
    compact.byClock = !key.hasStart || key.recurring;
    return compact;
}

// What else of a key the sort needs, by CompactSortKey::index: the rest of the text for two
// keys whose first halves are the same, and the item.
struct SortTail
{
    unsigned long long textRest;   // the second half of SortKey::textStart
    const wxString* text;
    CalendarComponent* component;
};

// CompareTexts of two keys whose textStart have the same first half.
bool TextBefore(const SortTail& a, const SortTail& b)
{
    if (a.text == b.text)
        return false;
    if (a.textRest != b.textRest)
        return a.textRest < b.textRest;
    return a.text->compare(*b.text) < 0;
}

bool OrderBefore(const CompactSortKey& a, const CompactSortKey& b, const std::vector<SortTail>& tails)
{
    const bool byClock = a.byClock | b.byClock;
    const long long first = byClock ? a.minute : a.moment;
    const long long second = byClock ? b.minute : b.moment;
    if (first != second)
        return first < second;
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart;
    return TextBefore(tails[a.index], tails[b.index]);
}
}   // namespace

void SortByStartTime(CComponentArray& array)
{
    if (array.size() < 2)
        return;
    // Each key goes into the compact key the sort moves and the tail it looks up on a tie:
    // 48 bytes an item, where the whole keys took 72 (a big store's day has many hundred
    // items, written anew for each day asked for).
    thread_local std::vector<SortTail> t_Tails;
    CBorrowedVector<SortTail> borrowedTails(t_Tails);
    std::vector<SortTail>& tails = *borrowedTails;
    tails.clear();
    tails.reserve(array.size());
    thread_local std::vector<CompactSortKey> t_Compact;
    CBorrowedVector<CompactSortKey> borrowedCompact(t_Compact);
    std::vector<CompactSortKey>& compact = *borrowedCompact;
    compact.clear();
    compact.reserve(array.size());
    // Texts for the items without occurrence data (rare); never grows: the tails point into it.
    size_t withoutData = 0;
    for (const CalendarComponent* component : array)
        withoutData += component->occurrence ? 0 : 1;
    std::vector<wxString> spares(withoutData);
    size_t spare = 0;
    wxString unused;
    const size_t c_Ahead = 8;   // a record and then its data fetched ahead (a whole store's tasks)
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (i + 2 * c_Ahead < array.size())
            __builtin_prefetch(array[i + 2 * c_Ahead]);
        if (i + c_Ahead < array.size())
            __builtin_prefetch(array[i + c_Ahead]->occurrence.get());
        CalendarComponent* component = array[i];
        const SortKey key = MakeSortKey(component, component->occurrence ? unused : spares[spare++]);
        compact.push_back(MakeCompactSortKey(key, i));
        tails.push_back({key.textStart.low, key.text, key.component});
    }
    // A stable merge sort: the mixed rule (series by clock time, others by moment) is not a
    // strict weak order, and a merge sort stays within the array whatever the comparison says.
    // Its steps depend only on the answers of the comparison, which are those of
    // CompareSortKeys, so the order is the one sorting by SortByStartTime gives.
    std::stable_sort(compact.begin(), compact.end(), [&tails](const CompactSortKey& a, const CompactSortKey& b) {
        return OrderBefore(a, b, tails);
    });
    for (size_t i = 0; i < compact.size(); ++i)
        array[i] = tails[compact[i].index].component;
}

int SortByStartTime(CalendarComponent** a, CalendarComponent** b)
{
    wxString spareA;
    wxString spareB;
    return CompareSortKeys(MakeSortKey(*a, spareA), MakeSortKey(*b, spareB));
}
