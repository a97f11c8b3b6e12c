// The INI skin converter's section readers and the windows built from what they collect: the
// calendar window's day grid with its markers, month, year and background; the event list,
// task list, tooltip and message box; the numbered time, image and button sections; profiles.
// Real windows. TOSKAVELIN_TEST_HOLD_MS keeps the complete skin's windows on the screen that
// long (for a screenshot).
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Calendar/TodoListBuilder.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Core/Clock.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Windows/WindowContainer.h"
#include "SkinIniFixture.h"
#include "TempDir.h"
#include "TestMain.h"

namespace
{
// Expected values go through the same conversion as the attributes, so the tables can name the
// alignment rather than spell out its text.
wxString Align(eAlign align)
{
    return CUtil::CreateAlign(align);
}

// Shared by the sections that need a font of their own; the slashes make it a font description
// that the converter accepts.
const char* const c_Font = "-12/0/0/0/400/0/0/0/0/0/0/0/0/Sans";

// A [Days] section with a grid of 140 by 120 at 20,40. The extra keys land in the same section, so
// they must come without a header and end with a line break, as the callers append the next
// section directly.
std::string Days(const std::string& extra = std::string())
{
    return std::string("[Days]\nDaysEnable=1\nDaysX=20\nDaysY=40\nDaysW=140\nDaysH=120\nDaysFont=") + c_Font + "\n" +
           extra;
}

// The first appearance of the list's slot.
AppearanceItem* Row(CItem* list, unsigned long slot)
{
    // Null stands for an item that is not a list as well as for a slot without appearances, so a
    // test that is not sure of the slot has to check the result first.
    auto* items = dynamic_cast<CItemList*>(list);
    if (!items)
        return nullptr;
    // Only the array is local. The appearance returned stays with the list and can be used as long
    // as the list exists.
    const CAppearanceItemArray found = items->GetAppearance().GetAppearances(slot);
    return found.empty() ? nullptr : found[0];
}

// Joins the numbers with commas, so a padding can be compared with a text such as "6,0,0,3" and a
// failure shows all four values.
wxString Ints(const wxArrayInt& values)
{
    return CUtil::CreateInts(values);
}
}   // namespace

// Every key of the calendar sections and the attribute of the converted item it becomes.
TEST_F(SkinIniTest, TheCalendarSectionsBecomeItemsAndAppearances)
{
    // The pictures have to be there before the conversion, since the month takes its size from its
    // picture while the section is read.
    Picture("back.png", 20, 20);
    // Twelve months side by side: 360 / 12 = 30 wide and 14 high, which become x2 and y2 of the
    // month. The event section names the same file with 32 components, but only its frame count is
    // looked at.
    Picture("months.png", 360, 14);
    // The background stands last here on purpose, to show that it is moved to the front, where it
    // is drawn beneath the rest.
    CSkinIni& skin = Convert(Days("DaysAlign=18\nDaysFontColor=FF\nDaysWeekendFontColor=FF00\nDaysIgnoreToday=1\n"
                                  "DaysLayout=1\n") +
                             "[Weekdays]\nWeekdaysEnable=1\nWeekdayNames=S M T W T F S\nWeekdaysFont=" + c_Font +
                             "\nWeekdaysAlign=2\n"
                             "[WeekNumbers]\nWeekNumbersEnable=1\nWeekNumbersFont=" + c_Font +
                             "\nWeekNumbersFontColor=FF0000\n"
                             "[Today]\nTodayEnable=1\nTodayFont=" + c_Font +
                             "\n[Event]\nEventEnable=1\nEventRasterizer=BITMAP\nEventBitmapName=months.png\n"
                             "EventNumOfComponents=32\nEventAlign=33\n"
                             "[Month]\nMonthEnable=1\nMonthRasterizer=BITMAP\nMonthBitmapName=months.png\n"
                             "MonthX=10+2\nMonthY=5\n"
                             "[Year]\nYearEnable=1\nYearX=-40\nYearFont=" + c_Font + "\nYearFontColor=FFFFFF\nYearAlign=1\n"
                             "[Background]\nBackgroundBitmapName=back.png\n");
    const CItemArray& items = skin.GetCalendarItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetID(), "background") << "the background goes first whatever its place";
    // The room for weekdays and week numbers is a seventh of the grid in whole numbers: 140 / 7 =
    // 20 and 120 / 7 = 17. So x is 20 - 20 = 0, y is 40 - 17 = 23, and the size becomes 160 by
    // 137. DaysIgnoreToday lowers the today layer from 10 to 0. Positions are passed on as text,
    // so "10+2" stays an expression and the missing YearY stays empty instead of becoming 0.
    const struct
    {
        const char* id;
        const char* field;
        wxString expected;
    } rows[] = {
        {"background", "element", "ini.background"},
        {"background", "scaling", CUtil::CreateScaling(SCALING_TILE)},
        {"background", "origin2", Align(ALIGN_BOTTOM_RIGHT)},
        {"background", "x2", "0"},
        // DaysX 20 less 140 / 7, DaysY 40 less 120 / 7; the size grows by the same.
        {"days", "x1", "0"},
        {"days", "y1", "23"},
        {"days", "w", "160"},
        {"days", "h", "137"},
        {"days", "origin1", Align(ALIGN_TOP_LEFT)},
        {"days", "layout", "HORIZONTAL"},
        {"days", "days.element", "ini.days"},
        {"days", "days.align", Align(ALIGN_CENTER)},
        {"days", "days.color", "255,0,0,255"},
        {"days", "days.priority", "-1"},
        {"days", "weekends.element", "ini.days"},
        {"days", "weekends.color", "0,255,0,255"},
        {"days", "today.element", "ini.today"},
        {"days", "today.layer", "0"},
        {"days", "events.element", "ini.event"},
        {"days", "events.layer", "5"},
        {"days", "events.priority", "1"},
        {"days", "events.align", Align(ALIGN_BOTTOM_RIGHT)},
        {"days", "weekdays.element", "ini.weekdays"},
        {"days", "weekdays.align", Align(ALIGN_TOP_CENTER)},
        {"days", "weekdays.abbreviate", "1"},
        {"days", "weeknums.element", "ini.weeknumbers"},
        {"days", "weeknums.color", "0,0,255,255"},
        {"month", "x1", "10+2"},
        {"month", "y1", "5"},
        {"month", "x2", "30"},
        {"month", "y2", "14"},
        {"month", "element", "ini.month"},
        {"year", "x1", "-40"},
        {"year", "y1", ""},
        {"year", "element", "ini.year"},
        {"year", "color", "255,255,255,255"},
        {"year", "align", Align(ALIGN_TOP_RIGHT)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Field(items, row.id, row.field), row.expected) << row.id << " " << row.field;
    EXPECT_TRUE(skin.CheckElement("ini.weekdays"));
    EXPECT_TRUE(skin.GetElement("ini.event")->Get("frames") == "32");
    EXPECT_FALSE(skin.CheckElement("ini.weekends")) << "a font skin has no weekend picture";
}

