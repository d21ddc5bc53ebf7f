// STAND-IN: a titled placeholder for a pane whose real view is built
// elsewhere and not merged yet.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace vantorel {

class StandInPanel : public Gtk::Box {
  public:
    StandInPanel(const std::string& title, const std::string& detail = {});
    void setDetail(const std::string& detail);

  private:
    Gtk::Label title_;
    Gtk::Label detail_;
};

} // namespace vantorel
