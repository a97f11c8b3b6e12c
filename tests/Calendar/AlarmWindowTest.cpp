// The alarm window in a real window: which alarms are due and sound, programs started from
// alarms, dismissing and snoozing, and the alarm list it shows with its rows and menu.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/menu.h>

#include "Application/Model/Util.h"
#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Windows/WindowImplGtk.h"
#include "ListFixture.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "TestSkin.h"

namespace
{
// Sound output that records instead of playing. A looping play gets " loop" added to its file
// name, so one string comparison checks both the file and the mode.
class CRecordedSound : public CSoundOutput
{
public:
    void Play(const wxString& strFilename, bool bLoop) override
    {
        m_Played.push_back(strFilename.ToStdString() + (bLoop ? " loop" : ""));
    }
    // Stops are only counted. The tests that check them take the count beforehand and compare,
    // since the window may have stopped the sound earlier for other reasons.
    void Stop() override { ++m_Stops; }

    std::vector<std::string> m_Played;
    int m_Stops = 0;
};

// Runs a real alarm window on a clock set by the tests, with sound and program starts recorded in
// m_Sound and m_Started. A typical test adds events, sets the clock past an alarm's time, calls
// Tick and then looks at the window, the records and the alarm file.
class AlarmWindowTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The persisted variables (the chosen alarm programs) go to a settings file of the test.
        delete wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("settings.ini")));
        // With events starting at 10:30 by default, alarms 15 or 20 minutes ahead ring at 10:15
        // and 10:10. Nothing of that kind is due yet at 10:00, and the tests move on to 10:16 to
        // make both due.
        m_Clock.Set(LocalTime(2026, 12, 23, 10, 0));
        // The output is shared by the whole program while m_Sound lives only as long as this
        // fixture, so the former one is kept and put back in TearDown.
        m_Previous = CWindowImplGtk::SetSoundOutput(&m_Sound);
        // Records the argument list and reports success without running anything. The lambda holds
        // this fixture's address, so TearDown must clear the hook before the fixture is gone.
        CWindowAlarm::c_StartProgram = [this](const wxArrayString& argv) {
            std::vector<std::string> args;
            for (const wxString& arg : argv)
                args.push_back(arg.ToStdString());
            m_Started.push_back(args);
            return true;
        };
        // The name matters: AddList gives its rows an appearance that refers to an element called
        // "font". Without a font in the skin the rows would have no text size for Inside and the
        // height test to work with.
        auto* font = new CElementFont("font");
        font->SetSize(10);
        ASSERT_TRUE(m_Skin.AddElement(font, true));
        m_Window = std::make_unique<CWindowAlarm>(&m_Skin);
        // The tests tick the window themselves, on the test clock; its own timer's ticks are
        // swallowed. One of them coming while a test waits for the window to fade out (which
        // takes seconds of pumping on a busy machine) would show again the alarms just
        // dismissed without acknowledgement.
        m_Window->Bind(wxEVT_TIMER, [](wxTimerEvent&) {}, CWindowAlarm::c_TimerId);
        // The width is fixed, and the height of -1 is left to the rows;
        // TheWindowTakesTheHeightOfItsRowsAndComesUpCentred depends on that. AddList spans its
        // list over the same 300 pixels.
        m_Window->SetDefaultWindowSize(wxSize(300, -1));
        m_Context.m_Alarm = m_Window.get();
        ASSERT_TRUE(m_Window->Create());
    }
    void TearDown() override
    {
        // The context gives up its pointer before the window is destroyed, so nothing can reach a
        // dead window through it. The window in turn goes while the recorder, the program hook and
        // the settings are still in place, in case closing it uses them.
        m_Context.m_Alarm = nullptr;
        m_Window.reset();
        CWindowImplGtk::SetSoundOutput(m_Previous);
        CWindowAlarm::c_StartProgram = nullptr;
        // Set returns the configuration that was installed, which the caller then owns. Deleting
        // it here frees the one made in SetUp and leaves no global pointer to the test's settings
        // file.
        delete wxConfigBase::Set(nullptr);
        ListFixture::TearDown();
    }

    // An event at 10:30 today (or at start) lasting 30 minutes, with the given alarms.
    void AddEvent(const std::string& uid, const std::string& summary, const std::vector<std::string>& alarms,
                  const std::string& start = "20261223T103000")
    {
        // Semicolons and commas are special in iCalendar text and need a backslash: "a;b" is
        // written as "a\;b". Backslashes and line breaks are not escaped here, so a summary passed
        // in must not contain them.
        std::string escaped;
        for (char c : summary)
            escaped += (c == ';' || c == ',') ? std::string("\\") + c : std::string(1, c);
        // Each string in alarms is the body of one VALARM, without its BEGIN and END lines. The
        // start has no zone, so it is local time like the test clock, and the default event runs
        // from 10:30 to 11:00.
        std::string lines = "UID:" + uid + "\nSUMMARY:" + escaped + "\nDTSTART:" + start + "\nDURATION:PT30M";
        for (const std::string& alarm : alarms)
            lines += "\nBEGIN:VALARM\n" + alarm + "\nEND:VALARM";
        // The flush makes the window extract the alarms again.
        StageAndFlush(Event(lines), Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    }
    // An alarm list in the window, with header and item templates drawn in the font.
    CItemListAlarm* AddList()
    {
        auto* list = new CItemListAlarm(&m_Skin, m_Window.get());
        list->SetID("alarms");
        list->Set("x1", "0");
        list->Set("y1", "0");
        list->Set("x2", "300");
        // Every row kind needs a template and an appearance of its own, both stored under the
        // kind's index. The IDs "header" and "item" are also the prefixes by which tests set row
        // properties, as in "header.color".
        for (size_t kind = 0; kind < ALARMLIST_ITEM_LAST; ++kind)
        {
            auto* row = new CItemGroupItem(&m_Skin, m_Window.get(), kind);
            row->SetID(kind == ALARMLIST_ITEM_HEADER ? "header" : "item");
            list->SetGroupItem(kind, row);
            auto* appearance = new AppearanceItem;
            appearance->element = "font";
            list->GetAppearance().AddAppearanceItem(static_cast<unsigned long>(kind), appearance);
        }
        m_Window->AddItem(list);
        return list;
    }
    static std::vector<std::string> Texts(CItemListAlarm* list)
    {
        // Headers and items are both rows and come out in the order shown. The invisible direction
        // marks are stripped because they would make a comparison with plain text fail although
        // the text looks the same.
        std::vector<std::string> texts;
        for (const auto& row : list->GetGroupItems())
            texts.push_back(CUtil::StripBidiControls(row->GetText()).utf8_string());
        return texts;
    }
    // A point inside the text of the list's row, in window coordinates.
    static wxPoint Inside(CItemListAlarm* list, size_t row)
    {
        // The text rectangle is relative to the list, so the list's own position is added. Two
        // pixels further in keeps the point off the edge. The row must exist, which is why callers
        // assert the row count first.
        const wxRect rect = list->GetGroupItems()[row]->GetTextRect();
        return wxPoint(list->GetItemRect().x + rect.x + 2, list->GetItemRect().y + rect.y + 2);
    }

    // Hiding fades out; moves the clock on with the pumping until the window is gone (for up
    // to 30 s).
    bool WaitHidden()
    {
        // Two clocks are at work: the fade follows the test clock, while the limit is real time,
        // so a window that stays up makes this return false instead of hanging. The test clock has
        // moved on afterwards, so tests that need an exact time set it again.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_Window->IsShown() && std::chrono::steady_clock::now() < end)
        {
            m_Clock.AdvanceMillis(20);
            PumpEvents(20);
        }
        return !m_Window->IsShown();
    }

    CRecordedSound m_Sound;
    CSoundOutput* m_Previous = nullptr;
    std::vector<std::vector<std::string>> m_Started;
    CTestSkin m_Skin{"AlarmSkin"};
    std::unique_ptr<CWindowAlarm> m_Window;
};

