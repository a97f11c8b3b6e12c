#pragma once
// What the fuzzing targets built on the toolkit share: a broken promise of the code under test
// and a toolkit assert both stop the run with a line that says what happened, so the input is
// kept as a crash.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include "Application/Core/Log.h"

inline void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "the code under test broke a promise: %s\n", what);
        std::abort();
    }
}

inline void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg)
{
    std::fprintf(stderr, "toolkit assert %s:%d %s: %s %s\n", file.utf8_str().data(), line, func.utf8_str().data(),
                 cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

// The start of every target: the zone pinned to Europe/Helsinki, the toolkit up with asserts
// that stop the run, and every log line dropped.
inline void InitializeFuzzing()
{
    setenv("TZ", "Europe/Helsinki", 1);
    tzset();
    if (!wxInitialize())
        std::abort();
    wxSetAssertHandler(AbortOnAssert);
    wxLog::EnableLogging(false);
    CLog::Initialize();
    CLog::SetMask(0);
}
