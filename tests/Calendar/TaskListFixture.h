#pragma once
// What the task list tests share: a store whose calendars record what they are asked to write,
// tasks made from property lines, and a build of the entries described line by line.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Calendar/TodoListBuilder.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "TestClock.h"

// A calendar that counts its writes and keeps the last text written for each UID.
class CTaskRecordingCalendar : public CCalendarHandler
{
public:
    CTaskRecordingCalendar(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
    }
    bool Write(const CIcalComponentArray& components) override
    {
        ++m_WriteCalls;
        for (icalcomponent* component : components)
        {
            char* text = icalcomponent_as_ical_string_r(component);
            m_Written[icalcomponent_get_uid(component)] = text;
            free(text);
        }
        return true;
    }
    int m_WriteCalls = 0;
    std::map<std::string, std::string> m_Written;
};

inline CCalendarHandler* MakeTaskRecordingCalendar(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CTaskRecordingCalendar(config, name, plugin);
}

class TaskListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeTaskRecordingCalendar);
        m_Now = wxDateTime(15, wxDateTime::Jun, 2026, 12, 0, 0);
        m_Clock.Set(m_Now);
    }
    void TearDown() override
    {
        m_Store.Clear("", true);
        CTimeConverter::Clear();
    }

    CTaskRecordingCalendar* Calendar(const std::string& name)
    {
        auto found = m_Calendars.find(name);
        if (found != m_Calendars.end())
            return found->second;
        auto* handler = static_cast<CTaskRecordingCalendar*>(m_Store.CreateHandler(name, "iCalendar Format"));
        m_Calendars[name] = handler;
        return handler;
    }

    // Stores a task made of the property lines ("UID:a\nSUMMARY:b") in the calendar(s).
    void AddTask(const std::string& lines, const std::vector<std::string>& calendars = {"Tasks"})
    {
        const std::string text = "BEGIN:VTODO\n" + lines + "\nEND:VTODO\n";
        CHandlerArray handlers;
        for (const std::string& name : calendars)
            handlers.push_back(Calendar(name));
        ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(text.c_str()), handlers, 0));
        bool success = false;
        (void)m_Store.FlushComponents(success);
    }

    CTodoListBuilder Builder()
    {
        return CTodoListBuilder(m_Store, &m_Config, m_Options, m_Now,
                                [this](const wxString& uid) { return m_Collapsed.count(uid.ToStdString()) > 0; },
                                [](const wxDateTime& day) { return day.Format("%Y-%m-%d"); });
    }

    // One line per entry in display order: its header in brackets when it opens a group, then
    // two blanks per level and the UID.
    std::vector<std::string> Build()
    {
        CSortableTodoItemArray items;
        Builder().Build(items);
        std::vector<std::string> lines;
        wxString header = "\x01";
        for (const auto& item : items)
        {
            if (item->header.CmpNoCase(header) != 0)
            {
                header = item->header;
                lines.push_back("[" + header.ToStdString() + "]");
            }
            Describe(*item, 0, lines);
        }
        return lines;
    }
    static void Describe(const SortableTodoItem& item, int level, std::vector<std::string>& lines)
    {
        lines.push_back(std::string(2 * level, ' ') + icalcomponent_get_uid(item.component->component));
        for (const auto& child : item.children)
            Describe(*child, level + 1, lines);
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
    CConfig m_Config{false};
    TodoListOptions m_Options;
    wxDateTime m_Now;
    std::set<std::string> m_Collapsed;
    std::map<std::string, CTaskRecordingCalendar*> m_Calendars;
};
