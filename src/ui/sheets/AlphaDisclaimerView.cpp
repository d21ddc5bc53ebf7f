// Acknowledgement sheet layout.
#include "ui/sheets/AlphaDisclaimerView.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

namespace vantorel {

namespace {
// Spacing between the stacked parts, in pixels.
constexpr int kSpacing = 24;
constexpr int kMargin = 32;
// Only the width is requested; the height of -1 lets the wrapped text set it.
constexpr int kWidth = 440;
constexpr int kIconSize = 40;
constexpr int kRowSpacing = 12;
constexpr int kBulletSpacing = 10;

// Each entry becomes one bulleted row, in this order.
constexpr const char* kRows[] = {
    "This is pre-release software under active development.",
    "Features may be incomplete, unstable, or change without notice.",
    "Vantorel is provided as-is, without warranty of any kind.",
    "Use at your own risk. Back up your work regularly.",
    "No data is collected. No telemetry. No network calls except user-initiated MCP health "
    "checks.",
};
constexpr const char* kConsent = "By clicking Accept, you acknowledge that this is alpha software "
                                 "and agree to use it at your own risk.";
} // namespace

// Stacks the icon, title, bullet rows, separator, consent text and Accept button, top to bottom.
// The vr-alpha-* classes get their look from the shared sheet style sheet.
AlphaDisclaimerView::AlphaDisclaimerView(std::function<void()> onAccept)
    : Gtk::Box(Gtk::Orientation::VERTICAL, kSpacing), onAccept_(std::move(onAccept)) {
    set_halign(Gtk::Align::CENTER);
    set_margin(kMargin);
    set_size_request(kWidth, -1);

    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("dialog-warning-symbolic");
    icon->set_pixel_size(kIconSize);
    icon->add_css_class("vr-alpha-icon");
    append(*icon);

    auto* title = Gtk::make_managed<Gtk::Label>(kTitle);
    title->add_css_class("vr-alpha-title");
    append(*title);

    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kRowSpacing);
    rows->add_css_class("vr-alpha-rows");
    // The rows box sits at the start even though the view is centred, so the bullets line up on
    // the left.
    rows->set_halign(Gtk::Align::START);
    for (const char* row : kRows)
        rows->append(*disclaimerRow(row));
    append(*rows);

    append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));

    auto* consent = Gtk::make_managed<Gtk::Label>(kConsent);
    consent->add_css_class("vr-alpha-consent");
    consent->set_wrap(true);
    consent->set_max_width_chars(60);
    consent->set_justify(Gtk::Justification::CENTER);
    append(*consent);

    auto* accept = Gtk::make_managed<Gtk::Button>("Accept");
    accept->add_css_class("vr-alpha-accept");
    accept->add_css_class("suggested-action");
    accept->set_hexpand(true);
    // The view never closes or hides anything itself; accepting does only what onAccept_ does, and
    // nothing when it is empty.
    accept->signal_clicked().connect([this] {
        if (onAccept_)
            onAccept_();
    });
    append(*accept);
}

// Builds one managed row, which the rows box owns once it is appended.
Gtk::Widget* AlphaDisclaimerView::disclaimerRow(const char* text) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kBulletSpacing);
    row->set_valign(Gtk::Align::START);
    auto* bullet = Gtk::make_managed<Gtk::Label>("\u2022");
    bullet->add_css_class("vr-alpha-bullet");
    // Keeps the bullet level with the first line when the text wraps to several lines.
    bullet->set_valign(Gtk::Align::START);
    row->append(*bullet);
    // Wraps under itself, not under the bullet.
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_wrap(true);
    // Narrower than the consent's 60 so that the bullet and its gap fit within the same width.
    label->set_max_width_chars(52);
    label->set_xalign(0);
    row->append(*label);
    return row;
}

} // namespace vantorel
