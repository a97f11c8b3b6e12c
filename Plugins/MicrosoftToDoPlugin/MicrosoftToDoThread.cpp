#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"

CMicrosoftToDoThread::CMicrosoftToDoThread(CPluginHandler* handler, MicrosoftToDoSettings* settings)
    : CGraphThread(CMicrosoftGraph::c_MicrosoftToDo, handler, settings)
{
}

// The tasks of the chosen list are not read or written yet: each operation says so in the
// debug log and fails, so nothing is taken for done.

uint32_t CMicrosoftToDoThread::ReadItems(COffline*, const icaltimetype&, bool)
{
    Log(16, "Reading the list's tasks comes later.");
    return SOURCE_RESULT_FAILED;
}

uint32_t CMicrosoftToDoThread::WriteItems(icalcomponent*, COffline*, bool)
{
    Log(16, "Writing the list's tasks comes later.");
    return SOURCE_RESULT_FAILED;
}

uint32_t CMicrosoftToDoThread::RemoveItems(icalcomponent*)
{
    Log(16, "Removing the list's tasks comes later.");
    return SOURCE_RESULT_FAILED;
}
