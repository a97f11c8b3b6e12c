// The main settings file: loading, saving, the older keys, the lists and the small settings.
#include <cstdlib>
#include <set>

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Settings/Config.h"
#include "ConfigFixture.h"
#include "LogCapture.h"

namespace
{
// Records what loading and saving ask of the component store.
class CRecordingFactory : public CCalendarHandlerFactory
{
public:
    // The answer decides whether a load keeps the calendar. With a factory set, Load(false) drops
    // an entry refused here from GetCalendars(), so any plugin name but these two leads to a
    // skipped calendar.
    bool CreateHandler(const CalendarEntry& entry) override
    {
        // Handlers read their groups relative to the root.
        paths.push_back(wxConfigBase::Get()->GetPath());
        // Keeps a copy, so a test can still inspect the entry after Load() has returned. Refused
        // entries are recorded too, because this runs before the plugin is judged.
        created.push_back(entry);
        return entry.plugin == "iCalendar Format" || entry.plugin == "CalDAV Calendar";
    }
    // These names double as the top-level groups that hold per-calendar settings. SaveCalendars()
    // looks under them for the groups of removed calendars, which is why both kinds appear in the
    // file of that test.
    wxArrayString GetSourceTypeNames() override
    {
        wxArrayString names;
        names.Add("iCalendar Format");
        names.Add("Network Shared Calendar");
        return names;
    }
    // Tests the pointer for null and never dereferences it, so a test may pass any non-null
    // address as a handler.
    wxString GetSourceType(CCalendarHandler* handler) override
    {
        return handler ? "Network Shared Calendar" : "";
    }

    // Grows in step with paths: entry i was requested while the configuration stood at paths[i].
    std::vector<CalendarEntry> created;
    std::vector<wxString> paths;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
}   // namespace

// Load(false) runs here with no factory set, which works because an empty file lists no calendar
// to create a handler for.
TEST_F(ConfigFileTest, EmptyFileGivesDefaultsAndFirstRun)
{
    Open("");
    CConfig config(false);
    config.Load(false);
    EXPECT_TRUE(config.FirstRun);
    // No override exists for this skin and window, so Get() falls back to the default.
    EXPECT_EQ(config.WeekendDays.Get("S", "W"), 65);
    // A position of (-1, -1) means that nothing was stored, so callers have to tell it apart from
    // a real place on the screen. Sizes follow the same rule.
    EXPECT_EQ(config.GetDialogPosition("Dialog", "Never"), wxPoint(-1, -1));
    EXPECT_EQ(config.GetDialogSize("Dialog", "Never"), wxSize(-1, -1));
    EXPECT_EQ(config.GetSnoozeValues().size(), 10u);
    EXPECT_EQ(config.GetCategories().size(), 34u);
    EXPECT_EQ(config.GetCategories().count("Medical"), 1u);
    EXPECT_TRUE(config.GetCalendars().empty());
}

// An older key holds milliseconds and wins over its newer counterpart in seconds. The division
// drops the remainder: 2500 becomes 2 although TrayShowDurationSecs says 7, and 999 becomes 0.
// ResumeDelaySecs has no older key beside it and stays 8.
TEST_F(ConfigFileTest, OlderMillisecondKeysAreMigratedAndRemovedBySave)
{
    Open("[GlobalSettings]\nTrayShowDuration=2500\nTrayShowDurationSecs=7\nStartupDelay=999\n"
         "ResumeDelaySecs=8\n");
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.TrayShowDurationSecs, 2);
    EXPECT_EQ(config.StartupDelaySecs, 0);
    EXPECT_EQ(config.ResumeDelaySecs, 8);
    config.Save(true);
    const std::vector<std::string> lines = GroupLines("GlobalSettings");
    // The set makes the check independent of the order in which the keys are written.
    const std::set<std::string> global(lines.begin(), lines.end());
    EXPECT_EQ(global.count("TrayShowDurationSecs=2"), 1u);
    EXPECT_EQ(global.count("StartupDelaySecs=0"), 1u);
    for (const std::string& line : lines)
    {
        // rfind() with position 0 can match at the start of the line and nowhere else, so this is
        // a prefix test. The "=" belongs to the prefix: without it the new key
        // TrayShowDurationSecs would match as well.
        EXPECT_NE(line.rfind("TrayShowDuration=", 0), 0u);
        EXPECT_NE(line.rfind("StartupDelay=", 0), 0u);
    }
}

