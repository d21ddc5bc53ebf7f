// STAND-IN: the usage rank badge (progress ring and tier name) for the
// sidebar header, until the shared rank badge is on main.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/VantorelScoreTracker.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

namespace vantorel {

class LocalRankBadge : public Gtk::Box {
  public:
    explicit LocalRankBadge(VantorelScoreTracker& tracker);

  private:
    void update();
    void drawRing(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

    VantorelScoreTracker& tracker_;
    Gtk::DrawingArea ring_;
    Gtk::Label name_;
    ConnectionHolder connections_;
};

} // namespace vantorel
