// Shared panel widget builders.
#include "ui/panels/PanelWidgets.h"

#include "ui/panels/PanelStyles.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/box.h>

namespace vantorel::PanelWidgets {

// Looks up the toolkit icon name for a symbol name through SymbolIcons and fixes its pixel size,
// so the icon does not scale with the theme.
Gtk::Image* icon(const std::string& symbol, int pixelSize) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(SymbolIcons::iconName(symbol));
    image->set_pixel_size(pixelSize);
    return image;
}

// Optional parts are added only when their field is non-empty. A width or height of -1 leaves that
// side at the button's natural size. Because focus-on-click is off, a click leaves keyboard focus
// where it was.
Gtk::Button* iconButton(const IconButtonSpec& spec, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_child(*icon(spec.symbol, spec.pixelSize));
    button->add_css_class("vr-plain");
    if (!spec.cssClass.empty())
        button->add_css_class(spec.cssClass);
    if (!spec.tooltip.empty())
        button->set_tooltip_text(spec.tooltip);
    if (!spec.accessibleName.empty())
        PanelStyles::setAccessibleLabel(*button, spec.accessibleName);
    button->set_size_request(spec.width, spec.height);
    button->set_focus_on_click(false);
    button->set_valign(Gtk::Align::CENTER);
    button->signal_clicked().connect(std::move(action));
    return button;
}

// Adds the class only when one is given, and left-aligns the text inside the space the label
// receives.
Gtk::Label* label(const std::string& text, const std::string& cssClass) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    if (!cssClass.empty())
        l->add_css_class(cssClass);
    l->set_xalign(0);
    return l;
}

// Expands horizontally to take the box's free space, but never becomes narrower than `minimum`.
Gtk::Widget* flexibleSpace(int minimum) {
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_hexpand(true);
    space->set_size_request(minimum, -1);
    return space;
}

} // namespace vantorel::PanelWidgets
