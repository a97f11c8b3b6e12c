#include "Plugins/Office365Plugin/Office365Thread.h"

COffice365Thread::COffice365Thread(CPluginHandler* handler, Office365Settings* settings)
    : CGraphThread(CMicrosoftGraph::c_Office365, handler, settings)
{
}
