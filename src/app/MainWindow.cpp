// The main window.
#include "app/MainWindow.h"

#include "app/WindowCommands.h"
#include "base/VRLog.h"
#include "core/shell/QuitConfirmation.h"
#include "core/shell/ShellLayout.h"
#include "platform/WindowFrame.h"
#include "ui/CaretBlink.h"
#include "ui/FocusReturn.h"
#include "ui/HiddenPopovers.h"
#include "ui/shell/TitleArea.h"

#include <giomm/simpleaction.h>
#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

namespace vantorel {

MainWindow::MainWindow(AppActions& appActions, SessionStore& store) {
    HiddenPopovers::install();
    CaretBlink::install();
    set_title("Vantorel");
    set_default_size(ShellLayout::kDefaultWindowWidth, ShellLayout::kDefaultWindowHeight);
    if (const auto frame =
            WindowFrame::load(ShellLayout::kMinWindowWidth, ShellLayout::kMinWindowHeight)) {
        set_default_size(frame->width, frame->height);
        if (frame->maximized)
            maximize();
    }
    // Our own title area instead of the system title bar: client-side
    // decorations keep moving, resizing and the window buttons working under
    // GNOME, KDE and tiling window managers alike.
    set_titlebar(*Gtk::make_managed<TitleArea>());
    shell_ = Gtk::make_managed<AppShell>(appActions, store);
    set_child(*shell_);

    auto focus = Gio::SimpleAction::create(FocusReturn::kActionName);
    // A popover closing late may ask after the window went: the handler goes
    // with the window, and does nothing once the window let go of its content.
    focus->signal_activate().connect(sigc::track_obj(
        [this](const Glib::VariantBase&) {
            if (get_child())
                shell_->focusActiveTerminal();
        },
        *this));
    add_action(focus);
    signal_close_request().connect(sigc::mem_fun(*this, &MainWindow::onCloseRequest), false);
}

void MainWindow::perform(MenuCommands::WindowCommand command) {
    WindowCommands::perform(*this, *shell_, command);
}

bool MainWindow::onCloseRequest() {
    // One question at a time: the one up stands for this close too.
    if (asking_ != Asking::nothing)
        return true;
    if (!closeAgreed_ && closeQuestion_.ask) {
        const int running = WindowCommands::runningTabCount(*shell_);
        // Every document writes what it can now; what stays is only in memory.
        const int unsaved = shell_->sessionManager().flushDocumentsBeforeQuit();
        if (QuitConfirmation::asks(running, unsaved)) {
            closeQuestion_.ask(running, unsaved,
                               answerOf(Asking::closeWindow, &MainWindow::onCloseWindowAnswer));
            return true;
        }
    }
    if (!sessionsSavedOrLossAgreed())
        return true;
    saveFrame();
    // Hidden, not destroyed by GTK: whoever made the window deletes it once
    // it is hidden, as with every other way the window goes.
    hide();
    return true;
}

bool MainWindow::sessionsSavedOrLossAgreed() {
    if (sessionsLossAgreed_)
        return true;
    auto& sessions = shell_->sessionManager();
    SessionStore::Unsaved lost;
    const auto saved = sessions.saveBeforeQuit(&lost);
    if (saved)
        return true;
    const bool retrying = sessions.canSaveLater();
    VRLog::error(std::string("Failed to save sessions before the window closes, ") +
                 (retrying ? "trying again: " : "no later try can save them: ") + saved.error());
    if (!sessionsQuestion_.ask)
        return true;
    // The retries go on behind the question; the first that works closes.
    closeOnceSaved_ = sessions.signalSavePendingChanged().connect(sigc::track_obj(
        [this] {
            if (shell_->sessionManager().savePending())
                return;
            closeOnceSaved_.disconnect();
            putAwayQuestion();
            Glib::signal_idle().connect_once(sigc::track_obj([this] { close(); }, *this));
        },
        *this));
    sessionsQuestion_.ask(
        {saved.error(), retrying, unagreedRunningTabs_, unagreedUnsavedDocuments_, lost},
        answerOf(Asking::sessions, &MainWindow::onSessionsAnswer));
    return false;
}

void MainWindow::onCloseWindowAnswer(bool agreed) {
    if (!agreed)
        return;
    closeAgreed_ = true;
    // Not from inside the question's own button handler; the idle goes
    // with the window should it close first.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &MainWindow::close));
}

void MainWindow::onSessionsAnswer(bool closeAnyway) {
    closeOnceSaved_.disconnect();
    if (!closeAnyway) {
        // Kept open: the next close asks about running commands again.
        closeAgreed_ = false;
        closingForSystem_ = false;
        unagreedRunningTabs_ = unagreedUnsavedDocuments_ = 0;
        return;
    }
    VRLog::error("Window closed without the sessions saved, as the user chose");
    sessionsLossAgreed_ = true;
    Glib::signal_idle().connect_once(sigc::track_obj([this] { close(); }, *this));
}

std::function<void(bool)> MainWindow::answerOf(Asking kind, void (MainWindow::*take)(bool)) {
    asking_ = kind;
    sigc::slot<void(bool)> answer = sigc::track_obj(
        [this, asked = ++questionsAsked_, take](bool yes) {
            if (asked != questionsAsked_ || asking_ == Asking::nothing)
                return;
            asking_ = Asking::nothing;
            (this->*take)(yes);
        },
        *this);
    return [answer](bool yes) mutable { answer(yes); };
}

void MainWindow::putAwayQuestion() {
    const Asking up = std::exchange(asking_, Asking::nothing);
    if (up == Asking::closeWindow && closeQuestion_.dismiss)
        closeQuestion_.dismiss();
    if (up == Asking::sessions && sessionsQuestion_.dismiss)
        sessionsQuestion_.dismiss();
}

void MainWindow::closeForSystem() {
    // Closing already: nothing is left to ask or save.
    if (!get_visible())
        return;
    if (std::exchange(closingForSystem_, true) && asking_ == Asking::sessions) {
        VRLog::error("Window closed without the sessions saved, as the system asked again");
        closeOnceSaved_.disconnect();
        sessionsLossAgreed_ = true;
        putAwayQuestion();
    }
    // What documents hold is written now.
    const int unsaved = shell_->sessionManager().flushDocumentsBeforeQuit();
    if (!closeAgreed_) {
        // Nobody is there to answer for the commands still running; should
        // the sessions fail to save, their question names these too, in
        // place of any "Close Window?" up now.
        unagreedRunningTabs_ = WindowCommands::runningTabCount(*shell_);
        unagreedUnsavedDocuments_ = unsaved;
        if (asking_ == Asking::closeWindow)
            putAwayQuestion();
        closeAgreed_ = true;
    }
    close();
}

void MainWindow::saveFrame() {
    // The default size is the unmaximized size GTK keeps up to date.
    int width = 0;
    int height = 0;
    get_default_size(width, height);
    WindowFrame{width, height, is_maximized()}.save();
}

} // namespace vantorel
