// Edits a list of permission patterns as removable chips, with an add field
// and quick-add presets.
#pragma once

#include "ui/settings/BoundControl.h"
#include "ui/settings/FlowLayout.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class PermissionListEditor : public Gtk::Box, private BoundControl {
  public:
    PermissionListEditor(const std::string& label, const std::optional<std::string>& help,
                         SettingsBinding<std::vector<std::string>> permissions,
                         std::vector<std::string> presets);

    Gtk::Entry& addField() { return field_; }
    Gtk::Button& addButton() { return addButton_; }
    // The presets shown as quick-add buttons right now.
    std::vector<std::string> shownPresets() const;

  private:
    void addPermission();
    void rebuild();

    SettingsBinding<std::vector<std::string>> binding_;
    std::vector<std::string> presets_;
    FlowLayout chips_{6};
    Gtk::Entry field_;
    Gtk::Button addButton_;
    Gtk::Box quickRow_{Gtk::Orientation::HORIZONTAL, 4};
};

} // namespace vantorel
