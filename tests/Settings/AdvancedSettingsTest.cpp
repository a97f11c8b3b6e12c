// The settings behind the options dialog's Advanced page: which rows exist with what they show,
// what confirming them stores, and the bare format texts the format choices give back.
#include <map>

#include <wx/config.h>

#include "Application/Settings/AdvancedSettings.h"
#include "Application/Settings/Config.h"
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "TestArrays.h"

namespace
{
// The platform's support bits with and without fading.
constexpr int kFading = 0xEF;
constexpr int kNoFading = 0x6F;

const AdvancedSettingRow* Row(const CAdvancedRowArray& rows, const wxString& key)
{
    for (const AdvancedSettingRow& row : rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

// The values the rows show, to be changed by a test before they are applied.
std::vector<AdvancedValue> Shown(const CAdvancedRowArray& rows)
{
    std::vector<AdvancedValue> values;
    for (const AdvancedSettingRow& row : rows)
        values.push_back(row.value);
    return values;
}

AdvancedValue& ValueOf(const CAdvancedRowArray& rows, std::vector<AdvancedValue>& values, const wxString& key)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key)
            return values[i];
    ADD_FAILURE() << "no row for " << key;
    static AdvancedValue none;
    return none;
}
}   // namespace

TEST(TrimFormatString, Cases)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"Default", ""},
        {"%H:%M (e.g. \"15:42\")", "%H:%M"},
        {"%I:%M %p (e.g. \"01:42 pm\")", "%I:%M %p"},          // "%M (" is not there, "%p (" is
        {"%Y-%m-%d (e.g. \"2012-04-21\")", "%Y-%m-%d"},        // found through "%d ("
        {"%d.%m.%Y (e.g. \"21.04.2012\")", "%d.%m.%Y"},        // "%Y (" decides
        {"%A %#m/%d/%Y (e.g. \"Monday 4/21/2012\")", "%A %#m/%d/%Y"},
        {"%H:%M (local)", "%H:%M"},
        {"  %H.%M Default  ", "  %H.%M"},                      // leading blanks stay
        {"%d (x) %Y (y)", "%d (x) %Y"},                        // "%Y (" before "%d (" in the order
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.out), CAdvancedSettings::TrimFormatString(c.in)) << c.in;
}

class AdvancedSettingsTest : public ConfigFileTest
{
protected:
    void SetUp() override { Open(""); }
    void TearDown() override
    {
        CConfig::SetPasswordCodec(nullptr, nullptr);
        ConfigFileTest::TearDown();
    }
};

// Every row has its setting, label, type and default; 112 rows in ten headings with fading,
// two fewer without; the transparency row offers the three modes; an empty format shows
// "Default" without the setting changing.
TEST_F(AdvancedSettingsTest, RowsListEverySettingWithTypeAndDefault)
{
    CConfig config(false);
    config.ScheduleEndHour.Set("Skin", "Main", 20);   // an override is not the row's value
    const CAdvancedRowArray rows = CAdvancedSettings::Build(config, wxArrayString(), kFading);
    int headings = 0, settings = 0;
    for (const AdvancedSettingRow& row : rows)
    {
        if (row.kind == ADVANCED_CATEGORY)
        {
            ++headings;
            continue;
        }
        ++settings;
        EXPECT_NE(nullptr, row.setting) << row.key;
        EXPECT_FALSE(row.label.empty()) << row.key;
        EXPECT_FALSE(row.typeText.empty()) << row.key;
        EXPECT_FALSE(row.defaultText.empty()) << row.key;
        EXPECT_TRUE(CAdvancedSettings::Describe(row).StartsWith(row.key + ": ")) << row.key;
    }
    EXPECT_EQ(10, headings);
    EXPECT_EQ(112, settings);
    EXPECT_EQ(ADVANCED_CATEGORY, rows.front().kind);

    const struct
    {
        const char* key;
        eAdvancedKind kind;
        const char* name;
        const char* defaultText;
    } samples[] = {
        {"TimeFormat", ADVANCED_EDIT_ENUM, "Time format", "Default"},
        {"WeekendDays", ADVANCED_FLAGS, "Weekend days", "Sunday,Saturday"},
        {"CustomizedEvent", ADVANCED_CUSTOMIZE, "CustomizeEvent", "empty"},
        {"CustomizedTodo", ADVANCED_CUSTOMIZE, "CustomizeTodo", "empty"},
        {"ProxyPassword", ADVANCED_PASSWORD, "Proxy password", "empty"},
        {"ScheduleEndHour", ADVANCED_INT, "Last shown hour", "24"},
        {"SaveWindowPosition", ADVANCED_ENUM, "Save window position", "Per resolution"},
        {"CustomCategoryIconPath", ADVANCED_FOLDER, "Custom category icon path", "empty"},
    };
    for (const auto& s : samples)
    {
        const AdvancedSettingRow* row = Row(rows, s.key);
        ASSERT_NE(nullptr, row) << s.key;
        EXPECT_EQ(s.kind, row->kind) << s.key;
        EXPECT_EQ(wxString(s.name), row->name) << s.key;
        EXPECT_EQ(wxString(s.defaultText), row->defaultText) << s.key;
    }
    EXPECT_EQ(24, Row(rows, "ScheduleEndHour")->value.i);
    EXPECT_EQ("Default", Row(rows, "TimeFormat")->value.text);
    EXPECT_EQ("", config.TimeFormat.GetValue()) << "showing \"Default\" changes no setting";
    EXPECT_EQ(Strings({"Copy", "Region", "Native"}), Row(rows, "TransparencyType")->choiceLabels);

    const CAdvancedRowArray without = CAdvancedSettings::Build(config, wxArrayString(), kNoFading);
    EXPECT_EQ(rows.size() - 2, without.size());
    EXPECT_EQ(nullptr, Row(without, "FadeDuration"));
    EXPECT_EQ(nullptr, Row(without, "TooltipFadeDuration"));
    EXPECT_EQ(nullptr, Row(CAdvancedSettings::Build(config, wxArrayString(), kFading & ~0x06), "TransparencyType"))
        << "one mode alone is no choice";
}

