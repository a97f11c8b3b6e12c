/*
 * Fills the list with a row for each calendar that passes the window's two name filters and has a
 * handler in the store. Create reads the settings afresh on every call, picks one of two row
 * templates by whether the handler is enabled, and leaves the rest to the base class. Set and Get
 * route keys with a template prefix to that template's appearance and pass other keys on.
 */
#include "Application/Calendar/ItemListCalendar.h"

#include "Application/Calendar/CalendarContext.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The names of a ";"-separated setting, empty pieces dropped.
wxArrayString Names(const wxString& text)
{
    // The '\0' turns off wxSplit's escape character, so a backslash in a name stays as it is.
    wxArrayString names;
    for (const wxString& piece : wxSplit(text, ';', '\0'))
        if (!piece.empty())
            names.Add(piece);
    return names;
}

bool Holds(const wxArrayString& names, const wxString& name)
{
    for (const wxString& candidate : names)
        if (candidate.IsSameAs(name, false))
            return true;
    return false;
}

}   // namespace

CItemListCalendar::CItemListCalendar(CSkin* pSkin, CWindowContainer* pWindow)
    : CItemList(pSkin, pWindow, CALENDARLIST_ITEM_LAST)
{
}

CItemListCalendar::~CItemListCalendar() = default;

void CItemListCalendar::Create(bool bRecalculate)
{
    ResetGroups();
    m_TooltipComponents.clear();
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxArrayString included = Names(settings.IncludedCalendars.Get(SkinName(), WindowID()));
    const wxArrayString excluded = Names(settings.ExcludedCalendars.Get(SkinName(), WindowID()));
    CConfig* pConfig = CWindowContext::Get().GetConfig();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    if (pConfig && pStore)
    {
        for (const wxString& name : pConfig->GetCalendars())
        {
            // An empty list sets no limit, and exclusion wins over inclusion: with "Work;Home"
            // included and "home" excluded, Work gets a row and Home does not.
            if ((!included.empty() && !Holds(included, name)) || (!excluded.empty() && Holds(excluded, name)))
                continue;
            CCalendarHandler* pHandler = pStore->FindHandler(name);
            if (!pHandler)
                continue;
            const size_t kind = pHandler->IsEnabled() ? CALENDARLIST_ITEM_ACTIVE : CALENDARLIST_ITEM_INACTIVE;
            CItemGroupItem* pRow = CreateGroupItem(kind, wxString());
            if (!pRow)
                continue;
            pRow->SetMultiline(false);
            pRow->SetText(name);
            AddGroupItem(pRow);
            // A null is added with each row, so positions here match the rows.
            m_TooltipComponents.push_back(nullptr);
        }
    }
    CItemList::Create(bRecalculate);
}

void CItemListCalendar::Set(const wxString& strField, const wxString& strValue)
{
    // The lower-case copy serves just for matching; the rest of the key is cut from the original,
    // so "Active.Name" passes on "Name" with its case kept.
    const wxString key = strField.Lower();
    if (key.StartsWith("active."))
        m_Appearance.Set(CALENDARLIST_ITEM_ACTIVE, strField.Mid(7), strValue);
    else if (key.StartsWith("inactive."))
        m_Appearance.Set(CALENDARLIST_ITEM_INACTIVE, strField.Mid(9), strValue);
    else
        CItemList::Set(strField, strValue);
}

wxString CItemListCalendar::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key.StartsWith("active."))
        return m_Appearance.Get(CALENDARLIST_ITEM_ACTIVE, strField.Mid(7));
    if (key.StartsWith("inactive."))
        return m_Appearance.Get(CALENDARLIST_ITEM_INACTIVE, strField.Mid(9));
    return CItemList::Get(strField);
}
