// Desktop and today windows of XML skins built from their definitions: window ids with copy
// numbers, the window attributes, the item walk with the simple items, the attributes every
// item shares, the image, time and text readers, and the tray icon's element. Real windows.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/sstream.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListCalendar.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListGeneral.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupCopy.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemMonth.h"
#include "Application/Items/ItemText.h"
#include "Application/Items/ItemTime.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "SkinXMLFixture.h"

namespace
{
// Loads small skins, builds desktop and today windows from them and compares the resulting items,
// attributes and log messages with the expected ones. Most tests put a snippet into the window "W"
// through Window and pick top-level items by their index through Item; the others call the skin's
// readers directly with an XML document of their own. A log capture is created before the call
// whose warnings matter and flushed before it is read. Items are borrowed from their window, so
// the window outlives the pointers. Settings that the build reads, such as the alarm width or the
// scale, are set before the window is created.
class SkinXMLWindowsTest : public SkinXMLWindowFixture
{
protected:
    // The window "W" of a skin whose only window holds the items.
    std::unique_ptr<CWindowContainer> Window(const std::string& items, const std::string& attributes = "")
    {
        // The attributes land behind the id, and the space before them is harmless when there are
        // none.
        CSkinXML& skin = Load("<window id=\"W\" " + attributes + ">" + items + "</window>");
        return std::unique_ptr<CWindowContainer>(skin.CreateWindow("W"));
    }
    // Gives null for an index past the end, so a dropped item shows up as a failed check instead
    // of a read outside the array. The window itself has to exist.
    static CItem* Item(const std::unique_ptr<CWindowContainer>& window, size_t index)
    {
        return index < window->GetItems().size() ? window->GetItems()[index].get() : nullptr;
    }
};

// A text needs an element to be kept at all, so markup that is about something else still has to
// name one.
const char* const c_Font = "element=\"f\"";
}   // namespace

TEST_F(SkinXMLWindowsTest, ACopyNumberBuildsAnotherWindowOfTheSameDefinition)
{
    // The window's own variable substitutes its attributes, the copy's too; another window
    // gets the skin-wide one.
    CSkinXML& skin = Load("<variables><variable name=\"Wide\" window=\"Calendar\" default=\"300\"/>"
                          "<variable name=\"Wide\" default=\"100\"/></variables>"
                          "<window id=\"Calendar\" w=\"%Wide%\"/><window id=\"Other\" w=\"%Wide%\"/>");
    // All three windows come from one loaded skin, so a difference between them can come from the
    // id alone.
    std::unique_ptr<CWindowContainer> first(skin.CreateWindow("Calendar"));
    std::unique_ptr<CWindowContainer> second(skin.CreateWindow("Calendar.2"));
    std::unique_ptr<CWindowContainer> other(skin.CreateWindow("Other"));
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first->GetID(), "Calendar");
    // The window keeps the whole id with its number, although its definition was found under
    // "Calendar".
    EXPECT_EQ(second->GetID(), "Calendar.2");
    EXPECT_EQ(first->GetDefaultWindowSize().x, 300);
    // Two variables are called Wide: 300 bound to the window "Calendar" and 100 for the whole
    // skin. The copy gets 300, so the variable is looked up by the definition's name; a lookup by
    // "Calendar.2" would have fallen back to 100.
    EXPECT_EQ(second->GetDefaultWindowSize().x, 300);
    EXPECT_EQ(other->GetDefaultWindowSize().x, 100);
}

TEST_F(SkinXMLWindowsTest, UnknownAndIllegalIdsBuildNothing)
{
    // The skin does hold "Calendar", so the failures below come from the rest of the id.
    CSkinXML& skin = Load("<window id=\"Calendar\"/>");
    const struct
    {
        const char* id;
        const char* message;
    } cases[] = {
        // A dot followed by a letter is no copy number: the whole id is looked up.
        {"Calendar.x", "Unable to create a window with id \"Calendar.x\". The skin doesn't contain such."},
        {"Cal/endar", "Window \"Cal/endar\" cannot be created because its name contains an illegal character."},
        {"Calendar/2", "Window \"Calendar/2\" cannot be created because its name contains an illegal character."},
    };
    for (const auto& c : cases)
    {
        // A new capture for each id keeps the message of one case from satisfying the next.
        CLogCapture log;
        std::unique_ptr<CWindowContainer> window(skin.CreateWindow(c.id));
        log.Flush();
        EXPECT_FALSE(window) << c.id;
        EXPECT_TRUE(log.Contains(c.message)) << c.id << "\n" << log.All();
    }
}

TEST_F(SkinXMLWindowsTest, WindowAttributes)
{
    // The pairs are read in the order size, minimum, maximum, steps, and an empty value hands on
    // what is there. In the third case the size is 200 by 100; minW is empty and keeps 200 while
    // minH sets 50; both maximum values are empty and keep 200 by 50; stepW keeps 200 and stepH
    // sets 0. An absent attribute, by contrast, goes back to the default of its own pair.
    const struct
    {
        const char* attributes;
        wxSize size, minimum, maximum, steps;
        // Evaluated as an expression, so "100+28" gives 128; an empty value gives the default 64.
        int threshold;
        eResize resize;
        int margin;
        // Stays at -1 when the skin defines no rate; writing "-1" gives the same result.
        int rate;
    } cases[] = {
        // Defaults: the default "-1" is a number, so no pair takes the one before it.
        {"", {-1, -1}, {-1, -1}, {-1, -1}, {1, 1}, 64, RESIZE_NONE, 16, -1},
        {"w=\"200\" h=\"100\"", {200, 100}, {-1, -1}, {-1, -1}, {1, 1}, 64, RESIZE_NONE, 16, -1},
        // An empty value keeps what the pair before left there.
        {"w=\"200\" h=\"100\" minW=\"\" minH=\"50\" maxW=\"\" maxH=\"\" stepW=\"\" stepH=\"0\"",
         {200, 100}, {200, 50}, {200, 50}, {200, 0}, 64, RESIZE_NONE, 16, -1},
        // Attribute names keep their case.
        {"w=\"200\" Minw=\"10\" minW=\"20*2\"", {200, -1}, {40, -1}, {-1, -1}, {1, 1}, 64, RESIZE_NONE, 16, -1},
        {"threshold=\"\" resize=\"both\" resizemargin=\"8\" updaterate=\"1000\"",
         {-1, -1}, {-1, -1}, {-1, -1}, {1, 1}, 64, RESIZE_BOTH, 8, 1000},
        {"threshold=\"100+28\" resize=\"Vertical\" updaterate=\"-1\"",
         {-1, -1}, {-1, -1}, {-1, -1}, {1, 1}, 128, RESIZE_VERTICAL, 16, -1},
        // The resize margin is not evaluated: "4+4" gives its leading 4.
        {"resize=\"\" resizemargin=\"4+4\"", {-1, -1}, {-1, -1}, {-1, -1}, {1, 1}, 64, RESIZE_NONE, 4, -1},
    };
    for (const auto& c : cases)
    {
        // The window gets no items, so the values checked can come from its attributes alone.
        std::unique_ptr<CWindowContainer> window = Window("", c.attributes);
        ASSERT_TRUE(window) << c.attributes;
        // The attributes are printed with a failure because all the cases share these lines and
        // could not be told apart otherwise.
        EXPECT_EQ(window->GetDefaultWindowSize(), c.size) << c.attributes;
        EXPECT_EQ(window->GetMinimumWindowSize(), c.minimum) << c.attributes;
        EXPECT_EQ(window->GetMaximumWindowSize(), c.maximum) << c.attributes;
        EXPECT_EQ(window->GetWindowSizeSteps(), c.steps) << c.attributes;
        EXPECT_EQ(window->GetThreshold(), c.threshold) << c.attributes;
        EXPECT_EQ(window->GetResizeDirection(), c.resize) << c.attributes;
        EXPECT_EQ(window->GetResizeMargin(), c.margin) << c.attributes;
        EXPECT_EQ(window->GetDefinedUpdateRate(), c.rate) << c.attributes;
    }
}

