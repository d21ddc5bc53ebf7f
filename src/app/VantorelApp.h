// The application: start-up in a fixed order, then one main window.
#pragma once

#include <gtkmm/application.h>

namespace vantorel {

class VantorelApp : public Gtk::Application {
  public:
    static Glib::RefPtr<VantorelApp> create();

  protected:
    VantorelApp();
    void on_startup() override;
    void on_activate() override;
};

} // namespace vantorel
