// The tray icon: the frame of the day, the composed picture with its overlays, the tooltip, the
// sync status and its timer, and the click actions, on the control window's fixture.
#include <algorithm>
#include <map>

#include <wx/taskbar.h>

#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "ResourcesContext.h"
#include "TestSkin.h"
#include "../Skins/PixelText.h"
#include "Application/Skins/ElementBitmap.h"

namespace
{
// A colour is the text "red,green,blue,alpha", the same form PixelText::At gives back, so the
// tests compare pixels as strings.
const char* const c_Red = "200,0,0,255";
const char* const c_Green = "0,150,0,255";
// The four bands of the sync picture, 3 x 3 each, stacked.
const char* const c_Bands[4] = {"10,10,250,255", "20,20,240,255", "30,30,230,255", "40,40,220,255"};

wxBitmap SyncStrip()
{
    // Pixels are listed row by row. Nine equal entries fill three rows of width 3, so band n
    // begins at row 3 * n of the 3 x 12 picture.
    std::string text;
    for (const char* band : c_Bands)
        for (int i = 0; i < 9; ++i)
            text += std::string(band) + " ";
    return PixelText::Bitmap(3, 12, text);
}
}   // namespace

TEST(TrayIconFrame, TheDayOfTheMonthOrTheWeekOfTheFirstDayOfTheWeek)
{
    // Content 1 asks for the week. The date goes back to the latest first weekday (0 is Sunday, 6
    // is Saturday), delta weeks are added, and the ISO week of that day is the frame. In the last
    // row, Wednesday 10 January goes back to Monday the 8th, which is week 2; Sunday the 7th would
    // have given 1.
    struct Case
    {
        int year, month, day, content, firstWeekday, delta, frame;
    } cases[] = {
        {2024, 1, 31, 0, 1, 0, 31},    // the day of the month
        {2024, 1, 31, 2, 1, 0, 31},    // any content but 1 is the day
        {2024, 1, 8, 1, 0, 0, 1},      // Monday back to Sunday 7 January: week 1
        {2024, 1, 8, 1, 1, 0, 2},      // Monday with Monday first: its own week 2
        {2024, 1, 8, 1, 1, 1, 3},      // a week added
        {2024, 1, 8, 1, 1, -1, 1},
        {2024, 1, 7, 1, 1, 0, 1},      // Sunday back to Monday 1 January
        {2024, 12, 30, 1, 1, 0, 1},    // ISO week 1 of the next year
        {2021, 1, 2, 1, 6, 0, 53},     // Saturday first: Saturday 2 January 2021 is in week 53
        {2024, 1, 10, 1, 8, 0, 2},     // a first day past Saturday wraps to Monday
    };
    for (const Case& c : cases)
    {
        // wxDateTime counts months from zero, so the table's 1 has to become 0 for January.
        const wxDateTime date(c.day, wxDateTime::Month(c.month - 1), c.year, 12, 0, 0);
        EXPECT_EQ(c.frame, CTrayIcon::FrameOfDate(date, c.content, c.firstWeekday, c.delta))
            << date.FormatISODate() << " content " << c.content << " first " << c.firstWeekday << " delta "
            << c.delta;
    }
}

