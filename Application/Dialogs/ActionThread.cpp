#include "Application/Dialogs/ActionThread.h"

#include <memory>
#include <utility>

#include <wx/event.h>
#include <wx/timer.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"

namespace
{
// The abandoned threads with their sources, and the timer that looks for their end. GUI thread.
class CReaper : public wxTimer
{
public:
    void Add(CActionThread* thread, CCalendarHandler* handler)
    {
        m_Entries.emplace_back(thread, handler);
        if (!IsRunning())
            Start(100);
    }
    // Deletes the threads that have ended (all of them, waiting, with bWait).
    void Reap(bool bWait)
    {
        for (size_t i = 0; i < m_Entries.size();)
        {
            auto [thread, handler] = m_Entries[i];
            if (!bWait && !thread->IsDone())
            {
                ++i;
                continue;
            }
            m_Entries.erase(m_Entries.begin() + static_cast<long>(i));
            (void)thread->Wait();
            delete thread;
            delete handler;
        }
        if (m_Entries.empty())
            Stop();
    }
    void Notify() override { Reap(false); }
    size_t Count() const { return m_Entries.size(); }

private:
    std::vector<std::pair<CActionThread*, CCalendarHandler*>> m_Entries;
};

// Made on first use and kept until the shutdown's WaitForAbandoned (a timer must go while the
// toolkit still runs).
CReaper* c_Reaper = nullptr;

CReaper& Reaper()
{
    if (!c_Reaper)
        c_Reaper = new CReaper();
    return *c_Reaper;
}
}   // namespace

CActionThread::CActionThread(wxEvtHandler* pEventHandler, CCalendarHandler* pCalendarHandler)
    : wxThread(wxTHREAD_JOINABLE), m_EventHandler(pEventHandler), m_CalendarHandler(pCalendarHandler)
{
    CLog::Debug("Action thread created.");
}

CActionThread::~CActionThread()
{
    CLog::Debug("Action thread deleted.");
}

void CActionThread::Cancel()
{
    CLog::Debug("Action thread cancel started.");
    {
        wxMutexLocker lock(m_Mutex);
        m_Cancelled = true;
    }
    if (m_CalendarHandler && !IsDone())
        m_CalendarHandler->CancelSettingsAction();
    CLog::Debug("Action thread cancel finished.");
}

bool CActionThread::IsCancelled()
{
    wxMutexLocker lock(m_Mutex);
    return m_Cancelled;
}

wxThread::ExitCode CActionThread::Entry()
{
    CLog::Debug("Started the action thread.");
    if (m_CalendarHandler)
        m_Settings = m_CalendarHandler->RunSettingsAction(m_strError, m_strSuccess);
    {
        // Under the lock, so that a page that has cancelled is never sent anything afterwards.
        wxMutexLocker lock(m_Mutex);
        if (!m_Cancelled && m_EventHandler)
            wxQueueEvent(m_EventHandler, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_WIZARD_DONE));
    }
    CLog::Debug("Stopped the action thread.");
    m_Done = true;
    return 0;
}

void CActionThread::Abandon(CActionThread* pThread, CCalendarHandler* pHandler)
{
    if (!pThread)
    {
        delete pHandler;
        return;
    }
    pThread->Cancel();
    Reaper().Add(pThread, pHandler);
    Reaper().Reap(false);
}

void CActionThread::WaitForAbandoned()
{
    if (!c_Reaper)
        return;
    c_Reaper->Reap(true);
    delete c_Reaper;
    c_Reaper = nullptr;
}

size_t CActionThread::AbandonedCount()
{
    return c_Reaper ? c_Reaper->Count() : 0;
}
