// Small CSS helpers for skin-coloured views.
#include "ui/status/WidgetCss.h"

#include "core/skins/SkinManager.h"

#include <gtk/gtk.h>

#include <cairomm/context.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <list>
#include <map>
#include <set>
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

namespace {
// The widget's own sheet kept under `key`, made and attached on first use and
// freed with the widget.
GtkCssProvider* widgetSheet(GtkWidget* widget, const std::string& key, int priority) {
    GObject* object = G_OBJECT(widget);
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(object, key.c_str()));
    if (!provider) {
        provider = gtk_css_provider_new();
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                       GTK_STYLE_PROVIDER(provider), static_cast<guint>(priority));
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_object_set_data_full(object, key.c_str(), provider, g_object_unref);
    }
    return provider;
}
} // namespace

void setOwnCss(Gtk::Widget& widget, const std::string& css, int priority) {
    loadIfChanged(
        widgetSheet(widget.gobj(), "vantorel-own-css-" + std::to_string(priority), priority), css);
}

namespace {
// When a new look shows up on a few widgets, they carry it in a sheet of
// their own (a parse of one rule each) until the display's sheet is next
// loaded anyway, with the skin's. Once this many have since the last load
// (a page of many rows made a few each turn, a list made again), the
// display's sheet is loaded again.
constexpr size_t kMostLocalWidgets = 64;
// More new looks than this before one frame is a new view being built (the
// first MCP page of a process): the sheet is loaded for them at once.
constexpr size_t kMostLocalLooks = 6;

struct Look {
    std::string name;
    std::string rule;
    bool loaded = false; // in the display's sheet as last loaded
};

struct Pending {
    GtkWidget* widget = nullptr; // weak: cleared when it goes
    const Look* look = nullptr;
};

// One display sheet per priority; it only grows, by one rule for each new set
// of declarations, and those come from a small fixed vocabulary of looks.
// Loading it again restyles every widget of every window and measures all of
// their text anew, so a look that first shows up on a few widgets (a card's
// new status, a form's first field) is not worth it.
struct SharedSheet {
    int priority = 0;
    GtkCssProvider* provider = nullptr;
    std::unordered_map<std::string, Look> looks;
    std::string text;
    // A list: each entry's widget pointer is weak, so it must not move.
    std::list<Pending> pending;
    bool everLoaded = false;
    bool flushPending = false;
    int loads = 0;
    size_t carriedSinceLoad = 0;

    ~SharedSheet();
};

void forget(Pending& p) {
    if (p.widget)
        g_object_remove_weak_pointer(G_OBJECT(p.widget), reinterpret_cast<gpointer*>(&p.widget));
}

// Widgets still alive at exit must not clear pointers into a list gone.
SharedSheet::~SharedSheet() {
    for (auto& p : pending)
        forget(p);
}

void loadDisplaySheet(SharedSheet& sheet) {
    gtk_css_provider_load_from_data(sheet.provider, sheet.text.c_str(),
                                    static_cast<gssize>(sheet.text.size()));
    for (auto& [declarations, look] : sheet.looks)
        look.loaded = true;
    sheet.everLoaded = true;
    sheet.carriedSinceLoad = 0;
    ++sheet.loads;
}

// The widget's own sheet at that priority gains the look's rule.
void carryLocally(GtkWidget* widget, const Look& look, int priority) {
    GtkCssProvider* provider =
        widgetSheet(widget, "vantorel-local-css-" + std::to_string(priority), priority);
    const auto* loaded =
        static_cast<std::string*>(g_object_get_data(G_OBJECT(provider), kLoadedKey));
    std::string text = loaded ? *loaded : std::string();
    if (text.find(look.rule) == std::string::npos)
        loadIfChanged(provider, text + look.rule);
}

// Runs ahead of the frame that first draws the new looks (high idle runs
// before the frame clock's layout and paint); a skin switch brings dozens at
// once and pays for one load.
void flushSoon(SharedSheet& sheet) {
    if (sheet.flushPending)
        return;
    sheet.flushPending = true;
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            auto& s = *static_cast<SharedSheet*>(data);
            s.flushPending = false;
            std::list<Pending> pending;
            pending.swap(s.pending);
            // Those still to be shown: a skin's switch may have loaded the
            // sheet since, and a widget may have gone.
            const auto waiting = [](const Pending& p) { return p.widget && !p.look->loaded; };
            size_t count = 0;
            std::set<const Look*> looks;
            for (const auto& p : pending)
                if (waiting(p)) {
                    ++count;
                    looks.insert(p.look);
                }
            if (count > 0 && (!s.everLoaded || looks.size() > kMostLocalLooks ||
                              s.carriedSinceLoad + count > kMostLocalWidgets))
                loadDisplaySheet(s);
            for (auto& p : pending) {
                if (waiting(p)) {
                    carryLocally(p.widget, *p.look, s.priority);
                    ++s.carriedSinceLoad;
                }
                forget(p);
            }
            return G_SOURCE_REMOVE;
        },
        &sheet, nullptr);
}

SharedSheet* sheetFor(int priority) {
    static std::map<int, SharedSheet> sheets;
    auto& sheet = sheets[priority];
    if (!sheet.provider) {
        GdkDisplay* display = gdk_display_get_default();
        if (!display)
            return nullptr;
        sheet.priority = priority;
        // Lives as long as the process, like the display.
        sheet.provider = gtk_css_provider_new();
        gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(sheet.provider),
                                                   static_cast<guint>(priority));
        // A skin or mode switch restyles every widget anyway: the looks
        // carried locally join the display's sheet in the same restyle.
        SkinManager::shared().signalChanged().connect([&sheet] {
            if (std::any_of(sheet.looks.begin(), sheet.looks.end(),
                            [](const auto& entry) { return !entry.second.loaded; }))
                loadDisplaySheet(sheet);
        });
    }
    return &sheet;
}

const Look& lookFor(SharedSheet& sheet, const std::string& declarations) {
    auto [at, added] = sheet.looks.try_emplace(declarations);
    if (added) {
        Look& look = at->second;
        look.name =
            "vr-css-" + std::to_string(sheet.priority) + "-" + std::to_string(sheet.looks.size());
        look.rule = "." + look.name + " { " + declarations + " }\n";
        sheet.text += look.rule;
    }
    return at->second;
}
} // namespace

void setSharedCss(Gtk::Widget& widget, const std::string& declarations, int priority) {
    SharedSheet* sheet = sheetFor(priority);
    if (!sheet)
        return;
    const Look& look = lookFor(*sheet, declarations);
    const std::string key = "vantorel-shared-css-" + std::to_string(priority);
    GObject* object = G_OBJECT(widget.gobj());
    auto* current = static_cast<std::string*>(g_object_get_data(object, key.c_str()));
    if (current && *current == look.name)
        return;
    if (current)
        widget.remove_css_class(*current);
    widget.add_css_class(look.name);
    g_object_set_data_full(object, key.c_str(), new std::string(look.name),
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    if (look.loaded)
        return;
    auto& kept = sheet->pending.emplace_back(Pending{widget.gobj(), &look});
    g_object_add_weak_pointer(G_OBJECT(kept.widget), reinterpret_cast<gpointer*>(&kept.widget));
    flushSoon(*sheet);
}

int sharedSheetLoads(int priority) {
    SharedSheet* sheet = sheetFor(priority);
    return sheet ? sheet->loads : 0;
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