TEST_F(SkinXMLWindowsTest, AnUnknownResizeWordIsWarnedAboutUpperCased)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window("", "resize=\"diagonal\"");
    log.Flush();
    ASSERT_TRUE(window);
    // An unknown word does not stop the build: the window comes out as one without a resize
    // direction, like one that has no such attribute.
    EXPECT_EQ(window->GetResizeDirection(), RESIZE_NONE);
    EXPECT_TRUE(log.Contains("Unknown resize: DIAGONAL")) << log.All();
}

TEST_F(SkinXMLWindowsTest, CreateAndInitializeActions)
{
    std::unique_ptr<CWindowContainer> window = Window("", "oncreate=\"Started(#WINDOW#)\" oninit=\"\"");
    ASSERT_TRUE(window);
    // The action is tested for null first, since an attribute may leave none behind, as the empty
    // oninit does below.
    ASSERT_TRUE(window->GetCreateAction());
    // Holds the name before the bracket; the argument #WINDOW# is not part of it.
    EXPECT_EQ(window->GetCreateAction()->function, "Started");
    // An empty attribute gives no action object rather than an action with an empty name, so null
    // is what code has to test for.
    EXPECT_FALSE(window->GetInitializeAction());
}

TEST_F(SkinXMLWindowsTest, TheTodayWindowIsBuiltFromItsDefinition)
{
    {
        // The first half has a scope of its own, so its skin reference and its log are gone before
        // the next skin is loaded.
        CSkinXML& skin = Load("<window id=\"Calendar\"/>");
        CLogCapture log;
        std::unique_ptr<CWindowContainer> none(skin.CreateToday());
        log.Flush();
        EXPECT_FALSE(none);
        EXPECT_TRUE(log.Contains("Unable to create the today window. The skin doesn't contain such.")) << log.All();
    }
    CSkinXML& skin = Load("<variables><variable name=\"Size\" window=\"Today\" default=\"77\"/></variables>"
                          "<todaywindow w=\"%Size%\"><text " + std::string(c_Font) + " text=\"Hi\"/></todaywindow>");
    std::unique_ptr<CWindowContainer> today(skin.CreateToday());
    ASSERT_TRUE(today);
    // The todaywindow element carries no id; the window is given the fixed id "Today", and the
    // variable bound to that name supplies the width of 77.
    EXPECT_EQ(today->GetID(), "Today");
    EXPECT_EQ(today->GetDefaultWindowSize().x, 77);
    ASSERT_EQ(today->GetItems().size(), 1u);
    EXPECT_NE(dynamic_cast<CItemText*>(today->GetItems()[0].get()), nullptr);
}

TEST_F(SkinXMLWindowsTest, TheWalkKeepsDocumentOrderAndSkipsWhatIsNotAnItem)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<text id=\"a\" element=\"f\"/>"
        "<!-- a comment -->"
        "<banner id=\"b\"><text id=\"inside\" element=\"f\"/></banner>"
        "<Image id=\"c\" element=\"bmp\"/>"
        "<item/><header/><appearance/><separator/><background/><category/>"
        "<edit id=\"d\"/>");
    log.Flush();
    ASSERT_TRUE(window);
    // Three of the elements become items: the text, the image and the edit. The banner is unknown
    // and its inner text is not taken over in its place, and the comment is passed over.
    ASSERT_EQ(window->GetItems().size(), 3u);
    EXPECT_EQ(Item(window, 0)->GetID(), "a");
    EXPECT_NE(dynamic_cast<CItemText*>(Item(window, 0)), nullptr);
    EXPECT_EQ(Item(window, 1)->GetID(), "c");
    // The tag was written "Image", so item tags match in any case, unlike attribute names.
    EXPECT_NE(dynamic_cast<CItemImage*>(Item(window, 1)), nullptr);
    EXPECT_EQ(Item(window, 2)->GetID(), "d");
    EXPECT_NE(dynamic_cast<CItemEdit*>(Item(window, 2)), nullptr);
    EXPECT_TRUE(log.Contains("Unknown item \"banner\".")) << log.All();
    // One warning in all: the six row and appearance tags, from item to category, are known to
    // other readers and are skipped silently.
    EXPECT_EQ(log.Count("Unknown item"), 1) << log.All();
}

TEST_F(SkinXMLWindowsTest, CornerFormAndSizeForm)
{
    // An item is placed in one of two forms. If x1 has text after substitution, the corner form
    // applies, with x1, y1, x2, y2, origin1 and origin2. If not, the size form applies, with x, y,
    // w, h and a single origin. The four images cover both forms, the switch between them and
    // missing values.
    CSkinXML& skin = Load(
        "<variables><variable name=\"Off\" default=\"0\"/></variables><window id=\"W\">"
        "<image id=\"corner\" element=\"e\" x1=\"1\" y1=\"2\" x=\"50\" w=\"60\" origin=\"CENTER\" origin2=\"bottom-right\"/>"
        "<image id=\"size\" element=\"e\" x=\"%W%\" y=\"-4\" w=\"10*2\" origin=\"bottom-right\"/>"
        "<image id=\"empty\" element=\"e\" x1=\"%Off% ? 3 :\" x=\"5\"/>"
        "<image id=\"onlyfirst\" element=\"e\" x1=\"3\" y1=\"4\"/></window>");
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    ASSERT_TRUE(window);
    ASSERT_EQ(window->GetItems().size(), 4u);
    using P = ItemPosition;
    CItem* corner = Item(window, 0);
    // The corner form was chosen because x1 is there, so the x of 50 is ignored and 1 stays.
    EXPECT_EQ(corner->GetCoordinate(P::X1), "1");
    EXPECT_EQ(corner->GetCoordinate(P::Y1), "2");
    EXPECT_EQ(corner->GetCoordinate(P::W), "");      // the size form's attributes are not read
    EXPECT_EQ(corner->GetRawCoordinate(P::X1), "1");
    EXPECT_EQ(corner->GetRawCoordinate(P::W), "");
    // The attribute origin with CENTER belongs to the size form and is not read here; without an
    // origin1 the first corner falls back to the top left.
    EXPECT_EQ(corner->Get("origin1"), "TOP-LEFT");
    EXPECT_EQ(corner->Get("origin2"), "BOTTOM-RIGHT");

    // The size form stores x and y in the same slots as the first corner, so code that reads X1
    // and Y1 works for both forms.
    CItem* size = Item(window, 1);
    EXPECT_EQ(size->GetRawCoordinate(P::X1), "%W%");  // the raw copy keeps the variable
    EXPECT_EQ(size->GetCoordinate(P::Y1), "-4");
    // Coordinates are kept as text at this stage: "10*2" is stored unevaluated, unlike settings
    // such as the window's width.
    EXPECT_EQ(size->GetCoordinate(P::W), "10*2");
    EXPECT_EQ(size->GetRawCoordinate(P::H), "");
    EXPECT_EQ(size->GetRawCoordinate(P::Y1), "-4");
    EXPECT_EQ(size->Get("origin1"), "BOTTOM-RIGHT");
    // The single origin of the size form is stored for both corners.
    EXPECT_EQ(size->Get("origin2"), "BOTTOM-RIGHT");

    // An x1 that substitutes to nothing (a variable and a conditional) chooses the size form.
    CItem* empty = Item(window, 2);
    // With Off at 0 the text "0 ? 3 :" takes the branch after the colon, which is empty. The form
    // is therefore chosen by the substituted text and not by the mere presence of x1, and x
    // supplies the 5.
    EXPECT_EQ(empty->GetCoordinate(P::X1), "5");
    EXPECT_EQ(empty->GetRawCoordinate(P::X1), "5");
    // A missing y counts as "0", whereas a missing width or height stays an empty text.
    EXPECT_EQ(empty->GetRawCoordinate(P::Y1), "0");

    CItem* onlyFirst = Item(window, 3);
    // Coordinates that were not given have to read as empty in both copies, which keeps "not
    // given" apart from a real 0.
    for (int i : {P::X2, P::Y2, P::W, P::H})
    {
        EXPECT_EQ(onlyFirst->GetCoordinate(i), "") << i;
        EXPECT_EQ(onlyFirst->GetRawCoordinate(i), "") << i;
    }
}

