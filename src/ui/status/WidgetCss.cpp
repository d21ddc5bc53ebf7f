// Small CSS helpers for skin-coloured views.
#include "ui/status/WidgetCss.h"

#include <gtk/gtk.h>

#include <cairomm/context.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace vantorel::WidgetCss {

namespace {
const char* kLoadedKey = "vantorel-loaded-css";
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

void loadIfChanged(GtkCssProvider* provider, const std::string& css) {
    GObject* object = G_OBJECT(provider);
    if (const auto* loaded = static_cast<std::string*>(g_object_get_data(object, kLoadedKey));
        loaded && *loaded == css)
        return;
    g_object_set_data_full(object, kLoadedKey, new std::string(css),
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
}

void setOwnCss(Gtk::Widget& widget, const std::string& css, int priority) {
    const std::string key = "vantorel-own-css-" + std::to_string(priority);
    GObject* object = G_OBJECT(widget.gobj());
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(object, key.c_str()));
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget.gobj()),
                                       GTK_STYLE_PROVIDER(provider), priority);
        g_object_set_data_full(object, key.c_str(), provider, g_object_unref);
    }
    loadIfChanged(provider, css);
}

namespace {
// One display sheet per priority; it only grows, by one rule for each new set
// of declarations, and those come from a small fixed vocabulary of looks.
struct SharedSheet {
    GtkCssProvider* provider = nullptr;
    std::unordered_map<std::string, std::string> classes;
    std::string text;
    bool loadPending = false;
};

// A skin switch brings dozens of new looks in one turn; the sheet is parsed
// again once for all of them, before the frame that first draws them (high
// idle runs ahead of the frame clock's layout and paint).
void loadSoon(SharedSheet& sheet) {
    if (sheet.loadPending)
        return;
    sheet.loadPending = true;
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto& pending = *static_cast<SharedSheet*>(data);
            pending.loadPending = false;
            gtk_css_provider_load_from_data(pending.provider, pending.text.c_str(),
                                            static_cast<gssize>(pending.text.size()));
            return G_SOURCE_REMOVE;
        },
        &sheet, nullptr);
}

const std::string* sharedClass(int priority, const std::string& declarations) {
    static std::map<int, SharedSheet> sheets;
    auto& sheet = sheets[priority];
    if (!sheet.provider) {
        GdkDisplay* display = gdk_display_get_default();
        if (!display)
            return nullptr;
        // Lives as long as the process, like the display.
        sheet.provider = gtk_css_provider_new();
        gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(sheet.provider),
                                                   static_cast<guint>(priority));
    }
    auto [at, added] = sheet.classes.try_emplace(declarations);
    if (added) {
        at->second =
            "vr-css-" + std::to_string(priority) + "-" + std::to_string(sheet.classes.size());
        sheet.text += "." + at->second + " { " + declarations + " }\n";
        loadSoon(sheet);
    }
    return &at->second;
}
} // namespace

void setSharedCss(Gtk::Widget& widget, const std::string& declarations, int priority) {
    const auto* name = sharedClass(priority, declarations);
    if (!name)
        return;
    const std::string key = "vantorel-shared-css-" + std::to_string(priority);
    GObject* object = G_OBJECT(widget.gobj());
    auto* current = static_cast<std::string*>(g_object_get_data(object, key.c_str()));
    if (current && *current == *name)
        return;
    if (current)
        widget.remove_css_class(*current);
    widget.add_css_class(*name);
    g_object_set_data_full(object, key.c_str(), new std::string(*name),
                           [](gpointer p) { delete static_cast<std::string*>(p); });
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
