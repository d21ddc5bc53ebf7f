// The themed style functions and their small style sheet.
#include "ui/theme/ThemedStyles.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {

// Toolkit themes give buttons and fields backgrounds, borders, shadows and
// minimum sizes; themed elements take their whole look from the frame.
constexpr const char* kStyleSheet =
    "button.themed-plain { background: none; border: none; box-shadow: none; padding: 0;"
    " min-height: 0; min-width: 0; outline-style: none; }\n"
    ".themed-bare, .themed-bare > text { background: none; border-style: none;"
    " box-shadow: none; outline-style: none; }\n";

// Every public maker except applyThemedStyle goes through here, so the sheet is loaded before any
// frame exists. The frame takes the content as its child, and the returned managed widget belongs
// to whichever container it is put in.
ThemedFrame* frame(Gtk::Widget& content, const ThemedStyle& style, const char* cssClass) {
    ThemedStyles::install();
    auto* f = Gtk::make_managed<ThemedFrame>(style);
    f->add_css_class(cssClass);
    f->setChild(content);
    return f;
}

} // namespace

// The provider is static, so the sheet is added to the display at most once per process. With no
// default display yet, nothing is stored and a later call tries again.
void ThemedStyles::install() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    const auto display = Gdk::Display::get_default();
    if (provider || !display)
        return;
    provider = Gtk::CssProvider::create();
    provider->load_from_data(kStyleSheet);
    Gtk::StyleContext::add_provider_for_display(display, provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

ThemedFrame* themedPanel(Gtk::Widget& content, ThemeColor fill, ThemeColor border,
                         double cornerRadius, double borderWidth) {
    return frame(content, ThemedStyle::panel(fill, border, cornerRadius, borderWidth),
                 "themed-panel");
}

// The frame sits inside a plain button, so the frame's whole drawn area is the click target and
// the button adds no toolkit background, border or padding.
Gtk::Button* themedButton(Gtk::Widget& content, ThemeColor fill, double cornerRadius) {
    return plainButton(*frame(content, ThemedStyle::button(fill, cornerRadius), "themed-button"));
}

ThemedFrame* themedTab(Gtk::Widget& content, bool isActive, ThemeColor activeBg,
                       ThemeColor inactiveBg, ThemeColor borderColor, double cornerRadius) {
    return frame(content,
                 ThemedStyle::tab(isActive, activeBg, inactiveBg, borderColor, cornerRadius),
                 "themed-tab");
}

// The class must be on the field itself: the sheet clears the background and border of the field
// and of its text node, so only the frame's input look shows.
ThemedFrame* themedInput(Gtk::Widget& field, ThemeColor border, double cornerRadius) {
    field.add_css_class("themed-bare");
    return frame(field, ThemedStyle::input(border, cornerRadius), "themed-input");
}

ThemedFrame* applyThemedStyle(Gtk::Button& button, const ThemedStyle& style) {
    ThemedStyles::install();
    auto* styled = Gtk::make_managed<ThemedFrame>(style);
    if (Gtk::Widget* child = button.get_child()) {
        // Keep the child alive between leaving the button and joining the frame.
        child->reference();
        // A widget has one parent at a time, so the child must leave the button before the frame
        // can take it.
        button.unset_child();
        styled->setChild(*child);
        child->unreference();
    }
    // A button without a child still gets an empty frame, and a later label or icon set on the
    // button replaces this frame.
    button.set_child(*styled);
    button.add_css_class("themed-plain");
    return styled;
}

Gtk::Button* plainButton(Gtk::Widget& content) {
    ThemedStyles::install();
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->add_css_class("themed-plain");
    button->set_child(content);
    return button;
}

} // namespace vantorel