TEST(TrayIconText, TheFormatThenOneLinePerCalendarThatSyncsOrIsOffline)
{
    // The day, month, hour and minute all have one digit, so the padded "%d" and the unpadded
    // "%#d" give different text: 08 against 8.
    const wxDateTime now(8, wxDateTime::Jan, 2024, 9, 5, 0);
    struct Case
    {
        const char* format;
        // Status 0 adds no line, 1 reads as offline, and both 2 and 3 read as synchronizing. Each
        // line starts with its own line break, so an empty format leaves a text that begins with
        // one.
        CIndexMap statuses;
        const char* text;
    } cases[] = {
        {"Toskavelin", {}, "Toskavelin v2.24.3 b188"},
        {"toskavelin", {}, "toskavelin"},   // another case is a date format
        {"%Y-%m-%d %H:%M", {}, "2024-01-08 09:05"},
        {"%#d.%#m.", {}, "8.1."},
        {"100%", {}, "100%"},
        {"", {}, ""},
        {"", {{"Work", 2}}, "\nWork: Synchronizing"},
        {"", {{"Work", 3}}, "\nWork: Synchronizing"},
        {"", {{"Home", 1}}, "\nHome: Offline"},
        {"", {{"Home", 0}}, ""},
        {"Toskavelin", {{"Home", 1}}, "Toskavelin v2.24.3 b188\nHome: Offline"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, CTrayIcon::IconText(c.format, now, c.statuses)) << c.format;

    // Two calendars: a line each, in the map's order.
    const CIndexMap two = {{"Work", 2}, {"Home", 1}};
    wxString expected;
    // The expected text is built by walking the same map, so the check holds whatever order
    // CIndexMap keeps its names in.
    for (const auto& [name, status] : two)
        expected += "\n" + name + (status == 2 ? ": Synchronizing" : ": Offline");
    EXPECT_EQ(expected, CTrayIcon::IconText("", now, two));
}

// The frame is 8 x 8, a sync band 3 x 3 and the offline picture 2 x 2. As the overlays differ in
// both size and colour, a few pixels are enough to tell which one was drawn and where it ends.
class TrayIconImage : public ::testing::Test
{
protected:
    const wxBitmap m_Frame = PixelText::Filled(8, 8, c_Red);
    const wxBitmap m_Sync = SyncStrip();
    const wxBitmap m_Offline = PixelText::Filled(2, 2, c_Green);
};

TEST_F(TrayIconImage, TheSyncBandOrTheOfflinePictureSitsInTheLowerLeftCorner)
{
    struct Case
    {
        bool sync;
        // When false, an invalid bitmap is passed as the sync picture while sync itself stays as
        // the row says.
        bool syncValid;
        int syncFrame;
        bool offline;
        // The lower-left pixel, the pixel above the overlay and the one right of it.
        const char* corner;
        const char* above;
        const char* right;
    } cases[] = {
        {false, true, 0, false, c_Red, c_Red, c_Red},
        {true, true, 0, false, c_Bands[0], c_Red, c_Red},
        {true, true, 2, false, c_Bands[2], c_Red, c_Red},
        {true, true, 3, true, c_Bands[3], c_Red, c_Red},     // sync wins over offline
        {false, true, 1, true, c_Green, c_Red, c_Red},
        {true, false, 1, true, c_Green, c_Red, c_Red},     // no sync picture: the offline one
        {true, false, 1, false, c_Red, c_Red, c_Red},
    };
    for (const Case& c : cases)
    {
        const wxBitmap image = CTrayIcon::ComposeImage(m_Frame, c.sync, c.syncValid ? m_Sync : wxBitmap(),
                                                       c.syncFrame, c.offline, m_Offline);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(8, image.GetWidth());
        EXPECT_EQ(8, image.GetHeight());
        // A band is expected only if syncing is on and its picture is valid. Rows without any
        // overlay also use the 2 x 2 size below, which does no harm because all their expected
        // pixels are red.
        const bool band = c.sync && c.syncValid;
        const int overlayHeight = band ? 3 : 2;
        const int overlayWidth = band ? 3 : 2;
        const std::string where = std::string("sync ") + (c.sync ? "on" : "off") + " frame " +
                                  std::to_string(c.syncFrame) + " offline " + (c.offline ? "on" : "off");
        EXPECT_EQ(c.corner, PixelText::At(image, 0, 7)) << where;
        // This is the overlay's opposite corner: (2, 5) for a band, (1, 6) for the offline
        // picture. Together with (0, 7) it shows that the overlay covers its full extent.
        EXPECT_EQ(c.corner, PixelText::At(image, overlayWidth - 1, 8 - overlayHeight)) << where;
        // Just outside the overlay the frame must show through: (0, 4) above a band and (0, 5)
        // above the offline picture. A strip drawn whole instead of cut to one band would fail
        // here.
        EXPECT_EQ(c.above, PixelText::At(image, 0, 7 - overlayHeight)) << where;
        EXPECT_EQ(c.right, PixelText::At(image, overlayWidth, 7)) << where;
        EXPECT_EQ(c_Red, PixelText::At(image, 7, 0)) << where;
    }
}

TEST_F(TrayIconImage, TheFrameIsLaidOnTransparencyAndNoFrameGivesNoPicture)
{
    // One pixel is fully transparent and one half transparent. Both must come back unchanged, so
    // composing may neither blend onto a background colour nor alter the alpha.
    const wxBitmap frame = PixelText::Bitmap(2, 1, "0,0,0,0 100,50,25,128");
    const wxBitmap image = CTrayIcon::ComposeImage(frame, false, m_Sync, 0, false, m_Offline);
    EXPECT_EQ("0,0,0,0 100,50,25,128", PixelText::Text(image));
    // Both overlays are asked for here, yet without a frame the result is still an invalid bitmap,
    // not an overlay on its own.
    EXPECT_FALSE(CTrayIcon::ComposeImage(wxBitmap(), true, m_Sync, 0, true, m_Offline).IsOk());
}

// The tray icon on a skin whose element "tray" has three frames of three colours.
class TrayIconTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        // Frames are numbered from 1, while c_Colours is indexed from 0: frame 2 is filled with
        // "4,5,6,255". A single pixel therefore tells which frame was drawn.
        auto* element = new CElementBitmap("tray");
        for (int frame = 1; frame <= 3; ++frame)
            element->SetBitmap(new wxBitmap(PixelText::Filled(6, 6, c_Colours[frame - 1])), frame);
        ASSERT_TRUE(m_Skin.AddElement(element, true));
        m_Tray.Initialize(&m_Skin);
        m_Tray.SetElement("tray");
        m_Tray.SetOverlays(SyncStrip(), PixelText::Filled(2, 2, c_Green));
    }
    void TearDown() override
    {
        // Clearing both calendar names the tests use leaves none syncing, so the sync timer is
        // stopped before the fixture goes down.
        m_Tray.SetStatus(0, "Work");
        m_Tray.SetStatus(0, "Home");
        // The tray is inherited from the base fixture, whereas m_Skin belongs to this class and is
        // destroyed first. Detaching it here keeps the tray from holding a pointer to a dead skin.
        m_Tray.Initialize(nullptr);
        ControlWindowFixture::TearDown();
    }
    void Click(wxEventType type)
    {
        // The event goes straight to the tray's handlers, so no real tray or mouse is needed.
        // ProcessEvent returns after they have run, which is why the skipped flag can be read at
        // once; the pumping then serves whatever they left pending.
        wxTaskBarIconEvent event(type, &m_Tray);
        m_Tray.ProcessEvent(event);
        m_Skipped = event.GetSkipped();
        PumpEvents(20);
    }
    void SetAction(const wxString& variable, const wxString& function)
    {
        // Actions are stored under the skin's name and the window name "TrayIcon". The tests write
        // an empty function to switch an action off.
        m_Config->WriteVariable(m_Skin.GetSkinName(), "TrayIcon", variable, function);
    }

    const char* const c_Colours[3] = {"1,2,3,255", "4,5,6,255", "7,8,9,255"};
    CTestSkin m_Skin;
    bool m_Skipped = false;
};