// No value of the settings file is expanded: "$NAME" stays text, in a format, a path or a
// password alike (an expanded path was saved back expanded anyway, and a script could read
// the environment through it).
TEST_F(ConfigFileTest, ValuesAreReadAsStoredWithoutEnvironmentVariables)
{
    // The variable has to exist, since a reader that expands may leave an undefined name as it
    // stands and the test would then pass for the wrong reason.
    setenv("TOSK_CONFIG_TEST", "expanded", 1);
    Open("[DefaultSettings]\nEventListHeaderFormat=$TOSK_CONFIG_TEST %A\nFontFace=$TOSK_CONFIG_TEST\n"
         "[OverriddenSettings/S/W]\nTodoListHeaderFormat=${TOSK_CONFIG_TEST}\n"
         "[GlobalSettings]\nDateFormat=$TOSK_CONFIG_TEST %d\nTimeFormat=$TOSK_CONFIG_TEST\n"
         "TooltipFormat=$TOSK_CONFIG_TEST\nDefaultAlarmFile=$TOSK_CONFIG_TEST/alarm.wav\n"
         "ProxyPassword=pa$TOSK_CONFIG_TEST\n");
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.EventListHeaderFormat.Get("", ""), "$TOSK_CONFIG_TEST %A");
    EXPECT_EQ(config.TodoListHeaderFormat.Get("S", "W"), "${TOSK_CONFIG_TEST}");
    EXPECT_EQ(config.DateFormat.GetValue(), "$TOSK_CONFIG_TEST %d");
    EXPECT_EQ(config.TimeFormat.GetValue(), "$TOSK_CONFIG_TEST");
    EXPECT_EQ(config.TooltipFormat.GetValue(), "$TOSK_CONFIG_TEST");
    EXPECT_EQ(config.FontFace.Get("", ""), "$TOSK_CONFIG_TEST");
    EXPECT_EQ(config.DefaultAlarmFile.GetValue(), "$TOSK_CONFIG_TEST/alarm.wav");
    EXPECT_EQ(config.ProxyPassword.GetValue(), "pa$TOSK_CONFIG_TEST");
    // wxConfigBase expands variables by default, so this flag must have been switched off on the
    // shared object. Reads made directly through wxConfigBase::Get() depend on it too.
    EXPECT_FALSE(wxConfigBase::Get()->IsExpandingEnvVars());
    config.Save(true);
    Reopen();
    // A second object loads the reopened file, so the value compared below comes from what was
    // saved and not from the members of the first object.
    CConfig reread(false);
    reread.Load(true);
    EXPECT_EQ(reread.DefaultAlarmFile.GetValue(), "$TOSK_CONFIG_TEST/alarm.wav") << "the save keeps the text";
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // for the tests that run later.
    unsetenv("TOSK_CONFIG_TEST");
}

// Count rules the list, not the groups present. Without a factory, Load(true) gives three names,
// two of them empty. With one, Load(false) asks for three handlers and keeps the calendars that
// were accepted.
TEST_F(ConfigFileTest, CalendarCountBeyondItsGroupsListsEmptyNames)
{
    Open("[Calendars]\nCount=3\n[Calendars/Calendar1]\nName=Work\nPlugin=iCalendar Format\n"
         "Enabled=0\nReadOnly=1\nSuppressAlarms=1\nDefaultAlarm=-PT5M\nVisualCategory=Blue\n"
         "TimeOffset=-30\nTimeZone=Europe/Helsinki\n");
    {
        CConfig config(false);
        config.Load(true);
        // The array constructor takes a length and a pointer to the first string. The temporary
        // vector lives until the end of the full expression, long enough for the strings to be
        // copied.
        EXPECT_EQ(config.GetCalendars(), wxArrayString(3, std::vector<wxString>{"Work", "", ""}.data()));
    }
    CLogCapture log;
    CRecordingFactory factory;
    CConfig config(false);
    // The factory must be set before Load(false), which calls it. It is also declared before
    // config, so it is destroyed after it.
    config.SetCalendarHandlerFactory(&factory);
    config.Load(false);
    // An assertion rather than an expectation, because the lines below index into the vector and
    // must not run if it is shorter.
    ASSERT_EQ(factory.created.size(), 3u);
    const CalendarEntry& work = factory.created[0];
    EXPECT_EQ(work.name, "Work");
    EXPECT_FALSE(work.enabled);
    EXPECT_TRUE(work.readonly);
    EXPECT_TRUE(work.suppressAlarms);
    EXPECT_EQ(work.defaultAlarm, "-PT5M");
    EXPECT_EQ(work.visualCategory, "Blue");
    EXPECT_EQ(work.timeOffset, -30);
    EXPECT_EQ(work.timeZone, "Europe/Helsinki");
    EXPECT_TRUE(factory.created[1].enabled);   // fresh defaults for a missing group
    for (const wxString& path : factory.paths)
        EXPECT_EQ(path, "");
    // Both nameless entries were refused, so the list shrinks from three names to one, and each
    // refusal leaves its own warning in the log.
    EXPECT_EQ(config.GetCalendars(), wxArrayString(1, std::vector<wxString>{"Work"}.data()));
    log.Flush();
    EXPECT_EQ(log.Count("Unable to create handler for \"\""), 2);
}

// One refused calendar must not end the loop: A is skipped, while B and C after it still load and
// keep their order.
TEST_F(ConfigFileTest, UnknownSourceTypeIsSkippedAndTheRestLoads)
{
    Open("[Calendars]\nCount=3\n[Calendars/Calendar1]\nName=A\nPlugin=No Such Type\n"
         "[Calendars/Calendar2]\nName=B\nPlugin=CalDAV Calendar\n[Calendars/Calendar3]\nName=C\n"
         "Plugin=iCalendar Format\n");
    CLogCapture log;
    CRecordingFactory factory;
    CConfig config(false);
    config.SetCalendarHandlerFactory(&factory);
    config.Load(false);
    EXPECT_EQ(config.GetCalendars(), wxArrayString(2, std::vector<wxString>{"B", "C"}.data()));
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: Unable to create handler for \"A\""));
    // A refusal changes the list in memory alone. The group stays in the file, so the settings of
    // the calendar are not lost by loading.
    EXPECT_TRUE(wxConfigBase::Get()->HasGroup("/Calendars/Calendar1"));
}

// No Load() comes first: EnableCalendar() finds the name among the groups of the file itself. The
// comparison respects case, so "work" does not reach "Work", and an unknown name changes nothing.
TEST_F(ConfigFileTest, EnableCalendarWritesOnlyTheExactName)
{
    Open("[Calendars]\nCount=2\n[Calendars/Calendar1]\nName=Home\n[Calendars/Calendar2]\n"
         "Name=Work\nEnabled=1\n");
    CConfig config(false);
    config.EnableCalendar("work", false);
    config.EnableCalendar("Nobody", false);
    config.Flush();
    // Checked before the matching call below, so that an "Enabled=0" written for either wrong name
    // would show up here.
    EXPECT_FALSE(Contains(FileText(), "Enabled=0"));
    config.EnableCalendar("Work", false);
    config.Flush();
    // The existing key is changed in place. The neighbouring calendar, which had no Enabled key,
    // does not gain one.
    EXPECT_EQ(GroupLines("Calendars/Calendar2"), (std::vector<std::string>{"Name=Work", "Enabled=0"}));
    EXPECT_EQ(GroupLines("Calendars/Calendar1"), (std::vector<std::string>{"Name=Home"}));
}

