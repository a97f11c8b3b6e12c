#include "Plugins/Common/ScrubbedLog.h"

#include "Application/Core/Log.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ThreadHelper.h"

void CScrubbedLog::Write(const CPluginHandler* handler, int level, const wxString& text)
{
    const wxString shown = CThreadHelper::ScrubSecrets(text);
    if (handler)
        handler->Log(level, shown);
    else if (level == 1)
        CLog::Error(shown);
    else if (level == 2)
        CLog::Warning(shown);
    else
        CLog::Debug(shown);
}
