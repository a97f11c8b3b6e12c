// Test main for tests with real windows: starts the toolkit once (under Xvfb in CI).
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "Application/Core/Log.h"
#include "TestMain.h"

namespace
{
class CGuiTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
}   // namespace

void PumpEvents(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        PumpEvents(10);
    }
    return true;
}

bool PopUpUntilShown(const std::function<void()>& popUp, const std::function<bool()>& shown, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do
    {
        popUp();
        // A popup menu runs its own loop until it closes, so it has been shown when popUp returns;
        // the short wait is for what shown() looks at.
        if (PumpUntil(shown, 200))
            return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int main(int argc, char** argv)
{
    // Looked for before InitGoogleTest, which removes the flags it knows from argv.
    bool listOnly = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listOnly = true;
    testing::InitGoogleTest(&argc, argv);
    if (listOnly)
        return RUN_ALL_TESTS();   // test discovery needs no display

    IsolateTemporaryFolders();
    InstallTestAssertHandler();
    wxApp::SetInstance(new CGuiTestApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    CLog::Initialize();
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    const int result = RUN_ALL_TESTS();
    wxEventLoopBase::SetActive(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
