// The MCP configuration tab: every server of the registry by source, with
// counters, tests, in-place edits, a typed removal confirmation and a box
// for adding servers from pasted JSON.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/mcp/views/MCPEditDraft.h"

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

namespace vantorel {

class MCPServerRegistry;
class MCPAddServerSection;
class MCPDeleteOverlay;
struct MCPServerEntry;

class MCPConfigView : public Gtk::Overlay {
  public:
    explicit MCPConfigView(MCPServerRegistry& registry);
    ~MCPConfigView() override;

    MCPDeleteConfirmation& deleteConfirmation() { return deletion_; }
    MCPEditDraft& editDraft() { return draft_; }
    MCPAddServerSection& addSection() { return *addSection_; }
    // Rebuilds the servers part now rather than on the next idle turn.
    void rebuildNow();

  private:
    void scheduleRebuild();
    void rebuild();
    Gtk::Widget* header();
    Gtk::Widget* statistics();
    Gtk::Widget* emptyState();
    void startEdit(const MCPServerEntry& entry);
    void saveEdit(const MCPServerEntry& entry);

    MCPServerRegistry& registry_;
    MCPEditDraft draft_;
    MCPDeleteConfirmation deletion_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box content_;
    Gtk::Box servers_;
    MCPAddServerSection* addSection_ = nullptr;
    MCPDeleteOverlay* overlay_ = nullptr;
    ConnectionHolder connections_;
    sigc::connection idle_;
};

} // namespace vantorel