// SaveCalendars() compares the names loaded earlier with the new list. A name that is gone loses
// its group under each source type, so "Old" disappears from two places. The Load() before it is
// therefore needed: without the old names there is nothing to compare.
TEST_F(ConfigFileTest, SaveCalendarsRewritesTheListAndDropsRemovedCalendarsSettings)
{
    Open("[Calendars]\nCount=4\n[Calendars/Calendar1]\nName=Old\nPlugin=iCalendar Format\n"
         "[Calendars/Calendar2]\nName=Kept\nPlugin=iCalendar Format\n"
         "[Calendars/Calendar3]\nName=Shared\nPlugin=Network Shared Calendar\n"
         "[iCalendar Format/Old]\nFile=a.ics\n[Network Shared Calendar/Old]\nUrl=x\n"
         "[iCalendar Format/Kept]\nFile=b.ics\n[iCalendar Format]\nShared=1\n");
    CRecordingFactory factory;
    CConfig config(false);
    config.SetCalendarHandlerFactory(&factory);
    // Count is 4 but there are three calendar groups, hence the empty name. It matters because a
    // delete path built from an empty name could address the whole source type group, together
    // with the settings of the calendars that stay.
    config.Load(true);   // Old, Kept, Shared and one empty name
    CCalendarArray items;
    items.push_back(std::make_unique<CalendarItem>());
    items.back()->name = "KEPT";   // matches without regard to case
    items.back()->enabled = false;
    items.back()->timeOffset = 60;
    items.push_back(std::make_unique<CalendarItem>());
    items.back()->name = "Shared";
    // The non-null pointer makes the factory answer "Network Shared Calendar", which ends up as
    // the Plugin of this item. The item before it has no handler and is still written with a
    // plugin name, not with the empty answer.
    items.back()->handler = reinterpret_cast<CCalendarHandler*>(&factory);   // never used as one
    config.SaveCalendars(items);
    config.Flush();
    wxConfigBase* file = wxConfigBase::Get();
    EXPECT_FALSE(file->HasGroup("/iCalendar Format/Old"));
    EXPECT_FALSE(file->HasGroup("/Network Shared Calendar/Old"));
    EXPECT_TRUE(file->HasGroup("/iCalendar Format/Kept"));
    EXPECT_TRUE(file->HasEntry("/iCalendar Format/Shared"));   // the empty name deleted nothing
    EXPECT_EQ(GroupLines("Calendars"), (std::vector<std::string>{"Count=2"}));
    // Groups are numbered by place in the new list, so the second calendar of the old file becomes
    // Calendar1. The name takes its new spelling, and keys that were absent before are written
    // with their defaults.
    EXPECT_EQ(GroupLines("Calendars/Calendar1"),
              (std::vector<std::string>{"Name=KEPT", "Plugin=iCalendar Format", "Enabled=0",
                                        "ReadOnly=0", "SuppressAlarms=0", "DefaultAlarm=",
                                        "VisualCategory=", "TimeOffset=60", "TimeZone="}));
    EXPECT_EQ(GroupLines("Calendars/Calendar2")[1], "Plugin=Network Shared Calendar");
    // Two calendars remain, so the third group of the longer old list has to go as well, or it
    // would linger beyond Count.
    EXPECT_FALSE(file->HasGroup("/Calendars/Calendar3"));
}

TEST_F(ConfigFileTest, RemovedCalendarWithASlashInItsNameLosesItsGroup)
{
    // A handler writes a "/" of its name escaped, so the name stays one group.
    Open("[Calendars]\nCount=2\n[Calendars/Calendar1]\nName=Work/Home\nPlugin=iCalendar Format\n"
         "[Calendars/Calendar2]\nName=Work\nPlugin=iCalendar Format\n"
         "[iCalendar Format/Work_#FS#_Home]\nFile=wh.ics\n[iCalendar Format/Work]\nFile=w.ics\n");
    CRecordingFactory factory;
    CConfig config(false);
    config.SetCalendarHandlerFactory(&factory);
    config.Load(true);
    CCalendarArray items;
    items.push_back(std::make_unique<CalendarItem>());
    items.back()->name = "Work";
    config.SaveCalendars(items);
    config.Flush();
    // In a configuration path a plain "/" separates groups, so deleting by the raw name would look
    // for a group Home inside Work and miss the escaped one.
    EXPECT_FALSE(Contains(FileText(), "Work_#FS#_Home")) << FileText();
    EXPECT_FALSE(Contains(FileText(), "wh.ics")) << FileText();
    // "Work" is a prefix of the removed name and a calendar of its own, so its settings must come
    // through untouched.
    EXPECT_EQ(GroupLines("iCalendar Format/Work"), (std::vector<std::string>{"File=w.ics"}));
}

