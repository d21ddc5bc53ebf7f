// One Claude Code tab in the session sidebar: sparkles in the session's
// colour, the tab's name and a one-word status badge coloured by status.
#pragma once

#include "core/Color.h"
#include "core/ConnectionHolder.h"
#include "core/claude/ClaudeSessionState.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

namespace vantorel {

class ClaudeCodeStatusItem : public Gtk::Box {
  public:
    ClaudeCodeStatusItem(const std::string& tabName, const ClaudeSessionState::Status& status,
                         bool isActiveTab, const RGBA& sessionColor);
    void set(const std::string& tabName, const ClaudeSessionState::Status& status, bool isActiveTab,
             const RGBA& sessionColor);

    std::string statusWord() const { return badge_.get_text(); }

  private:
    void restyle();

    Gtk::Image sparkles_;
    Gtk::Label name_;
    Gtk::Label badge_;
    ClaudeSessionState::Status status_;
    RGBA sessionColor_;
    ConnectionHolder connections_;
};

} // namespace vantorel