// Confirming without a change stores nothing, even where a row shows a value in another
// form (an empty format, a flags value of -1, a language no skin offers).
TEST_F(AdvancedSettingsTest, UnchangedRowsStoreNothing)
{
    CConfig config(false);
    config.TooltipTodoItems = -1;
    config.SkinLanguage = "Klingon";
    config.SnoozeTimes = "5;;10";
    const CAdvancedRowArray rows = CAdvancedSettings::Build(config, Strings({"fr", "de", "fr"}), kFading);
    std::map<wxString, wxString> before;
    for (const auto* list : {&config.GetWindowConfigs(), &config.GetGlobalConfigs()})
        for (CConfigBase* setting : *list)
            before[setting->GetName()] = setting->GetValueText();
    EXPECT_EQ(Strings({"Default", "de", "fr"}), Row(rows, "SkinLanguage")->choiceLabels);
    EXPECT_EQ(0, Row(rows, "SkinLanguage")->value.i);

    EXPECT_TRUE(CAdvancedSettings::Apply(config, rows, Shown(rows), CStringMap()).empty());
    for (const auto* list : {&config.GetWindowConfigs(), &config.GetGlobalConfigs()})
        for (CConfigBase* setting : *list)
            EXPECT_EQ(before[setting->GetName()], setting->GetValueText()) << setting->GetName();
}

// Each change is stored as its row's kind says; a per-window setting changes its value for
// every window and keeps its overrides.
TEST_F(AdvancedSettingsTest, ChangedRowsAreStored)
{
    CConfig config(false);
    auto event = std::make_unique<ComponentTemplate>();
    event->name = "Meeting";
    config.AddTemplate(std::move(event), false);
    config.ShowTooltips.Set("Skin", "Main", false);
    const CAdvancedRowArray rows = CAdvancedSettings::Build(config, Strings({"de", "fr"}), kFading);
    std::vector<AdvancedValue> values = Shown(rows);
    ValueOf(rows, values, "TimeFormat").text = "%I:%M %p (e.g. \"01:42 pm\")";
    ValueOf(rows, values, "TodoListHeaderFormat").text = "%A %Y-%m-%d (e.g. \"Monday 2012-04-21\")";
    ValueOf(rows, values, "ShowTooltips").b = false;
    ValueOf(rows, values, "WeekendDays").i = 1 | 128;
    ValueOf(rows, values, "SkinLanguage").i = 2;
    ValueOf(rows, values, "DefaultEventTemplate").i = 1;
    ValueOf(rows, values, "DefaultCategories").list = Strings({"Geburtstag", "My own", " Work "});
    ValueOf(rows, values, "SnoozeTimes").list = Strings({"3", "15r"});
    ValueOf(rows, values, "ScheduleStartHour").i = 7;

    EXPECT_TRUE(CAdvancedSettings::Apply(config, rows, values, {{"Geburtstag", "Birthday"}}).empty());
    EXPECT_EQ("%I:%M %p", config.TimeFormat.GetValue());
    EXPECT_EQ("%A %Y-%m-%d", config.TodoListHeaderFormat.Get("", ""));
    EXPECT_FALSE(config.ShowTooltips.Get("", ""));
    EXPECT_FALSE(config.ShowTooltips.Get("Skin", "Main")) << "the override stays";
    EXPECT_EQ(1u, config.ShowTooltips.GetOverrideCount());
    EXPECT_EQ(129, config.WeekendDays.Get("", ""));
    EXPECT_EQ("fr", config.SkinLanguage.GetValue());
    EXPECT_EQ("Meeting", config.DefaultEventTemplate.GetValue());
    EXPECT_EQ("Birthday;My own;Work", config.DefaultCategories.GetValue());
    EXPECT_EQ("3;15r", config.SnoozeTimes.GetValue());
    EXPECT_EQ(7, config.ScheduleStartHour.Get("", ""));

    // Back to the first entries: "Default" and "<None>" store the empty text.
    const CAdvancedRowArray again = CAdvancedSettings::Build(config, Strings({"de", "fr"}), kFading);
    values = Shown(again);
    ValueOf(again, values, "SkinLanguage").i = 0;
    ValueOf(again, values, "DefaultEventTemplate").i = 0;
    ValueOf(again, values, "TimeFormat").text = "Default";
    ValueOf(again, values, "DefaultCategories").list.clear();
    EXPECT_TRUE(CAdvancedSettings::Apply(config, again, values, CStringMap()).empty());
    EXPECT_EQ("", config.SkinLanguage.GetValue());
    EXPECT_EQ("", config.DefaultEventTemplate.GetValue());
    EXPECT_EQ("", config.TimeFormat.GetValue());
    EXPECT_EQ("", config.DefaultCategories.GetValue());
}

