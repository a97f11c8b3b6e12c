// Feeds arbitrary one-line texts to quick add and checks its promises: it always returns an
// event or a task, never asserts or crashes, and what it makes is a sound iCalendar item
// (dates that exist and survive being written and read back, an all-day event that ends
// after it starts, valid UTF-8 texts, no empty calendar names).
//
// The first four bytes of an input set the scene, the rest is the text:
//   0: bits 0-1 how the bytes become text (UTF-8, Latin-1, raw 32-bit code points),
//      bit 2 an event template, bit 3 a task template, bits 4-6 its repetition type,
//      bit 7 its alarms
//   1: the day (days after 1 January 2026)
//   2: bits 0-4 the hour; bits 5-7 the default event duration
//   3: the template's weekdays (bits 0-6) and monthly selection (the byte modulo 6)
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <libical/ical.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/QuickAdd.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Settings/Config.h"
#include "FuzzSupport.h"

namespace
{
CConfig* g_Config = nullptr;
int64_t g_Now = 0;

ComponentTemplate* AddTemplate(bool bTodo)
{
    auto t = std::make_unique<ComponentTemplate>();
    t->name = "quickadd";
    ComponentTemplate* stored = t.get();
    g_Config->GetTemplates(bTodo)["quickadd"] = std::move(t);
    return stored;
}

void Shape(ComponentTemplate& t, uint8_t flags, uint8_t days)
{
    t.summary = "template";
    t.categories = "Work;;Home";
    t.calendars = "Home;Work";
    t.repeat = true;
    t.repeatType = (flags >> 4) & 7;   // 4 to 7 are unknown types
    t.repeatCount = days % 4;
    t.weeklyDays = days & 0x7F;
    t.monthlySelection = days % 6;
    t.repeatEnd = days & 1;
    t.repeatTimes = days;
    t.priority = days % 5;
    t.status = days % 5;
    t.progress = days * 3;
    t.alarmTimes.Clear();
    t.alarmChoises.Clear();
    t.alarmFiles.Clear();
    t.alarmMethods.Clear();
    t.alarmNoSounds.Clear();
    if (flags & 0x80)
    {
        const int times[] = {15, 1, INT_MAX, -3};
        for (int i = 0; i < 4; ++i)
        {
            t.alarmTimes.Add(times[i]);
            t.alarmChoises.Add(i);
            t.alarmFiles.Add(i % 2 ? wxString("/sounds/bell.wav") : wxString());
            if (i < 3)
                t.alarmMethods.Add(i + 1);
            t.alarmNoSounds.Add(i % 2);
        }
    }
}

wxString MakeText(const uint8_t* data, size_t size, int mode)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    switch (mode)
    {
    case 1:
        return wxString::From8BitData(bytes, size);
    case 2:
    {
        // Any 32-bit values, surrogates and values past U+10FFFF included.
        std::wstring raw;
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            uint32_t value;
            std::memcpy(&value, data + i, 4);
            raw.push_back(static_cast<wchar_t>(value));
        }
        return wxString(raw.data(), raw.size());
    }
    default:
        return wxString::FromUTF8(bytes, size);
    }
}

bool SaneTime(const icaltimetype& t)
{
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year >= 0 && t.year <= 3000 && t.month >= 1 &&
           t.month <= 12 && t.day >= 1 && t.day <= icaltime_days_in_month(t.month, t.year) && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59;
}

// The value of the first property of the kind, or a null time.
icaltimetype TimeOf(icalcomponent* c, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return icaltime_null_time();
    icalvalue* v = icalproperty_get_value(p);
    return v ? icalvalue_get_datetime(v) : icaltime_null_time();
}

void CheckTimes(icalcomponent* item, icalcomponent* reread)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        if (!icalcomponent_get_first_property(item, kind))
            continue;
        const icaltimetype t = TimeOf(item, kind);
        Check(SaneTime(t), "a written date or time exists");
        Check(t.zone == nullptr, "times are floating");
        const icaltimetype back = TimeOf(reread, kind);
        Check(icaltime_compare(t, back) == 0 && t.is_date == back.is_date, "a time reads back as written");
    }
    if (icalcomponent_isa(item) == ICAL_VEVENT_COMPONENT)
    {
        const icaltimetype start = TimeOf(item, ICAL_DTSTART_PROPERTY);
        Check(!icaltime_is_null_time(start), "an event has a start");
        if (start.is_date)
        {
            const icaltimetype end = TimeOf(item, ICAL_DTEND_PROPERTY);
            Check(end.is_date && icaltime_compare_date_only(end, start) > 0, "an all-day event ends after its start");
        }
    }
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    CClock::SetSource([] { return g_Now; });
    g_Config = new CConfig(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t scene[4] = {0, 70, 10, 0};
    const size_t header = size < 4 ? size : 4;
    std::memcpy(scene, data, header);
    data += header;
    size -= header;

    // 1 January 2026 00:00 UTC, plus the day and hour of the scene.
    g_Now = (1767225600LL + scene[1] * 86400LL + (scene[2] & 0x1F) % 24 * 3600LL) * 1000;
    const int durations[] = {0, 30, 60, -5, 1440, INT_MAX, 90, 15};
    g_Config->DefaultEventDuration = durations[scene[2] >> 5];

    g_Config->GetTemplates(false).clear();
    g_Config->GetTemplates(true).clear();
    if (scene[0] & 0x04)
        Shape(*AddTemplate(false), scene[0], scene[3]);
    if (scene[0] & 0x08)
        Shape(*AddTemplate(true), scene[0], scene[3]);

    const wxString text = MakeText(data, size, scene[0] & 3);
    wxArrayString calendars;
    calendars.Add("stale");
    icalcomponent* item = CQuickAdd::ParseString(text, calendars, *g_Config);
    Check(item != nullptr, "a component comes back");
    const icalcomponent_kind kind = icalcomponent_isa(item);
    Check(kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT, "an event or a task");
    const char* uid = icalcomponent_get_uid(item);
    Check(uid && std::strlen(uid) == 36, "a new UID");
    for (const wxString& name : calendars)
        Check(!name.empty() && name != "stale", "calendar names are fresh and not empty");
    const char* summary = icalcomponent_get_summary(item);
    if (summary && *summary)
        Check(!wxString::FromUTF8(summary).empty(), "the summary is UTF-8");

    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_component(calendar, item);
    char* written = icalcomponent_as_ical_string_r(calendar);
    Check(written != nullptr, "the item can be written");
    icalcomponent* reread = icalparser_parse_string(written);
    Check(reread != nullptr, "the written item can be read");
    icalcomponent* back = icalcomponent_get_first_component(reread, kind);
    Check(back != nullptr, "the item reads back as its kind");
    CheckTimes(item, back);

    icalcomponent_free(reread);
    icalmemory_free_buffer(written);
    icalcomponent_free(calendar);
    return 0;
}
