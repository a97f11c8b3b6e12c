// The INI skin converter: the passes over the sections, the description, the conversions every
// section reader shares, and what bad skins do (refused file names, numbers out of range, files
// that cannot be read). The items are only converted here, not placed in windows.
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Application/Model/Action.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementFont.h"
#include "SkinIniFixture.h"

namespace
{
// Keys without a section header, so a test can put them under [Toskavelin] or under [Days]. The
// text ends with a line break so that more keys or a new section can follow directly. The font
// contains slashes, which LoadFont needs: a plain "Arial" is turned down in FontDescriptions.
const char* const c_Days = "DaysEnable=1\nDaysX=20\nDaysY=40\nDaysW=140\nDaysH=120\nDaysFont=-13/0/0/0/400/0/0/0/0/0/0/0/0/Sans\n";
}   // namespace

// Both conversions are static, so no skin has to be converted first. An unusable value never
// fails; it falls back to the top left corner or to opaque black.
TEST_F(SkinIniTest, OldAlignmentCodesAndColours)
{
    // The code is a sum: 0, 1 or 2 for left, right or centre, plus 0, 16 or 32 for top, middle or
    // bottom. So 18 = 16 + 2 is the centre and 33 = 32 + 1 the bottom right. The codes 3 and -1
    // fit no such sum and give the top left.
    const struct
    {
        long code;
        eAlign align;
    } aligns[] = {{0, ALIGN_TOP_LEFT},     {1, ALIGN_TOP_RIGHT},      {2, ALIGN_TOP_CENTER},
                  {16, ALIGN_CENTER_LEFT}, {17, ALIGN_CENTER_RIGHT},  {18, ALIGN_CENTER},
                  {32, ALIGN_BOTTOM_LEFT}, {33, ALIGN_BOTTOM_RIGHT},  {34, ALIGN_BOTTOM_CENTER},
                  {3, ALIGN_TOP_LEFT},     {-1, ALIGN_TOP_LEFT}};
    for (const auto& row : aligns)
        EXPECT_EQ(CSkinIni::ConvertAlign(row.code), row.align) << row.code;

    // The hexadecimal number holds blue in its highest byte and red in its lowest, while the
    // result lists red first. "102030" is blue 16, green 32 and red 48, hence "48,32,16,255".
    // Leading blanks and a "0x" prefix are accepted, and the alpha is 255 in every row.
    const struct
    {
        const char* text;
        const char* color;
    } colors[] = {{"FF0000", "0,0,255,255"}, {"0000FF", "255,0,0,255"}, {"0x00FF00", "0,255,0,255"},
                  {"  102030", "48,32,16,255"}, {"", "0,0,0,255"},     {"zz", "0,0,0,255"}};
    for (const auto& row : colors)
        EXPECT_EQ(CSkinIni::ParseColorString(row.text), row.color) << row.text;
}

// Commands are matched without regard to case, and extra blanks and arguments are dropped. The
// next and previous commands turn their count into a signed step, +1 if there is none, whereas
// ShowMonth passes its argument on unsigned or leaves the parameters empty. A blank command still
// yields an action, with an empty function; only an unknown command yields null.
TEST_F(SkinIniTest, OldCommandsBecomeActions)
{
    const struct
    {
        const char* command;
        const char* function;
        const char* parameters;   // joined by "|"; null: no action
    } rows[] = {
        {"!toskavelinshownext 3", "Global_ShowMonth", "+3"},
        {"!ToskavelinShowNext", "Global_ShowMonth", "+1"},
        {"!ToskavelinShowPrev   2   extra", "Global_ShowMonth", "-2"},
        {"!ToskavelinShowMonth", "Global_ShowMonth", ""},
        {"!ToskavelinShowMonth 5", "Global_ShowMonth", "5"},
        {"!ToskavelinShowCurrent", "Global_ShowMonth", "0"},
        {"!ToskavelinToggleTodo", "Global_ToggleWindow", "Todo List"},
        {"!ToskavelinHideEventList", "Global_HideWindow", "Event List"},
        {"!ToskavelinShowCalendar", "Global_ShowWindow", "Calendar"},
        {"!ToskavelinShow", "Global_ShowWindow", ""},
        {"!ToskavelinAbout", "Global_ShowAboutDialog", ""},
        {"!ToskavelinEditTodo", "Global_ShowTodoDialog", ""},
        {"!ToskavelinAddEvent", "Global_ShowEventDialog", ""},
        {"   ", "", ""},
        {"!RunSomething else", nullptr, nullptr},
    };
    for (const auto& row : rows)
    {
        // A new capture for each row, so that a message from an earlier command cannot satisfy the
        // check of this one.
        CLogCapture log;
        std::unique_ptr<Action> action(CSkinIni::CreateAction(row.command));
        log.Flush();
        if (!row.function)
        {
            EXPECT_FALSE(action) << row.command;
            EXPECT_TRUE(log.Contains(wxString::Format("Unable to parse command \"%s\".", row.command)));
            // There is no action to look into after an unknown command; the checks below
            // dereference it.
            continue;
        }
        ASSERT_TRUE(action) << row.command;
        EXPECT_EQ(action->function, row.function) << row.command;
        EXPECT_EQ(wxJoin(action->originalParameters, '|'), row.parameters) << row.command;
    }
}

