// CSkinXML: the item walk, which turns the item elements of a window (or of a group or a list
// row) into item objects, and the readers of the simple items: month, year, button, group,
// scrolling group, copy group and edit. Image, time and text items are read in
// SkinXMLItemReaders.cpp.
//
// Every created item goes to the group the walk fills, or at the top level to the window, once
// it is read whole: a group's children are added to it before the group is added to its own
// parent. An item that is discarded is destroyed at once.
#include <memory>

#include "Application/Core/Log.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupCopy.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemMonth.h"
#include "Application/Items/ItemText.h"
#include "Application/Items/ItemTime.h"
#include "Application/Items/ItemYear.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// Elements that belong to other readers (row appearances, separators, task states, window
// backgrounds, the tooltip's categories) and comments: passed over without a message.
bool IsSkippedTag(const wxString& tag)
{
    // Names are compared without regard to case. "comment" here is an element of that name; real
    // XML comments are not element nodes and never get this far. A tag added to this list loses
    // its "Unknown item" warning in ParseItems.
    static const char* const c_Skipped[] = {"appearance", "separator", "comment",    "nosubtasks",
                                            "collapsed",  "expanded",  "background", "category"};
    for (const char* skipped : c_Skipped)
        if (tag.IsSameAs(skipped, false))
            return true;
    return false;
}

}   // namespace

// There are two defaults at two stages: def is the text GetPropertyValue gets for the attribute,
// while fallback is the number handed to ReadInt along with the resulting text. They may differ on
// purpose, as with "30" and 0 for a height in the schedule reader.
int CSkinXML::ReadNumber(wxXmlNode* node, const wxString& name, const wxString& def, int fallback, bool bEvaluate)
{
    return ReadInt(GetPropertyValue(node, name, def, bEvaluate), fallback);
}

// The caller owns the returned action and must pass it on or destroy it. An empty or absent
// attribute gives null, which callers can use to tell "not given" from a parsed action.
Action* CSkinXML::ReadAction(wxXmlNode* node, const wxString& name)
{
    const wxString text = GetPropertyValue(node, name);
    if (text.empty())
        return nullptr;
    return CUtil::ParseAction(text);
}

// The warning is a format string that takes the id as its one argument. On false the callers skip
// their setter, so a list of three or five numbers leaves the margins as they were.
bool CSkinXML::HasFourValues(const wxArrayInt& values, const char* warning, const wxString& id)
{
    if (values.size() == 4)
        return true;
    CLog::WarningArgs(warning, id);
    return false;
}

// Takes ownership of the item in all three branches, so callers pass release() and must not touch
// the item afterwards. The group has precedence: the window receives the item directly only when
// there is no parent group.
void CSkinXML::AddToParent(CWindowContainer* window, CItemGroup* parent, CItem* item)
{
    if (parent)
        parent->AddItem(item);
    else if (window)
        window->AddItem(item);
    else
        delete item;   // nothing would own it
}

// Adds the one setting a scrolling group has beyond the shared scroll settings. Any number but 0
// switches shrinking on, and an absent attribute counts as 0.
void CSkinXML::ReadScrollGroup(wxXmlNode* node, CItemGroupScroll* group)
{
    ReadScrollSettings(node, group);
    group->SetShrinkToFit(ReadNumber(node, "shrinktofit", "0", 0) != 0);
}

