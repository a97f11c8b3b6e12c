/*
 * Keeps a map, a search field and a zone list on the same zone and writes that zone into a
 * property grid row when the window closes. The list's selection is the state the rest follows: a
 * search hit or a list change is passed on to the map, while a pick on the map only moves the
 * selection. GetTimeZone reads the result from the list, and SelectTimeZone must hand it to the
 * row before the window is destroyed. The entries come from a static array built once, so an index
 * into that array is also an index into the list.
 */
#include "Application/Dialogs/DialogTimeZoneSelector.h"

#include <cstdlib>

#include <libical/ical.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Dialogs/TimeZoneMap.h"

wxArrayString CDialogTimeZoneSelector::c_Choices;

wxBEGIN_EVENT_TABLE(CDialogTimeZoneSelector, wxDialog)
    EVT_COMMAND(CUSTOM_EVENT_CITY_PICKED, wxEVT_CUSTOM_EVENT, CDialogTimeZoneSelector::OnTimezoneSelected)
    EVT_COMMAND(CUSTOM_EVENT_MAP_DCLICK, wxEVT_CUSTOM_EVENT, CDialogTimeZoneSelector::OnTimezoneClose)
    EVT_CHAR_HOOK(CDialogTimeZoneSelector::OnCharHook)
    EVT_CLOSE(CDialogTimeZoneSelector::OnClose)
wxEND_EVENT_TABLE()

