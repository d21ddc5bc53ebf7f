// Small pieces the settings controls and editors all draw the same way.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <optional>
#include <string>

namespace vantorel {

class SettingsWidgets {
  public:
    static Gtk::Label* label(const std::string& text, const char* css, bool mono = false);
    // The caption line of a list-like control: label, then help on the same line.
    static Gtk::Box* caption(const std::string& label, const std::optional<std::string>& help);
    // The themed divider, inset on both sides.
    static Gtk::Widget* divider(int inset);
    // A frameless button showing a symbol, with a tooltip naming its action.
    static Gtk::Button* iconButton(const std::string& symbol, const char* css,
                                   const std::string& tooltip);
    // Dresses a member button the same way.
    static void dressIconButton(Gtk::Button& button, const std::string& symbol, const char* css,
                                const std::string& tooltip);
    static void clear(Gtk::Box& box);
    // Text the user can select and copy with the pointer, but which never
    // takes the keyboard focus: a focused label selects itself whole, so
    // an editor would open with its path highlighted.
    static void makeSelectable(Gtk::Label& label);
    // The body of an editor: the form column scrolls, the save bar floats
    // over its foot.
    static void layOutEditor(Gtk::Overlay& editor, Gtk::ScrolledWindow& scroller, Gtk::Box& column,
                             Gtk::Widget& saveBar);
};

} // namespace vantorel
