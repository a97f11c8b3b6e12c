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

// ---- The task tree ---------------------------------------------------------------------

CTodoListBuilder::TreeKey CTodoListBuilder::MakeTreeKey(const TodoTaskFacts& facts)
{
    TreeKey key;
    key.facts = &facts;
    key.uidHash = facts.uidHash;
    key.parentHash = facts.parentHash;
    key.uid = facts.uidChars;
    key.parent = facts.parentChars;
    return key;
}

void CTodoListBuilder::OrganizeTaskHierarchy(CSortableTodoItemArray& items) const
{
    std::vector<TreeKey> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = MakeTreeKey(items[i]->facts ? *items[i]->facts : Facts(items[i]->component));
    std::vector<size_t> parents;
    Attach(items, ResolveTree(items, keys, parents), nullptr);
}

CTodoListBuilder::TreeShape CTodoListBuilder::ResolveTree(const CSortableTodoItemArray& items,
                                                          const std::vector<TreeKey>& keys,
                                                          std::vector<size_t>& parents) const
{
    // Where each task's fate is decided once for all its entries: a task is listed when its
    // whole RELATED-TO chain is listed and no task on it is collapsed; a task on a cycle of the
    // chain stays at the top level, so the cycle is shown once and never recursed into. Tasks
    // are known by the index of their first entry.
    enum eFate : unsigned char
    {
        FATE_UNKNOWN,
        FATE_VISITING,   // on the chain being walked
        FATE_ROOT,
        FATE_CHILD,
        FATE_GONE,
    };
    const size_t count = items.size();
    const size_t none = static_cast<size_t>(-1);
    // The UIDs of the entries, each numbered by its first entry. The table reads a task's
    // texts only where hashes are equal, mostly for the tasks that are found.
    // Its vectors are kept by the thread from build to build.
    thread_local std::vector<size_t> t_First;
    CBorrowedVector<size_t> borrowedFirst(t_First);
    std::vector<size_t>& first = *borrowedFirst;   // the first entry of the entry's task
    first.resize(count);
    thread_local std::vector<CTextTable::Slot> t_UidSlots;
    CBorrowedVector<CTextTable::Slot> uidSlots(t_UidSlots);
    CTextTable uids(count, *uidSlots);
    for (size_t i = 0; i < count; ++i)
        first[i] = uids.Insert(keys[i].uidHash, keys[i].uid, i);
    // The first entry of the parent, none when the task has no parent; a collapsed parent or
    // one that is not listed: count (a task that is gone).
    thread_local std::vector<size_t> t_ParentEntry;
    CBorrowedVector<size_t> borrowedParentEntry(t_ParentEntry);
    std::vector<size_t>& parentEntry = *borrowedParentEntry;
    parentEntry.assign(count, none);
    const size_t c_Ahead = 8;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + c_Ahead < count && keys[i + c_Ahead].parent.length != 0)
            __builtin_prefetch(keys[i + c_Ahead].parent.data);
        if (keys[i].parent.length == 0)
            continue;
        size_t found = 0;
        parentEntry[i] = !uids.Find(keys[i].parentHash, keys[i].parent, found) ||
                                 (m_Collapsed && IsCollapsed(keys[i].facts->parent))
                             ? count
                             : found;
    }
    thread_local std::vector<eFate> t_Fates;
    CBorrowedVector<eFate> borrowedFates(t_Fates);
    std::vector<eFate>& fates = *borrowedFates;   // by first entry
    fates.assign(count, FATE_UNKNOWN);
    std::vector<size_t> path;
    auto resolve = [&](size_t start) {
        // Walk up until a task whose fate is known, a root, a missing or collapsed parent, or
        // a task already on the path (a cycle); then settle the path from the top down.
        path.clear();
        size_t task = start;
        eFate top = FATE_UNKNOWN;
        for (;;)
        {
            if (fates[task] == FATE_VISITING)
            {
                // Every task from the first visit of this one on is on the cycle.
                auto cycleStart = std::find(path.begin(), path.end(), task);
                for (auto it = cycleStart; it != path.end(); ++it)
                    fates[*it] = FATE_ROOT;
                path.erase(cycleStart, path.end());
                top = FATE_ROOT;
                break;
            }
            if (fates[task] != FATE_UNKNOWN)
            {
                top = fates[task];
                break;
            }
            const size_t parent = parentEntry[task];
            if (parent == none || parent == count)
            {
                fates[task] = top = parent == none ? FATE_ROOT : FATE_GONE;
                break;
            }
            fates[task] = FATE_VISITING;
            path.push_back(task);
            task = parent;
        }
        // path[k]'s parent is path[k + 1], whose fate is now known (top for the last one).
        for (auto it = path.rbegin(); it != path.rend(); ++it)
        {
            if (fates[*it] != FATE_VISITING)
                continue;   // on the cycle
            top = top == FATE_GONE ? FATE_GONE : FATE_CHILD;
            fates[*it] = top;
        }
    };

    TreeShape shape{parents};
    shape.parents.resize(count);
    const bool debug = CLog::IsEnabled(LOG_DEBUG);
    for (size_t i = 0; i < count; ++i)
    {
        if (fates[first[i]] == FATE_UNKNOWN)
            resolve(first[i]);
        const eFate fate = fates[first[i]];
        shape.parents[i] = fate == FATE_CHILD ? parentEntry[i] : (fate == FATE_ROOT ? TreeShape::c_Root : TreeShape::c_Gone);
        if (!debug)
            continue;
        const wxString& uid = keys[i].facts->uid;
        const wxString& parent = keys[i].facts->parent;
        const long long pos = CTaskPosition::GetItemPosition(items[i]->component, m_pConfig, uid);
        if (parent.empty())
            CLog::DebugArgs("Task: %s (%i - %llu) \"%s\" has no parent.", uid, static_cast<int>(i),
                            static_cast<unsigned long long>(pos), items[i]->text);
        else if (IsCollapsed(parent))
            CLog::DebugArgs("Task: %s \"%s\" has collapsed parent %s.", uid, items[i]->text, parent);
        else
        {
            CLog::DebugArgs("Task: %s (%i - %llu) \"%s\" has parent %s.", uid, static_cast<int>(i),
                            static_cast<unsigned long long>(pos), items[i]->text, parent);
            if (fate == FATE_CHILD)
                CLog::DebugArgs("Task at %i was moved to child of item %i", static_cast<int>(i),
                                static_cast<int>(parentEntry[i]));
            else if (fate == FATE_GONE)
                CLog::DebugArgs("The parent for task at %i was not found. It is probably collapsed.",
                                static_cast<int>(i));
            else
                CLog::DebugArgs("Task at %i is its own ancestor and stays at the top level.", static_cast<int>(i));
        }
    }
    return shape;
}

