#pragma once
// CCustomTaskbar: a thumbnail of the day's timeline. The picture spans four hours from half an
// hour before now: hour lines with their labels along the bottom, the events and the tasks shown
// in calendars as rounded boxes on as many rows as their overlaps need (the part of a box before
// now darker), and a line at now. The title says how long until the next event and what it is.
//
// The control window owns one and paints its picture when one was built. GUI thread only.
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

struct CalendarComponent;
class CSkin;

// One event on the timeline. Times are minutes from the start of today.
struct TaskBarEvent
{
    int start = 0;
    int end = 0;
    bool allDay = false;
    wxString text;   // the brief text, without links
    int layer = 0;   // the row of boxes, from 0
};
typedef std::vector<std::unique_ptr<TaskBarEvent>> CTaskBarEventList;

class CCustomTaskbar
{
public:
    // Minutes of the timeline shown before now.
    static constexpr int nowLineMins = 30;

    CCustomTaskbar() = default;

    // Collects today's and tomorrow's events from the store (the day of half an hour ago and
    // the day after it), lays them out and builds the picture for now.
    void Update();
    // The same for the given events and time: lays them out, sets the title and the height and
    // builds the picture. Events equal to an earlier one in start, end and text are dropped.
    void Update(CTaskBarEventList events, const wxDateTime& now);

    // A copy of the picture; invalid until one was built.
    wxBitmap GetThumbnail() const { return m_Thumbnail; }
    const wxString& GetTitle() const { return m_Title; }
    const wxSize& GetSize() const { return m_Size; }

    // ---- The steps, for the builder and tests ----------------------------------------------
    // The occurrence the store's last query found for the component, in minutes from the
    // start of `today` (at least 10 minutes long). Null without an occurrence start.
    static std::unique_ptr<TaskBarEvent> ConvertComponent(CalendarComponent* pComponent, const wxDateTime& today);
    // Gives each event of the list in turn the lowest row no event already placed overlaps and
    // moves it to m_Events; chooses the next event for nowMins. Returns the number of rows (>= 1).
    int OrganizeEvents(CTaskBarEventList& events, int nowMins);
    // The next event OrganizeEvents chose, or null.
    const TaskBarEvent* GetNextEvent() const { return m_NextEvent; }
    const CTaskBarEventList& GetEvents() const { return m_Events; }
    // The x of a time on the picture whose left edge is startMins.
    int MapMinsToPos(int startMins, int timeMins) const;

    // The six colours all builders share; a loaded skin's "thumbnail.*" colours replace them.
    static wxColour bgColor;            // background
    static wxColour lineColor;          // hour lines and labels
    static wxColour nowColor;           // the line at now
    static wxColour eventBgColor;       // event boxes
    static wxColour pastEventBgColor;   // the part of a box before now
    static wxColour eventFgColor;       // event text
    // The colours a skin starts from, then those of the skin's "thumbnail.*" colours it defines.
    static void TakeSkinColors(CSkin* pSkin);

private:
    // Draws m_Events for nowMins into a new picture of m_Size.
    void CreateImage(int nowMins);

    int m_DurationInMins = 240;            // minutes spanned by the picture's width
    wxString m_Title;
    wxBitmap m_Thumbnail;
    wxSize m_Size = wxSize(1000, 200);
    CTaskBarEventList m_Events;            // the build in progress
    TaskBarEvent* m_NextEvent = nullptr;   // in m_Events, or null
};
