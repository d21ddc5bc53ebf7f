// In-process UI test helper: the shared objects the workspace panels read,
// wired as a plain test window needs them instead of a whole main window.
#pragma once

#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "core/VantorelScoreTracker.h"
#include "core/shell/ShellState.h"
#include "ui/shell/ShellContext.h"
#include "ui/shell/ShellServices.h"

#include <functional>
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

// The objects behind a panel context and the context over them. A fixture
// declares it after its TempHome, so every model reads the temporary home.
struct PanelContext {
    explicit PanelContext(PanelHooks hooks = {})
        : manager(dependencies(terminals)), context(contextOver(std::move(hooks))) {}
    PanelContext(const PanelContext&) = delete;
    PanelContext& operator=(const PanelContext&) = delete;

    TerminalRegistry terminals;
    ShellClaudeMonitor monitor;
    VantorelScoreTracker tracker;
    ShellMCPRegistry mcp;
    ShellState state;
    // Its terminals run /bin/sh and register in `terminals`.
    SessionManager manager;
    // Sheet and drawer requests change `state` as the window's own handlers
    // would; the rest goes to the hooks.
    ShellContext context;

  private:
    ShellContext contextOver(PanelHooks hooks) {
        return ShellContext{manager,
                            nullptr,
                            monitor,
                            tracker,
                            mcp,
                            state,
                            [this] { state.toggleCheatSheet(); },
                            [this] { state.toggleAddMCP(); },
                            std::move(hooks.onOpenMCPConfig),
                            std::move(hooks.onOpenConfigEditor),
                            [this] { state.setDrawerMode(BottomDrawerMode::closed()); },
                            {},
                            {},
                            std::move(hooks.onServerClicked)};
    }
    static SessionManager::Dependencies dependencies(TerminalRegistry& registry) {
        SessionManager::Dependencies deps;
        deps.registry = &registry;
        deps.shellPath = [] { return std::string("/bin/sh"); };
        return deps;
    }
};

} // namespace vantorel::test
