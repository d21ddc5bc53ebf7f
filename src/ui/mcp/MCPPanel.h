// The compact, collapsible list of MCP servers under the Claude information
// panel: a row per server, a context menu per row, an add button.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerEntry.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel {

class MCPServerRegistry;
class MCPServerRow;

class MCPPanel : public Gtk::Box {
  public:
    struct Callbacks {
        std::function<void()> onAddServer;
        std::function<void(const MCPServerEntry&)> onServerClicked;
        std::function<void()> onOpenConfig;
    };
    MCPPanel(MCPServerRegistry& registry, Callbacks callbacks);
    ~MCPPanel() override;

    bool isExpanded() const { return isExpanded_; }
    void setExpanded(bool expanded);
    // Back to how a new panel opens: expanded, nothing being asked.
    void resetState();
    // The row's "Remove": asks before removing from the global file.
    void confirmRemoval(const MCPServerEntry& entry);

    // The list opens and closes in this time, easing in and out.
    static constexpr int kToggleMilliseconds = 150;
    static constexpr const char* kConfirmMessage =
        "This removes the server from ~/.claude.json. You can re-add it later.";

    // The row showing server `id`, if listed.
    MCPServerRow* row(const std::string& id) const;

  private:
    void scheduleUpdate();
    void closeConfirmation();
    // Follows the registry in place: the count gets its new text, rows are
    // added, moved, updated or removed by server. At most `newRows` rows are
    // made in one turn; the rest follow on later turns.
    void update(size_t newRows);
    void build();
    Gtk::Widget* header();
    Gtk::Widget* addButton();

    MCPServerRegistry& registry_;
    Callbacks callbacks_;
    bool isExpanded_ = true;
    Gtk::Image* chevron_ = nullptr;
    Gtk::Revealer* revealer_ = nullptr;
    Gtk::Label* count_ = nullptr;
    Gtk::Label* error_ = nullptr;
    Gtk::Label* empty_ = nullptr;
    Gtk::Widget* add_ = nullptr;
    Gtk::Box* list_ = nullptr;
    std::vector<MCPServerRow*> rows_;
    std::optional<MCPServerEntry> serverToDelete_;
    Gtk::Window* confirmation_ = nullptr;
    ConnectionHolder connections_;
    sigc::connection idle_;
    sigc::connection closeIdle_;
};

} // namespace vantorel
