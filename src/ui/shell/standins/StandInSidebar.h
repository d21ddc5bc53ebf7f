// STAND-IN session sidebar: one button per session, a collapse toggle and an
// add button, all through the session manager and the shared pane state.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>

namespace vantorel {

class StandInSidebar : public Gtk::Box {
  public:
    explicit StandInSidebar(ShellContext& context);

  private:
    void rebuild();
    void applyWidth();

    ShellContext& context_;
    Gtk::Box header_;
    Gtk::Button collapse_;
    Gtk::Button add_;
    Gtk::Box list_;
    ConnectionHolder connections_;
};

} // namespace vantorel
