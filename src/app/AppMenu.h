// The application's menu bar: one action per menu command, with its keys.
#pragma once

#include "core/AppActions.h"

#include <gtkmm/application.h>

namespace vantorel {

class AppMenu {
  public:
    // Adds the "app." actions, their accelerators and the menu bar model.
    static void install(Gtk::Application& app, AppActions& actions);

    static constexpr const char* kQuitAccelerator = "<Control><Shift>q";
};

} // namespace vantorel
