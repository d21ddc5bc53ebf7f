// A timer scheduler whose clock moves only when a test advances it.
#pragma once

#include "core/editor/TimerScheduler.h"

#include <sigc++/signal.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vantorel::test {

class ManualTimerScheduler final : public TimerScheduler {
  public:
    sigc::connection runAfter(std::chrono::milliseconds delay,
                              std::function<void()> callback) override {
        auto signal = std::make_shared<sigc::signal<void()>>();
        auto connection = signal->connect(std::move(callback));
        timers_.push_back({now_ + delay, order_++, signal});
        return connection;
    }

    // Fires every timer that falls due, in time order, moving the clock to each.
    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        for (;;) {
            auto next = std::min_element(timers_.begin(), timers_.end(), [](auto& a, auto& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == timers_.end() || next->due > until)
                break;
            now_ = next->due;
            auto signal = next->signal;
            timers_.erase(next);
            signal->emit();
        }
        now_ = until;
    }

    // Timers still waiting (cancelled ones excluded).
    size_t pending() const {
        return std::count_if(timers_.begin(), timers_.end(),
                             [](auto& t) { return !t.signal->empty(); });
    }

  private:
    struct Timer {
        std::chrono::milliseconds due;
        long order;
        std::shared_ptr<sigc::signal<void()>> signal;
    };
    std::chrono::milliseconds now_{0};
    long order_ = 0;
    std::vector<Timer> timers_;
};

} // namespace vantorel::test
