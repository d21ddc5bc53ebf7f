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

    // Ticks a second while something moves. A pulse swings a third of its
    // size over a second: at 30 frames a second each frame moves its edge by
    // a tenth of a pixel at most, which reads as continuous, where 20 shows
    // steps in the fast middle of the swing and 60 doubles the cost for
    // nothing the eye can tell apart. Each tick costs one frame of the
    // window in which only the moving dots are drawn again.
    static constexpr int kFramesPerSecond = 30;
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
