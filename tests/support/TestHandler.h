#pragma once
// CTestHandler: a calendar's handler for the sources' tests, as a source would make it but
// without settings: the calendar's name (the "name: " of its log lines), its source type and
// whether it keeps an offline copy.
#include "Plugins/Common/PluginHandler.h"

class CTestHandler : public CPluginHandler
{
public:
    CTestHandler(const wxString& name, const wxString& type, bool keepOffline = false)
        : CPluginHandler(nullptr, name, type)
    {
        m_KeepOfflineFile = keepOffline;
    }
};
