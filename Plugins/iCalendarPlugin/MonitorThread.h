#pragma once
// CMonitorThread: watches a local calendar file for changes made by other programs. About once
// a second it compares the file's size, modification time (to the nanosecond) and identity with
// the last values it knows and, on a difference, asks the application to reload the calendar.
// A missing file is never a change; a file that appears again is.
//
// The sync thread calls Disable before it changes the file and Enable afterwards, which takes
// the file as it is then as the new baseline, so the source's own writes never count as outside
// changes. The comparison runs under the same lock, so once Disable has returned no comparison
// is under way.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <wx/thread.h>

class CiCalendarHandler;
struct iCalendarSettings;

class CMonitorThread : public wxThread
{
public:
    // Takes the settings copy (filename already absolute) over.
    CMonitorThread(CiCalendarHandler* handler, iCalendarSettings* settings);
    ~CMonitorThread() override;

    // GUI thread: asks the thread to end and waits until it has.
    void QuitThread();
    void Enable();
    void Disable();

    // How often the file is looked at; tests shorten it.
    static void SetInterval(int milliseconds) { c_IntervalMs = milliseconds; }

    // What identifies one version of the file; size -1 while the file is missing.
    struct FileState
    {
        int64_t size = -1;
        int64_t modifiedNs = 0;
        uint64_t inode = 0;
        bool operator==(const FileState& o) const
        {
            return size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
        }
        bool operator!=(const FileState& o) const { return !(*this == o); }
    };
    // The state of a regular file at the path (any thread).
    static FileState ReadState(const wxString& path);

protected:
    ExitCode Entry() override;

private:
    wxString FormatTime(const FileState& state) const;

    CiCalendarHandler* m_Handler;   // not owned
    iCalendarSettings* m_Settings;  // owned
    std::mutex m_EnableCriticalSection;   // guards m_Enabled and m_Baseline; held during a comparison
    bool m_Enabled = false;
    FileState m_Baseline;
    std::mutex m_QuitMutex;               // guards m_ShouldQuit for m_QuitCondition
    std::condition_variable m_QuitCondition;
    bool m_ShouldQuit = false;

    static std::atomic<int> c_IntervalMs;
};
