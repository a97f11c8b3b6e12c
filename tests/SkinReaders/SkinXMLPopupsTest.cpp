// The tooltip and alarm windows of XML skins: their attributes, their built-in lists and where
// the item walk places them, the tooltip's background and categories, and when the alarm
// window has no list of its own. Real windows.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <gdk/gdk.h>
#include <wx/display.h>

#include <gtest/gtest.h>

#include "Application/Model/Util.h"
#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Items/FittedText.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemText.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "SkinXMLFixture.h"
#include "ShellCommand.h"
#include "TestMain.h"

namespace
{
// Builds tooltip and alarm windows from short XML definitions and inspects the resulting items,
// positions, widths and log messages. The helpers load the definition into the fixture's skin and
// hand the new window to the test, which owns it. The later tests take the default skins from
// CSkinManager instead and show a real tooltip by moving the pointer over an item. Settings and
// scale have to be in place before a window is created, because they go into its list's width.
class SkinXMLPopupsTest : public SkinXMLWindowFixture
{
protected:
    // Gives null when the skin defines no tooltip. Each call replaces the fixture's skin and
    // destroys the previous one, so a reference obtained from an earlier Load must not be used
    // afterwards.
    std::unique_ptr<CWindowTooltip> Tooltip(const std::string& definition)
    {
        return std::unique_ptr<CWindowTooltip>(Load(definition).CreateTooltip());
    }
    std::unique_ptr<CWindowAlarm> Alarm(const std::string& definition)
    {
        return std::unique_ptr<CWindowAlarm>(Load(definition).CreateAlarm());
    }
    // The kinds of the window's top-level items in order: "image", "text", "tooltiplist",
    // "alarmlist" or "other".
    static std::vector<std::string> Kinds(const CWindowContainer& window)
    {
        std::vector<std::string> kinds;
        for (const auto& item : window.GetItems())
        {
            // The first matching cast decides the kind, so a type derived from another one in this
            // chain has to be tested before its base. Items inside a group are not looked at.
            if (dynamic_cast<CItemListTooltip*>(item.get()))
                kinds.push_back("tooltiplist");
            else if (dynamic_cast<CItemListAlarm*>(item.get()))
                kinds.push_back("alarmlist");
            else if (dynamic_cast<CItemText*>(item.get()))
                kinds.push_back("text");
            else if (dynamic_cast<CItemImage*>(item.get()))
                kinds.push_back("image");
            else
                kinds.push_back("other");
        }
        return kinds;
    }
    // Joins the two corners and their origins into one text, such as "5 6 0 0 TOP-LEFT
    // BOTTOM-RIGHT". With that second origin, x2 and y2 count from the window's lower right
    // corner, so a distance inwards is negative there.
    static std::string Place(CItem* item)
    {
        return (item->Get("x1") + " " + item->Get("y1") + " " + item->Get("x2") + " " + item->Get("y2") + " " +
                item->Get("origin1") + " " + item->Get("origin2"))
            .ToStdString();
    }
};
}   // namespace

// A skin may leave the tooltip out, and then nothing about it may be logged. The alarm window is
// treated differently: its absence is logged as an error.
TEST_F(SkinXMLPopupsTest, NoTooltipDefinitionGivesNoTooltipSilently)
{
    CLogCapture log;
    EXPECT_EQ(nullptr, Tooltip("<window id=\"W\"/>"));
    log.Flush();
    EXPECT_FALSE(log.Contains("tooltip"));
    EXPECT_FALSE(log.Contains("Tooltip"));
}

TEST_F(SkinXMLPopupsTest, TooltipOffsetNeedsExactlyTwoNumbers)
{
    struct Row
    {
        const char* offset;
        wxPoint expected;
        // A wrong count of numbers gives an offset of 0,0 and a warning, but the tooltip is still
        // created. The first row makes sure a valid offset causes no warning.
        bool warned;
    } rows[] = {{"8,12", wxPoint(8, 12), false}, {"8", wxPoint(0, 0), true}, {"1,2,3", wxPoint(0, 0), true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.offset);
        // A new capture for each row keeps the warning of one row from being counted for the next.
        CLogCapture log;
        auto tooltip = Tooltip(std::string("<tooltip offset=\"") + row.offset + "\"/>");
        ASSERT_TRUE(tooltip);
        EXPECT_EQ(row.expected, tooltip->GetOffset());
        log.Flush();
        EXPECT_EQ(row.warned, log.Contains("Unable to parse the offset for the tooltip."));
    }
}

