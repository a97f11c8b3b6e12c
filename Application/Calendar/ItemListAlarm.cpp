/*
 * Turns the alarms that the alarm window reports as visible into list rows, soonest target first,
 * under day headers that can carry a due text. Create resolves the reported ids to components,
 * sorts them and appends plans; the base class makes rows from those plans, some perhaps not until
 * a scroll, so the row makers run well after the loop that wrote them. The item id put on a row
 * leads a double click back to the component in the store, while the context menu uses the
 * component found by the hit test. Menu choices are only numbers, so the shared calendar context
 * is told beforehand what they apply to.
 */
#include "Application/Calendar/ItemListAlarm.h"

#include <algorithm>

#include <libical/ical.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// " %i " and the unit word for the count, singular for 1.
wxString CountPart(int count, const wxString& singular, const wxString& plural)
{
    // The blank before the number keeps joined parts apart: " 1 day" and " 2 hours" become " 1 day
    // 2 hours". Callers trim the leading blank.
    return wxString::Format(" %i ", count) + (count == 1 ? wxGetTranslation(singular) : wxGetTranslation(plural));
}

// The snooze choices: the settings' parsed list, or the SnoozeTimes text read the same way
// ("10" minutes, "10r" minutes before the target) while the settings are not loaded.
std::vector<SnoozeTime> SnoozeChoices()
{
    std::vector<SnoozeTime> choices;
    CConfig* pConfig = CWindowContext::Get().GetConfig();
    if (pConfig && !pConfig->GetSnoozeValues().empty())
    {
        for (const auto& value : pConfig->GetSnoozeValues())
            choices.push_back(*value);
        return choices;
    }
    // Pieces that are no whole number are dropped without a message, so "5; 10r;x" gives 5 minutes
    // and 10 minutes before the target. A lone "r" is dropped too, because nothing is left once
    // the letter is removed. Negative numbers pass here and are left out when the menu is built.
    for (wxString piece : wxSplit(CWindowContext::Get().GetSettings().SnoozeTimes.GetValue(), ';', 0))
    {
        piece.Trim(true).Trim(false);
        if (piece.empty())
            continue;
        SnoozeTime choice;
        if (piece.Last() == 'r' || piece.Last() == 'R')
        {
            choice.relative = true;
            piece.RemoveLast();
        }
        long value = 0;
        if (!piece.ToLong(&value))
            continue;
        choice.value = int(value);
        choices.push_back(choice);
    }
    return choices;
}

bool IsTask(CalendarComponent* pComponent)
{
    return icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT;
}
}   // namespace

// The end value of the enumeration serves as the number of template slots, so a new row kind has
// to stand before it.
CItemListAlarm::CItemListAlarm(CSkin* pSkin, CWindowContainer* pWindow)
    : CItemList(pSkin, pWindow, ALARMLIST_ITEM_LAST)
{
}

int CItemListAlarm::SortSortableAlarmItem(const SortableAlarmItem& a, const SortableAlarmItem& b)
{
    // Valid targets come before invalid ones, and two invalid ones count as equal. Validity is
    // tested first because wxDateTime comparisons require valid dates, and the sort needs a
    // consistent order.
    const bool va = a.target.IsValid(), vb = b.target.IsValid();
    if (va && vb)
        return a.target.IsEarlierThan(b.target) ? -1 : (a.target.IsLaterThan(b.target) ? 1 : 0);
    if (va)
        return -1;
    if (vb)
        return 1;
    return 0;
}