// The two lists behave differently on saving. SaveHotkeys() changes the stored list and leaves
// GetHotkeys() as loaded, while SaveActiveSkins() also replaces the list in memory and flushes.
TEST_F(ConfigFileTest, HotkeysAndActiveSkinsRoundTrip)
{
    Open("[Hotkeys]\nCount=2\n[Hotkeys/Hotkey1]\nKeyCode=65\nModifier=2\nFunction=OnA\n"
         "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Default\nName=Calendar\n");
    CConfig config(false);
    config.Load(true);
    ASSERT_EQ(config.GetHotkeys().size(), 2u);
    EXPECT_EQ(config.GetHotkeys()[0]->keyCode, 65);
    EXPECT_EQ(config.GetHotkeys()[0]->modifiers, 2);
    EXPECT_EQ(config.GetHotkeys()[0]->function, "OnA");
    // Count asks for two hotkeys but there is one group, so the second is filled with defaults.
    EXPECT_EQ(config.GetHotkeys()[1]->function, "");
    ASSERT_EQ(config.GetActiveSkins().size(), 1u);
    EXPECT_EQ(config.GetActiveSkins()[0]->skin, "Default");
    EXPECT_EQ(config.GetActiveSkins()[0]->window, "Calendar");

    CHotkeyArray hotkeys;
    hotkeys.push_back(std::make_unique<HotkeyDefinition>());
    hotkeys.back()->keyCode = 70;
    hotkeys.back()->function = "OnF";
    config.SaveHotkeys(hotkeys);
    EXPECT_EQ(config.GetHotkeys().size(), 2u);   // memory untouched
    CSkinConfigArray skins;
    for (const char* window : {"Calendar", "Todo"})
    {
        skins.push_back(std::make_unique<SkinConfig>());
        skins.back()->skin = "Glass";
        skins.back()->window = window;
    }
    // The hotkeys saved above reach the disk with this flush too. The checks of both lists below
    // read the file and rely on it.
    config.SaveActiveSkins(skins);   // flushes
    EXPECT_EQ(config.GetActiveSkins().size(), 2u);
    EXPECT_EQ(GroupLines("ActiveSkins/Window2"), (std::vector<std::string>{"Skin=Glass", "Name=Todo"}));
    EXPECT_EQ(GroupLines("Hotkeys"), (std::vector<std::string>{"Count=1"}));
    EXPECT_EQ(GroupLines("Hotkeys/Hotkey1"),
              (std::vector<std::string>{"KeyCode=70", "Modifier=0", "Function=OnF"}));
    EXPECT_TRUE(GroupLines("Hotkeys/Hotkey2").empty());
}

// The text is split at ";" and empty pieces are dropped. A trailing "r" marks a relative time, so
// "10r" gives 10 with the flag set, and a piece without a leading number, such as "x", counts as
// 0.
TEST_F(ConfigFileTest, SnoozeTimesSkipEmptyPiecesAndReadLeadingNumbers)
{
    Open("[GlobalSettings]\nSnoozeTimes=5;10r;;x\nDefaultCategories=Work;;work;Work; Home\n");
    CConfig config(false);
    config.Load(true);
    const CSnoozeTimeArray& snooze = config.GetSnoozeValues();
    ASSERT_EQ(snooze.size(), 3u);
    EXPECT_EQ(snooze[0]->value, 5);
    EXPECT_FALSE(snooze[0]->relative);
    EXPECT_EQ(snooze[1]->value, 10);
    EXPECT_TRUE(snooze[1]->relative);
    EXPECT_EQ(snooze[2]->value, 0);
    EXPECT_FALSE(snooze[2]->relative);
    // Categories form a set that respects case and does not trim: the second "Work" vanishes,
    // "work" stays beside "Work", and " Home" keeps its space.
    EXPECT_EQ(config.GetCategories(), (CStringSet{"Work", "work", " Home"}));
}

TEST_F(ConfigFileTest, DefaultSnoozeTimesGiveTenChoices)
{
    Open("");
    CConfig config(false);
    config.Load(true);
    // The values 1, 10 and 60 occur twice, once in each part of the list. The relative flag, set
    // from index 6 on, is what tells them apart.
    const int values[] = {1, 5, 10, 30, 60, 120, 0, 1, 10, 60};
    ASSERT_EQ(config.GetSnoozeValues().size(), 10u);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(config.GetSnoozeValues()[i]->value, values[i]);
        EXPECT_EQ(config.GetSnoozeValues()[i]->relative, i >= 6);
    }
}

// Columns are sorted by Pos, and equal values keep the order in which they were read: BStart with
// 0 comes first, then ASummary and CEnd, both with 2.
TEST_F(ConfigFileTest, ManagerColumnsAreOrderedByPosAndRewrittenInListOrder)
{
    // The toolkit lists groups by name: these names keep the file's order.
    Open("[ManagerColumns/Event/ASummary]\nSize=100\nType=1\nPos=2\n"
         "[ManagerColumns/Event/BStart]\nSize=50\nType=2\nPos=0\n"
         "[ManagerColumns/Event/CEnd]\nSize=60\nType=3\nPos=2\n"
         "[ManagerColumns/Todo/Due]\nSize=70\nPos=x\n");
    CConfig config(false);
    config.Load(true);
    const CManagerColumnsArray& events = config.GetManagerColumns(false);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->name, "BStart");
    EXPECT_EQ(events[1]->name, "ASummary");
    EXPECT_EQ(events[2]->name, "CEnd");
    EXPECT_EQ(events[2]->type, 3);
    ASSERT_EQ(config.GetManagerColumns(true).size(), 1u);
    // "x" is no number, so the position falls back to 0.
    EXPECT_EQ(config.GetManagerColumns(true)[0]->pos, 0);

    // These values are scrambled on purpose: WriteManagerColumns() ignores them and numbers the
    // columns by their index, so 5, 9 and 2 are written as 0, 1 and 2.
    events[0]->pos = 5;
    events[1]->pos = 9;
    events[2]->pos = 2;
    config.WriteManagerColumns();
    config.Flush();
    EXPECT_EQ(GroupLines("ManagerColumns/Event/BStart").back(), "Pos=0");
    EXPECT_EQ(GroupLines("ManagerColumns/Event/ASummary").back(), "Pos=1");
    EXPECT_EQ(GroupLines("ManagerColumns/Event/CEnd").back(), "Pos=2");
    // Both lists are written in one call. The Type that was absent and the unreadable Pos come out
    // as plain zeros.
    EXPECT_EQ(GroupLines("ManagerColumns/Todo/Due"),
              (std::vector<std::string>{"Size=70", "Type=0", "Pos=0"}));
}

