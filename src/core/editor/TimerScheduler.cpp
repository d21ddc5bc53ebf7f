// Main-loop timers for the editor's auto-save and saved mark.
#include "core/editor/TimerScheduler.h"

#include <glibmm/main.h>

namespace vantorel {

namespace {
class MainLoopScheduler final : public TimerScheduler {
  public:
    sigc::connection runAfter(std::chrono::milliseconds delay,
                              std::function<void()> callback) override {
        // Each call is its own GLib timeout on the default main context, with the callback moved
        // into it.
        return Glib::signal_timeout().connect(
            [callback = std::move(callback)] {
                callback();
                // Returning false removes the timeout after its first run, which makes the timer
                // one-shot.
                return false; // once
            },
            static_cast<unsigned>(delay.count()));
    }
};
} // namespace

TimerScheduler& TimerScheduler::mainLoop() {
    // One scheduler, made on first call and shared by every caller.
    static MainLoopScheduler scheduler;
    return scheduler;
}

} // namespace vantorel
