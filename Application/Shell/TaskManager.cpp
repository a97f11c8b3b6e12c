#include "Application/Shell/TaskManager.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
const char c_Group[] = "/TaskStates";
}   // namespace

CTaskManager::CTaskManager(const wxString& settingsFolder) : m_SettingsFolder(settingsFolder)
{
}

CTaskManager::~CTaskManager()
{
    Clear();
}

wxString CTaskManager::GetFilePath() const
{
    return wxFileName(m_SettingsFolder, "taskstates", "ini").GetFullPath();
}

void CTaskManager::ReloadTaskStates()
{
    Clear();
    const wxString path = GetFilePath();
    CLog::MessageArgs("Task state file: %s", path);
    m_pFileConfig.reset(CConfig::CreateFileConfig(path));

    m_pFileConfig->SetPath(c_Group);
    wxString key;
    long index = 0;
    for (bool more = m_pFileConfig->GetFirstEntry(key, index); more; more = m_pFileConfig->GetNextEntry(key, index))
    {
        bool collapsed = false;
        if (!m_pFileConfig->Read(key, &collapsed))
            collapsed = false;
        m_TaskStates[CUtil::DecodeForIni(key)] = collapsed;
    }
    m_pFileConfig->SetPath("/");
}

bool CTaskManager::AreSubtasksCollapsed(const wxString& uid) const
{
    const auto found = m_TaskStates.find(uid);
    return found != m_TaskStates.end() && found->second;
}

bool CTaskManager::WriteTaskStatus(const wxString& uid, bool collapsed)
{
    m_TaskStates[uid] = collapsed;
    if (!m_pFileConfig)
    {
        CLog::DebugArgs("Task state of %s kept in memory only: the task state file is not open", uid);
        return false;
    }
    if (uid.empty())
        return false;   // the file cannot hold an entry without a name

    m_pFileConfig->SetPath(c_Group);
    m_pFileConfig->Write(CUtil::EncodeForIni(uid), collapsed);
    m_pFileConfig->SetPath("/");

    if (!WriteFile())
    {
        CLog::ErrorArgs("Cannot write the task state file %s", GetFilePath());
        return false;
    }
    return true;
}

bool CTaskManager::WriteFile()
{
    return CConfig::SaveFileConfig(*m_pFileConfig, GetFilePath());
}

void CTaskManager::Clear()
{
    m_pFileConfig.reset();
}
