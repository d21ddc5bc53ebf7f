// The bottom drawer's detail of one MCP server: status, scope, how it runs,
// hints, and Edit, Copy Config and Remove.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerSnapshot.h"
#include "core/mcp/views/MCPEditDraft.h"

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class MCPServerRegistry;

class MCPServerDetailForm : public Gtk::Box {
  public:
    // `onClose` closes the drawer (after Remove).
    MCPServerDetailForm(MCPServerRegistry& registry, std::string serverName,
                        std::function<void()> onClose);
    ~MCPServerDetailForm() override;

    // Shows another server; an edit begun for the previous one ends.
    void setServerName(const std::string& name);
    const std::string& serverName() const { return serverName_; }
    MCPEditDraft& draft() { return draft_; }

    void startEdit(const MCPServerEntry& entry);
    // Saves the draft; a refused one stays open with the reason.
    void saveEdit(const MCPServerEntry& entry);
    // Removes the server and closes the drawer; a refused or failed removal
    // keeps the drawer open with the reason.
    void removeServer(const MCPServerEntry& entry);

  private:
    MCPServerPtr shown() const;
    void scheduleRebuild();
    void rebuild();
    Gtk::Widget* leftColumn(const MCPServerEntry& entry, bool editing);
    Gtk::Widget* rightColumn(const MCPServerEntry& entry, bool editing);

    MCPServerRegistry& registry_;
    std::string serverName_;
    std::function<void()> onClose_;
    MCPEditDraft draft_;
    std::optional<std::string> removeError_;
    // What the form shows now; none until drawn or after a skin change.
    struct Shown {
        // The list's shared entry, never a copy of its text.
        MCPServerPtr entry;
        bool editing = false;
        std::optional<std::string> editError;
        std::optional<std::string> removeError;
        bool operator==(const Shown& other) const {
            return sameEntry(entry, other.entry) && editing == other.editing &&
                   editError == other.editError && removeError == other.removeError;
        }
    };
    std::optional<Shown> shown_;
    ConnectionHolder connections_;
    sigc::connection idle_;
};

} // namespace vantorel
