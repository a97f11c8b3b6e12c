#include "Application/Control/AnnouncedItems.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "Application/Model/CalendarHandler.h"

namespace
{
struct CAnnounced
{
    wxString calendar;   // copied when announced: the handler may be gone when its pass ends
    size_t left = 0;
};

std::mutex c_Guard;   // guards c_Announced
// By handler; an entry goes once its items are all staged or its pass ends.
std::unordered_map<const CCalendarHandler*, CAnnounced> c_Announced;
// Whether c_Announced holds anything: the stagings of calendars that announce nothing (every
// network source) take no lock.
std::atomic<bool> c_Any{false};
}   // namespace

void CAnnouncedItems::Announce(const CCalendarHandler* handler, size_t count)
{
    if (!handler || count == 0)
        return;
    std::lock_guard<std::mutex> lock(c_Guard);
    CAnnounced& announced = c_Announced[handler];
    announced.calendar = wxString(handler->GetName().wc_str());
    announced.left += count;
    c_Any = true;
}

void CAnnouncedItems::Staged(const CCalendarHandler* handler)
{
    if (!c_Any)
        return;
    std::lock_guard<std::mutex> lock(c_Guard);
    const auto found = c_Announced.find(handler);
    if (found == c_Announced.end())
        return;
    if (--found->second.left == 0)
        c_Announced.erase(found);
    c_Any = !c_Announced.empty();
}

void CAnnouncedItems::PassEnded(const wxString& calendar)
{
    if (!c_Any)
        return;
    std::lock_guard<std::mutex> lock(c_Guard);
    for (auto it = c_Announced.begin(); it != c_Announced.end();)
        it = it->second.calendar == calendar ? c_Announced.erase(it) : std::next(it);
    c_Any = !c_Announced.empty();
}

bool CAnnouncedItems::AnyPending()
{
    return c_Any;
}

void CAnnouncedItems::Forget()
{
    std::lock_guard<std::mutex> lock(c_Guard);
    c_Announced.clear();
    c_Any = false;
}
