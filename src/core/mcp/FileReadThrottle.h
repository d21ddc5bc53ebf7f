// Turns a stream of file-change notices into reads: the first change is read
// at once, later ones at most once per interval and one read at a time, and
// a change is never left unread once the writer stops.
#pragma once

#include "core/editor/TimerScheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vantorel {

class FileReadThrottle {
  public:
    // A program rewriting a file a hundred times a second costs at most two
    // reads a second; one change alone is still read straight away.
    static constexpr std::chrono::milliseconds kInterval{500};

    // Starts one read; calls `finished` on the main loop once the read is over
    // (in whatever way: a read that ends is all the throttle needs to know).
    using Read = std::function<void(std::function<void()> finished)>;

    FileReadThrottle(TimerScheduler& timers, Read read,
                     std::chrono::milliseconds interval = kInterval);
    ~FileReadThrottle();
    FileReadThrottle(const FileReadThrottle&) = delete;
    FileReadThrottle& operator=(const FileReadThrottle&) = delete;

    // A watched file may have changed.
    void changed();
    // Nothing waits to be read and no read runs.
    bool isQuiet() const { return !reading_ && !changedSinceRead_; }

  private:
    void startRead();
    void readIfDue();

    TimerScheduler& timers_;
    Read read_;
    std::chrono::milliseconds interval_;
    sigc::connection intervalTimer_;
    bool intervalRunning_ = false;
    bool reading_ = false;
    bool changedSinceRead_ = false;
    uint64_t readSerial_ = 0;
    // Lets a read that ends after the throttle is gone find nothing to tell.
    std::shared_ptr<FileReadThrottle*> self_;
};

} // namespace vantorel
