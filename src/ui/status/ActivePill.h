// The narrow rounded accent bar beside an active row: 3 wide, up to 20 high
// unless it takes the full height.
#pragma once

#include "core/Color.h"

#include <gtkmm/drawingarea.h>

namespace vantorel {

class ActivePill : public Gtk::DrawingArea {
  public:
    static constexpr int kWidth = 3;
    static constexpr double kMaxHeight = 20;
    static constexpr double kCornerRadius = 2;

    ActivePill(const RGBA& color, bool fullHeight);
    void setColor(const RGBA& color);
    const RGBA& color() const { return color_; }

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
    RGBA color_;
    bool fullHeight_;
};

} // namespace vantorel
