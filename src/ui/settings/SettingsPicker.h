// A labelled menu picker whose options are at once labels and stored values.
#pragma once

#include "ui/settings/BoundControl.h"
#include "ui/settings/SettingsRow.h"

#include <gtkmm/dropdown.h>

#include <vector>

namespace vantorel {

class SettingsPicker : public SettingsRow, private BoundControl {
  public:
    SettingsPicker(const std::string& label, const std::optional<std::string>& help,
                   SettingsBinding<std::string> selection, const std::vector<std::string>& options);
    Gtk::DropDown& control() { return dropDown_; }

  private:
    Gtk::DropDown dropDown_;
    SettingsBinding<std::string> binding_;
    std::vector<std::string> options_;
};

} // namespace vantorel
