// The edit item in a real window: its GTK entry shows the hint centred until focused, takes
// typed keys, runs its actions with the text as "#TEXT#", follows the item's visibility, and is
// refilled at every layout.
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "ItemFixture.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "Application/Items/GtkEditControl.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Items/ItemImage.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
class ItemEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CElementFont* font = new CElementFont("entryfont");
        font->SetSize(12);
        m_Skin.AddElement(font, true);
        m_Window.SetDefaultWindowSize(wxSize(220, 60));
        // The window's picture under the entry, as a skin would give it.
        m_Skin.AddBitmap("background", CItemTestSkin::Solid(220, 60, 60, 90, 140));
        CItemImage* background = new CItemImage(&m_Skin, &m_Window);
        background->SetElement("background");
        background->SetX1("0");
        background->SetY1("0");
        m_Window.AddItem(background);
        m_Edit = new CItemEdit(&m_Skin, &m_Window);
        m_Edit->SetID("search");
        m_Edit->SetX1("10");
        m_Edit->SetY1("16");
        m_Edit->SetW("200");
        m_Edit->SetH("28");
        m_Edit->SetInfoText("Type here");
        m_Edit->SetElement("entryfont");
        m_Edit->SetTextColor("0,0,0");
        m_Edit->SetInfoColor("150,150,150");
        m_Edit->SetBgColor("255,255,230");
        m_Edit->SetAction(CUtil::ParseAction("Foo(#TEXT#)"));
        m_Edit->SetUpdateAction(CUtil::ParseAction("Changed(#TEXT#)"));
        m_Window.AddItem(m_Edit);
    }

    // The window shown on the screen with the entry drawn over it.
    void Open()
    {
        ASSERT_TRUE(m_Window.Create());
        m_Window.Move(wxPoint(200, 200), true);
        // Test windows share one desktop: one that the window manager may activate would lose
        // its focus to the next test's window at any moment. Only a screenshot wants it active.
        const bool bActivate = std::getenv("TOSK_HOLD_EDIT_MS") != nullptr;
        gtk_window_set_accept_focus(GTK_WINDOW(m_Window.GetImpl().GetGtkWindow()), bActivate);
        ASSERT_TRUE(m_Window.Initialize(false));
        m_Window.ShowWindow(bActivate);
        ASSERT_NE(Control(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(Entry()); }));
        if (bActivate)
            gtk_window_present(GTK_WINDOW(m_Window.GetImpl().GetGtkWindow()));
    }

    CGtkEditControl* Control() { return dynamic_cast<CGtkEditControl*>(m_Edit->GetEditControl()); }
    GtkWidget* Entry() { return Control()->GetWidget(); }
    wxString EntryText() { return wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(Entry()))); }
    float Alignment() { return gtk_entry_get_alignment(GTK_ENTRY(Entry())); }
    // The colour the entry's text is drawn in, once GTK has restyled it.
    std::string TextColour()
    {
        PumpEvents(50);
        GdkRGBA rgba;
        gtk_style_context_get_color(gtk_widget_get_style_context(Entry()), GTK_STATE_FLAG_NORMAL, &rgba);
        gtk_style_context_get_color(gtk_widget_get_style_context(Entry()),
                                    gtk_style_context_get_state(gtk_widget_get_style_context(Entry())), &rgba);
        return std::to_string(int(rgba.red * 255 + 0.5)) + "," + std::to_string(int(rgba.green * 255 + 0.5)) + "," +
               std::to_string(int(rgba.blue * 255 + 0.5));
    }

    // Gives the entry the focus as the item's "focus" key does. In a window that is not active
    // GTK only moves its focus widget, so the focus change the X server would send when the
    // window is activated is sent to the entry.
    void Focus(bool bFocus)
    {
        m_Edit->Set("focus", bFocus ? "1" : "0");
        GtkWindow* window = GTK_WINDOW(m_Window.GetImpl().GetGtkWindow());
        if (gtk_window_get_accept_focus(window))
            PumpUntil([&] { return gtk_window_is_active(window); });
        if (!gtk_window_is_active(window))
        {
            GdkEvent* change = gdk_event_new(GDK_FOCUS_CHANGE);
            change->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Entry())));
            change->focus_change.in = bFocus;
            gtk_widget_send_focus_change(Entry(), change);
            gdk_event_free(change);
        }
    }

    // A key pressed and released on the window, as the X server would deliver it.
    void Key(guint keyval)
    {
        GtkWidget* window = m_Window.GetImpl().GetGtkWindow();
        GdkDisplay* display = gdk_display_get_default();
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        guint16 hardware = 0;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
            hardware = guint16(keys[0].keycode);
        g_free(keys);
        static guint32 time = 5000;
        for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
        {
            GdkEvent* event = gdk_event_new(type);
            event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
            event->key.keyval = keyval;
            event->key.hardware_keycode = hardware;
            event->key.time = ++time;
            gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        PumpEvents(10);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Key(gdk_unicode_to_keyval(guint32(*c)));
    }

    CItemTestContext m_Context;
    CItemTestSkin m_Skin;
    CWindowContainer m_Window{"Search", &m_Skin};
    CItemEdit* m_Edit = nullptr;   // owned by the window
};
}   // namespace

