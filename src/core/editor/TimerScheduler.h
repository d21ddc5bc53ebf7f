// One-shot timers behind an interface, so editor timing is driven by hand in tests.
#pragma once

#include <sigc++/connection.h>

#include <chrono>
#include <functional>

namespace vantorel {

class TimerScheduler {
  public:
    virtual ~TimerScheduler() = default;

    // Runs the callback once after the delay, on the main loop. Disconnecting
    // the returned connection cancels it.
    virtual sigc::connection runAfter(std::chrono::milliseconds delay,
                                      std::function<void()> callback) = 0;

    // Timers of the main loop.
    static TimerScheduler& mainLoop();
};

} // namespace vantorel
