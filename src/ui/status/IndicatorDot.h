// A filled circle with an optional glow that can pulse (grow and fade, back
// and forth) while something is active: the drawing behind the status dots.
// The pulse steps only while the dot is on screen: hidden, unmapped or in a
// minimised window it leaves the shared pulse clock, so nothing wakes up.
#pragma once

#include "core/Color.h"

#include "ui/status/PulseClock.h"
#include "ui/status/WindowSurfaceWatch.h"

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
    bool isPulsing() const { return pulsing_; }
    // Redraws the pulse has asked for so far, for tests of its pacing.
    int pulseRedraws() const { return pulseRedraws_; }
    // Whether the dot is stepped by the pulse clock now.
    bool isTicking() const { return ticking_; }

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
    void pulseStep(int level);
    // Joins or leaves the pulse clock as pulsing and visibility say.
    void followVisibility();
    // Mapped, in a window whose surface is shown and not minimised.
    bool isOnScreen() const;

    double diameter_;
    RGBA fill_;
    RGBA glow_{0, 0, 0, 0};
    double glowRadius_ = 0;
    bool pulsing_ = false;
    bool ticking_ = false;
    WindowSurfaceWatch surface_;
    int pulseRedraws_ = 0;
    double scale_ = 1;
    double opacity_ = 1;
};

} // namespace vantorel
