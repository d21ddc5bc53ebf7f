// A restartable one-shot delay: a burst of changes yields one save after the last.
#pragma once

#include "core/editor/TimerScheduler.h"

#include <chrono>
#include <functional>

namespace vantorel {

class AutoSaveDebounce {
  public:
    static constexpr std::chrono::milliseconds kDelay{2000};
    // The settings offer half a second to ten seconds.
    static constexpr std::chrono::milliseconds kShortestDelay{500};
    static constexpr std::chrono::milliseconds kLongestDelay{10000};
    // The configured delay in seconds, held to that range; the default for
    // anything that is no number.
    static std::chrono::milliseconds delayFor(double seconds);

    AutoSaveDebounce(TimerScheduler& scheduler, std::function<void()> onFire,
                     std::chrono::milliseconds delay = kDelay);
    ~AutoSaveDebounce() { cancel(); }
    AutoSaveDebounce(const AutoSaveDebounce&) = delete;
    AutoSaveDebounce& operator=(const AutoSaveDebounce&) = delete;

    // Drops a pending wait and starts a new one.
    void restart();
    void cancel();
    bool isPending() const { return pending_; }
    // Applies from the next restart on.
    void setDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    std::chrono::milliseconds delay() const { return delay_; }

  private:
    TimerScheduler& scheduler_;
    std::function<void()> onFire_;
    std::chrono::milliseconds delay_;
    sigc::connection timer_;
    bool pending_ = false;
};

} // namespace vantorel
