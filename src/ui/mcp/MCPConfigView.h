// The MCP configuration tab: every server of the registry by source, with
// counters, tests, in-place edits, a typed removal confirmation and a box
// for adding servers from pasted JSON.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/MCPServerSnapshot.h"
#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/mcp/views/MCPEditDraft.h"
#include "ui/StagedTeardown.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <array>
#include <vector>

namespace vantorel {

class MCPServerRegistry;
class MCPAddServerSection;
class IndicatorDot;
class MCPDeleteOverlay;
class MCPServerCard;

class MCPConfigView : public Gtk::Overlay, public StagedTeardown {
  public:
    explicit MCPConfigView(MCPServerRegistry& registry);
    ~MCPConfigView() override;

    MCPDeleteConfirmation& deleteConfirmation() { return deletion_; }
    MCPEditDraft& editDraft() { return draft_; }
    MCPAddServerSection& addSection() { return *addSection_; }
    // Brings the servers part up to date now rather than on the next idle turn.
    void rebuildNow();
    // The card showing server `id`, if listed.
    MCPServerCard* card(const std::string& id) const;

    // Closing the tab: a card is some fifty widgets, and sixty of them
    // destroyed at once held the window for a tenth of a second calm.
    void retire() override;
    bool takeApart() override;

  private:
    // One source's section: its title and its cards in a two-column grid.
    struct Section {
        Gtk::Box* box = nullptr;
        Gtk::Grid* grid = nullptr;
        Gtk::Widget* filler = nullptr;
        std::vector<MCPServerCard*> cards;
    };

    void scheduleUpdate();
    // Follows the registry in place: counters and lines get their new text,
    // cards are added (at most `newCards` of them), moved, updated or
    // removed by server. Cards left to add come on the next idle turn.
    void update(size_t newCards);
    // Makes the page's lines and sections once; update() follows the registry.
    void build();
    void paintBackground();
    Gtk::Widget* header();
    Gtk::Widget* statistics();
    Gtk::Widget* emptyState();
    // Returns whether a card was left to add for want of `newCards`.
    bool updateSection(Section& section, const MCPServerSnapshot::Pointers& servers,
                       size_t& newCards);
    MCPServerCard* makeCard(const MCPServerPtr& entry);
    void startEdit(const std::string& id);
    void saveEdit(const std::string& id);

    MCPServerRegistry& registry_;
    MCPEditDraft draft_;
    MCPDeleteConfirmation deletion_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box content_;
    Gtk::Box servers_;
    MCPAddServerSection* addSection_ = nullptr;
    MCPDeleteOverlay* overlay_ = nullptr;

    Gtk::Label* folder_ = nullptr;
    Gtk::Button* testAll_ = nullptr;
    IndicatorDot* testPulse_ = nullptr;
    Gtk::Image* testIcon_ = nullptr;
    Gtk::Label* testLabel_ = nullptr;
    std::array<Gtk::Label*, 4> counts_{};
    Gtk::Label* lastError_ = nullptr;
    Gtk::Widget* empty_ = nullptr;
    std::array<Section, 4> sections_;

    ConnectionHolder connections_;
    sigc::connection idle_;
};

} // namespace vantorel
