// STAND-IN tab bar: the active session's tabs as buttons, a close button on
// the active one and an add button, all through the session manager.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>

namespace vantorel {

class StandInTabBar : public Gtk::Box {
  public:
    explicit StandInTabBar(ShellContext& context);

  private:
    void rebuild();

    ShellContext& context_;
    ConnectionHolder connections_;
};

} // namespace vantorel