TEST_F(TrayIconTest, TheImageIsTheFrameOfTheDayWithTheStatusOverlay)
{
    m_Tray.UpdateIcon(2, false);
    EXPECT_EQ(2, m_Tray.GetFrame());
    // In a 6 x 6 picture (0, 5) is the lower-left pixel, the one an overlay would cover. Here it
    // still has the frame's colour, as no calendar has reported yet.
    EXPECT_EQ(c_Colours[1], PixelText::At(m_Tray.CreateTrayImage(), 0, 5));

    m_Tray.SetStatus(1, "Home");
    EXPECT_EQ(c_Green, PixelText::At(m_Tray.CreateTrayImage(), 0, 5));
    EXPECT_EQ(c_Colours[1], PixelText::At(m_Tray.CreateTrayImage(), 5, 0));
    m_Tray.SetStatus(2, "Work");
    // Home is still offline, but a syncing calendar takes the corner, starting with the first
    // band.
    EXPECT_EQ(c_Bands[0], PixelText::At(m_Tray.CreateTrayImage(), 0, 5));
    m_Tray.SetStatus(0, "Work");
    EXPECT_EQ(c_Green, PixelText::At(m_Tray.CreateTrayImage(), 0, 5)) << "the offline calendar shows again";

    m_Tray.UpdateIcon(4, false);   // the element has no fourth frame
    EXPECT_FALSE(m_Tray.CreateTrayImage().IsOk());
    m_Tray.SetElement("no such element");
    EXPECT_FALSE(m_Tray.CreateTrayImage().IsOk());
}

