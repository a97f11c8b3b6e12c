/*
 * Routes wxWidgets asserts into GoogleTest: once the handler is installed, an assert counts as a
 * non-fatal failure of the running test and execution goes on after it.
 */
#include "TestMain.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <wx/debug.h>

static void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    std::fprintf(stderr, "wxASSERT %s:%d %s: %s %s\n", file.utf8_str().data(), line, func.utf8_str().data(),
                 cond.utf8_str().data(), msg.utf8_str().data());
    ADD_FAILURE() << "toolkit assert at " << file.utf8_str().data() << ":" << line << ": "
                  << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

void InstallTestAssertHandler()
{
    wxSetAssertHandler(FailOnAssert);
}