// Bodies for AddEvent's alarms. A negative trigger counts back from the start: for 10:30 they give
// 10:15 and 10:10.
const std::string c_Display15 = "ACTION:DISPLAY\nTRIGGER:-PT15M";
const std::string c_Display20 = "ACTION:DISPLAY\nTRIGGER:-PT20M";
}   // namespace

TEST_F(AlarmWindowTest, TwoAlarmsOfOneItemGiveOneVisibleUidAndOneSound)
{
    AddEvent("standup", "Standup", {c_Display15, c_Display20});
    ASSERT_EQ(m_Window->GetAlarms().size(), 2u);
    EXPECT_EQ(m_Window->GetAudioFile(), "/opt/toskavelin/resources/alarm.wav");
    m_Window->Tick();
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    EXPECT_TRUE(WaitHidden());

    // At 10:16 both alarms, of 10:10 and 10:15, have passed. They belong to one UID, so the item
    // is listed once and the default sound plays once, not twice.
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 1u);
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs()[0], "standup");
    EXPECT_EQ(m_Sound.m_Played, (std::vector<std::string>{"/opt/toskavelin/resources/alarm.wav"}));
    EXPECT_TRUE(m_Window->IsShown());
    EXPECT_EQ(m_Context.m_Redraws, 1);

    // The next ticks announce nothing again.
    m_Window->Tick();
    EXPECT_EQ(m_Sound.m_Played.size(), 1u);
}

