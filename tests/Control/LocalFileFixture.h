#pragma once
// The control window's fixture with local calendar files whose own threads read and write
// them: opening such a calendar, and waiting for what its thread does.
#include <chrono>
#include <functional>
#include <thread>

#include <wx/app.h>
#include <wx/config.h>

#include "ControlWindowFixture.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

class LocalFileFixture : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        m_Table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
    }

    // A local calendar on the file, listed in the settings and started.
    CCalendarHandler* Open(const wxString& name, const wxString& file)
    {
        wxConfigBase* settings = wxConfigBase::Get();
        settings->Write("/iCalendar Format/" + name + "/Filename", file);
        settings->Write("/iCalendar Format/" + name + "/Monitor", false);
        settings->SetPath("/");
        CCalendarHandler* handler = m_Store->CreateHandler(name, "iCalendar Format");
        EXPECT_NE(dynamic_cast<CiCalendarHandler*>(handler), nullptr);
        m_Config->GetCalendars().Add(name);
        handler->Initialize(nullptr);
        return handler;
    }

    // Runs the GUI thread's events (and WhileWaiting) and moves the program's clock, on which
    // the calendars' threads wait, until the condition holds or ten seconds have passed.
    bool WaitFor(const std::function<bool()>& condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until)
        {
            wxTheApp->Yield(true);
            WhileWaiting();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_Clock.AdvanceMillis(200);
        }
        return condition();
    }
    virtual void WhileWaiting() {}
};
