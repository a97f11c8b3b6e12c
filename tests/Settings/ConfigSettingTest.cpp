// The typed settings, their overrides and the key table of the settings object.
#include <wx/config.h>

#include "Application/Settings/Config.h"
#include "ConfigFixture.h"
#include "LogCapture.h"

namespace
{
// The expected default of DefaultCategories as one string. The compiler joins the four pieces, so
// each piece but the last must end in ";", or two names would run together. The whole text is
// compared, so the order of the names counts too.
const char* const kCategories =
    "Anniversary;Birthday;Business;Calls;Clients;Competition;Customer;Default;Exam;Favorites;"
    "Follow Up;Game;Gifts;Health;Holidays;Ideas;Important;Issues;Miscellaneous;Party;Personal;"
    "Projects;Public Holiday;School;Sport;Status;Suppliers;Travel;Trip;Urgent;TV;Vacation;Work;"
    "Medical";
// Stands for the portable flag in the table.
const char* const kPortable = "<portable>";

// One expected setting. Positions count separately in each scope, so position 1 occurs twice:
// WeekendDays per window and FontRenderer globally.
struct KeyRow
{
    // True looks the row up in GetWindowConfigs(), false in GetGlobalConfigs().
    bool perWindow;
    int position;   // from 1, in the registry of its scope
    const char* key;
    eConfigType type;
    // Compared as text with GetValueText(), so a bool is "0" or "1" and an unset string is "". A
    // row whose default depends on the portable flag holds the pointer kPortable instead.
    const char* value;   // the default as the file stores it
};

// Every setting with its scope, position, type and default.
const KeyRow kKeyTable[] = {
    {true, 1, "WeekendDays", CONFIG_TYPE_INT, "65"},
    {true, 2, "WeekNumberDelta", CONFIG_TYPE_INT, "0"},
    {true, 3, "FirstWeekday", CONFIG_TYPE_INT, "1"},
    {true, 4, "SnapDistance", CONFIG_TYPE_INT, "10"},
    {true, 5, "CalendarWheelScroll", CONFIG_TYPE_INT, "0"},
    {true, 6, "ListWheelScroll", CONFIG_TYPE_INT, "10"},
    {true, 7, "SnapCenter", CONFIG_TYPE_BOOL, "0"},
    {true, 8, "ShowFullEventSummary", CONFIG_TYPE_BOOL, "1"},
    {true, 9, "ShowFullTodoSummary", CONFIG_TYPE_BOOL, "1"},
    {true, 10, "SaveWindowPosition", CONFIG_TYPE_INT, "1"},
    {true, 11, "AddYears", CONFIG_TYPE_BOOL, "1"},
    {true, 12, "SmartWindows", CONFIG_TYPE_BOOL, "0"},
    {true, 13, "ClickThrough", CONFIG_TYPE_BOOL, "0"},
    {true, 14, "LockWindows", CONFIG_TYPE_BOOL, "0"},
    {true, 15, "GrowUpwards", CONFIG_TYPE_BOOL, "0"},
    {true, 16, "ShowUrlIcons", CONFIG_TYPE_BOOL, "1"},
    {true, 17, "ShowEmptyListText", CONFIG_TYPE_BOOL, "1"},
    {true, 18, "HideFromTaskbar", CONFIG_TYPE_BOOL, "0"},
    {true, 19, "ThumbnailSize", CONFIG_TYPE_INT, "2"},
    {true, 20, "CombineCalendarIcons", CONFIG_TYPE_INT, "0"},
    {true, 21, "DoubleClickCalendarAction", CONFIG_TYPE_INT, "0"},
    {true, 22, "ShowTasksInCalendar", CONFIG_TYPE_BOOL, "0"},
    {true, 23, "DisableTextFormatting", CONFIG_TYPE_BOOL, "0"},
    {true, 24, "ShowTooltips", CONFIG_TYPE_BOOL, "1"},
    {true, 25, "TooltipShowDescription", CONFIG_TYPE_BOOL, "1"},
    {true, 26, "EventListShowStartTime", CONFIG_TYPE_BOOL, "1"},
    {true, 27, "EventListShowEndTime", CONFIG_TYPE_BOOL, "1"},
    {true, 28, "EventListShowLocation", CONFIG_TYPE_BOOL, "1"},
    {true, 29, "EventListShowCalendar", CONFIG_TYPE_BOOL, "0"},
    {true, 30, "EventListHideDismissed", CONFIG_TYPE_BOOL, "0"},
    {true, 31, "EventListHidePastEvents", CONFIG_TYPE_BOOL, "0"},
    {true, 32, "EventListAgeFromStartOfWeek", CONFIG_TYPE_BOOL, "1"},
    {true, 33, "EventListGroupMultidayEvents", CONFIG_TYPE_INT, "2"},
    {true, 34, "EventListShowFutureEvents", CONFIG_TYPE_INT, "6"},
    {true, 35, "EventListShowPastEvents", CONFIG_TYPE_INT, "0"},
    {true, 36, "TodoListShowComingTasks", CONFIG_TYPE_INT, "0"},
    {true, 37, "TodoListShowDueTime", CONFIG_TYPE_BOOL, "1"},
    {true, 38, "TodoListShowLocation", CONFIG_TYPE_BOOL, "1"},
    {true, 39, "TodoListShowCalendar", CONFIG_TYPE_BOOL, "0"},
    {true, 40, "TodoListShowTime", CONFIG_TYPE_BOOL, "0"},
    {true, 41, "EventListHeaderFormat", CONFIG_TYPE_STRING, ""},
    {true, 42, "TodoListHeaderFormat", CONFIG_TYPE_STRING, ""},
    {true, 43, "AlarmShowStartTime", CONFIG_TYPE_BOOL, "1"},
    {true, 44, "AlarmShowEndTime", CONFIG_TYPE_BOOL, "1"},
    {true, 45, "AlarmShowLocation", CONFIG_TYPE_BOOL, "1"},
    {true, 46, "AlarmShowCalendar", CONFIG_TYPE_BOOL, "0"},
    {true, 47, "AlarmShowDueToEvent", CONFIG_TYPE_BOOL, "1"},
    {true, 48, "AlarmSupportMozillaAlarms", CONFIG_TYPE_BOOL, "1"},
    {true, 49, "TransparencyType", CONFIG_TYPE_INT, "2"},
    {true, 50, "WindowPosition", CONFIG_TYPE_INT, "1"},
    {true, 51, "TooltipFadeDuration", CONFIG_TYPE_INT, "250"},
    {true, 52, "FadeDuration", CONFIG_TYPE_INT, "500"},
    {true, 53, "FadeDelay", CONFIG_TYPE_INT, "0"},
    {true, 54, "TransparencyNormal", CONFIG_TYPE_INT, "255"},
    {true, 55, "TransparencyMouseOver", CONFIG_TYPE_INT, "255"},
    {true, 56, "TransparencyApplyToAll", CONFIG_TYPE_BOOL, "0"},
    {true, 57, "WindowScale", CONFIG_TYPE_INT, "100"},
    {true, 58, "UseWindowNames", CONFIG_TYPE_BOOL, "1"},
    {true, 59, "HideOnAeroPeek", CONFIG_TYPE_BOOL, "0"},
    {true, 60, "WindowVisible", CONFIG_TYPE_BOOL, "1"},
    {true, 61, "WindowPositionX", CONFIG_TYPE_INT, "-1"},
    {true, 62, "WindowPositionY", CONFIG_TYPE_INT, "-1"},
    {true, 63, "WindowSizeX", CONFIG_TYPE_INT, "-1"},
    {true, 64, "WindowSizeY", CONFIG_TYPE_INT, "-1"},
    {true, 65, "WindowMaximized", CONFIG_TYPE_BOOL, "0"},
    {true, 66, "DefaultPath", CONFIG_TYPE_STRING, ""},
    {true, 67, "TodoListSorting", CONFIG_TYPE_INT, "0"},
    {true, 68, "TodoListSorting2", CONFIG_TYPE_INT, "0"},
    {true, 69, "TodoListReversePrimarySorting", CONFIG_TYPE_BOOL, "0"},
    {true, 70, "TodoListReverseSecondarySorting", CONFIG_TYPE_BOOL, "0"},
    {true, 71, "TodoListEmptyAtTop", CONFIG_TYPE_BOOL, "0"},
    {true, 72, "TodoListHideCompleted", CONFIG_TYPE_BOOL, "0"},
    {true, 73, "TodoListHideCanceled", CONFIG_TYPE_BOOL, "0"},
    {true, 74, "TodoListHideComing", CONFIG_TYPE_BOOL, "0"},
    {true, 75, "EventListReverseSorting", CONFIG_TYPE_BOOL, "0"},
    {true, 76, "EventListShowEmptyDays", CONFIG_TYPE_BOOL, "0"},
    {true, 77, "ScheduleShowDescriptions", CONFIG_TYPE_BOOL, "1"},
    {true, 78, "ScheduleShowStartTime", CONFIG_TYPE_BOOL, "0"},
    {true, 79, "ScheduleShowEndTime", CONFIG_TYPE_BOOL, "0"},
    {true, 80, "ScheduleShowLocation", CONFIG_TYPE_BOOL, "0"},
    {true, 81, "ScheduleShowCalendar", CONFIG_TYPE_BOOL, "0"},
    {true, 82, "ScheduleMouseInteraction", CONFIG_TYPE_BOOL, "1"},
    {true, 83, "ScheduleStartHour", CONFIG_TYPE_INT, "0"},
    {true, 84, "ScheduleEndHour", CONFIG_TYPE_INT, "24"},
    {true, 85, "IncludedCalendars", CONFIG_TYPE_STRING, ""},
    {true, 86, "ExcludedCalendars", CONFIG_TYPE_STRING, ""},
    {true, 87, "IncludedCategories", CONFIG_TYPE_STRING, ""},
    {true, 88, "ExcludedCategories", CONFIG_TYPE_STRING, ""},
    {true, 89, "AddSkinRectangles", CONFIG_TYPE_BOOL, "0"},
    {true, 90, "ScrollGroupPosition", CONFIG_TYPE_INT, "0"},
    {true, 91, "DoNotShowDialogs", CONFIG_TYPE_BOOL, "0"},
    {true, 92, "TrayIconElement", CONFIG_TYPE_STRING, ""},
    {true, 93, "ShowInAllDesktops", CONFIG_TYPE_BOOL, "1"},
    {true, 94, "FontScale", CONFIG_TYPE_INT, "100"},
    {true, 95, "FontFace", CONFIG_TYPE_STRING, ""},
    {false, 1, "FontRenderer", CONFIG_TYPE_INT, "0"},
    {false, 2, "FirstRun", CONFIG_TYPE_BOOL, "1"},
    {false, 3, "TimeSpanInEditor", CONFIG_TYPE_INT, "30"},
    {false, 4, "MaxTooltipWidth", CONFIG_TYPE_INT, "400"},
    {false, 5, "MaxAlarmWidth", CONFIG_TYPE_INT, "400"},
    {false, 6, "CopyTransparencySleepTime", CONFIG_TYPE_INT, "100"},
    {false, 7, "HideFromAlarmAfterDays", CONFIG_TYPE_INT, "7"},
    {false, 8, "ShowFullMenus", CONFIG_TYPE_INT, "0"},
    {false, 9, "DisableShortcuts", CONFIG_TYPE_BOOL, "0"},
    {false, 10, "ReadSkinCategories", CONFIG_TYPE_BOOL, "1"},
    {false, 11, "ShowTrayIcon", CONFIG_TYPE_BOOL, "1"},
    {false, 12, "ShowDockIcon", CONFIG_TYPE_BOOL, "1"},
    {false, 13, "ShowTrayStatusIcons", CONFIG_TYPE_BOOL, "1"},
    {false, 14, "ShowTrayTip", CONFIG_TYPE_INT, "0"},
    {false, 15, "TrayContent", CONFIG_TYPE_INT, "0"},
    {false, 16, "EventsInTray", CONFIG_TYPE_BOOL, "1"},
    {false, 17, "TrayShowDurationSecs", CONFIG_TYPE_INT, "30"},
    {false, 18, "TooltipTodoItems", CONFIG_TYPE_INT, "-1"},
    {false, 19, "TooltipEventItems", CONFIG_TYPE_INT, "0"},
    {false, 20, "TooltipShowDelay", CONFIG_TYPE_INT, "1000"},
    {false, 21, "AdvancedSkin", CONFIG_TYPE_BOOL, "0"},
    {false, 22, "AlarmDefaultSnoozeTime", CONFIG_TYPE_INT, "60"},
    {false, 23, "KeepAlarmOnTop", CONFIG_TYPE_BOOL, "1"},
    {false, 24, "DontShowAlarmOverFullscreenApp", CONFIG_TYPE_BOOL, "0"},
    {false, 25, "DefaultEventTemplate", CONFIG_TYPE_STRING, ""},
    {false, 26, "DefaultTodoTemplate", CONFIG_TYPE_STRING, ""},
    {false, 27, "DefaultAlarmFile", CONFIG_TYPE_STRING, "resources/alarm.wav"},
    {false, 28, "LoopAlarmTime", CONFIG_TYPE_INT, "0"},
    {false, 29, "DefaultAlarmTime", CONFIG_TYPE_INT, "15"},
    {false, 30, "DefaultCategories", CONFIG_TYPE_STRING, kCategories},
    {false, 31, "SnoozeTimes", CONFIG_TYPE_STRING, "1;5;10;30;60;120;0r;1r;10r;60r"},
    {false, 32, "SelectedCategories", CONFIG_TYPE_STRING, ""},
    {false, 33, "SelectedCalendars", CONFIG_TYPE_STRING, ""},
    {false, 34, "PreviousLocations", CONFIG_TYPE_STRING, ""},
    {false, 35, "PreviousLocationsWithCount", CONFIG_TYPE_STRING, ""},
    {false, 36, "PreviousLocationCount", CONFIG_TYPE_INT, "10"},
    {false, 37, "PreviousLocationMode", CONFIG_TYPE_INT, "0"},
    {false, 38, "DefaultEventDuration", CONFIG_TYPE_INT, "0"},
    {false, 39, "DefaultSizeX", CONFIG_TYPE_INT, "200"},
    {false, 40, "DefaultSizeY", CONFIG_TYPE_INT, "200"},
    {false, 41, "TooltipFormat", CONFIG_TYPE_STRING, ""},
    {false, 42, "TimeFormat", CONFIG_TYPE_STRING, ""},
    {false, 43, "DateFormat", CONFIG_TYPE_STRING, ""},
    {false, 44, "UseTodayAndTomorrow", CONFIG_TYPE_BOOL, "1"},
    {false, 45, "SkinLanguage", CONFIG_TYPE_STRING, ""},
    {false, 46, "ProxyServer", CONFIG_TYPE_STRING, ""},
    {false, 47, "ProxyUser", CONFIG_TYPE_STRING, ""},
    {false, 48, "ProxyPassword", CONFIG_TYPE_STRING, ""},
    {false, 49, "ProxyType", CONFIG_TYPE_INT, "0"},
    {false, 50, "RetryIfProxyFails", CONFIG_TYPE_BOOL, "0"},
    {false, 51, "KeepOnScreen", CONFIG_TYPE_BOOL, "1"},
    {false, 52, "BringFrontOnClick", CONFIG_TYPE_BOOL, "0"},
    {false, 53, "AutomaticBackups", CONFIG_TYPE_INT, "10"},
    {false, 54, "ShowDeleteConfirmations", CONFIG_TYPE_BOOL, "1"},
    {false, 55, "CheckHiddenWindows", CONFIG_TYPE_BOOL, "1"},
    {false, 56, "CheckForUpdates", CONFIG_TYPE_INT, "0"},
    {false, 57, "CreatePopupWindowsOnLinux", CONFIG_TYPE_BOOL, "0"},
    {false, 58, "AllowWindowFadingOnLinux", CONFIG_TYPE_BOOL, "1"},
    {false, 59, "ResumeDelaySecs", CONFIG_TYPE_INT, "3"},
    {false, 60, "StartupDelaySecs", CONFIG_TYPE_INT, "5"},
    {false, 61, "BetaVersionCheck", CONFIG_TYPE_INT, "0"},
    {false, 62, "GoogleTasksCheck", CONFIG_TYPE_BOOL, "0"},
    {false, 63, "GoogleCalendarCheck", CONFIG_TYPE_BOOL, "0"},
    {false, 64, "SimultaneousTransfer", CONFIG_TYPE_BOOL, "0"},
    {false, 65, "KeepEditorOpenDuringUpdate", CONFIG_TYPE_BOOL, "0"},
    {false, 66, "VisualCategoryMode", CONFIG_TYPE_INT, "0"},
    {false, 67, "StoreEnglishCategories", CONFIG_TYPE_BOOL, "0"},
    {false, 68, "CustomCategoryIconPath", CONFIG_TYPE_STRING, ""},
    {false, 69, "AddYearsForCategories", CONFIG_TYPE_INT, "0"},
    {false, 70, "AddYearsCategoryList", CONFIG_TYPE_STRING, "Birthday;Anniversary"},
    {false, 71, "PreviousBackupPath", CONFIG_TYPE_STRING, ""},
    {false, 72, "UseCustomPasswordEncoding", CONFIG_TYPE_BOOL, kPortable},
    {false, 73, "ManagerActiveFilter", CONFIG_TYPE_INT, "1014"},
    {false, 74, "ManagerEventSortColumn", CONFIG_TYPE_INT, "1"},
    {false, 75, "ManagerTodoSortColumn", CONFIG_TYPE_INT, "2"},
    {false, 76, "ManagerShowDescriptions", CONFIG_TYPE_BOOL, "1"},
    {false, 77, "ScaleQuality", CONFIG_TYPE_INT, "1"},
    {false, 78, "HTTPServerPort", CONFIG_TYPE_INT, "35423"},
    {false, 79, "UseRetinaResolution", CONFIG_TYPE_BOOL, "0"},
    {false, 80, "CustomizedEvent", CONFIG_TYPE_STRING, ""},
    {false, 81, "CustomizedTodo", CONFIG_TYPE_STRING, ""},
    {false, 82, "ShowCustomizeTip", CONFIG_TYPE_BOOL, "1"},
    {false, 83, "MaxDownloadMegabytes", CONFIG_TYPE_INT, "64"},
    {false, 84, "UpdateServer", CONFIG_TYPE_STRING, "https://www.toskavelin.org"},
};

// Builds a settings object with the given portable flag and compares both registries with the
// table, row by row. A failed ASSERT leaves only this helper, so the caller still goes on to its
// next call.
void CheckKeyTable(bool portable)
{
    CConfig config(portable);
    // The loop below looks only at positions the table names, so these two counts are what catches
    // a setting that was added to a registry but not to the table. A new setting needs a new row,
    // a new count here and a new sum at the end.
    ASSERT_EQ(config.GetWindowConfigs().size(), 95u);
    ASSERT_EQ(config.GetGlobalConfigs().size(), 84u);
    int rows = 0;
    for (const KeyRow& row : kKeyTable)
    {
        const CConfigBaseArray& registry =
            row.perWindow ? config.GetWindowConfigs() : config.GetGlobalConfigs();
        // Guards the index on the next line. Only the upper bound is checked, so positions in the
        // table have to start from 1: position 95 reads registry[94], the last per-window setting.
        ASSERT_LE(row.position, static_cast<int>(registry.size())) << row.key;
        const CConfigBase* setting = registry[row.position - 1];
        EXPECT_EQ(setting->GetName(), row.key) << row.position;
        EXPECT_EQ(setting->GetType(), row.type) << row.key;
        // The comparison is between addresses, not texts. It holds because the row was filled from
        // kPortable itself; the same characters typed as a literal in a row need not match. For
        // UseCustomPasswordEncoding the expected text becomes "1" when portable and "0" otherwise.
        const wxString expected =
            row.value == kPortable ? wxString(portable ? "1" : "0") : wxString(row.value);
        EXPECT_EQ(setting->GetValueText(), expected) << row.key;
        ++rows;
    }
    // A row deleted from the table would leave its setting unchecked without any failure in the
    // loop; the total of 179 shows it.
    EXPECT_EQ(rows, 95 + 84);
}
}   // namespace

