#include "Util.h"

#include <libical/ical.h>

#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "PluginManager.h"
#include "SupportFlags.h"

// ---- Value parsing and formatting helpers -----------------------------------------------

wxString CUtil::EncodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("/", "_#FS#_");
    return result;
}

wxString CUtil::DecodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("_#FS#_", "/");
    return result;
}

// ---- iCalendar property helpers ---------------------------------------------------------

// ---- Date and time text -----------------------------------------------------------------

// ---- Screen geometry, dialog placement and paths ----------------------------------------

// ---- Capability flags of calendars ------------------------------------------------------

int CUtil::GetHandlerEventFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInEventSupportFlags(pHandler->GetPlugin());
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerTaskFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInTaskSupportFlags(pHandler->GetPlugin());
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerFlags(const CCalendarHandler* pHandler, bool bTodo)
{
    return bTodo ? GetHandlerTaskFlags(pHandler) : GetHandlerEventFlags(pHandler);
}

int CUtil::GetHandlerFlags(const CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return 0;
    const bool bTodo = icalcomponent_isa(pComponent->component) != ICAL_VEVENT_COMPONENT;
    int flags = ~0;
    bool contributed = false;
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler && handler->IsEnabled())
        {
            flags &= GetHandlerFlags(handler, bTodo);
            contributed = true;
        }
    }
    return contributed ? flags : 0;
}
