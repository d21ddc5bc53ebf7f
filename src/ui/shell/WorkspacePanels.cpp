// Builds the panes and tab views the main window places.
#include "ui/shell/WorkspacePanels.h"

#include "core/shell/ActiveTabState.h"
#include "ui/claude/ClaudeInfoIsland.h"
#include "ui/claude/CompactClaudeStatus.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPDrawerForms.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/settings/ConfigEditorView.h"
#include "ui/sidebar/SessionSidebar.h"
#include "ui/statusbar/BottomDrawer.h"
#include "ui/statusbar/StatusBar.h"
#include "ui/tabbar/TabBar.h"
#include "ui/terminal/ClaudeCodeView.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalHostView.h"

#include <gtkmm/box.h>

namespace vantorel::WorkspacePanels {

namespace {
// Finds the active session's active tab and lets ActiveTabState pick the Claude tab name from it;
// with no active session or no active tab it is given a null pointer instead.
std::string activeClaudeTabName(const SessionManager& manager) {
    const auto& session = manager.activeSession();
    const auto tab = session ? manager.activeTab(*session) : std::nullopt;
    return ActiveTabState::from(tab ? &*tab : nullptr).activeClaudeTabName;
}
} // namespace

Gtk::Widget* sessionSidebar(ShellContext& context) {
    return Gtk::make_managed<SessionSidebar>(context);
}

Gtk::Widget* tabBar(ShellContext& context) {
    return Gtk::make_managed<TabBar>(context);
}

Gtk::Widget* statusBar(ShellContext& context) {
    return Gtk::make_managed<StatusBar>(context);
}

Gtk::Widget* bottomDrawer(ShellContext& context) {
    // The drawer gets its two MCP forms as builder functions, so it can build each form only when
    // it is opened.
    BottomDrawer::Forms forms{&MCPDrawerForms::addServer, &MCPDrawerForms::serverDetail};
    return Gtk::make_managed<BottomDrawer>(context, std::move(forms));
}

ClaudeInfoIsland* claudeInfoIsland(ShellContext& context) {
    // The island starts with the name of the tab active now; the connections below keep it current
    // afterwards.
    auto* island = Gtk::make_managed<ClaudeInfoIsland>(context.claudeMonitor,
                                                       activeClaudeTabName(context.sessionManager),
                                                       context.onCollapseInfoPanel);
    // The header names whichever Claude tab is active while the island lives.
    auto& manager = context.sessionManager;
    // Shared so that the destroy handler can hold the connections: they live as long as the island
    // and no longer.
    auto holder = std::make_shared<ConnectionHolder>();
    // Holds a raw island pointer and a reference to the manager, so it must be disconnected before
    // the island goes; the destroy handler below does this.
    const auto rename = [island, &manager](auto&&...) {
        island->setTabName(activeClaudeTabName(manager));
    };
    *holder += manager.signalActiveSessionChanged().connect(rename);
    *holder += manager.signalActiveTabChanged().connect(rename);
    *holder += manager.signalTabChanged().connect(rename);
    // Clearing on destroy cuts all three connections, so no later session or tab signal reaches a
    // freed island.
    island->signal_destroy().connect([holder] { holder->clear(); });
    return island;
}

MCPPanel* mcpPanel(ShellContext& context) {
    MCPPanel::Callbacks callbacks;
    callbacks.onAddServer = context.onToggleAddMCP;
    callbacks.onOpenConfig = context.onOpenMCPConfig;
    // Copies the window's callback at build time and skips it when it is empty, so a panel built
    // without one ignores clicks.
    callbacks.onServerClicked = [open = context.onServerClicked](const MCPServerEntry& entry) {
        if (open)
            open(entry.name);
    };
    return Gtk::make_managed<MCPPanel>(context.mcpRegistry, std::move(callbacks));
}

Gtk::Widget* compactClaudeStatus(ShellContext& context) {
    return Gtk::make_managed<CompactClaudeStatus>(context.claudeMonitor, context.onExpandInfoPanel);
}

Gtk::Widget* tabView(ShellContext& context, const TabViewArgs& args) {
    const auto& kind = args.tab.kind;
    switch (kind.kase) {
    case TabKind::Case::terminal:
        // Terminal and Claude tabs are built by a temporary host object whose makeView returns the
        // widget the stage mounts.
        return TerminalHostView{args.session, context.tabServices, args.tab.id,
                                args.tab.initialWorkingDirectory, args.tab.startDirectoryNotice}
            .makeView();
    case TabKind::Case::claudeCode:
        return ClaudeCodeView{args.session, args.tab.id, context.tabServices,
                              args.tab.initialWorkingDirectory, args.tab.startDirectoryNotice}
            .makeView();
    case TabKind::Case::markdown:
    case TabKind::Case::json:
        // Document editors need the session's id and working directory; without a session the
        // switch breaks out to the blank page below.
        if (!args.session)
            break;
        return Gtk::make_managed<MarkdownEditorWrapper>(
            context.sessionManager, args.tab, args.session->id, args.session->workingDirectory);
    case TabKind::Case::mcpConfig:
        return Gtk::make_managed<MCPConfigView>(context.mcpRegistry);
    case TabKind::Case::configEditor:
        // A config editor opens with no working directory when the tab has no session.
        return Gtk::make_managed<ConfigEditorView>(
            kind.target, args.session ? std::optional<std::string>(args.session->workingDirectory)
                                      : std::nullopt);
    }
    // Only a document tab without its session gets here: the stage still
    // needs a page, so it shows a blank one.
    return Gtk::make_managed<Gtk::Box>();
}

} // namespace vantorel::WorkspacePanels
