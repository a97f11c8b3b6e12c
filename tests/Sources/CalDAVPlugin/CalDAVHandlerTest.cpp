// The CalDAV source's handler without a server: its rows, its settings group, the stored
// password, the wizard's temporary handler and which items the calendar takes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "SourceApiRecorder.h"

namespace
{
const char* const c_Type = "CalDAV Calendar";

std::unique_ptr<wxFileConfig> EmptyConfig()
{
    wxStringInputStream empty("");
    return std::make_unique<wxFileConfig>(empty);
}

std::string Saved(wxFileConfig& config)
{
    wxStringOutputStream out;
    config.Save(out);
    return std::string(out.GetString().utf8_str());
}

// The key names of the file's text in their order.
std::vector<std::string> Keys(const std::string& text)
{
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
        start = end + 1;
    }
    return keys;
}

void Fill(CalendarHandlerSetting** rows)
{
    rows[CalDAV_SETTINGS_URL]->strData = "https://dav.example.org/alice/";
    rows[CalDAV_SETTINGS_USER]->strData = "alice";
    rows[CalDAV_SETTINGS_PASS]->strData = "typed-Secret-9";
    rows[CalDAV_SETTINGS_CALENDAR]->strData = "Work";
    rows[CalDAV_SETTINGS_POLL]->iData = 15;
    rows[CalDAV_SETTINGS_SUPPRESS_ERRORS]->bData = true;
    rows[CalDAV_SETTINGS_KEEP_OFFLINE_COPY]->bData = true;
    rows[CalDAV_SETTINGS_AUTH_TYPE]->iData = CalDAV_AUTH_TYPE_DIGEST;
    rows[CalDAV_SETTINGS_SUPPORT]->iData = CALDAV_SUPPORT_TASKS;
}
}   // namespace

TEST(CalDAVHandlerTest, RowsInOrder)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    CCalDAVHandler handler(config.get(), "Work", c_Type);
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    ASSERT_EQ(CalendarHandlerSetting::Count(rows), 9);
    struct Row
    {
        const char* label;
        SETTING_TYPE type;
        bool wizard;
        size_t choices;
    };
    const Row expected[] = {
        {"URL", SETTING_TYPE_URL_PATH, true, 0},          {"Username", SETTING_TYPE_STRING, true, 0},
        {"Password", SETTING_TYPE_PASSWORD, true, 0},     {"Calendar name", SETTING_TYPE_STRING, false, 0},
        {"Poll frequency (mins)", SETTING_TYPE_INT, false, 0}, {"Suppress errors", SETTING_TYPE_BOOL, false, 0},
        {"Keep offline copy", SETTING_TYPE_BOOL, false, 0}, {"Authentication", SETTING_TYPE_STRING_LIST, false, 4},
        {"Support", SETTING_TYPE_STRING_LIST, false, 4},
    };
    handler.GetSettings(false);   // asking twice adds no choices
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(rows[i]->name, expected[i].label);
        EXPECT_EQ(rows[i]->type, expected[i].type) << expected[i].label;
        EXPECT_EQ(rows[i]->bWizard, expected[i].wizard) << expected[i].label;
        EXPECT_EQ(rows[i]->lstData.size(), expected[i].choices) << expected[i].label;
    }
    EXPECT_EQ(rows[CalDAV_SETTINGS_SUPPORT]->lstData[3], "Both");
    EXPECT_EQ(handler.GetWizardButtonText(), "Select Calendar");
}

TEST(CalDAVHandlerTest, GroupInKeyOrderWithoutTheClearPassword)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    config->Write("CalDAV Calendar/Work/LastSync", 1700000000L);
    {
        CCalDAVHandler handler(config.get(), "Work", c_Type);
        CalendarHandlerSetting** rows = handler.GetSettings(false);
        Fill(rows);
        handler.SetSettings(rows);
    }
    const std::string text = Saved(*config);
    EXPECT_EQ((std::vector<std::string>{"LastSync", "Url", "Username", "Password", "Calendar", "PollFrequency",
                                        "SuppressErrors", "KeepOfflineCopy", "dontSendContinue", "disableCookies",
                                        "authType", "support"}),
              Keys(text));
    EXPECT_NE(text.find("Calendar/Work]\nLastSync="), std::string::npos) << text;
    EXPECT_EQ(text.find("typed-Secret-9"), std::string::npos) << text;
    wxString stored;
    ASSERT_TRUE(config->Read("CalDAV Calendar/Work/Password", &stored));
    EXPECT_EQ(stored, CSourceApiRecorder::EncodedForm("typed-Secret-9", "CalDAV Calendar-Work"));

    // A new handler reads it all back; the row shows the password in clear.
    CCalDAVHandler again(config.get(), "Work", c_Type);
    const CalDAVSettings& s = again.GetCurrentSettings();
    EXPECT_EQ(s.url, "https://dav.example.org/alice/");
    EXPECT_EQ(s.password, stored);
    EXPECT_EQ(s.lastSync, 1700000000);
    EXPECT_EQ(s.pollFrequency, 15);
    EXPECT_TRUE(s.suppressErrors && s.keepOfflineCopy && again.KeepsOfflineFile());
    EXPECT_EQ(s.authType, CalDAV_AUTH_TYPE_DIGEST);
    EXPECT_EQ(again.GetSupport(), CALDAV_SUPPORT_TASKS);
    EXPECT_EQ(again.GetSettings(false)[CalDAV_SETTINGS_PASS]->strData, "typed-Secret-9");
    EXPECT_EQ(again.GetSettings(false)[CalDAV_SETTINGS_CALENDAR]->strData, "Work");
    for (const auto& line : recorder.LogLines())
        EXPECT_FALSE(line.text.Contains("typed-Secret-9")) << line.text;
}

