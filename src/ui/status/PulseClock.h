// The one clock behind every pulsing indicator on screen. Indicators join
// while they pulse where someone can see them and leave when they stop, are
// hidden or their window is minimised; the clock runs only while one is
// joined. All of them swing in one phase, in a few even steps of size and
// opacity, and the clock wakes only when the step changes: each wake-up is
// one frame of the window, however many dots pulse.
#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <map>

namespace vantorel {

class PulseClock {
  public:
    // Level 0 is the normal look, kLevels the fully pulsed one.
    using Step = std::function<void(int level)>;

    static PulseClock& shared();

    // Joins under key (replacing an earlier step of the same key) and is
    // stepped at once with the current level; or leaves.
    void join(const void* key, Step step);
    void leave(const void* key);

    bool isRunning() const { return timer_.connected(); }
    // Wake-ups of the clock since the process started, for tests and benches.
    long wakeups() const { return wakeups_; }

    // Steps between the normal and the pulsed look: one, so the dot swaps
    // between them once a second. The step count is the budget: GTK's cairo
    // renderer walks the whole window for every frame, however small the
    // dot, at one to three milliseconds of the application's and the X
    // server's time a frame in the main window on a shared machine. Three
    // looks (a frame every half second) took a focused Working window to
    // 200-450 ms a minute; two looks (a frame a second) to 90-200.
    static constexpr int kLevels = 1;
    // Wake-ups in one whole swing, there and back (one per level change).
    static constexpr int kWakeupsPerSwing = 2 * kLevels;

    // The level of the shared swing at a time on the monotonic clock.
    static int levelAt(double seconds);

  private:
    PulseClock() = default;
    void schedule();
    void tick();

    std::map<const void*, Step> steps_;
    sigc::connection timer_;
    int level_ = 0;
    long wakeups_ = 0;
};

} // namespace vantorel
