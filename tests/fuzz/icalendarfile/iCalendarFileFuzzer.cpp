// Feeds arbitrary bytes to the local calendar file's read path (structure check, then every
// item and zone parsed as the sync thread does) and checks the promises of the write path:
// an unchanged file comes back byte for byte, and a changed one is still a readable file that
// keeps every child with its text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <libical/ical.h>

#include "Plugins/iCalendarPlugin/iCalendarFile.h"

namespace
{
// Every child the file keeps, per calendar, as kind and damage, and for an item or zone that
// libical reads, the UID the file looks it up by and what libical reads (its error notes left out,
// as a write leaves them out), sorted: what a write and a read back must leave as it was.
std::vector<std::string> Children(const CiCalendarFile& file)
{
    std::vector<std::string> children;
    for (size_t c = 0; c < file.GetCalendarCount(); ++c)
    {
        for (size_t i = 0; i < file.GetChildCount(c); ++i)
        {
            const CiCalendarFile::Child& child = file.GetChild(c, i);
            if (child.removed)
                continue;
            std::string entry = std::to_string(c) + " " + child.kind + (child.damaged ? " damaged" : "");
            if (child.kind == "VEVENT" || child.kind == "VTODO" || child.kind == "VTIMEZONE")
            {
                if (icalcomponent* component = file.ParseChild(c, i))
                {
                    // The UID a change looks the child up by, kept by a write.
                    entry += " uid " + child.uid;
                    icalcomponent_strip_errors(component);
                    char* text = icalcomponent_as_ical_string_r(component);
                    entry += std::string(" read\n") + (text ? text : "");
                    icalmemory_free_buffer(text);
                    icalcomponent_free(component);
                }
            }
            children.push_back(entry);
        }
    }
    std::sort(children.begin(), children.end());
    return children;
}

// Says which children differ before a broken promise ends the run.
bool Same(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    if (before == after)
        return true;
    for (const std::string& child : before)
        if (std::find(after.begin(), after.end(), child) == after.end())
            std::fprintf(stderr, "written:\n%s\n", child.c_str());
    for (const std::string& child : after)
        if (std::find(before.begin(), before.end(), child) == before.end())
            std::fprintf(stderr, "read back:\n%s\n", child.c_str());
    return false;
}
}   // namespace

// A broken promise stops the run with the line that says which one.
#define Check(condition)                                                         \
    do                                                                           \
    {                                                                            \
        if (!(condition))                                                        \
        {                                                                        \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition); \
            std::abort();                                                        \
        }                                                                        \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CiCalendarFile file;
    std::string error;
    if (!file.Parse(bytes, error))
    {
        Check(!error.empty());
        return 0;
    }
    // Text decoded from another encoding comes back as UTF-8, everything else byte for byte.
    Check(file.IsConverted() || file.Serialize() == bytes);

    icalcomponent* firstItem = nullptr;
    for (size_t c = 0; c < file.GetCalendarCount(); ++c)
    {
        for (size_t i = 0; i < file.GetChildCount(c); ++i)
        {
            const std::string& kind = file.GetChild(c, i).kind;
            if (kind != "VEVENT" && kind != "VTODO" && kind != "VTIMEZONE")
                continue;
            icalcomponent* component = file.ParseChild(c, i);
            if (!component)
                continue;
            char* text = icalcomponent_as_ical_string_r(component);
            icalmemory_free_buffer(text);
            if (!firstItem && kind != "VTIMEZONE")
                firstItem = component;
            else
                icalcomponent_free(component);
        }
    }

    // The changes a write makes: replace, add, name, clean, remove.
    icalcomponent* added = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(added, icalproperty_new_uid("fuzz-added"));
    if (file.GetCalendarCount() == 0)
        file.AddCalendar({"PRODID:-//Toskavelin/iCalendarPlugin V1.15//EN", "VERSION:2.0"});
    if (firstItem && file.GetChildCount(0) > 0)
        file.ReplaceChild(0, 0, firstItem);
    file.AppendChild(0, added);
    file.SetCalendarName(0, "Fuzz \xC3\xA4; name, with: marks");
    file.RemoveErrorProperties(0);
    if (file.GetChildCount(file.GetCalendarCount() - 1) > 1)
        (void)file.RemoveChild(file.GetCalendarCount() - 1, 1);   // a refused removal changes nothing
    const std::string changed = file.Serialize();
    CiCalendarFile again;
    if (!again.Parse(changed, error))
        std::fprintf(stderr, "changed file refused: %s\n", error.c_str());
    Check(again.Parse(changed, error));
    Check(!again.IsConverted() && again.Serialize() == changed);
    Check(again.DescribeLayout() == file.DescribeLayout());
    // Every child comes back, and every item and zone libical read reads back the same.
    Check(Same(Children(file), Children(again)));
    icalcomponent_free(added);
    if (firstItem)
        icalcomponent_free(firstItem);
    return 0;
}