TEST_F(SkinXMLWindowsTest, TheSizeFormMeasuresFromItsOrigin)
{
    // Bottom-right, in lower case: the origin is the keyword value 1024, and x and y count back
    // from the window's right and bottom edges.
    std::unique_ptr<CWindowContainer> window =
        Window("<image id=\"i\" element=\"e\" x=\"-30\" y=\"-20\" w=\"10\" h=\"5\" origin=\"bottom-right\"/>",
               "w=\"100\" h=\"80\"");
    ASSERT_TRUE(window);
    CItem* item = Item(window, 0);
    ASSERT_TRUE(item);
    // The stored origin is a word, and ParseAlign turns it into the number. The cast makes a
    // failure print plain integers.
    EXPECT_EQ(static_cast<int>(CUtil::ParseAlign(item->Get("origin1"))), 1024);
    // Has to come before the rectangle is read, since the coordinates are held as text and
    // negative ones get a place through the size of the window.
    ASSERT_TRUE(window->Initialize(false));
    // The left edge is 100 - 30 = 70 and the top 80 - 20 = 60. Width and height still run to the
    // right and down from that point, even with a bottom-right origin.
    EXPECT_EQ(item->GetItemRect(), wxRect(70, 60, 10, 5));
}

TEST_F(SkinXMLWindowsTest, VisibilityStackingAndExtraArea)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<image id=\"hidden\" element=\"e\" visible=\"0\" zorder=\"3\" extraarea=\"1,2,3,4\"/>"
        "<image id=\"empty\" element=\"e\" visible=\"\" extraarea=\"1,2,3\"/>"
        "<image id=\"two\" element=\"e\" visible=\"2\"/>");
    log.Flush();
    ASSERT_EQ(window->GetItems().size(), 3u);
    // Just "0" hides an item. The empty value and "2" below leave it visible, the reverse of
    // switches such as maxsizefromimage, where "1" is what turns them on.
    EXPECT_FALSE(Item(window, 0)->IsVisible());
    EXPECT_EQ(Item(window, 0)->GetZOrder(), 3);
    EXPECT_EQ(Item(window, 0)->Get("extraarea"), "1,2,3,4");
    EXPECT_TRUE(Item(window, 1)->IsVisible());
    // The area takes four numbers. With three the whole value is refused and zeros remain,
    // together with a warning that names the item.
    EXPECT_EQ(Item(window, 1)->Get("extraarea"), "0,0,0,0");
    EXPECT_TRUE(Item(window, 2)->IsVisible());
    EXPECT_TRUE(log.Contains("Unable to parse the extraarea for the item \"empty\".")) << log.All();
}

TEST_F(SkinXMLWindowsTest, ImageAttributes)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<image id=\"defaults\" element=\"e\"/>"
        "<image id=\"set\" element=\"e\" frame=\"\" scaling=\"tile\" margins=\"1,2,3,4\" tooltip=\"Tip\" "
        "minsizefromimage=\"2\" maxsizefromimage=\"1\" align=\"center\" alphathreshold=\"20\"/>"
        "<image id=\"bad\" element=\"e\" frame=\"1+2\" margins=\"1,2\" scaling=\"wobbly\" minsizefromimage=\"\"/>"
        "<image id=\"noelement\"/>"
        "<button id=\"button\"/>");
    log.Flush();
    // Five elements give four items, because an image without an element is left out. The button
    // therefore sits at index 3.
    ASSERT_EQ(window->GetItems().size(), 4u) << log.All();
    CItem* defaults = Item(window, 0);
    EXPECT_EQ(defaults->Get("frame"), "0");           // no frame: 0
    EXPECT_EQ(defaults->Get("scaling"), "STRETCH");
    EXPECT_EQ(defaults->Get("margins"), "0,0,0,0");
    // On by default and off for "2", yet on again for an empty value, as the third image shows:
    // empty counts as absent here, not as a number that differs from 1.
    EXPECT_EQ(defaults->Get("minsizefromimage"), "1");
    EXPECT_EQ(defaults->Get("maxsizefromimage"), "0");
    EXPECT_EQ(defaults->Get("align"), "TOP-LEFT");
    CItem* set = Item(window, 1);
    EXPECT_EQ(set->Get("frame"), "1");                // an empty frame: the fallback 1
    EXPECT_EQ(set->Get("scaling"), "TILE");
    EXPECT_EQ(set->Get("margins"), "1,2,3,4");
    EXPECT_EQ(set->Get("tooltip"), "Tip");
    EXPECT_EQ(set->Get("minsizefromimage"), "0");     // only exactly 1 turns it on
    EXPECT_EQ(set->Get("maxsizefromimage"), "1");
    EXPECT_EQ(set->Get("align"), "CENTER");
    EXPECT_EQ(set->Get("alphathreshold"), "20");
    CItem* bad = Item(window, 2);
    // The frame is evaluated: "1+2" gives 3.
    EXPECT_EQ(bad->Get("frame"), "3");
    // Two numbers are refused as a whole, not filled up with zeros, and the warning names the
    // item.
    EXPECT_EQ(bad->Get("margins"), "0,0,0,0");
    // An unknown word gives NONE, while an absent attribute gives STRETCH, so a misspelled scaling
    // looks different from none at all.
    EXPECT_EQ(bad->Get("scaling"), "NONE");
    EXPECT_EQ(bad->Get("minsizefromimage"), "1");
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the item \"bad\".")) << log.All();
    EXPECT_TRUE(log.Contains("Unknown scaling: WOBBLY")) << log.All();
    // The image without an element went silently; the button without one stays.
    EXPECT_NE(dynamic_cast<CItemButton*>(Item(window, 3)), nullptr);
    EXPECT_FALSE(log.Contains("noelement")) << log.All();
}

TEST_F(SkinXMLWindowsTest, ButtonActions)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<button id=\"both\" action=\"Short()\" leftaction=\"Long()\" rightaction=\"Right(1)\" "
        "middledblcklaction=\"Middle()\"/>"
        "<button id=\"hold\" holdaction=\"Held()\"/>"
        "<button id=\"broken\" action=\"NoParentheses\"/>");
    ASSERT_EQ(window->GetItems().size(), 3u);
    auto* both = dynamic_cast<CItemButton*>(Item(window, 0));
    ASSERT_TRUE(both);
    ASSERT_TRUE(both->GetLeftAction());
    // Both spellings for the left button are present, and leftaction wins over the shorter action.
    EXPECT_EQ(both->GetLeftAction()->function, "Long");
    ASSERT_TRUE(both->GetRightAction());
    EXPECT_EQ(both->GetRightAction()->function, "Right");
    // The attribute is spelled middledblcklaction in the skin, and that spelling is the one that
    // reaches this action.
    ASSERT_TRUE(both->GetMiddleDblClkAction());
    // No hold action was given, so there is none; the ordinary left action does not stand in for
    // it.
    EXPECT_FALSE(both->GetLeftHoldAction());
    auto* hold = dynamic_cast<CItemButton*>(Item(window, 1));
    ASSERT_TRUE(hold);
    // The reverse holds too: a hold action alone leaves the plain left click empty.
    EXPECT_FALSE(hold->GetLeftAction());
    ASSERT_TRUE(hold->GetLeftHoldAction());
    EXPECT_EQ(hold->GetLeftHoldAction()->function, "Held");
    auto* broken = dynamic_cast<CItemButton*>(Item(window, 2));
    ASSERT_TRUE(broken);
    // Text without parentheses is not taken as an action. The button itself is kept, so code that
    // runs an action has to expect null.
    EXPECT_FALSE(broken->GetLeftAction());
}

