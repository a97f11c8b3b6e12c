#pragma once
// CTaskManager: whether the sub-tasks of a task are shown collapsed or expanded in task lists,
// per task UID, kept across runs in "taskstates.ini" of the settings folder:
//   [TaskStates]
//   <UID with every "/" written as "_#FS#_">=1   (1 collapsed, 0 expanded)
// Expanding writes 0 instead of removing the entry. A task without an entry is expanded, and a
// state outlives its task. GUI thread only.

#include <memory>
#include <unordered_map>

#include <wx/string.h>

class wxFileConfig;

class CTaskManager
{
public:
    // settingsFolder: where "taskstates.ini" lives.
    explicit CTaskManager(const wxString& settingsFolder);
    virtual ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // (Re)opens the file and loads its states into memory; states already in memory that the
    // file lacks keep their value.
    void ReloadTaskStates();

    bool AreSubtasksCollapsed(const wxString& uid) const;
    bool CollapseSubtasks(const wxString& uid) { return WriteTaskStatus(uid, true); }
    bool ExpandSubtasks(const wxString& uid) { return WriteTaskStatus(uid, false); }
    // Sets the state in memory and writes the file at once. False when the file could not be
    // written (logged); the state is then kept in memory for the rest of the run.
    bool WriteTaskStatus(const wxString& uid, bool collapsed);

    // Closes the file; the states in memory stay.
    void Clear();

    wxString GetFilePath() const;

private:
    // Writes the whole file at once; false on failure.
    bool WriteFile();

    const wxString m_SettingsFolder;
    std::unordered_map<wxString, bool> m_TaskStates;   // UID -> collapsed
    std::unique_ptr<wxFileConfig> m_pFileConfig;       // the open task-state file, or null
};
