#pragma once
// Shared by the two test mains: toolkit asserts fail the running test instead of opening a
// dialog (which would hang under Xvfb) or passing unseen.
#include <wx/string.h>

void InstallTestAssertHandler();

// GUI tests only: runs the toolkit's pending events and idle handlers for about ms milliseconds.
void PumpEvents(int ms);
