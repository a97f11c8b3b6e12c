#pragma once
// CCalendarManager: the store of all events and tasks, keyed by UID, with the calendar handlers. It is not built yet: it exists so that start-up and shutdown keep their order.

class CCalendarManager
{
public:
    CCalendarManager();
    ~CCalendarManager();
};
