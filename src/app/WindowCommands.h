// What the Edit and Claude Code menu commands do in one main window, and
// which of its tabs are busy when the window is asked to close.
#pragma once

#include "core/MenuCommands.h"

#include <gtkmm/window.h>

namespace vantorel {

class AppShell;

class WindowCommands {
  public:
    // Copy, paste and select all act on the focused text field or editor
    // when one has the keyboard, else on the active tab's terminal; the
    // other commands act on the active tab. Quit is the application's.
    static void perform(Gtk::Window& window, AppShell& shell, MenuCommands::WindowCommand command);

    // Tabs whose terminal runs something other than an idle shell.
    static int runningTabCount(AppShell& shell);
};

} // namespace vantorel
