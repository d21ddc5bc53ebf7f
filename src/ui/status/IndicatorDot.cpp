// A filled circle with an optional glow and pulse.
#include "ui/status/IndicatorDot.h"

#include "core/StatusMarkStyle.h"
#include "ui/status/WidgetCss.h"

#include <gtk/gtk.h>

#include <cmath>

namespace vantorel {

namespace {
// Room around the dot for the pulse's growth and the glow.
constexpr double kRoomFactor = 1.3;
constexpr double kGlowRoom = 4;
} // namespace

IndicatorDot::IndicatorDot(double diameter) : diameter_(diameter) {
    const int side = static_cast<int>(std::ceil(diameter * kRoomFactor + 2 * kGlowRoom));
    set_content_width(side);
    set_content_height(side);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    set_draw_func(sigc::mem_fun(*this, &IndicatorDot::draw));
    signal_map().connect([this] {
        watchSurface();
        followVisibility();
    });
    signal_unmap().connect([this] {
        unwatchSurface();
        followVisibility();
    });
}

IndicatorDot::~IndicatorDot() {
    unwatchSurface();
    PulseClock::shared().leave(this);
}

void IndicatorDot::setFill(const RGBA& fill) {
    if (fill == fill_)
        return;
    fill_ = fill;
    queue_draw();
}

void IndicatorDot::setGlow(const RGBA& glow, double radius) {
    if (glow == glow_ && radius == glowRadius_)
        return;
    glow_ = glow;
    glowRadius_ = radius;
    queue_draw();
}

void IndicatorDot::setPulsing(bool pulsing) {
    if (pulsing == isPulsing())
        return;
    pulsing_ = pulsing;
    followVisibility();
    if (!pulsing && (scale_ != 1 || opacity_ != 1)) {
        scale_ = 1;
        opacity_ = 1;
        queue_draw();
    }
}

void IndicatorDot::followVisibility() {
    const bool tick = pulsing_ && isOnScreen();
    if (tick == ticking_)
        return;
    ticking_ = tick;
    if (tick)
        PulseClock::shared().join(this, [this](int level) { pulseStep(level); });
    else
        PulseClock::shared().leave(this);
}

// Minimising keeps the widgets mapped; only the window's surface tells.
void IndicatorDot::watchSurface() {
    GtkNative* native = gtk_widget_get_native(GTK_WIDGET(gobj()));
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (surface == watchedSurface_)
        return;
    unwatchSurface();
    if (!surface)
        return;
    watchedSurface_ = surface;
    auto changed = +[](GObject*, GParamSpec*, gpointer self) {
        static_cast<IndicatorDot*>(self)->followVisibility();
    };
    for (const char* signal : {"notify::state", "notify::mapped"})
        surfaceHandlers_.push_back(g_signal_connect(surface, signal, G_CALLBACK(changed), this));
}

void IndicatorDot::unwatchSurface() {
    for (gulong handler : surfaceHandlers_)
        g_signal_handler_disconnect(watchedSurface_, handler);
    surfaceHandlers_.clear();
    watchedSurface_ = nullptr;
}

bool IndicatorDot::isOnScreen() const {
    if (!get_mapped() || !is_drawable())
        return false;
    GtkNative* native = gtk_widget_get_native(const_cast<GtkWidget*>(GTK_WIDGET(gobj())));
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !gdk_surface_get_mapped(surface))
        return false;
    return !GDK_IS_TOPLEVEL(surface) ||
           !(gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

void IndicatorDot::pulseStep(int level) {
    const double e = static_cast<double>(level) / PulseClock::kLevels;
    const double scale = 1 + (StatusMarkStyle::kPulseScale - 1) * e;
    const double opacity = 1 - (1 - StatusMarkStyle::kPulseOpacity) * e;
    if (scale == scale_ && opacity == opacity_)
        return;
    scale_ = scale;
    opacity_ = opacity;
    ++pulseRedraws_;
    queue_draw();
}

void IndicatorDot::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0;
    const double r = diameter_ / 2 * scale_;
    cr->push_group();
    if (glowRadius_ > 0 && glow_.alpha > 0) {
        // A soft halo standing in for a blurred shadow of the glow's radius.
        auto halo = Cairo::RadialGradient::create(cx, cy, r * 0.6, cx, cy, r + glowRadius_);
        halo->add_color_stop_rgba(0, glow_.red, glow_.green, glow_.blue, glow_.alpha);
        halo->add_color_stop_rgba(1, glow_.red, glow_.green, glow_.blue, 0);
        cr->set_source(halo);
        cr->arc(cx, cy, r + glowRadius_, 0, 2 * M_PI);
        cr->fill();
    }
    WidgetCss::setSource(cr, fill_);
    cr->arc(cx, cy, r, 0, 2 * M_PI);
    cr->fill();
    cr->pop_group_to_source();
    cr->paint_with_alpha(opacity_);
}

} // namespace vantorel
