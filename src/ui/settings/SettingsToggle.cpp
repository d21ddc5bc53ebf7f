// Switch row.
#include "ui/settings/SettingsToggle.h"

namespace vantorel {

SettingsToggle::SettingsToggle(const std::string& label, const std::optional<std::string>& help,
                               SettingsBinding<bool> isOn)
    : SettingsRow(label, help), binding_(std::move(isOn)) {
    setControl(switch_);
    switch_.add_css_class("vr-switch");
    switch_.set_valign(Gtk::Align::START);
    // Listens to the active property rather than to clicks, so a change by keyboard or drag also
    // reaches the binding.
    hold(switch_.property_active().signal_changed().connect([this] {
        if (!refreshing_)
            binding_.set(switch_.get_active());
    }));
    // Each binding change sets the switch again.
    follow(binding_, [this] { switch_.set_active(binding_.get()); });
}

} // namespace vantorel
