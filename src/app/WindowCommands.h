// What the Edit and Claude Code menu commands do in one main window, and
// which of its tabs are busy when the window is asked to close.
#pragma once

#include "core/MenuAvailability.h"
#include "core/MenuCommands.h"

#include <gtkmm/textview.h>
#include <gtkmm/window.h>

namespace vantorel {

class AppShell;

class WindowCommands {
  public:
    // Copy, paste and select all act on the focused text field or editor
    // when one has the keyboard and can take the command, else on the
    // active tab's terminal or document; the other commands act on the
    // active tab. Quit is the application's.
    static void perform(Gtk::Window& window, AppShell& shell, MenuCommands::WindowCommand command);

    // Whether the window's keyboard is in a text field, and whether that
    // field can be typed into.
    static MenuAvailability::TextFocus textFocus(Gtk::Window& window);
    // The text of the active tab's document; null when no document is in front.
    static Gtk::TextView* activeDocumentText(AppShell& shell);

    // Tabs whose terminal runs something other than an idle shell.
    static int runningTabCount(AppShell& shell);
};

} // namespace vantorel
