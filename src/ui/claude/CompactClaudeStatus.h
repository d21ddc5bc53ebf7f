// The collapsed Claude information panel: an expand button, a pulsing status
// dot, messages, tool calls, subagents and the token total with the context
// fill, over a gauge that rises from the bottom with the context.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "ui/status/IndicatorDot.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>

namespace vantorel {

class CompactClaudeStatus : public Gtk::Overlay {
  public:
    CompactClaudeStatus(ClaudeSessionMonitor& monitor, std::function<void()> onExpand);

    // For tests: the texts on screen.
    std::string messagesText() const { return messages_.get_text(); }
    std::string tokensText() const { return tokens_.get_text(); }
    bool showsSubagents() const { return agentsBox_.get_visible(); }
    std::string percentText() const {
        return percent_.get_visible() ? std::string(percent_.get_text()) : std::string();
    }
    double gaugeHeight() const { return gaugeHeight_; }
    Gtk::Button& expandButton() { return expand_; }

  private:
    void render();
    void drawGauge(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

    ClaudeSessionMonitor& monitor_;
    Gtk::DrawingArea gauge_;
    Gtk::Box content_;
    Gtk::Button expand_;
    IndicatorDot dot_;
    Gtk::Label messages_;
    Gtk::Label tools_;
    Gtk::Box agentsBox_;
    Gtk::Label agents_;
    Gtk::Label tokens_;
    Gtk::Label percent_;
    double gaugeHeight_ = 0;
    ConnectionHolder connections_;
};

} // namespace vantorel
