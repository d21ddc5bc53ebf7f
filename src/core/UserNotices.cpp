// The process-wide list of notices waiting for the user.
#include "core/UserNotices.h"

#include "base/VRLog.h"
#include "platform/MainThread.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace vantorel {

namespace {

std::string bounded(std::string text) {
    if (text.size() <= UserNotices::kMaxTextBytes)
        return text;
    // Cut at a character boundary.
    const char* begin = text.data();
    const char* cut = g_utf8_find_prev_char(begin, begin + UserNotices::kMaxTextBytes + 1);
    text.resize(cut ? static_cast<size_t>(cut - begin) : 0);
    return text + "…";
}

} // namespace

UserNotices& UserNotices::shared() {
    // Never destroyed: a post may come from a worker while the process exits.
    static auto* notices = new UserNotices;
    return *notices;
}

void UserNotices::post(std::string text) {
    std::string shown = bounded(text);
    {
        std::lock_guard lock(mutex_);
        if (std::find(texts_.begin(), texts_.end(), shown) != texts_.end())
            return;
        texts_.push_back(std::move(shown));
    }
    VRLog::info(text);
    MainThread::post([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock())
            posted_.emit();
    });
}

std::vector<std::string> UserNotices::pending() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

std::vector<std::string> UserNotices::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(texts_, {});
}

} // namespace vantorel
