// The usage rank in a capsule with its progress ring.
#include "ui/status/RankBadge.h"

#include "core/StatusMarkStyle.h"
#include "ui/status/WidgetCss.h"

#include <cmath>

namespace vantorel {

// The ring is drawn before the name, 4 pixels apart. refresh runs once here and again on every
// score or tier change, so the badge never shows its default colour or progress.
RankBadge::RankBadge(VantorelScoreTracker& tracker)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4), tracker_(tracker) {
    add_css_class("rank-badge");
    set_valign(Gtk::Align::CENTER);
    ring_.set_content_width(kRingSide);
    ring_.set_content_height(kRingSide);
    ring_.set_valign(Gtk::Align::CENTER);
    ring_.set_draw_func(sigc::mem_fun(*this, &RankBadge::drawRing));
    append(ring_);
    append(name_);
    connections_ += tracker_.signalScoreChanged().connect([this](int64_t) { refresh(); });
    connections_ +=
        tracker_.signalCurrentTierChanged().connect([this](const RankTier&) { refresh(); });
    refresh();
}

// The colours come from the tier alone, never from the skin.
void RankBadge::refresh() {
    // The tier's hex colour and the score's progress are cached here, because drawRing reads them
    // later.
    const auto& tier = tracker_.currentTier();
    color_ = colorFromHex(tier.color);
    progress_ = VantorelRanks::progress(tracker_.score());
    name_.set_text(tier.displayName());
    set_tooltip_text(StatusMarkStyle::rankHelpText(tracker_.score(), tier));
    // A 999-pixel radius turns the box into a full capsule, whatever height it gets.
    WidgetCss::setOwnCss(*this, "* { padding: 2.5px 6px; border-radius: 999px; "
                                "background-color: " +
                                    WidgetCss::color(color_, 0.1) +
                                    "; box-shadow: inset 0 0 0 0.5px " +
                                    WidgetCss::color(color_, 0.2) + "; }");
    WidgetCss::setOwnCss(name_, "* { font-size: 8.5px; font-weight: 700; letter-spacing: 0.3px; "
                                "color: " +
                                    WidgetCss::color(color_, 0.85) + "; }");
    // The ring's draw function reads color_ and progress_, which were just changed, so it must be
    // drawn again.
    ring_.queue_draw();
}

void RankBadge::drawRing(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0;
    // The stroke is centred on the radius, so half the line width is taken off: with a side of 10
    // and a line of 1.5, r is 4.25 and the outer edge of the stroke touches the widget's edge.
    const double r = (std::min(width, height) - kRingLine) / 2;
    cr->set_line_width(kRingLine);
    // The full circle is a faint track at 25 %, drawn even when there is no progress.
    WidgetCss::setSource(cr, color_, 0.25);
    cr->arc(cx, cy, r, 0, 2 * M_PI);
    cr->stroke();
    // With zero or negative progress, only the track shows.
    if (progress_ <= 0)
        return;
    // From the top, clockwise.
    cr->set_line_cap(Cairo::Context::LineCap::ROUND);
    WidgetCss::setSource(cr, color_, 0.8);
    // Progress is capped at 1. For example, 0.25 sweeps from -π/2 to 0, which is top to three
    // o'clock, because Cairo's angles turn clockwise with y pointing down.
    cr->arc(cx, cy, r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * std::min(progress_, 1.0));
    cr->stroke();
}

} // namespace vantorel
