// The stage's placeholder while no session exists.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace vantorel {

class EmptyStateView : public Gtk::Box {
  public:
    EmptyStateView();

    static constexpr const char* kTitle = "No active session";
    // The key the user really presses for New Session on Linux.
    static constexpr const char* kHint = "Press Ctrl+Shift+T or drop files here";

  private:
    Gtk::Image symbol_;
    Gtk::Label title_;
    Gtk::Label hint_;
};

} // namespace vantorel
