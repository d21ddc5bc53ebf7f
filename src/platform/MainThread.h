// Hands work from any thread to the main loop, where all model state changes.
#pragma once

#include <functional>

namespace vantorel {

class MainThread {
  public:
    // Runs fn on the default main context: at once when the calling thread
    // owns that context (it is inside an iteration of the main loop), else
    // queued for the next iteration, whichever thread posts it.
    static void post(std::function<void()> fn);
    // Always queued, even from the main thread (for work that must not run
    // inside the caller, such as a signal handler that closes its emitter).
    static void postIdle(std::function<void()> fn);
};

} // namespace vantorel
