// The drawer's MCP forms built on the window's context.
#include "ui/mcp/MCPDrawerForms.h"

#include "ui/mcp/MCPAddServerForm.h"
#include "ui/mcp/MCPServerDetailForm.h"

namespace vantorel::MCPDrawerForms {

Gtk::Widget* addServer(ShellContext& context) {
    return Gtk::make_managed<MCPAddServerForm>(context.mcpRegistry);
}

Gtk::Widget* serverDetail(ShellContext& context) {
    auto* form = Gtk::make_managed<MCPServerDetailForm>(
        context.mcpRegistry, context.state.drawerMode().serverName, context.onCloseDrawer);
    // The connection ends with the form, which the drawer outlives.
    auto connection =
        context.state.signalDrawerModeChanged().connect([form](const BottomDrawerMode& mode) {
            if (mode.kase == BottomDrawerMode::Case::mcpDetail)
                form->setServerName(mode.serverName);
        });
    form->signal_destroy().connect([connection]() mutable { connection.disconnect(); });
    return form;
}

} // namespace vantorel::MCPDrawerForms
