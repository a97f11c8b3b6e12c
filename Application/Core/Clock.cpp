/*
 * Now and NowSeconds both read through NowMillis, so a source that is set moves all three
 * together; without one the system clock answers.
 */
#include "Application/Core/Clock.h"

#include <chrono>

#include <wx/datetime.h>

std::function<int64_t()> CClock::c_Source;

int64_t CClock::NowMillis()
{
    if (c_Source)
        return c_Source();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

wxDateTime CClock::Now()
{
    return wxDateTime(wxLongLong(NowMillis()));
}

void CClock::SetSource(std::function<int64_t()> source)
{
    c_Source = std::move(source);
}
