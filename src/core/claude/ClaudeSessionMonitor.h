// Follows the Claude Code session of the active Claude Code tab: finds its
// transcript (looking at every poll for as long as it takes to appear, and
// for a newer one while following), then follows it, its subagents and its
// debug log on a worker thread, and publishes the resulting state on the
// main thread, at most once per polling tick. The Claude Code tabs followed
// before are read on in the background, each its own session only, so each
// keeps its last known status and shows its figures at once when it is
// active again.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/claude/TabTranscriptFinder.h"

#include <sigc++/signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {

class ClaudeSessionFollower;
class TranscriptClaims;
class TranscriptSearch;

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

    // Follows the session of one Claude Code tab from now on: only
    // transcripts its own Claude Code wrote (see TabTranscriptFinder), never
    // one another tab holds. A tab followed before shows its last state at
    // once and is picked up where it was; the tab followed until now goes on
    // being read in the background, so its status stays current. Main thread.
    void followTab(const TabTranscriptFinder::Target& target);
    // The tab is gone: it is read no more, and its transcripts are free.
    void forgetTab(const std::string& tabId);
    // The last known status of a tab followed at some time.
    std::optional<ClaudeSessionState::Status> tabStatus(const std::string& tabId) const;
    const std::optional<std::string>& followedTab() const { return activeTab_; }

    const ClaudeSessionState& state() const { return state_; }
    bool isMonitoring() const { return isMonitoring_; }
    bool isWaitingForSession() const { return isWaitingForSession_; }
    const std::optional<std::string>& monitoredPath() const { return monitoredPath_; }
    const std::optional<std::string>& sessionDirPath() const { return sessionDirPath_; }
    const std::optional<std::string>& debugLogPath() const { return debugLogPath_; }

    sigc::signal<void()>& signalStateChanged() { return stateChanged_; }
    sigc::signal<void()>& signalIsMonitoringChanged() { return isMonitoringChanged_; }
    sigc::signal<void()>& signalIsWaitingForSessionChanged() { return isWaitingChanged_; }
    // A tab's last known status changed.
    sigc::signal<void()>& signalTabStatusesChanged() { return tabStatusesChanged_; }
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
    // Background: no tab in front (it was closed), the others still read.
    enum class JobKind { None, Search, Connect, Poll, Background };
    struct Job {
        JobKind kind = JobKind::None;
        uint64_t generation = 0;
        // The tab followed; empty when following a folder.
        std::string tabId;
        // A search's first look: what it finds was there already (history).
        bool firstLook = false;
        // Used only by the thread running the job.
        std::shared_ptr<TranscriptSearch> finder;
        std::string path;
        TimePoint connectedAt;
        std::chrono::steady_clock::time_point due;
    };
    struct Published {
        std::string path;
        std::string sessionDir;
        std::optional<std::string> debugLog;
    };
    // What the main thread knows of a tab followed at some time.
    struct TabShown {
        ClaudeSessionState state;
        std::optional<std::string> path;
        std::optional<std::string> sessionDir;
    };
    // A tab read in the background, on the worker.
    struct Background {
        std::shared_ptr<TranscriptSearch> finder;
        std::unique_ptr<ClaudeSessionFollower> follower;
        std::optional<ClaudeSessionState> posted;
    };

    void workerLoop();
    void runJob(const Job& job);
    // `appeared`: the transcript came into being while the tab was watched,
    // so what it holds is news (its questions and finished turns signal),
    // not history.
    void connect(const Job& job, const std::string& path, bool appeared);
    void poll(const Job& job);
    // Worker: the job's tab becomes the one read in front; the one before
    // goes to the background.
    void bringForward(const Job& job);
    // Worker: one look at each tab read in the background.
    void tickBackground();
    // Main thread: the active tab's shown state is remembered.
    void rememberActiveTab();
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
    sigc::signal<void()> tabStatusesChanged_;

    // Main thread: the tabs followed, and their finders (kept for the tab's
    // life, as they know its process).
    std::optional<std::string> activeTab_;
    std::map<std::string, TabShown> tabs_;
    std::map<std::string, std::shared_ptr<TabTranscriptFinder>> finders_;
    std::shared_ptr<TranscriptClaims> claims_;

    std::mutex jobMutex_;
    std::condition_variable jobChanged_;
    Job job_;
    bool quit_ = false;
    // Tabs gone, for the worker to drop from the background; tabs left, for
    // it to read there (their jobs may never have run).
    std::vector<std::string> forgotten_;
    std::vector<std::pair<std::string, std::shared_ptr<TranscriptSearch>>> leftBehind_;
    // Worker side: only the thread running a job touches it.
    std::mutex workMutex_;
    std::unique_ptr<ClaudeSessionFollower> follower_;
    std::string frontTab_;
    std::shared_ptr<TranscriptSearch> frontFinder_;
    std::map<std::string, Background> background_;
    std::optional<std::string> postedDebugLog_;
    std::thread worker_;
};

} // namespace vantorel
