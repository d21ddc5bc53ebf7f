// One server in the MCP panel, with its context menu. The row follows its
// server in place: its widgets stay and show the entry's new state, so a
// status change never replaces what is under the pointer, and the open menu
// is not rebuilt under it.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerSnapshot.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>

#include <functional>
#include <memory>

namespace vantorel {

class MCPServerRegistry;
class MCPStatusDot;

class MCPServerRow : public Gtk::Box {
  public:
    // `onTap` for a click on the row, `onDelete` for the menu's "Remove".
    // The row keeps the list's shared entry; it never copies its text.
    MCPServerRow(MCPServerPtr entry, MCPServerRegistry& registry, std::function<void()> onTap,
                 std::function<void()> onDelete);
    ~MCPServerRow() override;

    const std::string& id() const { return entry_->id; }
    // Shows `entry` (same id); nothing changes when it is the same entry or
    // an equal one.
    void update(const MCPServerPtr& entry);
    // How many times the row took a new entry, for the tests of in-place updates.
    int timesDrawn() const { return timesDrawn_; }

  private:
    void build();
    void showEntry();
    // The menu is made when it first opens: a panel shows many rows, and
    // few of their menus are ever opened.
    Gtk::PopoverMenu& menu();
    // The menu's items follow the entry; an open menu keeps its items until
    // it closes.
    void showMenu();

    MCPServerPtr entry_;
    MCPServerRegistry& registry_;
    std::function<void()> onTap_;
    std::function<void()> onDelete_;
    std::unique_ptr<Gtk::PopoverMenu> popover_;
    MCPStatusDot* dot_ = nullptr;
    Gtk::Label* name_ = nullptr;
    Gtk::Label* source_ = nullptr;
    Gtk::Label* transport_ = nullptr;
    Gtk::Label* time_ = nullptr;
    Gtk::Label* word_ = nullptr;
    // What the menu was made for: its first item, or the cloud note.
    std::string menuShape_;
    int timesDrawn_ = 0;

    // Last, so it goes first: no handler of this view outlives it.
    ConnectionHolder connections_;
};

} // namespace vantorel
