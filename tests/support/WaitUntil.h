#pragma once
// Waits for something another thread or process does, without an event loop (model tests; GUI
// tests use PumpUntil): checks the condition every few milliseconds until it holds or timeoutMs
// pass; whether it held. It returns as soon as it holds.
#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000, int stepMs = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// On a thread of its own: waits until the condition holds (at most timeoutMs), then acts, as a
// test stops a transfer once the server has its request. Joined when it goes, or by Join.
class CActWhen
{
public:
    CActWhen(std::function<bool()> condition, std::function<void()> action, int timeoutMs = 30000)
        : m_Thread([condition, action, timeoutMs] {
              (void)WaitUntil(condition, timeoutMs);
              action();
          })
    {
    }
    ~CActWhen() { Join(); }
    CActWhen(const CActWhen&) = delete;
    CActWhen& operator=(const CActWhen&) = delete;
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::thread m_Thread;
};