// Weekdays, week numbers, today and events are parts of the day grid and not items of their own.
// Without the grid they have nothing to attach to, so each gives a warning and no item.
TEST_F(SkinIniTest, TheDependentSectionsNeedTheDays)
{
    // The event row has to stay last: the checks after the loop look at the skin its conversion
    // leaves in the fixture.
    const struct
    {
        const char* section;
        const char* warning;
    } rows[] = {
        {"[Weekdays]\nWeekdaysEnable=1\n", "Unable to create weekdays because the days cannot be found."},
        {"[WeekNumbers]\nWeekNumbersEnable=1\n", "Unable to create week numbers because the days cannot be found."},
        {"[Today]\nTodayEnable=1\n", "Unable to create today because the days cannot be found."},
        {"[Event]\nEventEnable=1\nEventNumOfComponents=4\nEventAlign=18\n",
         "Unable to create Event because the days cannot be found."},
    };
    for (const auto& row : rows)
    {
        CLogCapture log;
        // The [Days] section is present but switched off, which counts as having no days. The
        // profile is added to every row because its marker does not depend on the grid.
        CSkinIni& skin = Convert(std::string("[Days]\nDaysEnable=0\n") + row.section + "[Profile1]\nName=A\nEventBitmapName=m.png\n");
        log.Flush();
        EXPECT_TRUE(skin.GetCalendarItems().empty()) << row.section;
        // Exactly one warning, although the converter goes over the sections in more than one
        // pass.
        EXPECT_EQ(log.Count(row.warning), 1) << row.section << log.All();
    }
    // The event settings still reach the profile: 4 frames, centred.
    EXPECT_EQ(m_Ini->GetElement("m.png")->Get("frames"), "4");
    // A profile's appearances are filed under its Name, not under the name of its section. The
    // alignment code 18 is the centre.
    const CAppearanceItemArray marker = m_Ini->GetCategoryAppearances().GetAppearances("A");
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0]->align, ALIGN_CENTER);
}

// Whether there is a background depends on the mode and on what there is to draw. Mode 1 gives
// none even with a picture, mode 2 gives none when no picture is named, and mode 3 stretches a
// picture or a plain colour. Without a mode a picture is tiled.
TEST_F(SkinIniTest, BackgroundModes)
{
    Picture("b.png", 10, 10);
    const struct
    {
        const char* keys;
        bool item;
        const char* scaling;
    } rows[] = {
        {"BackgroundMode=3\nBackgroundBitmapName=b.png\n", true, "STRETCH"},
        {"BackgroundMode=3\nBackgroundSolidColor=00FF00\n", true, "STRETCH"},
        {"BackgroundMode=2\n", false, ""},
        {"BackgroundMode=1\nBackgroundBitmapName=b.png\n", false, ""},
        {"BackgroundBitmapName=b.png\n", true, "TILE"},
    };
    for (const auto& row : rows)
    {
        CSkinIni& skin = Convert(std::string("[Background]\n") + row.keys);
        EXPECT_EQ(skin.GetCalendarItems().size(), row.item ? 1u : 0u) << row.keys;
        // The element and the item come together or not at all, so a switched-off background
        // leaves no unused element behind.
        EXPECT_EQ(skin.CheckElement("ini.background"), row.item) << row.keys;
        // Without an item Field would return "(none)", so the scaling is compared only where there
        // is a background.
        if (row.item)
        {
            EXPECT_EQ(Field(skin.GetCalendarItems(), "background", "scaling"), row.scaling) << row.keys;
        }
    }
}