TEST(ConfigKeys, RegistriesHoldEveryKeyWithItsTypeAndDefaultInOrder)
{
    // Both flags run through the same table, so the test also states that no default but that of
    // UseCustomPasswordEncoding depends on the portable flag.
    CheckKeyTable(false);
    CheckKeyTable(true);
}

TEST(ConfigKeys, FontRendererIsTheFirstGlobalSetting)
{
    CConfig config(false);
    // Pointers are compared, not values: the registries must refer to the members of this very
    // object, so that a change through a registry entry is a change of the setting itself.
    EXPECT_EQ(config.GetGlobalConfigs().front(), static_cast<CConfigBase*>(&config.FontRenderer));
    EXPECT_EQ(config.GetWindowConfigs().front(), static_cast<CConfigBase*>(&config.WeekendDays));
    EXPECT_EQ(config.GetWindowConfigs()[1], static_cast<CConfigBase*>(&config.WeekNumberDelta));
}

// Puts something into each kind of storage first, so that every check after Clear can tell a reset
// from a value that was never touched.
TEST(ConfigKeys, ClearResetsSettingsAndListsButKeepsPositionsAndCount)
{
    // Portable, so that UseCustomPasswordEncoding has to come back as true. A Clear that forgot
    // the flag and used the ordinary default would give false.
    CConfig config(true);
    // An override and a changed default section together: if Clear missed the override, the later
    // Get("A", "W") would give 3, and if it missed the default section, 5. Only a reset of both
    // gives 65.
    config.WeekendDays.Set("A", "W", 3);
    config.WeekendDays.Set("", "", 5);
    config.FirstRun = false;
    config.GetCalendars().Add("Work");
    config.GetHotkeys().push_back(std::make_unique<HotkeyDefinition>());
    config.GetActiveSkins().push_back(std::make_unique<SkinConfig>());
    config.GetSnoozeValues().push_back(std::make_unique<SnoozeTime>());
    config.GetManagerColumns(true).push_back(std::make_unique<ManagerColumn>());
    config.GetTemplates(false)["x"] = std::make_unique<ComponentTemplate>();
    config.AddCategory("Work");
    config.GetCustomTodoPositions()["uid"] = 4;
    // Leaves one save pending. The count is expected to be still 1 after both Clear calls, so
    // clearing the settings must not drop a requested save.
    config.Save(false);

    // The second call works on lists that are already empty, and the registry sizes after it show
    // that Clear does not register the settings again; otherwise 95 and 84 would grow.
    config.Clear();
    config.Clear();
    EXPECT_EQ(config.GetWindowConfigs().size(), 95u);
    EXPECT_EQ(config.GetGlobalConfigs().size(), 84u);
    EXPECT_EQ(config.WeekendDays.Get("A", "W"), 65);
    EXPECT_EQ(config.WeekendDays.GetOverrideCount(), 0u);
    EXPECT_TRUE(config.FirstRun);
    EXPECT_TRUE(config.UseCustomPasswordEncoding);
    EXPECT_TRUE(config.GetCalendars().empty());
    EXPECT_TRUE(config.GetHotkeys().empty());
    EXPECT_TRUE(config.GetActiveSkins().empty());
    EXPECT_TRUE(config.GetSnoozeValues().empty());
    EXPECT_TRUE(config.GetManagerColumns(true).empty());
    EXPECT_TRUE(config.GetTemplates(false).empty());
    EXPECT_TRUE(config.GetCategories().empty());
    // Custom positions are the exception among the containers filled above: Clear leaves them
    // alone. at() is used because operator[] would quietly insert a missing entry.
    EXPECT_EQ(config.GetCustomTodoPositions().at("uid"), 4);
    EXPECT_EQ(config.GetSavePendingCount(), 1);
}

