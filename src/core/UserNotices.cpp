// The process-wide list of notices waiting for the user.
#include "core/UserNotices.h"

#include "base/VRLog.h"
#include "core/PathText.h"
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

std::string UserNotices::onScreen(const std::string& text) {
    return bounded(textOnScreen(text));
}

void UserNotices::post(std::string text) {
    std::string shown = onScreen(text);
    {
        std::lock_guard lock(mutex_);
        // Two long paths can read the same once shortened: each is told.
        if (std::find_if(waiting_.begin(), waiting_.end(),
                         [&](const Waiting& w) { return w.posted == text; }) != waiting_.end())
            return;
        waiting_.push_back({text, std::move(shown)});
    }
    // Its paths whole and plain there: the log is where they are searched.
    VRLog::info(text);
    MainThread::post([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock())
            posted_.emit();
    });
}

std::vector<std::string> UserNotices::pending() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> shown;
    shown.reserve(waiting_.size());
    for (const auto& w : waiting_)
        shown.push_back(w.shown);
    return shown;
}

std::vector<std::string> UserNotices::take() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> shown;
    shown.reserve(waiting_.size());
    for (auto& w : waiting_)
        shown.push_back(std::move(w.shown));
    waiting_.clear();
    return shown;
}

} // namespace vantorel
