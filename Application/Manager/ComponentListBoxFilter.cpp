// The item list's search filter. The search text is lower-cased and split into field terms
// ("category:work", "status:!completed": a key, a colon and a run of non-blank characters, a
// leading "!" negating it) and free words; a text without any key searches every field. Each
// test is a case-insensitive substring test; the value "" (two double quotes) asks for an
// empty field.
//
// With 100,000 rows a keystroke must not make a string of each row's texts: the texts are
// searched as UTF-8 where the store keeps them, and what many rows share (their calendars,
// categories, status, class, priority and recurrence words) is tested once per filter.
#include "Application/Manager/ComponentListBox.h"

#include <unordered_set>
#include <vector>

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Manager/ManagerText.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/Util.h"

namespace
{
enum eFilterBit
{
    FILTER_CATEGORY = 1,
    FILTER_CALENDAR = 2,
    FILTER_SUMMARY = 4,
    FILTER_LOCATION = 8,
    FILTER_URL = 16,
    FILTER_STATUS = 32,
    FILTER_PRIORITY = 64,
    FILTER_RECURRENCE = 128,
    FILTER_DESCRIPTION = 256,
    FILTER_ALARM = 512,
    FILTER_CLASS = 1024,
    FILTER_ATTACHMENT = 2048,
};

const wxString c_EmptyValue = "\"\"";
// How far ahead of the row tested the filter fetches rows, and the texts of rows.
constexpr size_t c_RowsAhead = 16;
constexpr size_t c_TextsAhead = 8;

// Takes the first "key:value" out of the text (every other of the same key with it) and
// returns its value; the whole text, unchanged, when the key is not there. The key's bit is
// set in filterMask, and in inverseFilterMask when the value began with "!" (taken off).
wxString CheckForFilter(const wxString& key, wxString& strFilter, int filter, int& filterMask, int& inverseFilterMask)
{
    const wxString head = key + ":";
    wxString value;
    bool found = false;
    wxString rest;
    size_t i = 0;
    while (i < strFilter.length())
    {
        const size_t at = strFilter.find(head, i);
        if (at == wxString::npos)
        {
            rest += strFilter.Mid(i);
            break;
        }
        size_t end = at + head.length();
        while (end < strFilter.length() && !wxIsspace(strFilter[end]))
            ++end;
        if (end == at + head.length())
        {
            // A key without a value is no key: it stays as words of the text.
            rest += strFilter.Mid(i, end - i);
            i = end;
            continue;
        }
        if (!found)
        {
            value = strFilter.Mid(at + head.length(), end - at - head.length());
            found = true;
        }
        rest += strFilter.Mid(i, at - i);
        i = end;
    }
    if (!found)
        return strFilter;
    strFilter = rest;
    if (value.StartsWith("!"))
    {
        inverseFilterMask |= filter;
        value.Remove(0, 1);
    }
    filterMask |= filter;
    return value;
}

// One term's value, as the row tests read it.
struct Term
{
    CManagerText::CNeedle needle;   // lower case
    bool empty = false;    // the value "": the field must be empty
    explicit Term(const wxString& value = wxString())
        : needle(value.ToStdWstring()), empty(value == c_EmptyValue)
    {
    }
    bool Text(const char* text) const
    {
        return empty ? !*text : CManagerText::Contains(text, needle);
    }
    bool Text(const wxString& text) const
    {
        return empty ? text.empty() : text.Lower().ToStdWstring().find(needle.Lower()) != std::wstring::npos;
    }
};

// The answers of one term for a few values that many rows share (status, class, priority and
// recurrence), each worked out once.
class CFewAnswers
{
public:
    template <typename Make>
    bool Get(int key, Make make)
    {
        for (size_t i = 0; i < m_Count; ++i)
            if (m_Keys[i] == key)
                return m_Answers[i];
        const bool answer = make();
        if (m_Count < c_Size)
        {
            m_Keys[m_Count] = key;
            m_Answers[m_Count++] = answer;
        }
        return answer;
    }

private:
    static constexpr size_t c_Size = 32;
    int m_Keys[c_Size] = {};
    bool m_Answers[c_Size] = {};
    size_t m_Count = 0;
};

// The answers of one term by a small number (a set of categories, a group of calendars), each
// worked out once; negative numbers are not kept.
class CNumberedAnswers
{
public:
    template <typename Make>
    bool Get(int number, Make make)
    {
        if (number < 0 || number > 1 << 20)
            return make();
        const size_t at = static_cast<size_t>(number);
        if (at >= m_Answers.size())
            m_Answers.resize(at + 1, -1);
        if (m_Answers[at] < 0)
            m_Answers[at] = make() ? 1 : 0;
        return m_Answers[at] == 1;
    }

private:
    std::vector<signed char> m_Answers;
};
}   // namespace