// Templates are looked up by their name in lower case, while the group in the file and the
// displayed name keep the spelling they were given.
TEST_F(ConfigFileTest, TemplatesFollowTheCaseRules)
{
    Open("[Templates/Event/Meeting]\nName=Meeting\nSummary=Old\nAlarmCount=7\n"
         "[Templates/Event/Meeting/Alarm1]\nAlarmTime=5\n[Templates/Event/Meeting/Alarm2]\n"
         "[Templates/Event/Meeting/Alarm3]\n[Templates/Event/Meeting/Alarm4]\n"
         "[Templates/Event/Meeting/Alarm5]\n[Templates/Event/Meeting/Alarm6]\n"
         "[Templates/Event/Meeting/Alarm7]\n"
         "[Templates/Todo/b]\nName=b\n[Templates/Todo/C]\nName=C\n[Templates/Todo/a]\nName=a\n"
         "AlarmCount=-2\n");
    CLogCapture log;
    CConfig config(false);
    config.Load(true);
    ASSERT_EQ(config.GetTemplates(false).count("meeting"), 1u);
    // A plain pointer into an object the collection owns. Replacing the template further down
    // destroys that object, so the pointer must not be used after AddTemplate().
    const ComponentTemplate* meeting = config.GetTemplates(false)["meeting"].get();
    // AlarmCount says 7 and seven groups exist, but at most five alarms are read.
    EXPECT_EQ(meeting->alarmTimes.size(), 5u);
    EXPECT_EQ(meeting->alarmTimes[0], 5);
    // The second alarm group has no AlarmTime, so its default of 15 applies.
    EXPECT_EQ(meeting->alarmTimes[1], 15);
    EXPECT_EQ(meeting->startTime, -1);
    EXPECT_TRUE(meeting->busy);
    // The sort goes by character code, in which capitals come before small letters, so C precedes
    // a and b.
    EXPECT_EQ(config.GetTemplateArray(true), wxArrayString(3, std::vector<wxString>{"C", "a", "b"}.data()));
    // A negative AlarmCount counts as no alarms.
    EXPECT_TRUE(config.GetTemplates(true)["a"]->alarmTimes.empty());

    auto replacement = std::make_unique<ComponentTemplate>();
    replacement->name = "MEETING";
    replacement->summary = "New";
    replacement->alarmTimes.Add(10);   // alarm arrays of unequal length: no alarms written
    // "MEETING" and "Meeting" share one key, so this replaces the template. The old group goes
    // with its alarm subgroups, or the file would hold two templates that collide at the next
    // load.
    config.AddTemplate(std::move(replacement), false);
    ASSERT_EQ(config.GetTemplates(false).size(), 1u);
    EXPECT_EQ(config.GetTemplates(false)["meeting"]->summary, "New");
    config.Flush();
    const std::vector<std::string> group = GroupLines("Templates/Event/MEETING");
    ASSERT_EQ(group.size(), 26u) << FileText();
    EXPECT_EQ(group[0], "Name=MEETING");
    EXPECT_EQ(group[1], "Summary=New");
    EXPECT_FALSE(Contains(FileText(), "Summary=Old"));
    EXPECT_FALSE(Contains(FileText(), "Alarm1]"));

    // Drops the messages of the steps above, so that the warning found below must come from this
    // delete.
    log.Clear();
    config.DeleteTemplate("Nothing", true);
    log.Flush();
    // The message shows the name in lower case because it is converted before the lookup. That is
    // also how "B" finds the template b.
    EXPECT_TRUE(log.Contains("WARNING: No such template \"nothing\""));
    config.DeleteTemplate("B", true);
    // The file is read with no Flush() in between, so DeleteTemplate() has to write the change out
    // itself.
    EXPECT_FALSE(Contains(FileText(), "[Templates/Todo/b]"));
    EXPECT_EQ(config.GetTemplateArray(true).size(), 2u);
}

// An empty name would make the path end at Templates/Event, the parent of all event templates.
// AddTemplate() would then write its keys there, and DeleteTemplate() could remove the whole
// group, so both must turn it away.
TEST_F(ConfigFileTest, TemplateWithoutANameIsRefusedAndDeletesNothing)
{
    Open("[Templates/Event/Meeting]\nName=Meeting\n");
    CLogCapture log;
    CConfig config(false);
    config.Load(true);
    config.AddTemplate(std::make_unique<ComponentTemplate>(), false);
    config.DeleteTemplate("", false);
    config.Flush();
    EXPECT_EQ(config.GetTemplates(false).size(), 1u);
    EXPECT_EQ(GroupLines("Templates/Event/Meeting"), (std::vector<std::string>{"Name=Meeting"}));
    // GroupLines() on the parent shows that no template keys were written directly into it.
    EXPECT_TRUE(GroupLines("Templates/Event").empty());
    log.Flush();
    EXPECT_TRUE(log.Contains("A template needs a name"));
}

