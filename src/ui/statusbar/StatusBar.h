// The bar at the bottom of the window: the active working directory as a
// button that makes it the home directory of new sessions (or clears that),
// chips that open the settings editors and the MCP page, and the toggle of
// the shortcut cheat sheet.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace vantorel {

class StatusBar : public Gtk::Box {
  public:
    explicit StatusBar(ShellContext& context);

    bool isHomeActive() const { return isHomeActive_; }

  private:
    void buildChips(Gtk::Box& row);
    // Follows the active working directory; re-checks the configuration
    // only when the directory really changed.
    void onDirectoryMaybeChanged();
    void checkHomeState();
    void setAsHome();
    void showHome();
    void showDrawerMode();

    ShellContext& context_;
    std::optional<std::string> directory_;
    bool isHomeActive_ = false;
    bool checkedOnce_ = false;

    Gtk::Button home_;
    Gtk::Box homeLabel_;
    Gtk::Image homeIcon_;
    Gtk::Label homeText_;
    Gtk::Button shortcuts_;
    ConnectionHolder connections_;
};

} // namespace vantorel
