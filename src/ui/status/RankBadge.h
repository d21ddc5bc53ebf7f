// The usage rank in a capsule: a progress ring towards the next tier and the
// tier's name, in the tier's own colour; the score shows on hover.
#pragma once

#include "core/Color.h"
#include "core/ConnectionHolder.h"
#include "core/VantorelScoreTracker.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

namespace vantorel {

class RankBadge : public Gtk::Box {
  public:
    static constexpr int kRingSide = 10;
    static constexpr double kRingLine = 1.5;

    explicit RankBadge(VantorelScoreTracker& tracker);

  private:
    void refresh();
    void drawRing(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

    VantorelScoreTracker& tracker_;
    Gtk::DrawingArea ring_;
    Gtk::Label name_;
    RGBA color_;
    double progress_ = 0;
    ConnectionHolder connections_;
};

} // namespace vantorel
