// One server in the MCP panel, with its context menu.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <gtkmm/box.h>
#include <gtkmm/popovermenu.h>

#include <functional>

namespace vantorel {

class MCPServerRegistry;

class MCPServerRow : public Gtk::Box {
  public:
    // `onTap` for a click on the row, `onDelete` for the menu's "Remove".
    MCPServerRow(const MCPServerEntry& entry, MCPServerRegistry& registry,
                 std::function<void()> onTap, std::function<void()> onDelete);
    ~MCPServerRow() override;

  private:
    MCPServerRegistry& registry_;
    std::function<void()> onTap_;
    std::function<void()> onDelete_;
    Gtk::PopoverMenu popover_;
};

} // namespace vantorel
