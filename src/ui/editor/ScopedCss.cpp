// Per-view style rules.
#include "ui/editor/ScopedCss.h"

#include <gdkmm/display.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

ScopedCss::ScopedCss(Gtk::Widget& widget, const std::string& rules) {
    // The counter grows with each instance, so no two instances give their widget the same class.
    static unsigned counter = 0;
    const std::string cssClass = "vr-scoped-" + std::to_string(++counter);
    widget.add_css_class(cssClass);
    std::string text;
    // Each '&' becomes the class selector: with counter 3, "& textview" reads ".vr-scoped-3
    // textview".
    for (char c : rules)
        text += c == '&' ? "." + cssClass : std::string(1, c);
    provider_ = Gtk::CssProvider::create();
    provider_->load_from_data(text);
    if (auto display = Gdk::Display::get_default())
        Gtk::StyleContext::add_provider_for_display(display, provider_,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

ScopedCss::~ScopedCss() {
    // The provider added in the constructor is taken off the default display, so its rules end
    // with this object.
    if (auto display = Gdk::Display::get_default())
        Gtk::StyleContext::remove_provider_for_display(display, provider_);
}

} // namespace vantorel
