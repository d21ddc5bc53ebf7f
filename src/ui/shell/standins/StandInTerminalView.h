// STAND-IN terminal tab: a bare VTE terminal running the session's shell in
// the tab's folder, registered for focus and typing like the real host. The
// terminal host with its environment, theming and callbacks replaces it.
#pragma once

#include "ui/shell/WorkspacePanels.h"

#include <gtkmm/box.h>

namespace vantorel {

class StandInTerminalView : public Gtk::Box {
  public:
    explicit StandInTerminalView(const TabViewArgs& args);
};

} // namespace vantorel
