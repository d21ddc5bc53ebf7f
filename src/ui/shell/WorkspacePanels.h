// The panes and tab views the main window places. Each builder returns a
// managed widget that observes what it shows through the context; the root
// view only places them, so a pane is replaced here without touching it.
#pragma once

#include "ui/shell/ShellContext.h"

#include <gtkmm/widget.h>

namespace vantorel {

class ClaudeInfoIsland;
class MCPPanel;

struct TabViewArgs {
    SessionManager::SessionRef session; // the session that owns the tab
    SessionTab tab;
};

namespace WorkspacePanels {

Gtk::Widget* sessionSidebar(ShellContext& context);
Gtk::Widget* tabBar(ShellContext& context);
Gtk::Widget* statusBar(ShellContext& context);
// Shows the drawer's current mode (never closed while on screen).
Gtk::Widget* bottomDrawer(ShellContext& context);

// The Claude information panel's parts.
ClaudeInfoIsland* claudeInfoIsland(ShellContext& context);
MCPPanel* mcpPanel(ShellContext& context);
Gtk::Widget* compactClaudeStatus(ShellContext& context);

// The view of one tab; kept alive for the tab's whole life.
Gtk::Widget* tabView(ShellContext& context, const TabViewArgs& args);

} // namespace WorkspacePanels
} // namespace vantorel
