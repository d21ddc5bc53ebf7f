// Taking, keeping and giving back a folder lock shared with other programs.
#include "platform/FileLockFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantorel {

namespace {

// A lock released between our mkdir and our look at it is free again at
// once; a few quick tries catch that before the caller backs off.
constexpr int kQuickLockTries = 3;

std::chrono::system_clock::time_point folderTime(const timespec& ts) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

timespec asTimespec(std::chrono::system_clock::time_point t) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    timespec ts{};
    ts.tv_sec =
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    ts.tv_nsec = static_cast<long>((since - std::chrono::seconds(ts.tv_sec)).count());
    return ts;
}

std::string lockFailure(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// Several of our writers, or several programs, retrying in step would meet
// again at every attempt.
std::chrono::milliseconds jitteredDelay(std::chrono::milliseconds delay) {
    thread_local std::minstd_rand random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned>(getpid()) << 16));
    const auto half = std::max<std::chrono::milliseconds::rep>(delay.count() / 2, 1);
    return std::chrono::milliseconds(
        half + static_cast<std::chrono::milliseconds::rep>(random() % (half + 1)));
}

} // namespace

FileLockFolder::Clock FileLockFolder::systemClock() {
    return {[] { return std::chrono::system_clock::now(); },
            [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); }};
}

std::chrono::milliseconds FileLockFolder::retryDelay(int attempt) {
    std::chrono::milliseconds delay = kFirstRetry;
    for (int i = 0; i < attempt && delay < kLongestRetry; ++i)
        delay *= 2;
    return std::min(delay, kLongestRetry);
}

bool FileLockFolder::Identity::operator==(const Identity& o) const {
    return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
}

std::optional<FileLockFolder::Identity> FileLockFolder::identityOf(const std::string& path) {
    struct stat st {};
    // Never through a link: a link at the path is nobody's lock folder.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

FileLockFolder::FileLockFolder(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

FileLockFolder::~FileLockFolder() {
    release();
}

FileLockFolder::Attempt FileLockFolder::tryTake() {
    if (held_) {
        if (stillOurs())
            return {Outcome::taken, {}};
        held_.reset(); // lost to a takeover: never remove that one's folder
    }
    for (int quick = 0; quick < kQuickLockTries; ++quick) {
        if (::mkdir(path_.c_str(), 0777) == 0) {
            held_ = identityOf(path_);
            touched_ = clock_.now();
            return {held_ ? Outcome::taken : Outcome::busy, {}};
        }
        if (errno != EEXIST)
            return {Outcome::failed, lockFailure("Cannot make the lock", path_)};
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue; // released since our mkdir
            return {Outcome::failed, lockFailure("Cannot inspect the lock", path_)};
        }
        if (!S_ISDIR(st.st_mode))
            return {Outcome::failed, "\"" + path_ + "\" is in the way of the lock: not a folder"};
        if (clock_.now() - folderTime(st.st_mtim) <= kStaleAfter)
            return {Outcome::busy, {}};
        // Stale: its holder died. The look and the removal are a moment
        // apart; a lock another program made in that moment (having taken
        // over the same stale one) is lost to it, and it finds so before its
        // rename and starts over, as Claude Code does and our writers do
        // (keepFresh).
        if (::rmdir(path_.c_str()) != 0 && errno != ENOENT)
            return {Outcome::failed, lockFailure("Cannot remove the stale lock", path_)};
    }
    return {Outcome::busy, {}};
}

FileLockFolder::Attempt FileLockFolder::take(std::chrono::milliseconds waitLimit) {
    // Counted by the time slept, not by the clock: a clock set back or ahead
    // meanwhile neither stretches nor cuts the wait.
    std::chrono::milliseconds slept{0};
    for (int attempt = 0;; ++attempt) {
        Attempt a = tryTake();
        if (a.outcome != Outcome::busy || slept >= waitLimit)
            return a;
        const std::chrono::milliseconds delay =
            std::min(jitteredDelay(retryDelay(attempt)), waitLimit - slept);
        clock_.sleep(delay);
        slept += delay;
    }
}

bool FileLockFolder::stillOurs() const {
    return held_ && identityOf(path_) == held_;
}

bool FileLockFolder::keepFresh() {
    if (!stillOurs())
        return false;
    const auto now = clock_.now();
    if (now - touched_ < kRefreshEvery)
        return true;
    const timespec times[2] = {asTimespec(now), asTimespec(now)};
    if (::utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return stillOurs();
    held_ = identityOf(path_);
    touched_ = now;
    return held_.has_value();
}

void FileLockFolder::release() {
    if (!held_)
        return;
    // Held past its stale limit, it may be another program's lock by now.
    if (stillOurs())
        ::rmdir(path_.c_str());
    held_.reset();
}

} // namespace vantorel
