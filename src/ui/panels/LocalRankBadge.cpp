// STAND-IN rank badge.
#include "ui/panels/LocalRankBadge.h"

#include "core/Color.h"
#include "core/RankTier.h"

#include <glibmm/markup.h>

#include <cmath>
#include <cstdio>

namespace vantorel {

namespace {
// The ring's content width and height in pixels; drawRing fits its circle inside this square.
constexpr int kRingSize = 10;
constexpr double kLineWidth = 1.5;
constexpr int kSpacing = 4;
} // namespace

// Lays out the ring, then the tier name, spaced kSpacing apart. Score and tier changes both call
// update(), and the final update() makes the first frame current rather than empty.
LocalRankBadge::LocalRankBadge(VantorelScoreTracker& tracker)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, kSpacing), tracker_(tracker) {
    add_css_class("vr-rank-badge");
    set_valign(Gtk::Align::CENTER);
    ring_.set_content_width(kRingSize);
    ring_.set_content_height(kRingSize);
    ring_.set_valign(Gtk::Align::CENTER);
    ring_.set_draw_func(sigc::mem_fun(*this, &LocalRankBadge::drawRing));
    append(ring_);
    append(name_);
    connections_ += tracker_.signalScoreChanged().connect([this](int64_t) { update(); });
    connections_ +=
        tracker_.signalCurrentTierChanged().connect([this](const RankTier&) { update(); });
    update();
}

// The %% in the format string prints a single percent sign, so the span gets alpha="85%". The tier
// name is escaped before it goes into the markup. queue_draw makes drawRing run again with the new
// progress.
void LocalRankBadge::update() {
    const auto& tier = tracker_.currentTier();
    const RGBA c = colorFromHex(tier.color);
    char markup[512];
    std::snprintf(markup, sizeof markup,
                  "<span font_size=\"8.5pt\" font_weight=\"bold\" letter_spacing=\"300\" "
                  "foreground=\"%s\" alpha=\"85%%\">%s</span>",
                  c.hexString().c_str(), Glib::Markup::escape_text(tier.displayName()).c_str());
    name_.set_markup(markup);
    set_tooltip_text("Score: " + std::to_string(tracker_.score()) + " · " + tier.displayName());
    ring_.queue_draw();
}

void LocalRankBadge::drawRing(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const RGBA c = colorFromHex(tracker_.currentTier().color);
    const double progress = VantorelRanks::progress(tracker_.score());
    const double cx = width / 2.0, cy = height / 2.0;
    // The radius leaves room for half the stroke on each side, so the line stays inside the area.
    // For example, a 10 px square gives (10 - 1.5) / 2 = 4.25.
    const double radius = (std::min(width, height) - kLineWidth) / 2.0;
    cr->set_line_width(kLineWidth);
    // A faint full circle acts as the track. Only the tier colour's red, green and blue are used;
    // its own alpha is replaced by 0.25.
    cr->set_source_rgba(c.red, c.green, c.blue, 0.25);
    cr->arc(cx, cy, radius, 0, 2 * M_PI);
    cr->stroke();
    // With no progress only the track is drawn. Otherwise the arc sweeps 2π·progress from the top;
    // for example, 0.25 ends at angle 0, a quarter turn to the right.
    if (progress <= 0)
        return;
    cr->set_line_cap(Cairo::Context::LineCap::ROUND);
    cr->set_source_rgba(c.red, c.green, c.blue, 0.8);
    // From the top, clockwise.
    cr->arc(cx, cy, radius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * progress);
    cr->stroke();
}

} // namespace vantorel
