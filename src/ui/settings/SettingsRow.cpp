// Settings row layout.
#include "ui/settings/SettingsRow.h"

#include <gtkmm/label.h>

namespace vantorel {

SettingsRow::SettingsRow(const std::string& label, const std::optional<std::string>& help,
                         Gtk::Widget* control)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12) {
    add_css_class("vr-row");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    column->set_size_request(kLabelWidth, -1);
    column->set_valign(Gtk::Align::START);
    const auto wrapped = [](const std::string& text, const char* css) {
        auto* l = Gtk::make_managed<Gtk::Label>(text);
        l->set_xalign(0);
        l->set_wrap(true);
        l->set_max_width_chars(1); // wrap inside the fixed column
        l->set_size_request(kLabelWidth, -1);
        l->add_css_class(css);
        return l;
    };
    column->append(*wrapped(label, "vr-row-label"));
    if (help)
        column->append(*wrapped(*help, "vr-row-help"));
    append(*column);
    if (control)
        setControl(*control);
}

void SettingsRow::setControl(Gtk::Widget& control) {
    control.set_valign(Gtk::Align::START);
    append(control);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    append(*spacer);
}

} // namespace vantorel
