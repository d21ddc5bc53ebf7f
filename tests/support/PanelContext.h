// In-process UI test helper: the shared objects the workspace panels read,
// wired as a plain test window needs them instead of a whole main window.
#pragma once

#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "ui/shell/ShellContext.h"

#include <functional>
#include <memory>
#include <string>

namespace vantorel::test {

// What the test itself wants to see of the panels' requests. The opening
// hooks default to doing nothing; a missing server hook stays empty, as the
// window leaves it when no drawer shows details.
struct PanelHooks {
    std::function<void()> onOpenMCPConfig = [] {};
    std::function<void(ConfigEditorTarget)> onOpenConfigEditor = [](ConfigEditorTarget) {};
    std::function<void(const std::string&)> onServerClicked;
};

// A session manager whose terminals run /bin/sh and register in the given registry.
inline std::unique_ptr<SessionManager> plainSessionManager(TerminalRegistry& registry) {
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/sh"); };
    return std::make_unique<SessionManager>(deps);
}

// The context over those objects: sheet and drawer requests change the state
// as the window's own handlers would, the rest goes to the hooks.
inline std::unique_ptr<ShellContext> panelContext(SessionManager& manager,
                                                  ShellClaudeMonitor& monitor,
                                                  VantorelScoreTracker& tracker,
                                                  ShellMCPRegistry& mcp, ShellState& state,
                                                  PanelHooks hooks = {}) {
    return std::make_unique<ShellContext>(
        ShellContext{manager,
                     nullptr,
                     monitor,
                     tracker,
                     mcp,
                     state,
                     [&state] { state.toggleCheatSheet(); },
                     [&state] { state.toggleAddMCP(); },
                     std::move(hooks.onOpenMCPConfig),
                     std::move(hooks.onOpenConfigEditor),
                     [&state] { state.setDrawerMode(BottomDrawerMode::closed()); },
                     {},
                     {},
                     std::move(hooks.onServerClicked)});
}

} // namespace vantorel::test
