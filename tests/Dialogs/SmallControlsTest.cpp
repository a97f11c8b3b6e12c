// The dialogs' small controls in real windows: hover buttons as a radio group, tool buttons and
// their captions, the bitmap panel's pieces, the link label and the HTML view's link rules.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Dialogs/HyperLink.h"
#include "Application/Dialogs/ToolButton.h"
#include "Application/Skins/ImageTools.h"
#include "DialogTestSupport.h"
#include "Contrast.h"
#include "LogCapture.h"
#include "ScreenPixels.h"

namespace
{
// Records what would go to the desktop's opener.
class CBrowserRecorder : public CAppContext
{
public:
    CBrowserRecorder() { Install(this); }
    ~CBrowserRecorder() override { Install(nullptr); }
    void LaunchBrowser(const wxString& url) override { m_Opened.push_back(url); }
    std::vector<wxString> m_Opened;
};

class SmallControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Controls", wxPoint(100, 100), wxSize(520, 420));
        m_Panel = new wxPanel(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        m_Panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            m_Clicks.push_back(event.GetId());
            m_Sources.push_back(event.GetEventObject());
        });
    }
    void TearDown() override { m_Frame->Destroy(); PumpEvents(20); }
    void ShowFrame()
    {
        EXPECT_TRUE(ShowActive(m_Frame));
    }
    // A left press on the control, as the toolkit delivers it.
    static void Press(wxWindow* control)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(up);
    }

    CDialogTestContext m_Context;
    CBrowserRecorder m_Browser;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
    std::vector<int> m_Clicks;
    std::vector<wxObject*> m_Sources;
};

wxImage Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return image;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
}   // namespace

// Four captioned page buttons in one sizer and two icon buttons in another: activating the
// second page button selects it, makes the third draw its top background and leaves the other
// sizer alone; a filler never sends anything.
TEST_F(SmallControlsTest, HoverButtonsActAsARadioGroupPerSizer)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    std::vector<CHoverButton*> pages;
    const char* icons[] = {"button-settings-general", "button-settings-calendars", "button-settings-skins",
                           "button-settings-advanced"};
    const char* names[] = {"General", "Calendars", "Skins", "Advanced"};
    for (int i = 0; i < 4; ++i)
    {
        pages.push_back(new CHoverButton(names[i], m_Panel, 109 + i, icons[i], "button-settings-bg", false));
        column->Add(pages.back());
    }
    auto* filler = new CHoverButton(wxString(), m_Panel, 120, wxString(), "button-settings-bg", true);
    column->Add(filler);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new CHoverButton("Help", m_Panel, 130, "button-settings-help", "button-settings-bg", false);
    help->ShowNoName();
    auto* reset = new CHoverButton("Reset", m_Panel, 131, "button-settings-reset", "button-settings-bg", false);
    reset->ShowNoName();
    row->Add(help);
    row->Add(reset);
    column->Add(row);
    m_Panel->SetSizer(column);
    pages[0]->SetActive();
    ShowFrame();

    EXPECT_EQ(wxSize(100, 90), pages[0]->GetSize());
    EXPECT_EQ(10, filler->GetSize().y);
    EXPECT_TRUE(pages[1]->IsAsTop());

    Press(pages[1]);
    EXPECT_EQ(std::vector<int>{110}, m_Clicks);
    EXPECT_EQ(pages[1], m_Sources.back());
    EXPECT_FALSE(pages[0]->IsSelected());
    EXPECT_FALSE(pages[0]->IsAsTop());
    EXPECT_TRUE(pages[1]->IsSelected());
    EXPECT_TRUE(pages[2]->IsAsTop());
    EXPECT_FALSE(pages[3]->IsAsTop());
    EXPECT_FALSE(filler->IsAsTop());

    Press(help);
    EXPECT_TRUE(pages[1]->IsSelected()) << "the other sizer is not touched";
    Press(filler);
    EXPECT_EQ((std::vector<int>{110, 130}), m_Clicks);
    EXPECT_FALSE(filler->AcceptsFocus());

    // Keyboard: Tab reaches the buttons, Space presses the one with the focus.
    pages[3]->SetFocus();
    PumpEvents(30);
    SendKey(m_Frame, GDK_KEY_space);
    PumpEvents(30);
    EXPECT_EQ(112, m_Clicks.back());
    SaveShot(m_Frame, "hover-buttons");
    SendKey(m_Frame, GDK_KEY_Tab);
    PumpEvents(30);
    EXPECT_EQ(help->GetHandle(), FocusedWidget(m_Frame)) << "the filler is skipped";
}