// The first alarm is due at 10:00, exactly the starting time, and sounds at the first tick. The
// second is due at 10:15 (10:35 less 20 minutes). At 10:16 its arrival sounds both in order of
// time, which makes three plays in all.
TEST_F(AlarmWindowTest, ANewAlarmSoundsEveryDueAlarmAgainTheLaterOneLast)
{
    AddEvent("a", "First", {"ACTION:AUDIO\nTRIGGER:-PT30M\nATTACH:file:///sounds/first.WAV"});
    m_Window->Tick();
    AddEvent("b", "Second", {"ACTION:AUDIO\nTRIGGER:-PT20M\nATTACH:/sounds/second.ogg"}, "20261223T103500");
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    EXPECT_EQ(m_Sound.m_Played,
              (std::vector<std::string>{"file:///sounds/first.WAV", "file:///sounds/first.WAV", "/sounds/second.ogg"}));
}

TEST_F(AlarmWindowTest, AudioSuffixes)
{
    // Case does not matter, and a file URI is judged by its ending just as a plain path is.
    for (const char* file : {"a.wav", "a.WAV", "b.mp3", "c.ogg", "c.oga", "d.flac", "d.FLAC", "e.opus", "f.wma",
                             "g.ra", "h.aiff", "i.midi", "file:///sounds/j.Mid"})
        EXPECT_TRUE(CWindowAlarm::IsAudioFile(file)) << file;
    // The whole suffix after the last dot counts: programs whose names end as a suffix does
    // are run, not played.
    for (const char* file : {"run.sh", "notify-send", "x.txt", "av", "/usr/bin/shellac", "/usr/bin/sniff",
                             "/usr/bin/octopus", "song.xflac", "a.wav.sh", "/sounds.wav/alarm", "wav", ".wav/x"})
        EXPECT_FALSE(CWindowAlarm::IsAudioFile(file)) << file;
}

TEST_F(AlarmWindowTest, AChosenProgramGetsTheHostileSummaryInsideOneArgument)
{
    CWindowAlarm::AddChosenProgram("/usr/bin/notify-send -u critical \"Alarm: [summary]\" [id]");
    const std::string hostile = "Pay \"rent\" ; rm -rf ~ $(reboot) `id` 'x'";
    // The attachment has to match the chosen line while both still hold their placeholders. The
    // line is split into arguments before the placeholders are filled in, so the quotes, spaces
    // and semicolon of the summary cannot split or end an argument. The result is exactly five
    // arguments.
    AddEvent("rent-1", hostile,
             {"ACTION:AUDIO\nTRIGGER:-PT15M\nATTACH:/usr/bin/notify-send -u critical \"Alarm: [summary]\" [id]"});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(m_Started.size(), 1u);
    EXPECT_EQ(m_Started[0],
              (std::vector<std::string>{"/usr/bin/notify-send", "-u", "critical", "Alarm: " + hostile, "rent-1"}));
    EXPECT_TRUE(m_Sound.m_Played.empty());

    // A second alarm arriving sounds the due ones again, but the program of the first instant
    // does not start a second time.
    AddEvent("other", "Other", {c_Display15}, "20261223T103100");
    // The new alarm rings at 10:16 (10:31 less 15 minutes), a later instant than the program's
    // 10:15. The one recorded sound is the default one for the new alarm; the program's alarm adds
    // neither a start nor a sound.
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 17));
    m_Window->Tick();
    EXPECT_EQ(m_Started.size(), 1u);
    EXPECT_EQ(m_Sound.m_Played.size(), 1u);
}

