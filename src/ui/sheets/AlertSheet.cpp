// Alert sheet layout and its answer-once rule.
#include "ui/sheets/AlertSheet.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace vantorel {

// Passes dismissible as true, so Escape closes the sheet through close(), which reaches the
// close-request handler below and runs onDismiss_.
AlertSheet::AlertSheet(Gtk::Window& parent, const Glib::ustring& title,
                       const Glib::ustring& message, std::vector<Answer> answers,
                       std::function<void()> onDismiss)
    : SheetWindow(parent, title, true), onDismiss_(std::move(onDismiss)) {
    // Closing only hides: the owner deletes the sheet once no handler of it
    // is running any more.
    set_hide_on_close(true);
    add_css_class("vr-alert-sheet");
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    box->set_margin(20);
    auto* heading = Gtk::make_managed<Gtk::Label>(title);
    heading->add_css_class("title-3");
    box->append(*heading);
    auto* text = Gtk::make_managed<Gtk::Label>(message);
    text->set_wrap(true);
    text->set_max_width_chars(48);
    box->append(*text);

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->set_halign(Gtk::Align::END);
    Gtk::Button* focus = nullptr;
    // Buttons follow the answers' order. The first answer that is not destructive, whether plain
    // or cancel, becomes the default and takes focus; with {Delete destructive, Keep plain}, Keep
    // gets Return.
    for (auto& a : answers) {
        auto* button = Gtk::make_managed<Gtk::Button>(a.label);
        if (a.role == Role::destructive)
            button->add_css_class("destructive-action");
        else if (!focus)
            focus = button; // Return must never answer destructively
        // Each action is moved into its own button's closure, so the answers vector is left
        // holding empty actions.
        button->signal_clicked().connect([this, action = std::move(a.action)] { answer(action); });
        row->append(*button);
    }
    box->append(*row);
    set_child(*box);

    // Connected before the default handler and returning false, so closing still goes on and only
    // hides. The answered_ flag keeps onDismiss_ from running after an answer or a withdraw.
    signal_close_request().connect(
        [this] {
            if (!answered_) {
                answered_ = true;
                if (onDismiss_)
                    onDismiss_();
            }
            return false;
        },
        false);
    if (focus) {
        set_default_widget(*focus);
        focus->grab_focus();
    }
}

// Sets answered_ before hiding and before the action runs, so a second click or a close during the
// action does nothing.
void AlertSheet::answer(const std::function<void()>& action) {
    if (answered_)
        return;
    answered_ = true;
    hide();
    if (action)
        action();
}

// Marks the sheet answered so that no later click or close request runs an action or onDismiss_.
void AlertSheet::withdraw() {
    answered_ = true;
    hide();
}

} // namespace vantorel