// A row's picture may start to the left of its text. The converter then moves the whole list left
// by that offset and gives every row the same amount as left padding, so the picture has room and
// the text stays where the margins put it.
TEST_F(SkinIniTest, TheListSectionsBuildListsRowsAndTitleStrips)
{
    Picture("list.png", 250, 60);
    Picture("dot.png", 6, 6);
    // The header picture sits 6 to the left of the text, so the list starts at 10 - 6 = 4 and its
    // rows get a left padding of 6. The separation of 3 becomes the bottom padding of an event
    // row.
    const std::string events = "[EventList]\nEventListBitmapName=list.png\nEventListBitmapMargins=10,20\n"
                               "EventListHeaderItemOffset=-6,2\nEventListTextMargins=10,20,5,4\n"
                               "EventListHeaderItemBitmapName=dot.png\nEventListSeparation=3\n";
    // The offset of 4 is positive, so the task list is not moved and its rows get no left padding;
    // the picture itself is placed at 4.
    const std::string tasks = "[Todo]\nTodoW=300\nTodoItemOffset=4,3\nTodoItemBitmapName=dot.png\n";
    // Either order shares the event list's day headers with the task list.
    for (const std::string& ini : {events + tasks, tasks + events})
    {
        CSkinIni& skin = Convert(ini);
        EXPECT_EQ(skin.GetEventListWidth(), 250) << "the picture is wider than the margins";
        EXPECT_EQ(skin.GetTodoListWidth(), 300);
        const CItemArray& list = skin.GetEventListItems();
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0]->GetID(), "background");
        EXPECT_EQ(list[0]->Get("margins"), "10,20,0,0");
        EXPECT_EQ(Field(list, "list", "x1"), "4") << "the left margin less the text offset";
        EXPECT_EQ(Field(list, "list", "y2"), "-4");
        EXPECT_EQ(Field(list, "top.button", "y2"), "20");
        // With a background picture the order is background, list, title strip. The task list has
        // no picture, so there the list is item 0 and the strip item 1.
        auto* title = dynamic_cast<CItemButton*>(list[2].get());
        ASSERT_TRUE(title && title->GetLeftDblClkAction());
        EXPECT_EQ(title->GetLeftDblClkAction()->function, "Global_ShowEventDialog");
        EXPECT_EQ(Ints(Row(list[1].get(), EVENTLIST_ITEM_ITEM)->padding), "6,0,0,3");
        EXPECT_EQ(Ints(Row(list[1].get(), EVENTLIST_ITEM_HEADER)->padding), "6,-1,0,0");
        // The pictures of a row live in a group item belonging to the slot, apart from the slot's
        // appearance, which holds font, colour and padding.
        CItemGroupItem* header = dynamic_cast<CItemList*>(list[1].get())->GetGroupItem(EVENTLIST_ITEM_HEADER);
        ASSERT_TRUE(header && header->GetContainedItems().size() == 1u);
        // The picture's offset of -6 is already in the position of the list, so within the row it
        // starts at 0; the vertical offset of 2 is kept.
        EXPECT_EQ(header->GetContainedItems()[0]->Get("x1"), "0");
        EXPECT_EQ(header->GetContainedItems()[0]->Get("y1"), "2");

        const CItemArray& todo = skin.GetTodoListItems();
        ASSERT_EQ(todo.size(), 2u) << "no picture, no background";
        AppearanceItem* todoHeader = Row(todo[0].get(), TODOLIST_ITEM_HEADER);
        ASSERT_TRUE(todoHeader);
        EXPECT_EQ(todoHeader->element, "ini.eventlist.header.font");
        EXPECT_EQ(Ints(todoHeader->padding), "0,0,0,0");
        EXPECT_EQ(Ints(Row(todo[0].get(), TODOLIST_ITEM_ITEM)->padding), "0,0,0,-1");
        auto* todoList = dynamic_cast<CItemList*>(todo[0].get());
        ASSERT_TRUE(todoList->GetGroupItem(TODOLIST_ITEM_HEADER));
        EXPECT_EQ(todoList->GetGroupItem(TODOLIST_ITEM_HEADER)->GetContainedItems().size(), 1u);
        CItemGroupItem* taskRow = todoList->GetGroupItem(TODOLIST_ITEM_ITEM);
        ASSERT_TRUE(taskRow && taskRow->GetContainedItems().size() == 1u);
        EXPECT_EQ(taskRow->GetContainedItems()[0]->GetID(), "item.image");
        EXPECT_EQ(taskRow->GetContainedItems()[0]->Get("x1"), "4");
        auto* todoTitle = dynamic_cast<CItemButton*>(todo[1].get());
        ASSERT_TRUE(todoTitle && todoTitle->GetLeftDblClkAction());
        EXPECT_EQ(todoTitle->GetLeftDblClkAction()->function, "Global_ShowTodoDialog");
    }
}

