// GSubprocess plumbing for `claude mcp list`; parsing lives in ClaudeMCPListParser.
#include "core/mcp/ClaudeMCPListRunner.h"

#include "base/VRLog.h"
#include "platform/FileIO.h"
#include "platform/MainThread.h"
#include "platform/SupportPaths.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vantorel {

// One invocation's state, shared through shared_ptr by the timer, the output callback and the
// parsing thread; whichever holds it last frees the GLib objects. A null owner tells every late
// callback to do nothing.
struct ClaudeMCPListRunner::Run {
    ClaudeMCPListRunner* owner = nullptr; // cleared when the runner goes away
    Request request;
    GSubprocess* process = nullptr;
    GCancellable* cancellable = nullptr;
    guint timeoutSource = 0;
    std::chrono::seconds timeLimit{0};
    bool timedOut = false;

    ~Run() {
        if (timeoutSource)
            g_source_remove(timeoutSource);
        if (process)
            g_object_unref(process);
        if (cancellable)
            g_object_unref(cancellable);
    }
    // Can run more than once: the timer id is zeroed as it is removed so it is never removed
    // twice. Cancelling makes the pending communicate callback complete, so its Callback box is
    // still freed.
    void stop() {
        if (timeoutSource)
            g_source_remove(std::exchange(timeoutSource, 0));
        if (process)
            g_subprocess_force_exit(process);
        if (cancellable)
            g_cancellable_cancel(cancellable);
    }
};

