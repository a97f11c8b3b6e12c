// Feeds arbitrary bytes to the CSV reader and to the CSV import, and checks their promises:
// - a file that is read and valid comes back field for field when it is written and read again;
// - every imported item is an event or a task with a UID, its dates and times exist, its
//   percentage is 0 to 100 and its priority one the import gives;
// - exporting what was imported and importing that again gives as many items.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <libical/ical.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include "Application/Core/Log.h"
#include "Plugins/CSVPlugin/CSVFile.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "FuzzSupport.h"

namespace
{
std::string g_Folder;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void CheckTime(icalcomponent* item, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(item, kind);
    if (!property)
        return;
    const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    Check(!icaltime_is_null_time(time) && icaltime_is_valid_time(time), "an imported time exists");
    Check(time.year >= 1 && time.year <= 9999 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
              time.day <= icaltime_days_in_month(time.month, time.year),
          "an imported date exists");
    Check(time.is_date || (time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
                           time.second >= 0 && time.second <= 59),
          "an imported clock time exists");
}

void CheckItem(icalcomponent* item)
{
    const icalcomponent_kind kind = icalcomponent_isa(item);
    Check(kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT, "an event or a task");
    Check(icalcomponent_get_uid(item) && *icalcomponent_get_uid(item), "a UID");
    for (icalproperty_kind time : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY, ICAL_COMPLETED_PROPERTY})
        CheckTime(item, time);
    if (icalproperty* p = icalcomponent_get_first_property(item, ICAL_PERCENTCOMPLETE_PROPERTY))
        Check(icalproperty_get_percentcomplete(p) >= 0 && icalproperty_get_percentcomplete(p) <= 100, "a percentage");
    if (icalproperty* p = icalcomponent_get_first_property(item, ICAL_PRIORITY_PROPERTY))
    {
        const int priority = icalproperty_get_priority(p);
        Check(priority == 1 || priority == 5 || priority == 9, "a priority the import gives");
    }
    char* text = icalcomponent_as_ical_string_r(item);
    icalcomponent* again = icalparser_parse_string(text);
    icalmemory_free_buffer(text);
    Check(again != nullptr, "the item reads back");
    icalcomponent_free(again);
}

void FreeAll(CIcalComponentArray& items)
{
    for (icalcomponent* item : items)
        icalcomponent_free(item);
    items.clear();
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    // In memory where there is such a folder: every export is written and synced to disk.
    char shared[] = "/dev/shm/fuzz-csv-XXXXXX", temporary[] = "/tmp/fuzz-csv-XXXXXX";
    const char* folder = mkdtemp(shared);
    if (!folder)
        folder = mkdtemp(temporary);
    if (!folder)
        std::abort();
    g_Folder = folder;
    std::atexit([] {
        for (const char* name : {"/input.csv", "/export.csv"})
            ::unlink((g_Folder + name).c_str());
        ::rmdir(g_Folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The reader, and writing what it read.
    CCSVFile csv("unused");
    if (csv.Parse(bytes))
    {
        Check(csv.GetRowCount() >= 1, "one row after the header");
        unsigned int line = 0;
        if (csv.IsValid(line))
        {
            CCSVFile again("unused");
            Check(again.Parse(csv.Serialize()), "the written file reads");
            Check(again.GetHeaders() == csv.GetHeaders(), "the header comes back");
            Check(again.GetRowCount() == csv.GetRowCount(), "every row comes back");
            for (size_t row = 0; row < csv.GetRowCount(); ++row)
                for (size_t i = 0; i < csv.GetHeaders().size(); ++i)
                    Check(again.GetField(row, i) == csv.GetField(row, i), "every field comes back");
        }
        else
            Check(line >= 2 && line <= csv.GetRowCount() + 1, "the line of a long row");
    }

    // The import of the bytes as a file, an export of what it made, and its import.
    const std::string path = g_Folder + "/input.csv", exported = g_Folder + "/export.csv";
    if (!WriteFile(path, data, size))
        std::abort();
    CCSVFormatHandler handler(nullptr, "", "Comma Separated Values");
    CIcalComponentArray items;
    if (handler.Import(items, wxString::FromUTF8(path.c_str())))
    {
        for (icalcomponent* item : items)
            CheckItem(item);
        if (!items.empty())
        {
            CCSVFormatHandler exporter(nullptr, "", "Comma Separated Values");
            Check(exporter.Export(items, wxString::FromUTF8(exported.c_str())), "the export is written");
            CIcalComponentArray back;
            CCSVFormatHandler importer(nullptr, "", "Comma Separated Values");
            Check(importer.Import(back, wxString::FromUTF8(exported.c_str())), "the export imports");
            Check(back.size() == items.size(), "as many items come back");
            FreeAll(back);
        }
    }
    else
        Check(items.empty(), "a refused file gives nothing");
    FreeAll(items);
    return 0;
}
