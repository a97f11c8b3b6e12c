#include "TaskManager.h"

#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>

#include "Config.h"
#include "Log.h"
#include "Util.h"

namespace
{
const char c_Group[] = "/TaskStates";

// The toolkit escapes every "#" of an entry name ("a_\#FS\#_b"), though it reads a plain "#"
// inside a name as well. The file has always held the plain form (a UID's "/" is "_#FS#_"), so
// the escape is taken off again wherever "#" does not begin the line, where it would start a
// comment. Group headers, comments and values stay as they are.
wxString PlainHashesInEntryNames(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t end = text.find('\n', pos);
        if (end == wxString::npos)
            end = text.length();
        const wxString line = text.substr(pos, end - pos);
        const wxString trimmed = wxString(line).Trim(false);
        if (trimmed.empty() || trimmed[0] == '[' || trimmed[0] == ';' || trimmed[0] == '#')
        {
            result += line;
        }
        else
        {
            bool started = false;   // a character of the name has been written
            size_t i = 0;
            for (; i < line.length() && line[i] != '='; ++i)
            {
                const wxUniChar ch = line[i];
                if (ch == '\\' && i + 1 < line.length())
                {
                    if (line[i + 1] != '#' || !started)
                        result += ch;
                    result += line[++i];
                }
                else
                    result += ch;
                if (ch != ' ' && ch != '\t')
                    started = true;
            }
            result += line.substr(i);
        }
        if (end < text.length())
            result += '\n';
        pos = end + 1;
    }
    return result;
}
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
    // The whole file is written to a temporary file that is renamed over the old one. The
    // toolkit's own messages give way to the one line above that names the file.
    wxLogNull quiet;
    wxString text;
    wxStringOutputStream stream(&text, wxConvUTF8);
    if (!m_pFileConfig->Save(stream, wxConvUTF8))
        return false;
    wxTempFile file;
    return file.Open(GetFilePath()) && file.Write(PlainHashesInEntryNames(text), wxConvUTF8) && file.Commit();
}

void CTaskManager::Clear()
{
    m_pFileConfig.reset();
}
