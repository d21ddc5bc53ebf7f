// The typed removal confirmation over the MCP configuration page.
#include "ui/mcp/MCPDeleteOverlay.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/gestureclick.h>

namespace vantorel {

using namespace MCPViewStyle;

// The overlay fills the page over a half-transparent backdrop. The field writes into the
// confirmation, and every confirmation change comes back through update(), so the confirmation
// holds all the state.
MCPDeleteOverlay::MCPDeleteOverlay(MCPDeleteConfirmation& confirmation, MCPServerRegistry& registry)
    : Gtk::Box(Gtk::Orientation::VERTICAL), confirmation_(confirmation), registry_(registry) {
    set_name("mcp-delete-overlay");
    paint(*this, "background-color: rgba(0,0,0,0.5);");
    set_hexpand(true);
    set_vexpand(true);
    build();

    // A click on the dimmed area closes; one on the dialog does not.
    auto click = Gtk::GestureClick::create();
    // pick() returns the overlay itself only for the dimmed backdrop; a click on any part of the
    // dialog returns a child.
    click->signal_released().connect([this](int, double x, double y) {
        if (pick(x, y) == this)
            confirmation_.dismiss();
    });
    add_controller(click);

    // update() writes the text back only when it differs, so this handler does not feed the same
    // text round again.
    field_.signal_changed().connect([this] { confirmation_.setConfirmText(field_.get_text()); });
    connections_ += confirmation_.signalChanged().connect([this] { update(); });
    // Sets visibility from the confirmation's current state before any change arrives.
    update();
}

void MCPDeleteOverlay::build() {
    dialog_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 16);
    dialog_->set_margin(28);

    auto* warning = symbol("exclamationmark.triangle.fill", 28, &VR::error);
    dialog_->append(*warning);
    title_.set_halign(Gtk::Align::CENTER);
    paint(title_, "font-size: 15px; font-weight: 600; color: " + css(&VR::text0) + ";");
    dialog_->append(title_);

    auto* explain = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    auto* line1 = label("This will remove the server from ~/.claude.json", {11}, &VR::text2);
    auto* line2 = label("A backup will be created before any changes.", {11}, &VR::text3);
    line1->set_halign(Gtk::Align::CENTER);
    line2->set_halign(Gtk::Align::CENTER);
    explain->append(*line1);
    explain->append(*line2);
    dialog_->append(*explain);

    auto* confirm = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    auto* prompt = label("Type DELETE to confirm", {10, 500}, &VR::text2);
    prompt->set_halign(Gtk::Align::CENTER);
    confirm->append(*prompt);
    field_.set_has_frame(false);
    field_.set_alignment(0.5);
    field_.set_size_request(160, -1);
    field_.set_halign(Gtk::Align::CENTER);
    field_.set_name("mcp-delete-field");
    confirm->append(field_);
    dialog_->append(*confirm);

    error_.set_wrap(true);
    error_.set_margin_start(8);
    error_.set_margin_end(8);
    error_.set_halign(Gtk::Align::CENTER);
    paint(error_, "font-size: 10px; color: " + css(&VR::error) + ";");
    dialog_->append(error_);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    buttons->set_halign(Gtk::Align::CENTER);
    cancel_ = textButton("Cancel", {11, 500}, &VR::text2, css(&VR::overlay6), 6, 6, 16,
                         [this] { confirmation_.dismiss(); });
    cancel_->set_name("mcp-delete-cancel");
    buttons->append(*cancel_);
    remove_ = Gtk::make_managed<Gtk::Button>(kRemoveLabel);
    remove_->add_css_class("flat");
    remove_->set_name("mcp-delete-remove");
    // perform gets the removal step as a function: the registry removes the server by id and calls
    // done when it ends.
    remove_->signal_clicked().connect([this] {
        confirmation_.perform(
            [this](const std::string& id, MCPDeleteConfirmation::RemoveDone done) {
                return registry_.removeServer(id, std::move(done));
            });
    });
    buttons->append(*remove_);
    dialog_->append(*buttons);
    auto* framed = themedPanel(*dialog_, ThemeColor::member(&VR::bg1),
                               ThemeColor::member(&VR::borderElevated), 12, 0.5);
    framed->set_halign(Gtk::Align::CENTER);
    framed->set_valign(Gtk::Align::CENTER);
    framed->set_vexpand(true);
    paint(*framed, "box-shadow: 0 0 20px rgba(0,0,0,0.3); border-radius: 12px;");
    append(*framed);
}

void MCPDeleteOverlay::update() {
    // True only on the change from closed to open, so focus is taken once, not on every keystroke.
    const bool opening = confirmation_.isOpen() && !wasOpen_;
    wasOpen_ = confirmation_.isOpen();
    set_visible(confirmation_.isOpen());
    if (!confirmation_.isOpen())
        return;
    // target() is dereferenced only after the isOpen check above.
    title_.set_text("Remove " + MCPShownText::name(confirmation_.target()->name) + "?");
    if (std::string(field_.get_text()) != confirmation_.confirmText())
        field_.set_text(confirmation_.confirmText());
    const bool armed = confirmation_.isArmed();
    // While the removal runs the dialog stays as it was typed, waiting for
    // the outcome: nothing can be changed, cancelled or pressed twice.
    const bool removing = confirmation_.isRemoving();
    field_.set_editable(!removing);
    cancel_->set_sensitive(!removing);
    remove_->set_label(removing ? kRemovingLabel : kRemoveLabel);
    // The toolkit's focus ring would cover the border, and with it the
    // armed state, just while the user types; the caret shows the focus.
    paint(field_, "font-family: monospace; font-size: 13px; font-weight: 500; color: " +
                      css(&VR::text0) + "; padding: 8px 12px; background-color: " + css(&VR::bg0) +
                      "; border-radius: 6px; outline-style: none; box-shadow: none; "
                      "border: 0.5px solid " +
                      (armed ? css(&VR::error, 0.5) : css(&VR::borderDefault)) + ";");
    // Pressing needs the typed word, and no removal already running.
    remove_->set_sensitive(armed && !removing);
    paint(*remove_, std::string("font-size: 11px; font-weight: 600; padding: 6px 16px; ") +
                        "border-radius: 6px; border: none; min-height: 0; color: " +
                        (armed ? std::string("white") : css(&VR::text3)) +
                        "; background: " + (armed ? css(&VR::error) : css(&VR::error, 0.2)) + ";");
    // value_or("") gives empty text when there is no error; the label is hidden in that case too.
    error_.set_visible(confirmation_.error().has_value());
    error_.set_text(MCPShownText::message(confirmation_.error().value_or("")));
    // The dialog asks for a word: the keyboard goes where it is typed.
    if (opening)
        field_.grab_focus();
}

} // namespace vantorel
