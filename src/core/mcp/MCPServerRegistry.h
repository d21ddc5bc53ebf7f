// The MCP servers Claude Code would use for the active session's folder:
// loaded from Claude Code's files, refreshed through its own tool, edited
// safely in ~/.claude.json. Main thread only; the reading and writing of
// files runs on a background worker, one job at a time, and each result is
// applied here on the main thread.
#pragma once

#include "base/Result.h"
#include "core/mcp/ClaudeMCPListRunner.h"
#include "core/mcp/MCPRemoveResult.h"
#include "core/mcp/MCPServerSnapshot.h"

#include <sigc++/signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

class FileChangeWatch;
class FileReadThrottle;
class MCPFileWorker;
class TimerScheduler;

class MCPServerRegistry {
  public:
    using RemoveResult = MCPRemoveResult;
    using StringMap = std::map<std::string, std::string>;

    MCPServerRegistry();
    ~MCPServerRegistry();
    MCPServerRegistry(const MCPServerRegistry&) = delete;
    MCPServerRegistry& operator=(const MCPServerRegistry&) = delete;

    // The list as it stands: a snapshot that stays as it is while the
    // registry publishes newer ones (signalServersChanged), sharing with
    // them every entry that did not change.
    const MCPServerSnapshot& servers() const { return servers_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<std::string>& projectDirectory() const { return projectDirectory_; }
    void setProjectDirectory(std::optional<std::string> directory);
    // One line about the last edit that could not be written, or why
    // ~/.claude.json was refused when it was last read; empty after a success.
    const std::string& lastError() const { return lastError_; }

    sigc::signal<void()>& signalServersChanged() { return serversChanged_; }
    sigc::signal<void()>& signalIsRefreshingChanged() { return isRefreshingChanged_; }
    sigc::signal<void()>& signalProjectDirectoryChanged() { return projectDirectoryChanged_; }
    sigc::signal<void()>& signalLastErrorChanged() { return lastErrorChanged_; }

    // Rebuilds the list from Claude Code's files and our switched-off
    // servers (in the background; the list changes when they are read),
    // then asks the Claude Code tool for its view in the background.
    void loadFromClaudeConfig();
    // From now on, a change another program makes to one of those files
    // (~/.claude.json, the project's .mcp.json of projectDirectory as it
    // changes, the needs-auth cache) reads them again, at most one read per
    // FileReadThrottle::kInterval however often they are written, and
    // merges them into the list (rereadFiles). The Claude Code tool is not
    // asked again: its statuses stay with the servers they were about.
    void followFiles(TimerScheduler& timers);
    // Reads the files again in the background and merges what they hold
    // into the list, keeping the statuses of servers whose definition did
    // not change and the servers only the tool or the session reported. A
    // refused ~/.claude.json leaves the list as it is (and says why).
    // `finished` runs on the main thread once the read is over.
    void rereadFiles(std::function<void()> finished = {});
    // Reads started by rereadFiles (tests count them).
    uint64_t rereadCount() const { return rereadCount_; }

    void updateServerStatus(const std::string& name, const MCPStatus& status,
                            const std::optional<std::string>& version,
                            const std::optional<std::string>& connectionTime);

    void refreshAllStatuses();
    void testConnection(const std::string& id);
    // Checks active servers right after they were written: each HTTP or SSE
    // server at its own endpoint; the others through one discovery run,
    // queued behind a run already under way (which may predate them).
    void checkServers(const std::vector<std::string>& ids);
    void checkServer(const std::string& id) { checkServers({id}); }

    // Edits of the servers in ~/.claude.json, global or local to the folder.
    // Each returns at once whether it was accepted; the file work then runs
    // in the background and writes one server key of the file. The list
    // changes, lastError clears or says why, and `done` is called (on the
    // main thread, only while the registry exists) once the write is over.
    using EditDone = std::function<void(const Result<void>&)>;
    using RemoveDone = std::function<void(const RemoveResult&)>;
    // Switching a server on also starts its check.
    bool toggleServer(const std::string& name, EditDone done = {});
    // Adds to the global servers.
    bool addServer(const std::string& name, const std::string& command, MCPServerEntry::Args args,
                   MCPServerEntry::Env env, const std::optional<std::string>& url,
                   const StringMap& headers = {}, EditDone done = {});
    bool updateServer(const std::string& id, const std::string& command, MCPServerEntry::Args args,
                      MCPServerEntry::Env env, const std::optional<std::string>& url,
                      EditDone done = {});
    // A refusal (notFound, cloudServer, projectServer) at once; otherwise
    // pending, and the outcome goes to `done` (and, for a failure, lastError).
    RemoveResult removeServer(const std::string& name, RemoveDone done = {});

    // Loads, edits and reads after a change whose file work has not been
    // applied yet, or a change not read yet (tests wait on it).
    bool hasPendingFileWork() const;

    // One server's configuration as pretty JSON text, wrapped in its name.
    std::optional<std::string> configJSON(const std::string& name) const;

    static std::string sanitizeServerName(const std::string& name);
    static std::string claudeConfigPath();

    // Test seam: how long a `claude mcp list` run may take, at the least
    // and for each server listed.
    void
    setDiscoveryTimeLimit(std::chrono::seconds limit,
                          std::chrono::seconds perServer = ClaudeMCPListRunner::kTimePerServer);

    // The Claude web service names the servers it manages "<prefix> <name>".
    static constexpr const char* kCloudServicePrefix = "claude.ai";

  private:
    using Pointers = MCPServerSnapshot::Pointers;

    MCPServerPtr find(const std::string& id) const { return servers_.find(id); }
    // Publishes `servers` as the new snapshot, sharing each entry equal to
    // one shown now; emits only when something changed.
    void setServers(Pointers servers);
    void setIsRefreshing(bool value);
    void setLastError(std::string message);
    bool failEdit(const std::string& message);
    // Applies a finished edit: `apply` changes the list after a success.
    // Servers added and written before it are listed with it.
    void finishEdit(const Result<void>& written, const EditDone& done,
                    const std::function<void(Pointers&)>& apply);
    // Moves the servers written but not listed yet into `list`.
    void listWrittenAdds(Pointers& list);
    // The files followFiles watches, for the current project directory.
    std::vector<std::string> followedFiles() const;
    void requestRead(bool full, std::function<void()> finished);
    void publishLoad(Pointers list, std::string error);
    void publishReread(Pointers list, std::string error);
    void noteLoadError(std::string error);
    bool hasPendingLoad() const;
    void requestDiscovery(bool isRefresh);
    void onDiscoveryFinished(const ClaudeMCPListRunner::Outcome& outcome);
    void classifyFromFiles(std::vector<std::string> names);

    MCPServerSnapshot servers_;
    bool isRefreshing_ = false;
    std::optional<std::string> projectDirectory_;
    std::string lastError_;
    // The reason the last load refused ~/.claude.json (empty: it did not).
    std::string loadError_;

    sigc::signal<void()> serversChanged_;
    sigc::signal<void()> isRefreshingChanged_;
    sigc::signal<void()> projectDirectoryChanged_;
    sigc::signal<void()> lastErrorChanged_;

    // Each load starts a generation; tool results of an older one are stale.
    uint64_t generation_ = 0;
    // Loads asked for and applied; only the newest asked for is applied.
    uint64_t loadTicket_ = 0;
    uint64_t publishedTicket_ = 0;
    bool refreshAfterLoad_ = false;
    // A full load is among the reads asked for: the newest read applies as one.
    bool fullLoadPending_ = false;
    // The names the files gave at the last read applied.
    std::set<std::string> lastReadIds_;
    uint64_t rereadCount_ = 0;
    std::unique_ptr<ClaudeMCPListRunner> runner_;
    // Names being added, so a second request for one is refused at once.
    std::vector<std::string> pendingAdds_;
    // Added and written while more adds were still being written: listed
    // with the last of them (or the next edit to finish).
    std::vector<MCPServerPtr> writtenAdds_;
    // Lets background results find out whether the registry still exists.
    std::shared_ptr<MCPServerRegistry*> self_;
    // The watch calls the throttle, so it goes first.
    std::unique_ptr<FileReadThrottle> throttle_;
    std::unique_ptr<FileChangeWatch> watch_;
    // Declared last, so destroyed first: queued writes still finish, and no
    // result reaches a registry that is half gone.
    std::unique_ptr<MCPFileWorker> worker_;
};

} // namespace vantorel
