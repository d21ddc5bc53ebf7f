// Confirmation sheet layout.
#include "ui/sheets/ConfirmationSheet.h"

#include "core/PathText.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace vantorel {

ConfirmationSheet::ConfirmationSheet(Gtk::Window& parent, const Glib::ustring& title,
                                     const Glib::ustring& message,
                                     const Glib::ustring& destructiveLabel,
                                     std::function<void()> onConfirm)
    : SheetWindow(parent, title, true) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    box->set_margin(20);
    auto* heading = Gtk::make_managed<Gtk::Label>(title);
    heading->add_css_class("title-3");
    box->append(*heading);
    // A reason may name a path (a store that cannot be saved): shortened and
    // set apart here, as the notices show it.
    auto* text = Gtk::make_managed<Gtk::Label>(textOnScreen(message.raw()));
    text->set_wrap(true);
    text->set_max_width_chars(48);
    box->append(*text);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->set_halign(Gtk::Align::END);
    auto* cancel = Gtk::make_managed<Gtk::Button>("Cancel");
    cancel->signal_clicked().connect([this] { close(); });
    auto* confirm = Gtk::make_managed<Gtk::Button>(destructiveLabel);
    confirm->add_css_class("destructive-action");
    confirm->signal_clicked().connect([this, onConfirm = std::move(onConfirm)] {
        confirmed_ = true;
        close();
        if (onConfirm)
            onConfirm();
    });
    buttons->append(*cancel);
    buttons->append(*confirm);
    box->append(*buttons);
    set_child(*box);
    // Return must never destroy by accident: Cancel holds the focus.
    set_default_widget(*cancel);
    cancel->grab_focus();
}

} // namespace vantorel
