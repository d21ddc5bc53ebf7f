// About view layout.
#include "ui/sheets/AboutView.h"

#include "core/ProductInfo.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/linkbutton.h>
#include <gtkmm/separator.h>

namespace vantorel {

namespace {
// Gap in pixels between the stacked items.
constexpr int kSpacing = 16;
constexpr int kPadding = 30;
// Requested width in pixels; the height is left to the content.
constexpr int kWidth = 320;
// Pixel size of the application icon at the top.
constexpr int kIconSize = 80;
constexpr int kCreditSpacing = 4;

// Centred and wrapped, so long product texts break over several lines inside the fixed width.
Gtk::Label* styledLabel(const char* text, const char* cssClass) {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class(cssClass);
    label->set_justify(Gtk::Justification::CENTER);
    label->set_wrap(true);
    return label;
}

// A link button centred in its row, showing text and opening url when clicked.
Gtk::LinkButton* link(const char* url, const char* text, const char* cssClass) {
    auto* button = Gtk::make_managed<Gtk::LinkButton>(url, text);
    button->add_css_class(cssClass);
    button->set_halign(Gtk::Align::CENTER);
    return button;
}
} // namespace

// Stacks the icon, name, version, description and disclaimer, then a separator, the maker credit
// with its website link, and finally the feedback link, all centred in a column 320 pixels wide.
AboutView::AboutView() : Gtk::Box(Gtk::Orientation::VERTICAL, kSpacing) {
    set_halign(Gtk::Align::CENTER);
    set_size_request(kWidth, -1);
    set_margin(kPadding);

    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(ProductInfo::kIconName);
    icon->set_pixel_size(kIconSize);
    append(*icon);
    append(*styledLabel(ProductInfo::kName, "vr-sheet-title"));
    append(*styledLabel(ProductInfo::kVersionText, "vr-sheet-version"));
    append(*styledLabel(ProductInfo::kDescription, "vr-sheet-description"));
    append(*styledLabel(ProductInfo::kDisclaimer, "vr-sheet-disclaimer"));
    append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));

    // Credit and website link are grouped in their own box with tighter spacing than the outer
    // column.
    auto* credit = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kCreditSpacing);
    credit->set_halign(Gtk::Align::CENTER);
    credit->append(*styledLabel(ProductInfo::kMakerCredit, "vr-sheet-credit"));
    credit->append(*link(ProductInfo::kWebsiteURL, ProductInfo::kWebsiteDomain, "vr-sheet-link"));
    append(*credit);
    append(*link(ProductInfo::kFeedbackURL, "Send Feedback", "vr-sheet-small-link"));
}

} // namespace vantorel