TEST_F(AlarmWindowTest, AProgramNamedOnlyByCalendarDataIsNotStarted)
{
    AddEvent("evil", "[summary]", {"ACTION:AUDIO\nTRIGGER:-PT15M\nATTACH:/tmp/payload --flag [summary]"});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    // The capture has to exist before the tick, because the refusal is logged while the alarm is
    // being announced. The alarm still makes itself heard, through the default sound.
    CLogCapture log;
    m_Window->Tick();
    EXPECT_TRUE(m_Started.empty());
    EXPECT_EQ(m_Sound.m_Played, (std::vector<std::string>{"/opt/toskavelin/resources/alarm.wav"}));
    EXPECT_TRUE(log.Contains("was not chosen on this computer"));

    // Deleting the item takes its alarms out of the window.
    StageAndFlush(Event("UID:evil"), CHandlerArray(), ADD_DELETE | ADD_OVERWRITE);
    EXPECT_TRUE(m_Window->GetAlarms().empty());
    // A placeholder in the program's place never chooses what runs.
    EXPECT_EQ(CWindowAlarm::BuildCommand("[summary] -x", "/bin/sh", "id")[0], "[summary]");
}

// A chosen program runs only with the arguments it was chosen with: calendar data that names it
// with others plays the default sound instead.
TEST_F(AlarmWindowTest, AChosenProgramRunsOnlyWithTheArgumentsItWasChosenWith)
{
    CWindowAlarm::AddChosenProgram("/usr/bin/xterm");
    CWindowAlarm::AddChosenProgram("/usr/bin/notify-send -u critical \"Alarm: [summary]\" [id]");
    // Lines are compared by their arguments, not by their characters: the last row has a double
    // space and single quotes but splits into the same arguments as the chosen line. Extra,
    // missing or changed arguments make it a different line.
    const struct
    {
        const char* attach;
        bool started;
    } rows[] = {
        {"/usr/bin/xterm -e /tmp/payload", false},
        {"/usr/bin/notify-send -u low \"Alarm: [summary]\" [id]", false},
        {"/usr/bin/notify-send -u critical \"Alarm: [summary]\" [id] --extra", false},
        {"/usr/bin/notify-send", false},
        {"/usr/bin/xterm", true},
        {"/usr/bin/notify-send  -u critical 'Alarm: [summary]' [id]", true},
    };
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    int n = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.attach);
        // A new UID, an emptied record and the deletion at the end keep the rows apart, so the
        // count after the tick belongs to this row's attachment alone.
        const std::string uid = "row-" + std::to_string(++n);
        m_Started.clear();
        AddEvent(uid, "Row", {std::string("ACTION:AUDIO\nTRIGGER:-PT15M\nATTACH:") + row.attach});
        m_Window->Tick();
        EXPECT_EQ(m_Started.size(), row.started ? 1u : 0u);
        StageAndFlush(Event("UID:" + uid), CHandlerArray(), ADD_DELETE | ADD_OVERWRITE);
    }
}

// A chosen line holding ';' or '%' is chosen as a whole, and none of its pieces is; lines the
// settings kept before, joined by ';' as they are, stay chosen as they were.
TEST_F(AlarmWindowTest, AChosenLineHoldingASemicolonIsChosenWholeAndNotInPieces)
{
    // Written straight into the settings before anything is added, as a plain list joined by ';'.
    // The additions below must keep its two entries, "/usr/bin/xterm" and "/usr/bin/true -x",
    // readable as separate lines.
    m_Context.m_Config.WriteVariable(wxString(), "Alarm", "ChosenAlarmPrograms", "/usr/bin/xterm;/usr/bin/true -x");
    CWindowAlarm::AddChosenProgram("/bin/sh -c \"notify-send Alarm; paplay /tmp/bell.wav\"");
    // Here "%3B" is part of the chosen text, although it is also the usual percent encoding of
    // ';'. The line must come back unchanged, so "%H;%M" must not pass for it, nor the other way
    // round.
    CWindowAlarm::AddChosenProgram("/bin/date +%H%3B%M");
    const struct
    {
        const char* line;
        bool chosen;
    } rows[] = {
        {"/bin/sh -c \"notify-send Alarm; paplay /tmp/bell.wav\"", true},
        {"/bin/sh -c \"notify-send Alarm", false},
        {"paplay /tmp/bell.wav\"", false},
        {"/bin/date +%H%3B%M", true},
        {"/bin/date +%H;%M", false},
        {"/usr/bin/xterm", true},
        {"/usr/bin/true -x", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CWindowAlarm::IsChosenProgram(row.line), row.chosen) << row.line;
}

TEST_F(AlarmWindowTest, DismissingWritesTheAlarmFileAndHidesTheWindow)
{
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_TRUE(m_Window->IsShown());
    // Cleared so that the one write expected in calendar A further down comes from the dismissal
    // and not from adding the event.
    ResetRecords();
    const int stops = m_Sound.m_Stops;
    EXPECT_TRUE(m_Window->Dismiss("standup", true));
    EXPECT_GT(m_Sound.m_Stops, stops);
    EXPECT_TRUE(WaitHidden());
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    const std::string file = CTempDir::ReadFile(m_Alarms.GetFilePath());
    EXPECT_NE(file.find("[AlarmDismissTimes]"), std::string::npos) << file;
    EXPECT_NE(file.find("standup="), std::string::npos) << file;
    EXPECT_EQ(Calendar("A")->m_Written.size(), 1u);
    // The flush left the dismissed alarm out and the window extracted them again: nothing is due.
    EXPECT_TRUE(m_Window->GetAlarms().empty());
    m_Window->Tick();
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    // Nothing is showing for this UID any more, so a second dismissal finds nothing to do and says
    // so by returning false.
    EXPECT_FALSE(m_Window->Dismiss("standup", true));
}

TEST_F(AlarmWindowTest, DismissWithoutAcknowledgementComesBackAtTheNextTick)
{
    AddEvent("a", "A", {c_Display15});
    AddEvent("b", "B", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 2u);
    // With false nothing lasting is recorded: the alarm of "a" leaves the visible ones (2 to 1),
    // but it is still due, so the next tick shows it again (1 to 2). The window stays up as long
    // as another alarm shows.
    EXPECT_TRUE(m_Window->Dismiss("a", false));
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 1u);
    EXPECT_TRUE(m_Window->IsShown());
    m_Window->Tick();
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 2u);
    // An empty UID stands for all visible alarms.
    EXPECT_TRUE(m_Window->Dismiss(wxString(), false));
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    EXPECT_TRUE(WaitHidden());
}