TEST_F(TrayIconTest, AWeekNumberPastTheStripsLastPageIsDrawnAsANumber)
{
    auto* element = new CElementBitmap("month");
    // The strip is filled with plain red, so any page of it that slips into a drawn number is easy
    // to detect by colour.
    for (int frame = 1; frame <= CTrayIcon::c_DaysInStrip; ++frame)
        element->SetBitmap(new wxBitmap(PixelText::Filled(22, 22, c_Red)), frame);
    ASSERT_TRUE(m_Skin.AddElement(element, true));
    m_Tray.SetElement("month");
    std::map<int, std::string> pictures;
    // 31 is still taken from the strip; 32, 45 and 53 lie past its end and must be drawn as
    // digits.
    for (int frame : {31, 32, 45, 53})
    {
        CLogCapture log;
        m_Tray.UpdateIcon(frame, false);
        const wxBitmap image = m_Tray.CreateTrayImage();
        log.Flush();
        ASSERT_TRUE(image.IsOk()) << frame << "\n" << log.All();
        EXPECT_EQ(wxSize(22, 22), image.GetSize()) << frame;
        // Falling back to a drawn number is an ordinary case, so no missing image may be logged
        // for it.
        EXPECT_EQ(0, log.Count("couldn't be found")) << log.All();
        const std::vector<PixelText::Pixel> pixels = PixelText::Parse(PixelText::Text(image));
        auto count = [&](auto test) { return std::count_if(pixels.begin(), pixels.end(), test); };
        if (frame == 31)
        {
            EXPECT_EQ(c_Red, PixelText::At(image, 11, 11));
            continue;
        }
        // Light digits in a dark rim on transparency, nothing of the strip's pages.
        EXPECT_EQ("0,0,0,0", PixelText::At(image, 0, 0)) << frame;
        // Digit edges may be smoothed, so the test counts clearly light and clearly dark opaque
        // pixels instead of comparing exact colours. The third count looks for the strip's red:
        // 200,0,0 passes its test of red above 150 and green below 50.
        EXPECT_GT(count([](const PixelText::Pixel& p) { return p[3] == 255 && p[0] > 200 && p[2] > 200; }), 10) << frame;
        EXPECT_GT(count([](const PixelText::Pixel& p) { return p[3] == 255 && p[0] < 60; }), 10) << frame;
        EXPECT_EQ(0, count([](const PixelText::Pixel& p) { return p[0] > 150 && p[1] < 50 && p[3] == 255; })) << frame;
        pictures[frame] = PixelText::Text(image);
    }
    // Different weeks must give different pictures; a fixed placeholder would pass the colour
    // counts above but fail here.
    EXPECT_NE(pictures[32], pictures[45]);
    EXPECT_NE(pictures[45], pictures[53]);
    // The offline overlay sits in the corner of a drawn week too.
    m_Tray.SetStatus(1, "Home");
    // Frame 53 is still set from the last round of the loop, so this is a drawn number with the
    // offline picture's green at its lower-left pixel.
    EXPECT_EQ(c_Green, PixelText::At(m_Tray.CreateTrayImage(), 0, 21));
    // A size with no width gives an invalid bitmap.
    EXPECT_FALSE(CTrayIcon::NumberPicture(40, wxSize(0, 22)).IsOk());
}

