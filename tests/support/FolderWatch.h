// Events in one folder as they happen (inotify): a test sees the moment
// another program makes or opens a file there.
#pragma once

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace vantorel::test {

class FolderWatch {
  public:
    // mask: IN_CREATE, IN_OPEN...
    FolderWatch(const std::string& folder, uint32_t mask)
        : FolderWatch(std::vector<std::string>{folder}, mask) {}
    FolderWatch(const std::vector<std::string>& folders, uint32_t mask)
        : fd_(inotify_init1(IN_CLOEXEC)) {
        for (const auto& folder : folders)
            if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), mask) < 0) {
                close(fd_);
                fd_ = -1;
            }
    }
    ~FolderWatch() {
        if (fd_ >= 0)
            close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool ok() const { return fd_ >= 0; }

    // Whether an event for the entry `name` came within `wait`.
    bool saw(const std::string& name, std::chrono::milliseconds wait) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0)
            return false;
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(fd_, events, sizeof events);
        bool seen = false;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            seen |= e->len && std::string(e->name) == name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        return seen;
    }

    // Waits up to `limit` for such an event.
    bool awaits(const std::string& name, std::chrono::milliseconds limit) {
        for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += kSlice)
            if (saw(name, kSlice))
                return true;
        return false;
    }

    // Waits up to `limit` for the next event on a named entry in any of
    // the folders, one at a time as they came: a test follows another
    // process's writes step by step.
    bool next(std::chrono::milliseconds limit) {
        while (pending_ == 0) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
                return false;
            alignas(inotify_event) char events[4096];
            const ssize_t got = read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                pending_ += e->len > 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        --pending_;
        return true;
    }

  private:
    static constexpr std::chrono::milliseconds kSlice{100};
    int fd_;
    int pending_ = 0;
};

} // namespace vantorel::test
