// Edits an ordered list of key/value pairs; values of keys that look secret
// stay masked until the user reveals their row, and again once the list changes.
#pragma once

#include "core/settings/KeyValuePair.h"
#include "ui/settings/BoundControl.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <set>
#include <string>
#include <utility>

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
    // Shows the binding's list; a list that changed masks every value again.
    void showList();
    void rebuild();

    SettingsBinding<KeyValueList> binding_;
    std::set<std::string> sensitiveKeys_;
    // The entries revealed, never row positions: after a removal, a revert
    // or a reload another secret may stand in a revealed row. Emptied
    // whenever the list changes.
    std::set<std::pair<std::string, std::string>> revealed_;
    KeyValueList shown_;
    Gtk::Box panel_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box rows_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Entry keyField_;
    Gtk::Entry valueField_;
    Gtk::Button addButton_;
};

} // namespace vantorel