TEST_F(ItemEdit, BeforeItsFirstLayoutTheItemIgnoresKeys)
{
    m_Edit->Set("text", "early");
    m_Edit->Set("x1", "99");
    EXPECT_EQ(m_Edit->Get("text"), "");
    EXPECT_EQ(m_Edit->Get("x1"), "") << "also the base's keys";
    EXPECT_FALSE(m_Edit->HasFocus());
    wxBitmap bitmap(10, 10, 32);
    EXPECT_EQ(m_Edit->Draw(bitmap), m_Edit->GetItemRect());
    EXPECT_EQ(m_Window.GetEditor(), nullptr);
}

TEST_F(ItemEdit, TheHintShowsCentredUntilFocusAndEnterQueuesTheAction)
{
    Open();
    EXPECT_EQ(m_Window.GetEditor(), m_Edit);
    EXPECT_TRUE(Control()->IsShowingInfo());
    EXPECT_EQ(EntryText(), "Type here");
    EXPECT_FLOAT_EQ(Alignment(), 0.5f);
    EXPECT_EQ(TextColour(), "150,150,150");
    EXPECT_EQ(m_Edit->Get("text"), "") << "the hint is not the entered text";
    EXPECT_EQ(m_Edit->Get("infotext"), "Type here");
    GtkAllocation allocation;
    PumpUntil([&] {
        gtk_widget_get_allocation(Entry(), &allocation);
        return allocation.width == 200;
    });
    EXPECT_EQ(wxRect(allocation.x, allocation.y, allocation.width, allocation.height), wxRect(10, 16, 200, 28));

    if (const char* hold = std::getenv("TOSK_HOLD_EDIT_MS"))
        PumpEvents(std::atoi(hold));   // time for a screenshot of the hint

    Focus(true);
    EXPECT_TRUE(m_Edit->HasFocus());
    EXPECT_EQ(m_Edit->Get("focus"), "1");
    EXPECT_FALSE(Control()->IsShowingInfo());
    EXPECT_EQ(EntryText(), "") << "focus empties the entry";
    EXPECT_FLOAT_EQ(Alignment(), 0.0f);
    EXPECT_EQ(TextColour(), "0,0,0");

    Type("hello");
    EXPECT_EQ(m_Edit->Get("text"), "hello");
    Key(GDK_KEY_Return);
    EXPECT_EQ(m_Context.m_Queued,
              (std::vector<wxString>{"Changed(h)", "Changed(he)", "Changed(hel)", "Changed(hell)", "Changed(hello)",
                                     "Foo(hello)"}))
        << "the hint going out is no change; the action waits in the control window's queue";
    EXPECT_EQ(m_Window.GetSubstitutes().at("#TEXT#"), "hello") << "the substitute keeps the last text";

    if (const char* hold = std::getenv("TOSK_HOLD_EDIT_MS"))
        PumpEvents(std::atoi(hold));   // and of the typed text

    // A layout puts the item's own text back; the focus takes the hint away again.
    ASSERT_TRUE(m_Window.Initialize(false));
    m_Window.RedrawWindow(true, false);
    EXPECT_EQ(m_Edit->Get("text"), "");
    Focus(false);
    EXPECT_FALSE(m_Edit->HasFocus());
    EXPECT_EQ(m_Edit->Get("focus"), "0");
    EXPECT_TRUE(Control()->IsShowingInfo());
    EXPECT_EQ(EntryText(), "Type here");
}

