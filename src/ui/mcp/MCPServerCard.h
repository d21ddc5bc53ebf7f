// One server on the MCP configuration page: header, details or edit fields,
// status pill and the card's buttons.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <gtkmm/widget.h>

#include <functional>

namespace vantorel {

class MCPEditDraft;

namespace MCPServerCard {

struct Actions {
    std::function<void()> test;
    std::function<void()> copy;
    std::function<void()> startEdit;
    std::function<void()> cancelEdit;
    std::function<void()> saveEdit;
    std::function<void()> remove;
};

// `draft` holds the page's edit texts; the card edits them while it is the
// one in edit mode. Edit and Remove are offered only when `editable`.
Gtk::Widget* make(const MCPServerEntry& entry, bool editable, MCPEditDraft& draft, Actions actions);

} // namespace MCPServerCard
} // namespace vantorel
