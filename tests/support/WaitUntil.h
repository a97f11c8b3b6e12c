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
