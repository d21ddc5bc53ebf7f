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

    // Asked when the sessions cannot be saved as the window closes: ask
    // shows the reason, and whether later tries go on, and later calls
    // answered(true) when the user chose to close anyway, answered(false)
    // when the question went otherwise; dismiss puts it away when a later
    // try saved them. Without one the window closes at once.
    struct SessionsQuestion {
        std::function<void(const std::string& reason, bool retrying,
                           std::function<void(bool)> answered)>
            ask;
        std::function<void()> dismiss;
    };
    void setSessionsQuestion(SessionsQuestion question) { sessionsQuestion_ = std::move(question); }

    // The system asks the app to end (SIGTERM, logout): no question about
    // running commands, but documents and sessions are saved as at every
    // close. Asked again while the sessions still cannot be saved, the
    // window goes without them.
    void closeForSystem();

  private:
    bool onCloseRequest();
    void saveFrame();
    // Saves the sessions; when that fails, asks, and keeps the window until
    // the user agrees or a later try works. False while it waits.
    bool sessionsSavedOrLossAgreed();

    AppShell* shell_;
    CloseQuestion closeQuestion_;
    bool closeAgreed_ = false;
    SessionsQuestion sessionsQuestion_;
    bool sessionsLossAgreed_ = false;
    bool closingForSystem_ = false;
    sigc::connection closeOnceSaved_;
};

} // namespace vantorel
