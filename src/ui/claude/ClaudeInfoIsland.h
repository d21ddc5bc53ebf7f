// The live figures of the followed Claude Code session: a header with the
// tab's name and status, then collapsible sections for status, tokens,
// activity, subagents, MCP servers and tips. Reads the monitor only.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "ui/claude/AccordionSection.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace vantorel {

class IndicatorDot;

class ClaudeInfoIsland : public Gtk::Box {
  public:
    // Without onCollapse the header has no collapse button.
    ClaudeInfoIsland(ClaudeSessionMonitor& monitor, const std::string& tabName,
                     std::function<void()> onCollapse = {});
    ~ClaudeInfoIsland() override;

    void setTabName(const std::string& tabName);
    // Back to the sections a new island opens with.
    void resetState();
    // Opens a closed section or closes an open one.
    void toggleSection(const std::string& key);
    const std::set<std::string>& expandedSections() const { return expanded_; }
    // The sections on screen, by key (for tests).
    AccordionSection* section(const std::string& key) const;
    Gtk::Button& collapseButton() { return collapse_; }

  private:
    struct SubagentCard;

    void render();
    Gtk::Widget* statusContent(const ClaudeSessionState& state);
    Gtk::Widget* tokenContent(const ClaudeSessionState& state);
    Gtk::Widget* activityContent(const ClaudeSessionState& state);
    Gtk::Widget* subagentContent(const ClaudeSessionState& state);
    Gtk::Widget* mcpContent(const ClaudeSessionState& state);
    Gtk::Widget* tipsContent(const ClaudeSessionState& state);

    ClaudeSessionMonitor& monitor_;
    Gtk::Box header_;
    Gtk::Image headerIcon_;
    Gtk::Label tabName_;
    Gtk::Label status_;
    Gtk::Button collapse_;
    Gtk::Box divider_;
    Gtk::Box sectionsBox_;
    std::set<std::string> expanded_;
    std::map<std::string, std::unique_ptr<AccordionSection>> sections_;
    std::vector<AccordionSection*> shown_;
    // Subagent cards keep their widgets across updates, so a pulsing dot
    // keeps its rhythm while the figures change.
    Gtk::Box* subagentList_ = nullptr;
    std::map<std::string, std::unique_ptr<SubagentCard>> cards_;
    sigc::connection listDestroyed_;
    ConnectionHolder connections_;
};

} // namespace vantorel
