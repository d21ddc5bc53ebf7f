// Keeps "config.json" as the window knows it while the app runs. Other
// programs (a dotfiles sync, a script, an editor) may rewrite the file many
// times a second; each change is read on a background worker, at most once
// per FileReadThrottle::kInterval, and what was read is handed to the main
// loop. Meanwhile every VantorelConfig::load() returns the value last read
// or saved, so no reader on the main thread waits for the disk.
#pragma once

#include "core/config/VantorelConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vantorel {

class FileChangeWatch;
class FileReadThrottle;
class MCPFileWorker;
class TimerScheduler;

class VantorelConfigFollower {
  public:
    // Main thread. Starts with the file as it is (start-up has just read
    // it, so a look at its stamp) and reads it once more on the worker.
    explicit VantorelConfigFollower(TimerScheduler& timers);
    // Waits for a read under way; its result is dropped.
    ~VantorelConfigFollower();
    VantorelConfigFollower(const VantorelConfigFollower&) = delete;
    VantorelConfigFollower& operator=(const VantorelConfigFollower&) = delete;

    // The value every load() returns while a follower runs; nothing when
    // none runs. Any thread.
    static std::optional<VantorelConfig> current();
    // Our own write put `config` into the file: loads see it at once, and a
    // read that began before it does not bring the older file back. Any
    // thread; nothing happens when no follower runs.
    static void noteSaved(const VantorelConfig& config);

    // Reads of the file begun since the follower started.
    int reads() const { return reads_; }
    // No read runs or waits.
    bool isQuiet() const;

  private:
    void read(std::function<void()> finished);

    int reads_ = 0;
    // Declared so that the worker (whose results call the throttle back)
    // goes first, then the watch, which calls the throttle.
    std::unique_ptr<FileReadThrottle> throttle_;
    std::unique_ptr<FileChangeWatch> watch_;
    std::unique_ptr<MCPFileWorker> worker_;
};

} // namespace vantorel
