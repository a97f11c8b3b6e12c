/*
 * Works out and writes a task's place in the custom order. The reading overloads narrow from UID
 * to record to the data filed with it, and meet in PositionOf, which applies the fallbacks to the
 * parsed number. Nothing is cached, so a changed setting shows at the next call; SetItemPosition
 * changes only the component it is given.
 */
#include "Application/Calendar/TaskPosition.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

long long CTaskPosition::GetItemPosition(CCalendarManager& store, const CConfig* pConfig, const wxString& strGUID)
{
    return GetItemPosition(store.GetComponent(strGUID), pConfig, strGUID);
}

long long CTaskPosition::GetItemPosition(const CalendarComponent* pComponent, const CConfig* pConfig,
                                         const wxString& strGUID)
{
    if (!pComponent || !pComponent->component)
        return 0;
    // The property's text as the store read it when it filed the task.
    const OccurrenceData* filed = pComponent->occurrence.get();
    if (const TaskData* task = filed ? filed->taskData.get() : nullptr)
        return GetItemPosition(*task, pConfig, strGUID);
    return PositionOf(ParseLeadingInteger(CUtil::GetXProperty(pComponent->component, c_PositionProperty)), pConfig,
                      strGUID);
}

long long CTaskPosition::GetItemPosition(const TaskData& task, const CConfig* pConfig, const wxString& strGUID)
{
    return PositionOf(ParseLeadingInteger(task.position), pConfig, strGUID);
}

// A property of -1 counts as unset too, but skips the settings' index and goes straight to the
// UID's number.
long long CTaskPosition::PositionOf(long long pos, const CConfig* pConfig, const wxString& strGUID)
{
    if (pos == 0 && pConfig)
        pos = pConfig->GetCustomTodoPosition(strGUID);
    if (pos == 0 || pos == -1)
        pos = PositionFromUid(strGUID);
    return pos;
}

void CTaskPosition::SetItemPosition(icalcomponent* pIcalComponent, long long pos, const wxString& strPrevious)
{
    if (!pIcalComponent)
        return;
    // A negative pos is written as a number above the signed range, which ParseLeadingInteger
    // reads back as 0.
    CUtil::SetXProperty(pIcalComponent, c_PositionProperty,
                        wxString::Format("%llu", static_cast<unsigned long long>(pos)));
    if (strPrevious.empty())
        CUtil::RemoveXProperty(pIcalComponent, c_PreviousProperty);
    else
        CUtil::SetXProperty(pIcalComponent, c_PreviousProperty, strPrevious);
}

long long CTaskPosition::PositionFromUid(const wxString& strGUID)
{
    long long sum = 0;
    for (wxUniChar c : strGUID)
        sum += static_cast<long long>(c.GetValue() & 0xFF);
    // "ab" gives 97 + 98 = 195, shifted 12779520; "ba" gives the same, as the order of characters
    // does not count.
    return sum << 16;
}

long long CTaskPosition::ParseLeadingInteger(const wxString& strText)
{
    const wchar_t* text = strText.wc_str();
    // Most texts start with a letter: an ASCII character that is no space, sign or digit
    // starts no number.
    const wchar_t first = text[0];
    // Empty and non-ASCII texts go on to wcstoll, which knows the locale's white space.
    if (first > 0x20 && first < 0x7F && first != '+' && first != '-' && (first < '0' || first > '9'))
        return 0;
    wchar_t* end = nullptr;
    // wcstoll sets errno only on failure: a stale ERANGE would turn a valid number into 0.
    errno = 0;
    const long long value = std::wcstoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return 0;
    return value;
}
