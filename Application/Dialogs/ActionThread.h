#pragma once
// CActionThread: runs a calendar source's settings action (RunSettingsAction: listing the
// calendars of an account, checking a server) away from the GUI thread, so that the
// new-calendar wizard stays responsive while the source talks to its server. When the action
// has ended it queues event 2012 to the wizard page, unless the page cancelled it.
//
// Cancelling never blocks and never kills: Cancel suppresses the event and asks the source to
// stop its action (CCalendarHandler::CancelSettingsAction; its transfers end on that or on
// their own time-outs). A page that goes while the action still runs hands the thread and the
// source to Abandon, which joins the thread and deletes both on the GUI thread once the action
// has returned; so closing the wizard during a hung server closes it at once.
//
// Threads: constructed, cancelled, joined and deleted on the GUI thread; Entry runs on the new
// thread. The results are written by the thread before it ends and read on the GUI thread
// only after event 2012 or once IsDone() is true.
#include <atomic>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

class CCalendarHandler;
class wxEvtHandler;

class CActionThread : public wxThread
{
public:
    // Neither is owned.
    CActionThread(wxEvtHandler* pEventHandler, CCalendarHandler* pCalendarHandler);
    ~CActionThread() override;

    // Suppresses the completion event from now on and asks the source to stop its action.
    void Cancel();
    bool IsCancelled();
    // True once the action has returned (the thread then ends at once).
    bool IsDone() const { return m_Done.load(); }

    std::vector<int> GetUpdatedSettings() const { return m_Settings; }
    wxString GetErrorString() const { return m_strError; }
    wxString GetSuccessString() const { return m_strSuccess; }

    // Takes a thread that was run, with the source whose action it runs (may be null): the
    // thread is cancelled, and once its action has returned it is joined and deleted, and so is
    // the source, on the GUI thread. The caller forgets both.
    static void Abandon(CActionThread* pThread, CCalendarHandler* pHandler);
    // Joins and deletes every abandoned thread and source, waiting for those still running
    // (the program's shutdown).
    static void WaitForAbandoned();
    // How many abandoned threads are not yet deleted.
    static size_t AbandonedCount();

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler* m_EventHandler;        // the wizard page; reached only while not cancelled
    CCalendarHandler* m_CalendarHandler;
    wxMutex m_Mutex;                     // guards m_Cancelled and the queueing of event 2012
    bool m_Cancelled = false;
    std::vector<int> m_Settings;         // the rows the action changed
    wxString m_strError;                 // empty when the action succeeded
    wxString m_strSuccess;
    std::atomic<bool> m_Done{false};
};
