// Check boxes and radio buttons at the screen's scale: the squares the toolkit draws in lists
// (the property grids of the options) and the native ones, at 100 % and at 200 %.
#include <functional>
#include <string>
#include <vector>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/renderer.h>

#include "Application/Dialogs/ControlScale.h"
#include "TestMain.h"

namespace
{
// The width a GTK widget asks for, without a label: its indicator and the theme's room.
int NaturalWidth(GtkWidget* widget)
{
    g_object_ref_sink(widget);
    gtk_widget_show(widget);
    gint least = 0, natural = 0;
    gtk_widget_get_preferred_width(widget, &least, &natural);
    g_object_unref(widget);
    return natural;
}
}   // namespace

TEST(ControlScaleTest, CheckAndRadioIndicatorsGrowWithTheScreensScale)
{
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = gdk_screen_get_resolution(screen);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Scale");
    struct Case
    {
        const char* what;
        std::function<int()> size;
    };
    const std::vector<Case> cases = {
        {"a check box drawn in a list", [frame] { return wxRendererNative::Get().GetCheckBoxSize(frame).y; }},
        {"a check box", [] { return NaturalWidth(gtk_check_button_new()); }},
        {"a radio button", [] { return NaturalWidth(gtk_radio_button_new(nullptr)); }},
    };
    gdk_screen_set_resolution(screen, 96.0);
    CControlScale::Follow();
    std::vector<int> at100;
    for (const Case& c : cases)
        at100.push_back(c.size());
    gdk_screen_set_resolution(screen, 192.0);
    PumpEvents(20);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_GE(cases[i].size(), 2 * at100[i] - 2) << cases[i].what << " (" << at100[i] << " at 100 %)";
    // Back at 100 %, the theme's own sizes.
    gdk_screen_set_resolution(screen, 96.0);
    PumpEvents(20);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].size(), at100[i]) << cases[i].what;
    gdk_screen_set_resolution(screen, resolution);
    frame->Destroy();
    PumpEvents(20);
}
