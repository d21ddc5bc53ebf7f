// Settings section layout.
#include "ui/settings/SettingsSection.h"

#include "core/VR.h"
#include "ui/settings/SettingsWidgets.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace vantorel {

// Builds a header line, a divider and body_, all inside a rounded themed panel. Rows are added
// later through add(), which appends to body_.
SettingsSection::SettingsSection(const std::string& title,
                                 const std::optional<std::string>& subtitle,
                                 const std::optional<std::string>& icon)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0) {
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    header->add_css_class("vr-section-header");
    // The icon, given as a symbol name, is mapped through SymbolIcons::iconName and shown only
    // when one was passed.
    if (icon) {
        auto* image = Gtk::make_managed<Gtk::Image>();
        image->set_from_icon_name(SymbolIcons::iconName(*icon));
        image->add_css_class("vr-section-icon");
        header->append(*image);
    }
    auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
    titleLabel->add_css_class("vr-section-title");
    header->append(*titleLabel);
    // The subtitle sits on the same line as the title, after it.
    if (subtitle) {
        auto* sub = Gtk::make_managed<Gtk::Label>(*subtitle);
        sub->add_css_class("vr-section-subtitle");
        header->append(*sub);
    }
    inner->append(*header);
    inner->append(*SettingsWidgets::divider(16));
    // body_ is a member rather than a managed widget, so it is appended by reference and lives as
    // long as the section.
    body_.add_css_class("vr-section-body");
    inner->append(body_);
    // The panel uses the bg1 background and the default border colour, with a corner radius of 10.
    append(*themedPanel(*inner, ThemeColor::member(&VR::bg1),
                        ThemeColor::member(&VR::borderDefault), 10, 0.5));
}

} // namespace vantorel
