// A filled circle with an optional glow and pulse.
#include "ui/status/IndicatorDot.h"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <cmath>

namespace vantorel {

namespace {
// Room around the dot for the pulse's growth and the glow.
constexpr double kRoomFactor = 1.3;
constexpr double kGlowRoom = 4;
// The looks a swing passes through from rest to its full size, evenly
// spaced: a step is 0.0375 of the dot's size (0.15 pixels at the edge of an
// 8-pixel dot) and 3.75 % of its opacity, finer than the step of a swing
// drawn 15 times a second where it moves fastest, in its middle (its
// ease-in-out moves there twice as fast as on average), and too small to
// see as a jump. Ticks come more often than steps even there, so no step
// is skipped.
constexpr int kStepsPerSwing = 8;

GdkRGBA gdkOf(const RGBA& c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}
} // namespace

IndicatorDot::IndicatorDot(double diameter)
    : Glib::ObjectBase("VantorelIndicatorDot"), diameter_(diameter),
      side_(static_cast<int>(std::ceil(diameter * kRoomFactor + 2 * kGlowRoom))),
      surface_([this] { followVisibility(); }) {
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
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
    dropCircle();
}

void IndicatorDot::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural,
                                 int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = side_;
    minimumBaseline = naturalBaseline = -1;
}

void IndicatorDot::dropCircle() {
    if (circle_)
        gsk_render_node_unref(circle_);
    circle_ = nullptr;
}

void IndicatorDot::setFill(const RGBA& fill) {
    if (fill == fill_)
        return;
    fill_ = fill;
    dropCircle();
    queue_draw();
}

void IndicatorDot::setGlow(const RGBA& glow, double radius) {
    if (glow == glow_ && radius == glowRadius_)
        return;
    glow_ = glow;
    glowRadius_ = radius;
    dropCircle();
    queue_draw();
}

void IndicatorDot::setPulsing(bool pulsing) {
    if (pulsing == isPulsing())
        return;
    pulsing_ = pulsing;
    settleStart_ = -1;
    swingStart_ = -1;
    if (ticking_) {
        // On screen, moving: a stopped swing eases back to rest rather than
        // jumping there, and one started again while the dot settles picks
        // it up where it is.
        const double now = PulseClock::now();
        if (pulsing)
            swingStart_ = now - StatusMarkStyle::pulseSecondsAt(look_.scale);
        else if (look_.scale != 1 || look_.opacity != 1) {
            settleFrom_ = look_;
            settleStart_ = now;
        }
    }
    followVisibility();
}

void IndicatorDot::followVisibility() {
    const bool tick = (pulsing_ || settleStart_ >= 0) && isOnScreen();
    if (tick == ticking_)
        return;
    ticking_ = tick;
    if (tick) {
        // Each time the dot comes on screen pulsing, its swing starts from
        // the normal look.
        if (pulsing_)
            swingStart_ = PulseClock::now();
        PulseClock::shared().join(this, [this](double now) { this->tick(now); });
        return;
    }
    PulseClock::shared().leave(this);
    // Out of sight a settling ends at once, and a swing starts afresh later.
    settleStart_ = -1;
    swingStart_ = -1;
    show({});
}

bool IndicatorDot::isOnScreen() const {
    return get_mapped() && is_drawable() && surface_.shown();
}

void IndicatorDot::tick(double now) {
    if (pulsing_) {
        show(StatusMarkStyle::pulseAt(now - swingStart_));
        return;
    }
    const double settled = now - settleStart_;
    show(StatusMarkStyle::settleAt(settleFrom_, settled));
    if (settled >= StatusMarkStyle::kSettleSeconds) {
        settleStart_ = -1;
        followVisibility();
    }
}

int IndicatorDot::stepsPerSwing() {
    return kStepsPerSwing;
}

void IndicatorDot::show(const StatusMarkStyle::Pulse& exact) {
    // Each frame costs the whole window's frame in the toolkit, so the dot
    // is redrawn only when its look has moved by a step. Near the ends of a
    // swing, where it slows, it keeps its look over a few ticks and then
    // moves by that same step: the swing is drawn in about 8 frames a
    // second in place of the clock's 20, and never jumps further than in
    // its middle.
    const StatusMarkStyle::Pulse look = StatusMarkStyle::steppedLook(exact, kStepsPerSwing);
    if (look.scale == look_.scale && look.opacity == look_.opacity)
        return;
    look_ = look;
    ++pulseRedraws_;
    queue_draw();
}

void IndicatorDot::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (!circle_) {
        const float r = static_cast<float>(diameter_ / 2);
        GtkSnapshot* s = gtk_snapshot_new();
        if (glowRadius_ > 0 && glow_.alpha > 0) {
            // A soft halo standing in for a blurred shadow of the glow's radius.
            const float outer = r + static_cast<float>(glowRadius_);
            const graphene_rect_t halo = GRAPHENE_RECT_INIT(-outer, -outer, 2 * outer, 2 * outer);
            const GdkRGBA inner = gdkOf(glow_);
            GdkRGBA faded = inner;
            faded.alpha = 0;
            const GskColorStop stops[] = {{0, inner}, {1, faded}};
            gtk_snapshot_append_radial_gradient(s, &halo, graphene_point_zero(), outer, outer,
                                                r * 0.6f / outer, 1, stops, 2);
        }
        if (fill_.alpha > 0) {
            const graphene_rect_t disc = GRAPHENE_RECT_INIT(-r, -r, 2 * r, 2 * r);
            GskRoundedRect round;
            gsk_rounded_rect_init_from_rect(&round, &disc, r);
            gtk_snapshot_push_rounded_clip(s, &round);
            const GdkRGBA fill = gdkOf(fill_);
            gtk_snapshot_append_color(s, &fill, &disc);
            gtk_snapshot_pop(s);
        }
        circle_ = gtk_snapshot_free_to_node(s);
        if (!circle_)
            return;
    }
    GtkSnapshot* s = snapshot->gobj();
    gtk_snapshot_save(s);
    const graphene_point_t centre = GRAPHENE_POINT_INIT(static_cast<float>(get_width()) / 2,
                                                        static_cast<float>(get_height()) / 2);
    gtk_snapshot_translate(s, &centre);
    if (look_.scale != 1)
        gtk_snapshot_scale(s, static_cast<float>(look_.scale), static_cast<float>(look_.scale));
    const bool faded = look_.opacity < 1;
    if (faded)
        gtk_snapshot_push_opacity(s, look_.opacity);
    gtk_snapshot_append_node(s, circle_);
    if (faded)
        gtk_snapshot_pop(s);
    gtk_snapshot_restore(s);
}

} // namespace vantorel
