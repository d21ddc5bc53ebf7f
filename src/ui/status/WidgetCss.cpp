// Small CSS helpers for skin-coloured views.
#include "ui/status/WidgetCss.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <cairomm/context.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantorel::WidgetCss {

namespace {
const char* kProviderKey = "vantorel-own-css";
const char* kLoadedKey = "vantorel-own-css-text";
int channel(double v) {
    return static_cast<int>(v * 255 + 0.5);
}
} // namespace

// The alpha through to_chars: printf would write a decimal comma under some
// locales, which CSS does not read.
std::string color(const RGBA& c, double opacity) {
    char alpha[32];
    const auto end =
        std::to_chars(alpha, alpha + sizeof alpha, c.alpha * opacity, std::chars_format::fixed, 3)
            .ptr;
    return "rgba(" + std::to_string(channel(c.red)) + "," + std::to_string(channel(c.green)) + "," +
           std::to_string(channel(c.blue)) + "," + std::string(alpha, end) + ")";
}

std::string number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

void setOwnCss(Gtk::Widget& widget, const std::string& css) {
    auto* provider = static_cast<GtkCssProvider*>(widget.get_data(kProviderKey));
    if (!provider) {
        auto created = Gtk::CssProvider::create();
        widget.get_style_context()->add_provider(created,
                                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
        provider = created->gobj();
        g_object_ref(provider);
        widget.set_data(kProviderKey, provider, [](void* p) { g_object_unref(p); });
    } else if (const auto* loaded = static_cast<std::string*>(widget.get_data(kLoadedKey));
               loaded && *loaded == css) {
        // Views set their look again on every skin switch; a reload restyles.
        return;
    }
    widget.set_data(kLoadedKey, new std::string(css),
                    [](void* p) { delete static_cast<std::string*>(p); });
    Glib::wrap(provider, true)->load_from_data(css);
}

void addRoundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                    double radius) {
    const double r = std::max(0.0, std::min({radius, w / 2, h / 2}));
    cr->begin_new_sub_path();
    cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
    cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
    cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
    cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cr->close_path();
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const RGBA& c, double opacity) {
    cr->set_source_rgba(c.red, c.green, c.blue, c.alpha * opacity);
}

} // namespace vantorel::WidgetCss
