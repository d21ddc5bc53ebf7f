// The one clock behind every moving indicator on screen. Indicators join
// while they move where someone can see them and leave when they rest, are
// hidden or their window is minimised; the clock runs only while one is
// joined. Each tick hands every joined indicator the same time, so all of
// them move in the same frame of their window, however many there are.
#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <map>

namespace vantorel {

class PulseClock {
  public:
    // Called on each tick with the tick's time, in seconds on the monotonic
    // clock.
    using Tick = std::function<void(double now)>;

    static PulseClock& shared();

    // Joins under key (replacing an earlier tick of the same key); or leaves.
    void join(const void* key, Tick onTick);
    void leave(const void* key);

    bool isRunning() const { return timer_.connected(); }
    // Ticks of the clock since the process started, for tests and benches.
    long wakeups() const { return wakeups_; }

    // Ticks a second while something moves. At its fastest, in the middle
    // of the swing, an 8-pixel dot's edge moves a tenth of a pixel and its
    // opacity 3 % from one frame to the next at 20 frames a second: steps
    // too small to see, so the swing reads as continuous. Each frame costs
    // the whole window's frame in GTK's renderer (a millisecond of the
    // application's and the X server's time in the main window on a shared
    // machine), so faster rates cost more for nothing the eye can tell.
    // An indicator draws only when a tick has moved it by a whole step of
    // its own (see IndicatorDot), so the window draws fewer frames than the
    // clock ticks.
    static constexpr int kFramesPerSecond = 20;
    int framesPerSecond() const { return framesPerSecond_; }
    // For benches comparing rates; takes effect at the next start.
    void setFramesPerSecond(int fps) { framesPerSecond_ = fps > 0 ? fps : kFramesPerSecond; }

    // Now on the monotonic clock, in seconds.
    static double now();

  private:
    PulseClock() = default;
    void tick();

    std::map<const void*, Tick> ticks_;
    sigc::connection timer_;
    long wakeups_ = 0;
    int framesPerSecond_ = kFramesPerSecond;
};

} // namespace vantorel
