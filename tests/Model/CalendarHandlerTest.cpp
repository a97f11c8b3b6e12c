/*
 * Checks the base calendar handler, which refuses its storage operations but really keeps the
 * common options, and the rows that describe a handler's settings. The handler tests look at the
 * defaults, at copying through DuplicateData and at the flag test that decides whether a calendar
 * qualifies. The setting tests cover splitting a list entry into label and value, counting a
 * null-terminated array and assigning a row. Nothing here reads a calendar or touches the disk;
 * where a configuration is needed it lives in memory.
 */
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/SupportFlags.h"

namespace
{
// A settings object in memory only.
struct CMemoryConfig
{
    // The stream has to be declared before the configuration, which reads from it while being
    // constructed.
    wxStringInputStream input{wxString()};
    wxFileConfig config{input};
};
}   // namespace

TEST(CalendarHandlerTest, BaseAnswersNotSupportedForEveryOperation)
{
    CMemoryConfig memory;
    wxConfigBase* config = &memory.config;
    CCalendarHandler handler(config, "Home", "iCalendar Format");
    CIcalComponentArray components;
    // Both texts start with a recognisable value, so the checks below notice if the base class
    // writes to them, even just to empty them.
    wxString error = "unchanged", success = "unchanged";

    EXPECT_EQ(handler.Duplicate(), nullptr);
    EXPECT_FALSE(handler.Read());
    EXPECT_FALSE(handler.Write(components));
    EXPECT_FALSE(handler.Remove(components));
    EXPECT_FALSE(handler.Import(components, "/tmp/x.ics"));
    EXPECT_TRUE(components.empty());
    EXPECT_FALSE(handler.CanImport("/tmp/x.ics"));
    EXPECT_FALSE(handler.Export(components, "/tmp/x.ics"));
    EXPECT_FALSE(handler.SaveAttachment("/tmp/a", "/tmp/b"));
    EXPECT_EQ(handler.GetOfflineCopy(), "");
    EXPECT_EQ(handler.GetImportString(), "");
    EXPECT_EQ(handler.GetExportString(), "");
    EXPECT_EQ(handler.GetBackupFile(), "");
    EXPECT_EQ(handler.GetWizardDescription(), "");
    EXPECT_EQ(handler.GetSuggestedName(), "");
    EXPECT_EQ(handler.GetWizardButtonText(), "");
    EXPECT_EQ(handler.GetSettings(false), nullptr);
    EXPECT_EQ(handler.GetSettings(true), nullptr);
    EXPECT_FALSE(handler.SettingsChanged(nullptr, "Filename"));
    // Unlike the refusals around it this one answers true: a handler with nothing to do beforehand
    // must not stop the settings from going on.
    EXPECT_TRUE(handler.RunPreSettingsAction(true, nullptr));
    EXPECT_TRUE(handler.RunSettingsAction(error, success).empty());
    EXPECT_EQ(error, "unchanged");
    EXPECT_EQ(success, "unchanged");
    EXPECT_EQ(handler.GetConfig(), config);
    // The do-nothing operations leave the common options alone.
    handler.Initialize(nullptr);
    // Null is accepted by these calls, so the base class must not follow the pointer.
    handler.SetSettings(nullptr);
    handler.InitSettings(nullptr);
    handler.SetAuthCode("code");
    EXPECT_TRUE(handler.IsEnabled());
    EXPECT_FALSE(handler.IsReadOnly());
    handler.SetEnabled(false);
    EXPECT_FALSE(handler.IsEnabled());
}

TEST(CalendarHandlerTest, NewHandlerHasTheDocumentedCommonOptions)
{
    // A null configuration is enough to build a handler, which many tests rely on.
    CCalendarHandler handler(nullptr, "Work", "Network Shared Calendar");
    EXPECT_EQ(handler.GetName(), "Work");
    EXPECT_EQ(handler.GetPlugin(), "Network Shared Calendar");
    EXPECT_TRUE(handler.IsEnabled());
    EXPECT_FALSE(handler.IsReadOnly());
    EXPECT_EQ(handler.GetVisualCategory(), "");
    EXPECT_FALSE(handler.GetSuppressAlarms());
    EXPECT_EQ(handler.GetDefaultAlarm(), "");
    EXPECT_EQ(handler.GetTimeOffset(), 0);
    EXPECT_EQ(handler.GetTimeZone(), "");
    EXPECT_FALSE(handler.IsTemporary());
}

TEST(CalendarHandlerTest, IsValidCalendarNeedsEveryCheckedBit)
{
    struct Row
    {
        int handlerFlags, checkFlags;
        bool valid;
    };
    // The rule is that (handlerFlags & checkFlags) equals checkFlags. With 0x4 against 0x6 only
    // 0x4 is left, so one missing bit fails the calendar. A check of zero asks for nothing and
    // passes even when the handler has no flags. 0x900042F and 0x900042D differ only in bit 0x2,
    // and that alone turns the answer.
    const Row rows[] = {
        {0x6, 0x2, true},
        {0x4, 0x6, false},
        {0x0, 0x0, true},
        {0x6, 0x0, true},
        {-1, 0x0, true},
        {0x900042F, SUPPORT_WRITE | SUPPORT_EVENTS, true},
        {0x900042D, SUPPORT_WRITE | SUPPORT_EVENTS, false},
        {0x8C, SUPPORT_TASKS, false},
        {-1, -1, true},
    };
    CCalendarHandler handler(nullptr, "Home", "iCalendar Format");
    for (const Row& row : rows)
        EXPECT_EQ(handler.IsValidCalendar(row.handlerFlags, row.checkFlags), row.valid)
            << std::hex << row.handlerFlags << " / " << row.checkFlags;
}

