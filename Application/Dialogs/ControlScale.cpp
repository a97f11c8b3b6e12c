#include "Application/Dialogs/ControlScale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <gtk/gtk.h>
#include <wx/string.h>

#include "Application/Core/Log.h"

namespace
{
GtkCssProvider* c_Provider = nullptr;   // our sizes, while the screen's scale is above 100 %
bool c_Following = false;

// The scale of the screen's text: its resolution over the 96 dpi of 100 %.
double Scale()
{
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen ? gdk_screen_get_resolution(screen) : -1;
    return resolution > 0 ? resolution / 96.0 : 1.0;
}

// A size property of a theme node ("checkbutton check", "entry"), as the theme alone gives it;
// with `frame`, the node's border and padding above and below are added.
int ThemeSize(GType type, const char* name, const char* child, const char* property, bool frame = false)
{
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, type);
    gtk_widget_path_iter_set_object_name(path, -1, name);
    if (child)
    {
        gtk_widget_path_append_type(path, G_TYPE_NONE);
        gtk_widget_path_iter_set_object_name(path, -1, child);
    }
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    gint value = 0;
    gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, property, &value, nullptr);
    if (frame && value > 0)
    {
        GtkBorder border{}, padding{};
        gtk_style_context_get_border(context, GTK_STATE_FLAG_NORMAL, &border);
        gtk_style_context_get_padding(context, GTK_STATE_FLAG_NORMAL, &padding);
        value += border.top + border.bottom + padding.top + padding.bottom;
    }
    g_object_unref(context);
    gtk_widget_path_unref(path);
    return value;
}

int Scaled(int size, double scale)
{
    return static_cast<int>(std::lround(size * scale));
}

void FollowTheTheme();

// Sizes the indicators for the scale now, from the theme's own sizes (read without ours).
void Apply()
{
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr)
        return;
    if (c_Provider)
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(c_Provider));
    const double scale = Scale();
    if (scale <= 1.0)
        return;
    FollowTheTheme();
    wxString css;
    for (const auto& [name, node] : {std::make_pair("checkbutton", "check"), std::make_pair("radiobutton", "radio")})
    {
        const GType type = std::string(name) == "checkbutton" ? GTK_TYPE_CHECK_BUTTON : GTK_TYPE_RADIO_BUTTON;
        const int width = ThemeSize(type, name, node, "min-width");
        const int height = ThemeSize(type, name, node, "min-height");
        if (width > 0 && height > 0)
            css += wxString::Format("%s { min-width: %dpx; min-height: %dpx; }\n", node, Scaled(width, scale),
                                    Scaled(height, scale));
    }
    if (c_Provider == nullptr)
        c_Provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(c_Provider, css.utf8_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(c_Provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    CLog::DebugArgs("Check boxes and radio buttons are sized for a scale of %.2f.", scale);
}

void Changed(GObject*, GParamSpec*, gpointer)
{
    Apply();
}

// A theme chosen later brings sizes of its own. The toolkit's settings are asked for only once a
// scale above 100 % needs them: the first request loads the theme (17-27 ms), which at 100 %
// would only hold up the calendars' reading at the start. The screen's resolution is known
// without them.
void FollowTheTheme()
{
    static bool following = false;
    if (following)
        return;
    if (GtkSettings* settings = gtk_settings_get_default())
    {
        following = true;
        g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(Changed), nullptr);
    }
}
}   // namespace

void CControlScale::Follow()
{
    GdkScreen* screen = gdk_screen_get_default();
    if (c_Following || screen == nullptr)
        return;
    c_Following = true;
    g_signal_connect(screen, "notify::resolution", G_CALLBACK(Changed), nullptr);
    Apply();
}

int CControlScale::FieldHeight()
{
    const int height = ThemeSize(GTK_TYPE_ENTRY, "entry", nullptr, "min-height", true);
    return height > 0 ? Scaled(height, std::max(Scale(), 1.0)) : 0;
}