TEST_F(AlarmWindowTest, SnoozingMovesTheAlarmAndARelativeSnoozeCountsFromItsOwnTarget)
{
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    // With false as the last argument the span counts from now: 10:16 plus 10 minutes is 10:26.
    // The time is fixed when snoozing, so the clock moving on in WaitHidden does not shift it.
    m_Window->Snooze("standup", wxTimeSpan::Minutes(10), false);
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    EXPECT_TRUE(WaitHidden());
    EXPECT_EQ(m_Alarms.GetAlarmSnoozeTime("standup"), LocalTime(2026, 12, 23, 10, 26));
    EXPECT_NE(CTempDir::ReadFile(m_Alarms.GetFilePath()).find("[AlarmSnoozeTimes]"), std::string::npos);
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 25));
    m_Window->Tick();
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    // The end of a snooze is inclusive: still silent at 10:25, the alarm is due at 10:26 itself.
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 26));
    m_Window->Tick();
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 1u);

    // The day query last saw another day of the item; the snooze still counts from the
    // occurrence whose alarm rings.
    Stored("standup")->movedStart = LocalTime(2026, 12, 30, 10, 30);
    // With true the span counts back from the event's start: 10:30 less 1 minute is 10:29.
    // Counting from the moved start would give a time on the 30th.
    m_Window->Snooze("standup", wxTimeSpan::Minutes(1), true);
    EXPECT_EQ(m_Alarms.GetAlarmSnoozeTime("standup"), LocalTime(2026, 12, 23, 10, 29));
}

TEST_F(AlarmWindowTest, TheAlarmListShowsABlockPerItemEarliestFirst)
{
    CItemListAlarm* list = AddList();
    AddEvent("late", "Review", {"ACTION:DISPLAY\nTRIGGER:-PT10M"}, "20261223T120000");
    AddEvent("early", "Standup", {c_Display15});
    m_Window->Tick();
    EXPECT_TRUE(Texts(list).empty());
    // Both alarms have passed, at 10:15 and 11:50. The event added last comes first because it is
    // earlier. Each header gives the distance to the start: 10:30 was 85 minutes ago, and 12:00 is
    // 5 minutes ahead.
    m_Clock.Set(LocalTime(2026, 12, 23, 11, 55));
    m_Window->Tick();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Today (Overdue 1 hour 25 minutes)", "10:30 - 11:00 Standup",
                                                     "Today (Due in 5 minutes)", "12:00 - 12:30 Review"}));
}