wxString CItemListAlarm::CreateDueText(const wxDateTime& date, bool bAllDay)
{
    if (!date.IsValid())
        return wxString();
    const wxTimeSpan span = date - CClock::Now();
    long long m = span.GetMinutes();   // cut toward zero
    const bool overdue = span.IsNegative();
    // The format is filled with exactly one string, so a translation has to keep its single %s.
    const wxString format = overdue ? _(" (Overdue %s)") : _(" (Due in %s)");
    if (overdue)
        m = -m;
    if (bAllDay)
    {
        // Whole days round up before the date and down after it. With 30 hours to go, m is 1800
        // and (1800 + 1439) / 1440 gives 2 days; 30 hours past, 1800 / 1440 gives 1 day. Less than
        // a day past gives 0 and therefore no due text.
        const long long days = overdue ? m / 1440 : (m + 1439) / 1440;
        if (days == 0)
            return wxString();
        wxString part = CountPart(int(days), "day", "days");
        part.Trim(false);
        return wxString::Format(format, part);
    }
    // Splits the minutes into days, hours and minutes, and zero parts are left out below. 1565
    // minutes give 1 day, 26 % 24 = 2 hours and 5 minutes; 1440 minutes give just "1 day".
    const long long d = m / 1440, h = (m / 60) % 24, n = m % 60;
    wxString parts;
    if (d != 0)
        parts += CountPart(int(d), "day", "days");
    if (h != 0)
        parts += CountPart(int(h), "hour", "hours");
    if (n != 0)
        parts += CountPart(int(n), "minute", "minutes");
    // Reached when the date is less than a minute away on either side, since the seconds were cut
    // off.
    if (parts.empty())
        return _(" (Due now)");
    parts.Trim(false);
    parts.Replace("  ", " ");
    return wxString::Format(format, parts);
}

wxString CItemListAlarm::CreateItemText(CalendarComponent* pComponent, const wxDateTime& target)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    wxDateTime start, end;
    bool bAllDay = false;
    (void)CCalendarManager::GetShownTimes(pComponent, start, end, bAllDay);
    // A component with only an end shows that as its single time: start and end are then equal, so
    // the range below is not written.
    if (!start.IsValid())
        start = end;
    wxString text;
    // The end time depends on the start time being shown; its own setting has no effect alone. The
    // trailing blank separates the time from the summary that ComponentText adds.
    if (settings.AlarmShowStartTime.Get(skin, id) && start.IsValid() && !bAllDay)
    {
        text = CUtil::FormatTime(start);
        if (settings.AlarmShowEndTime.Get(skin, id) && end.IsValid() && end != start)
            text += " - " + CUtil::FormatTime(end);
        text += " ";
    }
    return ComponentText(pComponent, target, text, settings.AddYears.Get(skin, id),
                         settings.AlarmShowLocation.Get(skin, id), settings.AlarmShowCalendar.Get(skin, id));
}

