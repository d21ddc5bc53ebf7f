// The context window's fill: a 5-high track with a gradient fill, teal, or
// amber above 60 %.
#pragma once

#include "core/ConnectionHolder.h"

#include <gtkmm/drawingarea.h>

namespace vantorel {

class ContextBar : public Gtk::DrawingArea {
  public:
    static constexpr int kHeight = 5;
    static constexpr double kCornerRadius = 3;

    explicit ContextBar(double fraction = 0);
    void setFraction(double fraction);

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
    double fraction_;
    ConnectionHolder connections_;
};

} // namespace vantorel
