/*
 * Polls the status of one file on a joinable thread and requests a reload by the handler's name
 * when it differs from a stored baseline. The loop, Enable and Disable share the baseline under
 * one mutex, while stopping uses a second mutex with a condition, so a quit request never waits
 * for a file look. QuitThread has to return before the object is destroyed, because the loop reads
 * the settings until it ends.
 */
#include "Plugins/iCalendarPlugin/MonitorThread.h"

#include <sys/stat.h>

#include <wx/datetime.h>

#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

// A quarter second: a change another program makes is on screen within a second (the look is
// one stat of the file).
std::atomic<int> CMonitorThread::c_IntervalMs{250};

CMonitorThread::CMonitorThread(CiCalendarHandler* handler, iCalendarSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
}

CMonitorThread::~CMonitorThread()
{
    // The handler must outlive this object, as it is still used here.
    m_Handler->Log(16, "MonitorThread: Destructor");
    delete m_Settings;
}

CMonitorThread::FileState CMonitorThread::ReadState(const wxString& path)
{
    FileState state;
    struct stat st;
    // A failed stat, or a path that is a directory, leaves size at -1 and so counts as missing.
    if (::stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode))
    {
        state.size = static_cast<int64_t>(st.st_size);
        state.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        // Tells a file put in place by a rename from the old one, even when size and time match.
        state.inode = static_cast<uint64_t>(st.st_ino);
    }
    return state;
}

wxString CMonitorThread::FormatTime(const FileState& state) const
{
    if (state.size < 0)
        return wxString();
    return wxDateTime(static_cast<time_t>(state.modifiedNs / 1000000000LL)).Format("%c");
}

void CMonitorThread::Enable()
{
    std::lock_guard<std::mutex> lock(m_EnableCriticalSection);
    m_Enabled = true;
    m_Baseline = ReadState(m_Settings->filename);
}

void CMonitorThread::Disable()
{
    std::lock_guard<std::mutex> lock(m_EnableCriticalSection);
    m_Enabled = false;
}

wxThread::ExitCode CMonitorThread::Entry()
{
    Enable();
    FileState baseline;
    {
        std::lock_guard<std::mutex> lock(m_EnableCriticalSection);
        baseline = m_Baseline;
    }
    // Only the low 32 bits of the size are logged: 5 GiB shows as 1073741824, a missing file as
    // -1.
    m_Handler->LogArgs(4, "Monitoring file \"%s\" Modified: %s Size: %i", m_Settings->filename, FormatTime(baseline),
                       static_cast<int>(baseline.size & 0xFFFFFFFF));
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_QuitMutex);
            if (m_ShouldQuit)
                break;
        }
        bool changed = false;
        FileState now;
        {
            std::lock_guard<std::mutex> lock(m_EnableCriticalSection);
            if (m_Enabled)
            {
                now = ReadState(m_Settings->filename);
                if (now.size >= 0 && !(now == m_Baseline))
                {
                    changed = true;
                    // Moved along at once, so one change is reported once.
                    m_Baseline = now;
                }
                else if (now.size < 0)
                    m_Baseline = now;   // a missing file: the next file that appears is a change
            }
        }
        // Done after the lock is released, so Disable and Enable don't wait for the reload
        // request.
        if (changed)
        {
            m_Handler->LogArgs(4, "Noticed a change in file \"%s\" Modified: %s Size: %i", m_Settings->filename,
                               FormatTime(now), static_cast<int>(now.size & 0xFFFFFFFF));
            Toskavelin_ReloadComponents(m_Handler->GetName());
        }
        std::unique_lock<std::mutex> lock(m_QuitMutex);
        // The predicate is tested before sleeping, so a quit set during the look ends the loop
        // without a pause.
        m_QuitCondition.wait_for(lock, std::chrono::milliseconds(c_IntervalMs.load()), [this] { return m_ShouldQuit; });
        if (m_ShouldQuit)
            break;
    }
    m_Handler->LogArgs(4, "Stopped monitoring file \"%s\"", m_Settings->filename);
    m_Handler->Log(16, "MonitorThread: Broadcast");
    return nullptr;
}

void CMonitorThread::QuitThread()
{
    m_Handler->Log(16, "MonitorThread: QuitThread START");
    {
        // Without this lock the notification could fall between the loop's test and its sleep, and
        // quitting would take a whole interval.
        std::lock_guard<std::mutex> lock(m_QuitMutex);
        m_ShouldQuit = true;
    }
    m_QuitCondition.notify_all();
    m_Handler->Log(16, "MonitorThread: Waiting to quit...");
    // The thread only sleeps or looks at the file's status, so it ends at once; it is joined,
    // never killed.
    Wait();
    m_Handler->Log(16, "MonitorThread: QuitThread END");
}