// The page buttons' captions (the options' and the editors' side bars) read against their
// button in the light and the dark theme alike, on the page shown and on the others: at least
// the 4.5:1 of WCAG AA. The buttons are made in each theme, as a dialog opened in it makes them.
TEST_F(SmallControlsTest, PageButtonCaptionsAreReadableInBothThemes)
{
    ShowFrame();
    const int themes = ForEachTheme([&](bool) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* shown = new CHoverButton("General", m_Panel, 109, wxString(), "button-settings-bg", false);
        auto* other = new CHoverButton("Recurrence", m_Panel, 110, wxString(), "button-settings-bg", false);
        column->Add(shown);
        column->Add(other);
        m_Panel->SetSizer(column);
        m_Panel->Layout();
        shown->SetActive();
        m_Frame->Raise();
        for (CHoverButton* button : {shown, other})
        {
            double contrast = 0;
            button->Refresh();
            (void)PumpUntil([&] {
                contrast = HighestContrast(ScreenPixels(button->GetScreenRect()));
                return contrast >= 4.5;
            }, 10000);
            EXPECT_GE(contrast, 4.5) << button->GetName() << (button->IsSelected() ? " (shown)" : "");
        }
        m_Panel->SetSizer(nullptr);
        shown->Destroy();
        other->Destroy();
        PumpEvents(20);
    });
    EXPECT_GE(themes, 1);
}

// A caption wider than its background breaks at its first space; a single long word is cut
// and ends with "...".
TEST_F(SmallControlsTest, HoverCaptionsFitTheirWidth)
{
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(wxFontInfo(10)));
    EXPECT_EQ("SKINS", CHoverButton::FitCaption(dc, "Skins", 100));
    EXPECT_EQ("CALENDAR\nSETTINGS AND MORE", CHoverButton::FitCaption(dc, "Calendar settings and more", 100));
    const wxString cut = CHoverButton::FitCaption(dc, "Extraordinarily", 60);
    EXPECT_TRUE(cut.EndsWith("...")) << cut;
    EXPECT_LE(dc.GetTextExtent(cut).x, 60);
    EXPECT_TRUE(wxString("EXTRAORDINARILY").StartsWith(cut.BeforeLast('.').BeforeLast('.').BeforeLast('.')));
}

// Tool button captions: one line break at most, at the space that keeps the first line within
// 45 pixels; a single wide word stays whole and widens the button by 10 pixels.
TEST_F(SmallControlsTest, ToolButtonCaptionsAndStates)
{
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFont(wxFontInfo(6)));
    wxSize size;
    EXPECT_EQ("NEW", CToolButton::AdjustAndCalcTextSize(dc, "NEW", size));
    EXPECT_LT(size.x, 45);
    const wxString two = CToolButton::AdjustAndCalcTextSize(dc, "MARK AS DONE", size);
    EXPECT_EQ(1, two.Freq('\n')) << two;
    EXPECT_LE(dc.GetTextExtent(two.BeforeFirst('\n')).x, 45);
    const wxString word = "SYNCHRONISATIONS";
    const int wide = dc.GetTextExtent(word).x;
    ASSERT_GT(wide, 45);
    EXPECT_EQ(word, CToolButton::AdjustAndCalcTextSize(dc, word, size));
    EXPECT_EQ(wide + 10, size.x);

    auto* button = new CToolButton(m_Panel, 201, "button-settings-general");
    button->SetLabel("Synchronisations");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(button);
    m_Panel->SetSizer(sizer);
    ShowFrame();
    EXPECT_EQ("SYNCHRONISATIONS", button->GetUpperText());
    EXPECT_GE(button->GetBestSize().y, 57);   // higher when the caption needs it
    EXPECT_GT(button->GetBestSize().x, 45);

    Press(button);
    EXPECT_EQ(std::vector<int>{201}, m_Clicks);
    button->SetToggle(true);
    EXPECT_TRUE(button->IsToggled());
    // The paints asked for so far (the showing's, the toggle's) are done before counting.
    ASSERT_TRUE(PumpUntil([&] { return button->GetPaintCount() > 0; }));
    button->Update();
    const int paints = button->GetPaintCount();
    button->SetEnabled(true);   // unchanged: no repaint
    button->Update();
    EXPECT_EQ(paints, button->GetPaintCount());
    button->SetEnabled(false);
    EXPECT_TRUE(PumpUntil([&] { return button->GetPaintCount() > paints; }));
    EXPECT_FALSE(button->IsEnabled());
}

