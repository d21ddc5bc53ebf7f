// Thin stand-ins for the Claude Code session monitor and the MCP server
// registry, which are built elsewhere and not merged yet. They carry only
// what the main window calls; swap the aliases for the real classes when
// those land.
#pragma once

#include <sigc++/signal.h>

#include <optional>
#include <string>

namespace vantorel {

// STAND-IN: idle for ever (neither following nor waiting).
class ClaudeMonitorStandIn {
  public:
    bool isMonitoring() const { return false; }
    bool isWaitingForSession() const { return false; }
    sigc::signal<void()>& signalIsMonitoringChanged() { return isMonitoringChanged_; }

  private:
    sigc::signal<void()> isMonitoringChanged_;
};

// STAND-IN: remembers the project folder; loading lists nothing.
class MCPRegistryStandIn {
  public:
    const std::optional<std::string>& projectDirectory() const { return projectDirectory_; }
    void setProjectDirectory(std::optional<std::string> directory) {
        projectDirectory_ = std::move(directory);
    }
    void loadFromClaudeConfig() { ++loadCount_; }
    int loadCount() const { return loadCount_; }

  private:
    std::optional<std::string> projectDirectory_;
    int loadCount_ = 0;
};

using ShellClaudeMonitor = ClaudeMonitorStandIn;
using ShellMCPRegistry = MCPRegistryStandIn;

} // namespace vantorel
