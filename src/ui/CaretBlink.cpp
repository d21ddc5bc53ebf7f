// The focused text widget's caret, blinking on a timer.
#include "ui/CaretBlink.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vantorel {

namespace {

constexpr const char* kWatched = "vantorel-caret-blink-watched";
// GTK's own split of a blink cycle: shown two thirds of it, hidden one.
constexpr int kShownThirds = 2;
constexpr int kHiddenThirds = 1;

struct Blink {
    bool desktopBlinks = true;
    GWeakRef target; // the text widget whose caret blinks, if any
    guint timer = 0;
    bool hidden = false;
    gint64 since = 0; // when the user last typed, clicked or moved focus (µs)
};

Blink& blink() {
    static Blink* b = [] {
        auto* made = new Blink;
        g_weak_ref_init(&made->target, nullptr);
        return made;
    }();
    return *b;
}

// The widget whose caret blinks, held for the caller's scope; null if none
// (or gone).
struct Unref {
    void operator()(GtkWidget* w) const { g_object_unref(w); }
};
using Held = std::unique_ptr<GtkWidget, Unref>;
Held target() {
    return Held(static_cast<GtkWidget*>(g_weak_ref_get(&blink().target)));
}

int settingInt(const char* name, int fallback) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings)
        return fallback;
    int value = fallback;
    g_object_get(settings, name, &value, nullptr);
    return value;
}

bool showsEditableCaret(GtkWidget* w) {
    if (GTK_IS_TEXT(w))
        return gtk_editable_get_editable(GTK_EDITABLE(w));
    if (GTK_IS_TEXT_VIEW(w))
        return gtk_text_view_get_editable(GTK_TEXT_VIEW(w)) &&
               gtk_text_view_get_cursor_visible(GTK_TEXT_VIEW(w));
    return false;
}

void setHidden(GtkWidget* w, bool hidden) {
    auto& b = blink();
    if (b.hidden == hidden)
        return;
    b.hidden = hidden;
    // A text view hides its caret itself: a change of its style, the caret's
    // colour included, has it lay all of its text out again (seconds for a
    // long document). An entry's one line restyles at no such cost.
    if (GTK_IS_TEXT_VIEW(w))
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(w), !hidden);
    else if (hidden)
        gtk_widget_add_css_class(w, CaretBlink::kHiddenClass);
    else
        gtk_widget_remove_css_class(w, CaretBlink::kHiddenClass);
}

void stopTimer() {
    auto& b = blink();
    if (b.timer)
        g_source_remove(b.timer);
    b.timer = 0;
}

gboolean onTimer(gpointer);

void schedule() {
    auto& b = blink();
    const int cycle = std::max(100, settingInt("gtk-cursor-blink-time", 1200));
    const int thirds = b.hidden ? kHiddenThirds : kShownThirds;
    b.timer = g_timeout_add(static_cast<guint>(cycle * thirds / 3), onTimer, nullptr);
    g_source_set_name_by_id(b.timer, "[vantorel] caret blink");
}

gboolean onTimer(gpointer) {
    auto& b = blink();
    b.timer = 0;
    const Held held = target();
    GtkWidget* w = held.get();
    if (!w)
        return G_SOURCE_REMOVE;
    const gint64 limit =
        static_cast<gint64>(settingInt("gtk-cursor-blink-timeout", 10)) * G_USEC_PER_SEC;
    // Past the time-out, or out of the keyboard's reach: shown and still.
    if (!gtk_widget_has_focus(w) || g_get_monotonic_time() - b.since > limit) {
        setHidden(w, false);
    } else {
        setHidden(w, !b.hidden);
        schedule();
    }
    return G_SOURCE_REMOVE;
}

// Shows the caret and starts its cycle again from the beginning.
void restart() {
    auto& b = blink();
    stopTimer();
    const Held w = target();
    if (!w)
        return;
    setHidden(w.get(), false);
    b.since = g_get_monotonic_time();
    if (b.desktopBlinks)
        schedule();
}

void follow(GtkWidget* next) {
    auto& b = blink();
    const Held current = target();
    if (current.get() == next)
        return;
    stopTimer();
    if (current)
        setHidden(current.get(), false);
    b.hidden = false;
    g_weak_ref_set(&b.target, next);
    restart();
}

// Whether the widget's caret is one to blink (one we hid counts: it is ours
// to show again).
bool blinks(GtkWidget* w) {
    const bool ours = blink().hidden && target().get() == w;
    return ours || showsEditableCaret(w);
}

void refocus(GtkWindow* window) {
    GtkWidget* focus = gtk_window_get_focus(window);
    if (gtk_window_is_active(window)) {
        follow(focus && blinks(focus) ? focus : nullptr);
        return;
    }
    // A window that lost the keyboard stops the caret it held.
    const Held current = target();
    if (current && gtk_widget_get_root(current.get()) == GTK_ROOT(window))
        follow(nullptr);
}

void onWindowNotify(GObject* window, GParamSpec*, gpointer) {
    refocus(GTK_WINDOW(window));
}

gboolean onKey(GtkEventControllerKey*, guint, guint, GdkModifierType, gpointer) {
    restart();
    return GDK_EVENT_PROPAGATE;
}

void onPress(GtkGestureClick*, int, double, double, gpointer) {
    restart();
}

void watch(GtkWindow* window) {
    if (g_object_get_data(G_OBJECT(window), kWatched))
        return;
    g_object_set_data(G_OBJECT(window), kWatched, GINT_TO_POINTER(1));
    g_signal_connect(window, "notify::focus-widget", G_CALLBACK(onWindowNotify), nullptr);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(onWindowNotify), nullptr);
    // Typing and clicking keep the caret shown, as GTK's own blink does.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKey), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(onPress), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(click));
    refocus(window);
}

void watchAll(GListModel* toplevels, guint, guint, guint, gpointer) {
    const guint n = g_list_model_get_n_items(toplevels);
    for (guint i = 0; i < n; ++i) {
        auto* item = g_list_model_get_item(toplevels, i);
        if (GTK_IS_WINDOW(item))
            watch(GTK_WINDOW(item));
        g_object_unref(item);
    }
}

} // namespace

void CaretBlink::install() {
    static const bool installed = [] {
        auto& b = blink();
        if (GtkSettings* settings = gtk_settings_get_default()) {
            gboolean blinks = TRUE;
            g_object_get(settings, "gtk-cursor-blink", &blinks, nullptr);
            b.desktopBlinks = blinks;
            g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
        }
        auto* css = gtk_css_provider_new();
        // Inherited by the entry's and the text view's text nodes; above
        // every sheet that colours a caret.
        const std::string rule = std::string(".") + kHiddenClass + ", ." + kHiddenClass +
                                 " * { caret-color: transparent; }";
        gtk_css_provider_load_from_data(css, rule.c_str(), -1);
        if (GdkDisplay* display = gdk_display_get_default())
            gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css),
                                                       GTK_STYLE_PROVIDER_PRIORITY_USER + 10);
        g_object_unref(css);
        GListModel* toplevels = gtk_window_get_toplevels();
        g_signal_connect(toplevels, "items-changed", G_CALLBACK(watchAll), nullptr);
        watchAll(toplevels, 0, 0, 0, nullptr);
        return true;
    }();
    (void)installed;
}

bool CaretBlink::desktopBlinks() {
    install();
    return blink().desktopBlinks;
}

} // namespace vantorel