// ---- Per-window settings ------------------------------------------------------------------

TEST(ConfigSetting, LookupPrefersExactPairThenEmptySkinThenDefault)
{
    // The setting stands alone here, without a CConfig around it. Init gives it the key and the
    // default 7, which Set with two empty names then replaces by 1, so 7 must not appear in any
    // row below.
    CConfigSetting<int> setting;
    setting.Init("Key", 7);
    setting.Set("", "", 1);
    setting.Set("A", "W", 2);
    struct
    {
        const char* skin;
        const char* id;
        // Only the exact pair finds the 2. An override of skin A is no help to skin B, to the
        // empty skin or to another id, and an empty id goes straight to the default section.
        int expected;
    } const onlyA[] = {{"A", "W", 2}, {"B", "W", 1}, {"A", "", 1}, {"A", "X", 1}, {"", "W", 1}};
    for (const auto& row : onlyA)
        EXPECT_EQ(setting.Get(row.skin, row.id), row.expected) << row.skin << "/" << row.id;

    setting.Set("", "W", 3);   // now the newest node, ahead of A's
    struct
    {
        const char* skin;
        const char* id;
        // B/W moves from 1 to 3 because the empty skin now serves as the fallback for id W. A/W
        // keeps its 2 although the other override was set later, so the exact pair wins whatever
        // the order of the Set calls.
        int expected;
    } const withEmptySkin[] = {{"A", "W", 2}, {"B", "W", 3}, {"A", "", 1}, {"", "W", 3}};
    for (const auto& row : withEmptySkin)
        EXPECT_EQ(setting.Get(row.skin, row.id), row.expected) << row.skin << "/" << row.id;
}

