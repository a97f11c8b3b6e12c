#include "Application/Calendar/TodoListBuilder.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <string>

#include <wx/intl.h>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/AddressSort.h"
#include "Application/Core/BorrowedVector.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Core/RadixSort.h"
#include "Application/Core/TextPrefix.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

// ---- Sorting ---------------------------------------------------------------------------

CTodoListBuilder::COrdinals::COrdinals(eTodoListSorting order, bool bPrimary, bool bEmptyAtTop, bool bReverse,
                                       size_t expected)
    : m_Primary(bPrimary), m_EmptyAtTop(bEmptyAtTop), m_Reverse(bReverse), m_Values(ValuesRoom(bPrimary)),
      m_Texts(TextsRoom(bPrimary)), m_Table(0)
{
    m_Values->clear();
    m_Texts->clear();
    m_Date = order == TODOLIST_SORT_BY_DUE_DATE || order == TODOLIST_SORT_BY_START_DATE;
    m_Text = !m_Date && order != TODOLIST_SORT_BY_STATUS && order != TODOLIST_SORT_BY_PRIORITY &&
             order != TODOLIST_SORT_CUSTOM;
    // Row texts are nearly all distinct: each entry stands for itself, equal ones share a rank.
    m_Distinct = m_Text && order == TODOLIST_SORT_ALPHABETICALLY;
    m_Numbered = m_Text && bPrimary && !m_Distinct;
    m_Values->reserve(expected);
    if (m_Distinct)
        m_Texts->reserve(expected);
}

std::vector<long long>& CTodoListBuilder::COrdinals::ValuesRoom(bool bPrimary)
{
    thread_local std::vector<long long> t_Rooms[2];
    return t_Rooms[bPrimary ? 0 : 1];
}

std::vector<CTodoListBuilder::COrdinals::Key>& CTodoListBuilder::COrdinals::TextsRoom(bool bPrimary)
{
    thread_local std::vector<Key> t_Rooms[2];
    return t_Rooms[bPrimary ? 0 : 1];
}

void CTodoListBuilder::COrdinals::Add(const SortableTodoItem& item)
{
    const TodoSortValue& value = m_Primary ? item.primary : item.secondary;
    if (m_Date)
    {
        // By the moment, the empty ones at the end they sort to (before reversing).
        const wxDateTime& date = value.date;
        m_Values->push_back(date.IsValid()
                               ? std::clamp<long long>(date.GetValue().GetValue(), LLONG_MIN + 2, LLONG_MAX - 1)
                               : (m_EmptyAtTop ? LLONG_MIN + 1 : LLONG_MAX));
        return;
    }
    if (!m_Text)
    {
        m_Values->push_back(std::max(value.number, LLONG_MIN + 1));   // so that it can be negated
        return;
    }
    // A text by the id of its value: where the build numbered the values
    // (SortableTodoItem::primaryNumber) the number tells it, else the text itself.
    size_t id = m_Texts->size();
    const size_t number = item.primaryNumber;
    const size_t none = static_cast<size_t>(-1);
    if (m_Numbered && number != 0 && number < (size_t{1} << 20))
    {
        if (number >= m_ByNumber.size())
            m_ByNumber.resize(number + 1, none);
        if (m_ByNumber[number] != none)
            id = m_ByNumber[number];
        else
            m_ByNumber[number] = id;
    }
    else if (!m_Distinct)
        id = m_Table.Insert(std::hash<wxString>()(value.folded), TextRef::Of(value.folded), id);
    m_Values->push_back(static_cast<long long>(id));
    if (id != m_Texts->size())
        return;
    Key key;
    key.number = value.number;
    key.empty = value.folded.empty();
    key.folded = &value.folded;
    const TextPrefix prefix = MakeTextPrefix(value.folded);
    key.textStart = prefix.high;
    key.textNext = prefix.low;
    m_Texts->push_back(key);
}

int CTodoListBuilder::COrdinals::Compare(const Key& a, const Key& b, bool bEmptyAtTop)
{
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.empty || b.empty)
    {
        // Empty texts go last, or first with bEmptyAtTop.
        if (a.empty == b.empty)
            return 0;
        const int emptyFirst = a.empty ? -1 : 1;
        return bEmptyAtTop ? emptyFirst : -emptyFirst;
    }
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart ? -1 : 1;
    if (a.textNext != b.textNext)
        return a.textNext < b.textNext ? -1 : 1;
    const int byText = a.folded->compare(*b.folded);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