// Many missed alarms (no due texts): the rows of one day stand under one header of that day.
TEST_F(AlarmWindowTest, RowsOfOneDayShareOneHeader)
{
    CItemListAlarm* list = AddList();
    // The counter is a single digit inside the time: yesterday's events start at 10:00 to 15:00
    // and today's at 00:30 to 05:30. It must stay below ten for the times to remain valid.
    for (int i = 0; i < 6; ++i)
        AddEvent("yesterday" + std::to_string(i), "Old " + std::to_string(i), {c_Display15},
                 "20261222T1" + std::to_string(i) + "0000");
    for (int i = 0; i < 6; ++i)
        AddEvent("today" + std::to_string(i), "New " + std::to_string(i), {c_Display15},
                 "20261223T0" + std::to_string(i) + "3000");
    m_Clock.Set(LocalTime(2026, 12, 23, 9, 0));
    m_Window->Tick();
    ASSERT_FALSE(m_Window->GetShowDueToEvent());
    const std::vector<std::string> texts = Texts(list);
    // Twelve items under two headers make 14 rows. Yesterday's header is row 0 with its six items
    // in rows 1 to 6, so today's header is row 7. Twelve is also above the ten items up to which
    // due texts are shown.
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Yesterday"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Today"), 1);
    EXPECT_EQ(texts[0], "Yesterday");
    EXPECT_EQ(texts[7], "Today");
}

TEST_F(AlarmWindowTest, TheAlarmMenuOffersTenSnoozeEntries)
{
    CItemListAlarm* list = AddList();
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(list->GetGroupItems().size(), 2u);
    wxString title;
    // The caller owns the menu it gets, so it is held in a unique_ptr here and replaced through
    // reset below.
    std::unique_ptr<wxMenu> menu(list->GetContextMenu(Inside(list, 1), title));
    ASSERT_TRUE(menu);
    EXPECT_EQ(title, "Alarm");
    std::vector<int> ids;
    std::vector<std::string> texts;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        ids.push_back(item->GetId());
        texts.push_back(item->GetItemLabelText().ToStdString());
    }
    // The ten snooze choices take the ids from 600 in their order, and 177 after them is Dismiss.
    // The order is part of the check, so a moved entry fails it too.
    EXPECT_EQ(ids, (std::vector<int>{600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 177, 118, 1001, 1003, 119}));
    ASSERT_EQ(texts.size(), ids.size());
    EXPECT_EQ(texts[0].rfind("Snooze 1 minute", 0), 0u) << texts[0];
    EXPECT_EQ(texts[6], "Snooze 0 minutes before target");
    EXPECT_EQ(texts[9], "Snooze 1 hour before target");
    ASSERT_EQ(m_Context.m_MenuIds.size(), 1u);
    EXPECT_EQ(m_Context.m_MenuIds[0], "standup");

    // A negative choice gives no entry, and those after it keep their order.
    m_Context.m_Config.SnoozeTimes.GetValue() = "5;-5;10r";
    menu.reset(list->GetContextMenu(Inside(list, 1), title));
    ASSERT_TRUE(menu);
    ids.clear();
    texts.clear();
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (!item->IsSeparator() && item->GetId() >= 600 && item->GetId() < 610)
        {
            ids.push_back(item->GetId());
            texts.push_back(item->GetItemLabelText().ToStdString());
        }
    }
    // The menu reads the setting anew each time it is built. Ids count the entries made, not the
    // places in the setting: "5" is 600, "-5" is dropped, and "10r", counted back from the target,
    // is 601 and not 602. Whatever handles an id must skip the negative choices in the same way.
    EXPECT_EQ(ids, (std::vector<int>{600, 601}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Snooze 10 minutes before target");

    // Nothing under the point: no menu.
    EXPECT_FALSE(list->GetContextMenu(wxPoint(1000, 1000), title));
}

TEST_F(AlarmWindowTest, ATasksAlarmMenuHoldsTheTasksStatusEntries)
{
    CItemListAlarm* list = AddList();
    StageAndFlush(ParseComponent("VTODO", "UID:call\nSUMMARY:Call the bank\nDUE:20261223T103000\n"
                                          "STATUS:NEEDS-ACTION\nBEGIN:VALARM\n" + c_Display15 + "\nEND:VALARM"),
                  Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(list->GetGroupItems().size(), 2u);
    wxString title;
    std::unique_ptr<wxMenu> menu(list->GetContextMenu(Inside(list, 1), title));
    ASSERT_TRUE(menu);
    std::vector<int> ids;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator())
            ids.push_back(item->GetId());
    // Dismiss, then the status entries, then the task's own edit and delete entries.
    const auto dismiss = std::find(ids.begin(), ids.end(), 177);
    // Must be an assertion: if Dismiss were not there, stepping past the end of ids in the next
    // line would be undefined. The size check after it likewise guards the indexed reads and
    // back().
    ASSERT_NE(dismiss, ids.end());
    const std::vector<int> after(dismiss + 1, ids.end());
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], 1002) << "None";
    EXPECT_EQ(after[1], 157) << "Needs Action";
    EXPECT_NE(std::find(after.begin(), after.end(), 169), after.end()) << "Completed";
    EXPECT_TRUE(menu->FindItem(157)->IsChecked());
    EXPECT_NE(std::find(after.begin(), after.end(), 106), after.end()) << "Edit...";
    EXPECT_EQ(after.back(), 107) << "Delete";
}

