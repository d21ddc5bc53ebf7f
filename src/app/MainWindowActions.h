// Binds one main window to the menu-action flags: its handlers, sheets,
// open panel, acknowledgement sheet and the window-wide file drop.
#pragma once

#include "app/MainWindowPresenter.h"
#include "core/AppActions.h"
#include "core/MenuActionHandlers.h"
#include "core/SessionWorkspace.h"

#include <gtkmm/window.h>

#include <memory>

namespace vantorel {

class MainWindowActions {
  public:
    // The workspace must outlive this object.
    MainWindowActions(Gtk::Window& window, AppActions& actions, SessionWorkspace& workspace,
                      ShellState& state);

    MainWindowPresenter& presenter() { return presenter_; }
    MenuActionHandlers& handlers() { return handlers_; }

    // Called once the window is on screen.
    void windowAppeared();

  private:
    Gtk::Window& window_;
    ShellState& state_;
    MainWindowPresenter presenter_;
    MenuActionHandlers handlers_;
};

} // namespace vantorel
