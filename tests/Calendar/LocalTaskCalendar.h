#pragma once
// A local calendar file as the task list tests use it: the process-wide settings file the
// calendar reads its group from, and the calendar "Tasks" made by the table of source types,
// whose own thread reads the file; what it hands over is staged the way the functions for
// calendar sources stage it, and flushed.
#include <functional>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

class CLocalTaskCalendar
{
public:
    CLocalTaskCalendar(CTempDir& dir, CPluginManager& table)
    {
        table.RescanPlugins();
        table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
        m_Config = new wxFileConfig("", "", dir.File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_Config);
    }
    // Call after the store (and with it the calendar's thread) is gone.
    ~CLocalTaskCalendar()
    {
        wxConfigBase::Set(m_Previous);
        delete m_Config;
    }
    CLocalTaskCalendar(const CLocalTaskCalendar&) = delete;
    CLocalTaskCalendar& operator=(const CLocalTaskCalendar&) = delete;

    // Reads the file into the store; wait(condition) waits until the condition holds or it
    // gives up. The calendar, or null.
    CCalendarHandler* Load(CCalendarManager& store, const wxString& file, size_t expected,
                           const std::function<bool(const std::function<bool()>&)>& wait)
    {
        m_Config->Write("/iCalendar Format/Tasks/Filename", file);
        m_Config->SetPath("/");
        CCalendarHandler* handler = store.CreateHandler("Tasks", "iCalendar Format");
        EXPECT_NE(dynamic_cast<CiCalendarHandler*>(handler), nullptr);
        if (!handler)
            return nullptr;
        handler->Initialize(nullptr);
        EXPECT_TRUE(handler->Read());
        EXPECT_TRUE(wait([&] { return m_Recorder.AddedComponents().size() >= expected; }));
        for (const auto& item : m_Recorder.AddedComponents())
            EXPECT_TRUE(store.AddComponent(icalparser_parse_string(item.ical.c_str()), {handler}, item.flags));
        bool success = false;
        (void)store.FlushComponents(success);
        return handler;
    }

    CSourceApiRecorder m_Recorder;

private:
    wxFileConfig* m_Config = nullptr;
    wxConfigBase* m_Previous = nullptr;
};