TEST_F(SkinXMLWindowsTest, TimeAndTextItems)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<time id=\"clock\" element=\"f\" format=\"%H:%M\" timezone=\"+02:00\" dst=\"0\" remainder=\"3600\" "
        "cx=\"4\" cy=\"5\" color=\"1,2,3,4\" effect=\"shadow\"/>"
        "<time id=\"date\" element=\"f\" format=\"%d\"/>"
        "<time id=\"notime\"/>"
        "<text id=\"words\" element=\"f\" text=\"Hello\" lines=\"2\" linkcolor=\"9,9,9,9\" color=\"1,1,1,1\"/>"
        "<text id=\"notext\" text=\"x\"/>");
    log.Flush();
    // Five elements, three items: the time and the text without an element are dropped, each with
    // a warning. That differs from an image without one, which goes silently.
    ASSERT_EQ(window->GetItems().size(), 3u) << log.All();
    auto* clock = dynamic_cast<CItemTime*>(Item(window, 0));
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->GetFormat(), "%H:%M");
    EXPECT_FALSE(clock->GetTimeZone().local);
    // The offset is in seconds, 2 * 3600 = 7200, and a given zone switches local time off.
    EXPECT_EQ(clock->GetTimeZone().offset, 7200);
    EXPECT_EQ(clock->GetUpdateRate(), 1000);        // %M changes within a minute
    EXPECT_EQ(clock->GetAppearance()->color, "1,2,3,4");
    // No align is written in the skin, and the result is bottom-right; a skin that wants top-left
    // has to say so, as the month test does.
    EXPECT_EQ(clock->GetAppearance()->align, ALIGN_BOTTOM_RIGHT);
    EXPECT_EQ(clock->GetAppearance()->effect, EFFECT_SHADOW);
    auto* date = dynamic_cast<CItemTime*>(Item(window, 1));
    ASSERT_TRUE(date);
    // Without a timezone attribute the item follows local time.
    EXPECT_TRUE(date->GetTimeZone().local);
    // A format that shows nothing finer than the day gets the slow rate, 60000 instead of the
    // clock's 1000.
    EXPECT_EQ(date->GetUpdateRate(), 60000);
    // The colour of an item that names none.
    EXPECT_EQ(date->GetAppearance()->color, "255,255,255,255");
    auto* words = dynamic_cast<CItemText*>(Item(window, 2));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->GetAppearance()->linkColor, "9,9,9,9");
    EXPECT_EQ(words->GetAppearance()->color, "1,1,1,1");
    EXPECT_EQ(words->Get("text"), "Hello");
    EXPECT_TRUE(log.Contains("The time with id \"notime\" doesn't have an element.")) << log.All();
    EXPECT_TRUE(log.Contains("The text with id \"notext\" doesn't have an element.")) << log.All();
}

TEST_F(SkinXMLWindowsTest, MonthAndYearItems)
{
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<month id=\"odd\" element=\"f\" abbreviate=\"3\" showmonth=\"+1\" align=\"top-left\"/>"
        "<month id=\"even\" element=\"f\" abbreviate=\"2\"/>"
        "<month id=\"nomonth\" color=\"1,2,3,4\"/>"
        "<year id=\"y\" element=\"f\" effect=\"border\"/>"
        "<year id=\"noyear\"/>");
    log.Flush();
    ASSERT_EQ(window->GetItems().size(), 3u) << log.All();
    // The number is reduced to whether it is odd: 3 is stored as 1, and 2 in the next line as 0.
    // The weekdays of a calendar treat their abbreviate differently and keep the 2.
    EXPECT_EQ(Item(window, 0)->Get("abbreviate"), "1");
    EXPECT_EQ(Item(window, 1)->Get("abbreviate"), "0");
    // The cast needs no null check of its own for this index, since the size check above fixed how
    // many items there are and the snippet puts a month first.
    EXPECT_EQ(dynamic_cast<CItemMonth*>(Item(window, 0))->GetAppearance()->align, ALIGN_TOP_LEFT);
    // The month was given a colour, but that does not make up for the missing element: it is
    // dropped and reported.
    EXPECT_TRUE(log.Contains("The month with id \"nomonth\" doesn't have an element.")) << log.All();
    EXPECT_TRUE(log.Contains("The year with id \"noyear\" doesn't have an element.")) << log.All();
}

TEST_F(SkinXMLWindowsTest, EditItems)
{
    std::unique_ptr<CWindowContainer> window =
        Window("<edit id=\"e\" text=\"start\" infotext=\"Type here\" action=\"Search(#TEXT#)\" changeaction=\"\"/>");
    ASSERT_EQ(window->GetItems().size(), 1u);
    // An edit is kept without an element, and its empty changeaction does not stop it from being
    // built.
    EXPECT_NE(dynamic_cast<CItemEdit*>(Item(window, 0)), nullptr);
}

TEST_F(SkinXMLWindowsTest, HasItemOfTypeSearchesEveryLevel)
{
    wxXmlNode root(wxXML_ELEMENT_NODE, "alarm");
    // The constructor that takes a parent links the node in among that parent's children, and the
    // parent deletes it, so the plain new expressions here need no delete.
    auto* group = new wxXmlNode(&root, wxXML_ELEMENT_NODE, "group");
    new wxXmlNode(&root, wxXML_ELEMENT_NODE, "text");
    auto* inner = new wxXmlNode(group, wxXML_ELEMENT_NODE, "group");
    // The same tree is searched before and after the list is added, so the later hit can come from
    // that node alone. It sits three levels down and in another case than the word searched for.
    EXPECT_FALSE(CSkinXML::HasItemOfType(root.GetChildren(), "alarmlist"));
    new wxXmlNode(inner, wxXML_ELEMENT_NODE, "AlarmList");
    EXPECT_TRUE(CSkinXML::HasItemOfType(root.GetChildren(), "alarmlist"));
    EXPECT_TRUE(CSkinXML::HasItemOfType(root.GetChildren(), "TEXT"));
    // An element without children has a null child list, so null has to mean "not found" instead
    // of being an error.
    EXPECT_FALSE(CSkinXML::HasItemOfType(nullptr, "text"));
    // The next sibling after a deep subtree is still searched.
    wxXmlNode deep(wxXML_ELEMENT_NODE, "root");
    wxXmlNode* at = new wxXmlNode(&deep, wxXML_ELEMENT_NODE, "group");
    // The sibling is created without a parent, so it is linked by hand: SetNext places it behind
    // the group, and SetParent gives it the way back up.
    at->SetNext(new wxXmlNode(wxXML_ELEMENT_NODE, "sibling"));
    at->GetNext()->SetParent(&deep);
    // Each new group goes into the one before it, which makes a chain 10000 levels deep. A search
    // that called itself once per level would need as many stack frames.
    for (int i = 0; i < 10000; ++i)
        at = new wxXmlNode(at, wxXML_ELEMENT_NODE, "group");
    EXPECT_TRUE(CSkinXML::HasItemOfType(deep.GetChildren(), "sibling"));
    // A miss is the longest search: it has to go through the whole chain and the sibling, and
    // still come to an end.
    EXPECT_FALSE(CSkinXML::HasItemOfType(deep.GetChildren(), "image"));
}

TEST_F(SkinXMLWindowsTest, ItemsNestedWithoutEndAreCutOffAndTheWindowIsBuilt)
{
    std::string items;
    // The opening and closing tags are written by two loops, because all the groups have to be
    // open at once to nest.
    for (int i = 0; i < 5000; ++i)
        items += "<group>";
    for (int i = 0; i < 5000; ++i)
        items += "</group>";
    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window("<text id=\"t\" element=\"f\"/>" + items);
    log.Flush();
    ASSERT_TRUE(window);
    // The text and the outermost group. Items below the limit are left out, but the window and
    // what stands beside the deep group survive.
    ASSERT_EQ(window->GetItems().size(), 2u);
    // Left(500) keeps a failure from printing a log of any length.
    EXPECT_TRUE(log.Contains("The items of the window \"W\" nest deeper than 64 levels")) << log.All().Left(500);
}