TEST(ConfigSetting, SetWithEmptyIdChangesDefaultSectionOnly)
{
    CConfigSetting<bool> setting;
    setting.Init("Key", false);
    // With an empty id the skin name is ignored: the value lands in the default section, which is
    // why the unrelated pair Z/W reads true as well.
    setting.Set("A", "", true);
    EXPECT_TRUE(setting.Get("A", ""));
    EXPECT_TRUE(setting.Get("Z", "W"));
    // HasValue reports overrides only, so it is false here even though Get returns true for the
    // same names.
    EXPECT_FALSE(setting.HasValue("A", ""));
    EXPECT_EQ(setting.GetOverrideCount(), 0u);

    // Setting a pair twice replaces its value instead of adding a second override. The default
    // section is true by now, so the false read below can come only from the override.
    setting.Set("A", "W", true);
    setting.Set("A", "W", false);
    EXPECT_EQ(setting.GetOverrideCount(), 1u);
    EXPECT_FALSE(setting.Get("A", "W"));
    EXPECT_TRUE(setting.HasValue("A", "W"));
    EXPECT_FALSE(setting.HasValue("a", "W"));   // names compare with case
}

TEST_F(ConfigFileTest, SaveLaysOutDefaultAndOverrideGroups)
{
    // Installs an empty file as the global configuration object that Save writes to, so every line
    // found later was written by this test.
    Open("");
    {
        CConfig config(false);
        config.WeekendDays.Set("SkinA", "W1", 3);
        config.FontFace.Set("SkinA", "W1", "Sans");
        config.WeekendDays.Set("SkinB", "W2", 1);
        // The file object stays open after this, and GroupLines reads the file on disk, so
        // Save(true) itself has to bring the text there.
        config.Save(true);
    }
    const std::vector<std::string> defaults = GroupLines("DefaultSettings");
    // A fresh object with nothing but defaults supplies both the expected order and the expected
    // values. WeekendDays must therefore be 65 in the default group, although it was saved with
    // overrides of 3 and 1.
    CConfig order(false);
    ASSERT_EQ(defaults.size(), order.GetWindowConfigs().size());
    for (size_t i = 0; i < defaults.size(); ++i)
    {
        const CConfigBase* setting = order.GetWindowConfigs()[i];
        // The line is built as a wxString and turned into UTF-8 bytes, because the file is
        // compared as raw bytes.
        EXPECT_EQ(defaults[i], std::string((setting->GetName() + "=" + setting->GetValueText()).utf8_str()));
    }
    // An override group holds just the settings that were set for that skin and id, two of the 95
    // here, not a full copy of the defaults.
    EXPECT_EQ(GroupLines("OverriddenSettings/SkinA/W1"),
              (std::vector<std::string>{"WeekendDays=3", "FontFace=Sans"}));
    EXPECT_EQ(GroupLines("OverriddenSettings/SkinB/W2"), (std::vector<std::string>{"WeekendDays=1"}));
    EXPECT_EQ(GroupLines("GlobalSettings").front(), "FontRenderer=0");
    // The default of FirstRun is 1 and the test never changes it, yet the saved file holds 0, so a
    // later load no longer sees a first run.
    EXPECT_EQ(GroupLines("GlobalSettings")[1], "FirstRun=0");
    EXPECT_EQ(GroupLines("GlobalSettings").size(), 84u);
}

