// What the main window hands each of its panes: the shared objects it owns,
// its pane state, and the actions the panes call back.
#pragma once

#include "core/SessionManager.h"
#include "core/VantorelScoreTracker.h"
#include "core/shell/ShellState.h"
#include "models/ConfigEditorTarget.h"
#include "ui/shell/ShellServices.h"

#include <functional>
#include <string>

namespace vantorel {

struct ShellContext {
    SessionManager& sessionManager;
    ShellClaudeMonitor& claudeMonitor;
    VantorelScoreTracker& scoreTracker;
    ShellMCPRegistry& mcpRegistry;
    // Sidebar collapse and width, information panel form, drawer mode: panes
    // read and write them here, the window animates what follows.
    ShellState& state;

    // Status bar and panels. Drawer and panel changes animate; the two tab
    // actions select an existing tab of the kind or add one.
    std::function<void()> onToggleCheatSheet;
    std::function<void()> onToggleAddMCP;
    std::function<void()> onOpenMCPConfig;
    std::function<void(ConfigEditorTarget)> onOpenConfigEditor;
    std::function<void()> onCloseDrawer;
    std::function<void()> onCollapseInfoPanel;
    std::function<void()> onExpandInfoPanel;
    std::function<void(const std::string& serverName)> onServerClicked;
};

} // namespace vantorel