bool CTodoListBuilder::RadixSortLevel(std::vector<LevelPlace>& places)
{
    // Each level's numbers become unsigned ones that order alike and take few digits: the two
    // extremes a level's numbers reach (LLONG_MIN + 1 and LLONG_MAX, which stand for no date)
    // become the lowest and the highest, the others count from the least of the rest.
    unsigned long long tops[2] = {0, 0};
    for (int level = 0; level < 2; ++level)
    {
        long long least = LLONG_MAX;
        long long most = LLONG_MIN;
        for (const LevelPlace& place : places)
        {
            const long long number = level == 0 ? place.primary : place.secondary;
            if (number != LLONG_MIN + 1 && number != LLONG_MAX)
            {
                least = std::min(least, number);
                most = std::max(most, number);
            }
        }
        unsigned long long top = 1;   // no value but the two
        if (least <= most)
        {
            const unsigned long long span = static_cast<unsigned long long>(most) - static_cast<unsigned long long>(least);
            if (span >= (1ull << 62))
                return false;
            top = span + 2;
        }
        for (LevelPlace& place : places)
        {
            long long& number = level == 0 ? place.primary : place.secondary;
            unsigned long long value = number == LLONG_MIN + 1 ? 0
                                       : number == LLONG_MAX   ? top
                                                               : static_cast<unsigned long long>(number) -
                                                                     static_cast<unsigned long long>(least) + 1;
            number = static_cast<long long>(value);
        }
        tops[level] = top;
    }
    // The second level first, then the first, each sort keeping the order of the places its
    // key does not tell apart: the result orders by the first level, then the second, then
    // the places' own order.
    thread_local std::vector<LevelPlace> t_Scratch;
    CBorrowedVector<LevelPlace> scratch(t_Scratch);
    SortByKey(places, *scratch, tops[1], [](const LevelPlace& place) { return place.secondary; });
    SortByKey(places, *scratch, tops[0], [](const LevelPlace& place) { return place.primary; });
    return true;
}

void CTodoListBuilder::SortLevel(std::vector<size_t>& indexes, const COrdinals* const* order,
                                 std::vector<LevelPlace>& places)
{
    if (!order || indexes.size() < 2)
        return;
    using Place = LevelPlace;
    const COrdinals& first = *order[0];
    const COrdinals& second = *order[1];
    if (!first.Ranked() || !second.Ranked())
    {
        SortTextLevel(indexes, order);
        return;
    }
    places.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k)
        places[k] = {first.Number(indexes[k]), second.Number(indexes[k]), indexes[k]};
    // Equal entries keep their order. A long level in the order of its indexes (as the tree's
    // levels are) sorts on the digits of its numbers, in time linear in its length; the order is
    // the same.
    if (places.size() < c_RadixLevel ||
        !std::is_sorted(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.index < b.index; }) ||
        !RadixSortLevel(places))
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            if (a.primary != b.primary)
                return a.primary < b.primary;
            if (a.secondary != b.secondary)
                return a.secondary < b.secondary;
            return a.index < b.index;
        });
    for (size_t k = 0; k < places.size(); ++k)
        indexes[k] = places[k].index;
}

