#pragma once
// The one clock of the program. Every class that needs "now" asks CClock, so tests can set
// the time instead of sleeping.

#include <cstdint>
#include <functional>

class wxDateTime;

class CClock
{
public:
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    static int64_t NowMillis();
    // Seconds since 1970-01-01 00:00:00 UTC.
    static int64_t NowSeconds() { return NowMillis() / 1000; }
    // The current moment as a toolkit date-time.
    static wxDateTime Now();

    // Replaces the time source (tests); an empty function restores the system clock.
    // Must be called while no other thread reads the clock.
    static void SetSource(std::function<int64_t()> source);

private:
    static std::function<int64_t()> c_Source;
};
