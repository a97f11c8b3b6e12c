#include "CalendarManager.h"

#include "Log.h"

CCalendarManager::CCalendarManager()
{
    CLog::Debug("CCalendarManager: the component store is not built yet");
}

CCalendarManager::~CCalendarManager()
{
}