TEST(CalendarHandlerTest, DuplicateDataCopiesEveryCommonField)
{
    CMemoryConfig memoryA, memoryB;
    wxConfigBase* configA = &memoryA.config;
    CCalendarHandler other(configA, "Source", "iCalendar Format");
    // The values set here differ from the defaults of a new handler, so a field that DuplicateData
    // forgets shows up as a default in the copy.
    other.SetEnabled(false);
    other.SetReadOnly(true);
    other.SetVisualCategory("Business");
    other.SetSuppressAlarms(true);
    other.SetDefaultAlarm("15");
    other.SetTimeOffset(-90);
    other.SetTimeZone("Europe/Helsinki");

    CCalendarHandler copy(&memoryB.config, "Target", "Network Shared Calendar");
    copy.DuplicateData(&other);
    // The configuration is taken over as a pointer, not as a copy of its contents. It must
    // therefore outlive both handlers.
    EXPECT_EQ(copy.GetConfig(), configA);
    EXPECT_EQ(copy.GetName(), "Source");
    EXPECT_EQ(copy.GetPlugin(), "iCalendar Format");
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_TRUE(copy.IsReadOnly());
    EXPECT_EQ(copy.GetVisualCategory(), "Business");
    EXPECT_TRUE(copy.GetSuppressAlarms());
    EXPECT_EQ(copy.GetDefaultAlarm(), "15");
    EXPECT_EQ(copy.GetTimeOffset(), -90);
    EXPECT_EQ(copy.GetTimeZone(), "Europe/Helsinki");

    // A null source changes nothing, and the values copied before stay.
    copy.DuplicateData(nullptr);
    EXPECT_EQ(copy.GetName(), "Source");
}

// The wizard's handler is marked by a flag: the name "Dummy" alone does not make a calendar
// temporary, and a copy of the wizard's handler is a real calendar.
TEST(CalendarHandlerTest, TemporaryIsAFlagNotAName)
{
    CCalendarHandler named(nullptr, "Dummy", "iCalendar Format");
    EXPECT_FALSE(named.IsTemporary());

    CCalendarHandler wizard(nullptr, "Dummy", "iCalendar Format");
    wizard.SetTemporary(true);
    EXPECT_TRUE(wizard.IsTemporary());
    CCalendarHandler copy(nullptr, "", "");
    copy.DuplicateData(&wizard);
    EXPECT_EQ(copy.GetName(), "Dummy");
    EXPECT_FALSE(copy.IsTemporary());
}

TEST(CalendarHandlerSettingTest, TupleEntryShowsItsLabelOnlyWhenItSplitsInTwo)
{
    struct Row
    {
        const char* entry;
        const char* label;
        const char* value;
    };
    // The entry is cut at "||" and counts as a pair only when that gives exactly two parts, either
    // of which may be empty: "shown||" has the label "shown" and an empty value. With one part or
    // three, as in "a||b||c", label and value are both the whole entry. A single bar does not
    // separate.
    const Row rows[] = {
        {"Week||7", "Week", "7"},
        {"plain", "plain", "plain"},
        {"a||b||c", "a||b||c", "a||b||c"},
        {"||hidden", "", "hidden"},
        {"shown||", "shown", ""},
        {"", "", ""},
        {"one|two", "one|two", "one|two"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(CalendarHandlerSetting::GetTupleLabel(row.entry), row.label) << row.entry;
        EXPECT_EQ(CalendarHandlerSetting::GetTupleValue(row.entry), row.value) << row.entry;
    }
}

TEST(CalendarHandlerSettingTest, RowArrayEndsAtTheFirstNull)
{
    // The count walks to the first null entry, so an array passed here needs that null at its end.
    // A null array pointer counts as empty.
    CalendarHandlerSetting a, b;
    CalendarHandlerSetting* none[] = {nullptr};
    CalendarHandlerSetting* two[] = {&a, &b, nullptr};
    EXPECT_EQ(CalendarHandlerSetting::Count(nullptr), 0);
    EXPECT_EQ(CalendarHandlerSetting::Count(none), 0);
    EXPECT_EQ(CalendarHandlerSetting::Count(two), 2);
}

TEST(CalendarHandlerSettingTest, AssignmentCopiesAllEightFields)
{
    // A new row starts with empty texts and lists; its numbers and flags are not checked before
    // the assignment.
    CalendarHandlerSetting fresh;
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_TRUE(fresh.strData.empty());
    EXPECT_TRUE(fresh.lstData.empty());
    EXPECT_TRUE(fresh.lstData2.empty());

    CalendarHandlerSetting row;
    row.name = "Calendars";
    row.type = SETTING_TYPE_STRING_CHOISE;
    row.iData = 3;
    row.strData = "text";
    row.lstData.Add("a");
    row.lstData.Add("b");
    // The two lists differ in content, so an assignment that fills both from the same source would
    // be noticed.
    row.lstData2.Add("b");
    row.bData = true;
    row.bWizard = true;

    fresh = row;
    EXPECT_EQ(fresh.name, "Calendars");
    EXPECT_EQ(fresh.type, SETTING_TYPE_STRING_CHOISE);
    EXPECT_EQ(fresh.iData, 3);
    EXPECT_EQ(fresh.strData, "text");
    EXPECT_EQ(fresh.lstData, row.lstData);
    EXPECT_EQ(fresh.lstData2, row.lstData2);
    EXPECT_TRUE(fresh.bData);
    EXPECT_TRUE(fresh.bWizard);
    // Pins the numbers behind two of the setting types: inserting or moving a type ahead of them
    // would shift the values and fail here.
    EXPECT_EQ(int(SETTING_TYPE_SEPARATOR), 12);
    EXPECT_EQ(int(SETTING_TYPE_PASSWORD), 7);
}
