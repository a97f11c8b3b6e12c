#pragma once
// RTMSettings: the settings of one Remember The Milk calendar. The handler keeps one and hands
// its sync thread a copy of its own; the thread changes only lastSync in its copy.
#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

#include "Plugins/Common/API.h"

struct RTMSettings
{
    wxString list;                      // "List": the list shown; empty: every list
    int pollFrequency = 0;              // "PollFrequency", minutes; 0 = never
    bool suppressErrors = false;        // "SuppressErrors": errors are logged, not shown
    bool keepOfflineCopy = false;       // "KeepOfflineCopy"
    bool simultaneousTransfer = false;  // from the application; not stored
    int64_t lastSync = 0;               // "LastSync", seconds since 1970; written by the thread
    ProxyParams proxyParams;            // from the application; not stored
    wxFileName backupPath;              // its folder holds the offline copy and the dump
    wxString authToken;                 // "AuthToken" of the source type's group, in clear
};