TEST_F(SkinXMLPopupsTest, TooltipListCoversTheWindowLessTheMargins)
{
    auto tooltip = Tooltip("<tooltip threshold=\"100\" textmargins=\"5,6\"><header/><item/></tooltip>");
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(100, tooltip->GetThreshold());
    wxArrayInt expected;
    // The margins are left, top, right and bottom. Two given values fill the first two and the
    // others become 0.
    for (int m : {5, 6, 0, 0})
        expected.push_back(m);
    EXPECT_EQ(expected, tooltip->GetTextMargins());
    ASSERT_TRUE(tooltip->GetTooltipList());
    EXPECT_EQ("5 6 0 0 TOP-LEFT BOTTOM-RIGHT", Place(tooltip->GetTooltipList()));
    // The right and bottom margins of 21 and 22 appear as -21 and -22, measured from the lower
    // right corner. The surplus fifth number has no effect on the position.
    auto full = Tooltip("<tooltip textmargins=\"20,18,21,22,99\"><item/></tooltip>");
    EXPECT_EQ("20 18 -21 -22 TOP-LEFT BOTTOM-RIGHT", Place(full->GetTooltipList()));
}

// The list is as wide as the user's largest tooltip width at most, or the skin's when that is
// narrower; a skin's width that is not a positive number changes nothing. The user's width is in
// pixels at 100 %: the display's scale and the font scale widen it as they widen the skin's sizes.
TEST_F(SkinXMLPopupsTest, TooltipListTakesTheNarrowerOfTheSkinsAndTheUsersWidth)
{
    // The resolution belongs to the screen, which other tests in the process share, so it is
    // remembered here and put back after the loop.
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    // At a display scale of 2 the user's 400 becomes 800, and the skin's 240*#SCALE# becomes 480
    // and wins. With 200 the user's width is 400 and wins instead. At a font scale of 150 % the
    // user's 200 becomes 300, below the skin's 360. A setting of -1 leaves the skin's width in
    // force, and a setting of 0 stays 0 at any scale.
    const struct
    {
        const char* attribute;
        int setting;
        double display;
        int fontScale;
        int expected;
    } rows[] = {
        {"", 400, 1, 100, 400},   {"maxwidth=\"240\"", 400, 1, 100, 240}, {"maxwidth=\"240\"", 200, 1, 100, 200},
        {"maxwidth=\"120*2\"", 400, 1, 100, 240}, {"maxwidth=\"0\"", 400, 1, 100, 400},
        {"maxwidth=\"-5\"", 400, 1, 100, 400}, {"maxwidth=\"wide\"", 400, 1, 100, 400},
        {"maxwidth=\"240\"", -1, 1, 100, 240},
        {"", 400, 2, 100, 800},   {"maxwidth=\"240*#SCALE#\"", 400, 2, 100, 480},
        {"maxwidth=\"240*#SCALE#\"", 200, 2, 100, 400}, {"maxwidth=\"240*#SCALE#\"", 200, 1, 150, 300},
        {"", 0, 2, 100, 0},       {"maxwidth=\"240*#SCALE#\"", -1, 2, 100, 480},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.attribute) + " " + std::to_string(row.setting) + " at " +
                     std::to_string(row.display) + ", fonts " + std::to_string(row.fontScale) + " %");
        // 96 dots per inch is 100 %, so the screen's resolution and the context's scale describe
        // the same display in each row.
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * row.display);
        m_Context.m_Scale = row.display;
        m_Windows.m_Config.FontScale.Set("", "", row.fontScale);
        m_Windows.m_Config.MaxTooltipWidth = row.setting;
        // The tooltip is created anew for each row because the width is worked out from the
        // settings in force at its creation. The header and item rows are needed for it to have a
        // list at all.
        auto tooltip = Tooltip(std::string("<tooltip ") + row.attribute + "><header/><item/></tooltip>");
        ASSERT_TRUE(tooltip && tooltip->GetTooltipList());
        EXPECT_EQ(row.expected, tooltip->GetTooltipList()->GetMaxWidth());
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
    m_Context.m_Scale = 1.0;
}