TEST_F(SkinXMLWindowsTest, TheTrayIconTakesTheChosenOrTheSystemsElement)
{
    // The user's choice comes first: with A preferred, A wins although C is marked for the system.
    // Without a choice the marked definition wins over an earlier unmarked one, and the mark has
    // to match in case: "LINUX" is passed over, "linux" gives C. If no mark fits, the first
    // definition is used, and with no definitions at all "default.trayicon". The expected values
    // hold on a system that goes by the name "linux".
    const struct
    {
        const char* trays;
        const char* preferred;
        const char* held;      // what the icon held from the load before
        const char* chosen;
    } cases[] = {
        {"", "", "", "default.trayicon"},
        {"<trayicon element=\"A\"/><trayicon element=\"B\" defaultforos=\"LINUX\"/>"
         "<trayicon element=\"C\" defaultforos=\"linux\"/>", "", "", "C"},
        {"<trayicon element=\"A\"/><trayicon element=\"B\" defaultforos=\"LINUX\"/>"
         "<trayicon element=\"C\" defaultforos=\"linux\"/>", "A", "", "A"},
        {"<trayicon element=\"A\"/><trayicon element=\"B\"/><trayicon element=\"C\" defaultforos=\"linux\"/>",
         "B", "", "B"},
        {"<trayicon element=\"A\"/><trayicon element=\"B\" defaultforos=\"windows\"/>", "", "", "A"},
        // The element kept from the load before is not replaced by an unmarked definition.
        {"<trayicon element=\"A\"/><trayicon element=\"B\"/>", "", "Old", "Old"},
        // While nothing is chosen, a definition without element equals the choice.
        {"<trayicon element=\"A\"/><trayicon/><trayicon element=\"C\" defaultforos=\"linux\"/>", "", "", ""},
    };
    for (const auto& c : cases)
    {
        CSkinXML& skin = Load(c.trays);
        // The preference has to be stored before InitializeTrayIcon, which makes its choice by it.
        m_Windows.m_Config.TrayIconElement.Set(wxString(), wxString(), c.preferred);
        CTrayIcon tray(false);
        // Stands in for an earlier load. In the case that holds "Old" both definitions are
        // unmarked, so the icon keeps "Old" rather than taking A.
        tray.SetElement(c.held);
        CLogCapture log;
        skin.InitializeTrayIcon(tray);
        log.Flush();
        EXPECT_EQ(tray.GetElement(), c.chosen) << c.trays << " / " << c.preferred;
        // The icon is tied to the skin just loaded, even when its element was kept or is empty.
        EXPECT_EQ(tray.GetSkin(), &skin);
        // The log line is expected when the skin defines tray icons; the first case, which has
        // none, makes no check of the log.
        if (*c.trays)
        {
            EXPECT_TRUE(log.Contains(wxString("TrayIcon element: ") + c.chosen)) << log.All();
        }
    }
}

TEST_F(SkinXMLWindowsTest, AGroupHoldsItsChildrenAndIsAddedAfterThem)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<text id=\"t\" element=\"f\"/>"
        "<group id=\"g\" x=\"5\"><image id=\"i1\" element=\"e\"/><image id=\"i2\" element=\"e\"/>"
        "<group id=\"inner\"><text id=\"deep\" element=\"f\"/></group></group>"
        "<edit id=\"e\"/>");
    // The text, the outer group and the edit. The children of a group are not in the window's own
    // list as well, so code that goes through GetItems has to step into groups to reach them.
    ASSERT_EQ(window->GetItems().size(), 3u);
    auto* group = dynamic_cast<CItemGroup*>(Item(window, 1));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetCoordinate(ItemPosition::X1), "5");
    ASSERT_EQ(group->GetContainedItems().size(), 3u);
    EXPECT_EQ(group->GetContainedItems()[0]->GetID(), "i1");
    EXPECT_EQ(group->GetContainedItems()[1]->GetID(), "i2");
    // A child points back to its group, not to the window.
    EXPECT_EQ(group->GetContainedItems()[0]->GetParent(), group);
    auto* inner = dynamic_cast<CItemGroup*>(group->GetContainedItems()[2].get());
    ASSERT_TRUE(inner);
    // The deep text belongs to the inner group and is not counted among the three children of the
    // outer one.
    ASSERT_EQ(inner->GetContainedItems().size(), 1u);
    // FindItem searches inside groups, here two levels down, and gives the very object that the
    // group holds, not a copy.
    EXPECT_EQ(window->FindItem("deep"), inner->GetContainedItems()[0].get());
    EXPECT_NE(dynamic_cast<CItemEdit*>(Item(window, 2)), nullptr);
}

TEST_F(SkinXMLWindowsTest, ScrollGroups)
{
    // The setting has an older spelling, showscrollbaraways, which still works by itself. When
    // both are present the newer one decides, even to switch the setting off, as the second case
    // shows.
    const struct
    {
        const char* attributes;
        const char* always;
    } cases[] = {
        {"showscrollbaraways=\"1\"", "1"},
        {"showscrollbaraways=\"1\" showscrollbaralways=\"0\"", "0"},
        {"showscrollbaralways=\"1\"", "1"},
        {"", "0"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CWindowContainer> window =
            Window(std::string("<scrollgroup id=\"s\" ") + c.attributes + "><text id=\"t\" element=\"f\"/></scrollgroup>");
        ASSERT_EQ(window->GetItems().size(), 1u) << c.attributes;
        auto* scroll = dynamic_cast<CItemGroupScroll*>(Item(window, 0));
        ASSERT_TRUE(scroll) << c.attributes;
        EXPECT_EQ(scroll->Get("showscrollbaralways"), c.always) << c.attributes;
        // The scroll group takes its children in the same way as a plain group.
        EXPECT_EQ(scroll->GetContainedItems().size(), 1u);
    }

    CLogCapture log;
    std::unique_ptr<CWindowContainer> window = Window(
        "<scrollgroup id=\"s\" barmargins=\"1,2,3\" thumbmargins=\"1,2,3,4\" barelement=\"bar\" "
        "thumbscaling=\"tile\" scrollbarwidth=\"6+2\" shrinktofit=\"1\"/>");
    log.Flush();
    CItem* scroll = Item(window, 0);
    ASSERT_TRUE(scroll);
    // The three numbers for the bar are refused and leave zeros. The thumb's margins are read
    // separately, so its four valid numbers in the next line are kept.
    EXPECT_EQ(scroll->Get("barmargins"), "0,0,0,0");
    EXPECT_EQ(scroll->Get("thumbmargins"), "1,2,3,4");
    EXPECT_EQ(scroll->Get("barelement"), "bar");
    // The bar and the thumb have a scaling each: giving the thumb "tile" leaves the bar at the
    // default.
    EXPECT_EQ(scroll->Get("barscaling"), "STRETCH");
    EXPECT_EQ(scroll->Get("thumbscaling"), "TILE");
    // Evaluated, 6+2 = 8, unlike the resize margin of a window, which stops at the first number.
    EXPECT_EQ(scroll->Get("scrollbarwidth"), "8");
    EXPECT_EQ(scroll->Get("shrinktofit"), "1");
    EXPECT_TRUE(log.Contains("Unable to parse the margins for the bar \"s\".")) << log.All();
    // The bar and the thumb have separate warnings, so a bad value for one must not be reported
    // for the other.
    EXPECT_FALSE(log.Contains("for the thumb")) << log.All();
}

TEST_F(SkinXMLWindowsTest, ACopyGroupKeepsItsRawCountsAndItsChildrenAsTemplates)
{
    CSkinXML& skin = Load("<variables><variable name=\"Columns\" default=\"3\"/></variables>"
                          "<window id=\"W\"><copygroup id=\"c\" xcount=\"%Columns%\" ycount=\"1+1\">"
                          "<text id=\"cell\" element=\"f\"/></copygroup></window>");
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    ASSERT_TRUE(window);
    auto* copy = dynamic_cast<CItemGroupCopy*>(Item(window, 0));
    ASSERT_TRUE(copy);
    // Get returns the finished number: "%Columns%" is substituted by 3, and "1+1" in the next line
    // is evaluated to 2.
    EXPECT_EQ(copy->Get("xcount"), "3");
    EXPECT_EQ(copy->Get("ycount"), "2");
    ASSERT_EQ(copy->GetTemplates().size(), 1u);
    EXPECT_EQ(copy->GetTemplates()[0]->GetID(), "cell");
    // The child is held as a template, so the list of contained items stays empty until copies
    // exist. Code that needs the definition has to look in GetTemplates.
    EXPECT_TRUE(copy->GetContainedItems().empty());
}

TEST_F(SkinXMLWindowsTest, ARowTemplateHoldsItsItemsAndPassesOverOtherReadersChildren)
{
    // The window in the skin is empty. The row comes from a document of its own and is passed
    // straight to the reader, without a list around it.
    CSkinXML& skin = Load("<window id=\"W\"/>");
    wxXmlDocument doc;
    wxStringInputStream in("<item id=\"row\"><text id=\"t\" element=\"f\"/><appearance element=\"f\"/>"
                           "<collapsed><image id=\"nested\" element=\"e\"/></collapsed><button id=\"b\"/></item>");
    ASSERT_TRUE(doc.Load(in));
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    CLogCapture log;
    // The reader returns a row that the caller owns. It is declared after the window and the
    // document, and so is destroyed before them.
    std::unique_ptr<CItemGroupItem> row(skin.ParseItemGroupItem(window.get(), doc.GetRoot(), 4));
    log.Flush();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetID(), "row");
    // Of the four children the text and the button are kept. The appearance is for another reader,
    // and so is collapsed: the image inside it must not end up in this row.
    ASSERT_EQ(row->GetContainedItems().size(), 2u);
    EXPECT_EQ(row->GetContainedItems()[0]->GetID(), "t");
    EXPECT_EQ(row->GetContainedItems()[1]->GetID(), "b");
    // Passing over those two children has to be silent, since they are valid in a row and a
    // warning would mislead the author of a skin.
    EXPECT_FALSE(log.Contains("Unknown item")) << log.All();
}

