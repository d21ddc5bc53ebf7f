// Menu action enablement from the main window's state.
#include "app/MenuActionStates.h"

#include "app/AppShell.h"
#include "app/WindowCommands.h"

#include <giomm/simpleaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/textview.h>

namespace vantorel {

// Caches the window's application once; if the window has none yet, every later update returns at
// once. The swallowing controller is installed here, only once per object.
MenuActionStates::MenuActionStates(Gtk::Window& window, AppShell& shell)
    : window_(window), shell_(shell), application_(window.get_application()) {
    connections_ += window_.property_focus_widget().signal_changed().connect([this] { update(); });
    swallowKeysOfDisabledCommands();
}

MenuAvailability::Context MenuActionStates::context() const {
    MenuAvailability::Context c;
    auto& manager = shell_.sessionManager();
    // Front tab and Claude detection are filled only when there is an active session with an
    // active tab; otherwise they keep the context's defaults.
    c.hasSession = !manager.sessions().empty();
    if (const auto& session = manager.activeSession()) {
        if (const auto tab = manager.activeTab(*session)) {
            c.front = tab->kind.kase;
            c.claudeDetected = tab->isClaudeDetected;
        }
    }
    if (auto* text = WindowCommands::activeDocumentText(shell_))
        c.documentTakesEdits = text->get_editable();
    c.textFocus = WindowCommands::textFocus(window_);
    return c;
}

void MenuActionStates::update() {
    // The window tears its widgets down before this object goes; focus
    // moves on the way out mean nothing.
    if (!application_ || shell_.get_root() != &window_)
        return;
    // The watches are moved on every call, before the comparison, because focus can pass between
    // text fields without changing the context.
    followEditability();
    const auto now = context();
    // The first call always applies, since applied_ starts empty; later calls touch no action
    // while nothing changed.
    if (applied_ == now)
        return;
    applied_ = now;
    // A command whose action is not registered, or is not a SimpleAction, is left as it is.
    for (const auto& command : MenuCommands::all())
        if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(
                application_->lookup_action(command.action)))
            action->set_enabled(MenuAvailability::canAct(command, now));
}

void MenuActionStates::followEditability() {
    // Clearing first keeps only the current widgets watched, so repeated updates do not pile up
    // handlers.
    editability_.clear();
    const auto watch = [this](Gtk::Widget* widget) {
        if (widget)
            editability_ +=
                Glib::PropertyProxy<bool>(widget, "editable").signal_changed().connect([this] {
                    update();
                });
    };
    // The focused widget is watched only when it is a mapped text field; the document's text is
    // watched whatever has focus.
    if (auto* focus = window_.get_focus();
        focus && WindowCommands::textFocus(window_) != MenuAvailability::TextFocus::none)
        watch(focus);
    watch(WindowCommands::activeDocumentText(shell_));
}

void MenuActionStates::swallowKeysOfDisabledCommands() {
    auto controller = Gtk::ShortcutController::create();
    // Below the window's own shortcuts, which run an enabled command first,
    // and ahead of the terminal.
    controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    for (const auto& command : MenuCommands::all()) {
        // Each command's extra accelerators, plus its main one when set, all get a swallowing
        // shortcut.
        std::vector<std::string> keys = command.moreAccelerators;
        if (!command.accelerator.empty())
            keys.push_back(command.accelerator);
        const std::string name = command.action;
        for (const auto& key : keys) {
            // Found through the widget: the controller may outlive this object.
            auto swallow =
                Gtk::CallbackAction::create([name](Gtk::Widget& widget, const Glib::VariantBase&) {
                    auto* window = dynamic_cast<Gtk::Window*>(widget.get_root());
                    const auto app = window ? window->get_application() : nullptr;
                    const auto action = app ? app->lookup_action(name) : nullptr;
                    // True marks the key as handled, which stops it here; a missing or enabled
                    // action returns false and lets the key go on.
                    return action && !action->get_enabled();
                });
            controller->add_shortcut(
                Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(key), swallow));
        }
    }
    shell_.add_controller(controller);
}

} // namespace vantorel
