// The application's main window: its own slim title area over the root view.
#pragma once

#include "app/AppShell.h"

#include <gtkmm/applicationwindow.h>

namespace vantorel {

class MainWindow : public Gtk::ApplicationWindow {
  public:
    MainWindow(AppActions& appActions, SessionStore& store);

    AppShell& shell() { return *shell_; }

  private:
    AppShell* shell_;
};

} // namespace vantorel
