// The editor's fields that complete what is typed: the summary from the summaries of the
// user's own items in the store, newest first, and the location from the location history the
// box lists. Both complete the whole text (one value each), case ignored.
//
// "The user's own" items are those of at least one enabled calendar the user can write: a
// read-only calendar (a subscription, another person's shared calendar) and an item marked
// read-only bring someone else's words, which are not offered.
#include <algorithm>
#include <vector>

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/AutoCompleteTextCtrl.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"

namespace
{
constexpr size_t c_MaxSummaries = 1000;   // more would only slow the typing

bool IsUsersOwn(const CalendarComponent& item)
{
    if (item.component == nullptr)
        return false;
    const bool todo = icalcomponent_isa(item.component) == ICAL_VTODO_COMPONENT;
    return std::any_of(item.handlers.begin(), item.handlers.end(), [todo](const CCalendarHandler* handler) {
        return handler != nullptr && handler->IsEnabled() && !handler->IsReadOnly() &&
               (CUtil::GetHandlerFlags(handler, todo) & SUPPORT_WRITE) != 0;
    });
}

// The time the item was last changed, for the order of the summaries.
wxDateTime ChangedAt(icalcomponent* pIcalComponent)
{
    wxDateTime when;
    if (!CUtil::GetProperty(pIcalComponent, ICAL_LASTMODIFIED_PROPERTY, when, nullptr))
        (void)CUtil::GetProperty(pIcalComponent, ICAL_DTSTAMP_PROPERTY, when, nullptr);
    return when;
}
}   // namespace

wxArrayString CDialogComponent::GetPreviousSummaries()
{
    wxArrayString summaries;
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (store == nullptr)
        return summaries;
    struct Seen
    {
        wxString summary;
        wxDateTime changed;
    };
    std::vector<Seen> seen;
    for (const auto& entry : store->GetAllComponents())
    {
        const CalendarComponent* item = entry.second;
        if (item == nullptr || !IsUsersOwn(*item))
            continue;
        wxString summary;
        if (!CUtil::GetProperty(item->component, ICAL_SUMMARY_PROPERTY, summary) || summary.Trim().Trim(false).empty())
            continue;
        seen.push_back({summary, ChangedAt(item->component)});
    }
    // Newest first; items without a time last; equal times by text, so the order is the same
    // at every opening.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        if (a.changed.IsValid() != b.changed.IsValid())
            return a.changed.IsValid();
        if (a.changed.IsValid() && a.changed != b.changed)
            return a.changed > b.changed;
        return a.summary < b.summary;
    });
    CStringSet offered;
    for (const Seen& one : seen)
    {
        if (!offered.insert(one.summary.Lower()).second)
            continue;
        summaries.Add(one.summary);
        if (summaries.size() == c_MaxSummaries)
            break;
    }
    return summaries;
}

void CDialogComponent::InitializeCompletion()
{
    if (auto* summary = dynamic_cast<CAutoCompleteTextCtrl*>(m_Summary))
    {
        summary->SetList(false);
        summary->m_ArrayItems = GetPreviousSummaries();
    }
    if (m_Location != nullptr)
    {
        m_Location->Bind(wxEVT_TEXT, &CDialogComponent::OnLocationText, this);
        m_Location->Bind(wxEVT_KEY_DOWN, &CDialogComponent::OnLocationKey, this);
        m_Location->Bind(wxEVT_IDLE, &CDialogComponent::OnLocationIdle, this);
    }
}

void CDialogComponent::OnLocationText(wxCommandEvent& event)
{
    // A place chosen from the list is there whole; the editor hears every other change as the
    // text it ends with.
    if (CAutoCompleter::ShowsChosenEntry(*m_Location) ||
        m_LocationCompleter.OnTextChanged(*m_Location, m_Location->GetStrings()))
        event.Skip();
}

void CDialogComponent::OnLocationKey(wxKeyEvent& event)
{
    m_LocationCompleter.OnKeyDown(event.GetKeyCode());
    event.Skip();
}

void CDialogComponent::OnLocationIdle(wxIdleEvent& event)
{
    m_LocationCompleter.OnIdle();
    event.Skip();
}
