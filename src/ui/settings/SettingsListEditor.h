// Edits an ordered list of texts in place: one row per element with a
// remove button, and an entry row that appends.
#pragma once

#include "ui/settings/BoundControl.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SettingsListEditor : public Gtk::Box, private BoundControl {
  public:
    SettingsListEditor(const std::string& label, const std::optional<std::string>& help,
                       SettingsBinding<std::vector<std::string>> items,
                       const std::string& placeholder);

    Gtk::Entry& addField() { return field_; }
    Gtk::Button& addButton() { return addButton_; }

  private:
    void addItem();
    void rebuild();

    SettingsBinding<std::vector<std::string>> binding_;
    Gtk::Box panel_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box rows_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Entry field_;
    Gtk::Button addButton_;
};

} // namespace vantorel