TEST_F(ConfigFileTest, ClearOfLastOverrideRemovesItsGroupAndKeepsThePath)
{
    // W1 has one override and W2 two. Clearing WeekendDays in both empties only W1, which
    // separates removing a key from removing its group.
    Open("[OverriddenSettings/SkinA/W1]\nWeekendDays=3\n[OverriddenSettings/SkinA/W2]\n"
         "WeekendDays=4\nFontScale=90\n");
    CConfig config(false);
    config.Load(true);
    // Shows that Load took the override from the file; without this, the later check that it is
    // gone could pass for a value that was never there.
    ASSERT_TRUE(config.WeekendDays.HasValue("SkinA", "W1"));
    wxConfigBase* file = wxConfigBase::Get();
    // The current path belongs to the global object and is shared by all its users. An unrelated
    // path makes it visible if Clear moves to its own group and does not come back.
    file->SetPath("/Some/Where");
    config.WeekendDays.Clear("SkinA", "W1");
    config.WeekendDays.Clear("SkinA", "W2");
    config.WeekendDays.Clear("SkinA", "W9");   // none: nothing happens
    config.WeekendDays.Clear("SkinA", "");
    EXPECT_EQ(file->GetPath(), "/Some/Where");
    // The group names below are relative, so they are looked up from the current path; from
    // /Some/Where neither group would be found.
    file->SetPath("/");
    // The file object has lost the group already, before any Save.
    EXPECT_FALSE(file->HasGroup("OverriddenSettings/SkinA/W1"));
    EXPECT_TRUE(file->HasGroup("OverriddenSettings/SkinA/W2"));
    EXPECT_FALSE(config.WeekendDays.HasValue("SkinA", "W1"));
    config.Save(true);
    // Checks that saving does not write the group back from memory. The header is searched for
    // directly, since GroupLines returns an empty list for a missing group and for an empty one
    // alike.
    EXPECT_EQ(FileText().find("[OverriddenSettings/SkinA/W1]"), std::string::npos) << FileText();
    EXPECT_EQ(GroupLines("OverriddenSettings/SkinA/W2"), (std::vector<std::string>{"FontScale=90"}));
}

