// Collects VRLog entries for the life of the object.
#pragma once

#include "base/VRLog.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::test {

// Installs a sink that records every VRLog entry while the object lives, and passes nullptr to the
// sink setter when destroyed.
class LogCapture {
  public:
    using Entry = std::pair<VRLog::Level, std::string>;

    LogCapture() {
        // The sink captures this, so the object must outlive any logging through it; entries_ is
        // appended under mutex_ so logging threads and readers do not race.
        VRLog::setSinkForTesting([this](VRLog::Level level, std::string_view message) {
            std::lock_guard lock(mutex_);
            entries_.emplace_back(level, std::string(message));
        });
    }
    ~LogCapture() { VRLog::setSinkForTesting(nullptr); }

    // Returns a copy taken under the lock.
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // The copy comes from entries(), so this loop runs without holding the lock.
        for (const auto& e : entries())
            out.push_back(e.second);
        return out;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace vantorel::test
