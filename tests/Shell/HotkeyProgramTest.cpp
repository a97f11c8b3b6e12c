// A global hotkey of the settings file in the built program, on a screen of its own
// (hotkey-windows.sh): after a start, pressing its keys runs its function, here the default
// skins' Hotkey_Toggle_Windows, which hides the skin's windows and shows them again (the Today
// window is none of them).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "ChildProcess.h"
#include "TempDir.h"

namespace
{
TEST(HotkeyProgram, TheHotkeyOfTheSettingsHidesAndShowsTheWindowsAfterARestart)
{
    CTempDir dir;
    const wxString home = dir.File("home");
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    // Ctrl+Alt+T: key code 84, modifiers Ctrl (2) and Alt (1).
    CTempDir::WriteFile(home + "/hotkeys.ini",
                        "[Hotkeys]\nCount=1\n[Hotkeys/Hotkey1]\nKeyCode=84\nModifier=3\nFunction=Hotkey_Toggle_Windows\n");
    const std::string all = "Calendar;Event List;Today;Todo List;";
    CProcess run("/bin/bash",
                 {TOSKAVELIN_SOURCE_DIR "/tests/Shell/hotkey-windows.sh", TOSKAVELIN_BIN_DIR "/toskavelin",
                  home.ToStdString(), "30", "ctrl+alt+t", all, "Today;", all},
                 {}, wxEmptyString, dir.File("script.txt"));
    ASSERT_EQ(0, run.Wait(100000)) << run.Output();
    const std::string output = run.Output();
    std::vector<std::string> visible;
    std::vector<int> statuses;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int value = 0;
        if (line.rfind("visible ", 0) == 0)
            visible.push_back(line.substr(8));
        else if (std::sscanf(line.c_str(), "status %d", &value) == 1)
            statuses.push_back(value);
    }
    ASSERT_EQ(3u, visible.size()) << output << CTempDir::ReadFile(home + "/program.out");
    EXPECT_EQ(all, visible[0]) << output;
    EXPECT_EQ("Today;", visible[1]) << "the first press hides the skin's windows\n" << output;
    EXPECT_EQ(visible[0], visible[2]) << "the second shows them again\n" << output;
    EXPECT_EQ((std::vector<int>{0, 0}), statuses) << output;
    const std::string log = CTempDir::ReadFile(home + "/.config/.furmxrccyz1/furmxrccyz1.log");
    EXPECT_EQ(std::string::npos, log.find("could not be registered")) << log;
}
}   // namespace
