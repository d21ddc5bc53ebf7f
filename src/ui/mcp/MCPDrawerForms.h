// Builders of the bottom drawer's two MCP forms, in the shape the drawer
// takes them: each builds its form on the window's context.
#pragma once

#include "ui/shell/ShellContext.h"

#include <gtkmm/widget.h>

namespace vantorel::MCPDrawerForms {

// The add-server form (mode addMCP).
Gtk::Widget* addServer(ShellContext& context);
// The detail of the server the drawer mode names (mode mcpDetail); follows
// the mode to another server, and closes the drawer after Remove.
Gtk::Widget* serverDetail(ShellContext& context);

} // namespace vantorel::MCPDrawerForms
