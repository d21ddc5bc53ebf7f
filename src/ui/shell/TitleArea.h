// The slim title area that replaces the system title bar: it drags,
// double-click maximises, and it carries the window buttons wherever the
// desktop's button layout puts them.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/windowcontrols.h>
#include <gtkmm/windowhandle.h>

namespace vantorel {

class TitleArea : public Gtk::WindowHandle {
  public:
    TitleArea();

  private:
    Gtk::Box row_;
    Gtk::WindowControls start_;
    Gtk::Box spacer_;
    Gtk::WindowControls end_;
};

} // namespace vantorel
