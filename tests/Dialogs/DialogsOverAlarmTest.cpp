// The built program as a new user with missed alarms meets it on a small screen: the alarm
// window, kept above the others, is up when the user opens the options, an editor or the
// manager (tests/Dialogs/dialogs-over-alarm.sh). Each of them must be usable: no window of the
// program is stacked over any part of it, so its OK and Cancel buttons can be pressed. Closed,
// the alarm window is kept above the others again.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>

#include "ListedWindows.h"
#include "ShellCommand.h"
#include "TempDir.h"

namespace
{
using Window = ListedWindow;

struct Dialog
{
    std::string name;
    std::vector<Window> stack;   // bottom to top, while it was open
    bool closed = false;
    bool aboveAfter = false;     // the alarm window asked to be kept above, once it had closed
};

const auto& Describe = DescribeWindows;

std::vector<Dialog> OpenEachOver(const std::string& screen, std::string& output)
{
    CTempDir dir;
    output = Shell("bash '" TOSKAVELIN_SOURCE_DIR "/tests/Dialogs/dialogs-over-alarm.sh' '" TOSKAVELIN_BIN_DIR
                   "/toskavelin' '" + dir.File("home").ToStdString() + "' 300 " + screen + " 2>&1",
                   300);
    std::vector<Dialog> dialogs;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "open")
        {
            dialogs.emplace_back();
            fields >> dialogs.back().name;
        }
        else if (kind == "window" && !dialogs.empty() && !dialogs.back().closed)
        {
            std::string id;
            Window window;
            fields >> id >> window.rect.x >> window.rect.y >> window.rect.width >> window.rect.height >> std::ws;
            std::getline(fields, window.title);
            window.title = window.title.substr(0, window.title.find(" .:. "));
            dialogs.back().stack.push_back(window);
        }
        else if (kind == "closed" && !dialogs.empty())
            dialogs.back().closed = true;
        else if (kind == "above" && !dialogs.empty())
        {
            int above = 0;
            fields >> above;
            dialogs.back().aboveAfter = above == 1;
        }
    }
    return dialogs;
}
}   // namespace

TEST(DialogsOverAlarmTest, ADialogTheUserOpensLiesUnderNoWindowWhileTheAlarmsShow)
{
    std::string output;
    const std::vector<Dialog> dialogs = OpenEachOver("1024x768", output);
    ASSERT_EQ(dialogs.size(), 3u) << output;
    for (const Dialog& dialog : dialogs)
    {
        SCOPED_TRACE(dialog.name);
        size_t at = dialog.stack.size();
        for (size_t i = 0; i < dialog.stack.size(); ++i)
            if (dialog.stack[i].title == dialog.name)
                at = i;
        ASSERT_LT(at, dialog.stack.size()) << Describe(dialog.stack);
        bool alarm = false;
        for (const Window& window : dialog.stack)
            alarm = alarm || window.title == "Alarm";
        // The case the test is about: the alarm window stands where the dialog opens.
        ASSERT_TRUE(alarm) << Describe(dialog.stack);
        for (size_t i = at + 1; i < dialog.stack.size(); ++i)
            EXPECT_FALSE(dialog.stack[i].rect.Intersects(dialog.stack[at].rect))
                << dialog.stack[i].title << " covers the dialog: " << Describe(dialog.stack);
        EXPECT_TRUE(dialog.closed) << output;
        EXPECT_TRUE(dialog.aboveAfter) << "the alarm window is no longer kept above the others";
    }
}
