// Modal sheet windows and the style sheet they share.
#include "ui/sheets/SheetWindow.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {
// Sizes are CSS pixels taken from the sheets' layouts.
constexpr const char* kSheetCss = R"(
.vr-sheet-title { font-size: 20px; font-weight: bold; }
.vr-sheet-version { font-size: 13px; opacity: 0.7; }
.vr-sheet-description { font-size: 12px; opacity: 0.7; }
.vr-sheet-disclaimer { font-size: 10px; opacity: 0.5; }
.vr-sheet-credit { font-size: 11px; opacity: 0.7; }
.vr-sheet-link { font-size: 11px; font-weight: 500; }
.vr-sheet-small-link { font-size: 10px; }
.vr-alpha-icon { color: #ff9500; }
.vr-alpha-title { font-size: 22px; font-weight: bold; }
.vr-alpha-rows { font-size: 13px; opacity: 0.7; }
.vr-alpha-bullet { opacity: 0.5; }
.vr-alpha-consent { font-size: 11px; opacity: 0.5; }
.vr-alpha-accept { font-size: 14px; font-weight: 600; padding-top: 8px; padding-bottom: 8px; }
.vr-settings-value { font-family: monospace; opacity: 0.7; }
.vr-settings-caption { font-size: 11px; opacity: 0.5; }
.vr-settings-heading { font-weight: bold; }
)";
} // namespace

void installSheetStyles() {
    static bool installed = false;
    if (installed)
        return;
    auto display = Gdk::Display::get_default();
    if (!display)
        return;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(kSheetCss);
    Gtk::StyleContext::add_provider_for_display(display, provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    installed = true;
}

SheetWindow::SheetWindow(Gtk::Window& parent, const Glib::ustring& title, bool dismissible) {
    installSheetStyles();
    set_title(title);
    set_transient_for(parent);
    set_modal(true);
    set_destroy_with_parent(true);
    set_resizable(false);
    // Closing only hides: the presenter deletes the window once it is hidden,
    // so nothing holds a pointer to a window GTK destroyed behind its back.
    set_hide_on_close(true);
    if (dismissible) {
        auto keys = Gtk::EventControllerKey::create();
        keys->signal_key_pressed().connect(
            [this](guint keyval, guint, Gdk::ModifierType) {
                if (keyval != GDK_KEY_Escape)
                    return false;
                close();
                return true;
            },
            false);
        add_controller(keys);
    } else {
        // The window manager's close button must not get around the sheet.
        signal_close_request().connect([this] { return !finishing_; }, false);
    }
}

void SheetWindow::finish() {
    finishing_ = true;
    close();
}

} // namespace vantorel
