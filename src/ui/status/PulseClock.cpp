// One clock for all moving indicators, running only while one moves.
#include "ui/status/PulseClock.h"

#include <glib.h>
#include <glibmm/main.h>

#include <vector>

namespace vantorel {

PulseClock& PulseClock::shared() {
    static PulseClock clock;
    return clock;
}

double PulseClock::now() {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

void PulseClock::join(const void* key, Tick onTick) {
    ticks_[key] = std::move(onTick);
    if (timer_.connected())
        return;
    // The last one to leave disconnects the timer.
    timer_ = Glib::signal_timeout().connect(
        [this] {
            tick();
            return true;
        },
        static_cast<unsigned>(1000 / framesPerSecond_));
}

void PulseClock::leave(const void* key) {
    ticks_.erase(key);
    if (ticks_.empty())
        timer_.disconnect();
}

void PulseClock::tick() {
    ++wakeups_;
    const double at = now();
    // A tick may make indicators leave or join: look each one up again.
    std::vector<const void*> keys;
    keys.reserve(ticks_.size());
    for (const auto& entry : ticks_)
        keys.push_back(entry.first);
    for (const void* key : keys)
        if (auto it = ticks_.find(key); it != ticks_.end())
            it->second(at);
}

} // namespace vantorel