TEST_F(SkinIniTest, TheTooltipAndTheMessageBox)
{
    // Neither section names a font or a picture, so the fallbacks show: the event list's font for
    // the tooltip, a missing picture for the message box and a transparent one for its button.
    CSkinIni& skin = Convert("[ToolTip]\nToolTipFontColor=FF\nToolTipBGColor=FFFFFF\n[MessageBox]\nMessageBoxSeparation=4\n"
                             "MessageBoxTextMargins=3,4,5,6\n");
    // The balloon is drawn by the converter and not loaded from a file. It has one frame for each
    // corner the pointer can be at, numbered from 1, and frame 0 stays empty.
    auto* background = dynamic_cast<CElementBitmap*>(skin.GetElement("ini.tooltip"));
    ASSERT_TRUE(background);
    EXPECT_FALSE(background->HasBitmap(0));
    for (int frame = 1; frame <= 4; ++frame)
    {
        ASSERT_TRUE(background->HasBitmap(frame)) << frame;
        EXPECT_EQ(background->GetBitmap(frame)->GetSize(), wxSize(50, 40));
    }
    // Frame 1 has the pointer at the bottom left: the colour inside, a black outline, nothing
    // outside; frame 2 has it at the bottom right, frame 4 at the top right.
    const wxImage first = background->GetBitmap(1)->ConvertToImage();
    const wxImage second = background->GetBitmap(2)->ConvertToImage();
    const wxImage fourth = background->GetBitmap(4)->ConvertToImage();
    // The other frames mirror the first, which is 50 by 40. The point 12,34 inside its pointer
    // lies at x = 49 - 12 = 37 in frame 2, and at 37,5 in frame 4, as 39 - 34 = 5. The same x of
    // 12 must then be transparent in both. The point 25,0 is on the outline and 0,0 lies outside
    // the balloon.
    const struct
    {
        const wxImage* image;
        int x, y;
        int red, alpha;
    } pixels[] = {{&first, 25, 15, 254, 255}, {&first, 12, 34, 254, 255}, {&first, 25, 0, 0, 255},
                  {&first, 0, 0, 0, 0},       {&first, 40, 35, 0, 0},     {&first, 10, 30, 0, 255},
                  {&second, 37, 34, 254, 255}, {&second, 12, 34, 0, 0}, {&fourth, 37, 5, 254, 255},
                  {&fourth, 12, 5, 0, 0}};
    for (const auto& pixel : pixels)
    {
        EXPECT_EQ(pixel.image->GetAlpha(pixel.x, pixel.y), pixel.alpha) << pixel.x << "," << pixel.y;
        // The white background may come out as 254, so the red may differ by one; the alpha above
        // has to match exactly.
        EXPECT_NEAR(pixel.image->GetRed(pixel.x, pixel.y), pixel.red, 1) << pixel.x << "," << pixel.y;
    }
    std::unique_ptr<CWindowTooltip> tooltip(skin.CreateTooltip());
    ASSERT_TRUE(tooltip);
    ASSERT_TRUE(tooltip->GetTooltipBackground() && tooltip->GetTooltipList());
    // The margins keep the corners and the pointer out of the part that is stretched when the
    // balloon grows with its text.
    EXPECT_EQ(tooltip->GetTooltipBackground()->Get("margins"), "25,10,10,20");
    EXPECT_EQ(tooltip->GetTooltipList()->Get("y2"), "-15");
    EXPECT_EQ(Row(tooltip->GetTooltipList(), TOOLTIPLIST_ITEM_TEXT)->element, "ini.eventlist.item.font");
    // The tooltip's colour is kept in the row's appearance and not in the shared font, so the
    // event list can use the same font in another colour.
    EXPECT_EQ(Row(tooltip->GetTooltipList(), TOOLTIPLIST_ITEM_TEXT)->color, "255,0,0,255");
    EXPECT_EQ(tooltip->GetOffset(), wxPoint(10, 0));

    std::unique_ptr<CWindowAlarm> alarm(skin.CreateAlarm());
    ASSERT_TRUE(alarm);
    // Background, list and dismiss button, in this order; the checks below rely on the positions.
    ASSERT_EQ(alarm->GetItems().size(), 3u);
    EXPECT_EQ(alarm->GetItems()[0]->Get("element"), "ini.alarm") << "the background names the missing picture";
    // The left text margin of 3 is where the list starts, and the separation of 4 becomes the
    // bottom padding of its rows.
    EXPECT_EQ(alarm->GetItems()[1]->Get("x1"), "3");
    EXPECT_EQ(Ints(Row(alarm->GetItems()[1].get(), ALARMLIST_ITEM_ITEM)->padding), "0,0,0,4");
    auto* dismiss = dynamic_cast<CItemButton*>(alarm->GetItems()[2].get());
    ASSERT_TRUE(dismiss && dismiss->GetLeftAction());
    EXPECT_EQ(dismiss->GetLeftAction()->function, "Global_DismissAll");
    // A button without a picture gets the built-in transparent one, so it can still be clicked
    // without covering the background.
    EXPECT_TRUE(skin.GetElement("ini.alarm.button")->Get("file").EndsWith("#zip:/res/transparent.png"));

    // Two tooltip sections give four templates: no tooltip window.
    EXPECT_FALSE(std::unique_ptr<CWindowTooltip>(Convert("[ToolTip]\n[ToolTip]\n").CreateTooltip()));
}