TEST_F(SkinXMLWindowsTest, ReadChildItemsCollectsImagesTimesAndTextsOfEveryElementWithTheTag)
{
    CSkinXML& skin = Load("<window id=\"W\"/>");
    wxXmlDocument doc;
    wxStringInputStream in("<root><days><image id=\"i\" element=\"e\"/><text id=\"t\" element=\"f\"/>"
                           "<button id=\"b\" element=\"e\"/><image id=\"dropped\"/></days>"
                           "<other><time id=\"not\" element=\"f\"/></other>"
                           "<Days><time id=\"c\" element=\"f\"/></Days></root>");
    ASSERT_TRUE(doc.Load(in));
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    // The reader gets the first child of the root and goes on through its siblings. The list is
    // returned to the caller.
    CItemArray items = skin.ReadChildItems(window.get(), doc.GetRoot()->GetChildren(), "days");
    // The first days element gives the image and the text, but neither its button nor the image
    // without an element. The element called other is skipped for its tag. "Days" matches in spite
    // of its capital and adds the time, so 2 + 1 = 3.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetID(), "i");
    EXPECT_EQ(items[1]->GetID(), "t");
    EXPECT_EQ(items[2]->GetID(), "c");
    EXPECT_NE(dynamic_cast<CItemTime*>(items[2].get()), nullptr);
    // The window is passed in for building the items, but they are not added to it; they belong to
    // the returned list alone.
    EXPECT_TRUE(window->GetItems().empty());
}

TEST_F(SkinXMLWindowsTest, CalendarLayoutsAndAttributes)
{
    const struct
    {
        const char* attributes;
        // Matched in any case: "free", "Horizontal" and "VERTICAL" are all accepted. An unknown
        // word gives the grid, the same as no attribute.
        eDayLayout layout;
        // "1" turns it on, and "2" counts as off.
        const char* keep;
        bool warned;
    } cases[] = {
        {"", DAY_LAYOUT_GRID, "0", false},
        {"layout=\"free\" keeptodayinplace=\"1\"", DAY_LAYOUT_FREE, "1", false},
        {"layout=\"Horizontal\" keeptodayinplace=\"2\"", DAY_LAYOUT_HORIZONTAL, "0", false},
        {"layout=\"VERTICAL\"", DAY_LAYOUT_VERTICAL, "0", false},
        {"layout=\"spiral\"", DAY_LAYOUT_GRID, "0", true},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        std::unique_ptr<CWindowContainer> window = Window(std::string("<calendar id=\"m\" ") + c.attributes + "/>");
        log.Flush();
        auto* calendar = dynamic_cast<CItemCalendar*>(Item(window, 0));
        ASSERT_TRUE(calendar) << c.attributes;
        EXPECT_EQ(calendar->GetLayout(), c.layout) << c.attributes;
        EXPECT_EQ(static_cast<int>(calendar->GetLayout()), static_cast<int>(c.layout));
        EXPECT_EQ(calendar->Get("keeptodayinplace"), c.keep) << c.attributes;
        // Compared with the flag in both directions, so the accepted layouts also show that this
        // warning stays away.
        EXPECT_EQ(log.Contains("No such layout: \"spiral\"."), c.warned) << log.All();
    }

    std::unique_ptr<CWindowContainer> window = Window(
        "<calendar id=\"m\" coords=\"1,2,3,4\" showmonth=\"+1\" preshowcount=\"1\" postshowcount=\"2\">"
        "<weekdays abbreviate=\"2\" height=\"20\" width=\"30\" coords=\"5,6\"/>"
        "<exdays showpreexdays=\"0\"/><events margins=\"3\" separate=\"1\"/>"
        "<weeknums width=\"24\"/><days w=\"32\" h=\"28\"/><unknown/></calendar>");
    auto* calendar = dynamic_cast<CItemCalendar*>(Item(window, 0));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(static_cast<int>(calendar->GetLayout()), 0);
    const wxString coords = calendar->Get("coords");
    EXPECT_TRUE(coords.StartsWith("1,2,3,4,0,0")) << coords;
    // The list is filled up to a fixed length: 4 numbers are given and 58 more follow, which makes
    // 62. Code that reads it by index can count on that length however short the skin's list is.
    EXPECT_EQ(wxSplit(coords, ',').size(), 62u);
    EXPECT_EQ(calendar->Get("showmonth"), "+1");
    EXPECT_EQ(calendar->Get("preshowcount"), "1");
    EXPECT_EQ(calendar->Get("postshowcount"), "2");
    // The 2 is kept as it is; a month item would have reduced it to 0.
    EXPECT_EQ(calendar->Get("weekdays.abbreviate"), "2");   // first letters
    EXPECT_EQ(calendar->Get("weekdays.height"), "20");
    EXPECT_EQ(calendar->Get("weekdays.width"), "30");
    EXPECT_TRUE(calendar->Get("weekdays.coords").StartsWith("5,6,0")) << calendar->Get("weekdays.coords");
    EXPECT_EQ(calendar->Get("exdays.showpreexdays"), "0");
    // The two switches are independent: turning off the days before leaves the days after at their
    // default, on.
    EXPECT_EQ(calendar->Get("exdays.showpostexdays"), "1");
    // A single number is accepted and filled up with zeros, where an image or a bar refuses
    // anything but four.
    EXPECT_EQ(calendar->Get("events.margins"), "3,0,0,0");
    EXPECT_EQ(calendar->Get("events.separate"), "1");
    EXPECT_EQ(calendar->Get("weeknums.width"), "24");
    // Was not given, so this is the default, which holds although the same element sets a width.
    EXPECT_EQ(calendar->Get("weeknums.firstdayonly"), "1");
    EXPECT_EQ(calendar->Get("days.w"), "32");
    EXPECT_EQ(calendar->Get("days.h"), "28");
}

TEST_F(SkinXMLWindowsTest, CalendarKindsOfDayTakeTheirAppearancesAndItems)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<calendar id=\"m\">"
        "<days><appearance element=\"first\"/><image id=\"a\" element=\"e\"/></days>"
        "<today><appearance element=\"t\"/></today>"
        "<days><appearance element=\"second\"/><text id=\"b\" element=\"f\"/></days>"
        "<eventtext textmargins=\"1,2\" maxheight=\"40\"><appearance element=\"box\"/></eventtext>"
        "<category id=\"Work\"><appearance element=\"work\"/></category>"
        "</calendar>");
    auto* calendar = dynamic_cast<CItemCalendar*>(Item(window, 0));
    ASSERT_TRUE(calendar);
    // Both days children add their appearances; the later one's items are the list.
    const CAppearanceItemArray days = calendar->GetAppearance().GetAppearances(CALENDAR_ITEM_DAYS);
    // Appearances add up in document order, so both are there and the first one stays in front.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0]->element, "first");
    EXPECT_EQ(days[1]->element, "second");
    const CItemArray* dayItems = calendar->GetItems(CALENDAR_ITEM_DAYS);
    ASSERT_TRUE(dayItems);
    // The items are treated the other way round from the appearances: the text of the second days
    // element replaces the image of the first, so one item is left and not two.
    ASSERT_EQ(dayItems->size(), 1u);
    EXPECT_EQ((*dayItems)[0]->GetID(), "b");
    // The items of a kind of day have the calendar as their parent, although they are in a list of
    // their own.
    EXPECT_EQ((*dayItems)[0]->GetParent(), calendar);
    // A kind without items has no list, and keeps its appearances.
    EXPECT_FALSE(calendar->GetItems(CALENDAR_ITEM_TODAY));
    // An appearance does not depend on items: this kind has no list, yet its one appearance is
    // stored.
    EXPECT_EQ(calendar->GetAppearance().GetAppearances(CALENDAR_ITEM_TODAY).size(), 1u);
    // The event template without an element still makes the calendar draw boxes.
    EXPECT_TRUE(calendar->HasScheduleEvents());
    const CItemArray* events = calendar->GetItems(CALENDAR_ITEM_EVENTTEXT);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1u);
    // The eventtext element names no element and has no items, and its list still holds one event
    // template.
    EXPECT_NE(dynamic_cast<CItemScheduleEvent*>((*events)[0].get()), nullptr);
    EXPECT_EQ(calendar->GetAppearance().GetAppearances(CALENDAR_ITEM_EVENTTEXT).size(), 1u);
    // The category of the calendar applies to the window being built.
    const CAppearanceItemArray work = m_Skin->GetCategoryAppearances().FindCategory("Work");
    // Categories are kept by the skin, not by the calendar that contains them, and are found there
    // by their id.
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0]->element, "work");
    EXPECT_EQ(work[0]->window, "W");
}