void CTodoListBuilder::COrdinals::Finish()
{
    std::vector<long long>& ordinals = *m_Values;
    const std::vector<Key>& texts = *m_Texts;
    if (m_Distinct)
    {
        // Nearly every entry has a text of its own: ranking them all would sort the texts of
        // every level together, while each level needs only its own compared.
        m_Ranked = false;
        return;
    }
    if (m_Text)
    {
        // The texts by their rank among the distinct values.
        std::vector<size_t> sorted(texts.size());
        for (size_t id = 0; id < sorted.size(); ++id)
            sorted[id] = id;
        const bool emptyAtTop = m_EmptyAtTop;
        std::sort(sorted.begin(), sorted.end(), [&texts, emptyAtTop](size_t a, size_t b) {
            return Compare(texts[a], texts[b], emptyAtTop) < 0;
        });
        std::vector<long long> rank(texts.size());
        long long current = 0;
        for (size_t position = 0; position < sorted.size(); ++position)
        {
            if (position > 0 && Compare(texts[sorted[position - 1]], texts[sorted[position]], emptyAtTop) != 0)
                ++current;
            rank[sorted[position]] = current;
        }
        for (long long& ordinal : ordinals)
            ordinal = rank[static_cast<size_t>(ordinal)];
    }
    if (m_Reverse)
        for (long long& ordinal : ordinals)
            ordinal = -ordinal;
    m_Ranked = true;
}

int CTodoListBuilder::COrdinals::CompareEntries(size_t a, size_t b) const
{
    const std::vector<Key>& texts = *m_Texts;
    const std::vector<long long>& values = *m_Values;
    const int order = Compare(texts[static_cast<size_t>(values[a])], texts[static_cast<size_t>(values[b])], m_EmptyAtTop);
    return m_Reverse ? -order : order;
}

void CTodoListBuilder::COrdinals::TextKey(size_t index, long long& number, unsigned long long (&text)[2]) const
{
    // As Compare orders: the leading number, then an empty text before or after the others
    // (whose first character makes their prefix at least 1 << 56), then the prefix; reversed,
    // every part is turned over.
    const Key& key = (*m_Texts)[static_cast<size_t>((*m_Values)[index])];
    number = std::max(key.number, LLONG_MIN + 1);
    const unsigned long long empty = m_EmptyAtTop ? 0 : ~0ull;
    text[0] = key.empty ? empty : key.textStart;
    text[1] = key.empty ? empty : key.textNext;
    if (m_Reverse)
    {
        number = -number;
        text[0] = ~text[0];
        text[1] = ~text[1];
    }
}

void CTodoListBuilder::SortArray(CSortableTodoItemArray& items)
{
    for (auto& item : items)
        if (!item->children.empty())
            SortArray(item->children);
    // A level whose entries share their orders and flags (a build's do) sorts on one number
    // per order and entry, a mixed one with the entries' own comparison; the order is the
    // same, equal entries keeping theirs.
    const SortableTodoItem* model = items.empty() ? nullptr : items.front().get();
    const bool shared = model && std::all_of(items.begin(), items.end(), [model](const auto& item) {
        return item->primaryOrder == model->primaryOrder && item->secondaryOrder == model->secondaryOrder &&
               item->bReversePrimary == model->bReversePrimary &&
               item->bReverseSecondary == model->bReverseSecondary && item->bEmptyAtTop == model->bEmptyAtTop;
    });
    if (!shared)
    {
        std::stable_sort(items.begin(), items.end(),
                         [](const std::unique_ptr<SortableTodoItem>& a, const std::unique_ptr<SortableTodoItem>& b) {
                             return SortSortableTodoItem(*a, *b) < 0;
                         });
        return;
    }
    COrdinals primary(model->primaryOrder, true, model->bEmptyAtTop, model->bReversePrimary, items.size());
    COrdinals secondary(model->secondaryOrder, false, model->bEmptyAtTop, model->bReverseSecondary, items.size());
    for (const auto& item : items)
    {
        primary.Add(*item);
        secondary.Add(*item);
    }
    primary.Finish();
    secondary.Finish();
    std::vector<size_t> indexes(items.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    const COrdinals* order[2] = {&primary, &secondary};
    std::vector<LevelPlace> places;
    SortLevel(indexes, order, places);
    CSortableTodoItemArray sorted;
    sorted.reserve(items.size());
    for (size_t index : indexes)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}