TEST_F(AlarmWindowTest, ADoubleClickOnHeaderOrItemOpensTheSameEditor)
{
    CItemListAlarm* list = AddList();
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_EQ(list->GetGroupItems().size(), 2u);
    for (size_t row = 0; row < 2; ++row)
    {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(Inside(list, row));
        EXPECT_EQ(list->OnLeftDoubleClick(event), EVENT_RESULT_NONE);
    }
    EXPECT_EQ(m_Context.m_Opened, (std::vector<wxString>{"event standup - ", "event standup - "}));
}

TEST_F(AlarmWindowTest, TheWindowTakesTheHeightOfItsRowsAndComesUpCentred)
{
    CItemListAlarm* list = AddList();
    for (size_t kind = 0; kind < ALARMLIST_ITEM_LAST; ++kind)
        list->Set(kind == ALARMLIST_ITEM_HEADER ? "header.color" : "item.color", "#ffffff");
    AddEvent("standup", "Standup with the whole team", {c_Display15});
    // Its alarm falls on 10:16 exactly, which counts as due. Two items with different starts get a
    // header each, hence the four rows expected below.
    AddEvent("review", "Review", {c_Display15}, "20261223T103100");
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    ASSERT_TRUE(m_Window->IsShown());
    ASSERT_EQ(list->GetGroupItems().size(), 4u);
    EXPECT_GT(list->GetTotalHeight(), 0);
    EXPECT_EQ(m_Window->GetSize().GetHeight(), list->GetTotalHeight());
    EXPECT_EQ(m_Window->GetSize().GetWidth(), 300);
    // Held on the screen for a picture when asked to.
    if (const char* hold = getenv("TOSKAVELIN_HOLD_MS"))
    {
        // Waits in steps of 20 ms up to the given number of milliseconds. A value that is not a
        // number reads as 0 and gives no wait.
        for (int waited = 0; waited < atoi(hold); waited += 20)
        {
            m_Clock.AdvanceMillis(20);   // lets the fade-in run
            PumpEvents(20);
        }
    }
}

TEST_F(AlarmWindowTest, ALoopingSoundStopsAfterTheLoopTime)
{
    m_Context.m_Config.LoopAlarmTime.GetValue() = 30;
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    EXPECT_EQ(m_Sound.m_Played, (std::vector<std::string>{"/opt/toskavelin/resources/alarm.wav loop"}));
    const int stops = m_Sound.m_Stops;
    // The limit itself still belongs to the loop: after 30 seconds the sound goes on, and the tick
    // at 31 seconds stops it, once.
    m_Clock.AdvanceSeconds(30);
    m_Window->Tick();
    EXPECT_EQ(m_Sound.m_Stops, stops);
    m_Clock.AdvanceSeconds(1);
    m_Window->Tick();
    EXPECT_EQ(m_Sound.m_Stops, stops + 1);
}

