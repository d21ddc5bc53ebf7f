// One server on the MCP configuration page: header, details or edit fields,
// status pill and the card's buttons. The card follows its server in place:
// each part is redrawn only when what it shows has changed.
#pragma once

#include "core/mcp/MCPServerEntry.h"
#include "ui/theme/ThemedFrame.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class MCPEditDraft;

class MCPServerCard : public ThemedFrame {
  public:
    struct Actions {
        std::function<void()> test;
        std::function<void()> copy;
        std::function<void()> startEdit;
        std::function<void()> cancelEdit;
        std::function<void()> saveEdit;
        std::function<void()> remove;
    };

    // `draft` holds the page's edit texts; the card edits them while it is
    // the one in edit mode.
    MCPServerCard(const MCPServerEntry& entry, MCPEditDraft& draft, Actions actions);

    const std::string& id() const { return entry_.id; }
    // Shows `entry` (same id) and the draft's state for it; parts whose
    // content is the same stay as they are.
    void update(const MCPServerEntry& entry);

    // How many times a part was drawn, for the tests of in-place updates.
    int partsDrawn() const { return partsDrawn_; }

  private:
    void drawHeader();
    void drawBody();
    void drawFooter();

    MCPServerEntry entry_;
    MCPEditDraft& draft_;
    Actions actions_;
    bool editing_ = false;
    Gtk::Box content_;
    Gtk::Box header_;
    Gtk::Box body_;
    Gtk::Box footer_;
    Gtk::Label* editError_ = nullptr;
    int partsDrawn_ = 0;
};

} // namespace vantorel
