#pragma once
// Sets the program's clock for the life of the object; tests move it instead of sleeping.
#include <atomic>
#include <cstdint>

class wxDateTime;

class CTestClock
{
public:
    explicit CTestClock(int64_t startMillis = 1766318400000LL);   // 2025-12-21 12:00:00 UTC
    ~CTestClock();
    CTestClock(const CTestClock&) = delete;
    CTestClock& operator=(const CTestClock&) = delete;

    void SetMillis(int64_t ms) { m_Now = ms; }
    void Set(const wxDateTime& time);
    // Local wall-clock time in the process's zone.
    void SetLocal(int year, int month, int day, int hour, int minute, int second = 0);
    void AdvanceMillis(int64_t ms) { m_Now += ms; }
    void AdvanceSeconds(int64_t s) { m_Now += s * 1000; }
    int64_t Millis() const { return m_Now; }

private:
    std::atomic<int64_t> m_Now;
};

// Sets TZ for the life of the object and restores the old value afterwards.
class CScopedTimeZone
{
public:
    explicit CScopedTimeZone(const char* tz);
    ~CScopedTimeZone();

private:
    bool m_HadOld = false;
    char m_Old[256] = {0};
};
