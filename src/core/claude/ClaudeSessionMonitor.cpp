// Finding, connecting and polling, with hand-over to the main thread.
#include "core/claude/ClaudeSessionMonitor.h"

#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionFollower.h"
#include "core/claude/TranscriptFinder.h"
#include "platform/MainThread.h"

namespace vantorel {

ClaudeSessionMonitor::ClaudeSessionMonitor() : ClaudeSessionMonitor(Options{}) {}

ClaudeSessionMonitor::ClaudeSessionMonitor(Options options) : options_(std::move(options)) {
    if (!options_.clock)
        options_.clock = [] { return std::chrono::system_clock::now(); };
    if (!options_.post)
        options_.post = [](std::function<void()> fn) { MainThread::post(std::move(fn)); };
    state_ = ClaudeSessionState(options_.clock());
    if (!options_.manualTicks)
        worker_ = std::thread([this] { workerLoop(); });
}

ClaudeSessionMonitor::~ClaudeSessionMonitor() {
    stopMonitoring();
    {
        std::lock_guard lock(jobMutex_);
        quit_ = true;
    }
    jobChanged_.notify_all();
    if (worker_.joinable())
        worker_.join();
    *alive_ = false;
}

void ClaudeSessionMonitor::startMonitoring(const std::string& workingDirectory,
                                           std::optional<TimePoint> tabCreatedAt) {
    stopMonitoring();
    const uint64_t generation = ++generation_;
    Job job;
    job.generation = generation;
    job.finder = std::make_shared<TranscriptFinder>(workingDirectory, tabCreatedAt);
    job.due = std::chrono::steady_clock::now();
    sessionDirPath_.reset();
    debugLogPath_.reset();
    if (auto path = job.finder->find()) {
        job.kind = JobKind::Connect;
        job.path = *path;
        job.connectedAt = options_.clock();
        monitoredPath_ = *path;
        setState(ClaudeSessionState(job.connectedAt));
        setMonitoring(true);
    } else {
        job.kind = JobKind::Search;
        job.due += options_.pollInterval;
        setState(ClaudeSessionState(options_.clock()));
        setWaiting(true);
    }
    setJob(std::move(job));
}

void ClaudeSessionMonitor::stopMonitoring() {
    ++generation_;
    setJob(Job{});
    monitoredPath_.reset();
    setMonitoring(false);
    setWaiting(false);
}

void ClaudeSessionMonitor::setJob(Job job) {
    {
        std::lock_guard lock(jobMutex_);
        job_ = std::move(job);
    }
    jobChanged_.notify_all();
}

void ClaudeSessionMonitor::rescheduleIf(uint64_t generation,
                                        const std::function<void(Job&)>& change) {
    std::lock_guard lock(jobMutex_);
    if (job_.generation == generation && job_.kind != JobKind::None)
        change(job_);
}

std::string ClaudeSessionMonitor::claudeProjectDirName(std::string_view workingDirectory) {
    return ClaudeProjectLocator::claudeProjectDirName(workingDirectory);
}

bool ClaudeSessionMonitor::runPendingWork() {
    Job job;
    {
        std::lock_guard lock(jobMutex_);
        job = job_;
    }
    if (job.kind == JobKind::None)
        return false;
    runJob(job);
    return true;
}

void ClaudeSessionMonitor::workerLoop() {
    std::unique_lock lock(jobMutex_);
    while (!quit_) {
        if (job_.kind == JobKind::None) {
            jobChanged_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < job_.due) {
            jobChanged_.wait_until(lock, job_.due);
            continue;
        }
        Job job = job_;
        // Marks the job as taken, so a slow step is not started twice.
        job_.due = std::chrono::steady_clock::time_point::max();
        lock.unlock();
        runJob(job);
        lock.lock();
    }
}

void ClaudeSessionMonitor::runJob(const Job& job) {
    std::lock_guard work(workMutex_);
    const auto interval = [](std::chrono::milliseconds ms) {
        return std::chrono::steady_clock::now() + ms;
    };
    switch (job.kind) {
    case JobKind::None:
        return;
    case JobKind::Search: {
        if (auto path = job.finder->find()) {
            Job connecting = job;
            connecting.connectedAt = options_.clock();
            // It appeared while the tab was watched: a question asked right
            // after the first prompt is in what is read now.
            connect(connecting, *path, true);
            return;
        }
        // Claude Code writes no transcript before the first prompt, which
        // may come any time after the tab opened.
        rescheduleIf(job.generation, [&](Job& j) { j.due = interval(options_.pollInterval); });
        return;
    }
    case JobKind::Connect:
        connect(job, job.path, false);
        return;
    case JobKind::Poll:
        poll(job);
        return;
    }
}

void ClaudeSessionMonitor::poll(const Job& job) {
    if (!follower_)
        return;
    follower_->tick(options_.clock());
    auto changed = follower_->takeChangedState();
    const auto attention = follower_->takeAttention();
    auto debugLog = follower_->debugLogPath();
    // A quiet tick hands nothing to the main thread.
    if (changed || attention != ClaudeAttention::None || debugLog != postedDebugLog_) {
        postedDebugLog_ = debugLog;
        postToMain(job.generation, [this, changed = std::move(changed), attention,
                                    debugLog = std::move(debugLog)]() mutable {
            debugLogPath_ = std::move(debugLog);
            if (changed)
                setState(std::move(*changed));
            if (attention != ClaudeAttention::None)
                attention_.emit(attention);
        });
    }
    // A newer transcript of the tab (after "/clear", or a new session in
    // the same tab) takes over once the old one's last records are in.
    if (auto newer = job.finder->newerThan(job.path)) {
        Job switching = job;
        switching.connectedAt = options_.clock();
        connect(switching, *newer, true);
        return;
    }
    rescheduleIf(job.generation,
                 [&](Job& j) { j.due = std::chrono::steady_clock::now() + options_.pollInterval; });
}

void ClaudeSessionMonitor::connect(const Job& job, const std::string& path, bool appeared) {
    follower_ = std::make_unique<ClaudeSessionFollower>(path, job.connectedAt);
    follower_->attachTranscript();
    Published where{path, follower_->sessionDirPath(), std::nullopt};
    auto first = follower_->takeChangedState();
    postToMain(job.generation, [this, where, s = std::move(*first)]() mutable {
        monitoredPath_ = where.path;
        sessionDirPath_ = where.sessionDir;
        setState(std::move(s));
        // Following before no longer waiting: an observer never sees the
        // monitor neither waiting nor following while it moves on.
        setMonitoring(true);
        setWaiting(false);
    });
    follower_->attachSidecars(options_.clock(), appeared);
    auto debugLog = follower_->debugLogPath();
    postedDebugLog_ = debugLog;
    auto second = follower_->takeChangedState();
    const auto attention = follower_->takeAttention();
    postToMain(job.generation, [this, debugLog, s = std::move(second), attention]() mutable {
        debugLogPath_ = debugLog;
        if (s)
            setState(std::move(*s));
        if (attention != ClaudeAttention::None)
            attention_.emit(attention);
    });
    rescheduleIf(job.generation, [&](Job& j) {
        j.kind = JobKind::Poll;
        j.path = path;
        j.due = std::chrono::steady_clock::now() + options_.pollInterval;
    });
}

void ClaudeSessionMonitor::postToMain(uint64_t generation, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    options_.post([this, alive, generation, fn = std::move(fn)] {
        auto token = alive.lock();
        if (!token || !*token || generation != generation_)
            return;
        fn();
    });
}

void ClaudeSessionMonitor::setState(ClaudeSessionState s) {
    if (s == state_)
        return;
    state_ = std::move(s);
    stateChanged_.emit();
}

void ClaudeSessionMonitor::setMonitoring(bool on) {
    if (on == isMonitoring_)
        return;
    isMonitoring_ = on;
    isMonitoringChanged_.emit();
}

void ClaudeSessionMonitor::setWaiting(bool on) {
    if (on == isWaitingForSession_)
        return;
    isWaitingForSession_ = on;
    isWaitingChanged_.emit();
}

} // namespace vantorel
