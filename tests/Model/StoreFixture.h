#pragma once
// What the tests of the flush, the filters and the day query share: a calendar handler that
// records what the store asks of it, and a store with calendars made of such handlers.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"

// Records every Write and Remove: the UID and DTSTART of each component it was handed.
class CRecordingHandler : public CCalendarHandler
{
public:
    struct Entry
    {
        std::string uid;
        std::string start;
        std::string summary;
    };

    CRecordingHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
    }

    bool Write(const CIcalComponentArray& components) override
    {
        ++m_WriteCalls;
        for (icalcomponent* component : components)
            m_Written.push_back(Describe(component));
        return m_WriteResult;
    }
    bool Remove(const CIcalComponentArray& components) override
    {
        ++m_RemoveCalls;
        for (icalcomponent* component : components)
            m_Removed.push_back(Describe(component));
        return true;
    }

    static Entry Describe(icalcomponent* component)
    {
        Entry entry;
        entry.uid = Text(component, ICAL_UID_PROPERTY);
        entry.start = Text(component, ICAL_DTSTART_PROPERTY);
        entry.summary = Text(component, ICAL_SUMMARY_PROPERTY);
        return entry;
    }
    static std::string Text(icalcomponent* component, icalproperty_kind kind)
    {
        icalproperty* property = icalcomponent_get_first_property(component, kind);
        const char* text = property ? icalproperty_get_value_as_string(property) : nullptr;
        return text ? text : "";
    }

    int m_WriteCalls = 0;
    int m_RemoveCalls = 0;
    std::vector<Entry> m_Written;
    std::vector<Entry> m_Removed;
    bool m_WriteResult = true;
};

inline CCalendarHandler* MakeRecordingHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CRecordingHandler(config, name, plugin);
}

// One VEVENT or VTODO from its property lines ("UID:a\nSUMMARY:b").
inline icalcomponent* ParseComponent(const std::string& kind, const std::string& lines)
{
    const std::string text = "BEGIN:" + kind + "\n" + lines + "\nEND:" + kind + "\n";
    return icalparser_parse_string(text.c_str());
}
inline icalcomponent* Event(const std::string& lines) { return ParseComponent("VEVENT", lines); }
inline icalcomponent* Todo(const std::string& lines) { return ParseComponent("VTODO", lines); }

class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeRecordingHandler);
    }
    void TearDown() override
    {
        m_Store.Clear("", true);
        CTimeConverter::Clear();
    }

    // The calendar of that name, made on first use (an "iCalendar Format" calendar, writable).
    CRecordingHandler* Calendar(const std::string& name)
    {
        auto found = m_Calendars.find(name);
        if (found != m_Calendars.end())
            return found->second;
        auto* handler = static_cast<CRecordingHandler*>(m_Store.CreateHandler(name, "iCalendar Format"));
        m_Calendars[name] = handler;
        return handler;
    }
    // The calendars named by the letters of the text ("AB": A and B).
    CHandlerArray Calendars(const std::string& names)
    {
        CHandlerArray handlers;
        for (char name : names)
            handlers.push_back(Calendar(std::string(1, name)));
        return handlers;
    }
    // The names of an item's calendars as one text ("AB"); "-" when it is not stored.
    std::string CalendarsOf(const wxString& uid)
    {
        auto stored = m_Store.GetAllComponents().find(uid);
        if (stored == m_Store.GetAllComponents().end())
            return "-";
        std::string names;
        for (CCalendarHandler* handler : stored->second->handlers)
            names += handler->GetName().ToStdString();
        return names;
    }

    // Stages and flushes; the flush's result.
    bool StageAndFlush(icalcomponent* component, const CHandlerArray& handlers, int flags)
    {
        EXPECT_TRUE(m_Store.AddComponent(component, handlers, flags));
        bool success = false;
        const bool changed = m_Store.FlushComponents(success);
        EXPECT_TRUE(success);
        return changed;
    }
    // Forgets what the calendars recorded so far.
    void ResetRecords()
    {
        for (auto& [name, handler] : m_Calendars)
        {
            handler->m_WriteCalls = handler->m_RemoveCalls = 0;
            handler->m_Written.clear();
            handler->m_Removed.clear();
        }
    }

    // The UIDs the day query returns for a local date, in its order.
    std::vector<std::string> Day(int year, int month, int day, int flags = COMPONENT_QUERY_EVENTS,
                                 ComponentFilter* filter = nullptr)
    {
        CComponentArray found;
        (void)m_Store.GetComponent(found, wxDateTime(day, static_cast<wxDateTime::Month>(month - 1), year), flags,
                                   filter);
        std::vector<std::string> uids;
        for (CalendarComponent* component : found)
            uids.push_back(icalcomponent_get_uid(component->component));
        return uids;
    }

    CTestClock m_Clock;
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
    std::map<std::string, CRecordingHandler*> m_Calendars;
};