// Walks the sibling chain that starts at first, so a caller passes a node's first child, and null
// simply means no items. Items are added in document order. The result is true on both ways out: a
// refused depth, a discarded item or an unknown tag shows up in the log, not in the return value.
bool CSkinXML::ParseItems(CWindowContainer* window, CItemGroup* parent, wxXmlNode* first, CItem* pendingList)
{
    // Groups and rows nest by recursion: a skin that nests them without end must not exhaust
    // the stack, so the items below a bounded depth are refused.
    if (m_ItemDepth >= c_MaxItemDepth)
    {
        // With a limit of 3, walks entered at depths 0, 1 and 2 run and one entered at 3 stops
        // here. The group whose children are refused is still added by its caller, just without
        // them. The window may be null, hence the check before its id is read.
        CLog::ErrorArgs("The items of the window \"%s\" nest deeper than %i levels; the deeper ones are left out.",
                        window ? window->GetID() : wxString(), c_MaxItemDepth);
        return true;
    }
    // The destructor lowers the count on every way out of the walk, exceptions included; a level
    // left uncounted would shrink the depth available to later walks. The count lives in the
    // reader, not in a parameter, so a walk started on the same reader from inside another item's
    // reader is counted too.
    struct Depth
    {
        explicit Depth(int& depth) : m_Depth(depth) { ++m_Depth; }
        ~Depth() { --m_Depth; }
        int& m_Depth;
    } depth(m_ItemDepth);
    for (wxXmlNode* node = first; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;   // text, and comments as the parser keeps them
        const wxString tag = node->GetName();
        if (tag.IsSameAs("image", false))
        {
            // The unique_ptr keeps the item until ParseImage accepts it. On false nothing is
            // released, and the item is destroyed at the end of this block. The time and text
            // branches work the same way.
            auto item = std::make_unique<CItemImage>(this, window);
            if (ParseImage(window, node, item.get()))
                AddToParent(window, parent, item.release());
        }
        else if (tag.IsSameAs("month", false) || tag.IsSameAs("year", false))
        {
            const bool bMonth = tag.IsSameAs("month", false);
            // Month and year differ in type but share the ending of this branch, so the finished
            // object is moved into this base pointer. The move transfers ownership without moving
            // the object, so the appearance pointer fetched beforehand stays usable for
            // ParseFontEffect.
            std::unique_ptr<CItem> item;
            AppearanceItem* appearance = nullptr;
            const wxString element = GetPropertyValue(node, "element");
            const wxString color = GetPropertyValue(node, "color", "255,255,255,255");
            const wxString show = GetPropertyValue(node, "showmonth", "0");
            const eAlign align = CUtil::ParseAlign(GetPropertyValue(node, "align", "BOTTOM-RIGHT"));
            if (bMonth)
            {
                auto month = std::make_unique<CItemMonth>(this, window);
                ParseCommonProperties(node, month.get());
                // The remainder makes odd numbers switch the abbreviation on and even ones off: 1
                // and 3 give true, 0 and 2 give false.
                month->SetMonthAbbreviation(ReadNumber(node, "abbreviate", "0", 0) % 2 != 0);
                month->SetElement(element);
                month->SetShowMonth(show);
                month->SetAlign(align);
                month->SetFontColor(color);
                appearance = month->GetAppearance();
                item = std::move(month);
            }
            else
            {
                auto year = std::make_unique<CItemYear>(this, window);
                ParseCommonProperties(node, year.get());
                year->SetElement(element);
                year->SetShowMonth(show);
                year->SetAlign(align);
                year->SetFontColor(color);
                appearance = year->GetAppearance();
                item = std::move(year);
            }
            ParseFontEffect(node, appearance, wxString());
            // The item is complete by now and its id can be named in the warning. Without an
            // element it is not released, so the unique_ptr destroys it when the branch ends.
            if (element.empty())
                CLog::WarningArgs(bMonth ? "The month with id \"%s\" doesn't have an element."
                                         : "The year with id \"%s\" doesn't have an element.",
                                  item->GetID());
            else
                AddToParent(window, parent, item.release());
        }
        else if (tag.IsSameAs("button", false))
        {
            auto button = std::make_unique<CItemButton>(this, window);
            (void)ParseImage(window, node, button.get());   // a button needs no element
            // The short forms first, so the long left-button forms win when both are given.
            static const struct
            {
                const char* attribute;
                // A pointer to the member function that stores the action, so one loop can serve
                // all twelve attributes.
                void (CItemButton::*setter)(Action*);
            } c_Actions[] = {
                {"action", &CItemButton::SetLeftAction},
                {"dblcklaction", &CItemButton::SetLeftDblClkAction},
                {"holdaction", &CItemButton::SetLeftHoldAction},
                {"leftaction", &CItemButton::SetLeftAction},
                {"leftdblcklaction", &CItemButton::SetLeftDblClkAction},
                {"leftholdaction", &CItemButton::SetLeftHoldAction},
                {"rightaction", &CItemButton::SetRightAction},
                {"rightdblcklaction", &CItemButton::SetRightDblClkAction},
                {"rightholdaction", &CItemButton::SetRightHoldAction},
                {"middleaction", &CItemButton::SetMiddleAction},
                {"middledblcklaction", &CItemButton::SetMiddleDblClkAction},
                {"middleholdaction", &CItemButton::SetMiddleHoldAction},
            };
            // The setter is called only for an action that was really read. With "action" given
            // and "leftaction" absent, the later row yields null and is skipped; passing that null
            // on would overwrite the action set by the earlier row.
            for (const auto& slot : c_Actions)
                if (Action* action = ReadAction(node, slot.attribute))
                    (button.get()->*slot.setter)(action);
            AddToParent(window, parent, button.release());
        }
        else if (tag.IsSameAs("calendar", false))
            ParseCalendar(window, parent, node);
        else if (tag.IsSameAs("list", false) || tag.IsSameAs("eventlist", false) ||
                 tag.IsSameAs("todolist", false) || tag.IsSameAs("calendarlist", false) ||
                 tag.IsSameAs("alarmlist", false))
            ParseList(window, parent, node);
        else if (tag.IsSameAs("group", false))
        {
            auto group = std::make_unique<CItemGroup>(this, window);
            ParseCommonProperties(node, group.get());
            // The new group is the parent of this inner walk. No pending list is handed down, so
            // an "item" or "header" inside a group does not place the list; that is left to the
            // row elements of the outer walk.
            ParseItems(window, group.get(), node->GetChildren(), nullptr);
            AddToParent(window, parent, group.release());
        }
        else if (tag.IsSameAs("scrollgroup", false))
        {
            auto group = std::make_unique<CItemGroupScroll>(this, window);
            ParseCommonProperties(node, group.get());
            ParseItems(window, group.get(), node->GetChildren(), nullptr);
            ReadScrollGroup(node, group.get());
            AddToParent(window, parent, group.release());
        }
        else if (tag.IsSameAs("copygroup", false))
        {
            // Every child becomes one of the group's templates.
            auto group = std::make_unique<CItemGroupCopy>(this, window);
            ParseCommonProperties(node, group.get());
            ParseItems(window, group.get(), node->GetChildren(), nullptr);
            // Each count is kept in two forms, the number read now and the attribute's raw text.
            // Both reads use "1" as the default, so a group without counts is a single copy in
            // either form; change the defaults together.
            group->SetXCount(ReadNumber(node, "xcount", "1", 1));
            group->SetYCount(ReadNumber(node, "ycount", "1", 1));
            group->SetXCountRaw(RawValue(node, "xcount", "1"));
            group->SetYCountRaw(RawValue(node, "ycount", "1"));
            AddToParent(window, parent, group.release());
        }
        else if (tag.IsSameAs("time", false))
        {
            auto item = std::make_unique<CItemTime>(this, window);
            if (ParseTime(window, node, item.get()))
                AddToParent(window, parent, item.release());
        }
        else if (tag.IsSameAs("text", false))
        {
            auto item = std::make_unique<CItemText>(this, window);
            if (ParseText(window, node, item.get()))
                AddToParent(window, parent, item.release());
        }
        else if (tag.IsSameAs("edit", false))
        {
            auto edit = std::make_unique<CItemEdit>(this, window);
            ParseCommonProperties(node, edit.get());
            const wxString text = GetPropertyValue(node, "text");
            const wxString info = GetPropertyValue(node, "infotext");
            // Both actions are held here while the remaining attributes are read, so an exception
            // in between leaks nothing. Unlike the button's loop, the setters are called even when
            // the attribute was absent, and then they receive null.
            std::unique_ptr<Action> action(ReadAction(node, "action"));
            std::unique_ptr<Action> change(ReadAction(node, "changeaction"));
            const wxString textColor = GetPropertyValue(node, "textcolor", "0,0,0");
            const wxString infoColor = GetPropertyValue(node, "infocolor", "0,0,0");
            const wxString bgColor = GetPropertyValue(node, "bgcolor", "255,255,255");
            edit->SetText(text);
            edit->SetInfoText(info);
            edit->SetElement(GetPropertyValue(node, "element"));
            edit->SetAction(action.release());
            edit->SetUpdateAction(change.release());
            edit->SetTextColor(textColor);
            edit->SetInfoColor(infoColor);
            edit->SetBgColor(bgColor);
            AddToParent(window, parent, edit.release());
        }
        else if (tag.IsSameAs("schedule", false))
            ParseSchedule(window, parent, node);
        else if (tag.IsSameAs("daybar", false))
            ParseDayBar(window, parent, node);
        else if (tag.IsSameAs("item", false) || tag.IsSameAs("header", false))
        {
            // The first row element places the list that the tooltip or alarm window made.
            if (pendingList && window)
            {
                // The list goes straight to the window, whatever the parent. Clearing the pointer
                // keeps a second row element from adding the same list again. It is this walk's
                // own copy, so when no row element turns up the list is not added here. Without a
                // pending list these tags pass without a message.
                window->AddItem(pendingList);
                pendingList = nullptr;
            }
        }
        else if (!IsSkippedTag(tag))
            CLog::WarningArgs("Unknown item \"%s\".", tag);
    }
    return true;
}