TEST_F(SkinIniTest, TimeImageAndButtonSectionsPlaceTheirItems)
{
    Picture("w40.png", 40, 10);
    Picture("w41.png", 41, 11);
    Picture("b.png", 30, 10);
    // The Window number chooses the list that receives the item: 1 is the task list, 2 the message
    // box, 3 the event list, and without the key it is the calendar. The number 5 means the
    // calendar for an image but gives no item for a time. Enable=0 skips the section altogether.
    CSkinIni& skin = Convert("[Time1]\nX=-10\nY=20\nFormat=%H:%M\n[Time2]\nX=-10\nY=-20\nWindow=3\n"
                             "[Time3]\nWindow=5\n[Time4]\nEnable=0\n"
                             "[Image1]\nX=10\nBitmapName=w40.png\n[Image2]\nX=100\nY=100\nWindow=5\nBitmapName=w41.png\n"
                             "[Button1]\nX=3\nY=-4\nWindow=2\nBitmapName=b.png\nCommand=!ToskavelinToggleEventList\n"
                             "[Button2]\nWindow=1\nCommand=!Unknown\n");
    const CItemArray& calendar = skin.GetCalendarItems();
    ASSERT_EQ(calendar.size(), 3u);
    EXPECT_EQ(calendar[0]->GetID(), "/Time1");
    EXPECT_EQ(calendar[0]->Get("x1"), "-10");
    // A negative position counts from the far edge. X=-10 with Y=20 therefore ties the item to the
    // top right, and Time2 with both negative to the bottom right.
    EXPECT_EQ(calendar[0]->Get("origin1"), Align(ALIGN_TOP_RIGHT));
    EXPECT_EQ(calendar[0]->Get("format"), "%H:%M");
    ASSERT_EQ(skin.GetEventListItems().size(), 1u);
    EXPECT_EQ(skin.GetEventListItems()[0]->Get("origin1"), Align(ALIGN_BOTTOM_RIGHT));
    // Time3 made no item, but its element and its number.
    const int first = wxAtoi(calendar[0]->Get("element").AfterLast('.'));
    EXPECT_EQ(skin.GetEventListItems()[0]->Get("element"), wxString::Format("ini.time.%i", first + 1));
    EXPECT_FALSE(skin.CheckElement(wxString::Format("ini.time.%i", first + 2))) << "a font without '/' registers nothing";
    // Centred on X and Y; the sign is tested after the centring.
    EXPECT_EQ(calendar[1]->GetID(), "");
    // Half the picture is taken off: 10 - 40 / 2 = -10, and a missing Y counts as 0, so 0 - 10 / 2
    // = -5. Both are now negative, which ties the image to the bottom right although its X was
    // written as 10.
    EXPECT_EQ(calendar[1]->Get("x1"), "-10");
    EXPECT_EQ(calendar[1]->Get("y1"), "-5");
    EXPECT_EQ(calendar[1]->Get("origin1"), Align(ALIGN_BOTTOM_RIGHT));
    // Halves are cut to whole numbers: 100 - 41 / 2 = 80 and 100 - 11 / 2 = 95.
    EXPECT_EQ(calendar[2]->Get("x1"), "80");
    EXPECT_EQ(calendar[2]->Get("y1"), "95");
    ASSERT_EQ(skin.GetAlarmItems().size(), 1u);
    auto* button = dynamic_cast<CItemButton*>(skin.GetAlarmItems()[0].get());
    ASSERT_TRUE(button && button->GetLeftAction());
    EXPECT_EQ(button->GetID(), "/Button1");
    EXPECT_EQ(button->Get("origin1"), Align(ALIGN_BOTTOM_LEFT));
    EXPECT_EQ(button->GetLeftAction()->function, "Global_ToggleWindow");
    // The section gives no number of components, and a button picture then counts as three frames.
    EXPECT_EQ(skin.GetElement("b.png")->Get("frames"), "3");
    ASSERT_EQ(skin.GetTodoListItems().size(), 1u);
    // An unknown command costs the button its action but not its place in the window.
    EXPECT_FALSE(dynamic_cast<CItemButton*>(skin.GetTodoListItems()[0].get())->GetLeftAction());

    // Converting again goes on numbering the time elements.
    CSkinIni& again = Convert("[Time1]\n");
    // Time1, Time2 and Time3 took three numbers and the disabled Time4 none, so the next is first
    // + 3.
    EXPECT_EQ(again.GetCalendarItems()[0]->Get("element"), wxString::Format("ini.time.%i", first + 3));
}

// A profile can give up to five appearances, in a fixed order: icon, tooltip, day marker, event
// list row and task list row. Keys that are missing leave theirs out.
TEST_F(SkinIniTest, ProfilesBecomeCategoryAppearances)
{
    // The first profile stands before the sections it borrows from, yet gets the separation of
    // [EventList] and the frames of [Event]. So a profile's place in the file does not matter.
    CSkinIni& skin = Convert("[Profile1]\nName=Work\nPriority=7\nEventIconName=i1.png\nEventBitmapName=m.png\n"
                             "ToolTipFontColor=FF\nEventListFontColor=FF00\n" + Days("DaysIgnoreEvent=1\n") +
                             "[Event]\nEventEnable=1\nEventNumOfComponents=2\n[EventList]\nEventListSeparation=5\n"
                             "[Profile2]\nName=Home\nEventIconName=i2.png\nEventBitmapName=m2.png\nEventDrawAlways=1\n"
                             "[Profile3]\nName=Play\nEventBitmapName=m3.png\n");
    const CAppearanceContainer& categories = skin.GetCategoryAppearances();
    const CAppearanceItemArray work = categories.GetAppearances("Work");
    ASSERT_EQ(work.size(), 5u);
    // Icons start at layer 20 and each further one lies one higher, as the 21 of the second
    // profile shows, so two icons on the same day have a defined order.
    EXPECT_EQ(work[0]->layer, 20);
    EXPECT_EQ(work[0]->showAlways, 1);
    EXPECT_EQ(work[0]->priority, 7);
    EXPECT_EQ(work[1]->target, TARGET_TOOLTIP);
    EXPECT_EQ(work[1]->color, "255,0,0,255");
    EXPECT_EQ(work[2]->target, TARGET_CALENDAR_DAY);
    // DaysIgnoreEvent puts the marker on layer 0. EventDrawAlways in the profile "Home" overrules
    // that and gives 6, one above the layer 5 of the ordinary event marker.
    EXPECT_EQ(work[2]->layer, 0) << "the days ignore events";
    EXPECT_EQ(work[3]->target, TARGET_EVENT_LIST);
    EXPECT_EQ(Ints(work[3]->padding), "0,0,0,5");
    // The one key EventListFontColor colours both lists, but each entry takes the padding of its
    // own list.
    EXPECT_EQ(work[4]->target, TARGET_TODO_LIST);
    EXPECT_EQ(Ints(work[4]->padding), "0,0,0,0") << "no task list section: no padding";
    const CAppearanceItemArray home = categories.GetAppearances("Home");
    ASSERT_EQ(home.size(), 2u);
    EXPECT_EQ(home[0]->layer, 21);
    EXPECT_EQ(home[1]->layer, 6);
    EXPECT_EQ(skin.GetElement("m2.png")->Get("frames"), "2");
    // This profile has only a marker picture, so its marker is the first entry.
    EXPECT_EQ(categories.GetAppearances("Play")[0]->layer, 0);
}