TEST_F(SkinIniTest, FontDescriptions)
{
    CSkinIni& skin = Convert("[Toskavelin]\n");
    // The first field is the height: -13 comes out as 9, while a positive height is kept and then
    // scaled, so 12 at 150 percent is 18. C notation counts, so 0x10 is 16 and 010 is 8, and a
    // huge height is cut to 512. The fifth field, the weight, snaps to 300, 400 or 700: 500 still
    // gives 400, 501 gives 700. The sixth field makes the style italic (93) only when it is 1. The
    // face is whatever follows the last slash.
    const struct
    {
        const char* font;
        int scale;
        const char* size;
        const char* weight;
        const char* style;
        const char* underlined;
        const char* face;
    } rows[] = {
        {"-13/0/0/0/700/1/0/0/0/0/0/0/0/Arial", 100, "9", "700", "93", "0", "Arial"},
        {"12/0/0/0/500/0/1/0/0/0/0/0/0/DejaVu Sans", 150, "18", "400", "90", "1", "DejaVu Sans"},
        {"0x10/0/0/0/501/2/0/0/0/0/0/0/0/Mono", 100, "16", "700", "90", "0", "Mono"},
        {"010/0/0/0/100/0/0/0/0/0/0/0/0/Serif", 100, "8", "300", "90", "0", "Serif"},
        {"999999999999/0/0/0/400/0/0/0/0/0/0/0/0/Huge", 100, "512", "400", "90", "0", "Huge"},
        {"bad/x/Odd", 100, "0", "300", "90", "0", "Odd"},
    };
    int n = 0;
    for (const auto& row : rows)
    {
        // The scale is stored under the skin's name, "Old", which Convert gives to each skin. It
        // is set again for every row, or the 150 of the second row would carry over to the rows
        // after it.
        m_Windows.m_Config.FontScale.Set("Old", "", row.scale);
        // Each row registers its font under a new id, because an id that is already taken belongs
        // to the earlier element.
        const wxString id = wxString::Format("f%i", n++);
        ASSERT_TRUE(skin.LoadFont(row.font, id)) << row.font;
        CElement* font = skin.GetElement(id);
        ASSERT_TRUE(dynamic_cast<CElementFont*>(font)) << row.font;
        EXPECT_EQ(font->Get("size"), row.size) << row.font;
        EXPECT_EQ(font->Get("weight"), row.weight) << row.font;
        EXPECT_EQ(font->Get("style"), row.style) << row.font;
        EXPECT_EQ(font->Get("underlined"), row.underlined) << row.font;
        EXPECT_EQ(font->Get("face"), row.face) << row.font;
    }
    EXPECT_FALSE(skin.LoadFont("Arial", "none"));
    EXPECT_FALSE(skin.CheckElement("none"));
}

