// Help sheet layout.
#include "ui/sheets/HelpView.h"

#include "core/help/HelpContent.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

namespace vantorel {

namespace {
// Margins of the header row; the bottom one sits above the separator.
constexpr int kHeaderSide = 24;
constexpr int kHeaderTop = 20;
constexpr int kHeaderBottom = 12;
constexpr int kContentPadding = 24;
constexpr int kSectionSpacing = 20;
constexpr int kRowSpacing = 6;
constexpr int kKeyGap = 12;
// The fixed key column, so that every description in a section starts at the same x.
constexpr int kKeyWidth = 120;
constexpr int kFeedbackSpacing = 8;
constexpr int kLinkSpacing = 12;

// Standard colours, not the skin's: the sheet looks the same under every skin.
constexpr const char* kRules = R"(
& .vr-help-title { font-size: 16px; font-weight: bold; }
& .vr-help-section { font-size: 13px; font-weight: bold; margin-bottom: 2px; }
& .vr-help-key { font-family: monospace; font-size: 12px; font-weight: 500; color: #9141ac; }
& .vr-help-description { font-size: 12px; opacity: 0.7; }
& .vr-help-link { font-size: 12px; font-weight: 500; }
& .vr-help-footer { font-size: 11px; opacity: 0.5; }
& .vr-help-close { opacity: 0.7; }
)";

// Every label made here starts left-aligned; callers change the alignment when they need to.
Gtk::Label* label(const std::string& text, const char* cssClass) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->add_css_class(cssClass);
    l->set_xalign(0);
    return l;
}

// A section is its heading, then one line per row, with the key and its description side by side.
Gtk::Widget* section(const HelpContent::Section& content) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kRowSpacing);
    box->append(*label(content.title, "vr-help-section"));
    for (const auto& row : content.rows) {
        auto* line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kKeyGap);
        auto* key = label(row.key, "vr-help-key");
        // Right-aligns the key inside its 120-pixel column so it sits next to the 12-pixel gap.
        key->set_xalign(1);
        key->set_size_request(kKeyWidth, -1);
        key->set_valign(Gtk::Align::START);
        line->append(*key);
        auto* description = label(row.description, "vr-help-description");
        description->set_wrap(true);
        description->set_valign(Gtk::Align::START);
        // The description takes the width the key leaves over and wraps inside it.
        description->set_hexpand(true);
        line->append(*description);
        box->append(*line);
    }
    return box;
}

// A flat button shows the link's icon and title, and its tooltip shows the URL.
Gtk::Button* linkButton(const HelpContent::Link& link) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    content->append(*Gtk::make_managed<Gtk::Image>(SymbolIcons::iconName(link.symbol)));
    content->append(*label(link.title, "vr-help-link"));
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_child(*content);
    button->add_css_class("flat");
    button->set_tooltip_text(link.url);
    // The URL is copied into the closure, so the click does not depend on the link object staying
    // alive.
    const std::string url = link.url;
    button->signal_clicked().connect([button, url] {
        // The sheet stays open; the page opens in the default browser.
        auto* window = dynamic_cast<Gtk::Window*>(button->get_root());
        gtk_show_uri(window ? window->gobj() : nullptr, url.c_str(), GDK_CURRENT_TIME);
    });
    return button;
}
} // namespace

// The rules are applied through ScopedCss on this view. The view asks for 500 by 560 pixels.
HelpView::HelpView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
    css_ = std::make_unique<ScopedCss>(*this, kRules);
    set_size_request(kWidth, kHeight);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    header->set_margin_start(kHeaderSide);
    header->set_margin_end(kHeaderSide);
    header->set_margin_top(kHeaderTop);
    header->set_margin_bottom(kHeaderBottom);
    auto* title = label(HelpContent::kTitle, "vr-help-title");
    title->set_hexpand(true);
    title->set_valign(Gtk::Align::CENTER);
    header->append(*title);
    auto* close = Gtk::make_managed<Gtk::Button>();
    close->set_icon_name(SymbolIcons::iconName("xmark.circle.fill"));
    close->add_css_class("flat");
    close->add_css_class("vr-help-close");
    close->set_tooltip_text("Close");
    close->set_valign(Gtk::Align::CENTER);
    // Closes whichever window holds the view at the time of the click; when the root is not a
    // window, the click does nothing.
    close->signal_clicked().connect([close] {
        if (auto* window = dynamic_cast<Gtk::Window*>(close->get_root()))
            window->close();
    });
    header->append(*close);
    append(*header);
    append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));

    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kSectionSpacing);
    body->set_margin(kContentPadding);
    // One block per section, in the order HelpContent gives them, followed by the feedback block.
    for (const auto& content : HelpContent::sections())
        body->append(*section(content));

    auto* feedback = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kFeedbackSpacing);
    feedback->append(*label(HelpContent::kFeedbackTitle, "vr-help-section"));
    auto* links = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kLinkSpacing);
    for (const auto& link : HelpContent::feedbackLinks())
        links->append(*linkButton(link));
    feedback->append(*links);
    auto* footer = label(HelpContent::footer(), "vr-help-footer");
    footer->set_wrap(true);
    feedback->append(*footer);
    body->append(*feedback);

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Horizontal scrolling is off, so the descriptions wrap to the width. Vertical scrolling
    // appears only when the sections are taller than the space left under the header.
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller->set_vexpand(true);
    scroller->set_child(*body);
    append(*scroller);
}

} // namespace vantorel
