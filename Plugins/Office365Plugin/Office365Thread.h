#pragma once
// COffice365Thread: the sync thread of one Office 365 calendar (COffice365Handler). It runs the
// common sync loop on the Microsoft frame of CGraphThread: each pass first makes sure of an
// access token and of the calendar's id in the account's list of calendars (GetChosen); the
// reading and writing of the calendar's events are this class's own (Office365ThreadSync.cpp).
// The same object, never started, lists the account's calendars for the settings page.
//
// Threads: as CGraphThread.

#include <cstdint>

#include <libical/ical.h>

#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/GraphThread.h"

class CPluginHandler;

// One calendar of the account, and the account's calendars, as listed.
typedef GraphList Office365;
typedef CGraphListArray COffice365Array;

class COffice365Thread : public CGraphThread
{
public:
    // settings: owned from now on (null: none); handler: the calendar's (not owned).
    COffice365Thread(CPluginHandler* handler, Office365Settings* settings);

    // ---- Reading and writing the calendar's events (Office365ThreadSync.cpp) ---------------
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // The chosen calendar; its id is empty until GetCalendarUrl found it.
    const Office365& GetOffice365() const { return m_List; }
};
