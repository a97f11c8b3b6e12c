// The alarm sound chooser in real windows: its previews reach only the sound service (a file
// is never started, whatever its name or mode), a file that cannot be played is logged, the
// controls follow the choice, and an editor's alarm row takes the confirmed choice.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "../support/LogCapture.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Editors/DialogAlarm.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowImplGtk.h"
#include "EditorWindowFixture.h"

namespace
{
class CRecordingSound : public CSoundOutput
{
public:
    void Play(const wxString& strFilename, bool bLoop) override
    {
        played.push_back(strFilename);
        looped = looped || bLoop;
    }
    void Stop() override { ++stops; }
    std::vector<wxString> played;
    bool looped = false;
    int stops = 0;
};

class DialogAlarmTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        m_Previous = CWindowImplGtk::SetSoundOutput(&m_Sound);
    }
    void TearDown() override
    {
        CWindowImplGtk::SetSoundOutput(m_Previous);
        EditorWindowFixture::TearDown();
    }
    // A shell script at the path that, when run, leaves the marker file beside it.
    wxString Script(const wxString& name)
    {
        const wxString path = m_Dir.File(name);
        EXPECT_TRUE(CTempDir::WriteFile(path, "#!/bin/sh\ntouch \"" + m_Dir.File("ran").ToStdString() + "\"\n"));
        chmod(path.utf8_str(), 0755);
        return path;
    }
    // The editor of a new event with its one alarm row; null when it did not open so.
    CDialogComponent* OpenWithAlarmRow()
    {
        OpenWith("Home", {"UID:anchor\r\nSUMMARY:Anchor\r\nDTSTAMP:20270101T080000Z\r\nDTSTART;VALUE=DATE:20270101\r\n"});
        if (!WaitFor([&] { return m_Store->GetComponent("anchor") != nullptr; }))
            return nullptr;
        CDialogComponent* editor = NewEvent(wxDateTime(12, wxDateTime::Mar, 2027));
        if (editor == nullptr)
            return nullptr;
        Press(editor, 1064);
        return editor->GetAlarms().size() == 1 ? editor : nullptr;
    }
    // Presses the row's sound button, which opens the chooser.
    static void PressSound(AlarmControl* row)
    {
        wxCommandEvent click(wxEVT_BUTTON, row->AlarmSound->GetId());
        click.SetEventObject(row->AlarmSound);
        row->AlarmSound->GetEventHandler()->ProcessEvent(click);
    }
    CRecordingSound m_Sound;
    CSoundOutput* m_Previous = nullptr;
};
}   // namespace

// Sound files of each known kind play once through the sound service, a name with spaces as
// one path; a program, even one named like a sound file, is never run; an unreadable or missing
// file and one that is no sound file are logged and not played.
TEST_F(DialogAlarmTest, PreviewsGoOnlyToTheSoundService)
{
    for (const char* name : {"bell.WAV", "tone.wma", "chime.aiff", "tune.midi", "voice.ra", "my bell.mp3"})
        ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File(name), "RIFF"));
    const struct
    {
        wxString file;
        bool played;
        const char* logged;   // part of the warning; null: none
    } cases[] = {
        {m_Dir.File("bell.WAV"), true, nullptr},
        {m_Dir.File("tone.wma"), true, nullptr},
        {m_Dir.File("chime.aiff"), true, nullptr},
        {m_Dir.File("tune.midi"), true, nullptr},
        {m_Dir.File("voice.ra"), true, nullptr},
        {m_Dir.File("my bell.mp3"), true, nullptr},
        {Script("alarm.wav"), true, nullptr},   // handed over as a file to play, not run
        {Script("alarm.sh"), false, "is not played: it is not a sound file"},
        {Script("ra"), false, "is not played: it is not a sound file"},
        {m_Dir.File("missing.wav"), false, "cannot be played: the file cannot be read"},
        {wxString(), false, nullptr},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        m_Sound.played.clear();
        EXPECT_EQ(CDialogAlarm::PlaySound(c.file), c.played) << c.file;
        EXPECT_EQ(m_Sound.played, c.played ? std::vector<wxString>{c.file} : std::vector<wxString>{}) << c.file;
        log.Flush();
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.file << "\n" << log.All();
        else
            EXPECT_FALSE(log.Contains("alarm sound")) << c.file << "\n" << log.All();
    }
    EXPECT_FALSE(m_Sound.looped);
    // The previews run on from the chooser's buttons the same way.
    CDialogAlarm chooser(m_Window);
    chooser.SetChoice(ALARM_CHOICE_CUSTOM);
    chooser.SetCustomFilename(m_Dir.File("alarm.sh"));
    m_Sound.played.clear();
    Command(&chooser, wxEVT_BUTTON, 1007);
    EXPECT_TRUE(m_Sound.played.empty());
    PumpEvents(50);
    EXPECT_FALSE(wxFileName::FileExists(m_Dir.File("ran"))) << "a preview started a program";
}

