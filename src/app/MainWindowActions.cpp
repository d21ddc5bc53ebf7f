// Main window wiring for menu actions, sheets and drops.
#include "app/MainWindowActions.h"

#include "ui/WindowFileDropHandler.h"

namespace vantorel {

MainWindowActions::MainWindowActions(Gtk::Window& window, AppActions& actions,
                                     SessionWorkspace& workspace, ShellState& state)
    : window_(window), state_(state), presenter_(window, state),
      handlers_(actions, workspace, presenter_) {
    presenter_.setHandlers(&handlers_);
}

void MainWindowActions::windowAppeared() {
    WindowFileDropHandler::install(window_, [this](const std::vector<std::string>& paths) {
        handlers_.handleFileDrop(paths);
    });
    // The window raised the acknowledgement flag while it appeared.
    if (state_.isPresented(ShellState::Sheet::alphaDisclaimer))
        presenter_.presentAlphaDisclaimer();
}

} // namespace vantorel
