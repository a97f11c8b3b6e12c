#pragma once
// CScrubbedLog: the one way a source logs a line that may hold a secret (a request, a reply, a
// URL, an item's text): every secret is cut out first (CThreadHelper::ScrubSecrets), at every
// level, and the line goes through the calendar's handler ("name: text") or, without one, to
// the program's log.
//
// Threads: static, no state; any thread.

#include <wx/string.h>

class CPluginHandler;

class CScrubbedLog
{
public:
    // level: 1 error, 2 warning, any other the handler's levels (4 message, 8 verbose, 16
    // debug); without a handler 1 and 2 as there, the rest as debug.
    static void Write(const CPluginHandler* handler, int level, const wxString& text);
};
