// The application's menu bar: one action per menu command, with its keys.
#pragma once

#include "core/AppActions.h"
#include "core/MenuCommands.h"

#include <gtkmm/application.h>

#include <functional>

namespace vantorel {

class AppMenu {
  public:
    using WindowCommandHandler = std::function<void(MenuCommands::WindowCommand)>;

    // Adds the "app." actions, their accelerators and the menu bar model.
    // Window commands (Edit, Claude Code, Quit) go to windowCommand.
    static void install(Gtk::Application& app, AppActions& actions,
                        WindowCommandHandler windowCommand);
};

} // namespace vantorel