// Times, choices and files need equal lengths for the alarms to be written. Methods and no-sound
// flags may be shorter, in which case the later alarms go without those keys and read back as 0.
TEST_F(ConfigFileTest, TemplateWithAlarmsSurvivesASaveAndALoad)
{
    Open("");
    {
        CConfig config(false);
        auto t = std::make_unique<ComponentTemplate>();
        t->name = "Standup";
        t->startTime = 9 * 60;
        t->busy = false;
        t->weeklyDays = 31;
        for (int i = 0; i < 2; ++i)
        {
            t->alarmTimes.Add(10 + i);
            t->alarmChoises.Add(i);
            t->alarmFiles.Add(wxString::Format("a%i.wav", i));
        }
        t->alarmMethods.Add(1);   // only the first alarm has a method and a no-sound flag
        t->alarmNoSounds.Add(1);
        config.AddTemplate(std::move(t), true);
        config.Flush();
    }
    // The second alarm has three keys, not five, because index 1 lies past the end of the two
    // shorter arrays.
    EXPECT_EQ(GroupLines("Templates/Todo/Standup/Alarm2"),
              (std::vector<std::string>{"AlarmTime=11", "AlarmChoise=1", "AlarmFile=a1.wav"}));
    Reopen();
    CConfig config(false);
    config.Load(true);
    const ComponentTemplate* t = config.GetTemplates(true)["standup"].get();
    // Indexing with a key that is absent adds an empty pointer, so a template that failed to load
    // shows up here as null and stops the test before it is dereferenced.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->startTime, 540);
    EXPECT_FALSE(t->busy);
    EXPECT_EQ(t->weeklyDays, 31);
    ASSERT_EQ(t->alarmFiles.size(), 2u);
    EXPECT_EQ(t->alarmFiles[1], "a1.wav");
    EXPECT_EQ(t->alarmMethods[0], 1);
    EXPECT_EQ(t->alarmNoSounds[0], 1);
    EXPECT_EQ(t->alarmMethods[1], 0);
}

// A stored number is scaled by 2^24 when read: 3 * 16777216 = 50331648. A key that is absent gives
// -1, while a value that is no number, or one too large for 32 bits such as 99999999999, gives 0.
TEST_F(ConfigFileTest, CustomTaskPositions)
{
    Open("[CustomTodoPositions]\nabc_#FS#_def=3\nother=x\nbig=99999999999\n");
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.GetCustomTodoPosition("abc/def"), 50331648LL);
    // Trailing spaces of the identifier are ignored, and its "/" is looked up in the escaped form,
    // so both spellings reach the same entry.
    EXPECT_EQ(config.GetCustomTodoPosition("abc/def  "), 50331648LL);
    EXPECT_EQ(config.GetCustomTodoPosition("missing"), -1);
    EXPECT_EQ(config.GetCustomTodoPosition("other"), 0);
    EXPECT_EQ(config.GetCustomTodoPosition("big"), 0);
    config.Load(true);   // positions survive the Clear of a load
    EXPECT_EQ(config.GetCustomTodoPositions().size(), 3u);
}

// An empty window name addresses the group of the skin itself, and a window has its own group
// below that one.
TEST_F(ConfigFileTest, SkinVariablesOfAWindowAndOfTheWholeSkin)
{
    Open("");
    CConfig config(false);
    config.WriteVariable("Glass", "", "Theme", "dark");
    config.WriteVariable("Glass", "Calendar", "Month", "$HOME");
    EXPECT_EQ(config.ReadVariable("Glass", "", "Theme"), "dark");
    // There is no fallback from a window to its skin: Theme is set for the whole skin, yet reading
    // it for the window gives an empty text.
    EXPECT_EQ(config.ReadVariable("Glass", "Calendar", "Theme"), "");
    EXPECT_EQ(config.ReadVariable("Glass", "Calendar", "Month"), "$HOME");
    EXPECT_EQ(config.ReadVariable("Other", "", "Theme"), "");
    // Reads and writes must leave the current path at the root, because other code opens its
    // groups relative to it.
    EXPECT_EQ(wxConfigBase::Get()->GetPath(), "");
    config.Flush();
    EXPECT_EQ(GroupLines("Variables/Glass"), (std::vector<std::string>{"Theme=dark"}));
    EXPECT_EQ(GroupLines("Variables/Glass/Calendar"), (std::vector<std::string>{"Month=$HOME"}));
}

// Dialog geometry and folders use the same two-part keys as skin and window overrides: "Dialog"
// and "Options" take the places of the skin and the window.
TEST_F(ConfigFileTest, DialogGeometryAndFoldersAreStoredAsOverrides)
{
    Open("");
    {
        CConfig config(false);
        config.SetDialogPosition("Dialog", "Options", wxPoint(10, 20));
        config.SetDialogSize("Dialog", "Options", wxSize(300, 200));
        config.SetDefaultPath("Attachment", "/data/files");
        // Comes after the explicit folder on purpose: SetDefaultPaths() fills in the kinds that
        // have no value yet and must leave the Attachment folder alone.
        config.SetDefaultPaths();
        EXPECT_EQ(config.GetDefaultPath("Attachment"), "/data/files");
        EXPECT_TRUE(config.DefaultPath.HasValue("Path", "AlarmFile"));
        EXPECT_TRUE(config.DefaultPath.HasValue("Path", "CalendarFile"));
        // The last argument selects one of two independent settings for the same window, so the
        // second call does not overwrite the first. A window without a stored value sorts
        // alphabetically.
        config.SetTodoListSorting("S", "Todo", TODOLIST_SORT_BY_PRIORITY, true);
        config.SetTodoListSorting("S", "Todo", TODOLIST_SORT_CUSTOM, false);
        config.Save(true);
    }
    EXPECT_EQ(GroupLines("OverriddenSettings/Dialog/Options"),
              (std::vector<std::string>{"WindowPositionX=10", "WindowPositionY=20",
                                        "WindowSizeX=300", "WindowSizeY=200"}));
    EXPECT_EQ(GroupLines("OverriddenSettings/Path/Attachment"),
              (std::vector<std::string>{"DefaultPath=/data/files"}));
    Reopen();
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.GetDialogPosition("Dialog", "Options"), wxPoint(10, 20));
    EXPECT_EQ(config.GetDialogSize("Dialog", "Options"), wxSize(300, 200));
    EXPECT_EQ(config.GetDialogPosition("Dialog", "Other"), wxPoint(-1, -1));
    EXPECT_EQ(config.GetTodoListSorting("S", "Todo", true), TODOLIST_SORT_BY_PRIORITY);
    EXPECT_EQ(config.GetTodoListSorting("S", "Todo", false), TODOLIST_SORT_CUSTOM);
    EXPECT_EQ(config.GetTodoListSorting("S", "Other", true), TODOLIST_SORT_ALPHABETICALLY);
}