// The converted items stay with the skin as templates. Each window gets copies, so several windows
// of one skin can exist at once and belong to different parents.
TEST_F(SkinIniTest, WindowsAreBuiltFromCopiesOfTheTemplates)
{
    CSkinIni& skin = Convert(Days() + "[Month]\nMonthEnable=1\n[EventList]\nEventListW=220\n");
    // The part before the dot picks the templates and the full name becomes the window's id, so a
    // second calendar can stand beside the first.
    std::unique_ptr<CWindowContainer> second(skin.CreateWindow("Calendar.2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetID(), "Calendar.2");
    ASSERT_EQ(second->GetItems().size(), 2u);
    EXPECT_NE(second->GetItems()[0].get(), skin.GetCalendarItems()[0].get());
    EXPECT_EQ(second->GetItems()[0]->GetWindow(), second.get());
    EXPECT_EQ(second->GetItems()[0]->Get("showmonth"), "0");
    // In a default size -1 leaves a side open. The calendar leaves both open, and the event list
    // further down fixes only its width at 220.
    EXPECT_EQ(second->GetDefaultWindowSize(), wxSize(-1, -1));
    // A layout that evaluates the skin's values again keeps them.
    ASSERT_TRUE(second->Initialize(true));
    // The grid keeps its written rectangle because there are neither weekdays nor week numbers to
    // make room for.
    EXPECT_EQ(second->GetItems()[0]->GetItemRect(), wxRect(20, 40, 140, 120));

    std::unique_ptr<CWindowContainer> events(skin.CreateWindow("Event List"));
    ASSERT_TRUE(events);
    EXPECT_EQ(events->GetDefaultWindowSize(), wxSize(220, -1));
    EXPECT_TRUE(std::unique_ptr<CWindowContainer>(skin.CreateWindow("Todo List")));

    CLogCapture log;
    EXPECT_FALSE(std::unique_ptr<CWindowContainer>(skin.CreateWindow("Agenda")));
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to create window \"Agenda\"."));
}