TEST_F(SkinXMLPopupsTest, TooltipItemsKeepDocumentOrderWithTheBackgroundFirst)
{
    // The header and item stand before the second background, and the definition has two
    // backgrounds, to show what becomes of the order and of the surplus one.
    auto tooltip = Tooltip("<tooltip>"
                           "<background id=\"first\" element=\"bg\"/>"
                           "<text id=\"title\" element=\"f\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" text=\"T\"/>"
                           "<header><appearance element=\"bold\"/></header>"
                           "<item><appearance element=\"plain\"/><appearance layer=\"1\" element=\"mark\"/></item>"
                           "<background id=\"second\" element=\"bg2\"/>"
                           "</tooltip>");
    ASSERT_TRUE(tooltip);
    // There is one image although two backgrounds are defined: the second adds no item. The rows
    // do not become items of their own but together make up one list, which comes last.
    const std::vector<std::string> expected = {"image", "text", "tooltiplist"};
    EXPECT_EQ(expected, Kinds(*tooltip));
    ASSERT_TRUE(tooltip->GetTooltipBackground());
    EXPECT_EQ("first", tooltip->GetTooltipBackground()->GetID());
    // This is the frame before the tooltip has been shown. The default skin's test below expects a
    // different one once its tooltip is on the screen.
    EXPECT_EQ("1", tooltip->GetTooltipBackground()->Get("frame"));
    CItemListTooltip* list = tooltip->GetTooltipList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->GetGroupItem(TOOLTIPLIST_ITEM_HEADER));
    EXPECT_TRUE(list->GetGroupItem(TOOLTIPLIST_ITEM_TEXT));
    ASSERT_EQ(1u, list->GetAppearance().GetAppearances(TOOLTIPLIST_ITEM_HEADER).size());
    EXPECT_EQ("bold", list->GetAppearance().GetAppearances(TOOLTIPLIST_ITEM_HEADER)[0]->element);
    // Both appearance tags of the item row are kept, while the header has its single one.
    EXPECT_EQ(2u, list->GetAppearance().GetAppearances(TOOLTIPLIST_ITEM_TEXT).size());
}

// Without a header or an item row no list is built, so code that uses GetTooltipList has to allow
// for null.
TEST_F(SkinXMLPopupsTest, TooltipWithoutRowsHasNoList)
{
    auto tooltip = Tooltip("<tooltip><background element=\"bg\"/></tooltip>");
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(nullptr, tooltip->GetTooltipList());
    const std::vector<std::string> expected = {"image"};
    EXPECT_EQ(expected, Kinds(*tooltip));
}

TEST_F(SkinXMLPopupsTest, TooltipSeparatorAndCategoriesGoToTheirOwners)
{
    // Load is called directly here because the test needs the skin as well as the window: the
    // category's appearances end up in the skin, not in the tooltip.
    CSkinXML& skin = Load("<tooltip><separator element=\"line\" padding=\"1,2,3,4\"/><header/><item/>"
                          "<category id=\"Work\"><appearance element=\"work\"/></category></tooltip>");
    std::unique_ptr<CWindowTooltip> tooltip(skin.CreateTooltip());
    ASSERT_TRUE(tooltip && tooltip->GetTooltipList());
    // The separator's attributes become properties of the list, each with "separator." before its
    // name.
    EXPECT_EQ("1,2,3,4", tooltip->GetTooltipList()->Get("separator.padding"));
    EXPECT_EQ("line", tooltip->GetTooltipList()->Get("separator.element"));
    // Read after CreateTooltip, since creating the tooltip is what this test expects to register
    // the category. The entry carries "Tooltip" as its window, which tells it from categories of
    // other windows.
    const CAppearanceItemArray work = skin.GetCategoryAppearances().GetAppearances("Work");
    ASSERT_EQ(1u, work.size());
    EXPECT_EQ("work", work[0]->element);
    EXPECT_EQ("Tooltip", work[0]->window);
}

TEST_F(SkinXMLPopupsTest, NoAlarmDefinitionIsAnError)
{
    CLogCapture log;
    EXPECT_EQ(nullptr, Alarm("<window id=\"W\"/>"));
    log.Flush();
    EXPECT_TRUE(log.Contains("Unable to create the alarm window. The skin doesn't contain such."));
}

