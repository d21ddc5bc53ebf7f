// A filled circle with an optional glow and pulse.
#include "ui/status/IndicatorDot.h"

#include "core/StatusMarkStyle.h"
#include "ui/status/WidgetCss.h"

#include <gdkmm/frameclock.h>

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
    if (pulseTick_)
        remove_tick_callback(pulseTick_);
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
    if (!pulsing) {
        remove_tick_callback(pulseTick_);
        pulseTick_ = 0;
        scale_ = 1;
        opacity_ = 1;
        queue_draw();
        return;
    }
    pulseStart_ = 0;
    pulseTick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        const gint64 now = clock->get_frame_time();
        if (pulseStart_ == 0)
            pulseStart_ = now;
        const auto pulse = StatusMarkStyle::pulseAt(static_cast<double>(now - pulseStart_) / 1e6);
        scale_ = pulse.scale;
        opacity_ = pulse.opacity;
        queue_draw();
        return true;
    });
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
