// Edits an ordered list of key/value pairs; values of keys that look secret
// stay masked until the user reveals their row.
#pragma once

#include "core/settings/KeyValuePair.h"
#include "ui/settings/BoundControl.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <set>
#include <string>

namespace vantorel {

class SettingsKeyValueEditor : public Gtk::Box, private BoundControl {
  public:
    SettingsKeyValueEditor(const std::string& label, SettingsBinding<KeyValueList> pairs,
                           std::set<std::string> sensitiveKeys);

    Gtk::Entry& keyField() { return keyField_; }
    Gtk::Entry& valueField() { return valueField_; }
    Gtk::Button& addButton() { return addButton_; }

    static constexpr int kKeyWidth = 120;

  private:
    void addPair();
    void rebuild();

    SettingsBinding<KeyValueList> binding_;
    std::set<std::string> sensitiveKeys_;
    // Row positions, not keys: a pair that moves into a revealed row shows.
    std::set<size_t> revealedKeys_;
    Gtk::Box panel_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box rows_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Entry keyField_;
    Gtk::Entry valueField_;
    Gtk::Button addButton_;
};

} // namespace vantorel
