// Keeps every menu command's action enabled exactly while the command can
// act on what the main window shows, and keeps the keys of disabled
// commands away from the terminal.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/MenuAvailability.h"

#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <optional>
#include <string>

namespace vantorel {

class AppShell;

class MenuActionStates {
  public:
    // The window must hold the shell and belong to the application; both
    // must outlive this object.
    MenuActionStates(Gtk::Window& window, AppShell& shell);
    MenuActionStates(const MenuActionStates&) = delete;
    MenuActionStates& operator=(const MenuActionStates&) = delete;

    // Reads the window afresh and changes the actions whose answer changed.
    void update();

    // What the window shows and holds now.
    MenuAvailability::Context context() const;

  private:
    // A disabled action's key would otherwise go on to the focused widget:
    // a terminal turns Ctrl+Shift+S into Ctrl+S, which stops its output.
    void swallowKeysOfDisabledCommands();
    // Re-points the watch on the focused text field and the document in
    // front, whose editability changes without any other sign.
    void followEditability();

    Gtk::Window& window_;
    AppShell& shell_;
    Glib::RefPtr<Gtk::Application> application_;
    std::optional<MenuAvailability::Context> applied_;
    ConnectionHolder connections_;
    ConnectionHolder editability_;
};

} // namespace vantorel
