// The editor's auto-save delay.
#include "core/editor/AutoSaveDebounce.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

AutoSaveDebounce::AutoSaveDebounce(TimerScheduler& scheduler, std::function<void()> onFire,
                                   std::chrono::milliseconds delay)
    : scheduler_(scheduler), onFire_(std::move(onFire)), delay_(delay) {}

std::chrono::milliseconds AutoSaveDebounce::delayFor(double seconds) {
    // NaN and infinities give the default of 2000 ms.
    if (!std::isfinite(seconds))
        return kDelay;
    // Seconds become milliseconds before clamping. 0.2 gives 200 and then 500, 3.25 gives 3250,
    // and 60 gives 10000.
    const double clamped = std::clamp(seconds * 1000.0, double(kShortestDelay.count()),
                                      double(kLongestDelay.count()));
    return std::chrono::milliseconds(std::lround(clamped));
}

void AutoSaveDebounce::restart() {
    // The old timer is cut first, so a burst of restarts leaves one wait, counted from the last.
    cancel();
    pending_ = true;
    // The connection is cut in the destructor, so a timer cannot outlive us.
    timer_ = scheduler_.runAfter(delay_, [this] {
        // The flag is cleared before the callback, so a restart from inside onFire_ stays pending.
        pending_ = false;
        if (onFire_)
            onFire_();
    });
}

void AutoSaveDebounce::cancel() {
    timer_.disconnect();
    pending_ = false;
}

} // namespace vantorel
