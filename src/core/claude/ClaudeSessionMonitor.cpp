// Finding, connecting and polling, with hand-over to the main thread.
#include "core/claude/ClaudeSessionMonitor.h"

#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionFollower.h"
#include "core/claude/TranscriptClaims.h"
#include "core/claude/TranscriptFinder.h"
#include "platform/MainThread.h"

namespace vantorel {

ClaudeSessionMonitor::ClaudeSessionMonitor() : ClaudeSessionMonitor(Options{}) {}

ClaudeSessionMonitor::ClaudeSessionMonitor(Options options)
    : options_(std::move(options)), claims_(std::make_shared<TranscriptClaims>()) {
    // Missing hooks fall back to the system clock and to posting onto the main thread.
    if (!options_.clock)
        options_.clock = [] { return std::chrono::system_clock::now(); };
    if (!options_.post)
        options_.post = [](std::function<void()> fn) { MainThread::post(std::move(fn)); };
    state_ = ClaudeSessionState(options_.clock());
    // With manual ticks no thread is started, and runPendingWork drives the jobs.
    if (!options_.manualTicks)
        worker_ = std::thread([this] { workerLoop(); });
}

ClaudeSessionMonitor::~ClaudeSessionMonitor() {
    // Shutdown order: the job is cleared, the worker is told to quit and joined, and only then is
    // the alive flag cleared, so closures posted earlier that run later do nothing.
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
    activeTab_.reset();
    // The new generation makes posts and reschedules left over from the previous job stale.
    const uint64_t generation = ++generation_;
    Job job;
    job.generation = generation;
    auto finder = std::make_shared<TranscriptFinder>(workingDirectory, tabCreatedAt);
    job.finder = finder;
    job.due = std::chrono::steady_clock::now();
    sessionDirPath_.reset();
    debugLogPath_.reset();
    // The transcript is looked for on the calling thread first. If found, the Connect job is due
    // at once; otherwise a Search runs one poll interval later.
    if (auto path = finder->find()) {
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

void ClaudeSessionMonitor::followTab(const TabTranscriptFinder::Target& target) {
    // Asking again for the tab already followed or waited for does nothing.
    if (activeTab_ == target.tabId && (isMonitoring_ || isWaitingForSession_))
        return;
    // No stop in between: the panel goes from one tab's figures to the
    // other's without passing through an empty state.
    const uint64_t generation = ++generation_;
    if (activeTab_ && *activeTab_ != target.tabId)
        if (auto left = finders_.find(*activeTab_); left != finders_.end()) {
            // The previous tab's finder is queued for the worker, which moves it to the background
            // in bringForward; the lock guards that queue.
            std::lock_guard lock(jobMutex_);
            leftBehind_.emplace_back(left->first, left->second);
        }
    activeTab_ = target.tabId;
    auto& finder = finders_[target.tabId];
    // One finder is made per tab and kept across switches; all finders share the claims.
    if (!finder)
        finder = std::make_shared<TabTranscriptFinder>(target, claims_);
    Job job;
    job.generation = generation;
    job.tabId = target.tabId;
    job.finder = finder;
    job.due = std::chrono::steady_clock::now();
    job.connectedAt = options_.clock();
    const auto shown = tabs_.find(target.tabId);
    // A tab whose transcript is remembered shows its last known state at once and reconnects to
    // that path.
    if (shown != tabs_.end() && shown->second.path) {
        job.kind = JobKind::Connect;
        job.path = *shown->second.path;
        monitoredPath_ = shown->second.path;
        sessionDirPath_ = shown->second.sessionDir;
        debugLogPath_.reset();
        setState(shown->second.state);
        setMonitoring(true);
        setWaiting(false);
    } else {
        // Looked for on the worker at once; found then, it is history.
        job.kind = JobKind::Search;
        // With firstLook, a transcript found on this first search connects as history, so it
        // raises no attention.
        job.firstLook = true;
        monitoredPath_.reset();
        sessionDirPath_.reset();
        debugLogPath_.reset();
        setState(ClaudeSessionState(options_.clock()));
        setMonitoring(false);
        setWaiting(true);
    }
    setJob(std::move(job));
}

void ClaudeSessionMonitor::forgetTab(const std::string& tabId) {
    tabs_.erase(tabId);
    finders_.erase(tabId);
    claims_->releaseTab(tabId);
    {
        std::lock_guard lock(jobMutex_);
        // The worker learns of the removal through this queue, which bringForward drains.
        forgotten_.push_back(tabId);
    }
    if (activeTab_ == tabId) {
        // Its last state stays in view; the other tabs are still read.
        activeTab_.reset();
        // A Background job keeps the remaining tabs ticking while no tab is in front.
        Job job;
        job.kind = JobKind::Background;
        job.generation = ++generation_;
        job.due = std::chrono::steady_clock::now();
        setJob(std::move(job));
        monitoredPath_.reset();
        setMonitoring(false);
        setWaiting(false);
    }
    tabStatusesChanged_.emit();
}

std::optional<ClaudeSessionState::Status>
ClaudeSessionMonitor::tabStatus(const std::string& tabId) const {
    // The active tab's live state is newer than its remembered copy.
    if (activeTab_ == tabId)
        return state_.status;
    auto it = tabs_.find(tabId);
    if (it == tabs_.end())
        return std::nullopt;
    return it->second.state.status;
}

void ClaudeSessionMonitor::rememberActiveTab() {
    if (!activeTab_)
        return;
    auto& shown = tabs_[*activeTab_];
    // Listeners are told only when the status changed, not on every copy.
    const bool statusChanged = !(shown.state.status == state_.status);
    shown.state = state_;
    shown.path = monitoredPath_;
    shown.sessionDir = sessionDirPath_;
    if (statusChanged)
        tabStatusesChanged_.emit();
}

void ClaudeSessionMonitor::stopMonitoring() {
    ++generation_;
    // An empty job makes the worker idle; the generation bump before it voids anything already
    // posted.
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
    // The worker is woken after the lock is released.
    jobChanged_.notify_all();
}

void ClaudeSessionMonitor::rescheduleIf(uint64_t generation,
                                        const std::function<void(Job&)>& change) {
    std::lock_guard lock(jobMutex_);
    // A change is applied only while the same job is still current, so a job replaced meanwhile is
    // never overwritten with stale timing.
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
        // The job is copied under the lock and run regardless of its due time; job_.due is left
        // untouched.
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
            // Each wait re-enters the loop, so spurious or early wake-ups only re-check quit_, the
            // job and its due time.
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
    // workMutex_ keeps the worker and runPendingWork from running jobs at once.
    std::lock_guard work(workMutex_);
    const auto interval = [](std::chrono::milliseconds ms) {
        return std::chrono::steady_clock::now() + ms;
    };
    if (job.kind == JobKind::None)
        return;
    // The front and background followers are sorted out first, so follower_ belongs to this job's
    // tab.
    bringForward(job);
    switch (job.kind) {
    case JobKind::None:
        return;
    case JobKind::Search: {
        if (auto path = job.finder->find()) {
            Job connecting = job;
            connecting.connectedAt = options_.clock();
            // It appeared while the tab was watched: a question asked right
            // after the first prompt is in what is read now.
            connect(connecting, *path, !job.firstLook);
        } else {
            // Claude Code writes no transcript before the first prompt, which
            // may come any time after the tab opened.
            rescheduleIf(job.generation, [&](Job& j) {
                j.firstLook = false;
                j.due = interval(options_.pollInterval);
            });
        }
        // Background tabs are read on every Search and Poll run as well.
        tickBackground();
        return;
    }
    case JobKind::Connect:
        connect(job, job.path, false);
        return;
    case JobKind::Poll:
        poll(job);
        tickBackground();
        return;
    case JobKind::Background:
        tickBackground();
        // A Background job only ticks the other tabs, once per poll interval.
        rescheduleIf(job.generation, [&](Job& j) { j.due = interval(options_.pollInterval); });
        return;
    }
}

void ClaudeSessionMonitor::bringForward(const Job& job) {
    std::vector<std::string> forgotten;
    std::vector<std::pair<std::string, std::shared_ptr<TranscriptSearch>>> leftBehind;
    {
        std::lock_guard lock(jobMutex_);
        // The queues are emptied under the lock; the worker-owned maps are then changed without
        // it.
        forgotten.swap(forgotten_);
        leftBehind.swap(leftBehind_);
    }
    for (auto& [tab, finder] : leftBehind)
        if (tab != frontTab_ && tab != job.tabId && !background_.contains(tab))
            background_[tab] = Background{std::move(finder), nullptr, std::nullopt};
    for (const auto& tab : forgotten) {
        background_.erase(tab);
        // A forgotten front tab is dropped, unless this very job targets it.
        if (frontTab_ == tab && job.tabId != tab) {
            follower_.reset();
            frontTab_.clear();
            frontFinder_.reset();
        }
    }
    // The same tab with the same finder is already in front.
    if (job.tabId == frontTab_ && job.finder == frontFinder_)
        return;
    if (!frontTab_.empty() && frontFinder_)
        background_[frontTab_] = Background{frontFinder_, std::move(follower_), std::nullopt};
    follower_.reset();
    frontTab_ = job.tabId;
    frontFinder_ = job.finder;
    // Reclaiming a background follower lets connect resume it without reading anything twice.
    if (auto it = background_.find(job.tabId); it != background_.end()) {
        follower_ = std::move(it->second.follower);
        background_.erase(it);
    }
}

void ClaudeSessionMonitor::tickBackground() {
    const auto now = options_.clock();
    for (auto& [tab, bg] : background_) {
        std::optional<std::string> switchTo;
        // A tab without a follower searches; one with a follower reads, then asks whether a newer
        // transcript has taken over.
        if (!bg.follower)
            switchTo = bg.finder->find();
        else {
            bg.follower->tick(now);
            switchTo = bg.finder->newerThan(bg.follower->transcriptPath(),
                                            bg.follower->transcriptWritten());
        }
        if (switchTo) {
            bg.follower = std::make_unique<ClaudeSessionFollower>(*switchTo, now);
            bg.follower->attachTranscript();
            // A transcript found in the background is read as history.
            bg.follower->attachSidecars(now, false);
        }
        if (!bg.follower)
            continue;
        // Attention is for the tab in front.
        bg.follower->takeAttention();
        // An unchanged state is not posted again.
        if (bg.posted && *bg.posted == bg.follower->state())
            continue;
        bg.posted = bg.follower->state();
        std::weak_ptr<bool> alive = alive_;
        options_.post([this, alive, tab = tab, shown = TabShown{*bg.posted,
                                                                bg.follower->transcriptPath(),
                                                                bg.follower->sessionDirPath()}] {
            auto token = alive.lock();
            // The tab in front shows what its own connection publishes.
            if (!token || !*token || activeTab_ == tab || !finders_.contains(tab))
                return;
            auto& known = tabs_[tab];
            const bool statusChanged = !(known.state.status == shown.state.status);
            known = shown;
            if (statusChanged)
                tabStatusesChanged_.emit();
        });
    }
}

void ClaudeSessionMonitor::poll(const Job& job) {
    if (!follower_)
        return;
    follower_->tick(options_.clock());
    auto changed = follower_->takeChangedState();
    const auto attention = follower_->takeAttention();
    const auto& debugLog = follower_->debugLogPath();
    // A quiet tick hands nothing to the main thread.
    if (changed || attention != ClaudeAttention::None || debugLog != postedDebugLog_) {
        postedDebugLog_ = debugLog;
        postToMain(job.generation, [this, changed = std::move(changed), attention,
                                    debugLog = postedDebugLog_]() mutable {
            debugLogPath_ = std::move(debugLog);
            if (changed)
                setState(std::move(*changed));
            if (attention != ClaudeAttention::None)
                attention_.emit(attention);
        });
    }
    // A newer transcript of the tab (after "/clear", or a new session in
    // the same tab) takes over once the old one's last records are in.
    if (auto newer = job.finder->newerThan(job.path, follower_->transcriptPath() == job.path
                                                         ? follower_->transcriptWritten()
                                                         : std::nullopt)) {
        Job switching = job;
        switching.connectedAt = options_.clock();
        connect(switching, *newer, true);
        return;
    }
    // Reached only when no switch happened; connect reschedules a switch itself.
    rescheduleIf(job.generation,
                 [&](Job& j) { j.due = std::chrono::steady_clock::now() + options_.pollInterval; });
}

void ClaudeSessionMonitor::connect(const Job& job, const std::string& path, bool appeared) {
    // A tab read in the background before: picked up where it is, nothing
    // read twice.
    if (follower_ && follower_->transcriptPath() == path && !job.tabId.empty()) {
        // Pending changes and attention are drained so the next poll does not repeat them; the
        // full state is posted here instead.
        follower_->takeChangedState();
        follower_->takeAttention();
        Published where{path, follower_->sessionDirPath(), follower_->debugLogPath()};
        postToMain(job.generation, [this, where, s = follower_->state()]() mutable {
            monitoredPath_ = where.path;
            sessionDirPath_ = where.sessionDir;
            debugLogPath_ = where.debugLog;
            setState(std::move(s));
            setMonitoring(true);
            setWaiting(false);
            rememberActiveTab();
        });
        postedDebugLog_ = where.debugLog;
        rescheduleIf(job.generation, [&](Job& j) {
            j.kind = JobKind::Poll;
            j.path = path;
            j.due = std::chrono::steady_clock::now() + options_.pollInterval;
        });
        return;
    }
    // Any previous follower is replaced and its reading ends.
    follower_ = std::make_unique<ClaudeSessionFollower>(path, job.connectedAt);
    follower_->attachTranscript();
    Published where{path, follower_->sessionDirPath(), std::nullopt};
    // The first take after construction always yields a state, since nothing was published yet, so
    // dereferencing it below is sound.
    auto first = follower_->takeChangedState();
    postToMain(job.generation, [this, where, s = std::move(*first)]() mutable {
        monitoredPath_ = where.path;
        sessionDirPath_ = where.sessionDir;
        setState(std::move(s));
        // Following before no longer waiting: an observer never sees the
        // monitor neither waiting nor following while it moves on.
        setMonitoring(true);
        setWaiting(false);
        rememberActiveTab();
    });
    // The sidecars are read after the first post, so the transcript's figures show before the
    // debug log and subagents are read.
    follower_->attachSidecars(options_.clock(), appeared);
    auto debugLog = follower_->debugLogPath();
    postedDebugLog_ = debugLog;
    // This second take is empty when the sidecars changed nothing.
    auto second = follower_->takeChangedState();
    const auto attention = follower_->takeAttention();
    postToMain(job.generation, [this, debugLog, s = std::move(second), attention]() mutable {
        debugLogPath_ = debugLog;
        if (s)
            setState(std::move(*s));
        if (attention != ClaudeAttention::None)
            attention_.emit(attention);
    });
    // The job turns into polling only if it is still current.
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
        // Checked when the closure runs: a destroyed monitor or a newer generation drops it.
        if (!token || !*token || generation != generation_)
            return;
        fn();
    });
}

void ClaudeSessionMonitor::setState(ClaudeSessionState s) {
    // Equal states emit nothing.
    if (s == state_)
        return;
    state_ = std::move(s);
    // The remembered tab copy is updated before listeners hear of the change.
    rememberActiveTab();
    stateChanged_.emit();
}

void ClaudeSessionMonitor::setMonitoring(bool on) {
    // Listeners are told only of actual changes.
    if (on == isMonitoring_)
        return;
    isMonitoring_ = on;
    isMonitoringChanged_.emit();
}

void ClaudeSessionMonitor::setWaiting(bool on) {
    // Listeners are told only of actual changes.
    if (on == isWaitingForSession_)
        return;
    isWaitingForSession_ = on;
    isWaitingChanged_.emit();
}

} // namespace vantorel