TEST_F(SkinXMLPopupsTest, AlarmBuiltInListTakesTheRowsAndTheMargins)
{
    // The image stands before the rows, so it takes index 0 and the built-in list follows at index
    // 1, where it is fetched below.
    CSkinXML& skin = Load("<alarm w=\"300\" textmargins=\"4,5,6,7\"><image element=\"bg\" x=\"0\" y=\"0\"/>"
                          "<header><appearance element=\"h\"/></header><item><appearance element=\"i\"/></item>"
                          "</alarm>");
    std::unique_ptr<CWindowAlarm> alarm(skin.CreateAlarm());
    ASSERT_TRUE(alarm);
    const std::vector<std::string> expected = {"image", "alarmlist"};
    EXPECT_EQ(expected, Kinds(*alarm));
    auto* list = dynamic_cast<CItemListAlarm*>(alarm->GetItems()[1].get());
    ASSERT_TRUE(list);
    // The margins 4,5,6,7 give a first corner of 4,5 and a second one 6 and 7 inwards from the
    // lower right, hence the negative numbers.
    EXPECT_EQ("4 5 -6 -7 TOP-LEFT BOTTOM-RIGHT", Place(list));
    EXPECT_TRUE(list->GetGroupItem(ALARMLIST_ITEM_HEADER));
    EXPECT_TRUE(list->GetGroupItem(ALARMLIST_ITEM_ITEM));
    EXPECT_EQ("h", list->GetAppearance().GetAppearances(ALARMLIST_ITEM_HEADER)[0]->element);
    EXPECT_EQ("i", list->GetAppearance().GetAppearances(ALARMLIST_ITEM_ITEM)[0]->element);
    // "Alarm" stays the current window: a variable of the alarm window substitutes the next
    // builder's attributes.
    skin.CreateVariableValue("Alarm", "Gap", "9", "", "", "", false);
    // This variable has the same name but no window. If "Alarm" were no longer the current window,
    // the lookup below could give 1 instead of 9.
    skin.CreateVariableValue("", "Gap", "1", "", "", "", false);
    wxXmlNode node(wxXML_ELEMENT_NODE, "x");
    node.AddAttribute("v", "%Gap%");
    EXPECT_EQ("9", skin.GetPropertyValue(&node, "v"));
}

// The built-in alarm list is as wide as the user's largest alarm width, given in pixels at 100 %.
TEST_F(SkinXMLPopupsTest, AlarmBuiltInListWidensTheUsersWidthWithTheScale)
{
    m_Windows.m_Config.MaxAlarmWidth = 300;
    for (double scale : {1.0, 2.0})
    {
        // The scale matters while the window is created: 300 stays 300 at a scale of 1 and becomes
        // 600 at 2.
        m_Context.m_Scale = scale;
        auto alarm = Alarm("<alarm><header/><item/></alarm>");
        // Put back before the assertions, so that a failing one cannot leave the changed scale
        // behind.
        m_Context.m_Scale = 1.0;
        ASSERT_TRUE(alarm);
        auto* list = dynamic_cast<CItemListAlarm*>(alarm->GetItems().back().get());
        ASSERT_TRUE(list);
        EXPECT_EQ(int(300 * scale), list->GetMaxWidth()) << scale;
    }
}

TEST_F(SkinXMLPopupsTest, AlarmWithItsOwnAlarmListHasNoBuiltInOne)
{
    // The skin's own list sits inside a group, so the search for an existing one has to go below
    // the top level. The header and item rows are present on purpose, as they would otherwise be
    // enough for a built-in list.
    auto alarm = Alarm("<alarm><group x=\"0\" y=\"0\"><alarmlist id=\"mine\"/></group>"
                       "<header/><item/></alarm>");
    ASSERT_TRUE(alarm);
    // Kinds sees the top level alone, so "mine" inside the group does not appear in it. An
    // "alarmlist" found here could only be a built-in one.
    for (const std::string& kind : Kinds(*alarm))
        EXPECT_NE("alarmlist", kind);
}

TEST_F(SkinXMLPopupsTest, AlarmWithoutRowsLeavesItsListOut)
{
    // As with the tooltip, the list is built from the rows, so an alarm with none keeps just its
    // other items.
    auto alarm = Alarm("<alarm><image element=\"bg\" x=\"0\" y=\"0\"/></alarm>");
    ASSERT_TRUE(alarm);
    const std::vector<std::string> expected = {"image"};
    EXPECT_EQ(expected, Kinds(*alarm));
}