namespace {

// Heap box passed to GLib as user data; it keeps the Run alive until the source or callback that
// owns it deletes it.
struct Callback {
    std::shared_ptr<ClaudeMCPListRunner::Run> run;
};

bool isExecutable(const std::string& path) {
    return FileIO::isRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

} // namespace

ClaudeMCPListRunner::ClaudeMCPListRunner(Finished onFinished)
    : onFinished_(std::move(onFinished)) {}

// Detaching before stopping means the communicate callback, the idle spawn-failure callback and
// the parser's posted task all see a null owner and never call finish on a destroyed runner.
ClaudeMCPListRunner::~ClaudeMCPListRunner() {
    if (running_) {
        running_->owner = nullptr;
        running_->stop();
    }
}

bool ClaudeMCPListRunner::isRunning() const {
    return running_ != nullptr;
}

// The first executable of the three fixed places runs directly with no PATH override. Otherwise
// /usr/bin/env looks claude up in a PATH that puts those folders before the inherited one, e.g.
// "<home>/.local/bin:/usr/local/bin:/opt/homebrew/bin:/usr/bin" when PATH is "/usr/bin".
ClaudeMCPListRunner::Command ClaudeMCPListRunner::command() {
    const std::string home = SupportPaths::homeDirectory();
    for (const std::string& candidate :
         {home + "/.local/bin/claude", std::string("/usr/local/bin/claude"),
          std::string("/opt/homebrew/bin/claude")}) {
        if (isExecutable(candidate))
            return {{candidate, "mcp", "list"}, {}};
    }
    const char* path = std::getenv("PATH");
    return {{"/usr/bin/env", "claude", "mcp", "list"},
            home + "/.local/bin:/usr/local/bin:/opt/homebrew/bin:" + (path ? path : "")};
}

// At most one request waits behind the running one. A newer one replaces it but keeps a refresh
// flag once set and the larger server count: queued {refresh, 3} then {no refresh, 5} leaves the
// newer request with refresh and 5.
void ClaudeMCPListRunner::request(Request r) {
    if (!running_) {
        start(std::move(r));
        return;
    }
    const bool refresh = r.isRefresh || (queued_ && queued_->isRefresh);
    const size_t servers = std::max(r.servers, queued_ ? queued_->servers : 0);
    queued_ = std::move(r);
    queued_->isRefresh = refresh;
    queued_->servers = servers;
}

void ClaudeMCPListRunner::start(Request r) {
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->request = std::move(r);
    // Set before spawning so a failed spawn still ends in finish for this run, and requests made
    // meanwhile are queued.
    running_ = run;

    const Command cmd = command();
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
        G_SUBPROCESS_FLAGS_STDERR_MERGE));
    // The tool reads the project's .mcp.json from its working directory.
    const std::string cwd =
        run->request.workingDirectory && FileIO::isDirectory(*run->request.workingDirectory)
            ? *run->request.workingDirectory
            : SupportPaths::homeDirectory();
    g_subprocess_launcher_set_cwd(launcher, cwd.c_str());
    // Non-empty only for the /usr/bin/env fallback.
    if (!cmd.path.empty())
        g_subprocess_launcher_setenv(launcher, "PATH", cmd.path.c_str(), TRUE);
    // Only async-signal-safe calls here: it runs between fork and exec.
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { (void)setpriority(PRIO_PROCESS, 0, kNiceness); }, nullptr,
        nullptr);
    std::vector<const char*> argv;
    for (const auto& a : cmd.argv)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    run->process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    // Deferred to the main loop so onFinished_ never runs inside request() or start(), and finish
    // sees the same path as a completed run.
    if (!run->process) {
        VRLog::error(std::string("Failed to run `claude mcp list`: ") +
                     (error ? error->message : "unknown error"));
        g_clear_error(&error);
        // Deliver from the main loop, as a finished run would.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* cb = static_cast<Callback*>(data);
                if (cb->run->owner)
                    cb->run->owner->finish(cb->run, {});
                return G_SOURCE_REMOVE;
            },
            new Callback{run}, [](gpointer data) { delete static_cast<Callback*>(data); });
        return;
    }

    run->cancellable = g_cancellable_new();
    run->timeLimit = timeLimitFor(run->request);
    // After timeLimit seconds the tool is killed and the communicate callback reports a timeout
    // instead of output.
    run->timeoutSource = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(run->timeLimit.count()),
        [](gpointer data) -> gboolean {
            auto run = static_cast<Callback*>(data)->run;
            run->timeoutSource = 0; // this source ends by returning
            run->timedOut = true;
            run->stop();
            return G_SOURCE_REMOVE;
        },
        new Callback{run}, [](gpointer data) { delete static_cast<Callback*>(data); });

    // An empty standard input: the tool must never wait for a person.
    GBytes* noInput = g_bytes_new(nullptr, 0);
    // No destroy notify is given here: the callback itself takes ownership of its Callback through
    // unique_ptr.
    g_subprocess_communicate_async(
        run->process, noInput, run->cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Callback> cb(static_cast<Callback*>(data));
            GBytes* out = nullptr;
            GError* err = nullptr;
            const bool ok =
                g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, nullptr, &err);
            std::string text;
            if (ok && out) {
                gsize size = 0;
                const auto* bytes = static_cast<const char*>(g_bytes_get_data(out, &size));
                text.assign(bytes ? bytes : "", size);
            }
            if (out)
                g_bytes_unref(out);
            g_clear_error(&err);
            auto run = cb->run;
            // The runner is gone; its resources go with the last shared reference.
            if (!run->owner)
                return;
            if (run->timedOut) {
                VRLog::error("`claude mcp list` did not finish within " +
                             std::to_string(run->timeLimit.count()) + " s; stopped it");
            } else if (text.empty() || !g_utf8_validate(text.data(), text.size(), nullptr)) {
                const int status = g_subprocess_get_if_exited(run->process)
                                       ? g_subprocess_get_exit_status(run->process)
                                       : -1;
                VRLog::error("`claude mcp list` returned no output (exit " +
                             std::to_string(status) + ")");
            } else {
                // A project's servers decide how much the tool prints (megabytes
                // with long arguments): the window never waits for the reading.
                std::thread([run, text = std::move(text)]() mutable {
                    auto servers = ClaudeMCPListParser::parse(text);
                    // The run goes back whole: it is released on the main thread.
                    MainThread::postIdle(
                        [run = std::move(run), servers = std::move(servers)]() mutable {
                            if (run->owner)
                                run->owner->finish(run, std::move(servers));
                        });
                }).detach();
                return;
            }
            // Every failure path, including the timeout, delivers an empty server list.
            run->owner->finish(run, {});
        },
        new Callback{run});
    g_bytes_unref(noInput);
}

void ClaudeMCPListRunner::finish(const std::shared_ptr<Run>& run,
                                 std::vector<DiscoveredServer> servers) {
    // A second call for the same run, or a call for a run already replaced, is ignored; resetting
    // running_ below makes this hold.
    if (running_ != run)
        return;
    running_.reset();
    // The timer must not fire later and kill a process whose result is already delivered.
    if (run->timeoutSource)
        g_source_remove(std::exchange(run->timeoutSource, 0));
    // Built before the queued request moves into start, so the handler gets this run's own
    // request.
    Outcome outcome{std::move(servers), run->request};
    // The queued request starts before the handler runs, so isRunning() is already true inside
    // onFinished_ when one was waiting.
    if (queued_) {
        Request next = std::move(*queued_);
        queued_.reset();
        start(std::move(next));
    }
    // Last: the handler may destroy this runner.
    onFinished_(outcome);
}

} // namespace vantorel