TEST(CalDAVHandlerTest, TemporaryHandlerWritesNothingAndDummyIsAName)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    {
        CCalDAVHandler wizard(config.get(), "Dummy", c_Type);
        wizard.SetTemporary(true);
        CalendarHandlerSetting** rows = wizard.GetSettings(true);
        Fill(rows);
        wizard.SetSettings(rows);
        wizard.SetSettings(nullptr);
    }
    EXPECT_EQ(Saved(*config), "");
    {
        CCalDAVHandler named(config.get(), "Dummy", c_Type);
        CalendarHandlerSetting** rows = named.GetSettings(false);
        Fill(rows);
        named.SetSettings(rows);
    }
    EXPECT_TRUE(config->HasEntry("CalDAV Calendar/Dummy/Url"));
    // The dialog reads a password that was stored by the handler named "Dummy" with bDummy.
    CCalDAVHandler renamed(config.get(), "Dummy", c_Type);
    renamed.SetName("Home");
    EXPECT_EQ(renamed.GetSettings(true)[CalDAV_SETTINGS_PASS]->strData, "typed-Secret-9");
}

TEST(CalDAVHandlerTest, EmptyPasswordStaysEmpty)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    CCalDAVHandler handler(config.get(), "Work", c_Type);
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    rows[CalDAV_SETTINGS_URL]->strData = "http://127.0.0.1/cal/";
    handler.SetSettings(rows);
    EXPECT_EQ(config->Read("CalDAV Calendar/Work/Password", "x"), "");
    EXPECT_EQ(handler.GetSettings(false)[CalDAV_SETTINGS_PASS]->strData, "");
}

TEST(CalDAVHandlerTest, TakesItemsBySupportKind)
{
    CSourceApiRecorder recorder;
    const int events = 0x20, tasks = 0x40, other = 0x01;
    struct Case
    {
        long stored;
        int handlerFlags;
        int checkFlags;
        bool valid;
    };
    const Case cases[] = {
        {CALDAV_SUPPORT_AUTOMATIC, events | tasks, tasks, false},
        {CALDAV_SUPPORT_AUTOMATIC, events | tasks, events, true},
        {CALDAV_SUPPORT_TASKS, events | tasks, events, false},
        {CALDAV_SUPPORT_TASKS, events | tasks, tasks, true},
        {CALDAV_SUPPORT_EVENTS, events | tasks, tasks | events, false},
        {CALDAV_SUPPORT_BOTH, events | tasks, tasks | events, true},
        {CALDAV_SUPPORT_BOTH, tasks, tasks | events, false},
        {CALDAV_SUPPORT_BOTH, other, other, true},
        {CALDAV_SUPPORT_BOTH, 0, other, false},
        {7, events, events, true},   // out of range: automatic
    };
    for (const Case& c : cases)
    {
        auto config = EmptyConfig();
        config->Write("CalDAV Calendar/Work/support", c.stored);
        CCalDAVHandler handler(config.get(), "Work", c_Type);
        EXPECT_EQ(handler.IsValidCalendar(c.handlerFlags, c.checkFlags), c.valid)
            << c.stored << " " << c.handlerFlags << " " << c.checkFlags;
    }
    // The thread widens an automatic calendar once it has seen the collection.
    auto config = EmptyConfig();
    CCalDAVHandler handler(config.get(), "Work", c_Type);
    handler.SetSupport(CALDAV_SUPPORT_BOTH);
    EXPECT_TRUE(handler.IsValidCalendar(events | tasks, tasks));
}

TEST(CalDAVHandlerTest, NamesFromTheUrl)
{
    CSourceApiRecorder recorder;
    const std::pair<const char*, const char*> cases[] = {
        {"https://dav.example.org/alice/work.ics", "work"},
        {"https://dav.example.org/alice/work/", ""},
        {"https://dav.example.org/alice/home", "home"},
    };
    for (const auto& c : cases)
    {
        auto config = EmptyConfig();
        config->Write("CalDAV Calendar/Work/Url", wxString(c.first));
        CCalDAVHandler handler(config.get(), "Work", c_Type);
        EXPECT_EQ(handler.GetSuggestedName(), c.second) << c.first;
    }
    auto config = EmptyConfig();
    CCalDAVHandler handler(config.get(), "Wo/rk:1", c_Type);
    EXPECT_EQ(handler.GetOfflineCopy(), Toskavelin_GetPath(PATH_BACKUP) + "CalDAV Calendar-Wo_rk_1-Offline.ics");
}