// Our complete test skin, converted, builds its windows, which lay out and draw; its month
// arrows turn the month like an XML skin's.
TEST_F(SkinIniTest, TheCompleteSkinDrawsItsWindows)
{
    const std::string ini = CTempDir::ReadFile(wxString(TOSKAVELIN_TEST_DATA) + "/iniskin/complete.ini");
    // An empty text means the data file was not found; stopping here keeps the later failures from
    // hiding that.
    ASSERT_FALSE(ini.empty());
    // Every picture has its own kind of red, 30 for the background and 220 for the today marker,
    // so a pixel of the drawn window shows which picture it came from.
    Picture("back.png", 64, 64, 30);
    Picture("list.png", 64, 64, 40);
    Picture("today.png", 28, 18, 220);
    Picture("digits.png", 80, 12, 250);
    Picture("prev.png", 48, 16, 180);
    Picture("next.png", 48, 16, 180);
    Picture("bar.png", 196, 4, 120);
    Picture("dot.png", 6, 6, 250);
    Picture("mark.png", 6, 6, 90);
    const wxDateTime now = CClock::Now();
    // Has to be set before the windows are created and drawn; otherwise the grid could show a
    // month without today and the search for the marker would fail.
    m_Windows.m_DisplayMonth = wxDateTime(1, now.GetMonth(), now.GetYear());   // so that it shows today
    CLogCapture log(0x03);
    CSkinIni& skin = Convert(ini);
    ASSERT_TRUE(m_Loaded);
    // Elements and categories are read after the conversion and before any window is built. The
    // log is checked after both steps, so a complaint from either fails the test.
    ASSERT_TRUE(skin.ReadElements());
    skin.ReadCategories(false);
    log.Flush();
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    std::unique_ptr<CWindowContainer> calendar(skin.CreateWindow("Calendar"));
    std::unique_ptr<CWindowContainer> events(skin.CreateWindow("Event List"));
    std::unique_ptr<CWindowContainer> tasks(skin.CreateWindow("Todo List"));
    std::unique_ptr<CWindowAlarm> alarm(skin.CreateAlarm());
    std::unique_ptr<CWindowTooltip> tooltip(skin.CreateTooltip());
    ASSERT_TRUE(calendar && events && tasks && alarm && tooltip);

    // Each window is placed before its first layout, in a spot of its own so that they do not
    // cover each other while they are held on the screen.
    calendar->Move(wxPoint(40, 40), true);
    ASSERT_TRUE(calendar->Initialize(false));
    events->Move(wxPoint(40, 320), true);
    ASSERT_TRUE(events->Initialize(false));
    tasks->Move(wxPoint(320, 320), true);
    ASSERT_TRUE(tasks->Initialize(false));
    EXPECT_EQ(events->GetSize().x, 250);
    calendar->ShowWindow(false);
    events->ShowWindow(false);
    tasks->ShowWindow(false);
    // Lets the event loop run for a moment, so that the windows are really shown and painted
    // before they are examined.
    PumpEvents(300);

    // The background picture covers the window; the today marker's picture is in the grid.
    const wxImage drawn = calendar->DrawItems().ConvertToImage();
    ASSERT_TRUE(drawn.IsOk());
    EXPECT_GE(drawn.GetWidth(), 224);
    EXPECT_NEAR(drawn.GetRed(2, 2), 30, 2);
    // Looks for the colour of today.png, red 220 with green and blue at 40, allowing for a little
    // blending. Only the rows of the grid are searched, because the day's place depends on the
    // date of the run.
    bool today = false;
    for (int y = 30; y < 180 && !today; ++y)
        for (int x = 0; x < drawn.GetWidth() && !today; ++x)
            today = drawn.GetRed(x, y) >= 216 && drawn.GetRed(x, y) <= 220 && drawn.GetGreen(x, y) < 45;
    EXPECT_TRUE(today) << "the today marker is drawn";
    // All three channels must be bright, which leaves out the pictures, whose green and blue are
    // 40. The grid starts at y = 34, and the left arrow, one of three frames of a 48 wide picture,
    // ends at 8 + 16 = 24, so the search from x = 30 meets the text only.
    int white = 0;   // of the month's name, above the grid between the arrows
    for (int y = 0; y < 34; ++y)
        for (int x = 30; x < 170; ++x)
            white += drawn.GetRed(x, y) > 200 && drawn.GetGreen(x, y) > 200 && drawn.GetBlue(x, y) > 200;
    EXPECT_GT(white, 20) << "the month's name is drawn";

    // The arrows are the month buttons of an XML skin.
    auto* prev = dynamic_cast<CItemButton*>(calendar->FindItem("/Button1"));
    auto* next = dynamic_cast<CItemButton*>(calendar->FindItem("/Button2"));
    ASSERT_TRUE(prev && next && prev->GetLeftAction() && next->GetLeftAction());
    EXPECT_EQ(prev->GetLeftAction()->function, "Global_ShowMonth");
    EXPECT_EQ(wxJoin(prev->GetLeftAction()->originalParameters, ','), "-1");
    EXPECT_EQ(wxJoin(next->GetLeftAction()->originalParameters, ','), "+1");
    EXPECT_EQ(skin.GetCategoryAppearances().GetAppearances("Work").size(), 5u);

    // Without the variable the test ends at once. A value that is no number counts as 0.
    if (const char* hold = std::getenv("TOSKAVELIN_TEST_HOLD_MS"))
        PumpEvents(std::atoi(hold));
}

