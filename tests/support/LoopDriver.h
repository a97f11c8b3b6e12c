#pragma once
// Drives a source's sync loop (CThreadHelper) in a test: the program's clock moves on in steps of
// a second and the loop is woken after each, so polls and retries come without real waiting.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Plugins/Common/ThreadHelper.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"

// Steps until the condition holds or the steps are used up; whether it holds. thread() gives
// the running loop (it may be made after the call).
inline bool DriveLoop(CTestClock& clock, const std::function<CThreadHelper*()>& thread, const std::function<bool()>& done,
                      int steps, int pauseMillis = 3)
{
    for (int step = 0; step < steps; ++step)
    {
        if (done())
            return true;
        clock.AdvanceMillis(1000);
        if (CThreadHelper* loop = thread())
            loop->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
    }
    return done();
}

// The tray statuses the recorder saw, in order.
inline std::vector<int> TrayStatusCodes(CSourceApiRecorder& recorder)
{
    std::vector<int> result;
    for (const auto& status : recorder.TrayStatuses())
        result.push_back(status.status);
    return result;
}
