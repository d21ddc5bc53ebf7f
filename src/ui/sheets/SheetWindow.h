// A modal window shown over the main window, the Linux form of a sheet.
#pragma once

#include <gtkmm/window.h>

namespace vantorel {

class SheetWindow : public Gtk::Window {
  public:
    // A dismissible sheet closes with Escape; one that is not can only be
    // left through its own buttons.
    SheetWindow(Gtk::Window& parent, const Glib::ustring& title, bool dismissible);

    // Closes the sheet even when it is not dismissible.
    void finish();

  private:
    bool finishing_ = false;
};

// Loads the sheets' style sheet once per display.
void installSheetStyles();

} // namespace vantorel
