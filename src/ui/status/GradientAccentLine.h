// A 1-high rule fading in from the leading edge through purple and teal.
#pragma once

#include "core/ConnectionHolder.h"

#include <gtkmm/drawingarea.h>

namespace vantorel {

class GradientAccentLine : public Gtk::DrawingArea {
  public:
    GradientAccentLine();

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
    ConnectionHolder connections_;
};

} // namespace vantorel
