// Handing the keyboard back to the active tab's terminal or editor once a
// menu, popover or sheet closes.
#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace vantorel {

class FocusReturn {
  public:
    // The main window provides this action ("win." + name); any widget
    // inside it asks for the keyboard to go back by activating it.
    static constexpr const char* kActionName = "focus-active-tab";

    // Does nothing outside the main window.
    static void request(Gtk::Widget& from) {
        from.activate_action(std::string("win.") + kActionName);
    }
};

} // namespace vantorel