// A tool button's caption is at least the theme's small text (its font one step smaller) and
// 8 points, and the button is high enough for its icon and both lines of a long caption, at
// 100 % and at 200 %.
TEST_F(SmallControlsTest, ToolButtonCaptionsAreSmallTextAndFitTheButton)
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("at " + std::to_string(scale));
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
        auto* button = new CToolButton(m_Panel, 201, "button-settings-general");
        button->SetLabel("Mark as done");
        const wxFont& font = button->GetCaptionFont();
        const double small = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller().GetFractionalPointSize();
        EXPECT_GE(font.GetFractionalPointSize(), std::max(small, 8.0) - 0.01);
        wxBitmap bitmap(1, 1);
        wxMemoryDC dc(bitmap);
        dc.SetFont(font);
        ASSERT_EQ(1, button->GetUpperText().Freq('\n')) << button->GetUpperText();
        const wxSize caption = dc.GetMultiLineTextExtent(button->GetUpperText());
        const wxBitmap icon = CImageTools::LoadBitmapFromResources("button-settings-general-normal.png", true, false);
        ASSERT_TRUE(icon.IsOk());
        // Drawn from 5 pixels below the icon.
        EXPECT_GE(button->GetBestSize().y, icon.GetHeight() + 5 + caption.y);
        EXPECT_GE(button->GetBestSize().x, caption.x);
        button->Destroy();
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}

// The manager's tool button captions read against what is behind them in the light and the
// dark theme, on a button at rest and on one shown pressed (a view that is on): at least the
// 4.5:1 of WCAG AA, measured on the screen below the icon, where the caption is.
TEST_F(SmallControlsTest, ToolButtonCaptionsAreReadableInBothThemes)
{
    ShowFrame();
    const int themes = ForEachTheme([&](bool) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* rest = new CToolButton(m_Panel, 201, "button-settings-general");
        auto* on = new CToolButton(m_Panel, 202, "button-settings-general");
        rest->SetLabel("Show current");
        on->SetLabel("Show original");
        on->SetToggle(true);
        row->Add(rest);
        row->Add(on);
        m_Panel->SetSizer(row);
        m_Panel->Layout();
        m_Frame->Raise();
        for (CToolButton* button : {rest, on})
        {
            const wxRect screen = button->GetScreenRect();
            const wxRect caption(screen.x + 2, screen.y + screen.height * 5 / 8, screen.width - 4,
                                 screen.height * 3 / 8 - 3);
            double contrast = 0;
            button->Refresh();
            (void)PumpUntil([&] {
                contrast = HighestContrast(ScreenPixels(caption));
                return contrast >= 4.5;
            }, 10000);
            EXPECT_GE(contrast, 4.5) << (button->IsToggled() ? "pressed" : "at rest");
        }
        m_Panel->SetSizer(nullptr);
        rest->Destroy();
        on->Destroy();
        PumpEvents(20);
    });
    EXPECT_GE(themes, 1);
}

