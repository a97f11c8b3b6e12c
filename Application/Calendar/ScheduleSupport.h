#pragma once
// CScheduleSupport: what the schedule, the day bar and the month calendar share about the days
// they show: placing a sub-item in a rectangle, the window's item filter and visible hours,
// the day classes, the trigger window name of the editors, and whether the user may change an
// item by dragging it. GUI thread only.

#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Model/CalendarComponent.h"

class CItem;
class CItemImage;
class CSkin;
class CWindowContainer;

class CScheduleSupport
{
public:
    // Create, the sizes and corners against the rectangle's size, Initialize and Translate to
    // its top-left corner.
    static void PlaceIn(CItem* pItem, const wxRect& rect);
    // The same without the move: the item's corners resolved against an area of the size.
    static void LayOut(CItem* pItem, const wxSize& size);
    // The frame a drag shows: the built-in drag background, tiled in nine slices of 2 pixels,
    // filling whatever rectangle it is placed in. The caller owns it.
    static CItemImage* NewDragFrame(CSkin* pSkin, CWindowContainer* pWindow);
    // The filter of the window's included and excluded calendars and categories.
    static ComponentFilter WindowFilter(const CWindowContainer* pWindow);
    // ScheduleStartHour clipped to 0…23 and ScheduleEndHour clipped to 1…24, then raised to at
    // least the start + 1.
    static void VisibleHours(const CWindowContainer* pWindow, int& startHour, int& endHour);
    // The skin's name, "::" and the window's id.
    static wxString TriggerWindow(const CWindowContainer* pWindow);
    // The day's date is the clock's date.
    static bool IsToday(const wxDateTime& day);
    // A Saturday or a Sunday.
    static bool IsWeekend(const wxDateTime& day);
    // Whether the item may be changed: not marked read only and held by calendars that all
    // write. Otherwise the read-only warning is shown and false returned.
    static bool MayChange(CalendarComponent* pComponent);
    // Writes a dragged occurrence: its new start and end (on the display clock) as dates when
    // all-day, else as date-times in the item's own zone. A series keeps its times and gets an
    // exception date at the occurrence's start (a date when all-day, else a UTC date-time); the
    // occurrence becomes an item of its own with a new UID and without rule, exception dates
    // and the identifiers by which online calendars know the series. Both are staged with the
    // item's calendars and flushed. False when nothing could be staged.
    static bool WriteMove(CalendarComponent* pComponent, const wxDateTime& newStart, const wxDateTime& newEnd,
                          bool bAllDay, const wxDateTime& occurrenceStart);
};
