// A collapsible section of the Claude information panel.
#include "ui/claude/AccordionSection.h"

#include "core/shell/ShellLayout.h"
#include "ui/theme/SymbolIcons.h"

namespace vantorel {

// The toggle callback goes straight to the header's click; the section never changes its own
// state, its owner calls setExpanded.
AccordionSection::AccordionSection(const std::string& title, const std::string& icon,
                                   std::function<void()> toggle)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), headerRow_(Gtk::Orientation::HORIZONTAL, 5) {
    add_css_class("ci-section");
    header_.add_css_class("plain");
    header_.add_css_class("ci-section-header");
    header_.set_has_frame(false);
    header_.set_tooltip_text(title);
    chevron_.add_css_class("ci-chevron");
    icon_.set_from_icon_name(SymbolIcons::iconName(icon));
    icon_.add_css_class("ci-section-icon");
    title_.set_text(title);
    title_.add_css_class("ci-section-title");
    badge_.add_css_class("ci-badge");
    // Stays hidden until setBadge gets a count above zero.
    badge_.set_visible(false);
    headerRow_.append(chevron_);
    headerRow_.append(icon_);
    headerRow_.append(title_);
    headerRow_.append(badge_);
    header_.set_child(headerRow_);
    header_.signal_clicked().connect(std::move(toggle));
    append(header_);

    revealer_.set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
    // Slides at the same speed as the shell's panes.
    revealer_.set_transition_duration(ShellLayout::kPaneAnimationMilliseconds);
    append(revealer_);
    // Starts collapsed, which also sets the chevron; no image shows in it before this.
    setExpanded(false);
}

void AccordionSection::setBadge(int64_t badge) {
    badge_.set_visible(badge > 0);
    // The text is written even when hidden, so a zero or negative count hides the badge but still
    // leaves its number in the label.
    badge_.set_text(std::to_string(badge));
}

void AccordionSection::setExpanded(bool expanded) {
    chevron_.set_from_icon_name(SymbolIcons::iconName(expanded ? "chevron.down" : "chevron.right"));
    // The revealer holds the expanded state; isExpanded reads it back from there.
    revealer_.set_reveal_child(expanded);
}

void AccordionSection::setContent(Gtk::Widget* content) {
    // content must not be null. The revealer gives up its earlier child when it takes this one.
    content->add_css_class("ci-section-content");
    revealer_.set_child(*content);
}

} // namespace vantorel
