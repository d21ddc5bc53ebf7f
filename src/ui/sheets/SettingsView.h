// The settings scene's content: where Claude Code's configuration lives and
// buttons that open configuration files as tabs.
#pragma once

#include "core/config/VantorelConfig.h"

#include <gtkmm/box.h>

namespace vantorel {

class SettingsView : public Gtk::Box {
  public:
    SettingsView();

  private:
    VantorelConfig config_; // read once, never saved
};

} // namespace vantorel