// The protection has two stages. LoadImage judges only the name and registers an element; the file
// itself is looked at when a bitmap is asked for. That is why a link with a harmless name passes
// the first stage and is stopped at the second.
TEST_F(SkinIniTest, PicturesStayInsideTheSkinsFolder)
{
    CSkinIni& skin = Convert("[Toskavelin]\n");
    Picture("strip.png", 320, 10);
    CLogCapture log;
    // The trailing blanks of the name are cut off. Ten components make a bitmap font with the
    // digits as its alphabet, and the 2 becomes its separation; the other component counts used
    // here make plain bitmap elements.
    EXPECT_TRUE(skin.LoadImage("strip.png  ", 10, 2, "digits"));
    EXPECT_TRUE(skin.LoadImage("strip.png", 32, 0, "skip"));
    EXPECT_TRUE(skin.LoadImage("strip.png", 1, 0, "plain"));
    EXPECT_FALSE(skin.LoadImage("   ", 1, 0, "blank"));
    // A direct step upwards, one hidden behind a folder, an absolute path, and the backslash and
    // drive letter forms of Windows. The last two must be refused here too, although a backslash
    // is an ordinary character in a Linux file name. A blank name, tried above, fails as well and
    // registers no element.
    const char* refused[] = {"../strip.png", "sub/../../x.png", "/etc/passwd", "..\\x.png", "C:\\x.png"};
    for (const char* name : refused)
        EXPECT_FALSE(skin.LoadImage(name, 1, 0, name)) << name;
    log.Flush();
    for (const char* name : refused)
        EXPECT_TRUE(log.Contains(wxString::Format("The picture name \"%s\" of the INI skin Old is refused", name))) << name;

    auto* digits = dynamic_cast<CElementBitmapFont*>(skin.GetElement("digits"));
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->Get("alphabet"), "0123456789");
    EXPECT_EQ(digits->Get("separation"), "2");
    auto* strip = dynamic_cast<CElementBitmap*>(skin.GetElement("skip"));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->HasBitmap(31));
    EXPECT_FALSE(strip->HasBitmap(32)) << "the first frame of a 32-frame strip is skipped";
    auto* plain = dynamic_cast<CElementBitmap*>(skin.GetElement("plain"));
    // With a single component the strip is not cut up, so frame 0 has the full width of 320.
    ASSERT_TRUE(plain && plain->HasBitmap(0));
    EXPECT_EQ(plain->GetBitmap(0)->GetWidth(), 320);
    EXPECT_FALSE(skin.CheckElement("blank"));

    // A link that leads outside the folder is refused when the picture is read.
    CTempDir outside;
    ASSERT_TRUE(CTempDir::WriteFile(outside.Path() + "/secret.png", "x"));
    ASSERT_EQ(0, symlink((outside.Path() + "/secret.png").utf8_str().data(), (Folder() + "/link.png").utf8_str().data()));
    ASSERT_TRUE(skin.LoadImage("link.png", 1, 0, "link"));
    // Drops the refusals logged above, so that what is found below comes from the link alone.
    log.Clear();
    // Asking for the bitmap is what reads the file and writes the message, so the log is flushed
    // only after this line.
    EXPECT_FALSE(dynamic_cast<CElementBitmap*>(skin.GetElement("link"))->HasBitmap(0));
    log.Flush();
    EXPECT_TRUE(log.Contains("lies outside the skin's folder")) << log.All();
}