// Save(false) just counts a request. SaveWhenSettled() compares that count with the one the caller
// remembered from the previous tick: 3 against 0 is noted, 4 against 3 is noted, 4 against 4 means
// that things are quiet and the file is written. The count then returns to 0.
TEST_F(ConfigFileTest, BurstOfSaveRequestsIsWrittenOnceAfterItSettles)
{
    Open("");
    CConfig config(false);
    int remembered = 0;
    EXPECT_FALSE(config.SaveWhenSettled(remembered));   // nothing pending
    config.WeekendDays.Set("", "", 1);
    config.Save(false);
    config.Save(false);
    config.Save(false);
    EXPECT_FALSE(config.SaveWhenSettled(remembered));   // notes 3
    EXPECT_EQ(remembered, 3);
    EXPECT_EQ(FileText(), "");
    config.Save(false);
    EXPECT_FALSE(config.SaveWhenSettled(remembered));   // still changing: notes 4
    EXPECT_EQ(FileText(), "");
    EXPECT_TRUE(config.SaveWhenSettled(remembered));    // unchanged for a tick: written
    EXPECT_EQ(config.GetSavePendingCount(), 0);
    EXPECT_TRUE(Contains(FileText(), "WeekendDays=1"));
    // With nothing pending the call must stay idle, even right after a save while the caller may
    // still hold an old count.
    EXPECT_FALSE(config.SaveWhenSettled(remembered));
    EXPECT_FALSE(config.SaveWhenSettled(remembered));
}

// Once SetIsQuitting() has been called, even Save(true) leaves the file alone. The count keeps
// growing, since no write resets it.
TEST_F(ConfigFileTest, AfterQuittingASaveIsOnlyCounted)
{
    Open("");
    CConfig config(false);
    config.SetIsQuitting();
    config.WeekendDays.Set("", "", 1);
    config.Save(true);
    config.Save(true);
    EXPECT_EQ(config.GetSavePendingCount(), 2);
    EXPECT_EQ(FileText(), "");
}

TEST_F(ConfigFileTest, ResetAllSettingsLeavesBothFilesEmpty)
{
    Open("[GlobalSettings]\nFirstRun=0\n");
    CTempDir::WriteFile(m_Dir.File("windows.ini"), "[Window]\nX=1\n");
    CConfig config(false);
    // The second file is found through this folder, so it must be set before ResetAllSettings() is
    // called.
    config.SetSettingsFolder(m_Dir.Path());
    config.Load(true);
    EXPECT_FALSE(config.FirstRun);
    config.ResetAllSettings();
    EXPECT_TRUE(config.FirstRun);
    EXPECT_TRUE(wxFileName::FileExists(Path()));
    EXPECT_EQ(FileText(), "");
    EXPECT_EQ(CTempDir::ReadFile(m_Dir.File("windows.ini")), "");
    // wxFileConfig writes unsaved changes when it is destroyed. Reading the file again after
    // Close() proves that the old settings are not brought back that way.
    Close();   // the file configuration writes nothing back
    EXPECT_EQ(FileText(), "");
}

// A bad value costs just that one setting: it falls back to its default, and the lines after it
// are still read. Negative and non-numeric counts give empty lists.
TEST_F(ConfigFileTest, DamagedFileLoadsAndTheNextSaveKeepsWhatItDidNotUnderstand)
{
    Open("[DefaultSettings]\nWeekendDays=abc\nFirstWeekday=3\nthis is no entry\nAddYears=yes\n"
         "FutureWindowKey=1\n[GlobalSettings]\nMaxTooltipWidth=12.5\nMaxAlarmWidth=321\n"
         "FutureGlobal=keep me\nTimeSpanInEditor=4\n[Unknown/Group]\nSomething=1\n[Broken\n"
         "[Calendars]\nCount=-4\n[Hotkeys]\nCount=x\n[globalsettings]\nShowTrayTip=2\n"
         "[ActiveSkins]\nCount=1\n"
         "[ActiveSkins/Window1]\nSkin=Glass\nNam");
    CLogCapture log;
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
    EXPECT_EQ(config.FirstWeekday.Get("", ""), 3);
    EXPECT_TRUE(config.AddYears.Get("", ""));
    // "12.5" is rejected as a whole rather than cut to 12, so the default applies.
    EXPECT_EQ(config.MaxTooltipWidth, 400);
    EXPECT_EQ(config.MaxAlarmWidth, 321);
    EXPECT_EQ(config.TimeSpanInEditor, 4);
    EXPECT_EQ(config.ShowTrayTip, 2);   // from the repeated group header
    EXPECT_TRUE(config.GetCalendars().empty());
    EXPECT_TRUE(config.GetHotkeys().empty());
    ASSERT_EQ(config.GetActiveSkins().size(), 1u);
    EXPECT_EQ(config.GetActiveSkins()[0]->skin, "Glass");
    // The file ends in the middle of a key, "Nam", so the skin entry loads with its window name
    // left empty.
    EXPECT_EQ(config.GetActiveSkins()[0]->window, "");
    log.Flush();
    EXPECT_TRUE(log.Contains("WeekendDays"));
    // Saving updates the known keys inside the configuration that was read, which is why foreign
    // keys and groups survive. The unreadable WeekendDays is the exception: its text is replaced
    // by the default in use.
    config.Save(true);
    const std::string text = FileText();
    EXPECT_TRUE(Contains(text, "FutureWindowKey=1"));
    EXPECT_TRUE(Contains(text, "FutureGlobal=keep me"));
    EXPECT_TRUE(Contains(text, "[Unknown/Group]\nSomething=1"));
    EXPECT_TRUE(Contains(text, "WeekendDays=65"));
    EXPECT_TRUE(Contains(text, "TimeSpanInEditor=4"));
}

