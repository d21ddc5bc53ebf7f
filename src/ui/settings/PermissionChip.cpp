// Chip layout.
#include "ui/settings/PermissionChip.h"

#include "ui/theme/SymbolIcons.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace vantorel {

PermissionChip::PermissionChip(const std::string& text, std::function<void()> onRemove)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4) {
    add_css_class("vr-chip");
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->add_css_class("vr-chip-text");
    append(*label);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->set_icon_name(SymbolIcons::iconName("xmark"));
    remove->set_has_frame(false);
    remove->add_css_class("vr-remove");
    remove->set_tooltip_text("Remove " + text);
    remove->signal_clicked().connect(std::move(onRemove));
    append(*remove);
}

} // namespace vantorel
