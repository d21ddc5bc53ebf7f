// The one timer behind every pulsing indicator on screen. Indicators join
// while they pulse where someone can see them and leave when they stop, are
// hidden or their window is minimised; the timer runs only while one is
// joined, and all of them step in the same wake-up, so the window draws one
// frame per step however many dots pulse.
#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <map>

namespace vantorel {

class PulseClock {
  public:
    using Step = std::function<void(double seconds)>;

    static PulseClock& shared();

    // Joins under key (replacing an earlier step of the same key) or leaves.
    void join(const void* key, Step step);
    void leave(const void* key);

    bool isRunning() const { return timer_.connected(); }
    // Wake-ups of the timer since the process started, for tests and benches.
    long wakeups() const { return wakeups_; }

    // About twelve steps a second: enough for the eye on a one-second swing
    // of a few pixels, where each step is a frame of the whole window.
    static constexpr unsigned kStepMilliseconds = 80;

  private:
    PulseClock() = default;
    void tick();

    std::map<const void*, Step> steps_;
    sigc::connection timer_;
    long wakeups_ = 0;
};

} // namespace vantorel
