// The service objects the main window owns, by the names the panes use.
#pragma once

#include "core/claude/ClaudeSessionMonitor.h"
#include "core/mcp/MCPServerRegistry.h"

namespace vantorel {

using ShellClaudeMonitor = ClaudeSessionMonitor;
using ShellMCPRegistry = MCPServerRegistry;

} // namespace vantorel
