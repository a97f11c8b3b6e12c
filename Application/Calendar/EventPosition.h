#pragma once
// EventPosition: the placement of one event occurrence among the events of a row, a day or a
// day column, shared by the month calendar and the schedule. Whoever builds a list of them
// owns its records and deletes them once the event boxes are made. GUI thread only.

#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/dynarray.h>

struct CalendarComponent;

struct EventPosition
{
    CalendarComponent* pComponent = nullptr;   // not owned (the component store owns it)
    wxDateTime from;                           // start of the placed span
    wxDateTime to;                             // its end (exclusive in time mode)
    int column = 0;                            // the lane from 1; 0 before the overlap layout
    int span = 0;                              // lanes the box covers from its own on
    wxArrayInt otherItemsOnColumn;             // indices of the overlapping records in the list
};

typedef std::vector<std::unique_ptr<EventPosition>> CEventPositionArray;
