#pragma once
// CTaskPosition: where a task stands in the custom order of the task lists. The order is kept
// in the task itself, so that it travels with the calendar:
//   X-TOSKAVELIN-TASK-POSITION  the position among the tasks of the same parent, "%llu"; a
//                               larger number sorts later
//   X-TOSKAVELIN-TASK-PREVIOUS  the UID of the task before it at the place it was dropped
// A task without a usable position falls back to its index in the settings' custom order
// (times 2^24), then to a number made from its UID, so that every task has a stable place.
// GUI thread (it reads the store).

#include <wx/string.h>

#include <libical/ical.h>

#include "Application/Model/CalendarComponent.h"

class CCalendarManager;
class CConfig;

class CTaskPosition
{
public:
    static constexpr const char* c_PositionProperty = TaskData::c_PositionProperty;
    static constexpr const char* c_PreviousProperty = "X-TOSKAVELIN-TASK-PREVIOUS";

    // The position of the stored task with the UID; 0 when the store lacks it. pConfig may be
    // null (no stored indexes).
    [[nodiscard]] static long long GetItemPosition(CCalendarManager& store, const CConfig* pConfig,
                                                   const wxString& strGUID);
    // The same for a task in hand (null: 0).
    [[nodiscard]] static long long GetItemPosition(const CalendarComponent* pComponent, const CConfig* pConfig,
                                                   const wxString& strGUID);
    // The same from what the store read of the task when it filed it.
    [[nodiscard]] static long long GetItemPosition(const TaskData& task, const CConfig* pConfig,
                                                   const wxString& strGUID);
    // Writes the position ("%llu") and the previous task; an empty previous removes its property.
    static void SetItemPosition(icalcomponent* pIcalComponent, long long pos, const wxString& strPrevious);

    // The position a UID gives by itself: the sum of its character codes (low 8 bits of each)
    // shifted left by 16 bits.
    [[nodiscard]] static long long PositionFromUid(const wxString& strGUID);
    // The leading decimal integer of a text (after optional white space and a sign); 0 when the
    // text does not start with a number or the number does not fit in 64 signed bits.
    [[nodiscard]] static long long ParseLeadingInteger(const wxString& strText);

private:
    // The position of the task whose property gives pos (0: none or no number).
    static long long PositionOf(long long pos, const CConfig* pConfig, const wxString& strGUID);
};