void CTodoListBuilder::SortTextLevel(std::vector<size_t>& indexes, const COrdinals* const* order)
{
    // Each place holds what decides most comparisons: the numbers of a ranked level, the
    // leading number and first characters of a text, so that a comparison reads the texts
    // themselves (of a level not ranked) only where those tie. Equal entries keep their order.
    struct TextPlace
    {
        long long number[2];
        unsigned long long text[2][2];
        size_t index;
    };
    thread_local std::vector<TextPlace> t_Places;
    CBorrowedVector<TextPlace> borrowed(t_Places);
    std::vector<TextPlace>& places = *borrowed;
    places.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k)
    {
        TextPlace& place = places[k];
        place.index = indexes[k];
        for (int level = 0; level < 2; ++level)
        {
            if (order[level]->Ranked())
            {
                place.number[level] = order[level]->Number(indexes[k]);
                place.text[level][0] = place.text[level][1] = 0;
            }
            else
                order[level]->TextKey(indexes[k], place.number[level], place.text[level]);
        }
    }
    std::sort(places.begin(), places.end(), [order](const TextPlace& a, const TextPlace& b) {
        for (int level = 0; level < 2; ++level)
        {
            if (a.number[level] != b.number[level])
                return a.number[level] < b.number[level];
            if (a.text[level][0] != b.text[level][0])
                return a.text[level][0] < b.text[level][0];
            if (a.text[level][1] != b.text[level][1])
                return a.text[level][1] < b.text[level][1];
            if (!order[level]->Ranked())
                if (const int byText = order[level]->CompareEntries(a.index, b.index))
                    return byText < 0;
        }
        return a.index < b.index;
    });
    for (size_t k = 0; k < places.size(); ++k)
        indexes[k] = places[k].index;
}

void CTodoListBuilder::Attach(CSortableTodoItemArray& items, const TreeShape& shape, const COrdinals* const* order)
{
    // The entries of each level by their index, in the entries' order: the sub-tasks of all
    // parents one after the other, each parent's from its offset on.
    // Its vectors are kept by the thread from build to build.
    const size_t count = items.size();
    thread_local std::vector<size_t> t_Roots;
    CBorrowedVector<size_t> borrowedRoots(t_Roots);
    std::vector<size_t>& roots = *borrowedRoots;
    roots.clear();
    thread_local std::vector<unsigned> t_Offsets;
    CBorrowedVector<unsigned> borrowedOffsets(t_Offsets);
    std::vector<unsigned>& offsets = *borrowedOffsets;
    offsets.assign(count + 1, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t parent = shape.parents[i];
        if (parent == TreeShape::c_Root)
            roots.push_back(i);
        else if (parent != TreeShape::c_Gone)
            ++offsets[parent + 1];
    }
    for (size_t i = 0; i < count; ++i)
        offsets[i + 1] += offsets[i];
    thread_local std::vector<size_t> t_Children;
    CBorrowedVector<size_t> borrowedChildren(t_Children);
    std::vector<size_t>& children = *borrowedChildren;
    children.resize(offsets[count]);
    {
        thread_local std::vector<unsigned> t_Next;
        CBorrowedVector<unsigned> borrowedNext(t_Next);
        std::vector<unsigned>& next = *borrowedNext;
        next.assign(offsets.begin(), offsets.end() - 1);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t parent = shape.parents[i];
            if (parent != TreeShape::c_Root && parent != TreeShape::c_Gone)
                children[next[parent]++] = i;
        }
    }
    // Each parent's sub-tasks, sorted, hang under it. A parent's own place is settled on its
    // level, so the order of hanging does not matter (a parent may hang under its own parent
    // before its sub-tasks hang under it): the entries are known by their addresses.
    thread_local std::vector<SortableTodoItem*> t_Entries;
    CBorrowedVector<SortableTodoItem*> borrowedEntries(t_Entries);
    std::vector<SortableTodoItem*>& entries = *borrowedEntries;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = items[i].get();
    std::vector<size_t> level;
    thread_local std::vector<LevelPlace> t_Places;
    CBorrowedVector<LevelPlace> borrowedPlaces(t_Places);
    std::vector<LevelPlace>& places = *borrowedPlaces;
    for (size_t parent = 0; parent < count; ++parent)
    {
        if (offsets[parent] == offsets[parent + 1])
            continue;
        level.assign(children.begin() + offsets[parent], children.begin() + offsets[parent + 1]);
        SortLevel(level, order, places);
        SortableTodoItem* target = entries[parent];
        target->children.reserve(target->children.size() + level.size());
        for (size_t child : level)
        {
            items[child]->parent = target;
            target->children.push_back(std::move(items[child]));
        }
    }
    SortLevel(roots, order, places);
    thread_local CSortableTodoItemArray t_Top;
    CBorrowedVector<std::unique_ptr<SortableTodoItem>> borrowedTop(t_Top);
    CSortableTodoItemArray& top = *borrowedTop;
    top.clear();
    top.reserve(roots.size());
    for (size_t root : roots)
        top.push_back(std::move(items[root]));
    items.swap(top);
    top.clear();   // the entries not listed are freed with the rest
}
