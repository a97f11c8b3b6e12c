#pragma once
// Shared by the two test mains: toolkit asserts fail the running test instead of opening a
// dialog (which would hang under Xvfb) or passing unseen.
#include <functional>

#include <wx/string.h>

void InstallTestAssertHandler();

// GUI tests only: runs the toolkit's pending events and idle handlers for about ms milliseconds.
void PumpEvents(int ms);
// GUI tests only: runs the toolkit's events in short rounds until the condition holds (checked
// before the first round) or timeoutMs pass; whether it held. It returns as soon as it holds, so
// a generous time-out costs nothing when all goes well.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 15000);
// GUI tests only: does what pops a menu up (a key, a click, a script) again and again until
// shown() tells that the menu has opened, for up to timeoutMs; whether it opened. The toolkit
// gives a popup up when it cannot grab the pointer and keyboard, as when another program on the
// display holds them (tests running side by side do); the user would simply try again.
bool PopUpUntilShown(const std::function<void()>& popUp, const std::function<bool()>& shown, int timeoutMs = 10000);

// Gives this test process a temporary folder and a runtime folder of its own (TMPDIR and
// XDG_RUNTIME_DIR, removed when the process ends), so that tests running side by side, and the
// programs they start, never share a single-instance lock or an IPC socket.
void IsolateTemporaryFolders();