TEST_F(AlarmWindowTest, MoreThanTenItemsShowNoDueTexts)
{
    CItemListAlarm* list = AddList();
    for (int i = 0; i < 11; ++i)
        AddEvent("item" + std::to_string(i), "Item " + std::to_string(i), {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    EXPECT_FALSE(m_Window->GetShowDueToEvent());
    ASSERT_FALSE(list->GetGroupItems().empty());
    EXPECT_EQ(list->GetGroupItems()[0]->GetText(), "Today");
    // Of the 11 items, item3 comes back at the next tick because it was not acknowledged, while
    // item4 stays away until 11:16. That leaves ten, which is just few enough for due texts, and
    // from 10:16 to 10:30 it is 14 minutes.
    EXPECT_TRUE(m_Window->Dismiss("item3", false));
    m_Window->Snooze("item4", wxTimeSpan::Hours(1), false);
    m_Window->Tick();
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 10u);
    EXPECT_TRUE(m_Window->GetShowDueToEvent());
    EXPECT_EQ(list->GetGroupItems()[0]->GetText(), "Today (Due in 14 minutes)");
}

TEST_F(AlarmWindowTest, TheEventListKeepsAnEventWhoseAlarmStillShows)
{
    AddEvent("yesterday", "Yesterday's call", {c_Display15}, "20261222T150000");
    m_Window->Tick();
    ASSERT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 1u);
    // The event list gets no window, so it has to find the visible alarms through the alarm window
    // that SetUp put into the context. The event began yesterday at 15:00 and is kept for its
    // alarm alone.
    CItemListEvent events(&m_Skin, nullptr);
    auto* row = new CItemGroupItem(&m_Skin, nullptr, EVENTLIST_ITEM_ITEM);
    events.SetGroupItem(EVENTLIST_ITEM_ITEM, row);
    events.SetGroupItem(EVENTLIST_ITEM_HEADER, new CItemGroupItem(&m_Skin, nullptr, EVENTLIST_ITEM_HEADER));
    events.Create(false);
    ASSERT_EQ(events.GetGroupItems().size(), 2u);
    EXPECT_EQ(events.GetGroupItems()[0]->GetText(), "Yesterday");
    // Mid(5) leaves out the first five characters, where the start time stands, and compares the
    // rest.
    EXPECT_EQ(CUtil::StripBidiControls(events.GetGroupItems()[1]->GetText()).Mid(5), " - 15:30 Yesterday's call");
    // Once it is dismissed, the list is back to the days it covers.
    EXPECT_TRUE(m_Window->Dismiss("yesterday", true));
    events.Create(false);
    EXPECT_TRUE(events.GetGroupItems().empty());
}

TEST_F(AlarmWindowTest, ResettingASnoozeMakesTheAlarmDueAtOnce)
{
    AddEvent("standup", "Standup", {c_Display15});
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    m_Window->Tick();
    m_Window->Snooze("standup", wxTimeSpan::Minutes(30), false);
    m_Window->Tick();
    EXPECT_TRUE(m_Window->GetVisibleAlarmGUIDs().empty());
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 20));
    m_Window->ResetSnooze("standup");
    // A reset sets the alarm to the present time, 10:20, and not back to its original 10:15. The
    // snooze would have lasted until 10:46.
    EXPECT_EQ(m_Window->GetAlarms()[0]->time, LocalTime(2026, 12, 23, 10, 20));
    m_Window->Tick();
    EXPECT_EQ(m_Window->GetVisibleAlarmGUIDs().size(), 1u);
}

TEST_F(AlarmWindowTest, TheItemRowFollowsTheAlarmListSettings)
{
    CItemListAlarm* list = AddList();
    StageAndFlush(Event("UID:lunch\nSUMMARY:Lunch\nLOCATION:Canteen\\, level 2\nDTSTART:20261223T103000\n"
                        "DTEND:20261223T113000\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM"),
                  Calendars("AB"), ADD_WRITE | ADD_OVERWRITE);
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 16));
    struct Case
    {
        bool start, end, location, calendar;
        const char* expected;
    };
    // The end shows only together with the start: the third case turns the end on without the
    // start and gets no time at all. The first case also shows the escaped comma of the location
    // turned back into a plain one.
    const std::vector<Case> cases = {
        {true, true, true, false, "10:30 - 11:30 Lunch (Canteen, level 2)"},
        {true, false, false, false, "10:30 Lunch"},
        {false, true, false, true, "Lunch [A, B]"},
    };
    CConfig& settings = m_Context.m_Config;
    for (const Case& c : cases)
    {
        // The settings carry over from one case to the next, so every case sets all four.
        settings.AlarmShowStartTime.Set(wxString(), wxString(), c.start);
        settings.AlarmShowEndTime.Set(wxString(), wxString(), c.end);
        settings.AlarmShowLocation.Set(wxString(), wxString(), c.location);
        settings.AlarmShowCalendar.Set(wxString(), wxString(), c.calendar);
        m_Window->Tick();
        ASSERT_TRUE(m_Window->ShowWindowIfNecessary(true));   // lays the rows out again
        ASSERT_EQ(list->GetGroupItems().size(), 2u);
        EXPECT_EQ(CUtil::StripBidiControls(list->GetGroupItems()[1]->GetText()).utf8_string(), c.expected);
    }
}
