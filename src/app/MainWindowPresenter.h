// The main window's alerts, sheets, open panel and terminal focus, as the
// menu handlers ask for them.
#pragma once

#include "core/WindowPresenter.h"

#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

#include <functional>

namespace vantorel {

class MenuActionHandlers;

class MainWindowPresenter : public WindowPresenter {
  public:
    explicit MainWindowPresenter(Gtk::Window& window);
    ~MainWindowPresenter() override;

    // The handlers whose confirmation actions the alerts run.
    void setHandlers(MenuActionHandlers* handlers) { handlers_ = handlers; }
    // Focuses the active tab's terminal; set by the window's root view.
    void setFocusTerminal(std::function<void()> focus) { focusTerminal_ = std::move(focus); }
    // The help sheet's content; a list of the commands and keys until set.
    void setHelpViewFactory(std::function<Gtk::Widget*()> factory) {
        helpFactory_ = std::move(factory);
    }

    // Shows the acknowledgement sheet until the user has accepted it once.
    void presentAlphaDisclaimerIfNeeded();

    void presentCloseSessionConfirm() override;
    void presentCloseAllConfirm() override;
    void presentAbout() override;
    void presentHelp() override;
    void presentOpenPanel(const std::string& startDirectory,
                          std::function<void(std::vector<std::string>)> onChosen) override;
    void focusActiveTerminal() override;

    static constexpr const char* kAboutTitle = "About Vantorel";
    static constexpr const char* kHelpTitle = "Vantorel Help";
    // The active tab may change just before; its terminal is focused after this.
    static constexpr unsigned kFocusDelayMs = 150;

  private:
    // Shows a sheet, one at a time per kind; it is deleted when it closes.
    void show(Gtk::Window*& slot, Gtk::Window* sheet);

    Gtk::Window& window_;
    MenuActionHandlers* handlers_ = nullptr;
    std::function<void()> focusTerminal_;
    std::function<Gtk::Widget*()> helpFactory_;
    Gtk::Window* closeSessionSheet_ = nullptr;
    Gtk::Window* closeAllSheet_ = nullptr;
    Gtk::Window* aboutSheet_ = nullptr;
    Gtk::Window* helpSheet_ = nullptr;
    Gtk::Window* disclaimerSheet_ = nullptr;
    Glib::RefPtr<Gtk::FileChooserNative> openPanel_; // the latest one; replaced on reopen
    sigc::connection focusTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
