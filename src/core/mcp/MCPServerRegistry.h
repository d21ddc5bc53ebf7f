// The MCP servers Claude Code would use for the active session's folder:
// loaded from Claude Code's files, refreshed through its own tool, edited
// safely in its global file. Main thread only.
#pragma once

#include "core/mcp/ClaudeMCPListRunner.h"
#include "core/mcp/MCPRemoveResult.h"
#include "core/mcp/MCPServerEntry.h"

#include <sigc++/signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPServerRegistry {
  public:
    using RemoveResult = MCPRemoveResult;
    using StringMap = std::map<std::string, std::string>;

    MCPServerRegistry();
    ~MCPServerRegistry();
    MCPServerRegistry(const MCPServerRegistry&) = delete;
    MCPServerRegistry& operator=(const MCPServerRegistry&) = delete;

    const std::vector<MCPServerEntry>& servers() const { return servers_; }
    bool isLoaded() const { return isLoaded_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<std::string>& projectDirectory() const { return projectDirectory_; }
    void setProjectDirectory(std::optional<std::string> directory);
    // One line about the last edit that could not be written; empty after a success.
    const std::string& lastError() const { return lastError_; }

    sigc::signal<void()>& signalServersChanged() { return serversChanged_; }
    sigc::signal<void()>& signalIsLoadedChanged() { return isLoadedChanged_; }
    sigc::signal<void()>& signalIsRefreshingChanged() { return isRefreshingChanged_; }
    sigc::signal<void()>& signalProjectDirectoryChanged() { return projectDirectoryChanged_; }
    sigc::signal<void()>& signalLastErrorChanged() { return lastErrorChanged_; }

    // Rebuilds the list from Claude Code's files and our switched-off
    // servers, then asks the Claude Code tool for its view in the background.
    void loadFromClaudeConfig();
    void updateServerStatus(const std::string& name, const MCPStatus& status,
                            const std::optional<std::string>& version,
                            const std::optional<std::string>& connectionTime);
    void resetStatuses();

    void refreshAllStatuses();
    void testConnection(const std::string& id);
    // Checks active servers right after they were written: each HTTP or SSE
    // server at its own endpoint; the others through one discovery run,
    // queued behind a run already under way (which may predate them).
    void checkServers(const std::vector<std::string>& ids);
    void checkServer(const std::string& id) { checkServers({id}); }

    // Edits of global servers. Each writes one server key of Claude Code's
    // global file and changes the list only when that write succeeded;
    // otherwise lastError says why. Return whether anything changed.
    bool toggleServer(const std::string& name);
    bool addServer(const std::string& name, const std::string& command,
                   const std::vector<std::string>& args, const StringMap& env,
                   const std::optional<std::string>& url, const StringMap& headers = {});
    bool updateServer(const std::string& id, const std::string& command,
                      const std::vector<std::string>& args, const StringMap& env,
                      const std::optional<std::string>& url);
    RemoveResult removeServer(const std::string& name);
    void removeServerUnchecked(const std::string& name) { (void)removeServer(name); }

    // One server's configuration as pretty JSON text, wrapped in its name.
    std::optional<std::string> configJSON(const std::string& name) const;

    static std::string sanitizeServerName(const std::string& name);
    static std::string claudeConfigPath();

    void setDiscoveryTimeLimit(std::chrono::seconds limit);

    // The Claude web service names the servers it manages "<prefix> <name>".
    static constexpr const char* kCloudServicePrefix = "claude.ai";

  private:
    MCPServerEntry* find(const std::string& id);
    void setServers(std::vector<MCPServerEntry> servers);
    void setIsRefreshing(bool value);
    void setLastError(std::string message);
    bool failEdit(const std::string& message);
    void requestDiscovery(bool isRefresh);
    void onDiscoveryFinished(const ClaudeMCPListRunner::Outcome& outcome);
    void mergeDiscoveredServers(const std::vector<DiscoveredServer>& found);
    void forgetUnreportedChecks(const std::vector<DiscoveredServer>& found);
    static void sortServers(std::vector<MCPServerEntry>& servers);

    std::vector<MCPServerEntry> servers_;
    bool isLoaded_ = false;
    bool isRefreshing_ = false;
    std::optional<std::string> projectDirectory_;
    std::string lastError_;

    sigc::signal<void()> serversChanged_;
    sigc::signal<void()> isLoadedChanged_;
    sigc::signal<void()> isRefreshingChanged_;
    sigc::signal<void()> projectDirectoryChanged_;
    sigc::signal<void()> lastErrorChanged_;

    // Each load starts a generation; tool results of an older one are stale.
    uint64_t generation_ = 0;
    std::unique_ptr<ClaudeMCPListRunner> runner_;
    // Lets background results find out whether the registry still exists.
    std::shared_ptr<MCPServerRegistry*> self_;
};

} // namespace vantorel