TEST_F(SkinXMLWindowsTest, APendingListIsPlacedAtTheFirstRowElement)
{
    CSkinXML& skin = Load("<window id=\"W\"/>");
    wxXmlDocument doc;
    wxStringInputStream in("<tooltip><image id=\"i\" element=\"e\"/><header/><text id=\"t\" element=\"f\"/>"
                           "<item/></tooltip>");
    ASSERT_TRUE(doc.Load(in));
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    ASSERT_TRUE(window);
    // The list is allocated with new and then passed to ParseItems, which puts it among the
    // window's items. The window holds it from then on, so the test does not delete it. An image
    // serves here because the placing works with an item of any class.
    auto* list = new CItemImage(m_Skin.get(), window.get());
    list->SetID("list");
    CLogCapture log;
    // The last argument is the pending list. Here it finds its place, and the result is true.
    EXPECT_TRUE(skin.ParseItems(window.get(), nullptr, doc.GetRoot()->GetChildren(), list));
    log.Flush();
    // The image comes first, then header marks the place for the list, then the text follows. The
    // later item element must not add the list again, so the count is 3.
    ASSERT_EQ(window->GetItems().size(), 3u);
    EXPECT_EQ(Item(window, 0)->GetID(), "i");
    // The same pointer, so the pending object itself was placed and not a copy.
    EXPECT_EQ(Item(window, 1), list);
    EXPECT_EQ(Item(window, 2)->GetID(), "t");
    // The row elements header and item serve as markers here and raise no warning.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(SkinXMLWindowsTest, EventListRowsEmptyTextAndTodayOnly)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<eventlist id=\"plain\" todayonly=\"yes\"><item id=\"row\"><time id=\"when\" element=\"f\"/>"
        "<appearance element=\"f\"/></item><active/><progressbar element=\"e\"/></eventlist>"
        "<eventlist id=\"today\" todayonly=\"1\"><empty/><todayheader/><pastitem/></eventlist>"
        "<eventlist id=\"custom\"><empty text=\"Nothing\"><appearance element=\"f\"/></empty>"
        "<category id=\"Home\"><appearance element=\"home\"/></category></eventlist>");
    ASSERT_EQ(window->GetItems().size(), 3u);
    auto* plain = dynamic_cast<CItemListEvent*>(Item(window, 0));
    auto* today = dynamic_cast<CItemListEvent*>(Item(window, 1));
    auto* custom = dynamic_cast<CItemListEvent*>(Item(window, 2));
    ASSERT_TRUE(plain && today && custom);
    // Only exactly "1" turns today-only on.
    EXPECT_FALSE(plain->IsTodayOnly());
    EXPECT_TRUE(today->IsTodayOnly());
    // The row's items and appearances; children of other kinds of list are passed over.
    CItemGroupItem* row = plain->GetGroupItem(EVENTLIST_ITEM_ITEM);
    // The row sits in the slot for items; the list's own GetContainedItems is not where to look
    // for it.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetID(), "row");
    // The time alone: the appearance next to it goes to the list under the number of the slot,
    // which the appearance count below checks.
    ASSERT_EQ(row->GetContainedItems().size(), 1u);
    EXPECT_EQ(row->GetContainedItems()[0]->GetID(), "when");
    EXPECT_EQ(plain->GetAppearance().GetAppearances(EVENTLIST_ITEM_ITEM).size(), 1u);
    // Goes through all the other slots, so neither active nor progressbar, which belong to other
    // lists, can have filled one unnoticed.
    for (int slot = 0; slot < EVENTLIST_ITEM_LAST; ++slot)
        if (slot != EVENTLIST_ITEM_ITEM)
        {
            EXPECT_FALSE(plain->GetGroupItem(slot)) << slot;
        }
    // Without an empty child the list keeps its own text; an empty child without text says
    // "No events", and its row carries no date.
    const wxString own = CItemListEvent(m_Skin.get(), nullptr).GetEmptyItemText();
    // Compared with a list made fresh for the purpose, so the test does not depend on the wording
    // of the built-in text.
    EXPECT_EQ(plain->GetEmptyItemText(), own);
    EXPECT_EQ(today->GetEmptyItemText(), "No events");
    ASSERT_TRUE(today->GetGroupItem(EVENTLIST_ITEM_EMPTY));
    // The row for an empty list has data of the type "datetime" with an invalid date in it. Code
    // that handles rows by date therefore has to test IsValid and not just the type.
    EXPECT_EQ(today->GetGroupItem(EVENTLIST_ITEM_EMPTY)->GetUserData().GetType(), "datetime");
    EXPECT_FALSE(today->GetGroupItem(EVENTLIST_ITEM_EMPTY)->GetUserData().GetDateTime().IsValid());
    EXPECT_TRUE(today->GetGroupItem(EVENTLIST_ITEM_TODAY_HEADER));
    EXPECT_TRUE(today->GetGroupItem(EVENTLIST_ITEM_PAST_ITEM));
    EXPECT_EQ(custom->GetEmptyItemText(), "Nothing");
    // The appearance inside empty belongs to the slot of the empty row, not to the list in
    // general.
    EXPECT_EQ(custom->GetAppearance().GetAppearances(EVENTLIST_ITEM_EMPTY).size(), 1u);
    const CAppearanceItemArray home = m_Skin->GetCategoryAppearances().FindCategory("Home");
    ASSERT_EQ(home.size(), 1u);
    // A category inside a list is stored with the skin as well and is tied to the window that
    // holds the list.
    EXPECT_EQ(home[0]->window, "W");
}

TEST_F(SkinXMLWindowsTest, AlarmListsTakeTheirWidthAndTheFirstSeparator)
{
    // Set before the build, since the list takes its width from the setting while it is being
    // created.
    m_Windows.m_Config.MaxAlarmWidth = 321;
    std::unique_ptr<CWindowContainer> window = Window(
        "<alarmlist id=\"a\"><header id=\"h\"/><item id=\"i\"/>"
        "<separator id=\"first\" element=\"line\" padding=\"1,2,3,4\"/>"
        "<separator id=\"second\" element=\"other\" padding=\"5,6,7,8\"/>"
        "<separator id=\"third\" padding=\"9\"/><empty/></alarmlist>");
    auto* list = dynamic_cast<CItemListAlarm*>(Item(window, 0));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetMaxWidth(), 321);
    ASSERT_TRUE(list->GetGroupItem(ALARMLIST_ITEM_HEADER));
    EXPECT_EQ(list->GetGroupItem(ALARMLIST_ITEM_HEADER)->GetID(), "h");
    ASSERT_TRUE(list->GetGroupItem(ALARMLIST_ITEM_ITEM));
    EXPECT_EQ(list->GetGroupItem(ALARMLIST_ITEM_ITEM)->GetID(), "i");
    ASSERT_TRUE(list->GetSeparator());
    // The first separator stays, and the two later ones do not replace it.
    EXPECT_EQ(list->GetSeparator()->GetID(), "first");
    // The padding follows another rule than the item: the second separator's four numbers
    // overwrite the first one's, and the "9" of the third, not being four numbers, changes
    // nothing. The list so ends up with the first line and the second padding.
    EXPECT_EQ(list->Get("separator.padding"), "5,6,7,8");
    // The user's width is in pixels at 100 %: at 200 % it is twice as many.
    m_Context.m_Scale = 2.0;
    // Assigning the new window destroys the old one and leaves the earlier list pointer dangling,
    // so list is fetched again below.
    window = Window("<alarmlist id=\"a\"><header id=\"h\"/><item id=\"i\"/></alarmlist>");
    // The scale counts while the window is built, so it can be put back before the checks: 321 * 2
    // = 642 stays stored in the list.
    m_Context.m_Scale = 1.0;
    list = dynamic_cast<CItemListAlarm*>(Item(window, 0));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetMaxWidth(), 642);
}