TEST_F(ConfigFileTest, ReadingFallsBackAsEachKindDefines)
{
    // One case for each way of reading: a valid value that differs from the default, a text where
    // a number belongs, a number with spaces around it, an override, and a number too large for an
    // int.
    Open("[DefaultSettings]\nAddYears=0\nWeekendDays=lots\nFontScale= 120 \n"
         "[OverriddenSettings/S/W]\nShowTooltips=0\n"
         "[GlobalSettings]\nMaxAlarmWidth=99999999999\n");
    CConfig config(false);
    config.SnapDistance.Set("", "", 33);   // missing from the file: back to the default
    config.MaxTooltipWidth = 77;           // a global setting keeps its value when missing
    // ReadAll reads from the current path and stores under the names it is given, so the path and
    // the two arguments must be set to match before each call.
    wxConfigBase::Get()->SetPath("/DefaultSettings");
    config.ReadAll("", "");
    // The 33 set above is gone: a per-window setting missing from the default group returns to its
    // default of 10.
    EXPECT_EQ(config.SnapDistance.Get("", ""), 10);
    EXPECT_FALSE(config.AddYears.Get("", ""));
    // "lots" is not a number, so the default 65 is used.
    EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
    EXPECT_EQ(config.FontScale.Get("", ""), 120);
    wxConfigBase::Get()->SetPath("/OverriddenSettings/S/W");
    // Only keys present in the group become overrides. ShowTooltips=0 makes one, while FontScale
    // makes none and goes on using the 120 of the default section.
    config.ReadAll("S", "W");
    EXPECT_TRUE(config.ShowTooltips.HasValue("S", "W"));
    EXPECT_FALSE(config.ShowTooltips.Get("S", "W"));
    EXPECT_FALSE(config.FontScale.HasValue("S", "W"));   // key not in the group
    wxConfigBase::Get()->SetPath("/GlobalSettings");
    config.MaxTooltipWidth.Read();
    config.MaxAlarmWidth.Read();
    // The opposite of SnapDistance: a missing global key leaves the value in memory as it was, 77
    // rather than the default 400.
    EXPECT_EQ(config.MaxTooltipWidth, 77);
    EXPECT_EQ(config.MaxAlarmWidth, 400);   // beyond int: the fallback
    wxConfigBase::Get()->SetPath("/");
}