TEST_F(SkinIniTest, TheGeneralSectionFillsInEveryMissingPart)
{
    // Only the general section: every reader runs from it.
    CSkinIni& all = Convert(std::string("[Toskavelin]\n") + c_Days + "MonthEnable=1\nYearEnable=1\nTodayEnable=1\n");
    // The one general section supplies all windows: the calendar items come from its keys, and the
    // tooltip, both lists and the message box are built from defaults, as none of their keys are
    // present.
    EXPECT_TRUE(m_Loaded);
    EXPECT_EQ(all.GetReadSections(), 0) << "the first pass reads no fixed section";
    EXPECT_EQ(Field(all.GetCalendarItems(), "days", "x1"), "20");
    EXPECT_EQ(Field(all.GetCalendarItems(), "days", "today.element"), "ini.today");
    EXPECT_EQ(Field(all.GetCalendarItems(), "month", "element"), "ini.month");
    EXPECT_EQ(Field(all.GetCalendarItems(), "year", "element"), "ini.year");
    EXPECT_EQ(all.GetTooltipItems().size(), 2u);
    EXPECT_EQ(all.GetEventListItems().size(), 2u) << "the list and its title strip";
    EXPECT_EQ(all.GetTodoListItems().size(), 2u);
    EXPECT_EQ(all.GetAlarmItems().size(), 3u) << "background, list and dismiss button";

    // Today before Days: the grid is read once, from its own section, before the marker.
    CSkinIni& ordered = Convert(std::string("[Today]\nTodayEnable=1\n[Days]\n") + c_Days);
    // One item, although both [Today] and [Days] need the grid. Convert has replaced the skin held
    // by the fixture, so the reference from the call before must not be used any more.
    EXPECT_EQ(ordered.GetCalendarItems().size(), 1u);
    EXPECT_EQ(Field(ordered.GetCalendarItems(), "days", "today.layer"), "10");

    // A background section and day keys only in the general section.
    CSkinIni& mixed = Convert(std::string("[Background]\nBackgroundMode=3\nBackgroundSolidColor=FF\n[Toskavelin]\n") +
                              c_Days + "BackgroundMode=1\n");
    // Mode 1 in the general section would make no background at all, so the two items show that
    // the keys of [Background] win. The day keys have no section of their own here and are taken
    // from the general one.
    ASSERT_EQ(mixed.GetCalendarItems().size(), 2u);
    EXPECT_EQ(mixed.GetCalendarItems()[0]->GetID(), "background");
    EXPECT_EQ(mixed.GetElement("ini.background")->Get("color"), "255,0,0,255");
    EXPECT_EQ(Field(mixed.GetCalendarItems(), "days", "y1"), "40");

    // "time2" is a time section, "Clock" is passed over; a general section standing twice
    // runs the missing readers twice.
    CSkinIni& sections = Convert("[time2]\nFormat=%H\n[Clock]\nX=5\n[Toskavelin]\nYearEnable=1\n[Toskavelin]\n");
    EXPECT_EQ(sections.GetCalendarItems().size(), 3u) << "one time item and two years";
    EXPECT_EQ(sections.GetCalendarItems()[0]->GetID(), "/time2");

    // A file without sections loads nothing.
    Convert("DaysEnable=1\n");
    EXPECT_FALSE(m_Loaded);
}

// Converts for the description only, which yields widths, window names and support flags but no
// items. A width of -1 means that nothing was read for that list, and 0 that the list was read but
// had neither a width nor margins.
TEST_F(SkinIniTest, TheDescriptionNamesWidthsAndWindows)
{
    // In the first row the margins 5 + 7 = 12 exceed the width of 10, so 12 is reported. The
    // second row has the same margins without a width or picture: the width is still 12, but the
    // event list is not named as a window. In the last row [Days] alone describes nothing, so
    // loading reports failure.
    const struct
    {
        const char* ini;
        long eventWidth;
        long todoWidth;
        const char* windows;
        int support;
    } rows[] = {
        // The general section gives both lists the width of their margins at least.
        {"[Toskavelin]\nEventListBitmapMargins=5,0,7,0\nEventListW=10\n", 12, 0, "Calendar,Event List", 14},
        {"[Toskavelin]\nEventListBitmapMargins=5,0,7\nTodoBitmapName=t.png\nMessageBoxFont=x\n", 12, 0,
         "Calendar,Todo List", 30},
        // After a background section the general section is not read for the description.
        {"[Background]\n[Toskavelin]\nEventListW=300\n[Todo]\nTodoW=50\n[MessageBox]\n", -1, 50,
         "Calendar,Todo List", 30},
        {"[Days]\n", -1, -1, "", 0},
    };
    for (const auto& row : rows)
    {
        CSkinIni& skin = Convert(row.ini, true);
        EXPECT_EQ(m_Loaded, row.support != 0) << row.ini;
        EXPECT_EQ(skin.GetEventListWidth(), row.eventWidth) << row.ini;
        EXPECT_EQ(skin.GetTodoListWidth(), row.todoWidth) << row.ini;
        std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());
        if (row.support)
        {
            EXPECT_EQ(wxJoin(info->windows, ','), row.windows) << row.ini;
            EXPECT_EQ(info->windows, info->defaultWindows);
            EXPECT_EQ(info->support, row.support) << row.ini;
        }
        // The variables a skin can use in its expressions carry the widths just read, including
        // the -1.
        EXPECT_EQ(skin.GetVariableValue("Event List", "Eventlist_width"), wxString::Format("%li", row.eventWidth));
        EXPECT_EQ(skin.GetVariableValue("Calendar", "Visible_month"), "0");
        EXPECT_TRUE(skin.GetCalendarItems().empty()) << "the description runs no section reader";
    }
}