void CItemListAlarm::Create(bool bRecalculate)
{
    ResetGroups();
    m_TooltipComponents.clear();
    CListContext& context = CListContext::Get();
    CWindowAlarm* pAlarm = context.GetAlarm();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    // The records stay with the rows' plans: a row made after a scroll reads its own.
    std::vector<SortableAlarmItem>& records = m_Records;
    records.clear();
    if (pAlarm && pStore)
    {
        // Ids whose component is no longer in the store are skipped. The check for the libical
        // component also lets the code below use it without testing again.
        for (const wxString& guid : pAlarm->GetVisibleAlarmGUIDs())
        {
            CalendarComponent* pComponent = pStore->GetComponent(guid);
            if (pComponent && pComponent->component)
                records.push_back({pComponent->alarmTarget, pComponent});
        }
    }
    // A stable sort keeps alarms with equal or invalid targets in the order the alarm window gave
    // them.
    std::stable_sort(records.begin(), records.end(), [](const SortableAlarmItem& a, const SortableAlarmItem& b) {
        return SortSortableAlarmItem(a, b) < 0;
    });

    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    const bool inAlarmWindow = pAlarm && static_cast<CWindowContainer*>(pAlarm) == m_Window;
    // The setting has to be on everywhere; in the alarm window itself that window's own switch has
    // to be on as well.
    const bool showDue = settings.AlarmShowDueToEvent.Get(skin, id) && (!inAlarmWindow || pAlarm->GetShowDueToEvent());
    const wxDateTime now = CClock::Now();
    // Rows under the same header text (one day, and the same due text where it shows) share
    // that one header; a separator stands between such blocks.
    wxString previousHeader;
    bool firstBlock = true;
    for (size_t i = 0; i < records.size() && !RowsFull(); ++i)
    {
        CalendarComponent* pComponent = records[i].component;
        wxString text = CreateItemText(pComponent, records[i].target);
        if (text.empty())
            continue;
        wxDateTime start, end;
        bool bAllDay = false;
        (void)CCalendarManager::GetShownTimes(pComponent, start, end, bAllDay);
        // Without a valid target, a task falls back to its end and anything else to its start.
        wxDateTime date = records[i].target;
        if (!date.IsValid())
            date = IsTask(pComponent) ? end : start;
        // An all-day date at midnight is moved to noon of the same day for the header text. The
        // due text below still counts from the unmoved date.
        wxString header = CreateStringFromDate(bAllDay && date.IsValid() ? date + wxTimeSpan::Hours(12) : date,
                                               m_Window, settings.EventListHeaderFormat.Get(skin, id));
        if (showDue)
            header += CreateDueText(date, bAllDay);
        // Compares with the preceding alarm only, so grouping relies on the sort above. The first
        // alarm opens a block even if its header is empty, and gets no separator before it.
        const bool newBlock = firstBlock || header != previousHeader;
        previousHeader = header;
        if (!firstBlock && newBlock)
            PlanSeparator();
        firstBlock = false;
        const wxString guid = CUtil::GetGUID(pComponent->component);
        // The template is tested before planning because CreateGroupItem returns null without one
        // and the row maker uses its result unchecked. The header receives the id of the block's
        // first alarm, so a double click on it opens that component.
        if (newBlock && GetGroupItem(ALARMLIST_ITEM_HEADER))
            PlanRow(ALARMLIST_ITEM_HEADER, [this, header, guid, now](CalendarComponent*&) {
                CItemGroupItem* pHeader = CreateGroupItem(ALARMLIST_ITEM_HEADER, wxString());
                pHeader->SetText(header);
                pHeader->SetItemID(guid);
                pHeader->SetDate(now);
                return pHeader;
            });
        // Captures by value, since the maker runs after the loop's locals are gone and may run
        // again after a scroll. The component is captured as a bare pointer and must outlive the
        // plan.
        if (GetGroupItem(ALARMLIST_ITEM_ITEM))
            PlanRow(ALARMLIST_ITEM_ITEM,
                    [this, pComponent, text = std::move(text), guid, now, skin, id](CalendarComponent*& pTooltip) {
                        CItemGroupItem* pRow = CreateGroupItem(ALARMLIST_ITEM_ITEM, guid);
                        const CConfig& shown = CWindowContext::Get().GetSettings();
                        // The list's own looks are passed first and the category looks second;
                        // without a skin the second set is empty.
                        const CAppearanceItemArray own = m_Appearance.GetAppearances(ALARMLIST_ITEM_ITEM);
                        // The categories' looks are the skin's, not the list's own.
                        COwnedAppearanceArray categories =
                            m_Skin ? m_Skin->GetCategoryAppearances().CreateCategoryAppearance(pComponent,
                                                                                               TARGET_ALARM_LIST, id)
                                   : COwnedAppearanceArray();
                        const CAppearanceItemArray borrowed = CAppearanceContainer::Borrow(categories);
                        COwnedAppearanceArray combined =
                            CAppearanceContainer::CombineAppearances(&own, &borrowed, TARGET_ALARM_LIST);
                        // CreateGroupItem may hand back a row kept from the previous build, so
                        // look, link, text and date are set again each time.
                        pRow->SetAppearance(combined);
                        wxString url;
                        (void)CUtil::GetProperty(pComponent->component, ICAL_URL_PROPERTY, url);
                        pRow->AddLinkButton(url);
                        pRow->SetMultiline(shown.ShowFullEventSummary.Get(skin, id));
                        pRow->SetText(text);
                        pRow->SetItemID(guid);
                        pRow->SetDate(now);
                        pTooltip = pComponent;
                        return pRow;
                    });
    }
    // Has to come last, as the base class makes and lays out rows from the plans appended above.
    CItemList::Create(bRecalculate);
}