CDialogTimeZoneSelector::CDialogTimeZoneSelector(wxWindow* pParent, wxPGProperty* pProperty)
    : wxDialog(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Property(pProperty)
{
    // The grid and the row's name are noted now, while the row exists. The pointer may be stale by
    // the time the window closes, so SelectTimeZone checks it against both first.
    if (m_Property)
    {
        m_Grid = m_Property->GetGrid();
        m_PropertyName = m_Property->GetName();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_TimeZoneMap = new CTimeZoneMap(this, wxID_ANY);
    m_TimeZoneMap->SetName(_("World map"));
    sizer->Add(m_TimeZoneMap, 0, wxALL, 5);

    auto* rows = new wxFlexGridSizer(2, 5, 6);
    rows->AddGrowableCol(1);
    rows->Add(new wxStaticText(this, wxID_ANY, _("&Search:")), 0, wxALIGN_CENTER_VERTICAL);
    // Without wxTE_PROCESS_ENTER the field would not report Enter as wxEVT_TEXT_ENTER.
    m_Search = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_Search->SetDescriptiveText(_("City or offset"));
    rows->Add(m_Search, 1, wxEXPAND);
    rows->Add(new wxStaticText(this, wxID_ANY, _("Time &zone:")), 0, wxALIGN_CENTER_VERTICAL);
    // Made without wxCB_SORT, so the list keeps the order of GetChoices(); OnSearchText depends on
    // equal indices.
    m_TimeZones = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, GetChoices());
    // Entry 0 is "Local". If SetTimeZone is not called and the user picks nothing, closing writes
    // this entry into the row.
    m_TimeZones->SetSelection(0);
    rows->Add(m_TimeZones, 1, wxEXPAND);
    sizer->Add(rows, 0, wxEXPAND | wxALL, 5);

    m_TimeZones->Bind(wxEVT_CHOICE, &CDialogTimeZoneSelector::OnChoiceChanged, this);
    m_Search->Bind(wxEVT_TEXT, &CDialogTimeZoneSelector::OnSearchText, this);
    m_Search->Bind(wxEVT_SEARCH, &CDialogTimeZoneSelector::OnSearchEnter, this);
    m_Search->Bind(wxEVT_TEXT_ENTER, &CDialogTimeZoneSelector::OnSearchEnter, this);

    SetSizerAndFit(sizer);
    CentreOnParent();
    m_Search->SetFocus();
}

// The sign is taken from the seconds, not from the hours, which would lose it below one hour:
// -1800 gives "-0:30", and -12600 gives "-3:30".
wxString CDialogTimeZoneSelector::FormatOffset(int seconds)
{
    const int magnitude = std::abs(seconds);
    return wxString::Format("%s%i:%02i", seconds >= 0 ? "+" : "-", magnitude / 3600, (magnitude % 3600) / 60);
}

wxArrayString CDialogTimeZoneSelector::BuildChoices(const wxDateTime& today)
{
    // The same day number in January of this year, and 182 days later: one date in each half
    // of the year, so a zone that changes its clock shows both of its offsets.
    icaltimetype winter = icaltime_null_time();
    // January has 31 days, so the day of any month is valid there. On 14 March 2024 the two dates
    // are 14 January and 14 July; 15724800 seconds are 182 days of 86400.
    winter.year = today.GetYear();
    winter.month = 1;
    winter.day = today.GetDay();
    winter = icaltime_normalize(winter);
    const icaltimetype summer = icaltime_add(winter, icaldurationtype_from_int(15724800));

    wxArrayString entries;
    icalarray* builtin = icaltimezone_get_builtin_timezones();
    for (size_t i = 0; builtin && i < builtin->num_elements; ++i)
    {
        icaltimezone* zone = static_cast<icaltimezone*>(icalarray_element_at(builtin, i));
        // The offset function takes the time by pointer, so each zone gets its own copies and the
        // two dates stay as they were for the next one.
        icaltimetype first = winter, second = summer;
        int daylight = 0;
        const int a = icaltimezone_get_utc_offset(zone, &first, &daylight);
        const int b = icaltimezone_get_utc_offset(zone, &second, &daylight);
        // The offsets are ordered as seconds, not as text: -18000 and -14400 give "-5:00/-4:00".
        const wxString offsets = a == b ? FormatOffset(a)
                                        : FormatOffset(std::min(a, b)) + "/" + FormatOffset(std::max(a, b));
        const char* location = icaltimezone_get_location(zone);
        entries.Add(wxString::FromUTF8(location ? location : "") + " - [" + offsets + "]");
    }
    // Sorting comes before the insertion, so "Local" stays at index 0, which the constructor and
    // SetTimeZone select by number.
    entries.Sort();
    entries.Insert(_("Local"), 0);
    return entries;
}

const wxArrayString& CDialogTimeZoneSelector::GetChoices()
{
    // Built once a run: the list stays the same across midnight or a change of the rules.
    if (c_Choices.empty())
        c_Choices = BuildChoices(CClock::Now());
    return c_Choices;
}

int CDialogTimeZoneSelector::Search(const wxArrayString& entries, const wxString& strText)
{
    // Entries are compared in lower case with "_" for blanks: "New York" becomes "new_york" and is
    // found after the "/" of "america/new_york".
    wxString text = strText.Strip(wxString::both).Lower();
    text.Replace(" ", "_");
    if (text.empty())
        return -1;
    int contains = -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // BeforeFirst returns the whole text when there is no blank, so a one-word "Local" entry
        // can be matched too.
        const wxString entry = entries[i].Lower();
        const wxString location = entry.BeforeFirst(' ');
        if (location.StartsWith(text) || location.Find("/" + text) != wxNOT_FOUND)
            return int(i);
        // Only the first such hit is kept, and the loop goes on, because a later location match
        // still wins. "york" starts no part of "america/new_york" and is found this way, as is an
        // offset such as "+9".
        if (contains < 0 && entry.Find(text) != wxNOT_FOUND)
            contains = int(i);
    }
    return contains;
}

int CDialogTimeZoneSelector::FindString(const wxString& strName) const
{
    // The comparison is case-sensitive, and an empty name matches entry 0, since each text starts
    // with the empty one.
    for (unsigned int i = 0; i < m_TimeZones->GetCount(); ++i)
        if (m_TimeZones->GetString(i).StartsWith(strName))
            return int(i);
    return -1;
}

