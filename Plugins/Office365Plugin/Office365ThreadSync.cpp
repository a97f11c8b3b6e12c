#include "Plugins/Office365Plugin/Office365Thread.h"

#include "Plugins/Common/PluginHandler.h"

// The events of the chosen calendar are not read or written yet: each operation says so in the
// debug log and fails, so nothing is taken for done.

uint32_t COffice365Thread::ReadItems(COffline*, const icaltimetype&, bool)
{
    Log(16, "Reading the calendar's events comes later.");
    return SOURCE_RESULT_FAILED;
}

uint32_t COffice365Thread::WriteItems(icalcomponent*, COffline*, bool)
{
    Log(16, "Writing the calendar's events comes later.");
    return SOURCE_RESULT_FAILED;
}

uint32_t COffice365Thread::RemoveItems(icalcomponent*)
{
    Log(16, "Removing the calendar's events comes later.");
    return SOURCE_RESULT_FAILED;
}
