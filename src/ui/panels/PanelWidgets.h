// Small builders the panels share: symbol icons, borderless icon buttons,
// styled labels and fixed-size spacers.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace vantorel::PanelWidgets {

// A symbol (by its symbol name) drawn at a pixel size.
Gtk::Image* icon(const std::string& symbol, int pixelSize);

struct IconButtonSpec {
    std::string symbol;
    int pixelSize = 12;
    std::string cssClass;       // colour
    std::string tooltip;        // empty: none
    std::string accessibleName; // empty: none
    int width = -1;             // the frame; -1 follows the icon
    int height = -1;
};
// Borderless; calls the action on click.
Gtk::Button* iconButton(const IconButtonSpec& spec, std::function<void()> action);

Gtk::Label* label(const std::string& text, const std::string& cssClass);

// Takes the free space of a box (at least `minimum` pixels).
Gtk::Widget* flexibleSpace(int minimum = 0);

} // namespace vantorel::PanelWidgets