// Every section of our complete test skin, key by key, as the attributes of the items,
// appearances and elements it converts to.
TEST_F(SkinIniTest, TheCompleteSkinsKeysBecomeTheseAttributes)
{
    const std::string ini = CTempDir::ReadFile(wxString(TOSKAVELIN_TEST_DATA) + "/iniskin/complete.ini");
    // Only these two are needed: the table below contains values that depend on their sizes, while
    // the other pictures are compared by name.
    Picture("list.png", 64, 64);
    Picture("bar.png", 196, 4);
    CSkinIni& skin = Convert(ini);
    ASSERT_TRUE(m_Loaded);
    const CItemArray& calendar = skin.GetCalendarItems();
    const CItemArray& events = skin.GetEventListItems();
    const CItemArray& tasks = skin.GetTodoListItems();
    const CItemArray& alarm = skin.GetAlarmItems();
    // Field returns the first item with the id, and the empty id stands for the image, which has
    // none. That image is 196 by 4 and starts at 28,188, so it is centred on 126,190. A missing
    // item gives "(none)" and fails its row.
    const struct
    {
        const CItemArray* items;
        const char* id;
        const char* field;
        wxString expected;
    } items[] = {
        // [Background]: mode 2 stretches the picture over the window.
        {&calendar, "background", "scaling", "STRETCH"},
        // [Days] with [Weekdays] and [WeekNumbers]: the grid grows by a seventh up and left.
        {&calendar, "days", "x1", "0"},
        {&calendar, "days", "y1", "34"},
        {&calendar, "days", "w", "224"},
        {&calendar, "days", "h", "144"},
        {&calendar, "days", "layout", "GRID"},
        {&calendar, "days", "days.align", Align(ALIGN_CENTER)},
        {&calendar, "days", "days.color", "240,240,240,255"},
        {&calendar, "days", "weekends.color", "255,192,160,255"},
        {&calendar, "days", "weekdays.color", "176,176,176,255"},
        {&calendar, "days", "weekdays.abbreviate", "1"},
        {&calendar, "days", "weeknums.element", "ini.weeknumbers"},
        // [Today] and [Event]: markers above the day's own layer.
        {&calendar, "days", "today.layer", "10"},
        {&calendar, "days", "today.element", "ini.today"},
        {&calendar, "days", "events.layer", "5"},
        {&calendar, "days", "events.color", "255,208,64,255"},
        // [Month] and [Year].
        {&calendar, "month", "x1", "40"},
        {&calendar, "month", "y1", "8"},
        {&calendar, "month", "x2", ""},
        {&calendar, "year", "x1", "150"},
        {&calendar, "year", "element", "ini.year"},
        // [Button1], [Button2], [Image1] (window 5: the calendar), [Time1].
        {&calendar, "/Button1", "x1", "8"},
        {&calendar, "/Button1", "element", "prev.png"},
        {&calendar, "/Button2", "origin1", Align(ALIGN_TOP_RIGHT)},
        {&calendar, "", "x1", "28"},
        {&calendar, "", "y1", "188"},
        {&calendar, "/Time1", "origin1", Align(ALIGN_BOTTOM_LEFT)},
        {&calendar, "/Time1", "format", "%A %d"},
        {&calendar, "/Time1", "color", "192,192,192,255"},
        // [EventList]: the header picture's offset -12 moves the list's text 12 to the left.
        {&events, "background", "margins", "8,8,8,8"},
        {&events, "list", "x1", "-2"},
        {&events, "list", "y1", "24"},
        {&events, "list", "x2", "-10"},
        {&events, "top.button", "y2", "24"},
        // [Todo], [MessageBox].
        {&tasks, "list", "x1", "-2"},
        {&alarm, "background", "element", "ini.alarm"},
        {&alarm, "list", "y2", "-12"},
        {&alarm, "dismiss", "element", "ini.alarm.button"},
    };
    for (const auto& row : items)
        EXPECT_EQ(Field(*row.items, row.id, row.field), row.expected) << row.id << " " << row.field;

    // The converter registers its fonts and drawn parts under fixed names starting with "ini.",
    // and a button's picture under its file name.
    const struct
    {
        const char* element;
        const char* field;
        const char* expected;
    } elements[] = {
        {"ini.days", "size", "9"},           {"ini.days", "face", "DejaVu Sans"}, {"ini.weekdays", "weight", "700"},
        {"ini.weeknumbers", "style", "93"},  {"ini.event", "underlined", "1"},    {"ini.year", "separation", "1"},
        {"prev.png", "frames", "3"},         {"ini.tooltip.font", "size", "8"},   {"ini.alarm.font", "size", "9"},
        {"ini.eventlist.header.font", "weight", "700"},
    };
    for (const auto& row : elements)
    {
        // Stops at a missing element, since the next line dereferences it.
        ASSERT_TRUE(skin.CheckElement(row.element)) << row.element;
        EXPECT_EQ(skin.GetElement(row.element)->Get(row.field), row.expected) << row.element << " " << row.field;
    }

    // The list rows and the profile "Work".
    EXPECT_EQ(Ints(Row(events[1].get(), EVENTLIST_ITEM_ITEM)->padding), "12,0,0,2");
    EXPECT_EQ(Ints(Row(events[1].get(), EVENTLIST_ITEM_HEADER)->padding), "12,4,0,0");
    EXPECT_EQ(Row(events[1].get(), EVENTLIST_ITEM_HEADER)->color, "64,192,255,255");
    // Here the task list has a background too, so its list is item 1.
    EXPECT_EQ(Row(tasks[1].get(), TODOLIST_ITEM_HEADER)->element, "ini.eventlist.header.font");
    EXPECT_EQ(Ints(Row(alarm[1].get(), ALARMLIST_ITEM_ITEM)->padding), "0,0,0,4");
    const CAppearanceItemArray work = skin.GetCategoryAppearances().GetAppearances("Work");
    // The loop below uses the same index for the table of five, so the sizes must agree before it
    // runs.
    ASSERT_EQ(work.size(), 5u);
    // In the order in which a profile makes its entries. The target -1 marks the icon, which is
    // not bound to one kind of window, and a null colour means that the colour is not compared.
    const struct
    {
        int target;
        const char* element;
        int layer;
        const char* color;
    } profile[] = {{-1, "dot.png", 20, nullptr},
                   {TARGET_TOOLTIP, "ini.eventlist.item.font", 0, "160,0,0,255"},
                   {TARGET_CALENDAR_DAY, "mark.png", 6, nullptr},
                   {TARGET_EVENT_LIST, "ini.eventlist.item.font", 0, "128,255,128,255"},
                   {TARGET_TODO_LIST, "ini.eventlist.item.font", 0, "128,255,128,255"}};
    for (size_t i = 0; i < work.size(); ++i)
    {
        EXPECT_EQ(work[i]->target, profile[i].target) << i;
        EXPECT_EQ(work[i]->element, profile[i].element) << i;
        EXPECT_EQ(work[i]->layer, profile[i].layer) << i;
        EXPECT_EQ(work[i]->priority, 3) << i;
        if (profile[i].color)
        {
            EXPECT_EQ(work[i]->color, profile[i].color) << i;
        }
    }
    EXPECT_EQ(Ints(work[4]->padding), "12,0,0,2");
}