TEST_F(SkinXMLWindowsTest, ATaskRowsCollapsedChildFillsTheSlotTwoAfterIt)
{
    CSkinXML& skin = Load("<window id=\"W\"/>");
    wxXmlDocument doc;
    wxStringInputStream in("<item id=\"base\"><button id=\"check\"/><appearance element=\"f\"/>"
                           "<collapsed id=\"folded\"><button id=\"expand\"/><appearance element=\"f\"/>"
                           "<appearance element=\"g\"/></collapsed></item>");
    ASSERT_TRUE(doc.Load(in));
    std::unique_ptr<CWindowContainer> window(skin.CreateWindow("W"));
    CItemListEvent list(m_Skin.get(), window.get());   // any list with slots 2 to 5
    // The last argument is the slot of the open row. Its collapsed child goes two further, 2 + 2 =
    // 4.
    skin.CreateTaskItemGroup(window.get(), doc.GetRoot(), &list, 2);
    ASSERT_TRUE(list.GetGroupItem(2));
    EXPECT_EQ(list.GetGroupItem(2)->GetID(), "base");
    ASSERT_EQ(list.GetGroupItem(2)->GetContainedItems().size(), 1u);   // the variant's items stay its own
    EXPECT_EQ(list.GetGroupItem(2)->GetContainedItems()[0]->GetID(), "check");
    ASSERT_TRUE(list.GetGroupItem(4));
    EXPECT_EQ(list.GetGroupItem(4)->GetID(), "folded");
    ASSERT_EQ(list.GetGroupItem(4)->GetContainedItems().size(), 1u);
    EXPECT_EQ(list.GetGroupItem(4)->GetContainedItems()[0]->GetID(), "expand");
    // Slots 3 and 5 belong to other kinds of row and must stay free; filling a neighbour would
    // change how those rows look.
    EXPECT_FALSE(list.GetGroupItem(3));
    EXPECT_FALSE(list.GetGroupItem(5));
    // The appearances are counted per slot: one for the row and two for its collapsed child, so
    // the nested ones are not added to the outer row.
    EXPECT_EQ(list.GetAppearance().GetAppearances(2).size(), 1u);
    EXPECT_EQ(list.GetAppearance().GetAppearances(4).size(), 2u);
}

TEST_F(SkinXMLWindowsTest, TaskListsReadTheirRowsIndentProgressAndTodayOnly)
{
    // The user's own choice for the window stays; the two other settings are turned on.
    m_Windows.m_Config.TodoListHideCompleted.Set("Glass", "W", false);
    // The first list leaves its settings out to show the defaults, and the second one gives them.
    // Both are in the window "W", which is the name the stored settings below go by.
    std::unique_ptr<CWindowContainer> window = Window(
        "<todolist id=\"plain\"><item id=\"row\"><button id=\"check\"/>"
        "<collapsed id=\"folded\"><button id=\"expand\"/></collapsed></item><empty/>"
        "<progressbar id=\"noelement\"/><overdueitem id=\"late\"/></todolist>"
        "<todolist id=\"set\" subtaskindent=\"4+4\" todayonly=\"1\"><progressbar id=\"bar\" element=\"e\"/>"
        "<empty text=\"All done\"/><header id=\"h\"/></todolist>");
    ASSERT_EQ(window->GetItems().size(), 2u);
    auto* plain = dynamic_cast<CItemListTodo*>(Item(window, 0));
    auto* set = dynamic_cast<CItemListTodo*>(Item(window, 1));
    ASSERT_TRUE(plain && set);
    // A collapsed child fills row 4 besides row 2.
    ASSERT_TRUE(plain->GetGroupItem(2));
    EXPECT_EQ(plain->GetGroupItem(2)->GetID(), "row");
    ASSERT_TRUE(plain->GetGroupItem(4));
    EXPECT_EQ(plain->GetGroupItem(4)->GetID(), "folded");
    EXPECT_FALSE(plain->GetGroupItem(3));
    EXPECT_FALSE(plain->GetGroupItem(5));
    // The overdueitem element has a fixed slot of its own, 10, away from the ordinary rows.
    ASSERT_TRUE(plain->GetGroupItem(10));
    EXPECT_EQ(plain->GetGroupItem(10)->GetID(), "late");
    // The empty element has no text, so the built-in one for tasks is used; an event list says "No
    // events" in the same place.
    EXPECT_EQ(plain->GetEmptyItemText(), "No tasks");
    // The default indent, used because the skin gives none.
    EXPECT_EQ(plain->GetSubitemIndent(), 10);
    // A progressbar without an element counts as none, so code that draws the progress has to
    // expect null.
    EXPECT_FALSE(plain->GetProgressImage());
    EXPECT_EQ(set->GetSubitemIndent(), 4);   // not evaluated: the first number
    ASSERT_TRUE(set->GetProgressImage());
    EXPECT_EQ(set->GetProgressImage()->GetID(), "bar");
    EXPECT_EQ(set->GetEmptyItemText(), "All done");
    // The header takes slot 1, next to the rows that start at 2.
    EXPECT_TRUE(set->GetGroupItem(1));
    // The false was stored by hand before the build, and todayonly="1" does not overwrite it. The
    // two settings below had no stored value, and for them the attribute switches hiding on.
    EXPECT_FALSE(m_Windows.m_Config.TodoListHideCompleted.Get("Glass", "W"));
    EXPECT_TRUE(m_Windows.m_Config.TodoListHideComing.Get("Glass", "W"));
    EXPECT_TRUE(m_Windows.m_Config.TodoListHideCanceled.Get("Glass", "W"));
}

TEST_F(SkinXMLWindowsTest, GeneralAndCalendarListsReadTheirOwnRowsOnly)
{
    std::unique_ptr<CWindowContainer> window = Window(
        "<list id=\"general\" multiline=\"\"><header id=\"h\"/><item id=\"i\"/><empty/><active id=\"no\"/></list>"
        "<calendarlist id=\"calendars\"><header id=\"ignored\"/><active id=\"on\"/><inactive id=\"off\"/>"
        "</calendarlist>");
    ASSERT_EQ(window->GetItems().size(), 2u);
    auto* general = dynamic_cast<CItemListGeneral*>(Item(window, 0));
    auto* calendars = dynamic_cast<CItemListCalendar*>(Item(window, 1));
    // Both casts are checked at once, since a wrong class for either would make the checks below
    // read through null.
    ASSERT_TRUE(general && calendars);
    ASSERT_TRUE(general->GetGroupItem(GENERALLIST_ITEM_HEADER));
    // The active element in this list is for the calendar list, and a general list passes it over.
    EXPECT_EQ(general->GetGroupItem(GENERALLIST_ITEM_HEADER)->GetID(), "h");
    EXPECT_EQ(general->GetGroupItem(GENERALLIST_ITEM_ITEM)->GetID(), "i");
    EXPECT_TRUE(general->GetGroupItem(GENERALLIST_ITEM_EMPTY));
    // The text for an empty element without one differs from list to list: "No items" here, "No
    // tasks" and "No events" in the others.
    EXPECT_EQ(general->GetEmptyItemText(), "No items");
    ASSERT_TRUE(calendars->GetGroupItem(CALENDARLIST_ITEM_ACTIVE));
    // The ids show that the two states did not change places. The header of this list has no slot
    // to go to and is ignored.
    EXPECT_EQ(calendars->GetGroupItem(CALENDARLIST_ITEM_ACTIVE)->GetID(), "on");
    EXPECT_EQ(calendars->GetGroupItem(CALENDARLIST_ITEM_INACTIVE)->GetID(), "off");
}
