// Main window wiring for menu actions, sheets and drops.
#include "app/MainWindowActions.h"

#include "ui/WindowFileDropHandler.h"

namespace vantorel {

MainWindowActions::MainWindowActions(Gtk::Window& window, AppActions& actions,
                                     SessionWorkspace& workspace)
    : window_(window), presenter_(window), handlers_(actions, workspace, presenter_) {
    presenter_.setHandlers(&handlers_);
}

void MainWindowActions::windowAppeared() {
    WindowFileDropHandler::install(window_, [this](const std::vector<std::string>& paths) {
        handlers_.handleFileDrop(paths);
    });
    presenter_.presentAlphaDisclaimerIfNeeded();
}

} // namespace vantorel
