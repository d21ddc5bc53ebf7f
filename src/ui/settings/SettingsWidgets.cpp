// Shared settings widgets.
#include "ui/settings/SettingsWidgets.h"

#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedDivider.h"

namespace vantorel {

namespace {
// Margin in pixels on each side of the floating save bar.
constexpr int kSidePadding = 40;
// Gap in pixels between the save bar and the overlay's bottom edge.
constexpr int kSaveBarBottom = 16;
} // namespace

// Returns a managed label, owned by whichever container it is appended to; xalign 0 keeps the text
// flush left when the label is wider than its text.
Gtk::Label* SettingsWidgets::label(const std::string& text, const char* css, bool mono) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->add_css_class(css);
    if (mono)
        l->add_css_class("vr-mono");
    l->set_xalign(0);
    return l;
}

// The help label is appended only when help is given, after the caption, in a horizontal box
// spaced 4 pixels.
Gtk::Box* SettingsWidgets::caption(const std::string& text,
                                   const std::optional<std::string>& help) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    row->append(*label(text, "vr-row-label"));
    if (help)
        row->append(*label(*help, "vr-row-help"));
    return row;
}

// The same inset goes on both ends, so a divider of width W with inset 16 draws over W minus 32
// pixels.
Gtk::Widget* SettingsWidgets::divider(int inset) {
    auto* line = Gtk::make_managed<ThemedDivider>();
    line->set_margin_start(inset);
    line->set_margin_end(inset);
    return line;
}

void SettingsWidgets::dressIconButton(Gtk::Button& button, const std::string& symbol,
                                      const char* css, const std::string& tooltip) {
    // The symbol is mapped to an icon name through SymbolIcons before it is set.
    button.set_icon_name(SymbolIcons::iconName(symbol));
    button.set_has_frame(false);
    button.add_css_class(css);
    button.set_tooltip_text(tooltip);
}

Gtk::Button* SettingsWidgets::iconButton(const std::string& symbol, const char* css,
                                         const std::string& tooltip) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    dressIconButton(*button, symbol, css, tooltip);
    return button;
}

void SettingsWidgets::makeSelectable(Gtk::Label& label) {
    label.set_selectable(true);
    label.set_focusable(false); // after: making it selectable makes it focusable
}

// Removes the front child until none is left; an empty box returns at once.
void SettingsWidgets::clear(Gtk::Box& box) {
    while (auto* child = box.get_first_child())
        box.remove(*child);
}

} // namespace vantorel

namespace vantorel {

// Order matters: the column goes into the scroller and the scroller becomes the overlay's main
// child, then the save bar is added as an overlay pinned to the bottom, so it floats over the
// form's foot instead of taking room in the column.
void SettingsWidgets::layOutEditor(Gtk::Overlay& editor, Gtk::ScrolledWindow& scroller,
                                   Gtk::Box& column, Gtk::Widget& saveBar) {
    editor.add_css_class("vr-settings");
    // No horizontal scrolling; the vertical scrollbar appears only when the form is taller than
    // the view.
    scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    // Shown for good, as on the MCP page: no fade redrawing the form per frame.
    scroller.set_overlay_scrolling(false);
    scroller.set_child(column);
    editor.set_child(scroller);
    column.add_css_class("vr-settings-form");
    saveBar.set_valign(Gtk::Align::END);
    saveBar.set_margin_start(kSidePadding);
    saveBar.set_margin_end(kSidePadding);
    saveBar.set_margin_bottom(kSaveBarBottom);
    editor.add_overlay(saveBar);
}

} // namespace vantorel
