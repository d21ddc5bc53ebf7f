// Settings row layout.
#include "ui/settings/SettingsRow.h"

#include "ui/settings/SettingsLabelColumn.h"

namespace vantorel {

SettingsRow::SettingsRow(const std::string& label, const std::optional<std::string>& help,
                         Gtk::Widget* control)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12) {
    add_css_class("vr-row");
    append(*Gtk::make_managed<SettingsLabelColumn>(kLabelWidth, label, help));
    if (control)
        setControl(*control);
}

void SettingsRow::setControl(Gtk::Widget& control) {
    // A label wrapping onto more lines leaves the control at the row's top.
    control.set_valign(Gtk::Align::START);
    append(control);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    append(*spacer);
}

} // namespace vantorel
