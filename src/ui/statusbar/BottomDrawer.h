// The drawer above the status bar: a header with the mode's symbol, title and
// close button over the cheat sheet, the add-server form or a server's
// detail. The two MCP forms come from builders handed in by the MCP views.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/shell/ActiveTabState.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <functional>

namespace vantorel {

class BottomDrawer : public Gtk::Overlay {
  public:
    // Builds one form's content. A form is built the first time its mode is
    // shown after the drawer opened and kept while the drawer stays open
    // (switching modes keeps what it holds); the next opening builds it
    // afresh. The form follows the drawer mode through the context itself
    // (a server's detail: the name of `drawerMode()`).
    using FormBuilder = std::function<Gtk::Widget*(ShellContext&)>;
    struct Forms {
        FormBuilder addServer;    // 200 high
        FormBuilder serverDetail; // 160 high
    };

    BottomDrawer(ShellContext& context, Forms forms);

    // What the cheat sheet is showing: the Claude Code set or the other one.
    bool showsClaudeShortcuts() const { return claudeShortcuts_; }

  private:
    void onModeChanged(const BottomDrawerMode& mode);
    void showMode(const BottomDrawerMode& mode);
    void showCheatSheet();
    Gtk::Widget* placeholder(const std::string& text);
    ActiveTabState activeTab() const;

    ShellContext& context_;
    Forms forms_;
    Gtk::Box frame_;
    Gtk::Image symbol_;
    Gtk::Label title_;
    Gtk::Stack content_;
    Gtk::Widget* cheatSheet_ = nullptr;
    Gtk::Widget* addServer_ = nullptr;
    Gtk::Widget* serverDetail_ = nullptr;
    bool claudeShortcuts_ = false;
    bool wasClosed_ = true;
    ConnectionHolder connections_;
};

} // namespace vantorel
