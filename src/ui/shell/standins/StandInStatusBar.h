// STAND-IN status bar: the configuration and shortcut buttons, calling the
// main window's actions.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace vantorel {

class StandInStatusBar : public Gtk::Box {
  public:
    explicit StandInStatusBar(ShellContext& context);

  private:
    void update();

    ShellContext& context_;
    Gtk::Label directory_;
    Gtk::Button shortcuts_;
    ConnectionHolder connections_;
};

} // namespace vantorel
