/*
 * Replaces the program's time source and the process's time zone for the life of an object. Both
 * are process-wide.
 */
#include "TestClock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/datetime.h>

#include "Application/Core/Clock.h"
#include "Application/Model/LocalTime.h"

CTestClock::CTestClock(int64_t startMillis) : m_Now(startMillis)
{
    // The source reads m_Now through this object, so the destructor has to take it away again.
    CClock::SetSource([this] { return m_Now.load(); });
}

CTestClock::~CTestClock()
{
    CClock::SetSource(nullptr);
}

void CTestClock::Set(const wxDateTime& time)
{
    m_Now = time.GetValue().GetValue();
}

void CTestClock::SetLocal(int year, int month, int day, int hour, int minute, int second)
{
    // wxDateTime counts months from zero: December, passed as 12, becomes 11.
    Set(wxDateTime(day, static_cast<wxDateTime::Month>(month - 1), year, hour, minute, second));
}

CScopedTimeZone::CScopedTimeZone(const char* tz)
{
    if (const char* old = std::getenv("TZ"))
    {
        m_HadOld = true;
        std::strncpy(m_Old, old, sizeof(m_Old) - 1);
    }
    setenv("TZ", tz, 1);
    // The C library takes up the changed TZ here, before CLocalTime is told.
    tzset();
    CLocalTime::ZoneChanged();
}

CScopedTimeZone::~CScopedTimeZone()
{
    if (m_HadOld)
        setenv("TZ", m_Old, 1);
    else
        unsetenv("TZ");
    tzset();
    CLocalTime::ZoneChanged();
}
