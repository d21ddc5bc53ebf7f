// A lock held as a folder beside the file it guards, the way npm's
// proper-lockfile and Claude Code take one: made with mkdir, judged stale by
// its time, kept fresh by its holder.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <time.h>

namespace vantorel {

class FileLockFolder {
  public:
    // Claude Code's rule for ~/.claude.json.lock, found with CLI 2.1.346
    // (strace of `claude mcp add -s user`, then these experiments):
    // - a lock folder whose time was set 9 s back was taken over 1 s later,
    //   one 11 s back at once; a CLI killed with SIGKILL while holding the
    //   lock had it taken over by the next CLI 11.3 s after its time (not at
    //   6.8 s): stale once its time is more than 10 s old;
    // - a CLI held at its rename for 20 s set the folder's time again every
    //   5 s (and sets it to the next whole second plus 5 ms on taking it);
    // - a CLI meeting a fresh lock retried with a growing back-off (0.25 s,
    //   0.4 s, ... 4.7 s) and gave up after about 12.5 s, saying so.
    static constexpr std::chrono::milliseconds kStaleAfter{10000};
    static constexpr std::chrono::milliseconds kRefreshEvery{5000};
    // How long we wait for a lock held by another program. Its writes hold
    // it for milliseconds; seconds mean a slow disk or a holder that died,
    // whose lock goes stale only after kStaleAfter.
    static constexpr std::chrono::milliseconds kWaitLimit{4000};
    // The back-off between attempts: short, as holds are short, doubling up
    // to a cap that still finds the gaps between a busy writer's holds.
    static constexpr std::chrono::milliseconds kFirstRetry{2};
    static constexpr std::chrono::milliseconds kLongestRetry{64};

    // Time and waiting, replaceable so a test need not wait for seconds.
    struct Clock {
        std::function<std::chrono::system_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
    };
    static Clock systemClock();

    // The wait before the attempt after `attempt` (counted from 0).
    static std::chrono::milliseconds retryDelay(int attempt);

    explicit FileLockFolder(std::string path, Clock clock = systemClock());
    // Releases the lock when still held.
    ~FileLockFolder();
    FileLockFolder(const FileLockFolder&) = delete;
    FileLockFolder& operator=(const FileLockFolder&) = delete;

    enum class Outcome {
        taken,  // the folder is ours until released
        busy,   // another holder has it and it is not stale
        failed, // it cannot be made at all (no permission, a file in the way)
    };
    struct Attempt {
        Outcome outcome = Outcome::failed;
        std::string error; // failed
        explicit operator bool() const { return outcome == Outcome::taken; }
    };
    // One attempt, without waiting; a stale lock is taken over. While held
    // and still ours, it is taken at once.
    Attempt tryTake();
    // Attempts with back-off until taken or waitLimit has passed.
    Attempt take(std::chrono::milliseconds waitLimit = kWaitLimit);

    bool isHeld() const { return held_.has_value(); }
    // Whether the folder at the path is still the one we made: a hold past
    // kStaleAfter may have been taken over by another program.
    bool stillOurs() const;
    // Sets the folder's time again once kRefreshEvery has passed since we
    // last did, as a holder must to keep it from going stale. Returns
    // stillOurs(): call it right before acting under the lock.
    bool keepFresh();
    // Removes the folder, only while it is still the one we made.
    void release();

    const std::string& path() const { return path_; }

  private:
    // What tells our folder from one another program made after a takeover.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Identity& o) const;
    };
    static std::optional<Identity> identityOf(const std::string& path);

    std::string path_;
    Clock clock_;
    std::optional<Identity> held_;
    std::chrono::system_clock::time_point touched_{};
};

} // namespace vantorel
