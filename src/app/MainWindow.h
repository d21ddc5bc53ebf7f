// The application's main window: its own slim title area over the root view.
#pragma once

#include "app/AppShell.h"
#include "core/MenuCommands.h"

#include <gtkmm/applicationwindow.h>

#include <functional>

namespace vantorel {

class MainWindow : public Gtk::ApplicationWindow {
  public:
    // Opens at the size and maximized state it was left in.
    MainWindow(AppActions& appActions, SessionStore& store);

    AppShell& shell() { return *shell_; }

    // An Edit or Claude Code menu command, on the active tab.
    void perform(MenuCommands::WindowCommand command);

    // Asked before the window closes while tabs run commands: shows the
    // question and calls close() once the user agrees. Without one the
    // window closes at once.
    using CloseQuestion =
        std::function<void(int runningTabs, int unsavedDocuments, std::function<void()> close)>;
    void setCloseQuestion(CloseQuestion ask) { closeQuestion_ = std::move(ask); }

  private:
    bool onCloseRequest();
    void saveFrame();

    AppShell* shell_;
    CloseQuestion closeQuestion_;
    bool closeAgreed_ = false;
};

} // namespace vantorel