TEST_F(TrayIconTest, TheSyncTimerRunsOnlyWhileACalendarSyncs)
{
    EXPECT_FALSE(m_Tray.IsSyncTimerRunning());
    m_Tray.SetStatus(1, "Home");
    EXPECT_FALSE(m_Tray.IsSyncTimerRunning());
    EXPECT_TRUE(m_Tray.IsOffline());
    m_Tray.SetStatus(2, "Work");
    EXPECT_TRUE(m_Tray.IsSyncTimerRunning());
    // Home goes from offline to syncing, so two calendars now sync at once. The timer has to
    // outlast the first to finish and stop when the last one leaves that state.
    m_Tray.SetStatus(2, "Home");
    EXPECT_TRUE(m_Tray.IsSyncTimerRunning());
    m_Tray.SetStatus(0, "Work");
    EXPECT_TRUE(m_Tray.IsSyncTimerRunning()) << "Home still syncs";
    m_Tray.SetStatus(1, "Home");
    EXPECT_FALSE(m_Tray.IsSyncTimerRunning());
    EXPECT_FALSE(m_Tray.IsSyncing());
    EXPECT_TRUE(m_Tray.IsOffline());
}

TEST_F(TrayIconTest, WithoutStatusIconsAReportClearsTheOverlaysAndKeepsTheTooltipLines)
{
    m_Tray.SetStatus(1, "Home");
    m_Config->ShowTrayStatusIcons.GetValue() = false;
    m_Tray.SetStatus(2, "Work");
    EXPECT_FALSE(m_Tray.IsSyncing());
    EXPECT_FALSE(m_Tray.IsOffline());
    EXPECT_FALSE(m_Tray.IsSyncTimerRunning());
    // The report for Work, made while the icons are off, adds no line of its own, and the earlier
    // line for Home stays although its overlay flag is cleared.
    EXPECT_EQ("\nHome: Offline", m_Tray.GetIconText());
    m_Tray.UpdateIcon(1, false);
    EXPECT_EQ(c_Colours[0], PixelText::At(m_Tray.CreateTrayImage(), 0, 5));
    // The option is turned on again before TearDown, whose SetStatus calls rely on ordinary status
    // handling.
    m_Config->ShowTrayStatusIcons.GetValue() = true;
}

TEST_F(TrayIconTest, WithoutATrayTheProgramSaysSoOnceAndAnEmptyElementIsLogged)
{
    CLogCapture log;
    // This part runs just where the desktop offers no tray. Two updates must log the message once;
    // the check on the empty element below runs on every desktop.
    if (!wxTaskBarIcon::IsAvailable())
    {
        m_Tray.UpdateIcon(1, false);
        m_Tray.UpdateIcon(2, false);
        log.Flush();
        EXPECT_EQ(1, log.Count("The desktop has no system tray")) << log.All();
        EXPECT_FALSE(m_Tray.IsShown());
    }
    m_Tray.SetElement("");
    m_Tray.UpdateIcon(1, false);
    log.Flush();
    EXPECT_TRUE(log.Contains("CTrayIcon::UpdateIcon(): Unable to find the image \"\"")) << log.All();
    EXPECT_FALSE(m_Tray.IsShown());
}

