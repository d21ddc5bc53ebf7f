// A filled circle with an optional glow that can pulse (grow and fade, back
// and forth) while something is active: the drawing behind the status dots.
// The pulse moves only while the dot is on screen: hidden, unmapped or in a
// minimised window it leaves the shared pulse clock, so nothing wakes up.
// A frame of the pulse draws this dot alone: its size is fixed, so growing
// lays nothing out, and its circle is kept as a render node that each frame
// only scales and fades. The pulse moves in even steps of size and opacity,
// drawing a frame only when the dot has moved by one.
#pragma once

#include "core/Color.h"
#include "core/StatusMarkStyle.h"

#include "ui/status/PulseClock.h"
#include "ui/status/WindowSurfaceWatch.h"

#include <gtkmm/widget.h>

typedef struct _GskRenderNode GskRenderNode;

namespace vantorel {

class IndicatorDot : public Gtk::Widget {
  public:
    explicit IndicatorDot(double diameter);
    ~IndicatorDot() override;

    void setFill(const RGBA& fill);
    void setGlow(const RGBA& glow, double radius);
    // Starts or stops the pulse; stopping settles at full size and opacity.
    void setPulsing(bool pulsing);
    bool isPulsing() const { return pulsing_; }
    // The look drawn now: the scale of the circle and its opacity.
    StatusMarkStyle::Pulse look() const { return look_; }
    // The even steps of size and opacity a swing is drawn in, rest to full.
    static int stepsPerSwing();
    // Redraws the pulse has asked for so far, for tests of its pacing.
    int pulseRedraws() const { return pulseRedraws_; }
    // Whether the dot is moved by the pulse clock now.
    bool isTicking() const { return ticking_; }

  protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

  private:
    void tick(double now);
    void show(const StatusMarkStyle::Pulse& exact);
    // Joins or leaves the pulse clock as pulsing and visibility say.
    void followVisibility();
    // Mapped, in a window whose surface is shown and not minimised.
    bool isOnScreen() const;
    void dropCircle();

    double diameter_;
    int side_;
    RGBA fill_;
    RGBA glow_{0, 0, 0, 0};
    double glowRadius_ = 0;
    bool pulsing_ = false;
    bool ticking_ = false;
    WindowSurfaceWatch surface_;
    int pulseRedraws_ = 0;
    StatusMarkStyle::Pulse look_;
    // When the swing began, or when the settling after it did (< 0: none).
    double swingStart_ = -1;
    double settleStart_ = -1;
    StatusMarkStyle::Pulse settleFrom_;
    // The circle and its glow at rest, centred on the origin.
    GskRenderNode* circle_ = nullptr;
};

} // namespace vantorel