void CDialogTimeZoneSelector::SetTimeZone(const wxString& strName)
{
    const int position = FindString(strName);
    if (position < 0)
    {
        m_TimeZones->SetSelection(0);
        m_TimeZoneMap->SelectCity(wxString());
        return;
    }
    m_TimeZones->SetSelection(position);
    m_TimeZoneMap->SelectCity(strName);
}

wxString CDialogTimeZoneSelector::GetTimeZone() const
{
    const int selection = m_TimeZones->GetSelection();
    if (selection == wxNOT_FOUND)
        return wxString();
    return m_TimeZones->GetString(selection).BeforeFirst(' ');
}

void CDialogTimeZoneSelector::SelectTimeZone()
{
    // The pointer is only compared, not followed, until the grid confirms that it still holds this
    // very row under the noted name. The weak reference turns null when the grid is destroyed.
    if (!m_Property)
        return;
    wxPropertyGrid* grid = m_Grid.get();
    // The row may have gone with a rebuilt grid: then there is nothing to write into.
    if (!grid || grid->GetPropertyByName(m_PropertyName) != m_Property)
        return;
    const wxString zone = GetTimeZone();
    // Setting the value from code sends no changed event, so one is made by hand below.
    m_Property->SetValue(wxVariant(zone), nullptr, wxPG_SETVAL_REFRESH_EDITOR);
    // Allocated with new because wxQueueEvent takes ownership and deletes the event after it is
    // handled.
    auto* event = new wxPropertyGridEvent(wxEVT_PG_CHANGED, c_GridId);
    event->SetPropertyGrid(grid);
    event->SetProperty(m_Property);
    event->SetPropertyValue(wxVariant(zone));
    event->SetEventObject(grid);
    // As if the user had edited the row: the grid's owner hears of it after this returns.
    wxQueueEvent(GetParent() ? GetParent()->GetEventHandler() : grid->GetEventHandler(), event);
}

void CDialogTimeZoneSelector::OnTimezoneSelected(wxCommandEvent& event)
{
    const wxString name = event.GetString();
    // An empty name would match entry 0 in FindString and switch the list to "Local".
    if (name.empty())
        return;
    const int position = FindString(name);
    if (position >= 0)
        m_TimeZones->SetSelection(position);
}

void CDialogTimeZoneSelector::OnChoiceChanged(wxCommandEvent&)
{
    // SetSelection from code raises no wxEVT_CHOICE, so this runs for the user's own choices and
    // cannot loop with the map's handler.
    m_TimeZoneMap->SelectCity(GetTimeZone());
}

void CDialogTimeZoneSelector::OnTimezoneClose(wxCommandEvent&)
{
    // Destroys the window directly instead of calling Close(), so OnClose does not run and write
    // the zone a second time.
    SelectTimeZone();
    Destroy();
}

void CDialogTimeZoneSelector::OnSearchText(wxCommandEvent&)
{
    const int found = Search(GetChoices(), m_Search->GetValue());
    // A text without a match leaves the last hit selected, and closing would write that one.
    if (found < 0)
        return;
    m_TimeZones->SetSelection(found);
    m_TimeZoneMap->SelectCity(GetTimeZone());
}

void CDialogTimeZoneSelector::OnSearchEnter(wxCommandEvent&)
{
    // Goes through OnClose, which writes the row.
    Close();
}

void CDialogTimeZoneSelector::OnCharHook(wxKeyEvent& event)
{
    // Escape closes as the close box does (there is no cancel).
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Close();
        return;
    }
    // Other keys must be passed on, or the search field would receive no typing.
    event.Skip();
}

void CDialogTimeZoneSelector::OnClose(wxCloseEvent&)
{
    // The value is read from the child controls, so this comes before Destroy(). A modeless dialog
    // is not deleted by closing alone, hence the explicit call.
    SelectTimeZone();
    Destroy();
}
