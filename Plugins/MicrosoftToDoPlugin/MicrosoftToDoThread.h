#pragma once
// CMicrosoftToDoThread: the sync thread of one Microsoft To Do list (CMicrosoftToDoHandler). It
// runs the common sync loop on the Microsoft frame of CGraphThread: each pass first makes sure
// of an access token and of the list's id in the account's task lists (GetChosen). The same
// object, never started, lists the account's task lists for the settings page.
//
// Threads: as CGraphThread.

#include <cstdint>

#include <libical/ical.h>

#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/GraphThread.h"

class CPluginHandler;

// One task list of the account, and the account's task lists, as listed.
typedef GraphList MicrosoftToDo;
typedef CGraphListArray CMicrosoftToDoArray;

class CMicrosoftToDoThread : public CGraphThread
{
public:
    // settings: owned from now on (null: none); handler: the list's (not owned).
    CMicrosoftToDoThread(CPluginHandler* handler, MicrosoftToDoSettings* settings);

    // ---- Reading and writing the list's tasks ----------------------------------------------
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // The chosen task list; its id is empty until GetCalendarUrl found it.
    const MicrosoftToDo& GetMicrosoftToDo() const { return m_List; }
};
