// The window's badge when Claude Code stops working: the badge text in front
// of the window title, the launcher entry (urgent while a question waits) and
// a desktop notification while the window is inactive. All are cleared when
// the window becomes active again.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/shell/DockBadgeRule.h"
#include "platform/LauncherEntry.h"

#include <gtkmm/window.h>

#include <optional>
#include <string>

namespace vantorel {

class WindowBadge {
  public:
    static constexpr const char* kNotificationId = "claude-status";

    WindowBadge(Gtk::Window& window, std::string appId);
    ~WindowBadge();

    // Only while the window is inactive; a later stop overwrites it.
    void show(DockBadge badge);
    void clear();
    const std::optional<DockBadge>& badge() const { return badge_; }

  private:
    Gtk::Window& window_;
    std::string baseTitle_;
    LauncherEntry launcher_;
    std::optional<DockBadge> badge_;
    bool notified_ = false;
    ConnectionHolder connections_;
};

} // namespace vantorel
