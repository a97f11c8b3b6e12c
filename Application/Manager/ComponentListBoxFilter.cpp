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

#include <unordered_map>
#include <unordered_set>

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
    std::wstring needle;   // lower case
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
        return empty ? text.empty() : text.Lower().ToStdWstring().find(needle) != std::wstring::npos;
    }
};

// The answers of one term for values that many rows share, each worked out once.
template <typename Key>
class CAnswers
{
public:
    template <typename Make>
    bool Get(const Key& key, Make make)
    {
        auto found = m_Answers.find(key);
        if (found != m_Answers.end())
            return found->second;
        const bool answer = make();
        m_Answers.emplace(key, answer);
        return answer;
    }

private:
    std::unordered_map<Key, bool> m_Answers;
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
    CAnswers<wxString> categoryAnswers;
    CAnswers<const CCalendarHandler*> calendarAnswers;
    CAnswers<int> statusAnswers, priorityAnswers, recurrenceAnswers, classAnswers;
    const wxDateTime now = CClock::Now();
    const auto word = [](const char* english) { return wxGetTranslation(english).Lower(); };
    const wxString alarmAll = word("all"), alarmActive = word("active"), alarmDismissed = word("dismissed"),
                   alarmSnoozed = word("snoozed");

    // Whether the row's field matches its term, by the field's bit.
    const auto matches = [&](const ListBoxComponent* row, int bit) -> bool {
        switch (bit)
        {
        case FILTER_CATEGORY:
        {
            if (!row->record || !row->record->occurrence)
                return categoryTerm.empty ? row->GetCategories().empty()
                                          : CheckFilter(row->GetCategories(), category);
            const wxArrayString& names = row->record->occurrence->categories;
            if (categoryTerm.empty)
                return names.empty();
            for (const wxString& name : names)
                if (categoryAnswers.Get(name, [&] { return categoryTerm.Text(wxGetTranslation(name)); }))
                    return true;
            return false;
        }
        case FILTER_CALENDAR:
        {
            if (!row->record || row->record->handlers.empty())
                return calendarTerm.empty;
            if (calendarTerm.empty)
                return false;
            for (const CCalendarHandler* handler : row->record->handlers)
                if (handler && calendarAnswers.Get(handler, [&] { return calendarTerm.Text(handler->GetName()); }))
                    return true;
            return false;
        }
        case FILTER_STATUS:
            return statusAnswers.Get(row->status, [&] { return statusTerm.Text(GetStatusText(row, true)); });
        case FILTER_CLASS:
            return classAnswers.Get(row->classValue, [&] { return classTerm.Text(GetClassText(row, true)); });
        case FILTER_PRIORITY:
            return priorityAnswers.Get(row->priority, [&] { return priorityTerm.Text(GetPriorityText(row, true)); });
        case FILTER_RECURRENCE:
            return recurrenceAnswers.Get(row->recurring, [&] { return recurrenceTerm.Text(GetRecurrenceText(row)); });
        case FILTER_ALARM:
        {
            if (alarm == alarmAll)
                return row->alarmCount > 0;
            if (alarm == alarmActive)
            {
                if (row->alarmCount == 0)
                    return false;
                if (!row->dtDismiss.IsValid())
                    return true;
                for (const wxDateTime& time : row->GetAlarmTimes())
                    if (time.IsValid() && row->dtDismiss < time)
                        return true;
                return false;
            }
            if (alarm == alarmDismissed)
                return row->dtDismiss.IsValid();
            if (alarm == alarmSnoozed)
                return row->dtSnooze.IsValid() && row->dtSnooze > now;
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
    static const int c_Order[] = {FILTER_CATEGORY,   FILTER_CALENDAR, FILTER_STATUS,     FILTER_CLASS,
                                  FILTER_PRIORITY,   FILTER_ALARM,    FILTER_RECURRENCE, FILTER_URL,
                                  FILTER_ATTACHMENT, FILTER_LOCATION, FILTER_DESCRIPTION, FILTER_SUMMARY};

    m_FilteredItems.reserve(m_ContainedItems.size());
    for (const ListBoxComponent* row : m_ContainedItems)
    {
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
