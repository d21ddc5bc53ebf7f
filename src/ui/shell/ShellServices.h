// The service objects the main window owns. The Claude Code session monitor
// is a thin stand-in until its core is merged: it carries only what the
// window calls; swap its alias for the real class then.
#pragma once

#include "core/mcp/MCPServerRegistry.h"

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

using ShellClaudeMonitor = ClaudeMonitorStandIn;
using ShellMCPRegistry = MCPServerRegistry;

} // namespace vantorel