// The list is filled up to Count even where groups are absent, so the number in the file would
// decide how much memory is taken. The cap of 10000 bounds it: one real name and 9999 empty ones.
// The warning quotes the number claimed.
TEST_F(ConfigFileTest, HugeListCountIsCappedInsteadOfExhaustingMemory)
{
    Open("[Calendars]\nCount=2000000000\n[Calendars/Calendar1]\nName=Work\n");
    CLogCapture log;
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.GetCalendars().size(), 10000u);
    EXPECT_EQ(config.GetCalendars()[0], "Work");
    log.Flush();
    EXPECT_TRUE(log.Contains("claims 2000000000 entries"));
}

TEST_F(ConfigFileTest, FailedWriteIsAnErrorAndKeepsTheSettings)
{
    // wxConfigBase::Set() returns the object it replaces without deleting it, so the one from the
    // fixture has to be closed first.
    Close();
    // A settings folder that does not exist: the temporary file cannot be made.
    wxConfigBase::Set(new wxFileConfig("", "", m_Dir.File("missing/furmxrccyz1.ini"), "",
                                       wxCONFIG_USE_LOCAL_FILE));
    CLogCapture log;
    CConfig config(false);
    config.WeekendDays.Set("S", "W", 3);
    config.Save(true);
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Flushing failed again."));
    EXPECT_EQ(config.WeekendDays.Get("S", "W"), 3);
    // The request counts as handled although the write failed, so SaveWhenSettled() will not try
    // again until something asks for another save. The value itself stays in memory.
    EXPECT_EQ(config.GetSavePendingCount(), 0);
    // Closing while the capture is still alive keeps the messages of any last attempt to write out
    // of the normal log.
    Close();
}

// Neither Save() nor Flush() is called by the test: SetRefreshStep() writes its one key straight
// to the file, without the other settings, and returns the path to the root.
TEST_F(ConfigFileTest, RefreshStepIsFlushedAtOnce)
{
    Open("");
    CConfig config(false);
    EXPECT_EQ(config.GetRefreshStep(), 0);
    config.SetRefreshStep(2);
    EXPECT_EQ(GroupLines("GlobalSettings"), (std::vector<std::string>{"RefreshStep=2"}));
    EXPECT_EQ(config.GetRefreshStep(), 2);
    EXPECT_EQ(wxConfigBase::Get()->GetPath(), "");
}

TEST_F(ConfigFileTest, LanguageByCanonicalNameWithNumberAsFallback)
{
    Open("[GlobalSettings]\nLanguageName=xx_NOWHERE\nLanguage=42\n");
    CConfig config(false);
    // The canonical name is tried first. "xx_NOWHERE" matches no language, so the number is used.
    // Both calls work on the file directly, without a Load().
    EXPECT_EQ(config.GetLanguage(), 42);
    config.SetLanguage(wxLANGUAGE_GERMAN);
    EXPECT_EQ(config.GetLanguage(), wxLANGUAGE_GERMAN);
    wxString name;
    wxConfigBase::Get()->Read("/GlobalSettings/LanguageName", &name);
    // wxLocale gives an empty name for a language it does not know, so the comparison below could
    // otherwise succeed with two empty texts.
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name, wxLocale::GetLanguageCanonicalName(wxLANGUAGE_GERMAN));
}

TEST_F(ConfigFileTest, ProxyPasswordIsStoredOnlyEncoded)
{
    Open("");
    // The codec is static and so shared by all CConfig objects. It has to be in place before the
    // password is stored and is taken out again at the end of the test.
    CConfig::SetPasswordCodec(FakeEncode, FakeDecode);
    CLogCapture log;
    {
        CConfig config(false);
        config.StoreProxyPassword("s3cret$HOME");
        EXPECT_EQ(config.RestoreProxyPassword(), "s3cret$HOME");
        config.Save(true);
    }
    EXPECT_FALSE(Contains(FileText(), "s3cret"));
    // The encoded text holds the password reversed, so a plain copy in the file could not hide
    // behind it. Its "$" also has to come through without being expanded.
    EXPECT_TRUE(Contains(FileText(), "ProxyPassword=enc:Proxy:EMOH$terc3s"));
    Reopen();
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.RestoreProxyPassword(), "s3cret$HOME");
    log.Flush();
    EXPECT_FALSE(log.All().Contains("s3cret"));
    // Without a codec the password is kept as it was given, which the last check shows.
    CConfig::SetPasswordCodec(nullptr, nullptr);
    config.StoreProxyPassword("plain");
    EXPECT_EQ(config.ProxyPassword.GetValue(), "plain");
}
