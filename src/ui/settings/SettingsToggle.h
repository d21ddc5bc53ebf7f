// A labelled switch bound to a Boolean.
#pragma once

#include "ui/settings/BoundControl.h"
#include "ui/settings/SettingsRow.h"

#include <gtkmm/switch.h>

namespace vantorel {

// Privately inherits BoundControl, whose hold, follow and refreshing_ the constructor uses to keep
// the switch and binding_ in step.
class SettingsToggle : public SettingsRow, private BoundControl {
  public:
    SettingsToggle(const std::string& label, const std::optional<std::string>& help,
                   SettingsBinding<bool> isOn);
    Gtk::Switch& control() { return switch_; }

  private:
    // The switch the row shows as its control.
    Gtk::Switch switch_;
    SettingsBinding<bool> binding_;
};

} // namespace vantorel