// A value outside its row's type or range keeps the setting as it was and says why; the other
// rows are still stored.
TEST_F(AdvancedSettingsTest, RefusedValuesKeepTheOldOne)
{
    CConfig config(false);
    const CAdvancedRowArray rows = CAdvancedSettings::Build(config, wxArrayString(), kFading);
    const struct
    {
        const char* key;
        int number;
        std::vector<const char*> list;   // empty: the number is the value
        const char* reason;
    } cases[] = {
        {"ScheduleStartHour", 30, {}, "First shown hour: 30 is not between 0 and 23."},
        {"TimeSpanInEditor", 0, {}, "Time span in the editor: 0 is not between 1 and 60."},
        {"ProxyType", 7, {}, "Proxy type: the choice 7 does not exist."},
        {"TooltipEventItems", 8, {}, "Event fields in tooltip: 8 holds choices that do not exist."},
        {"SnoozeTimes", 0, {"5", "ten"}, "Snooze times (mins): \"ten\" is not a number of minutes"},
        {"DefaultCategories", 0, {"a;b"}, "Default categories: \"a;b\" must not hold a \";\"."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        std::map<wxString, wxString> before;
        for (const AdvancedSettingRow& row : rows)
            if (row.setting)
                before[row.key] = row.setting->GetValueText();
        std::vector<AdvancedValue> values = Shown(rows);
        AdvancedValue& value = ValueOf(rows, values, c.key);
        if (c.list.empty())
            value.i = c.number;
        else
        {
            value.list.clear();
            for (const char* entry : c.list)
                value.list.Add(entry);
        }
        ValueOf(rows, values, "SnapDistance").i = 33;   // a good value beside it
        CLogCapture log;
        const wxArrayString refused = CAdvancedSettings::Apply(config, rows, values, CStringMap());
        ASSERT_EQ(1u, refused.size());
        EXPECT_TRUE(refused[0].StartsWith(c.reason)) << refused[0];
        EXPECT_EQ(before[c.key], Row(rows, c.key)->setting->GetValueText());
        EXPECT_EQ(33, config.SnapDistance.Get("", ""));
        config.SnapDistance.Set("", "", 10);
    }
}

// The proxy password is shown in clear to its masked row only, stored only in its encoded form
// and never logged; an empty one stays empty.
TEST_F(AdvancedSettingsTest, ProxyPasswordIsStoredEncodedAndNeverLogged)
{
    CConfig::SetPasswordCodec(FakeEncode, FakeDecode);
    CConfig config(false);
    config.StoreProxyPassword("old-Pa55");
    const CAdvancedRowArray rows = CAdvancedSettings::Build(config, wxArrayString(), kFading);
    EXPECT_EQ("old-Pa55", Row(rows, "ProxyPassword")->value.text);
    EXPECT_EQ(wxString::npos, CAdvancedSettings::Describe(*Row(rows, "ProxyPassword")).find("Pa55"));

    std::vector<AdvancedValue> values = Shown(rows);
    ValueOf(rows, values, "ProxyPassword").text = "n3w-S3cret";
    ValueOf(rows, values, "ScheduleStartHour").i = 99;   // a refusal is logged beside it
    CLogCapture log;
    (void)CAdvancedSettings::Apply(config, rows, values, CStringMap());
    EXPECT_EQ("enc:Proxy:terc3S-w3n", config.ProxyPassword.GetValue());
    config.Save(true);
    log.Flush();
    EXPECT_EQ(wxString::npos, log.All().find("n3w-S3cret")) << log.All();
    EXPECT_EQ(std::string::npos, FileText().find("n3w-S3cret"));
    EXPECT_NE(std::string::npos, FileText().find("enc:Proxy:terc3S-w3n"));

    const CAdvancedRowArray again = CAdvancedSettings::Build(config, wxArrayString(), kFading);
    values = Shown(again);
    ValueOf(again, values, "ProxyPassword").text.clear();
    (void)CAdvancedSettings::Apply(config, again, values, CStringMap());
    EXPECT_EQ("", config.ProxyPassword.GetValue());
}