eEventResult CItemListAlarm::OnLeftDoubleClick(wxMouseEvent& event)
{
    CItemGroupItem* pRow = HitTest(event.GetPosition());
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    if (!pRow || !pStore)
        return EVENT_RESULT_NONE;
    // Looks the component up again by id instead of keeping a pointer from the row, so a component
    // deleted meanwhile opens nothing.
    CalendarComponent* pComponent = pStore->GetComponent(pRow->GetItemID());
    if (!pComponent || !pComponent->component)
        return EVENT_RESULT_NONE;
    if (IsTask(pComponent))
        CCalendarContext::Get().OpenTodoDialog(pRow->GetItemID(), TODOLIST_SORT_ALPHABETICALLY, wxString(), wxString(),
                                               wxString());
    else
        CCalendarContext::Get().OpenEventDialog(pRow->GetItemID(), wxDateTime(), false, wxString());
    return EVENT_RESULT_NONE;
}

wxMenu* CItemListAlarm::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    CCalendarContext::Get().SetMenuComponentTriggerWindow(TriggerWindow());
    // Receives the date of the hit row, which Create set to the time of the build, not to the
    // alarm's target.
    wxDateTime date;
    CalendarComponent* pComponent = HitTest(pos, date);
    if (!pComponent || !pComponent->component)
        return nullptr;
    const wxString guid = CUtil::GetGUID(pComponent->component);
    wxArrayString ids;
    ids.Add(guid);
    CCalendarContext::Get().SetMenuComponentIds(ids);
    CCalendarContext::Get().SetMenuDate(pComponent->alarmTarget);
    CCalendarContext::Get().SetMenuTodoVariant(TODOLIST_SORT_LAST, date);

    // The caller takes over the menu. Null is returned above when no component is under the point,
    // though the trigger window has been set by then.
    wxMenu* pMenu = new wxMenu;
    int n = 0;
    for (const SnoozeTime& choice : SnoozeChoices())
    {
        // Skipped choices use up no id: with 5, -1 and 10 the menu has 600 for 5 and 601 for 10.
        // An id therefore counts the shown choices, not the configured ones.
        if (choice.value < 0)
            continue;
        wxString text = _("Snooze") + " " + CUtil::FormatMinutesToString(choice.value, !choice.relative);
        if (choice.relative)
            text += " " + _("before target");
        pMenu->Append(600 + n, text);
        ++n;
    }
    pMenu->AppendSeparator();
    pMenu->Append(177, _("Dismiss"));
    const bool bTask = IsTask(pComponent);
    pMenu->AppendSeparator();
    if (bTask)
    {
        CItemListTodo::AddTaskStatusMenu(pMenu, pComponent);
        pMenu->AppendSeparator();
    }
    // Tasks and events use different command ids for editing and for deleting, so both places that
    // choose by bTask have to agree.
    pMenu->Append(bTask ? 106 : 118, _("Edit..."));
    if (CCalendarManager::IsMovable(pComponent->component))
    {
        pMenu->Append(1001, _("Move to next day"));
        pMenu->Append(1003, _("Move to next week"));
    }
    pMenu->AppendSeparator();
    pMenu->Append(bTask ? 107 : 119, _("Delete"));
    strTitle = _("Alarm");
    return pMenu;
}

void CItemListAlarm::Set(const wxString& strField, const wxString& strValue)
{
    // The lowered copy serves only to recognise the prefix; the rest is cut from the original
    // text, so "Header.Color" passes on "Color" with its case kept. The cut lengths 7 and 5 are
    // those of "header." and "item.".
    const wxString key = strField.Lower();
    if (key.StartsWith("header."))
        m_Appearance.Set(ALARMLIST_ITEM_HEADER, strField.Mid(7), strValue);
    else if (key.StartsWith("item."))
        m_Appearance.Set(ALARMLIST_ITEM_ITEM, strField.Mid(5), strValue);
    else
        CItemList::Set(strField, strValue);
}

wxString CItemListAlarm::Get(const wxString& strField)
{
    // Must recognise the same prefixes as Set, or a value written there could not be read back
    // under the same name.
    const wxString key = strField.Lower();
    if (key.StartsWith("header."))
        return m_Appearance.Get(ALARMLIST_ITEM_HEADER, strField.Mid(7));
    if (key.StartsWith("item."))
        return m_Appearance.Get(ALARMLIST_ITEM_ITEM, strField.Mid(5));
    return CItemList::Get(strField);
}
