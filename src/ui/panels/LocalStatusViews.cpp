// STAND-IN shared status marks.
#include "ui/panels/LocalStatusViews.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace vantorel::LocalStatusViews {

namespace {
constexpr int kBadgeSpacing = 3;

// Maps each state to its CSS class. Because ready breaks out to the final return, "ready" is also
// what any value outside the listed cases gets.
const char* dotClass(DotState state) {
    switch (state) {
    case DotState::idle:
        return "idle";
    case DotState::running:
        return "running";
    case DotState::claudeActive:
        return "claude-active";
    case DotState::ready:
        break;
    }
    return "ready";
}
} // namespace

// An empty box whose size and colour come entirely from the classes vr-status-dot, the state class
// and the optional "small". It is centred both ways so the row does not stretch it out of shape.
Gtk::Widget* statusDot(DotState state, bool small) {
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->add_css_class("vr-status-dot");
    dot->add_css_class(dotClass(state));
    if (small)
        dot->add_css_class("small");
    dot->set_valign(Gtk::Align::CENTER);
    dot->set_halign(Gtk::Align::CENTER);
    return dot;
}

// The label and the count are two labels in one box, styled separately by their classes. The tint
// class is added as given, with no check for an empty name.
Gtk::Widget* activityBadge(const std::string& label, int count, const std::string& tintClass) {
    auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kBadgeSpacing);
    badge->add_css_class("vr-badge");
    badge->add_css_class(tintClass);
    auto* name = Gtk::make_managed<Gtk::Label>(label);
    name->add_css_class("vr-badge-label");
    auto* number = Gtk::make_managed<Gtk::Label>(std::to_string(count));
    number->add_css_class("vr-badge-count");
    badge->append(*name);
    badge->append(*number);
    badge->set_valign(Gtk::Align::CENTER);
    return badge;
}

// An empty box whose width and colour come from vr-pill and the tint class.
Gtk::Widget* activePill(const std::string& tintClass) {
    auto* pill = Gtk::make_managed<Gtk::Box>();
    pill->add_css_class("vr-pill");
    pill->add_css_class(tintClass);
    // Fills the row it stands in; expanding would stretch the row itself.
    pill->set_valign(Gtk::Align::FILL);
    return pill;
}

} // namespace vantorel::LocalStatusViews