TEST_F(SkinIniTest, BadNumbersAndHugeValuesAreCutAndLogged)
{
    // The capture must exist before the conversion, since the messages are written while the keys
    // are read.
    CLogCapture log;
    // A number is taken whole or not at all: "12abc" gives 0, not 12, while blanks around 120 do
    // no harm. A readable number outside its limits is cut to the nearest one: positions and sizes
    // to 16384 either way, frames to 1024. In a list such as the margins only the offending number
    // is cut.
    CSkinIni& skin = Convert("[Days]\nDaysEnable=1\nDaysX=12abc\nDaysY=99999999999999999999\nDaysW=-70000\n"
                             "DaysH= 120 \nDaysNumOfComponents=100000000\nDaysRasterizer=BITMAP\nDaysBitmapName=d.png\n"
                             "[EventList]\nEventListTextMargins=1,99999999,3\n");
    log.Flush();
    const CItemArray& items = skin.GetCalendarItems();
    EXPECT_EQ(Field(items, "days", "x1"), "0");
    EXPECT_EQ(Field(items, "days", "y1"), "0") << "beyond the range of a number is no number";
    EXPECT_EQ(Field(items, "days", "w"), "-16384");
    EXPECT_EQ(Field(items, "days", "h"), "120");
    EXPECT_EQ(skin.GetElement("ini.days")->Get("frames"), "1024");
    EXPECT_EQ(Field(skin.GetEventListItems(), "list", "y1"), "16384");
    for (const char* key : {"DaysX", "DaysY"})
        EXPECT_TRUE(log.Contains(wxString::Format("The key %s of the INI skin Old holds no whole number", key))) << key;
    for (const char* key : {"DaysW", "DaysNumOfComponents", "EventListTextMargins"})
        EXPECT_TRUE(log.Contains(wxString::Format("The key %s of the INI skin Old is out of range", key))) << key;
}

TEST_F(SkinIniTest, FilesThatCannotBeReadLoadNothing)
{
    CLogCapture log;
    // Built directly, because Convert would first write the file that has to be missing here.
    auto missing = std::make_unique<CSkinIni>(Folder() + "/gone.ini", "Gone");
    EXPECT_FALSE(missing->LoadSkin(false));
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to open file: " + Folder() + "/gone.ini"));
    EXPECT_EQ(missing->GetVariableValue("Todo List", "Todolist_width"), "-1") << "the variables are still declared";

    std::string huge = "[Toskavelin]\n";
    // One byte over the limit. The filler is a single comment line, so the file would otherwise be
    // acceptable and its size is the only reason to refuse it.
    huge.resize(CSkinIni::c_MaxIniFile + 1, ';');
    Convert(huge);
    EXPECT_FALSE(m_Loaded);
    log.Flush();
    EXPECT_TRUE(log.Contains("is refused: it is larger than 4 MB.")) << log.All();

    // Values are taken as written: no environment variable is expanded into a file name.
    CSkinIni& skin = Convert("[Background]\nBackgroundBitmapName=$HOME/x.png\n");
    // The stored location may carry the dollar sign escaped as %24 or as written; in either form
    // the name was not expanded.
    EXPECT_TRUE(skin.GetElement("ini.background")->Get("file").EndsWith("/%24HOME/x.png") ||
                skin.GetElement("ini.background")->Get("file").EndsWith("/$HOME/x.png"))
        << skin.GetElement("ini.background")->Get("file");
}

