// One timer for all pulsing indicators, running only while one is shown.
#include "ui/status/PulseClock.h"

#include <glib.h>
#include <glibmm/main.h>

#include <vector>

namespace vantorel {

PulseClock& PulseClock::shared() {
    static PulseClock clock;
    return clock;
}

void PulseClock::join(const void* key, Step step) {
    steps_[key] = std::move(step);
    if (!timer_.connected())
        timer_ = Glib::signal_timeout().connect(
            [this] {
                tick();
                return true;
            },
            kStepMilliseconds);
}

void PulseClock::leave(const void* key) {
    steps_.erase(key);
    if (steps_.empty())
        timer_.disconnect();
}

void PulseClock::tick() {
    ++wakeups_;
    const double seconds = static_cast<double>(g_get_monotonic_time()) / 1e6;
    // A step may make indicators leave or join: look each one up again.
    std::vector<const void*> keys;
    keys.reserve(steps_.size());
    for (const auto& entry : steps_)
        keys.push_back(entry.first);
    for (const void* key : keys)
        if (auto it = steps_.find(key); it != steps_.end())
            it->second(seconds);
}

} // namespace vantorel
