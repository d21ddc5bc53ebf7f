// A labelled settings row: a 140-wide label column (label and optional help)
// with the control right beside it.
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>

namespace vantorel {

class SettingsRow : public Gtk::Box {
  public:
    // Without a control the row waits for setControl(): subclasses hold
    // their control as a member, built after this base.
    SettingsRow(const std::string& label, const std::optional<std::string>& help,
                Gtk::Widget* control = nullptr);
    void setControl(Gtk::Widget& control);

    static constexpr int kLabelWidth = 140;
};

} // namespace vantorel
