// A main-loop stall meter: how much later than due each turn of a 5 ms
// timer at high priority comes, the time the loop could serve nothing else.
#pragma once

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vantorel::bench {

class StallMeter {
  public:
    using Steady = std::chrono::steady_clock;
    static constexpr int kTickMilliseconds = 5;

    void start() {
        stalls_.clear();
        last_ = Steady::now();
        id_ = g_timeout_add_full(G_PRIORITY_HIGH, kTickMilliseconds, &StallMeter::tick, this,
                                 nullptr);
    }
    void stop() {
        // The turn that was due when the flow ended counts too.
        stalls_.push_back(std::max(0.0, msSince(last_) - kTickMilliseconds));
        g_source_remove(id_);
        id_ = 0;
    }
    double longest() const {
        return stalls_.empty() ? 0 : *std::max_element(stalls_.begin(), stalls_.end());
    }
    double percentile99() const {
        if (stalls_.empty())
            return 0;
        std::vector<double> sorted = stalls_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<StallMeter*>(data);
        const double late = msSince(self->last_) - kTickMilliseconds;
        self->stalls_.push_back(std::max(0.0, late));
        self->last_ = Steady::now();
        return G_SOURCE_CONTINUE;
    }

    static double msSince(Steady::time_point start) {
        return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    }

    std::vector<double> stalls_;
    Steady::time_point last_;
    guint id_ = 0;
};

} // namespace vantorel::bench
