// A filled circle with an optional glow and pulse.
#include "ui/status/IndicatorDot.h"

#include "core/StatusMarkStyle.h"
#include "ui/status/WidgetCss.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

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
}

IndicatorDot::~IndicatorDot() {
    pulseTimer_.disconnect();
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
    if (!pulsing) {
        pulseTimer_.disconnect();
        scale_ = 1;
        opacity_ = 1;
        queue_draw();
        return;
    }
    pulseStart_ = g_get_monotonic_time();
    // A timer rather than a frame-clock tick: the eye needs about twenty
    // steps a second for a one-second swing, and a tick callback would make
    // the window produce a frame at the display's full rate.
    pulseTimer_ = Glib::signal_timeout().connect(
        [this] {
            pulseStep();
            return true;
        },
        kPulseFrameMilliseconds);
}

bool IndicatorDot::isOnScreen() const {
    if (!is_drawable())
        return false;
    const auto* root = dynamic_cast<const Gtk::Window*>(get_root());
    if (!root)
        return false;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(const_cast<GtkWindow*>(root->gobj())));
    if (!surface || !gdk_surface_get_mapped(surface))
        return false;
    return !GDK_IS_TOPLEVEL(surface) ||
           !(gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

void IndicatorDot::pulseStep() {
    // Hidden or minimised: nothing to see, so nothing is drawn. The phase
    // follows the clock, so the pulse resumes where it would be.
    if (!isOnScreen())
        return;
    const auto pulse =
        StatusMarkStyle::pulseAt(static_cast<double>(g_get_monotonic_time() - pulseStart_) / 1e6);
    if (pulse.scale == scale_ && pulse.opacity == opacity_)
        return;
    scale_ = pulse.scale;
    opacity_ = pulse.opacity;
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