// The bitmap panel's pieces: a vertical centre tile repeats to the bottom with the last one cut,
// a narrow horizontal panel draws the end over the start, a missing centre leaves the colour.
TEST_F(SmallControlsTest, BitmapPanelDrawsItsPieces)
{
    struct Case
    {
        const char* name;
        bool vertical;
        wxSize size;
        wxImage start, center, end;
        std::vector<std::pair<wxPoint, wxColour>> expected;
    };
    const wxColour red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    const wxColour background(10, 20, 30);
    const Case cases[] = {
        {"vertical centre only", true, wxSize(20, 25), wxImage(), Solid(20, 10, 0, 255, 0), wxImage(),
         {{{5, 0}, green}, {{5, 19}, green}, {{5, 24}, green}}},
        {"narrow horizontal", false, wxSize(15, 10), Solid(10, 10, 255, 0, 0), Solid(4, 10, 0, 255, 0),
         Solid(10, 10, 0, 0, 255), {{{2, 5}, red}, {{6, 5}, blue}, {{14, 5}, blue}}},
        {"no centre", false, wxSize(40, 10), Solid(5, 10, 255, 0, 0), wxImage(), Solid(5, 10, 0, 0, 255),
         {{{2, 5}, red}, {{20, 5}, background}, {{37, 5}, blue}}},
        {"horizontal with tiles", false, wxSize(30, 10), Solid(5, 10, 255, 0, 0), Solid(7, 10, 0, 255, 0),
         Solid(5, 10, 0, 0, 255), {{{4, 5}, red}, {{5, 5}, green}, {{24, 5}, green}, {{25, 5}, blue}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* panel = new CBitmapPanel(m_Panel, c.vertical, c.size);
        EXPECT_EQ(CBitmapPanel::c_Id, panel->GetId());
        panel->SetBackgroundColour(background);
        panel->SetImages(c.start, c.center, c.end);
        wxBitmap target(c.size.x, c.size.y, 24);
        {
            wxMemoryDC dc(target);
            panel->DrawBackground(dc, c.size);
        }
        for (const auto& [point, colour] : c.expected)
            EXPECT_EQ(colour, PixelAt(target, point.x, point.y)) << point.x << "," << point.y;
        panel->Destroy();
    }
}

// Links: web and mail links go to the desktop's opener; "save" reaches the parent as a button
// event; a disabled link does nothing; other schemes are refused and logged.
TEST_F(SmallControlsTest, LinkLabelOpensOnlyWebAndMailLinks)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* web = new CHyperLink(m_Panel, 301, "https://toskavelin.example/help", wxString());
    auto* save = new CHyperLink(m_Panel, 1082, "Add...", "save");
    auto* file = new CHyperLink(m_Panel, 303, "Open", "file:///etc/passwd");
    auto* off = new CHyperLink(m_Panel, 304, "Off", "https://toskavelin.example/off");
    off->Disable();
    for (wxWindow* link : std::initializer_list<wxWindow*>{web, save, file, off})
        sizer->Add(link, 0, wxALL, 4);
    m_Panel->SetSizer(sizer);
    ShowFrame();

    EXPECT_EQ("https://toskavelin.example/help", web->GetUrl()) << "the label is the URL";
    EXPECT_EQ(CHyperLink::RestColour(), web->GetForegroundColour());
    Press(web);
    Press(save);
    CLogCapture log;
    Press(file);
    Press(off);
    log.Flush();
    EXPECT_EQ(std::vector<wxString>{"https://toskavelin.example/help"}, m_Browser.m_Opened);
    EXPECT_EQ(std::vector<int>{1082}, m_Clicks);
    EXPECT_EQ(save, m_Sources.back());
    EXPECT_TRUE(log.Contains("The link \"file:///etc/passwd\" is not opened"));

    // Keyboard: Enter on the focused link opens it.
    save->SetFocus();
    PumpEvents(30);
    SendKey(m_Frame, GDK_KEY_Return);
    PumpEvents(30);
    EXPECT_EQ((std::vector<int>{1082, 1082}), m_Clicks);
    SaveShot(m_Frame, "links");
}

// The HTML view's rules, as a table: which links go to the opener, which the view follows and
// which are refused; what it loads; and the escaping of texts put into a page.
TEST_F(SmallControlsTest, HtmlViewLinksLoadsAndEscapes)
{
    const std::pair<const char*, CHtmlWindow::eLinkKind> links[] = {
        {"http://toskavelin.example/", CHtmlWindow::LINK_EXTERNAL},
        {"HTTPS://toskavelin.example/", CHtmlWindow::LINK_EXTERNAL},
        {"mailto:someone@example.org", CHtmlWindow::LINK_EXTERNAL},
        {"#history", CHtmlWindow::LINK_INTERNAL},
        {"page2.html", CHtmlWindow::LINK_INTERNAL},
        {"javascript:alert(1)", CHtmlWindow::LINK_REFUSED},
        {"file:///etc/passwd", CHtmlWindow::LINK_REFUSED},
        {"ftp://example.org/x", CHtmlWindow::LINK_REFUSED},
        {"httpx://example.org/", CHtmlWindow::LINK_REFUSED},
        {"data:text/html,<b>x</b>", CHtmlWindow::LINK_REFUSED},
    };
    for (const auto& [target, kind] : links)
        EXPECT_EQ(kind, CHtmlWindow::ClassifyLink(target)) << target;

    auto* html = new CHtmlWindow(m_Panel, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
    EXPECT_EQ(wxHTML_BLOCK, html->OnOpeningURL(wxHTML_URL_IMAGE, "http://tracker.example/p.png", nullptr));
    EXPECT_EQ(wxHTML_BLOCK, html->OnOpeningURL(wxHTML_URL_PAGE, "https://example.org/", nullptr));
    EXPECT_EQ(wxHTML_OPEN, html->OnOpeningURL(wxHTML_URL_IMAGE, "file:/skins/a.zip#zip:shot.png", nullptr));

    const wxString skinText = "<script>alert('x')</script> & \"Tom's\"";
    EXPECT_EQ("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Tom&#39;s&quot;",
              CHtmlWindow::Escape(skinText));
    html->SetPage("<html><body><a name=\"top\">" + CHtmlWindow::Escape(skinText) +
                  "</a><p><a href=\"https://toskavelin.example/\">site</a> <a href=\"javascript:x\">x</a></p></body></html>");
    EXPECT_NE(wxNOT_FOUND, html->ToText().Find(skinText)) << "shown as text, not as markup";

    html->OnLinkClicked(wxHtmlLinkInfo("https://toskavelin.example/"));
    html->OnLinkClicked(wxHtmlLinkInfo("javascript:x"));
    html->OnLinkClicked(wxHtmlLinkInfo("mailto:someone@example.org"));
    EXPECT_EQ((std::vector<wxString>{"https://toskavelin.example/", "mailto:someone@example.org"}), m_Browser.m_Opened);
}
