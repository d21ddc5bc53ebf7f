// The read throttle behind following Claude Code's files.
#include "core/mcp/FileReadThrottle.h"

#include <utility>

namespace vantorel {

FileReadThrottle::FileReadThrottle(TimerScheduler& timers, Read read,
                                   std::chrono::milliseconds interval)
    : timers_(timers), read_(std::move(read)), interval_(interval),
      self_(std::make_shared<FileReadThrottle*>(this)) {}

FileReadThrottle::~FileReadThrottle() {
    *self_ = nullptr;
    intervalTimer_.disconnect();
}

void FileReadThrottle::changed() {
    changedSinceRead_ = true;
    readIfDue();
}

void FileReadThrottle::readIfDue() {
    if (changedSinceRead_ && !reading_ && !intervalRunning_)
        startRead();
}

void FileReadThrottle::startRead() {
    // A change noticed from here on may have come too late for this read.
    changedSinceRead_ = false;
    reading_ = true;
    intervalRunning_ = true;
    intervalTimer_ = timers_.runAfter(interval_, [this] {
        intervalRunning_ = false;
        readIfDue();
    });
    std::weak_ptr<FileReadThrottle*> weak = self_;
    const uint64_t serial = ++readSerial_;
    read_([weak, serial] {
        auto self = weak.lock();
        // Only the read under way ends it, and only once.
        if (!self || !*self || !(*self)->reading_ || (*self)->readSerial_ != serial)
            return;
        (*self)->reading_ = false;
        (*self)->readIfDue();
    });
}

} // namespace vantorel