TEST_F(ItemEdit, KeysOfTheItem)
{
    Open();
    m_Edit->Set("TextColor", "255,0,0");
    EXPECT_EQ(m_Edit->Get("textcolor"), "255,0,0");
    Focus(true);
    EXPECT_EQ(TextColour(), "0,0,0") << "a colour shows at the next drawing";
    m_Window.RedrawWindow(true, false);
    EXPECT_EQ(TextColour(), "255,0,0");

    m_Edit->Set("text", "preset");
    EXPECT_EQ(EntryText(), "preset");
    EXPECT_EQ(m_Edit->Get("text"), "preset");
    m_Edit->Set("infotext", "Search");
    EXPECT_EQ(m_Edit->Get("infotext"), "Search");
    m_Edit->Set("action", "Bar(#TEXT#, 2)");
    EXPECT_EQ(m_Edit->Get("action"), "Bar('#TEXT#','2')");
    EXPECT_EQ(m_Edit->Get("updateaction"), "Changed('#TEXT#')");

    CLogCapture log;
    m_Edit->Set("element", "nothing");
    log.Flush();
    EXPECT_TRUE(log.Contains("CItemEdit::Set(): Unsupported element \"nothing\""));
    EXPECT_EQ(m_Edit->Get("element"), "nothing");
    EXPECT_EQ(m_Edit->Get("x1"), "10");
}

TEST_F(ItemEdit, AnInvisibleItemKeepsItsEntryHiddenAndDeaf)
{
    Open();
    Focus(true);
    m_Context.m_Queued.clear();
    m_Edit->Set("visible", "0");
    EXPECT_FALSE(gtk_widget_get_visible(Entry()));
    g_signal_emit_by_name(Entry(), "activate");
    PumpEvents(10);
    EXPECT_TRUE(m_Context.m_Queued.empty());
    m_Edit->Set("visible", "1");
    EXPECT_TRUE(gtk_widget_get_visible(Entry()));
    g_signal_emit_by_name(Entry(), "activate");
    EXPECT_EQ(m_Context.m_Queued, (std::vector<wxString>{"Foo()"}));
}

TEST_F(ItemEdit, ACopyMakesItsOwnEntry)
{
    Open();
    std::unique_ptr<CItemEdit> copy(static_cast<CItemEdit*>(m_Edit->Duplicate()));
    EXPECT_EQ(copy->GetEditControl(), nullptr);
    EXPECT_EQ(copy->Get("text"), "");
    copy->Create(false);
    ASSERT_NE(copy->GetEditControl(), nullptr);
    EXPECT_NE(copy->GetEditControl(), m_Edit->GetEditControl());
    EXPECT_EQ(copy->Get("action"), "Foo('#TEXT#')");
    EXPECT_EQ(m_Window.GetEditor(), copy.get()) << "the last edit item laid out is the window's editor";
    copy.reset();
    EXPECT_EQ(m_Window.GetEditor(), nullptr) << "a destroyed editor leaves the window";
}
