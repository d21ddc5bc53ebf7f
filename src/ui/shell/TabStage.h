// The stage: one view per tab of every session, all kept alive; only the
// active session's active tab is shown and takes input. Without sessions it
// shows the empty state.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/shell/EmptyStateView.h"
#include "ui/shell/ShellContext.h"

#include <gtkmm/stack.h>

#include <map>
#include <optional>
#include <vector>

namespace vantorel {

class TabStage : public Gtk::Stack {
  public:
    explicit TabStage(ShellContext& context);
    ~TabStage() override;

    // Brings the stage in line with the session manager.
    void refresh();

    // The mounted view of a tab; null when the tab has none.
    Gtk::Widget* viewFor(const std::string& tabId) const;
    std::optional<std::string> visibleTabId() const { return visibleTabId_; }
    bool showsEmptyState() const;
    size_t mountedCount() const { return mounted_.size(); }

  private:
    // Moves the keyboard out of a page that is no longer shown.
    void keepKeyboardInFront();

    struct Mounted {
        TabKind kind;
        Gtk::Widget* view;
    };

    // Takes a few parts of each closed view apart per turn, then removes it.
    bool takeApartRetired();

    ShellContext& context_;
    EmptyStateView empty_;
    Gtk::Box blank_;
    std::map<std::string, Mounted> mounted_;
    std::optional<std::string> visibleTabId_;
    ConnectionHolder connections_;
    // Closed views still in the stack, hidden, while they are taken apart.
    std::vector<Gtk::Widget*> retired_;
    sigc::connection teardown_;
};

} // namespace vantorel
