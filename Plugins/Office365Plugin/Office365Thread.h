#pragma once
// COffice365Thread: the sync thread of one Office 365 calendar (COffice365Handler). It runs the
// common sync loop on the Microsoft frame of CGraphThread: each pass first makes sure of an
// access token and of the calendar's id in the account's list of calendars (GetChosen), then
// keeps the calendar's events in step as CGraphThread does, with Graph's time-zone and text
// body preferences; what is this class's own is what an event is and how it converts.
// The same object, never started, lists the account's calendars for the settings page.
//
// Threads: as CGraphThread.

#include <cstdint>
#include <string>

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

    // The chosen calendar; its id is empty until GetCalendarUrl found it.
    const Office365& GetOffice365() const { return m_List; }

protected:
    // Events, at "/v1.0/me/calendars/<id>/events/<event id>", converted by COffice365Convert.
    [[nodiscard]] bool IsItem(icalcomponent* component) const override;
    [[nodiscard]] wxString ItemPath(icalcomponent* component) const override;
    [[nodiscard]] icalcomponent* ToComponent(const CJSONValue& item) const override;
    // A new event's body carries a "transactionId" (TransactionId).
    [[nodiscard]] CJSONValue ToBody(icalcomponent* component, bool isNew) const override;
    // A new event whose POST went unanswered is marked by its transaction id.
    [[nodiscard]] wxString UnansweredText(icalcomponent* component, const std::string& body) const override;
    // A new event whose POST went unanswered is looked for (FindUnanswered) before its removal.
    [[nodiscard]] uint32_t FindUnansweredMade(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession) override;

private:
    // Graph makes one event of the POSTs that name the same transaction id: the one it made
    // first is the reply to the others. So a new event sent again after its reply was lost (a
    // quit cut the transfer, or its reply never came, and the change was kept and sent at the
    // next start) is the event made then, not a second one. The id follows from the calendar's
    // id and the item's UID; empty when no digest could be made.
    [[nodiscard]] wxString TransactionId(icalcomponent* component) const;
    // For a new event marked as one whose POST went unanswered: the event of the calendar made
    // with its transaction id (Graph lists the id with the event it made), among the latest
    // changed, is named by its UID from then on. 0 also when none is, the event is not marked,
    // or Graph gave an answer that waiting will not change (logged); a read that found no
    // connection or a refused token is reported and its result, so the removal waits.
    [[nodiscard]] uint32_t FindUnanswered(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);
};
