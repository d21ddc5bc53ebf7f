// A titled panel that groups settings rows: icon, title and subtitle on one
// line, a divider, then the rows.
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>

namespace vantorel {

class SettingsSection : public Gtk::Box {
  public:
    SettingsSection(const std::string& title, const std::optional<std::string>& subtitle = {},
                    const std::optional<std::string>& icon = {});
    void add(Gtk::Widget& content) { body_.append(content); }

  private:
    Gtk::Box body_{Gtk::Orientation::VERTICAL, 0};
};

} // namespace vantorel