// The file field, browse and preview buttons follow the choice; without custom sounds only the
// default sound can be chosen.
TEST_F(DialogAlarmTest, ControlsFollowTheChoice)
{
    m_Config->DefaultAlarmFile = wxString("resources/alarm.wav");
    CDialogAlarm chooser(m_Window);
    auto* field = Ctrl<wxTextCtrl>(&chooser, 1005);
    auto* browse = Ctrl<wxButton>(&chooser, 1006);
    auto* customPreview = Ctrl<wxButton>(&chooser, 1007);
    auto* defaultPreview = Ctrl<wxButton>(&chooser, 1004);
    chooser.SetChoice(ALARM_CHOICE_DEFAULT);
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_FALSE(browse->IsEnabled());
    EXPECT_TRUE(defaultPreview->IsEnabled());
    chooser.SetChoice(ALARM_CHOICE_CUSTOM);
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_TRUE(browse->IsEnabled());
    EXPECT_FALSE(customPreview->IsEnabled()) << "no file yet";
    EXPECT_FALSE(defaultPreview->IsEnabled());
    field->SetValue("/tmp/x.wav");
    EXPECT_TRUE(customPreview->IsEnabled());
    EXPECT_EQ(chooser.GetChoice(), ALARM_CHOICE_CUSTOM);
    chooser.SetChoice(ALARM_CHOICE_NOSOUND);
    EXPECT_EQ(chooser.GetChoice(), ALARM_CHOICE_NOSOUND);

    chooser.EnableCustom(false);
    EXPECT_EQ(chooser.GetChoice(), ALARM_CHOICE_DEFAULT);
    EXPECT_FALSE(Ctrl<wxRadioButton>(&chooser, 1001)->IsEnabled());
    EXPECT_FALSE(Ctrl<wxRadioButton>(&chooser, 1002)->IsEnabled());
    EXPECT_FALSE(field->IsEnabled());

    chooser.EnableCustom(true);
    chooser.SetChoice(ALARM_CHOICE_CUSTOM);
    chooser.Show();
    SaveShot(&chooser, "alarm-sound");

    m_Config->DefaultAlarmFile = wxString();
    chooser.UpdateControls();
    EXPECT_FALSE(defaultPreview->IsEnabled());
}

// The sound button of an editor's alarm row opens the chooser preset from the row; OK gives
// the row the chosen file, no sound, or the default; Cancel changes nothing.
TEST_F(DialogAlarmTest, AlarmRowTakesTheConfirmedChoice)
{
    CDialogComponent* editor = OpenWithAlarmRow();
    ASSERT_NE(editor, nullptr);
    AlarmControl* row = editor->GetAlarms()[0];
    const wxString file = m_Dir.File("bell.wav");
    const struct
    {
        eAlarmChoice choice;
        int answer;
        eAlarmChoice preset;   // what the chooser showed
        const char* file;      // the row's file afterwards
        bool noSound;
    } steps[] = {
        {ALARM_CHOICE_CUSTOM, wxID_OK, ALARM_CHOICE_DEFAULT, "bell", false},
        {ALARM_CHOICE_NOSOUND, wxID_CANCEL, ALARM_CHOICE_CUSTOM, "bell", false},
        {ALARM_CHOICE_NOSOUND, wxID_OK, ALARM_CHOICE_CUSTOM, "", true},
        {ALARM_CHOICE_DEFAULT, wxID_OK, ALARM_CHOICE_NOSOUND, "", false},
    };
    for (const auto& step : steps)
    {
        eAlarmChoice shown = ALARM_CHOICE_DEFAULT;
        CModalActor actor([&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<CDialogAlarm*>(dialog);
            ASSERT_NE(chooser, nullptr);
            shown = chooser->GetChoice();
            chooser->SetChoice(step.choice);
            chooser->SetCustomFilename(file);
            chooser->EndModal(step.answer);
        });
        PressSound(row);
        EXPECT_EQ(actor.Opened(), 1);
        EXPECT_EQ(shown, step.preset) << step.choice;
        EXPECT_EQ(row->strAlarmFile, *step.file ? file : wxString()) << step.choice;
        EXPECT_EQ(row->bAlarmNoSound, step.noSound) << step.choice;
    }
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(row->AlarmSound->GetToolTipText(), _("Set alarm sound"));
}

// A program the user names in the chooser is chosen on this computer, so that the alarm window
// starts it; the program an item came with, confirmed unchanged, a cancelled choice and a sound
// file are not.
TEST_F(DialogAlarmTest, AProgramNamedInTheChooserIsChosenOnThisComputer)
{
    // The alarm window keeps the chosen lines in the application's settings.
    struct CSettingsContext : CWindowContext
    {
        CConfig* GetConfig() override { return config; }
        CConfig* config = nullptr;
    } windows;
    windows.config = m_Config.get();
    CWindowContext::Install(&windows);
    CDialogComponent* editor = OpenWithAlarmRow();
    ASSERT_NE(editor, nullptr);
    AlarmControl* row = editor->GetAlarms()[0];
    const struct
    {
        const char* rowHad;   // the row's file when the chooser opens
        const char* typed;
        int answer;
        bool chosen;
    } steps[] = {
        {"", "/usr/bin/notify-send -u critical \"Alarm: [summary]\"", wxID_OK, true},
        {"", "/usr/bin/xmessage Alarm", wxID_CANCEL, false},
        {"/tmp/payload --from-the-item", "/tmp/payload --from-the-item", wxID_OK, false},
        {"", "/home/user/bell.wav", wxID_OK, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.typed);
        row->strAlarmFile = step.rowHad;
        row->bAlarmNoSound = false;
        CModalActor actor([&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<CDialogAlarm*>(dialog);
            ASSERT_NE(chooser, nullptr);
            chooser->SetChoice(ALARM_CHOICE_CUSTOM);
            chooser->SetCustomFilename(step.typed);
            chooser->EndModal(step.answer);
        });
        PressSound(row);
        EXPECT_EQ(actor.Opened(), 1);
        EXPECT_EQ(CWindowAlarm::IsChosenProgram(step.typed), step.chosen);
    }
    CWindowContext::Install(nullptr);
}