// The toolkit's configuration takes "/" as the separator between groups, so a name that contains
// one would be split into nested groups unless it is stored in another form. Each kind of name
// that ends up in a path is written, reopened and read back.
TEST_F(ConfigFileTest, NamesWithSlashesStayInOneGroup)
{
    Open("");
    {
        CConfig config(false);
        config.WeekendDays.Set("My/Skin", "Win/1", 3);
        config.DoNotShowDialogs.Set("DoNotShowDialog", "Ask/Again", true);
        config.Save(true);
        // Templates, columns and the variable are added after Save(true), so they have to reach
        // the file without another Save call. Ownership of the template passes to config, and t is
        // empty after the move.
        auto t = std::make_unique<ComponentTemplate>();
        t->name = "Call w/ client";
        t->summary = "Call";
        config.AddTemplate(std::move(t), false);
        config.GetManagerColumns(false).push_back(std::make_unique<ManagerColumn>());
        config.GetManagerColumns(false).back()->name = "Start/End";
        config.WriteManagerColumns();
        config.WriteVariable("My/Skin", "Win/1", "a/b", "v");
        config.Flush();
    }
    // Closes the object and parses the file again, so the checks below see what was stored on disk
    // and not what was still in memory.
    Reopen();
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.WeekendDays.Get("My/Skin", "Win/1"), 3);
    EXPECT_TRUE(config.DoNotShowDialogs.Get("DoNotShowDialog", "Ask/Again"));
    // Templates are found under the lower-case name, while the name field keeps its capital C. The
    // count is asserted first because operator[] would insert a null pointer for a missing key and
    // the next line would follow it.
    ASSERT_EQ(config.GetTemplates(false).count("call w/ client"), 1u);
    EXPECT_EQ(config.GetTemplates(false)["call w/ client"]->name, "Call w/ client");
    EXPECT_EQ(config.GetTemplates(false)["call w/ client"]->summary, "Call");
    ASSERT_EQ(config.GetManagerColumns(false).size(), 1u);
    EXPECT_EQ(config.GetManagerColumns(false)[0]->name, "Start/End");
    EXPECT_EQ(config.ReadVariable("My/Skin", "Win/1", "a/b"), "v");
    // Reading back correctly is not enough, as nested groups could give the same values. A raw
    // slash in the skin name would show as a header beginning with this text, and the next check
    // does the same for the template name.
    EXPECT_EQ(FileText().find("[OverriddenSettings/My/"), std::string::npos) << FileText();
    EXPECT_EQ(FileText().find("[Templates/Event/Call w/"), std::string::npos);
}