namespace
{
// Gives the windows the tooltip a test has created. The pointer is not owned, so the test has to
// clear it before that tooltip is destroyed. The base installs the context on construction and
// removes it on destruction, which is why tests declare it before their windows.
class CDefaultTooltipContext : public CWindowSettingsContext
{
public:
    CTooltipControl* GetTooltip() override { return m_Tooltip; }
    CTooltipControl* m_Tooltip = nullptr;
};

// The client's area in the owning window (an item of its own, which the window takes) and the
// tooltip shown over it: the real pointer rests at the point of the window, where the show
// check looks for it. The item that holds the client.
CItemImage* ShowOver(CSkin* skin, CWindowContainer* owner, CWindowTooltip* tooltip, TooltipClient* client,
                     const wxRect& area, const wxPoint& at)
{
    auto* holder = new CItemImage(skin, owner);
    // The area is in the owner's coordinates, like the point the pointer is moved to, and the
    // point must lie inside it. In the tests below the point 120,110 is inside 100,100 with a size
    // of 40 by 30.
    holder->SetItemRect(area);
    holder->AddTooltipItem(client);
    owner->AddItem(holder);
    // The pointer tool works in screen coordinates, so the window's position is added. The motion
    // event further down keeps the point relative to the window.
    const wxPoint pointer = owner->GetPosition() + at;
    EXPECT_TRUE(ShellSucceeds("xdotool mousemove " + std::to_string(pointer.x) + " " + std::to_string(pointer.y)));
    // Gives the pointer's real move time to be handled before the tooltip is told about a motion
    // at the same place.
    PumpEvents(100);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(at);
    // Moving the pointer is not relied on to start the tooltip; this call does that. The result of
    // the wait after it is dropped, so callers have to check IsShown themselves.
    tooltip->MouseMove(owner, motion);
    (void)PumpUntil([&] { return tooltip->IsShown(); });
    return holder;
}
}   // namespace

