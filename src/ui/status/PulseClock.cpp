// One clock for all pulsing indicators, waking only at a visible change.
#include "ui/status/PulseClock.h"

#include "core/StatusMarkStyle.h"

#include <glib.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantorel {

namespace {

double now() {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

// The search step for the next level change: well under a level's shortest
// span, which lies in the middle of the swing, where the ease is fastest.
constexpr double kSearchSeconds = 0.005;

} // namespace

PulseClock& PulseClock::shared() {
    static PulseClock clock;
    return clock;
}

int PulseClock::levelAt(double seconds) {
    const auto pulse = StatusMarkStyle::pulseAt(seconds);
    const double e = (pulse.scale - 1) / (StatusMarkStyle::kPulseScale - 1);
    return std::clamp(static_cast<int>(std::lround(e * kLevels)), 0, kLevels);
}

void PulseClock::join(const void* key, Step step) {
    const bool first = steps_.empty();
    if (first)
        level_ = levelAt(now());
    step(level_);
    steps_[key] = std::move(step);
    if (first)
        schedule();
}

void PulseClock::leave(const void* key) {
    steps_.erase(key);
    if (steps_.empty())
        timer_.disconnect();
}

// One wake-up, at the moment the swing reaches its next level.
void PulseClock::schedule() {
    const double from = now();
    double at = from;
    while (levelAt(at) == level_ && at - from < 2 * StatusMarkStyle::kPulseSeconds)
        at += kSearchSeconds;
    const auto delay = static_cast<unsigned>(std::ceil((at - from) * 1000));
    timer_ = Glib::signal_timeout().connect(
        [this] {
            // This wake-up's source ends with the callback; tick may start
            // the next one.
            timer_ = sigc::connection();
            tick();
            return false;
        },
        std::max(delay, 1u));
}

void PulseClock::tick() {
    ++wakeups_;
    level_ = levelAt(now());
    // A step may make indicators leave or join: look each one up again.
    std::vector<const void*> keys;
    keys.reserve(steps_.size());
    for (const auto& entry : steps_)
        keys.push_back(entry.first);
    for (const void* key : keys)
        if (auto it = steps_.find(key); it != steps_.end())
            it->second(level_);
    if (!steps_.empty())
        schedule();
}

} // namespace vantorel
