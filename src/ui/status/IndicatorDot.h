// A filled circle with an optional glow that can pulse (grow and fade, back
// and forth) while something is active: the drawing behind the status dots.
#pragma once

#include "core/Color.h"

#include <gtkmm/drawingarea.h>

namespace vantorel {

class IndicatorDot : public Gtk::DrawingArea {
  public:
    explicit IndicatorDot(double diameter);
    ~IndicatorDot() override;

    void setFill(const RGBA& fill);
    void setGlow(const RGBA& glow, double radius);
    // Starts or stops the pulse; stopping settles at full size and opacity.
    void setPulsing(bool pulsing);
    bool isPulsing() const { return pulseTick_ != 0; }

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

    double diameter_;
    RGBA fill_;
    RGBA glow_{0, 0, 0, 0};
    double glowRadius_ = 0;
    guint pulseTick_ = 0;
    gint64 pulseStart_ = 0;
    double scale_ = 1;
    double opacity_ = 1;
};

} // namespace vantorel