bool CComponentListBox::CheckFilter(const wxString& text, const wxString& filter)
{
    if (filter == c_EmptyValue)
        return text.empty();
    return text.Lower().Contains(filter);
}

bool CComponentListBox::CheckFilter(const wxArrayString& texts, const wxString& filter)
{
    if (filter == c_EmptyValue)
        return texts.empty();
    for (const wxString& text : texts)
        if (CheckFilter(text, filter))
            return true;
    return false;
}

void CComponentListBox::SetFilter(wxString strFilter)
{
    // The rows selected now stay selected when they are still shown.
    std::unordered_set<const ListBoxComponent*> selected;
    if (GetSelectedCount() > 0)
    {
        unsigned long cookie = 0;
        for (int n = GetFirstSelected(cookie); n != wxNOT_FOUND; n = GetNextSelected(cookie))
            if (static_cast<size_t>(n) < m_FilteredItems.size())
                selected.insert(m_FilteredItems[static_cast<size_t>(n)]);
    }

    strFilter.MakeLower();
    m_strFilter = strFilter;
    m_FilteredItems.clear();
    int filterMask = 0, inverseFilterMask = 0;
    const wxString category = CheckForFilter("category", strFilter, FILTER_CATEGORY, filterMask, inverseFilterMask);
    const wxString calendar = CheckForFilter("calendar", strFilter, FILTER_CALENDAR, filterMask, inverseFilterMask);
    const wxString location = CheckForFilter("location", strFilter, FILTER_LOCATION, filterMask, inverseFilterMask);
    const wxString description =
        CheckForFilter("description", strFilter, FILTER_DESCRIPTION, filterMask, inverseFilterMask);
    wxString summary = CheckForFilter("summary", strFilter, FILTER_SUMMARY, filterMask, inverseFilterMask);
    const wxString url = CheckForFilter("url", strFilter, FILTER_URL, filterMask, inverseFilterMask);
    const wxString attachment = CheckForFilter("attachment", strFilter, FILTER_ATTACHMENT, filterMask, inverseFilterMask);
    wxString status = CheckForFilter("status", strFilter, FILTER_STATUS, filterMask, inverseFilterMask);
    wxString priority = CheckForFilter("priority", strFilter, FILTER_PRIORITY, filterMask, inverseFilterMask);
    const wxString recurrence = CheckForFilter("recurrence", strFilter, FILTER_RECURRENCE, filterMask, inverseFilterMask);
    const wxString alarm = CheckForFilter("alarm", strFilter, FILTER_ALARM, filterMask, inverseFilterMask);
    const wxString classText = CheckForFilter("class", strFilter, FILTER_CLASS, filterMask, inverseFilterMask);
    status.Replace("_", " ");
    priority.Replace("_", " ");
    const wxString words = wxString(strFilter).Trim(true).Trim(false);
    if (filterMask != 0)
    {
        if (!words.empty() && !(filterMask & FILTER_SUMMARY))
        {
            filterMask |= FILTER_SUMMARY;
            summary = words;
        }
    }
    else
        filterMask = -1;
    CLog::Debug("Filtering: Orig: " + m_strFilter + " Category: " + category + " Trimmed: " + words);
    CLog::DebugArgs("Filter Mask: %i Inverse Filter Mask: %i", filterMask, inverseFilterMask);

    const Term categoryTerm(category), calendarTerm(calendar), locationTerm(location), descriptionTerm(description),
        summaryTerm(summary), urlTerm(url), attachmentTerm(attachment), statusTerm(status), priorityTerm(priority),
        recurrenceTerm(recurrence), classTerm(classText);
    CNumberedAnswers categoryAnswers, calendarAnswers;
    CFewAnswers statusAnswers, priorityAnswers, recurrenceAnswers, classAnswers;
    const wxDateTime now = CClock::Now();
    // The alarm term is one of four words (any other matches no row).
    enum eAlarmState
    {
        ALARM_NONE,
        ALARM_ALL,
        ALARM_ACTIVE,
        ALARM_DISMISSED,
        ALARM_SNOOZED
    };
    eAlarmState alarmState = ALARM_NONE;
    if (alarm == wxGetTranslation("all").Lower())
        alarmState = ALARM_ALL;
    else if (alarm == wxGetTranslation("active").Lower())
        alarmState = ALARM_ACTIVE;
    else if (alarm == wxGetTranslation("dismissed").Lower())
        alarmState = ALARM_DISMISSED;
    else if (alarm == wxGetTranslation("snoozed").Lower())
        alarmState = ALARM_SNOOZED;

    const auto categoriesMatch = [&](const ListBoxComponent* row) {
        return categoryTerm.empty ? row->GetCategories().empty() : CheckFilter(row->GetCategories(), category);
    };
    const auto calendarsMatch = [&](const ListBoxComponent* row) {
        if (!row->record || row->record->handlers.empty())
            return calendarTerm.empty;
        if (calendarTerm.empty)
            return false;
        for (const CCalendarHandler* handler : row->record->handlers)
            if (handler && calendarTerm.Text(handler->GetName()))
                return true;
        return false;
    };
    // Whether the row's field matches its term, by the field's bit.
    const auto matches = [&](const ListBoxComponent* row, int bit) -> bool {
        switch (bit)
        {
        case FILTER_CATEGORY:
            return categoryAnswers.Get(row->categoryClass, [&] { return categoriesMatch(row); });
        case FILTER_CALENDAR:
            return calendarAnswers.Get(row->calendarGroup == ListBoxComponent::c_NoGroup ? -1 : row->calendarGroup,
                                       [&] { return calendarsMatch(row); });
        case FILTER_STATUS:
            return statusAnswers.Get(row->status, [&] { return statusTerm.Text(GetStatusText(row, true)); });
        case FILTER_CLASS:
            return classAnswers.Get(row->classValue, [&] { return classTerm.Text(GetClassText(row, true)); });
        case FILTER_PRIORITY:
            return priorityAnswers.Get(row->priority, [&] { return priorityTerm.Text(GetPriorityText(row, true)); });
        case FILTER_RECURRENCE:
            return recurrenceAnswers.Get(row->recurring, [&] { return recurrenceTerm.Text(GetRecurrenceText(row)); });
        case FILTER_ALARM:
            switch (alarmState)
            {
            case ALARM_ALL:
                return row->alarmCount > 0;
            case ALARM_ACTIVE:
                if (row->alarmCount == 0)
                    return false;
                if (!row->dtDismiss.IsValid())
                    return true;
                for (const wxDateTime& time : row->GetAlarmTimes())
                    if (time.IsValid() && row->dtDismiss < time)
                        return true;
                return false;
            case ALARM_DISMISSED:
                return row->dtDismiss.IsValid();
            case ALARM_SNOOZED:
                return row->dtSnooze.IsValid() && row->dtSnooze > now;
            default:
                return false;
            }
        case FILTER_URL:
            return urlTerm.Text(row->url);
        case FILTER_ATTACHMENT:
            return *row->attachment ? attachmentTerm.Text(row->GetAttachment()) : attachmentTerm.Text("");
        case FILTER_LOCATION:
            return locationTerm.Text(row->location);
        case FILTER_DESCRIPTION:
            return descriptionTerm.Text(row->description);
        default:
            return summaryTerm.Text(row->summary);
        }
    };
    // Every given test must pass (with keys) or one is enough (without): the order changes no
    // outcome, so the tests of the row's own fields come first and those that read the item's
    // calendars and categories last.
    static const int c_Order[] = {FILTER_SUMMARY,  FILTER_LOCATION, FILTER_STATUS,     FILTER_PRIORITY,
                                  FILTER_CLASS,    FILTER_RECURRENCE, FILTER_ALARM,    FILTER_URL,
                                  FILTER_ATTACHMENT, FILTER_DESCRIPTION, FILTER_CALENDAR, FILTER_CATEGORY};

    m_FilteredItems.reserve(m_ContainedItems.size());
    const size_t count = m_ContainedItems.size();
    for (size_t n = 0; n < count; ++n)
    {
        // The rows and the texts they point into lie all over memory, each read costs a wait
        // for memory: the rows a few places ahead, and then their texts, are asked for early.
        if (n + c_RowsAhead < count)
            __builtin_prefetch(m_ContainedItems[n + c_RowsAhead]);
        if (n + c_TextsAhead < count)
        {
            const ListBoxComponent* ahead = m_ContainedItems[n + c_TextsAhead];
            __builtin_prefetch(ahead->summary);
            __builtin_prefetch(ahead->location);
            __builtin_prefetch(ahead->description);
        }
        const ListBoxComponent* row = m_ContainedItems[n];
        bool keep = true;
        if (!m_strFilter.empty())
        {
            int match = 0;
            for (int bit : c_Order)
            {
                if (!(filterMask & bit))
                    continue;
                const bool passed = matches(row, bit) != ((inverseFilterMask & bit) != 0);
                if (passed)
                    match |= bit;
                else if (filterMask != -1)
                    break;
                else
                    continue;
                // Without keys one passed test is enough.
                if (filterMask == -1)
                    break;
            }
            keep = filterMask == -1 ? match != 0 : (match | ~filterMask) == -1;
        }
        if (keep)
            m_FilteredItems.push_back(const_cast<ListBoxComponent*>(row));
    }

    SetItemCount(m_FilteredItems.size());
    if (!selected.empty())
    {
        DeselectAll();
        for (size_t i = 0; i < m_FilteredItems.size(); ++i)
            if (selected.count(m_FilteredItems[i]))
                Select(i, true);
    }
    RefreshAll();
}