// The default skin's tooltip over a window near the right edge of the screen, with an event's
// texts. TOSKAVELIN_KEEP_SCREENSHOTS names a folder that keeps a picture of it.
TEST(DefaultSkinTooltip, Vevavo4ShowsAnEventTooltip)
{
    // This test has no fixture to do it, so the handlers for archives and pictures are registered
    // here, before the skins are scanned.
    PixelText::RegisterArchiveAndPngHandlers();
    CDefaultTooltipContext windows;
    windows.m_Config.TooltipShowDelay = 1;
    CDefaultSkinsContext skins;
    // Skin and windows have to read the same settings, otherwise a value changed here would reach
    // just one of them.
    skins.m_Config = &windows.m_Config;
    CSkinManager manager;
    // The skins are scanned before GetSkinPath is asked for one by name.
    ASSERT_TRUE(manager.RescanSkins());
    std::unique_ptr<CSkin> skin(manager.CreateSkin(manager.GetSkinPath("Vevavo4"), "Vevavo4"));
    ASSERT_TRUE(skin && skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    ASSERT_TRUE(skin->ReadColors());

    std::unique_ptr<CWindowTooltip> tooltip(skin->CreateTooltip());
    ASSERT_TRUE(tooltip);
    // The windows find the tooltip through this pointer, so it is set before the owning window is
    // created and shown.
    windows.m_Tooltip = tooltip.get();
    ASSERT_TRUE(tooltip->GetTooltipBackground());
    EXPECT_EQ("bg.tooltip", tooltip->GetTooltipBackground()->Get("element"));
    CItemListTooltip* list = tooltip->GetTooltipList();
    ASSERT_TRUE(list && list->GetGroupItem(TOOLTIPLIST_ITEM_HEADER) && list->GetGroupItem(TOOLTIPLIST_ITEM_TEXT));

    std::unique_ptr<CWindowContainer> owner(skin->CreateWindow("Calendar"));
    ASSERT_TRUE(owner && owner->Initialize(false));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // Puts the window against the right edge: with a screen 1920 pixels wide, GetRight is 1919,
    // and a window 200 wide starts at 1719.
    owner->Move(wxPoint(screen.GetRight() - owner->GetSize().x, 200), false);
    owner->ShowWindow(false);
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:tip\r\nDTSTART:20261214T100000\r\nDTEND:20261214T110000\r\nSUMMARY:Design review\r\n"
        "LOCATION:Room 4\r\nDESCRIPTION:Bring the sketches\r\nEND:VEVENT\r\n");
    CalendarComponent record;
    // The record and the array live in the test and merely point to the event, which the test owns
    // and frees at the end.
    record.component = event;
    CComponentArray components{&record};
    const wxRect area(100, 100, 40, 30);
    TooltipClient* client = tooltip->CreateTooltip(components, owner.get(), area, wxDateTime(14, wxDateTime::Dec, 2026));
    ASSERT_TRUE(client);
    // Texts are compared without the bidirectional control characters, which are invisible but
    // would make the strings differ.
    EXPECT_EQ("10:00 - 11:00 Design review (Room 4)", CUtil::StripBidiControls(client->tooltips[0]->header));
    CItemImage* holder = ShowOver(skin.get(), owner.get(), tooltip.get(), client, area, wxPoint(120, 110));
    ASSERT_TRUE(tooltip->IsShown());
    // The day on top, a line, then the entry.
    ASSERT_EQ(4u, list->GetGroupItems().size());
    EXPECT_EQ(CItemList::CreateStringFromDate(wxDateTime(14, wxDateTime::Dec, 2026), owner.get(),
                                              windows.m_Config.EventListHeaderFormat.Get("Vevavo4", "Calendar")),
              list->GetGroupItems()[0]->GetText());
    EXPECT_TRUE(list->GetGroupItems()[1]->GetSeparator());
    // Row 1 is the separator, so the event's heading is at index 2 and its description at 3.
    EXPECT_EQ("10:00 - 11:00 Design review (Room 4)", CUtil::StripBidiControls(list->GetGroupItems()[2]->GetText()));
    EXPECT_EQ("Bring the sketches", CUtil::StripBidiControls(list->GetGroupItems()[3]->GetText()));
    // A newly built tooltip has frame 1, as tested above. Here, shown for a window at the right
    // edge of the screen, the background must have changed to frame 2.
    EXPECT_EQ("2", tooltip->GetTooltipBackground()->Get("frame"));
    PumpEvents(400);
    if (const char* keep = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
        Shell("import -window root " + std::string(keep) + "/default-tooltip.png", 30);
    // The context lets go of the tooltip first, then the holder drops its clients, and the event
    // they were made from is freed last.
    windows.m_Tooltip = nullptr;
    holder->ClearTooltips();
    icalcomponent_free(event);
}

// Both default skins at 100 % and 200 %: a tooltip is about 280 pixels wide (at 100 %) with the
// day it belongs to on top; a long summary and description wrap inside it, every word shown and
// no line past the list's right edge or the window's bottom margin.
TEST(DefaultSkinTooltip, BothSkinsAreNarrowWithTheDayOnTopAndWrapLongTexts)
{
    PixelText::RegisterArchiveAndPngHandlers();
    // The loop changes the resolution of the shared screen, so the old value is kept for the end
    // of the test.
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    const wxString summary = "Quarterly planning review with the design, engineering and support teams";
    const wxString description = "Bring the sketches, the budget of the coming year and the notes of the last "
                                 "meeting; we start on time";
    for (const char* name : {"Vevavo4", "Zorerararid"})
        for (double scale : {1.0, 2.0})
        {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            // Set before the skin and the windows are created, together with the scale of the skin
            // context below, so both see the same display.
            gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
            // Settings, skins and windows are all made anew in each of the four passes, so nothing
            // computed at one scale carries over to the other.
            CDefaultTooltipContext windows;
            windows.m_Config.TooltipShowDelay = 1;
            CDefaultSkinsContext skins;
            skins.m_Config = &windows.m_Config;
            skins.m_Scale = scale;
            CSkinManager manager;
            ASSERT_TRUE(manager.RescanSkins());
            std::unique_ptr<CSkin> skin(manager.CreateSkin(manager.GetSkinPath(name), name));
            ASSERT_TRUE(skin && skin->LoadSkin(false) && skin->ReadElements() && skin->ReadColors());
            std::unique_ptr<CWindowTooltip> tooltip(skin->CreateTooltip());
            ASSERT_TRUE(tooltip);
            windows.m_Tooltip = tooltip.get();
            CItemListTooltip* list = tooltip->GetTooltipList();
            ASSERT_TRUE(list);

            std::unique_ptr<CWindowContainer> owner(skin->CreateWindow("Calendar"));
            ASSERT_TRUE(owner && owner->Initialize(false));
            owner->Move(wxPoint(40, 400), false);
            owner->ShowWindow(false);
            // The joined text is a temporary, but it lives until the end of this whole statement,
            // so the pointer from c_str stays valid during the call.
            icalcomponent* event = icalcomponent_new_from_string(
                ("BEGIN:VEVENT\r\nUID:tip\r\nDTSTART:20261214T100000\r\nDTEND:20261214T110000\r\nSUMMARY:" +
                 summary + "\r\nDESCRIPTION:" + description + "\r\nEND:VEVENT\r\n")
                    .ToStdString()
                    .c_str());
            CalendarComponent record;
            record.component = event;
            CComponentArray components{&record};
            const wxRect area(20, 20, 40, 30);
            // The day has a time of 15:30, while the heading expected below is made from the date
            // alone, so the time must not show up in it.
            const wxDateTime day(14, wxDateTime::Dec, 2026, 15, 30);
            TooltipClient* client = tooltip->CreateTooltip(components, owner.get(), area, day);
            ASSERT_TRUE(client);
            CItemImage* holder = ShowOver(skin.get(), owner.get(), tooltip.get(), client, area, wxPoint(30, 30));
            ASSERT_TRUE(tooltip->IsShown());

            const auto& rows = list->GetGroupItems();
            ASSERT_EQ(4u, rows.size());
            EXPECT_EQ(CItemList::CreateStringFromDate(wxDateTime(14, wxDateTime::Dec, 2026), owner.get(),
                                                      windows.m_Config.EventListHeaderFormat.Get(name, "Calendar")),
                      rows[0]->GetText());
            EXPECT_TRUE(rows[1]->GetSeparator());
            const int width = tooltip->GetSize().x;
            // The limit is 292 pixels at 100 % and 584 at 200 %. It covers the whole window,
            // margins included.
            EXPECT_LE(width, int(292 * scale));
            const wxArrayInt& margins = tooltip->GetTextMargins();
            // Long lines fill most of the list, which the user's largest width (at 100 %) may narrow.
            const int listWidth = int(std::min(240, windows.m_Config.MaxTooltipWidth.GetValue()) * scale);
            // Guards against lines that break far too early. With a list width of 480 at 200 %,
            // the window must be at least 384 pixels wide plus its left and right margins.
            EXPECT_GE(width, listWidth * 4 / 5 + margins[0] + margins[2]);
            const int listRight = width - margins[2];
            // Rows 2 and 3 hold the summary and the description, the long texts. Row 0 is the day
            // and row 1 the separator.
            for (size_t r : {size_t(2), size_t(3)})
            {
                const wxString& full = CUtil::StripBidiControls(rows[r]->GetText());
                wxString shown;
                int lines = 0;
                const wxRect text = rows[r]->GetTextRect();
                // A wrapped text is a linked list of pieces whose positions are relative to the
                // row's text rectangle, so its x is added before comparing with the list's right
                // edge.
                for (const FittedText* piece = rows[r]->GetFittedText(); piece; piece = piece->next)
                {
                    // The space stands in for the line break. Without it the last word of one line
                    // and the first of the next would run together.
                    shown += piece->text + (piece->bNewLine ? " " : "");
                    lines += piece->bNewLine ? 1 : 0;
                    EXPECT_LE(text.x + piece->pos.x + piece->size.x, listRight) << piece->text;
                }
                EXPECT_GE(lines, 2) << full;
                // Each word is looked up on its own, because the wrapping may change the spacing.
                // A text that had been cut short would lack some of them.
                for (const wxString& word : wxSplit(full, ' '))
                    EXPECT_NE(wxNOT_FOUND, CUtil::StripBidiControls(shown).Find(word)) << word << " of " << full;
            }
            // The last row must end above the bottom margin, which shows that the window grew with
            // the wrapped lines.
            EXPECT_LE(rows.back()->GetTextRect().GetBottom(), tooltip->GetSize().y - margins[3]);
            PumpEvents(400);
            // The scale goes into the file name as a percentage, as in "tooltip-Vevavo4-200.png",
            // so that the four pictures do not overwrite each other.
            if (const char* keep = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
                Shell("import -window root " + std::string(keep) + "/tooltip-" + name + "-" +
                          std::to_string(int(scale * 100)) + ".png",
                      30);
            windows.m_Tooltip = nullptr;
            // The holder belongs to the owning window, so its clients are cleared while that
            // window still exists. Both windows are then destroyed before the event is freed,
            // rather than at the end of the pass.
            holder->ClearTooltips();
            owner.reset();
            tooltip.reset();
            icalcomponent_free(event);
        }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}
