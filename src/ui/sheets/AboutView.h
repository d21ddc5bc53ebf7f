// The About sheet's content: icon, name, version, description, credit, links.
#pragma once

#include <gtkmm/box.h>

namespace vantorel {

class AboutView : public Gtk::Box {
  public:
    AboutView();
};

} // namespace vantorel
