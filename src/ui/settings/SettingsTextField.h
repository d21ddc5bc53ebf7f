// A labelled single-line text field bound to a text, written on every keystroke.
#pragma once

#include "ui/settings/BoundControl.h"
#include "ui/settings/SettingsRow.h"

#include <gtkmm/entry.h>

namespace vantorel {

class SettingsTextField : public SettingsRow, private BoundControl {
  public:
    SettingsTextField(const std::string& label, const std::optional<std::string>& help,
                      SettingsBinding<std::string> text, const std::string& placeholder,
                      bool isMonospaced = true);
    Gtk::Entry& control() { return entry_; }

  private:
    Gtk::Entry entry_;
    SettingsBinding<std::string> binding_;
};

} // namespace vantorel
