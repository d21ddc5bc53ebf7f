// One server in the MCP panel, with its context menu. The row follows its
// server in place: it is redrawn only when the server's entry changed.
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

    const std::string& id() const { return entry_.id; }
    // Shows `entry` (same id); nothing is redrawn when it is unchanged.
    void update(const MCPServerEntry& entry);
    // How many times the row was drawn, for the tests of in-place updates.
    int timesDrawn() const { return timesDrawn_; }

  private:
    void draw();

    MCPServerEntry entry_;
    MCPServerRegistry& registry_;
    std::function<void()> onTap_;
    std::function<void()> onDelete_;
    Gtk::PopoverMenu popover_;
    int timesDrawn_ = 0;
};

} // namespace vantorel
