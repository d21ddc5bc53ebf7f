// Sheets and alerts of the main window.
#include "app/MainWindowPresenter.h"

#include "base/VRLog.h"
#include "core/MenuActionHandlers.h"
#include "core/MenuCommands.h"
#include "platform/ChosenFiles.h"
#include "platform/UserDefaults.h"
#include "ui/sheets/AboutView.h"
#include "ui/sheets/AlphaDisclaimerView.h"
#include "ui/sheets/ConfirmationSheet.h"
#include "ui/sheets/SettingsView.h"

#include <glibmm/main.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

namespace vantorel {

// Whenever the state marks the acknowledgement sheet as shown, the presenter puts it up;
// presentAlphaDisclaimer returns at once if one is already up, so raising the flag again adds no
// second sheet.
MainWindowPresenter::MainWindowPresenter(Gtk::Window& window, ShellState& state)
    : window_(window), state_(state) {
    connections_ +=
        state_.signalSheetChanged().connect([this](ShellState::Sheet sheet, bool shown) {
            if (sheet == ShellState::Sheet::alphaDisclaimer && shown)
                presentAlphaDisclaimer();
        });
}

MainWindowPresenter::~MainWindowPresenter() = default;

// Records the sheet in its slot and, when a kind is given, marks that sheet presented in the
// state. The hide handler clears the slot only while it still holds this very sheet, so a newer
// sheet in the same slot is left alone. Either way, the sheet is deleted on the next idle.
void MainWindowPresenter::show(std::optional<ShellState::Sheet> kind, Gtk::Window*& slot,
                               Gtk::Window* sheet) {
    slot = sheet;
    if (kind)
        state_.setPresented(*kind, true);
    // Stays unexpired only while alive_ holds its bool; once it expires, the hide handler leaves
    // the slot, state and focus alone and only deletes the sheet.
    std::weak_ptr<bool> alive = alive_;
    Gtk::Window** where = &slot;
    sheet->signal_hide().connect([this, kind, sheet, where, alive] {
        if (!alive.expired() && *where == sheet) {
            *where = nullptr;
            if (kind)
                state_.setPresented(*kind, false);
            focusActiveTerminal();
        }
        // Not inside its own signal: the window is deleted once it is done.
        Glib::signal_idle().connect_once([sheet] { delete sheet; });
    });
    // Both the slot and the state are set before the sheet is presented.
    sheet->present();
}

void MainWindowPresenter::presentCloseSessionConfirm() {
    // A second request raises the sheet already up instead of stacking another.
    if (closeSessionSheet_)
        return closeSessionSheet_->present();
    show(ShellState::Sheet::closeSessionConfirm, closeSessionSheet_,
         new ConfirmationSheet(window_, MenuActionHandlers::kCloseSessionTitle,
                               MenuActionHandlers::kCloseSessionMessage, "Close", [this] {
                                   // Until setHandlers is called, handlers_ is null and confirming
                                   // does nothing.
                                   if (handlers_)
                                       handlers_->confirmCloseSession();
                               }));
}

void MainWindowPresenter::presentCloseAllConfirm() {
    if (closeAllSheet_)
        return closeAllSheet_->present();
    // The message is taken once, when the sheet opens; without handlers it is empty.
    const std::string message = handlers_ ? handlers_->closeAllMessage() : std::string();
    show(ShellState::Sheet::closeAllConfirm, closeAllSheet_,
         new ConfirmationSheet(window_, MenuActionHandlers::kCloseAllTitle, message, "Close All",
                               [this] {
                                   if (handlers_)
                                       handlers_->confirmCloseAll();
                               }));
}

void MainWindowPresenter::presentCloseWindowConfirm(int runningTabs, int unsavedDocuments,
                                                    std::function<void(bool)> answered) {
    // Question sheets are not tagged in the state: presentQuestion shows them with no kind.
    presentQuestion(closeWindowSheet_, QuitConfirmation::kTitle,
                    QuitConfirmation::message(runningTabs, unsavedDocuments),
                    QuitConfirmation::kButton, std::move(answered));
}

void MainWindowPresenter::dismissCloseWindowConfirm() {
    // Closing hides the sheet, and its hide handler then answers false; MainWindow has already put
    // the question away, so it ignores that answer.
    if (closeWindowSheet_)
        closeWindowSheet_->close();
}

void MainWindowPresenter::presentUnsavedSessionsConfirm(const QuitConfirmation::Loss& loss,
                                                        std::function<void(bool)> answered) {
    presentQuestion(unsavedSessionsSheet_, QuitConfirmation::kUnsavedSessionsTitle,
                    QuitConfirmation::unsavedSessionsMessage(loss),
                    QuitConfirmation::kUnsavedSessionsButton, std::move(answered));
}

void MainWindowPresenter::dismissUnsavedSessionsConfirm() {
    if (unsavedSessionsSheet_)
        unsavedSessionsSheet_->close();
}

void MainWindowPresenter::presentQuestion(Gtk::Window*& slot, const char* title,
                                          const std::string& message, const char* button,
                                          std::function<void(bool)> answered) {
    // While a question is up in this slot, a new call only raises it, and the new answered
    // callback is dropped unused.
    if (slot)
        return slot->present();
    // What the user was asked, for a report of how the app ended.
    VRLog::info(std::string("Asked \"") + title + "\": " + message);
    // Shared so the confirm button and the hide handler call the same callback.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(answered));
    auto* sheet =
        new ConfirmationSheet(window_, title, message, button, [shared] { (*shared)(true); });
    // Connected ahead of show()'s own: the answer comes before the keyboard
    // goes back to the window, and before anything can ask again.
    sheet->signal_hide().connect([sheet, shared] {
        // A confirmed sheet has already answered true through its button. Any other hide,
        // including a dismiss, answers false.
        if (!sheet->confirmed())
            (*shared)(false);
    });
    // Connected after the handler above, so the slot is cleared and focus returns only after the
    // answer is given.
    show(std::nullopt, slot, sheet);
}

void MainWindowPresenter::presentAbout() {
    if (aboutSheet_)
        return aboutSheet_->present();
    auto* sheet = new SheetWindow(window_, kAboutTitle, true);
    sheet->set_child(*Gtk::make_managed<AboutView>());
    show(ShellState::Sheet::about, aboutSheet_, sheet);
}

void MainWindowPresenter::presentHelp() {
    if (helpSheet_)
        return helpSheet_->present();
    auto* sheet = new SheetWindow(window_, kHelpTitle, true);
    // A factory, when set, supplies the content. Otherwise a two-column grid lists each command's
    // title beside its keys.
    if (helpFactory_) {
        sheet->set_child(*helpFactory_());
    } else {
        auto* grid = Gtk::make_managed<Gtk::Grid>();
        grid->set_margin(24);
        grid->set_row_spacing(6);
        grid->set_column_spacing(24);
        int row = 0;
        for (const auto& command : MenuCommands::all()) {
            // Commands without an accelerator get no row; row advances only after a pair of labels
            // is attached, so no gaps are left.
            if (command.accelerator.empty())
                continue;
            auto* title = Gtk::make_managed<Gtk::Label>(command.title);
            title->set_xalign(0);
            auto* keys = Gtk::make_managed<Gtk::Label>(MenuCommands::keyText(command.accelerator));
            keys->set_xalign(0);
            keys->add_css_class("vr-settings-value");
            grid->attach(*title, 0, row);
            grid->attach(*keys, 1, row++);
        }
        sheet->set_child(*grid);
    }
    show(ShellState::Sheet::help, helpSheet_, sheet);
}

void MainWindowPresenter::presentSettings() {
    if (settingsWindow_)
        return settingsWindow_->present();
    // A window beside the main one, not a sheet over it: its buttons open
    // tabs there, which stay usable while it is open.
    auto* window = new SheetWindow(window_, kSettingsTitle, true);
    // Non-modal, so the main window stays usable while settings are open.
    window->set_modal(false);
    window->set_child(*Gtk::make_managed<SettingsView>());
    show(std::nullopt, settingsWindow_, window);
}

void MainWindowPresenter::presentAlphaDisclaimer() {
    // Unlike the other sheets, a repeat request does not raise the one already up.
    if (disclaimerSheet_)
        return;
    auto* sheet = new SheetWindow(window_, AlphaDisclaimerView::kTitle, false);
    sheet->set_child(*Gtk::make_managed<AlphaDisclaimerView>([sheet] {
        // Acceptance is stored before the sheet finishes.
        UserDefaults::setBool(UserDefaults::kAlphaDisclaimerAccepted, true);
        sheet->finish();
    }));
    show(ShellState::Sheet::alphaDisclaimer, disclaimerSheet_, sheet);
}

void MainWindowPresenter::presentOpenPanel(const std::string& startDirectory,
                                           std::function<void(std::vector<std::string>)> onChosen) {
    // Each call makes a new chooser held in openPanel_, replacing any earlier one.
    openPanel_ = Gtk::FileChooserNative::create("Open File", window_,
                                                Gtk::FileChooser::Action::OPEN, "Open", "Cancel");
    openPanel_->set_select_multiple(true);
    // An empty start directory leaves the chooser's own default folder.
    if (!startDirectory.empty())
        openPanel_->set_current_folder(Gio::File::create_for_path(startDirectory));
    auto* panel = openPanel_.get();
    std::weak_ptr<bool> alive = alive_;
    panel->signal_response().connect(
        [this, alive, panel, onChosen = std::move(onChosen)](int response) {
            // Focus goes back after every response, cancel included, but only while the presenter
            // lives; onChosen runs only on accept.
            if (!alive.expired())
                focusActiveTerminal();
            if (response != Gtk::ResponseType::ACCEPT)
                return;
            onChosen(ChosenFiles::localPaths(panel->get_files()));
        });
    panel->show();
}

void MainWindowPresenter::focusActiveTerminal() {
    // With no focus callback set, this does nothing.
    if (focusTerminal_)
        focusTerminal_();
}

} // namespace vantorel
