// A small label-and-count badge in one colour.
#include "ui/status/ActivityBadge.h"

#include "ui/status/WidgetCss.h"

namespace vantorel {

// The label sits before the count, 3 pixels apart. All text and styling is left to set, so
// building the badge and updating it later take the same path.
ActivityBadge::ActivityBadge(const std::string& label, int64_t count, const RGBA& color)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 3) {
    add_css_class("activity-badge");
    set_valign(Gtk::Align::CENTER);
    append(label_);
    append(count_);
    set(label, count, color);
}

void ActivityBadge::set(const std::string& label, int64_t count, const RGBA& color) {
    label_.set_text(label);
    // Plain digits: no grouping separator, whatever the locale.
    count_.set_text(std::to_string(count));
    // One colour gives the whole badge: text at 85 % of its alpha, a 12 % tint behind and a 20 %
    // inset hairline. Each sheet is loaded only when its text changes, so calling set with the
    // same values parses nothing again.
    const auto text = WidgetCss::color(color, 0.85);
    WidgetCss::setOwnCss(*this, "* { padding: 2px 5px; border-radius: 4px; background-color: " +
                                    WidgetCss::color(color, 0.12) +
                                    "; box-shadow: inset 0 0 0 0.5px " +
                                    WidgetCss::color(color, 0.2) + "; }");
    WidgetCss::setOwnCss(label_, "* { font-size: 8.5px; font-weight: 700; font-family: "
                                 "monospace; color: " +
                                     text + "; }");
    WidgetCss::setOwnCss(count_, "* { font-size: 8.5px; font-weight: 600; color: " + text + "; }");
}

} // namespace vantorel
