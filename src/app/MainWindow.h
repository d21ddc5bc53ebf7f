// The application's main window: its own slim title area over the root view.
#pragma once

#include "app/AppShell.h"
#include "core/MenuCommands.h"
#include "core/shell/QuitConfirmation.h"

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

    // The questions before the window closes. ask shows one and later calls
    // answered(true) once the user agrees, answered(false) once it went
    // otherwise; dismiss puts it away unanswered. The window shows one
    // question at a time: a user's close asks "Close Window?" first and
    // about the sessions only once that is agreed. Without ask the window
    // closes at once.
    template <typename... Asked> struct Question {
        std::function<void(Asked..., std::function<void(bool)> answered)> ask;
        std::function<void()> dismiss;
    };
    // "Close Window?" while tabs run commands or documents hold text their
    // files could not take; the window closes once the user agrees.
    using CloseQuestion = Question<int /*runningTabs*/, int /*unsavedDocuments*/>;
    void setCloseQuestion(CloseQuestion question) { closeQuestion_ = std::move(question); }
    // "Sessions Not Saved" when the sessions cannot be saved as the window
    // closes; dismissed when a later try saved them, and the window closes.
    using SessionsQuestion = Question<const QuitConfirmation::Loss&>;
    void setSessionsQuestion(SessionsQuestion question) { sessionsQuestion_ = std::move(question); }

    // The system asks the app to end (SIGTERM, logout): no question about
    // running commands, but documents and sessions are saved as at every
    // close. When the sessions cannot be saved, their question also names
    // the commands and documents closing ends or drops, in place of a
    // "Close Window?" that was up. Asked again while the sessions still
    // cannot be saved, the window goes without them.
    void closeForSystem();

  private:
    enum class Asking { nothing, closeWindow, sessions };

    bool onCloseRequest();
    void saveFrame();
    // Saves the sessions; when that fails, asks, and keeps the window until
    // the user agrees or a later try works. False while it waits.
    bool sessionsSavedOrLossAgreed();
    // Marks the question of kind as the one up; the answer returned reaches
    // take only while that question is still the one up.
    std::function<void(bool)> answerOf(Asking kind, void (MainWindow::*take)(bool));
    void onCloseWindowAnswer(bool agreed);
    void onSessionsAnswer(bool closeAnyway);
    // Puts the question up away; its answer no longer counts.
    void putAwayQuestion();

    AppShell* shell_;
    CloseQuestion closeQuestion_;
    bool closeAgreed_ = false;
    SessionsQuestion sessionsQuestion_;
    bool sessionsLossAgreed_ = false;
    bool closingForSystem_ = false;
    sigc::connection closeOnceSaved_;
    Asking asking_ = Asking::nothing;
    unsigned questionsAsked_ = 0;
    // What a close nobody agreed to ends or drops besides the sessions.
    int unagreedRunningTabs_ = 0;
    int unagreedUnsavedDocuments_ = 0;
};

} // namespace vantorel
