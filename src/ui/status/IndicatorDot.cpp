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

IndicatorDot::IndicatorDot(double diameter)
    : diameter_(diameter), surface_([this] { followVisibility(); }) {
    const int side = static_cast<int>(std::ceil(diameter * kRoomFactor + 2 * kGlowRoom));
    set_content_width(side);
    set_content_height(side);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    set_draw_func(sigc::mem_fun(*this, &IndicatorDot::draw));
    signal_map().connect([this] {
        surface_.follow(GTK_WIDGET(gobj()));
        followVisibility();
    });
    signal_unmap().connect([this] {
        surface_.stop();
        followVisibility();
    });
}

IndicatorDot::~IndicatorDot() {
    surface_.stop();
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

bool IndicatorDot::isOnScreen() const {
    return get_mapped() && is_drawable() && surface_.shown();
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