TEST_F(TrayIconTest, ClicksRunTheActionsOfTheSkinsTrayWindow)
{
    struct Case
    {
        const char* variable;
        wxEventType click;
        // With both double-click names set, DoubleClickAction wins. The next row sets
        // DoubleLeftClickAction alone and shows that it still works.
        const char* olderVariable;   // set as well, with another function
        const char* runs;            // empty: nothing runs
    } cases[] = {
        {"LeftClickAction", wxEVT_TASKBAR_LEFT_DOWN, nullptr, "OnLeft"},
        {"DoubleClickAction", wxEVT_TASKBAR_LEFT_DCLICK, "DoubleLeftClickAction", "OnLeft"},
        {"DoubleLeftClickAction", wxEVT_TASKBAR_LEFT_DCLICK, nullptr, "OnLeft"},
        {"DoubleRightClickAction", wxEVT_TASKBAR_RIGHT_DCLICK, nullptr, "OnLeft"},
        {"RightClickAction", wxEVT_TASKBAR_RIGHT_DOWN, nullptr, "OnLeft"},
        {"RightClickAction", wxEVT_TASKBAR_LEFT_DCLICK, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // The configuration outlives a row, so all five actions are emptied first; otherwise an
        // action from an earlier row could answer this click.
        for (const char* variable : {"LeftClickAction", "RightClickAction", "DoubleClickAction",
                                     "DoubleLeftClickAction", "DoubleRightClickAction"})
            SetAction(variable, "");
        SetAction(c.variable, "OnLeft");
        if (c.olderVariable)
            SetAction(c.olderVariable, "OnOlder");
        CLogCapture log;
        Click(c.click);
        log.Flush();
        // Counting exactly one run also proves that the older variable's function did not run in
        // addition to the expected one.
        EXPECT_EQ(c.runs[0] ? 1 : 0, log.Count("Executing the action")) << c.variable << "\n" << log.All();
        if (c.runs[0])
        {
            EXPECT_TRUE(log.Contains(wxString("Executing the action ") + c.runs)) << c.variable << "\n" << log.All();
        }
    }
}

TEST_F(TrayIconTest, ARightPressWithOnlyADoubleRightActionOpensNoMenuAndClearsTheMenuContext)
{
    SetAction("DoubleRightClickAction", "OnDouble");
    // A date and a to-do sorting are set as if an earlier menu had left them, so the checks below
    // can see the right press clear both.
    m_Window->SetMenuDate(wxDateTime(8, wxDateTime::Jan, 2024));
    m_Window->SetMenuTodoVariant(TODOLIST_SORT_BY_DUE_DATE, wxVariant(2L));
    Click(wxEVT_TASKBAR_RIGHT_DOWN);
    EXPECT_FALSE(m_Skipped) << "the toolkit's menu is not asked for";
    EXPECT_FALSE(m_Window->GetMenuDate().IsValid());
    EXPECT_EQ(TODOLIST_SORT_LAST, m_Window->GetMenuTodoSorting());
    SetAction("DoubleRightClickAction", "");
}

TEST_F(TrayIconTest, WithoutASkinClicksDoNothing)
{
    // The action is configured before the skin is taken away, so the silence below comes from the
    // missing skin and not from an empty action.
    SetAction("LeftClickAction", "OnLeft");
    m_Tray.Initialize(nullptr);
    CLogCapture log;
    Click(wxEVT_TASKBAR_LEFT_DOWN);
    log.Flush();
    EXPECT_EQ(0, log.Count("Executing the action")) << log.All();
}

TEST_F(TrayIconTest, TheOverlaysOfTheResourceArchiveAreDrawnInTheCorner)
{
    CResourcesContext resources;
    auto* element = new CElementBitmap("big");
    element->SetBitmap(new wxBitmap(PixelText::Filled(20, 20, c_Red)), 1);
    ASSERT_TRUE(m_Skin.AddElement(element, true));
    // The overlays given in SetUp are emptied before the tray is initialized again, so the
    // pictures checked below cannot be those.
    m_Tray.SetOverlays(wxBitmap(), wxBitmap());
    m_Tray.Initialize(&m_Skin);
    m_Tray.SetElement("big");
    m_Tray.UpdateIcon(1, false);
    m_Tray.SetStatus(1, "Home");
    const wxBitmap offline = m_Tray.CreateTrayImage();
    m_Tray.SetStatus(2, "Work");
    const wxBitmap sync = m_Tray.CreateTrayImage();
    for (const wxBitmap* image : {&offline, &sync})
    {
        // The picture is 20 x 20. The overlay must reach (7, 13), but neither up to row 5 nor
        // right to column 15, so it stays within the corner.
        EXPECT_NE(c_Red, PixelText::At(*image, 7, 13)) << "an overlay covers the lower-left corner";
        EXPECT_EQ(c_Red, PixelText::At(*image, 7, 5));
        EXPECT_EQ(c_Red, PixelText::At(*image, 15, 13));
    }
    // Home is offline in both pictures and Work syncs in the second, so a difference means that
    // the two states have distinct overlays.
    EXPECT_NE(PixelText::Text(offline), PixelText::Text(sync));
}
