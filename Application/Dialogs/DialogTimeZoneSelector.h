#pragma once
// CDialogTimeZoneSelector: the small modeless window that chooses the time zone of a calendar's
// "Time zone" row. The world map sits above a search field and the list of every zone of
// libical's built-in table, each shown as "Asia/Tokyo - [+9:00]" (two offsets, the smaller
// first, for a zone whose clock changes in the year), sorted, after the entry "Local". Map and
// list follow each other; typing in the search field picks the first zone that matches.
//
// There is no cancel: closing (the close box, Escape, Enter in the search field or a double
// click on the map) writes the zone shown into the row and queues the grid's changed event
// (id 115) to the grid, then the window destroys itself. A child of the grid, it goes with the
// grid and writes nothing then. GUI thread only.
#include <wx/dialog.h>
#include <wx/weakref.h>

class CTimeZoneMap;
class wxChoice;
class wxCommandEvent;
class wxPGProperty;
class wxPropertyGrid;
class wxSearchCtrl;

class CDialogTimeZoneSelector : public wxDialog
{
public:
    // The id of the options dialog's calendar settings grid, which the changed event carries.
    static constexpr int c_GridId = 115;

    // pParent: the grid that holds the row (the dialog's parent); pProperty: the row to write
    // into, or null.
    CDialogTimeZoneSelector(wxWindow* pParent, wxPGProperty* pProperty);

    // Selects the entry that begins with the name and zooms the map onto its city; a name no
    // entry begins with selects "Local" and shows the whole map.
    void SetTimeZone(const wxString& strName);
    // The selected entry up to its first blank (a zone's location name, or "Local"); empty
    // when nothing is selected.
    wxString GetTimeZone() const;
    // The first entry that begins with the name, -1 when none does.
    int FindString(const wxString& strName) const;
    // Writes GetTimeZone() into the row and queues the grid's changed event for it; nothing
    // without a row (or when the row is no longer the grid's).
    void SelectTimeZone();

    CTimeZoneMap* GetMap() const { return m_TimeZoneMap; }
    wxChoice* GetList() const { return m_TimeZones; }
    wxSearchCtrl* GetSearch() const { return m_Search; }

    // "+" or "-", the whole hours of the absolute value, ":" and two digits of minutes.
    static wxString FormatOffset(int seconds);
    // The entries of every selector of the run, built by the first one.
    static const wxArrayString& GetChoices();
    // The entries as built on the given day: each zone with its offsets on that day of January
    // and 182 days later, sorted, after the translated "Local".
    static wxArrayString BuildChoices(const wxDateTime& today);
    // The index of the entry the search text picks: the first zone whose location name, or a
    // part of it between "/", begins with the text, else the first entry that contains it,
    // ignoring case (a blank matches "_"); -1 for none or an empty text.
    static int Search(const wxArrayString& entries, const wxString& strText);

private:
    void OnTimezoneSelected(wxCommandEvent& event);
    void OnChoiceChanged(wxCommandEvent& event);
    void OnTimezoneClose(wxCommandEvent& event);
    void OnSearchText(wxCommandEvent& event);
    void OnSearchEnter(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    CTimeZoneMap* m_TimeZoneMap = nullptr;   // child
    wxSearchCtrl* m_Search = nullptr;        // child
    wxChoice* m_TimeZones = nullptr;         // child
    wxPGProperty* m_Property = nullptr;      // the row to write into; not owned; may be none
    wxWeakRef<wxPropertyGrid> m_Grid;        // the row's grid when the dialog was made
    wxString m_PropertyName;                 // the row's name then, to check it still exists

    static wxArrayString c_Choices;

    wxDECLARE_EVENT_TABLE();
};
