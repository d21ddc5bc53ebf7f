// Follows the Claude Code session of the active Claude Code tab: finds its
// transcript (looking at every poll for as long as it takes to appear, and
// for a newer one while following), then follows it, its subagents and its
// debug log on a worker thread, and publishes the resulting state on the
// main thread, at most once per polling tick.
#pragma once

#include "core/claude/ClaudeSessionState.h"

#include <sigc++/signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantorel {

class ClaudeSessionFollower;
class TranscriptFinder;

class ClaudeSessionMonitor {
  public:
    using TimePoint = ClaudeSessionState::TimePoint;

    static constexpr std::chrono::milliseconds kPollInterval{1500};
    static constexpr size_t kMaxRecentActivities = ClaudeSessionState::kMaxRecentActivities;

    struct Options {
        // The wall clock for session and activity times.
        std::function<TimePoint()> clock;
        // Hands work to the main thread; MainThread::post by default.
        std::function<void(std::function<void()>)> post;
        // No worker thread and no timers: the owner runs each step with
        // runPendingWork() (tests drive ticks without sleeping).
        bool manualTicks = false;
        // Also the interval of the looks while waiting for a transcript.
        std::chrono::milliseconds pollInterval = kPollInterval;
    };

    ClaudeSessionMonitor();
    explicit ClaudeSessionMonitor(Options options);
    ~ClaudeSessionMonitor();
    ClaudeSessionMonitor(const ClaudeSessionMonitor&) = delete;
    ClaudeSessionMonitor& operator=(const ClaudeSessionMonitor&) = delete;

    // Begins (or restarts) following the transcript of a tab: the newest of
    // the working directory's transcripts begun around the tab's start or
    // written since, switching to a newer one when it appears, or to another
    // of them written after the followed one fell quiet. Until one
    // exists the monitor waits, looking at every poll. The state starts
    // afresh: nothing of another tab's session shows. Main thread.
    void startMonitoring(const std::string& workingDirectory,
                         std::optional<TimePoint> tabCreatedAt);
    // Stops following and waiting; the last state stays visible. Main thread.
    void stopMonitoring();

    const ClaudeSessionState& state() const { return state_; }
    bool isMonitoring() const { return isMonitoring_; }
    bool isWaitingForSession() const { return isWaitingForSession_; }
    const std::optional<std::string>& monitoredPath() const { return monitoredPath_; }
    const std::optional<std::string>& sessionDirPath() const { return sessionDirPath_; }
    const std::optional<std::string>& debugLogPath() const { return debugLogPath_; }

    sigc::signal<void()>& signalStateChanged() { return stateChanged_; }
    sigc::signal<void()>& signalIsMonitoringChanged() { return isMonitoringChanged_; }
    sigc::signal<void()>& signalIsWaitingForSessionChanged() { return isWaitingChanged_; }
    // Emitted after the state of a tick whose records ask for attention:
    // a question waits, or a turn has finished. Never for history read
    // when a transcript is attached.
    sigc::signal<void(ClaudeAttention)>& signalAttention() { return attention_; }

    // Claude Code's folder name for a working directory.
    static std::string claudeProjectDirName(std::string_view workingDirectory);

    // With manualTicks: runs the step that is pending (one look for the
    // transcript, the connection, or one polling tick) on the calling
    // thread, whatever its time. False when there was nothing to do.
    bool runPendingWork();

  private:
    enum class JobKind { None, Search, Connect, Poll };
    struct Job {
        JobKind kind = JobKind::None;
        uint64_t generation = 0;
        // Used only by the thread running the job.
        std::shared_ptr<TranscriptFinder> finder;
        std::string path;
        TimePoint connectedAt;
        std::chrono::steady_clock::time_point due;
    };
    struct Published {
        std::string path;
        std::string sessionDir;
        std::optional<std::string> debugLog;
    };

    void workerLoop();
    void runJob(const Job& job);
    // `appeared`: the transcript came into being while the tab was watched,
    // so what it holds is news (its questions and finished turns signal),
    // not history.
    void connect(const Job& job, const std::string& path, bool appeared);
    void poll(const Job& job);
    // Changes the pending job only while it still belongs to `generation`.
    void rescheduleIf(uint64_t generation, const std::function<void(Job&)>& change);
    void setJob(Job job);
    void postToMain(uint64_t generation, std::function<void()> fn);

    void setState(ClaudeSessionState s);
    void setMonitoring(bool on);
    void setWaiting(bool on);

    Options options_;
    ClaudeSessionState state_;
    bool isMonitoring_ = false;
    bool isWaitingForSession_ = false;
    std::optional<std::string> monitoredPath_;
    std::optional<std::string> sessionDirPath_;
    std::optional<std::string> debugLogPath_;
    // Bumped on every start and stop; work of an older connection is dropped.
    uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    sigc::signal<void()> stateChanged_;
    sigc::signal<void()> isMonitoringChanged_;
    sigc::signal<void()> isWaitingChanged_;
    sigc::signal<void(ClaudeAttention)> attention_;

    std::mutex jobMutex_;
    std::condition_variable jobChanged_;
    Job job_;
    bool quit_ = false;
    // Worker side: only the thread running a job touches it.
    std::mutex workMutex_;
    std::unique_ptr<ClaudeSessionFollower> follower_;
    std::optional<std::string> postedDebugLog_;
    std::thread worker_;
};

} // namespace vantorel