TEST_F(SkinIniTest, TheSkinManagerFindsAndDescribesAnIniSkin)
{
    CTempDir dir;
    // The folders are set before the manager is created and scans, so that it works in the
    // temporary folder only.
    m_Context.m_UserSkins = dir.Path() + "/user/";
    m_Context.m_Settings = dir.Path() + "/settings/";
    Write("Classic/classic.ini", "[Toskavelin]\nEventListW=200\n", dir.Path() + "/user");
    CSkinManager manager;
    ASSERT_TRUE(manager.RescanSkins(dir.Path() + "/user"));
    ASSERT_EQ(manager.GetAllSkins().size(), 1u);
    // The manager names a skin by its folder and its file, joined by a colon.
    EXPECT_EQ(manager.GetAllSkins()[0], "Classic:classic.ini");
    std::unique_ptr<SkinInfo> info(manager.GetSkinInfo("Classic:classic.ini"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->support & SKIN_SUPPORT_INI, SKIN_SUPPORT_INI);
    EXPECT_EQ(wxJoin(info->windows, ','), "Calendar,Event List");
    EXPECT_FALSE(wxFileExists(dir.Path() + "/settings/skincache.ini")) << "only zipped skins are cached";
}

TEST_F(SkinIniTest, RepeatedSectionsKeysAndOddLines)
{
    // A section that stands twice (in another case, too) holds the keys of both; a repeated key
    // takes its last value; a line without "=" and a comment are passed over; quotes around a
    // value go.
    CLogCapture log(0x03);
    // The two [Days] sections are merged into one grid: the enabling key comes from the first and
    // DaysY from the second. The two [ToolTip] sections also share their keys, but the reader runs
    // for each of them, which gives 2 + 2 items.
    CSkinIni& skin = Convert("; comment\n[Days]\nDaysEnable=1\nnonsense line\nDaysX=5\nDaysX=7\n#DaysY=1\n"
                             "[ToolTip]\n[days]\nDaysY=\"9\"\n!Odd=1\n=2\n[ToolTip]\n");
    log.Flush();
    ASSERT_EQ(skin.GetCalendarItems().size(), 1u);
    EXPECT_EQ(Field(skin.GetCalendarItems(), "days", "x1"), "7");
    EXPECT_EQ(Field(skin.GetCalendarItems(), "days", "y1"), "9");
    EXPECT_EQ(skin.GetTooltipItems().size(), 4u);
    ASSERT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_TRUE(log.Contains("The element already exists \"ini.tooltip\".")) << "the second tooltip's background";
}

TEST_F(SkinIniTest, HugeAndTruncatedPicturesKeepTheirPlaceAndAreLogged)
{
    // A PNG whose header claims 100000 x 100000 pixels, and the first half of a real one.
    std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
    huge += std::string(4, '\0');
    ASSERT_TRUE(CTempDir::WriteFile(Folder() + "/huge.png", huge));
    Picture("whole.png", 40, 40);
    const std::string whole = CTempDir::ReadFile(Folder() + "/whole.png");
    ASSERT_TRUE(CTempDir::WriteFile(Folder() + "/cut.png", whole.substr(0, whole.size() / 2)));
    CLogCapture log;
    // A readable picture would be centred on X and Y by taking off half its size. These two have
    // no size to take off, so the position stays as written, and the items are made all the same.
    CSkinIni& skin = Convert("[Image1]\nX=50\nY=60\nBitmapName=huge.png\n[Image2]\nX=50\nY=60\nBitmapName=cut.png\n"
                             "[Month]\nMonthEnable=1\nMonthRasterizer=BITMAP\nMonthBitmapName=huge.png\n");
    log.Flush();
    const CItemArray& items = skin.GetCalendarItems();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(items[i]->Get("x1"), "50") << i << ": not centred";
        EXPECT_EQ(items[i]->Get("y1"), "60") << i;
    }
    EXPECT_EQ(Field(items, "month", "x2"), "") << "no size from a picture that cannot be read";
    EXPECT_TRUE(log.Contains("The picture " + skin.GetElement("huge.png")->Get("file") + " is refused")) << log.All();
    EXPECT_TRUE(log.Contains("Unable to create bitmap: " + skin.GetElement("cut.png")->Get("file"))) << log.All();
}
