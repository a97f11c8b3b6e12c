#pragma once
// Helpers of the CSV import and export tests: items as iCalendar text, files in a temporary
// folder, and a fixed zone and locale for every test.
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/string.h>

#include "Application/Model/TimeConverter.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"

// The item's iCalendar text with LF line ends and folding undone.
inline std::string ItemText(icalcomponent* component)
{
    char* raw = icalcomponent_as_ical_string_r(component);
    std::string text(raw);
    icalmemory_free_buffer(raw);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 3, "\r\n ") == 0)
            i += 2;
        else if (text[i] != '\r')
            out += text[i];
    }
    return out;
}

// Whether the item's text holds this whole line.
inline bool HasLine(icalcomponent* component, const std::string& line)
{
    return ("\n" + ItemText(component)).find("\n" + line + "\n") != std::string::npos;
}

// Parses "BEGIN:VCALENDAR ... END:VCALENDAR" around the item lines; the test owns the root.
inline icalcomponent* ParseCalendar(const std::string& items)
{
    return icalparser_parse_string(("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Toskavelin tests//EN\r\n" + items +
                                    "END:VCALENDAR\r\n").c_str());
}

class CCSVTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_OldLocale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override
    {
        for (icalcomponent* component : m_Imported)
            icalcomponent_free(component);
        std::setlocale(LC_ALL, m_OldLocale.c_str());
        CTimeConverter::Clear();
    }

    // Imports the bytes as a file; the fixture frees what was imported.
    bool Import(CCSVFormatHandler& handler, const std::string& bytes, const char* name = "import.csv")
    {
        const wxString path = m_Dir.File(name);
        EXPECT_TRUE(CTempDir::WriteFile(path, bytes));
        const size_t before = m_Imported.size();
        const bool ok = handler.Import(m_Imported, path);
        m_Last.assign(m_Imported.begin() + before, m_Imported.end());
        return ok;
    }

    // The warnings logged since the last call, in order.
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> lines;
        for (const auto& line : m_Recorder.LogLines())
            if (line.level == 2)
                lines.push_back(line.text.utf8_string());
        m_Recorder.Clear();
        return lines;
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CIcalComponentArray m_Imported;   // owned
    CIcalComponentArray m_Last;       // those of the last Import
    std::string m_OldLocale;
};
