// The main window's alerts, sheets, open panel and terminal focus, as the
// menu handlers ask for them.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/WindowPresenter.h"
#include "core/shell/QuitConfirmation.h"
#include "core/shell/ShellState.h"

#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantorel {

class MenuActionHandlers;

class MainWindowPresenter : public WindowPresenter {
  public:
    // The window's sheet flags follow the sheets shown here; the
    // acknowledgement sheet appears when the window raises its flag.
    MainWindowPresenter(Gtk::Window& window, ShellState& state);
    ~MainWindowPresenter() override;

    // The handlers whose confirmation actions the alerts run.
    void setHandlers(MenuActionHandlers* handlers) { handlers_ = handlers; }
    // Focuses the active tab's terminal (delayed by the callee); set by the
    // window's root view.
    void setFocusTerminal(std::function<void()> focus) { focusTerminal_ = std::move(focus); }
    // The help sheet's content; a list of the commands and keys until set.
    void setHelpViewFactory(std::function<Gtk::Widget*()> factory) {
        helpFactory_ = std::move(factory);
    }

    // The acknowledgement sheet; accepting stores the default and lowers the flag.
    void presentAlphaDisclaimer();

    void presentCloseSessionConfirm() override;
    void presentCloseAllConfirm() override;
    void presentAbout() override;
    void presentHelp() override;
    void presentSettings() override;
    void presentOpenPanel(const std::string& startDirectory,
                          std::function<void(std::vector<std::string>)> onChosen) override;
    void focusActiveTerminal() override;
    // The two questions before the window closes, one at a time: each
    // later calls answered(true) once the user took its destructive button,
    // answered(false) as soon as it went otherwise (Cancel, Escape,
    // dismissed). "Close Window?" counts the busy tabs and unsaved
    // documents; "Sessions Not Saved" gives the reason, whether later tries
    // go on, and what else closing loses.
    void presentCloseWindowConfirm(int runningTabs, int unsavedDocuments,
                                   std::function<void(bool)> answered);
    void dismissCloseWindowConfirm();
    void presentUnsavedSessionsConfirm(const QuitConfirmation::Loss& loss,
                                       std::function<void(bool)> answered);
    void dismissUnsavedSessionsConfirm();

    static constexpr const char* kAboutTitle = "About Vantorel";
    static constexpr const char* kHelpTitle = "Vantorel Help";
    static constexpr const char* kSettingsTitle = "Settings";

  private:
    // Shows a sheet, one at a time per kind, and raises its flag (when it
    // has one); closing it lowers the flag, hands the keyboard back to the
    // active tab and deletes the window.
    void show(std::optional<ShellState::Sheet> kind, Gtk::Window*& slot, Gtk::Window* sheet);
    // A confirmation in slot whose every way of going reaches answered once.
    void presentQuestion(Gtk::Window*& slot, const char* title, const std::string& message,
                         const char* button, std::function<void(bool)> answered);

    Gtk::Window& window_;
    ShellState& state_;
    MenuActionHandlers* handlers_ = nullptr;
    std::function<void()> focusTerminal_;
    std::function<Gtk::Widget*()> helpFactory_;
    Gtk::Window* closeSessionSheet_ = nullptr;
    Gtk::Window* closeAllSheet_ = nullptr;
    Gtk::Window* aboutSheet_ = nullptr;
    Gtk::Window* helpSheet_ = nullptr;
    Gtk::Window* settingsWindow_ = nullptr;
    Gtk::Window* disclaimerSheet_ = nullptr;
    Gtk::Window* closeWindowSheet_ = nullptr;
    Gtk::Window* unsavedSessionsSheet_ = nullptr;
    Glib::RefPtr<Gtk::FileChooserNative> openPanel_; // the latest one; replaced on reopen
    ConnectionHolder connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
